/*
 * Reads a VST3 bundle's module directly through the SDK interfaces and gathers what it publishes
 * into a RawModuleInfo. queryRawModule opens the module and records its exported entry points. It
 * then copies the factory information and class table, creates the audio effect class through an
 * Instance, and lets readBuses and readController fill buses, parameters and program lists. The
 * helpers turn the SDK's UTF-16 and UTF-8 strings and 16-byte class IDs into juce::String. Each
 * stage that fails returns early, leaving the later fields at their defaults.
 */
#include "RawModule.h"

#include "tools/rawvst3/RawVst3.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstunits.h>

namespace halvo::host
{
using namespace Steinberg;
using rawvst3::query;

namespace
{
juce::String fromUtf8 (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}

// Counts UTF-16 units up to the first zero, capped at 128. A buffer filled to its end without a
// terminator yields exactly 128 characters and no read goes past it.
juce::String fromString128 (const Vst::String128 text)
{
    size_t len = 0;
    while (len < 128 && text[len] != 0)
        ++len;
    return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)),
                         len);
}

// Formats all 16 bytes in order as 32 hex digits, with no separators (group size 0), in upper
// case.
juce::String hexId (const TUID cid)
{
    return juce::String::toHexString (reinterpret_cast<const unsigned char*> (cid), 16, 0).toUpperCase();
}

// Lists only audio buses of one direction. An index whose getBusInfo fails is skipped, so the
// vector can be shorter than getBusCount, and positions need not match bus indices.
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

        // Asks the controller how it would display the default value; when that call fails,
        // defaultText stays empty.
        Vst::String128 text {};
        if (controller.getParamStringByValue (info.id, info.defaultNormalizedValue, text) == kResultOk)
            p.defaultText = fromString128 (text);

        result.parameters.push_back (p);
    }

    if (auto units = query<Vst::IUnitInfo> (&controller, Vst::IUnitInfo_iid))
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
                // The result is not checked: a failed lookup still pushes the zeroed buffer as an
                // empty name, so each entry stays at its program index.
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
    const auto binary = rawvst3::findModuleBinary (bundle.getFullPathName().toStdString());
    return binary.empty() ? juce::File() : juce::File (fromUtf8 (binary));
}

// Masking clears the sign bit. A hash of -5 (0xFFFFFFFB) becomes 0x7FFFFFFB = 2147483643, while
// non-negative hashes pass unchanged.
std::uint32_t frameworkParamId (const juce::String& paramIdString)
{
    return static_cast<std::uint32_t> (paramIdString.hashCode()) & 0x7fffffffu;
}

RawModuleInfo queryRawModule (const juce::File& bundle)
{
    RawModuleInfo result;

    // Exports are checked before the factory is requested, so they are reported even when
    // getFactory fails.
    rawvst3::Module module (bundle.getFullPathName().toStdString());
    result.hasGetPluginFactory = module.exports ("GetPluginFactory");
    result.hasModuleEntry = module.exports (rawvst3::moduleEntryName);
    result.hasModuleExit = module.exports (rawvst3::moduleExitName);

    auto* factory = module.getFactory();
    if (factory == nullptr)
    {
        result.error = fromUtf8 (module.getError());
        return result;
    }

    if (rawvst3::FactoryInfo factoryInfo; module.getFactoryInfo (factoryInfo))
    {
        result.factoryVendor = fromUtf8 (factoryInfo.vendor);
        result.factoryUrl = fromUtf8 (factoryInfo.url);
        result.factoryEmail = fromUtf8 (factoryInfo.email);
        result.factoryFlags = factoryInfo.flags;
    }

    const auto classes = module.getClasses();
    for (const auto& c : classes)
        result.classes.push_back ({ fromUtf8 (c.category), fromUtf8 (c.name), fromUtf8 (c.subCategories),
                                    fromUtf8 (c.vendor), fromUtf8 (c.version), fromUtf8 (c.sdkVersion),
                                    hexId (c.cid), (int) c.cardinality, c.classFlags });

    // Set as soon as the factory answered, even if no audio effect class follows and buses and
    // parameters stay empty.
    result.loaded = true;

    // Without a class in the audio effect category, the result holds only the factory data.
    const auto* componentClass = rawvst3::findClass (classes, kVstAudioEffectClass);
    if (componentClass == nullptr)
        return result;

    // The component and its controller, connected directly, the way a host
    // does when it runs both in one process.
    rawvst3::Instance instance (*factory, componentClass->cid);
    if (auto* component = instance.getComponent())
    {
        result.inputBuses = readBuses (*component, Vst::kInput);
        result.outputBuses = readBuses (*component, Vst::kOutput);
    }
    if (auto* controller = instance.getController())
        readController (*controller, result);

    // Declared after module, instance is destroyed first when the function returns, so the
    // component and controller go before the module they came from. The error text may be empty;
    // commandInfo prints it only when it is not.
    result.error = fromUtf8 (instance.getError());
    return result;
}

} // namespace halvo::host
