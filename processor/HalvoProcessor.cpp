#include "processor/HalvoProcessor.h"
#include "editor/HalvoEditor.h"
#include "processor/FactoryPrograms.h"
#include "processor/Parameters.h"
#include "processor/StateData.h"

#include <algorithm>
#include <cmath>

namespace
{
    bool isSwitchOn (const std::atomic<float>& rawValue) noexcept
    {
        return rawValue.load (std::memory_order_relaxed) > 0.5f;
    }
}

HalvoProcessor::HalvoProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "PARAMETERS", createParameterLayout())
{
    freqParam = parameters.getRawParameterValue (ParamIDs::freq);
    thresholdParam = parameters.getRawParameterValue (ParamIDs::threshold);
    rangeParam = parameters.getRawParameterValue (ParamIDs::range);
    listenParam = parameters.getRawParameterValue (ParamIDs::listen);
    bypassParam = parameters.getRawParameterValue (ParamIDs::bypass);
}

HalvoProcessor::~HalvoProcessor() = default;

const juce::String HalvoProcessor::getName() const { return "TARNEL HALVO"; }

void HalvoProcessor::prepareToPlay (double sampleRate, int /*maximumExpectedSamplesPerBlock*/)
{
    core.prepare (sampleRate, getTotalNumOutputChannels());
}

void HalvoProcessor::releaseResources() {}

void HalvoProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const int ins = getTotalNumInputChannels();
    const int outs = getTotalNumOutputChannels();
    const int numSamples = buffer.getNumSamples();

    // The framework always hands over at least max(ins, outs) channels; never
    // touch more than the buffer has all the same.
    const int bufferChannels = buffer.getNumChannels();

    for (int ch = ins; ch < std::min (outs, bufferChannels); ++ch)
        buffer.clear (ch, 0, numSamples);

    // The buffer's largest absolute sample, as getMagnitude gives it: 0 for a
    // buffer flagged as clear, else the scan of every channel.
    auto magnitude = [&buffer, numSamples]
    {
        return buffer.hasBeenCleared() ? 0.0f
                                       : peakMagnitude (buffer.getArrayOfReadPointers(), buffer.getNumChannels(), numSamples);
    };

    levels.inputLevel().store (magnitude(), std::memory_order_relaxed);

    if (! isSwitchOn (*bypassParam))
    {
        core.setParameters (freqParam->load (std::memory_order_relaxed),
                            thresholdParam->load (std::memory_order_relaxed),
                            rangeParam->load (std::memory_order_relaxed));
        core.clearNonFiniteState();

        const bool listenOn = isSwitchOn (*listenParam);
        float* const* channels = buffer.getArrayOfWritePointers();
        const int n = std::min ({ static_cast<int> (core.numChannels), outs, bufferChannels });

        core.process (channels, n, numSamples, listenOn);
    }

    levels.outputLevel().store (magnitude(), std::memory_order_relaxed);
    levels.gainReductionDb().store (isSwitchOn (*bypassParam) ? 0.0f : core.meterGainReductionDb,
                                    std::memory_order_relaxed);
}

double HalvoProcessor::getTailLengthSeconds() const { return 0.0; }
bool HalvoProcessor::acceptsMidi() const { return false; }
bool HalvoProcessor::producesMidi() const { return false; }

juce::AudioProcessorEditor* HalvoProcessor::createEditor() { return new HalvoEditor (*this); }
bool HalvoProcessor::hasEditor() const { return true; }

int HalvoProcessor::getNumPrograms() { return static_cast<int> (getFactoryPrograms().size()); }
int HalvoProcessor::getCurrentProgram() { return currentProgram; }

void HalvoProcessor::setCurrentProgram (int index)
{
    if (index < 0 || index >= getNumPrograms())
        return;

    currentProgram = index;
    applyFactoryProgram (index, parameters);
}

const juce::String HalvoProcessor::getProgramName (int index)
{
    const auto& programs = getFactoryPrograms();

    if (index < 0 || static_cast<std::size_t> (index) >= programs.size())
        return {};

    return programs[static_cast<std::size_t> (index)].name;
}

void HalvoProcessor::changeProgramName (int, const juce::String&) {}

void HalvoProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = parameters.copyState();

    if (! state.isValid())
        return;

    // Not appending: writing starts at byte 0, and the stream trims the block
    // to exactly the bytes written when it goes out of scope.
    juce::MemoryOutputStream stream (destData, false);
    state.writeToStream (stream);
}

void HalvoProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;

    const auto numBytes = static_cast<std::size_t> (sizeInBytes);

    if (! isCompleteValueTreeData (data, numBytes))
        return;

    auto tree = juce::ValueTree::readFromData (data, numBytes);

    if (! tree.isValid())
        return;

    // A child is matched to a parameter by its "id" converted to text, here
    // and in the value-tree state. Only text names a parameter, and the
    // framework's conversion of a NaN number to text is undefined behaviour,
    // so a child whose "id" is anything but text is dropped before that.
    for (int i = tree.getNumChildren(); --i >= 0;)
    {
        const auto* id = tree.getChild (i).getPropertyPointer ("id");

        if (id != nullptr && ! id->isString())
            tree.removeChild (i, nullptr);
    }

    // A "value" that is not a number (NaN in damaged data) would pass the
    // framework's snapping and clamping unchanged and leave the parameter
    // outside its range; such a parameter keeps its current value instead.
    for (auto child : tree)
    {
        if (! child.hasProperty ("value") || ! std::isnan (static_cast<double> (child.getProperty ("value"))))
            continue;

        if (const auto* raw = parameters.getRawParameterValue (child.getProperty ("id").toString()))
            child.setProperty ("value", static_cast<double> (raw->load()), nullptr);
        else
            child.removeProperty ("value", nullptr);
    }

    // The value-tree state resets a parameter that finds no child with its
    // "id" in the new tree to its default. A restore must leave such a
    // parameter at its current value, so give it a child holding that value.
    for (auto* p : getParameters())
    {
        const auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p);

        if (hosted == nullptr)
            continue;

        const auto id = hosted->getParameterID();
        const bool hasChild = std::any_of (tree.begin(), tree.end(), [&id] (const juce::ValueTree& child)
                                           { return child.getProperty ("id").toString() == id; });

        if (! hasChild)
            if (const auto* raw = parameters.getRawParameterValue (id))
                tree.appendChild (juce::ValueTree ("PARAM", { { "id", id },
                                                              { "value", static_cast<double> (raw->load()) } }),
                                  nullptr);
    }

    parameters.replaceState (tree);
}

bool HalvoProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();

    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == out;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new HalvoProcessor();
}
