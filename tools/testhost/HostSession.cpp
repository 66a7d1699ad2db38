#include "HostSession.h"

#include "RawModule.h"

#if JUCE_LINUX
 #include <dlfcn.h>
#endif

namespace halvo::host
{

juce::File defaultBundle()
{
    // An installed or other build's bundle can be tested with the same binaries.
    if (const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("HALVO_VST3_BUNDLE", {});
        fromEnvironment.isNotEmpty())
        return juce::File::getCurrentWorkingDirectory().getChildFile (fromEnvironment);

   #ifdef HALVO_VST3_BUNDLE_PATH
    return juce::File (HALVO_VST3_BUNDLE_PATH);
   #else
    return {};
   #endif
}

// Xlib's default error handler ends the process on any error, even a
// harmless one: without a window manager, JUCE's window set-up names atoms
// (WM_PROTOCOLS) that do not exist yet, and a window of another client can be
// gone by the time it is queried. JUCE installs a lenient handler only in an
// application of its own; a host installs one itself before it loads any
// plug-in, and so does this one, through the libX11 that JUCE loads.
// (Only X11 needs this; elsewhere it does nothing.)
void ignoreXErrors()
{
   #if JUCE_LINUX
    static const bool installed = []
    {
        using Handler = int (*) (void*, void*);
        using SetHandler = Handler (*) (Handler);
        static constexpr Handler ignore = [] (void*, void*) { return 0; };

        if (auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY))
            if (auto* set = reinterpret_cast<SetHandler> (dlsym (x11, "XSetErrorHandler")))
                return (set (ignore), true);

        return false;
    }();

    juce::ignoreUnused (installed);
   #endif
}

std::unique_ptr<juce::AudioPluginInstance> loadPlugin (const juce::File& bundle, juce::String& error,
                                                       juce::PluginDescription* description)
{
    JUCE_ASSERT_MESSAGE_THREAD

    ignoreXErrors();

    if (! bundle.exists())
    {
        error = "no such bundle: " + bundle.getFullPathName();
        return nullptr;
    }

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundle.getFullPathName());

    if (found.isEmpty())
    {
        error = "no VST3 plug-in found in " + bundle.getFullPathName();
        return nullptr;
    }

    if (description != nullptr)
        *description = *found.getFirst();

    // The VST3 format creates its instances synchronously on the message thread.
    auto instance = format.createInstanceFromDescription (*found.getFirst(), 44100.0, 1024, error);
    return instance;
}

std::uint32_t vst3ParamId (const juce::AudioProcessorParameter& param)
{
    if (auto* hosted = dynamic_cast<const juce::HostedAudioProcessorParameter*> (&param))
        return static_cast<std::uint32_t> (hosted->getParameterID().getLargeIntValue());
    return 0xffffffffu;
}

juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& plugin, const juce::String& key)
{
    const auto& params = plugin.getParameters();
    const auto trimmed = key.trim();

    if (trimmed.containsOnly ("0123456789"))
    {
        const auto id = static_cast<std::uint32_t> (trimmed.getLargeIntValue());
        for (auto* p : params)
            if (vst3ParamId (*p) == id)
                return p;
    }

    // The framework's own parameters carry four-character IDs ("byps", "prst").
    if (trimmed.length() == 4)
    {
        const auto* c = trimmed.toRawUTF8();
        const auto fourCC = (std::uint32_t (std::uint8_t (c[0])) << 24) | (std::uint32_t (std::uint8_t (c[1])) << 16)
                            | (std::uint32_t (std::uint8_t (c[2])) << 8) | std::uint32_t (std::uint8_t (c[3]));
        for (auto* p : params)
            if (vst3ParamId (*p) == fourCC)
                return p;
    }

    const auto hashed = frameworkParamId (trimmed);
    for (auto* p : params)
        if (vst3ParamId (*p) == hashed)
            return p;

    for (auto* p : params)
        if (p->getName (1024).equalsIgnoreCase (trimmed))
            return p;

    return nullptr;
}

float setPlainValue (juce::AudioProcessorParameter& param, double plainValue)
{
    const auto normalised = param.getValueForText (juce::String (plainValue, 6, false));
    param.setValue (normalised);
    return normalised;
}

void setNormalisedValue (juce::AudioProcessorParameter& param, float normalised)
{
    param.setValue (juce::jlimit (0.0f, 1.0f, normalised));
}

void flushParameterChanges (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock ignored;
    plugin.getStateInformation (ignored);
}

