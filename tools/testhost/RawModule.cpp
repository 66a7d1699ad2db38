#include "RawModule.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstunits.h>

#if JUCE_WINDOWS
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #include <windows.h>
#else
 #include <dlfcn.h>
#endif

#include <utility>

namespace halvo::host
{
using namespace Steinberg;

namespace
{
// Owns one reference of a COM-style interface.
template <typename T>
class Ref
{
public:
    Ref() = default;
    explicit Ref (T* p) : ptr (p) {}
    Ref (Ref&& other) noexcept : ptr (std::exchange (other.ptr, nullptr)) {}
    Ref& operator= (Ref&& other) noexcept
    {
        if (this != &other)
        {
            reset();
            ptr = std::exchange (other.ptr, nullptr);
        }
        return *this;
    }
    Ref (const Ref&) = delete;
    Ref& operator= (const Ref&) = delete;
    ~Ref() { reset(); }

    void reset()
    {
        if (ptr != nullptr)
            ptr->release();
        ptr = nullptr;
    }

    T* get() const { return ptr; }
    T* operator->() const { return ptr; }
    explicit operator bool() const { return ptr != nullptr; }

    // Receives a pointer that already carries a reference (queryInterface, createInstance).
    void** out()
    {
        reset();
        return reinterpret_cast<void**> (&ptr);
    }

    template <typename Other>
    Ref<Other> query (const TUID iid) const
    {
        Ref<Other> result;
        if (ptr != nullptr && ptr->queryInterface (iid, result.out()) != kResultOk)
            result.out(); // clears anything a misbehaving module left behind
        return result;
    }

private:
    T* ptr = nullptr;
};

juce::String fromChars (const char8* text, size_t maxSize)
{
    return juce::String::fromUTF8 (text, (int) strnlen (text, maxSize));
}

juce::String fromString128 (const Vst::String128 text)
{
    size_t len = 0;
    while (len < 128 && text[len] != 0)
        ++len;
    return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)),
                         len);
}

juce::String hexId (const TUID cid)
{
    return juce::String::toHexString (reinterpret_cast<const unsigned char*> (cid), 16, 0).toUpperCase();
}

// The module's entry and exit points: ModuleEntry (handle) / ModuleExit on
// Linux, InitDll () / ExitDll () on Windows.
#if JUCE_WINDOWS
constexpr const char* entryName = "InitDll";
constexpr const char* exitName = "ExitDll";
#else
constexpr const char* entryName = "ModuleEntry";
constexpr const char* exitName = "ModuleExit";
#endif

