/*
 * Keeps the factory programs as plain parameter values keyed by parameter ID and writes a chosen
 * one into a value-tree state. getFactoryPrograms builds the table through buildFactoryPrograms on
 * its first call and returns that same table afterwards. applyFactoryProgram looks up an index in
 * it and sets each listed parameter in the order listed.
 */
#include "processor/FactoryPrograms.h"
#include "processor/Parameters.h"

namespace
{
    std::vector<FactoryProgram> buildFactoryPrograms()
    {
        const auto program = [] (const char* name, float freq, float threshold, float range)
        {
            return FactoryProgram { name, { { ParamIDs::freq, freq },
                                            { ParamIDs::threshold, threshold },
                                            { ParamIDs::range, range } } };
        };

        // Position in this list is the program index used by the host and the editor's selector.
        return { program ("Vocal Soft",    6500.0f, -28.0f,  8.0f),
                 program ("Vocal Strong",  7000.0f, -34.0f, 14.0f),
                 program ("Bright Mix",    8000.0f, -30.0f,  6.0f),
                 program ("Low Sibilance", 5000.0f, -26.0f, 10.0f),
                 program ("Gentle",        6800.0f, -22.0f,  5.0f) };
    }
}

const std::vector<FactoryProgram>& getFactoryPrograms()
{
    static const std::vector<FactoryProgram> table = buildFactoryPrograms();
    return table;
}

void applyFactoryProgram (int index, juce::AudioProcessorValueTreeState& state)
{
    const auto& programs = getFactoryPrograms();

    if (index < 0 || static_cast<std::size_t> (index) >= programs.size())
        return;

    // Each plain value is normalised against its parameter's own range first, e.g. threshold -28
    // in -60..0 gives (-28 + 60) / 60 = 0.533.
    for (const auto& [id, value] : programs[static_cast<std::size_t> (index)].values)
        if (auto* param = state.getParameter (id))
            param->setValueNotifyingHost (param->convertTo0to1 (value));
}
