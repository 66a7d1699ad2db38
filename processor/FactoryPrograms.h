#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <utility>
#include <vector>

// One factory program: a name and the plain values it sets, applied in order.
struct FactoryProgram
{
    juce::String name;
    std::vector<std::pair<juce::String, float>> values;
};

// The module's one table of five programs, built on first use (thread-safe)
// and kept until the module unloads.
const std::vector<FactoryProgram>& getFactoryPrograms();

// Writes program `index` into the parameters of `state` through the
// host-notifying setter, one parameter after another. An out-of-range index
// does nothing; a value whose parameter ID `state` does not hold is skipped.
void applyFactoryProgram (int index, juce::AudioProcessorValueTreeState& state);
