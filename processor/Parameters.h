#pragma once

#include <juce_core/juce_core.h>

// Parameter IDs, shared by the layout, the signal path, the programs and the
// editor's bindings.
namespace ParamIDs
{
    inline constexpr const char* freq = "freq";
    inline constexpr const char* threshold = "threshold";
    inline constexpr const char* range = "range";
    inline constexpr const char* listen = "listen";
    inline constexpr const char* bypass = "bypass";
}

// Value texts of the float parameters. Both ignore the maximum length and
// never shorten their text.
//   formatFrequency: "6.5 kHz" from 1000 Hz up (single-precision quotient,
//                    one decimal), "999 Hz" below (truncated to an integer).
//   formatDecibels:  "-30.0 dB" (one decimal).
juce::String formatFrequency (float value, int maximumStringLength);
juce::String formatDecibels (float value, int maximumStringLength);
