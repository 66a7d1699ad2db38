/*
 * Loads a VST3 module directly: it finds the platform binary inside a bundle, opens it with the
 * system loader, runs its entry function and takes its plug-in factory. Module owns the library
 * handle and the factory, and it lists the factory's classes. Instance uses such a factory to
 * create an audio component and its edit controller, initialises both without a host context, and
 * connects them when they are separate objects. Teardown runs in reverse: an Instance disconnects,
 * terminates and releases its objects. It has to be gone before its Module releases the factory,
 * calls the exit function and unloads the code those objects run.
 */
#include "RawVst3.h"

#if SMTG_OS_WINDOWS
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #include <windows.h>
#else
 #include <dlfcn.h>
#endif

#include <cstring>
#include <filesystem>
#include <system_error>

namespace halvo::rawvst3
{
using namespace Steinberg;

namespace
{
namespace fs = std::filesystem;

// Factory strings sit in fixed-size arrays that can be full with no terminator, so strnlen stops
// at maxSize.
std::string fromChars (const char8* text, size_t maxSize)
{
    return std::string (text, strnlen (text, maxSize));
}

// u8path reads the string as UTF-8 on every platform, so non-ASCII paths reach the Windows
// wide-character loader intact.
fs::path pathFromUtf8 (const std::string& path) { return fs::u8path (path); }

std::string utf8FromPath (const fs::path& path) { return path.u8string(); }

// Creates class `cid` of the factory as interface `iid` and initialises it
// without a host context. Returns what went wrong, empty when nothing did;
// `initialised` tells whether terminate() is owed.
template <typename T>
std::string createInitialised (IPluginFactory& factory, const TUID cid, const TUID iid, const char* what,
                               Ref<T>& object, bool& initialised)
{
    // A kResultOk that comes with a null object also counts as failure. The object is reset so the
    // caller never keeps a partial pointer, and `initialised` is left as it was.
    if (factory.createInstance (cid, iid, object.out()) != kResultOk || ! object)
    {
        object.reset();
        return std::string ("could not create the ") + what;
    }
    // Set before initialize is called, so terminate is still owed when initialize fails.
    initialised = true;
    if (object->initialize (nullptr) != kResultOk)
        return std::string ("the ") + what + " refused to initialise";
    return {};
}
} // namespace

#if SMTG_OS_WINDOWS
// Windows entry and exit take no arguments, while the entry on other platforms receives the
// library handle.
const char* const moduleEntryName = "InitDll";
const char* const moduleExitName = "ExitDll";
#else
const char* const moduleEntryName = "ModuleEntry";
const char* const moduleExitName = "ModuleExit";
#endif

// A path that is itself a file is used as the binary. Otherwise the bundle layout is tried first:
// for "Foo.vst3" on Linux the candidate is Contents/x86_64-linux/Foo.so, the stem plus the
// platform extension.
std::string findModuleBinary (const std::string& bundlePath)
{
    std::error_code ec;
    const auto bundle = pathFromUtf8 (bundlePath);
    if (fs::is_regular_file (bundle, ec))
        return bundlePath;

#if SMTG_OS_WINDOWS
    const auto archDir = bundle / "Contents" / "x86_64-win";
    const fs::path extension (".vst3");
#else
    const auto archDir = bundle / "Contents" / "x86_64-linux";
    const fs::path extension (".so");
#endif
    auto named = archDir / bundle.stem();
    named += extension;
    if (fs::is_regular_file (named, ec))
        return utf8FromPath (named);

    // Falls back to the first regular file with that extension, in an order the filesystem does
    // not define. A missing directory sets ec, so the loop never runs and the result is the empty
    // string.
    for (fs::directory_iterator it (archDir, ec), end; ! ec && it != end; it.increment (ec))
        if (it->path().extension() == extension && it->is_regular_file (ec))
            return utf8FromPath (it->path());

    return {};
}

// Returns the first class whose category matches exactly, or null if none does. The pointer stays
// valid only while the vector is left unchanged.
const ClassInfo* findClass (const std::vector<ClassInfo>& classes, const char* category)
{
    for (const auto& c : classes)
        if (c.category == category)
            return &c;
    return nullptr;
}

Module::Module (const std::string& bundlePath)
{
    const auto binary = findModuleBinary (bundlePath);
    if (binary.empty())
    {
        error = "no module binary in " + bundlePath;
        return;
    }

#if SMTG_OS_WINDOWS
    handle = LoadLibraryW (pathFromUtf8 (binary).wstring().c_str());
    if (handle == nullptr)
    {
        error = "loading the module failed: LoadLibrary error " + std::to_string ((unsigned long) GetLastError());
        return;
    }
#else
    // RTLD_NOW resolves every symbol at load time, so an unresolved one fails here rather than in
    // the middle of a call. RTLD_LOCAL keeps the module's symbols from serving libraries loaded
    // later.
    handle = dlopen (binary.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
    {
        error = std::string ("loading the module failed: ") + dlerror();
        return;
    }
#endif

    using GetFactoryProc = IPluginFactory* (PLUGIN_API*) ();
    // Looked up now, but called only after the entry function has returned true.
    const auto getFactory = reinterpret_cast<GetFactoryProc> (symbol ("GetPluginFactory"));

#if SMTG_OS_WINDOWS
    if (auto entryFn = reinterpret_cast<bool (PLUGIN_API*)()> (symbol (moduleEntryName)))
        entered = entryFn();
#else
    if (auto entryFn = reinterpret_cast<bool (*) (void*)> (symbol (moduleEntryName)))
        entered = entryFn (handle);
#endif

    // The factory is taken only when GetPluginFactory is exported and `entered` is true, and the
    // entry call above sets `entered` from its return value.
    if (getFactory == nullptr || ! entered)
    {
        error = std::string ("module exports no usable GetPluginFactory/") + moduleEntryName;
        return;
    }

    factory = Ref<IPluginFactory> (getFactory());
    if (! factory)
        error = "GetPluginFactory returned null";
}

Module::~Module()
{
    // The factory's code lives in the library, so it is released before the exit function and the
    // unload.
    factory.reset();

    // A null handle means nothing was loaded, so there is no exit function to call and no library
    // to free.
    if (handle == nullptr)
        return;
    // The exit function runs only after a successful entry, so each successful entry is paired
    // with one exit.
    if (entered)
        if (auto exitFn = reinterpret_cast<bool (PLUGIN_API*)()> (symbol (moduleExitName)))
            exitFn();
#if SMTG_OS_WINDOWS
    FreeLibrary (static_cast<HMODULE> (handle));
#else
    dlclose (handle);
#endif
}

void* Module::symbol (const char* name) const
{
    // Before a load, or after a failed one, every lookup returns null.
    if (handle == nullptr)
        return nullptr;
#if SMTG_OS_WINDOWS
    return reinterpret_cast<void*> (GetProcAddress (static_cast<HMODULE> (handle), name));
#else
    return dlsym (handle, name);
#endif
}

// Returns false and leaves info untouched when there is no factory or the query fails.
bool Module::getFactoryInfo (FactoryInfo& info) const
{
    PFactoryInfo raw;
    if (! factory || factory->getFactoryInfo (&raw) != kResultOk)
        return false;

    info.vendor = fromChars (raw.vendor, PFactoryInfo::kNameSize);
    info.url = fromChars (raw.url, PFactoryInfo::kURLSize);
    info.email = fromChars (raw.email, PFactoryInfo::kEmailSize);
    info.flags = raw.flags;
    return true;
}

std::vector<ClassInfo> Module::getClasses() const
{
    std::vector<ClassInfo> classes;
    if (! factory)
        return classes;

    // IPluginFactory2 is optional; when the factory lacks it, query gives an empty Ref and the
    // loop falls back to the plain class info.
    auto factory2 = query<IPluginFactory2> (factory.get(), IPluginFactory2_iid);

    for (int32 i = 0; i < factory->countClasses(); ++i)
    {
        ClassInfo c;
        PClassInfo2 info2;
        PClassInfo info;

        // The extended info also carries subcategories, vendor, versions and flags. A class that
        // answers neither query is skipped, so a position in the result need not match the
        // factory's index.
        if (factory2 && factory2->getClassInfo2 (i, &info2) == kResultOk)
        {
            c.category = fromChars (info2.category, PClassInfo::kCategorySize);
            c.name = fromChars (info2.name, PClassInfo::kNameSize);
            c.subCategories = fromChars (info2.subCategories, PClassInfo2::kSubCategoriesSize);
            c.vendor = fromChars (info2.vendor, PClassInfo2::kVendorSize);
            c.version = fromChars (info2.version, PClassInfo2::kVersionSize);
            c.sdkVersion = fromChars (info2.sdkVersion, PClassInfo2::kVersionSize);
            std::memcpy (c.cid, info2.cid, sizeof (TUID));
            c.cardinality = info2.cardinality;
            c.classFlags = info2.classFlags;
        }
        else if (factory->getClassInfo (i, &info) == kResultOk)
        {
            c.category = fromChars (info.category, PClassInfo::kCategorySize);
            c.name = fromChars (info.name, PClassInfo::kNameSize);
            std::memcpy (c.cid, info.cid, sizeof (TUID));
            c.cardinality = info.cardinality;
        }
        else
        {
            continue;
        }

        classes.push_back (std::move (c));
    }
    return classes;
}

// Every failure stores a message in error and returns early, leaving whatever was already created
// for the destructor to terminate and release.
Instance::Instance (IPluginFactory& factory, const TUID componentClass)
{
    error = createInitialised (factory, componentClass, Vst::IComponent_iid, "audio component", component,
                               componentInitialised);
    if (! error.empty())
        return;

    controller = query<Vst::IEditController> (component.get(), Vst::IEditController_iid);
    // When the component also implements the controller, controllerInitialised stays false, so the
    // destructor terminates that object only once, as the component.
    if (controller)
        return; // one object for both: nothing to connect

    TUID controllerClass {};
    if (component->getControllerClassId (controllerClass) != kResultOk)
    {
        error = "the audio component names no edit controller";
        return;
    }
    error = createInitialised (factory, controllerClass, Vst::IEditController_iid, "edit controller", controller,
                               controllerInitialised);
    if (! error.empty())
        return;

    componentPoint = query<Vst::IConnectionPoint> (component.get(), Vst::IConnectionPoint_iid);
    controllerPoint = query<Vst::IConnectionPoint> (controller.get(), Vst::IConnectionPoint_iid);
    // Connected both ways only when both sides offer a connection point; otherwise the pair runs
    // unconnected.
    if (componentPoint && controllerPoint)
    {
        componentPoint->connect (controllerPoint.get());
        controllerPoint->connect (componentPoint.get());
    }
}

Instance::~Instance()
{
    // Disconnecting happens while both objects are still initialised, before either is terminated.
    if (componentPoint && controllerPoint)
    {
        componentPoint->disconnect (controllerPoint.get());
        controllerPoint->disconnect (componentPoint.get());
    }
    componentPoint.reset();
    controllerPoint.reset();

    // The controller is terminated before the component, the reverse of the order in which they
    // were set up.
    if (controllerInitialised)
        controller->terminate();
    controller.reset();

    if (componentInitialised)
        component->terminate();
    component.reset();
}

} // namespace halvo::rawvst3
