#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace halvo::host
{

// The bundle this build produced (set by the build system), unless the
// environment variable HALVO_VST3_BUNDLE names another one.
juce::File defaultBundle();

// Makes X errors harmless for this process, as a host does before it loads
// plug-ins (Xlib's default handler ends the process). Idempotent; loadPlugin
// and EditorWindow call it.
void ignoreXErrors();

// Loads the VST3 bundle at `bundle` through JUCE's VST3 hosting, exactly as a
// host would: scan the file for its plug-in description, then create an
// instance. Must run on the message thread. Returns null and fills `error` on
// failure.
std::unique_ptr<juce::AudioPluginInstance> loadPlugin (const juce::File& bundle, juce::String& error,
                                                       juce::PluginDescription* description = nullptr);

// The VST3 parameter ID behind a hosted parameter (JUCE publishes it as the
// decimal text of getParameterID()).
std::uint32_t vst3ParamId (const juce::AudioProcessorParameter& param);

// Finds a hosted parameter by key: a decimal VST3 ID, a parameter ID string
// (matched through the framework's hash), or a title (case-insensitive; the
// first match wins). Returns null when nothing matches.
juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& plugin, const juce::String& key);

// Sets a hosted parameter from a plain value: the value is written as text and
// converted by the plug-in's own text-to-value conversion, as when a user types
// it into the host's parameter field. Returns the normalised value that was set.
float setPlainValue (juce::AudioProcessorParameter& param, double plainValue);

// Sets a hosted parameter from a normalised value in 0..1.
void setNormalisedValue (juce::AudioProcessorParameter& param, float normalised);

// JUCE's hosted instance hands parameter values that were set on it to the
// plug-in's edit controller only from a 60 Hz timer or right before a state
// call. This pushes them through now (used after program changes and before
// reading texts that the controller computes from its own values).
void flushParameterChanges (juce::AudioPluginInstance& plugin);

// A bus layout as a host would offer it: one main input and one main output.
struct LayoutCheck
{
    juce::String name;
    juce::AudioChannelSet input, output;
    bool accepted = false;
};

// Offers the usual one-in/one-out layouts (mono/mono, stereo/stereo,
// mono/stereo, stereo/mono, and a few wider ones) and records which the
// plug-in accepts. The plug-in must not be prepared; its layout is restored.
std::vector<LayoutCheck> checkLayouts (juce::AudioPluginInstance& plugin);

// Puts the plug-in into a layout with `channels` channels in and out (1 or 2)
// and prepares it. Returns false when the plug-in refuses the layout.
bool prepareForChannels (juce::AudioPluginInstance& plugin, int channels, double sampleRate, int blockSize);

// How the host asks the plug-in to stay out of the signal.
enum class HostBypass
{
    off,
    on // the host's own bypass: processBlockBypassed, i.e. the plug-in's "byps" parameter
};

// Runs `audio` (channels of the prepared layout) through the prepared plug-in
// in place, in blocks of at most `blockSize` samples.
void processInBlocks (juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& audio, int blockSize,
                      HostBypass bypass = HostBypass::off);

// The state as the host stores it: the bytes the VST3 component gives
// through IComponent::getState (the plug-in's own bytes followed by the
// framework's "JUCEPrivateData" trailer).
juce::MemoryBlock getComponentState (juce::AudioPluginInstance& plugin);

// Hands component-state bytes back to an instance the way a host restores a
// project: IComponent::setState, then the controller's setComponentState.
void setComponentState (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& state);

// Splits component-state bytes into the plug-in's own part and the framework's
// trailer (empty when there is none).
struct StateParts
{
    juce::MemoryBlock pluginBytes, trailer;
};
StateParts splitFrameworkTrailer (const juce::MemoryBlock& componentState);

} // namespace halvo::host
