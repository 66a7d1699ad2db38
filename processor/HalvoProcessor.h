#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

#include "processor/MeterLevels.h"
#include "processor/SibilanceCore.h"

// The plug-in's audio processor: buses, the five parameters in a value-tree
// state, the de-essing signal path, factory programs, state save and restore,
// and the three meter readouts.
class HalvoProcessor : public juce::AudioProcessor
{
public:
    HalvoProcessor();
    ~HalvoProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock; // the double-precision one keeps its default
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    // The editor binds its controls to these parameters by ID.
    juce::AudioProcessorValueTreeState parameters;

private:
    // Plain values of the five parameters, looked up once in the constructor
    // and read by the audio thread without a lock.
    std::atomic<float>* freqParam = nullptr;
    std::atomic<float>* thresholdParam = nullptr;
    std::atomic<float>* rangeParam = nullptr;
    std::atomic<float>* listenParam = nullptr;
    std::atomic<float>* bypassParam = nullptr;

public:
    // Signal-path state; touched only by prepareToPlay and processBlock.
    // Public so that tests and benchmarks can inspect and drive it.
    SibilanceCore core;

    // Readouts for the meters: written once per processBlock call.
    MeterLevels levels;

private:
    int currentProgram = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalvoProcessor)
};
