/*
 * Defines the processor's parameter layout and the value texts its float parameters show.
 * createParameterLayout makes three float parameters (freq, threshold, range) from one table, each
 * with its own range, skew, default and formatter. It then adds the listen and bypass switches,
 * both off by default, and gives every ID version 1. formatFrequency and formatDecibels both use
 * withOneDecimal, and formatFrequency uses truncateToInt below 1000 Hz.
 */
#include "processor/Parameters.h"
#include "processor/HalvoProcessor.h"

#include <cmath>
#include <limits>

namespace
{
    juce::String withOneDecimal (float value)
    {
        // The third argument turns off scientific notation, so 6.5f gives "6.5" and -30.0f gives
        // "-30.0".
        return juce::String (value, 1, false);
    }

    // Truncation toward zero that stays defined for values no int can hold.
    int truncateToInt (float value) noexcept
    {
        if (std::isnan (value))
            return 0;
        // The int limits convert to float as -2^31 and 2^31. The upper one lies just past INT_MAX,
        // so any value at or above it is clamped and the final cast only sees values that fit.
        if (value <= static_cast<float> (std::numeric_limits<int>::min()))
            return std::numeric_limits<int>::min();
        if (value >= static_cast<float> (std::numeric_limits<int>::max()))
            return std::numeric_limits<int>::max();
        return static_cast<int> (value);
    }
}

juce::String formatFrequency (float value, int /*maximumStringLength*/)
{
    // 6500 gives 6.5, so "6.5 kHz". 999.9 stays below 1000 and truncates to "999 Hz".
    if (value >= 1000.0f)
        return withOneDecimal (value / 1000.0f) + " kHz";

    return juce::String (truncateToInt (value)) + " Hz";
}

juce::String formatDecibels (float value, int /*maximumStringLength*/)
{
    return withOneDecimal (value) + " dB";
}

juce::AudioProcessorValueTreeState::ParameterLayout HalvoProcessor::createParameterLayout()
{
    struct FloatParameterInfo
    {
        const char* id;
        const char* name;
        float start, end, interval, skew, defaultValue;
        juce::String (*toText) (float, int);
    };

    // A skew below 1, as on freq, gives the lower part of the range more of the normalised travel.
    // The other two ranges stay linear.
    static constexpr FloatParameterInfo floats[] = {
        { ParamIDs::freq,      "Freq",      3000.0f, 12000.0f, 1.0f, 0.6f,   6500.0f, formatFrequency },
        { ParamIDs::threshold, "Threshold", -60.0f,  0.0f,     0.1f, 1.0f,  -30.0f,   formatDecibels },
        { ParamIDs::range,     "Range",     0.0f,    18.0f,    0.1f, 1.0f,   10.0f,   formatDecibels },
    };

    std::vector<std::unique_ptr<juce::RangedAudioParameter>> params;

    for (const auto& f : floats)
    {
        const auto attributes = juce::AudioParameterFloatAttributes().withStringFromValueFunction (f.toText);
        params.push_back (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { f.id, 1 },
                                                                       f.name,
                                                                       juce::NormalisableRange<float> (f.start, f.end, f.interval, f.skew),
                                                                       f.defaultValue,
                                                                       attributes));
    }

    params.push_back (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { ParamIDs::listen, 1 }, "Listen", false));
    params.push_back (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { ParamIDs::bypass, 1 }, "Bypass", false));

    // The layout takes ownership of every parameter from the vector's iterator range and keeps the
    // order of insertion.
    return { params.begin(), params.end() };
}
