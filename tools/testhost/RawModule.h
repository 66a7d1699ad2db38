#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace halvo::host
{

// What the VST3 module publishes through its own interfaces, read without
// JUCE's hosting layer in between: the factory's class table and the edit
// controller's raw parameter and program-list information.
struct FactoryClass
{
    juce::String category, name, subCategories, vendor, version, sdkVersion;
    juce::String classId; // 32 hex digits
    int cardinality = 0;
    std::uint32_t classFlags = 0;
};

struct RawParameter
{
    std::uint32_t id = 0;
    juce::String title, shortTitle, units;
    int stepCount = 0;
    double defaultNormalized = 0.0;
    std::int32_t flags = 0;
    juce::String defaultText; // the controller's text for the default value
};

struct RawBus
{
    juce::String name;
    int channelCount = 0;
    bool defaultActive = false;
};

struct RawProgramList
{
    std::int32_t id = 0;
    juce::String name;
    std::vector<juce::String> programs;
};

struct RawModuleInfo
{
    bool loaded = false;
    juce::String error;

    // Exported entry points found in the shared object (the module entry and
    // exit are InitDll and ExitDll on Windows).
    bool hasGetPluginFactory = false, hasModuleEntry = false, hasModuleExit = false;

    juce::String factoryVendor, factoryUrl, factoryEmail;
    std::int32_t factoryFlags = 0;
    std::vector<FactoryClass> classes;

    // Filled from a component and controller created through the factory.
    std::vector<RawBus> inputBuses, outputBuses;
    std::vector<RawParameter> parameters;
    std::vector<RawProgramList> programLists;
};

// The shared object inside a Linux VST3 bundle: Contents/x86_64-linux/<name>.so
// (on Windows the DLL Contents/x86_64-win/<name>.vst3)
juce::File findModuleBinary (const juce::File& bundle);

// Loads the module with dlopen (LoadLibrary), runs ModuleEntry (InitDll), asks GetPluginFactory for
// the class table, creates the audio component and its edit controller,
// connects them as a host would, reads buses, parameters and program lists,
// then releases everything and runs ModuleExit (ExitDll).
RawModuleInfo queryRawModule (const juce::File& bundle);

// The VST3 parameter ID that the framework derives from a parameter's ID
// string: the 32-bit String hash with bit 31 cleared.
std::uint32_t frameworkParamId (const juce::String& paramIdString);

} // namespace halvo::host
