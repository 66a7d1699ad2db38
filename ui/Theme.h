#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarnel::ui
{

// Every visual constant of the interface: sixteen opaque colours, then eight
// size metrics (heights in pixels; knobStrokeRatio is a fraction of a radius).
// One instance exists, reached through theme(); it never changes. Fields
// without a reader are kept so that the record stays complete.
struct Theme
{
    juce::Colour background      { 0xFF0C0C0Eu };
    juce::Colour surface         { 0xFF141417u };
    juce::Colour knobBody        { 0xFF1A1A1Eu };
    juce::Colour track           { 0xFF26262Bu };
    juce::Colour outline         { 0xFF34343Bu };
    juce::Colour accent          { 0xFFE8B24Cu };
    juce::Colour accentLight     { 0xFFF3D38Au };
    juce::Colour accentDark      { 0xFFC9922Fu };
    juce::Colour spareBrick      { 0xFF8A2F1Cu };
    juce::Colour teal            { 0xFF37B9A8u };
    juce::Colour spareMint       { 0xFF7FE6D6u };
    juce::Colour text            { 0xFFECEAE6u };
    juce::Colour textDim         { 0xFFA6988Au };
    juce::Colour textMuted       { 0xFF6F6357u };
    juce::Colour clip            { 0xFFFF5C4Du };
    juce::Colour spareGreen      { 0xFF8FCB6Eu };

    float spareSize1        = 12.0f;
    float knobStrokeRatio   = 0.16f;
    float spareSize2        = 6.0f;
    float titleFontHeight   = 22.0f;
    float spareSize3        = 15.0f;
    float captionFontHeight = 12.0f;
    float spareSize4        = 11.0f;
    float smallFontHeight   = 10.0f;
};

// The one palette, built on first use (thread-safe static initialisation).
const Theme& theme();

// Options for a font in the default typeface: bold or plain at `height`.
juce::FontOptions makeFontOptions (float height, bool bold);

// Options for the default monospaced typeface, style "Bold", at `height`.
juce::FontOptions makeMonoBoldFontOptions (float height);

// Fonts built from the options above; a new font on every call.
juce::Font makeFont (float height, bool bold);
juce::Font makeMonoBoldFont (float height);

} // namespace tarnel::ui
