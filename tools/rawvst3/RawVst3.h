#pragma once

// A VST3 module driven through its own interfaces, with no hosting framework
// in between: the shared object loaded from the bundle, its entry point run,
// its factory's classes listed, and an audio component created together with
// its edit controller.
//
// Depends on the VST3 SDK's interface headers and the platform's loader only,
// so the test host (which carries JUCE's VST3 hosting) and the state fuzzer
// (which must not) both build on it. Interface IDs are the headers' inline
// constants (Interface_iid): they need no definition from any library, so
// linking this beside JUCE's hosting code defines nothing twice.

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace halvo::rawvst3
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

private:
    T* ptr = nullptr;
};

// Interface `T` (identified by `iid`) of `object`; empty when it has none.
template <typename T>
Ref<T> query (Steinberg::FUnknown* object, const Steinberg::TUID iid)
{
    Ref<T> result;
    if (object != nullptr && object->queryInterface (iid, result.out()) != Steinberg::kResultOk)
        result.out(); // clears anything a misbehaving module left behind
    return result;
}

// The shared object inside a bundle: Contents/x86_64-linux/<name>.so (on
// Windows the DLL Contents/x86_64-win/<name>.vst3), else the first file with
// that extension there. A path to a file is taken as the binary itself. Paths
// are UTF-8; empty when there is no binary.
std::string findModuleBinary (const std::string& bundlePath);

// The module's exported entry and exit points on this platform: ModuleEntry
// (handle) / ModuleExit on Linux, InitDll () / ExitDll () on Windows.
extern const char* const moduleEntryName;
extern const char* const moduleExitName;

// What the factory says about its maker (PFactoryInfo).
struct FactoryInfo
{
    std::string vendor, url, email;
    std::int32_t flags = 0;
};

// One class of the factory, from PClassInfo2 where the factory offers it.
struct ClassInfo
{
    std::string category, name, subCategories, vendor, version, sdkVersion;
    Steinberg::TUID cid {};
    std::int32_t cardinality = 0;
    std::uint32_t classFlags = 0;
};

// The first class of `category` (e.g. kVstAudioEffectClass), or nullptr.
const ClassInfo* findClass (const std::vector<ClassInfo>& classes, const char* category);

// The loaded module: finds the binary in the bundle, loads it (dlopen or
// LoadLibrary), runs its entry point and takes its plug-in factory. When
// destroyed, releases the factory, runs the exit point (if the entry point
// ran) and unloads the binary; anything created through the factory must be
// gone by then.
class Module
{
public:
    explicit Module (const std::string& bundlePath);
    ~Module();

    Module (const Module&) = delete;
    Module& operator= (const Module&) = delete;

    // Whether the factory is there; otherwise getError() says which step failed.
    bool isLoaded() const noexcept { return static_cast<bool> (factory); }
    const std::string& getError() const noexcept { return error; }

    // Whether the binary exports `symbolName` (known as soon as it is loaded,
    // even when a later step failed).
    bool exports (const char* symbolName) const { return symbol (symbolName) != nullptr; }

    Steinberg::IPluginFactory* getFactory() const noexcept { return factory.get(); }

    // The factory's own information; false when it gives none.
    bool getFactoryInfo (FactoryInfo& info) const;

    // The factory's class table, in the factory's order.
    std::vector<ClassInfo> getClasses() const;

private:
    void* symbol (const char* name) const;

    void* handle = nullptr;
    bool entered = false;
    Ref<Steinberg::IPluginFactory> factory;
    std::string error;
};

// An audio component of the factory and its edit controller, as a host runs
// them in one process: the component created and initialised; the controller
// either the component itself (when it implements IEditController) or the
// controller class the component names, created and initialised; the two
// connected through their connection points. When destroyed, disconnects and
// terminates both in reverse order.
class Instance
{
public:
    Instance (Steinberg::IPluginFactory& factory, const Steinberg::TUID componentClass);
    ~Instance();

    Instance (const Instance&) = delete;
    Instance& operator= (const Instance&) = delete;

    // Whether component and controller are both there; otherwise getError()
    // says what failed (a component may still be there without its controller).
    bool isReady() const noexcept { return component && controller && error.empty(); }
    const std::string& getError() const noexcept { return error; }

    Steinberg::Vst::IComponent* getComponent() const noexcept { return component.get(); }
    Steinberg::Vst::IEditController* getController() const noexcept { return controller.get(); }

private:
    Ref<Steinberg::Vst::IComponent> component;
    Ref<Steinberg::Vst::IEditController> controller;
    Ref<Steinberg::Vst::IConnectionPoint> componentPoint, controllerPoint;
    bool componentInitialised = false, controllerInitialised = false;
    std::string error;
};

} // namespace halvo::rawvst3
