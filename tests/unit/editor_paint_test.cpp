#include "editor_test_support.h"

#include "ui/Theme.h"

#include <algorithm>

using namespace editortest;

namespace
{
    // The editor's own surface, without its children.
    juce::Image paintSurface (HalvoEditor& editor)
    {
        juce::Image image (juce::Image::RGB, editor.getWidth(), editor.getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        editor.paint (g);
        return image;
    }

    ::testing::AssertionResult near (juce::Colour actual, juce::Colour expected, int tolerance)
    {
        const auto d = std::max ({ std::abs (actual.getRed() - expected.getRed()),
                                   std::abs (actual.getGreen() - expected.getGreen()),
                                   std::abs (actual.getBlue() - expected.getBlue()) });
        if (d <= tolerance)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << actual.toDisplayString (false) << " is not within " << tolerance
                                             << " of " << expected.toDisplayString (false);
    }

    int maxChannel (juce::Colour c) { return std::max ({ c.getRed(), c.getGreen(), c.getBlue() }); }

    // The glow over the background at a fraction (0 centre, 1 edge) of its
    // radius: the gradient runs from accentDark at alpha 0x1F to the
    // background's own colour at alpha 0, interpolated unpremultiplied.
    juce::Colour glowAt (float fraction)
    {
        const auto& t = tarnel::ui::theme();
        const auto inner = t.accentDark.withAlpha ((juce::uint8) 0x1F);
        const auto outer = t.background.withAlpha ((juce::uint8) 0);
        auto lerp = [fraction] (int a, int b) { return (juce::uint8) juce::roundToInt ((float) a + (float) (b - a) * fraction); };
        const juce::Colour between (lerp (inner.getRed(), outer.getRed()), lerp (inner.getGreen(), outer.getGreen()),
                                    lerp (inner.getBlue(), outer.getBlue()), lerp (inner.getAlpha(), outer.getAlpha()));
        return t.background.overlaidWith (between);
    }
}

TEST (EditorPaint, BackgroundAndRadialGlow)
{
    const auto& t = tarnel::ui::theme();
    HalvoProcessor processor;
    HalvoEditor editor (processor);
    const auto surface = paintSurface (editor);

    // Corners and everything 170 px or more from the glow's centre.
    for (auto p : { juce::Point<int> (0, 0), { 639, 0 }, { 0, 399 }, { 639, 399 }, { 320, 330 }, { 140, 150 } })
        EXPECT_TRUE (near (surface.getPixelAt (p.x, p.y), t.background, 0)) << p.toString();

    // Centre: accentDark at alpha 0x1F over the background.
    EXPECT_TRUE (near (surface.getPixelAt (320, 150), glowAt (0.0f), 2));
    EXPECT_NE (surface.getPixelAt (320, 150), t.background);

    // Half way out, in any direction: it is radial, not a linear ramp.
    for (auto p : { juce::Point<int> (320, 235), { 405, 150 }, { 235, 150 }, { 320, 65 } })
        EXPECT_TRUE (near (surface.getPixelAt (p.x, p.y), glowAt (0.5f), 2)) << p.toString();

    // The children cover neither a corner nor the space between knobs.
    const auto whole = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    EXPECT_TRUE (near (whole.getPixelAt (2, 2), t.background, 0));
    EXPECT_TRUE (near (whole.getPixelAt (320, 385), surface.getPixelAt (320, 385), 0));
}

TEST (EditorPaint, HeaderTextsInTheirRectanglesAndColours)
{
    const auto& t = tarnel::ui::theme();
    HalvoProcessor processor;
    HalvoEditor editor (processor);
    const auto surface = paintSurface (editor);

    struct Text { const char* name; juce::Rectangle<int> area; juce::Colour colour; };
    const Text texts[] = {
        { "TARNEL", { 20, 16, 60, 14 }, t.accent },
        { "HALVO", { 20, 28, 360, 30 }, t.text },
        { "Split-band de-esser", { 20, 58, 360, 16 }, t.textMuted },
    };

    // Away from the texts the surface is at most the dim glow, so any bright
    // pixel is text, and every one of them lies inside a text's rectangle.
    const int brightThreshold = 0x40;
    ASSERT_LT (maxChannel (glowAt (0.0f)), brightThreshold);

    int stray = 0;
    for (int y = 0; y < surface.getHeight(); ++y)
    {
        for (int x = 0; x < surface.getWidth(); ++x)
        {
            const auto inText = std::any_of (std::begin (texts), std::end (texts),
                                             [&] (const Text& text) { return text.area.contains (x, y); });
            if (! inText && maxChannel (surface.getPixelAt (x, y)) >= brightThreshold)
                ++stray;
        }
    }
    EXPECT_EQ (stray, 0) << "bright pixels outside the header texts' rectangles";

    for (const auto& text : texts)
    {
        SCOPED_TRACE (text.name);

        // Nearly fully covered pixels carry the text's own colour, and the
        // text starts at the rectangle's left edge.
        int matching = 0, leftmost = surface.getWidth();
        const int solid = maxChannel (text.colour) * 85 / 100;

        for (int y = text.area.getY(); y < text.area.getBottom(); ++y)
            for (int x = text.area.getX(); x < text.area.getRight(); ++x)
            {
                const auto pixel = surface.getPixelAt (x, y);

                if (maxChannel (pixel) >= brightThreshold)
                    leftmost = std::min (leftmost, x);

                if (maxChannel (pixel) >= solid && near (pixel, text.colour, 20))
                    ++matching;
            }

        EXPECT_GE (matching, 3);
        EXPECT_LE (leftmost, 23);
    }
}