class ModuleHandle
{
public:
    explicit ModuleHandle (const juce::File& binary)
    {
       #if JUCE_WINDOWS
        handle = LoadLibraryW (binary.getFullPathName().toWideCharPointer());
        if (handle == nullptr)
            error = "LoadLibrary error " + juce::String ((int) GetLastError());
       #else
        handle = dlopen (binary.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            error = dlerror();
       #endif
    }

    ~ModuleHandle()
    {
        if (handle == nullptr)
            return;
        if (entered)
            if (auto exitFn = reinterpret_cast<bool (PLUGIN_API*)()> (symbol (exitName)))
                exitFn();
       #if JUCE_WINDOWS
        FreeLibrary (static_cast<HMODULE> (handle));
       #else
        dlclose (handle);
       #endif
    }

    ModuleHandle (const ModuleHandle&) = delete;
    ModuleHandle& operator= (const ModuleHandle&) = delete;

    void* symbol (const char* name) const
    {
        if (handle == nullptr)
            return nullptr;
       #if JUCE_WINDOWS
        return reinterpret_cast<void*> (GetProcAddress (static_cast<HMODULE> (handle), name));
       #else
        return dlsym (handle, name);
       #endif
    }

    bool enter()
    {
       #if JUCE_WINDOWS
        if (auto entryFn = reinterpret_cast<bool (PLUGIN_API*)()> (symbol (entryName)))
            entered = entryFn();
       #else
        if (auto entryFn = reinterpret_cast<bool (*) (void*)> (symbol (entryName)))
            entered = entryFn (handle);
       #endif
        return entered;
    }

    void* handle = nullptr;
    juce::String error;

private:
    bool entered = false;
};

std::vector<RawBus> readBuses (Vst::IComponent& component, Vst::BusDirection direction)
{
    std::vector<RawBus> buses;
    const auto count = component.getBusCount (Vst::kAudio, direction);
    for (int32 i = 0; i < count; ++i)
    {
        Vst::BusInfo info {};
        if (component.getBusInfo (Vst::kAudio, direction, i, info) != kResultOk)
            continue;
        buses.push_back ({ fromString128 (info.name), (int) info.channelCount,
                           (info.flags & Vst::BusInfo::kDefaultActive) != 0 });
    }
    return buses;
}

void readController (Vst::IEditController& controller, RawModuleInfo& result)
{
    const auto count = controller.getParameterCount();
    for (int32 i = 0; i < count; ++i)
    {
        Vst::ParameterInfo info {};
        if (controller.getParameterInfo (i, info) != kResultOk)
            continue;

        RawParameter p;
        p.id = info.id;
        p.title = fromString128 (info.title);
        p.shortTitle = fromString128 (info.shortTitle);
        p.units = fromString128 (info.units);
        p.stepCount = (int) info.stepCount;
        p.defaultNormalized = info.defaultNormalizedValue;
        p.flags = info.flags;

        Vst::String128 text {};
        if (controller.getParamStringByValue (info.id, info.defaultNormalizedValue, text) == kResultOk)
            p.defaultText = fromString128 (text);

        result.parameters.push_back (p);
    }

    Ref<Vst::IEditController> self (&controller);
    controller.addRef();
    if (auto units = self.query<Vst::IUnitInfo> (Vst::IUnitInfo::iid))
    {
        const auto lists = units->getProgramListCount();
        for (int32 l = 0; l < lists; ++l)
        {
            Vst::ProgramListInfo listInfo {};
            if (units->getProgramListInfo (l, listInfo) != kResultOk)
                continue;

            RawProgramList list;
            list.id = listInfo.id;
            list.name = fromString128 (listInfo.name);
            for (int32 p = 0; p < listInfo.programCount; ++p)
            {
                Vst::String128 name {};
                units->getProgramName (listInfo.id, p, name);
                list.programs.push_back (fromString128 (name));
            }
            result.programLists.push_back (list);
        }
    }
}
} // namespace

juce::File findModuleBinary (const juce::File& bundle)
{
    if (bundle.existsAsFile())
        return bundle;

   #if JUCE_WINDOWS
    const auto archDir = bundle.getChildFile ("Contents").getChildFile ("x86_64-win");
    const juce::String extension (".vst3");
   #else
    const auto archDir = bundle.getChildFile ("Contents").getChildFile ("x86_64-linux");
    const juce::String extension (".so");
   #endif
    const auto named = archDir.getChildFile (bundle.getFileNameWithoutExtension() + extension);
    if (named.existsAsFile())
        return named;

    const auto found = archDir.findChildFiles (juce::File::findFiles, false, "*" + extension);
    return found.isEmpty() ? juce::File() : found.getFirst();
}

std::uint32_t frameworkParamId (const juce::String& paramIdString)
{
    return static_cast<std::uint32_t> (paramIdString.hashCode()) & 0x7fffffffu;
}

