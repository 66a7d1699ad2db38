#include "processor/HalvoProcessor.h"

HalvoProcessor::HalvoProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "PARAMETERS", createParameterLayout())
{
}

HalvoProcessor::~HalvoProcessor() = default;

juce::AudioProcessorValueTreeState::ParameterLayout HalvoProcessor::createParameterLayout()
{
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> params;
    params.push_back (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "freq", 1 }, "Freq",
                                                                   juce::NormalisableRange<float> (3000.0f, 12000.0f, 1.0f, 0.6f), 6500.0f));
    params.push_back (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "threshold", 1 }, "Threshold",
                                                                   juce::NormalisableRange<float> (-60.0f, 0.0f, 0.1f, 1.0f), -30.0f));
    params.push_back (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "range", 1 }, "Range",
                                                                   juce::NormalisableRange<float> (0.0f, 18.0f, 0.1f, 1.0f), 10.0f));
    params.push_back (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "listen", 1 }, "Listen", false));
    params.push_back (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "bypass", 1 }, "Bypass", false));
    return { params.begin(), params.end() };
}

const juce::String HalvoProcessor::getName() const { return "TARNEL HALVO"; }
void HalvoProcessor::prepareToPlay (double, int) {}
void HalvoProcessor::releaseResources() {}
void HalvoProcessor::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) {}
double HalvoProcessor::getTailLengthSeconds() const { return 0.0; }
bool HalvoProcessor::acceptsMidi() const { return false; }
bool HalvoProcessor::producesMidi() const { return false; }
juce::AudioProcessorEditor* HalvoProcessor::createEditor() { return new juce::GenericAudioProcessorEditor (*this); }
bool HalvoProcessor::hasEditor() const { return true; }
int HalvoProcessor::getNumPrograms() { return 1; }
int HalvoProcessor::getCurrentProgram() { return currentProgram; }
void HalvoProcessor::setCurrentProgram (int) {}
const juce::String HalvoProcessor::getProgramName (int) { return {}; }
void HalvoProcessor::changeProgramName (int, const juce::String&) {}
void HalvoProcessor::getStateInformation (juce::MemoryBlock&) {}
void HalvoProcessor::setStateInformation (const void*, int) {}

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
