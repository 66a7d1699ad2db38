#pragma once

// Small fixtures shared by the UI kit's tests: a processor that only hosts a
// value-tree state, and helpers to render into an image and compare colours.

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "tools/common/StateHostProcessor.h"

#include <cstdlib>

namespace uitest
{

using StateHostProcessor = halvo::StateHostProcessor;

// "freq" shaped like the plug-in's own (3000..12000 Hz, whole hertz, skew 0.6,
// default 6500, shown in kHz with one decimal) and a linear "range" in dB.
inline juce::AudioProcessorValueTreeState::ParameterLayout makeTestLayout()
{
    auto kHz = [] (float v, int) { return v >= 1000.0f ? juce::String (v / 1000.0f, 1) + " kHz"
                                                       : juce::String ((int) v) + " Hz"; };
    auto dB = [] (float v, int) { return juce::String (v, 1) + " dB"; };

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { "freq", 1 }, "Freq", juce::NormalisableRange<float> (3000.0f, 12000.0f, 1.0f, 0.6f), 6500.0f,
        juce::AudioParameterFloatAttributes().withStringFromValueFunction (kHz)));
    layout.add (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { "range", 1 }, "Range", juce::NormalisableRange<float> (0.0f, 18.0f, 0.1f, 1.0f), 10.0f,
        juce::AudioParameterFloatAttributes().withStringFromValueFunction (dB)));
    return layout;
}

struct TestState
{
    StateHostProcessor processor;
    juce::AudioProcessorValueTreeState state { processor, nullptr, "PARAMETERS", makeTestLayout() };
};

inline juce::Image renderComponent (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true,
                       juce::SoftwareImageType());
    juce::Graphics g (image);
    c.paintEntireComponent (g, true);
    return image;
}

// Colour channels within `tolerance` of each other (alpha included).
inline ::testing::AssertionResult coloursNear (juce::Colour actual, juce::Colour expected, int tolerance = 0)
{
    auto near = [tolerance] (int a, int b) { return std::abs (a - b) <= tolerance; };
    if (near (actual.getAlpha(), expected.getAlpha()) && near (actual.getRed(), expected.getRed())
        && near (actual.getGreen(), expected.getGreen()) && near (actual.getBlue(), expected.getBlue()))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "colour " << actual.toDisplayString (true) << " expected "
                                         << expected.toDisplayString (true) << " (tolerance " << tolerance << ")";
}

// True when the pixel at (x, y) is `colour` at whatever coverage it has: its
// premultiplied channels equal the colour's scaled by the pixel's alpha. This
// avoids the rounding of un-premultiplying faint, anti-aliased pixels.
inline ::testing::AssertionResult isShadeOf (const juce::Image& image, int x, int y, juce::Colour colour,
                                            int tolerance = 1)
{
    juce::Image shared (image);  // BitmapData wants a non-const handle; the pixels are shared
    const juce::Image::BitmapData data (shared, x, y, 1, 1, juce::Image::BitmapData::readOnly);
    const auto pixel = *reinterpret_cast<const juce::PixelARGB*> (data.getPixelPointer (0, 0));
    const int a = pixel.getAlpha();
    auto scaled = [a] (int c) { return (c * a + 127) / 255; };

    if (std::abs (pixel.getRed() - scaled (colour.getRed())) <= tolerance
        && std::abs (pixel.getGreen() - scaled (colour.getGreen())) <= tolerance
        && std::abs (pixel.getBlue() - scaled (colour.getBlue())) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel " << x << "," << y << " premultiplied ARGB "
                                         << juce::String::toHexString ((int) pixel.getNativeARGB())
                                         << " is not a shade of " << colour.toDisplayString (true);
}

} // namespace uitest