std::vector<LayoutCheck> checkLayouts (juce::AudioPluginInstance& plugin)
{
    using Set = juce::AudioChannelSet;
    const std::vector<std::pair<juce::String, std::pair<Set, Set>>> candidates {
        { "mono/mono", { Set::mono(), Set::mono() } },
        { "stereo/stereo", { Set::stereo(), Set::stereo() } },
        { "mono/stereo", { Set::mono(), Set::stereo() } },
        { "stereo/mono", { Set::stereo(), Set::mono() } },
        { "LCR/LCR", { Set::createLCR(), Set::createLCR() } },
        { "quad/quad", { Set::quadraphonic(), Set::quadraphonic() } },
        { "5.1/5.1", { Set::create5point1(), Set::create5point1() } },
    };

    const auto previous = plugin.getBusesLayout();
    std::vector<LayoutCheck> result;

    for (const auto& [name, sets] : candidates)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (sets.first);
        layout.outputBuses.add (sets.second);
        result.push_back ({ name, sets.first, sets.second, plugin.checkBusesLayoutSupported (layout) });
    }

    plugin.setBusesLayout (previous);
    return result;
}

bool prepareForChannels (juce::AudioPluginInstance& plugin, int channels, double sampleRate, int blockSize)
{
    plugin.releaseResources();

    const auto set = juce::AudioChannelSet::canonicalChannelSet (channels);
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);

    // setBusesLayout enables the buses; prepareToPlay then activates them in
    // the component (IComponent::activateBus) before setActive and setProcessing.
    if (! plugin.setBusesLayout (layout))
        return false;

    plugin.setNonRealtime (true);
    plugin.prepareToPlay (sampleRate, blockSize);
    return true;
}

void processInBlocks (juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& audio, int blockSize,
                      HostBypass bypass)
{
    const auto channels = juce::jmax (audio.getNumChannels(),
                                      plugin.getTotalNumInputChannels(),
                                      plugin.getTotalNumOutputChannels());
    juce::AudioBuffer<float> block (channels, blockSize);
    juce::MidiBuffer midi;

    for (int start = 0; start < audio.getNumSamples(); start += blockSize)
    {
        const auto n = juce::jmin (blockSize, audio.getNumSamples() - start);
        block.setSize (channels, n, false, false, true);
        block.clear();
        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            block.copyFrom (ch, 0, audio, ch, start, n);

        midi.clear();
        if (bypass == HostBypass::on)
            plugin.processBlockBypassed (block, midi);
        else
            plugin.processBlock (block, midi);

        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            audio.copyFrom (ch, start, block, ch, 0, n);
    }
}

juce::MemoryBlock getComponentState (juce::AudioPluginInstance& plugin)
{
    // JUCE's hosted instance stores the component and controller states as
    // base64 text inside an XML element; the component's bytes are what a
    // host keeps in its project.
    juce::MemoryBlock wrapped;
    plugin.getStateInformation (wrapped);

    juce::MemoryBlock componentState;
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (wrapped.getData(), (int) wrapped.getSize()))
        if (auto* element = xml->getChildByName ("IComponent"))
            componentState.fromBase64Encoding (element->getAllSubText());
    return componentState;
}

void setComponentState (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& state)
{
    juce::XmlElement xml ("VST3PluginState");
    xml.createNewChildElement ("IComponent")->addTextElement (state.toBase64Encoding());

    juce::MemoryBlock wrapped;
    juce::AudioProcessor::copyXmlToBinary (xml, wrapped);
    plugin.setStateInformation (wrapped.getData(), (int) wrapped.getSize());
}

StateParts splitFrameworkTrailer (const juce::MemoryBlock& componentState)
{
    // Layout written by the framework: plug-in bytes, int64 0, the private
    // value tree, int64 size of that tree, then "JUCEPrivateData".
    static constexpr char magic[] = "JUCEPrivateData";
    constexpr size_t magicSize = sizeof (magic) - 1;

    StateParts parts;
    const auto* bytes = static_cast<const char*> (componentState.getData());
    const auto size = componentState.getSize();

    if (size < magicSize + 2 * sizeof (std::int64_t)
        || std::memcmp (bytes + size - magicSize, magic, magicSize) != 0)
    {
        parts.pluginBytes = componentState;
        return parts;
    }

    std::uint64_t privateSize = 0;
    std::memcpy (&privateSize, bytes + size - magicSize - sizeof (std::uint64_t), sizeof (privateSize));
    privateSize = juce::ByteOrder::swapIfBigEndian (privateSize);

    const auto trailerSize = magicSize + 2 * sizeof (std::uint64_t) + privateSize;
    if (privateSize > size || trailerSize > size)
    {
        parts.pluginBytes = componentState;
        return parts;
    }

    const auto pluginSize = size - trailerSize;
    parts.pluginBytes.append (bytes, pluginSize);
    parts.trailer.append (bytes + pluginSize, trailerSize);
    return parts;
}

} // namespace halvo::host