RawModuleInfo queryRawModule (const juce::File& bundle)
{
    RawModuleInfo result;

    const auto binary = findModuleBinary (bundle);
    if (! binary.existsAsFile())
    {
        result.error = "no module binary in " + bundle.getFullPathName();
        return result;
    }

    ModuleHandle module (binary);
    if (module.handle == nullptr)
    {
        result.error = "loading the module failed: " + module.error;
        return result;
    }

    using GetFactoryProc = IPluginFactory* (PLUGIN_API*) ();
    const auto getFactory = reinterpret_cast<GetFactoryProc> (module.symbol ("GetPluginFactory"));
    result.hasGetPluginFactory = getFactory != nullptr;
    result.hasModuleEntry = module.symbol (entryName) != nullptr;
    result.hasModuleExit = module.symbol (exitName) != nullptr;

    if (getFactory == nullptr || ! module.enter())
    {
        result.error = "module exports no usable GetPluginFactory/ModuleEntry";
        return result;
    }

    Ref<IPluginFactory> factory (getFactory());
    if (! factory)
    {
        result.error = "GetPluginFactory returned null";
        return result;
    }

    PFactoryInfo factoryInfo;
    if (factory->getFactoryInfo (&factoryInfo) == kResultOk)
    {
        result.factoryVendor = fromChars (factoryInfo.vendor, PFactoryInfo::kNameSize);
        result.factoryUrl = fromChars (factoryInfo.url, PFactoryInfo::kURLSize);
        result.factoryEmail = fromChars (factoryInfo.email, PFactoryInfo::kEmailSize);
        result.factoryFlags = factoryInfo.flags;
    }

    auto factory2 = factory.query<IPluginFactory2> (IPluginFactory2::iid);

    TUID componentCid {};
    bool haveComponent = false;

    for (int32 i = 0; i < factory->countClasses(); ++i)
    {
        FactoryClass c;
        PClassInfo2 info2;
        PClassInfo info;

        if (factory2 && factory2->getClassInfo2 (i, &info2) == kResultOk)
        {
            c.category = fromChars (info2.category, PClassInfo::kCategorySize);
            c.name = fromChars (info2.name, PClassInfo::kNameSize);
            c.subCategories = fromChars (info2.subCategories, PClassInfo2::kSubCategoriesSize);
            c.vendor = fromChars (info2.vendor, PClassInfo2::kVendorSize);
            c.version = fromChars (info2.version, PClassInfo2::kVersionSize);
            c.sdkVersion = fromChars (info2.sdkVersion, PClassInfo2::kVersionSize);
            c.classId = hexId (info2.cid);
            c.cardinality = info2.cardinality;
            c.classFlags = info2.classFlags;
            memcpy (info.cid, info2.cid, sizeof (TUID));
        }
        else if (factory->getClassInfo (i, &info) == kResultOk)
        {
            c.category = fromChars (info.category, PClassInfo::kCategorySize);
            c.name = fromChars (info.name, PClassInfo::kNameSize);
            c.classId = hexId (info.cid);
            c.cardinality = info.cardinality;
        }
        else
        {
            continue;
        }

        if (! haveComponent && c.category == kVstAudioEffectClass)
        {
            memcpy (componentCid, info.cid, sizeof (TUID));
            haveComponent = true;
        }
        result.classes.push_back (c);
    }

    result.loaded = true;

    if (! haveComponent)
        return result;

    // Create the component and its controller and connect them directly, the
    // way a host does when it runs both in one process.
    Ref<Vst::IComponent> component;
    if (factory->createInstance (componentCid, Vst::IComponent::iid, component.out()) != kResultOk || ! component)
    {
        result.error = "could not create the audio component";
        return result;
    }
    component->initialize (nullptr);

    result.inputBuses = readBuses (*component.get(), Vst::kInput);
    result.outputBuses = readBuses (*component.get(), Vst::kOutput);

    Ref<Vst::IEditController> controller = component.query<Vst::IEditController> (Vst::IEditController::iid);
    bool separateController = false;

    if (! controller)
    {
        TUID controllerCid {};
        if (component->getControllerClassId (controllerCid) == kResultOk
            && factory->createInstance (controllerCid, Vst::IEditController::iid, controller.out()) == kResultOk
            && controller)
        {
            controller->initialize (nullptr);
            separateController = true;
        }
    }

    if (! controller)
    {
        result.error = "could not create the edit controller";
        component->terminate();
        return result;
    }

    auto componentPoint = component.query<Vst::IConnectionPoint> (Vst::IConnectionPoint::iid);
    auto controllerPoint = controller.query<Vst::IConnectionPoint> (Vst::IConnectionPoint::iid);
    const bool connected = separateController && componentPoint && controllerPoint;
    if (connected)
    {
        componentPoint->connect (controllerPoint.get());
        controllerPoint->connect (componentPoint.get());
    }

    readController (*controller.get(), result);

    if (connected)
    {
        componentPoint->disconnect (controllerPoint.get());
        controllerPoint->disconnect (componentPoint.get());
    }
    componentPoint.reset();
    controllerPoint.reset();

    if (separateController)
        controller->terminate();
    controller.reset();
    component->terminate();
    component.reset();
    factory2.reset();
    factory.reset();
    return result;
}

} // namespace halvo::host
