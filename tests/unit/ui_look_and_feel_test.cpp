/*
 * Tests TarnelLookAndFeel in two ways: its colour table is compared with fixed ARGB values and
 * with LookAndFeel_V4 defaults, and drawRotarySlider is rendered into software images whose pixels
 * are probed. The helpers fix a 112 px knob with a sweep from 1.2 pi to 2.8 pi, render it with a
 * fresh look and feel and a plain slider, and read pixels by angle and radius from the centre. The
 * tests cover the disc, rim, track, value arc and halo, and check that only the halo leaves the
 * reduced bounds. They also check the pointer's position for each value, centring in non-square
 * areas, and how tiny knobs collapse.
 */
#include <gtest/gtest.h>

#include "ui/TarnelLookAndFeel.h"
#include "ui/Theme.h"
#include "ui_test_support.h"

#include <cmath>

using tarnel::ui::TarnelLookAndFeel;
using uitest::coloursNear;

TEST (UiLookAndFeel, SetsTheFourteenThemeColoursAndKeepsEveryOtherId)
{
    TarnelLookAndFeel lf;

    // Each row pairs a colour id with the exact ARGB value expected, plus a name for failure
    // messages.
    struct Row { int id; std::uint32_t argb; const char* name; };
    const Row rows[] = {
        { juce::ResizableWindow::backgroundColourId,            0xFF0C0C0E, "window background" },
        { juce::Slider::textBoxTextColourId,                    0xFFECEAE6, "slider box text" },
        { juce::Slider::textBoxOutlineColourId,                 0x00000000, "slider box outline" },
        { juce::Label::textColourId,                            0xFFECEAE6, "label text" },
        { juce::ComboBox::backgroundColourId,                   0xFF0C0C0E, "combo background" },
        { juce::ComboBox::textColourId,                         0xFFECEAE6, "combo text" },
        { juce::ComboBox::outlineColourId,                      0xFF34343B, "combo outline" },
        { juce::ComboBox::arrowColourId,                        0xFFE8B24C, "combo arrow" },
        { juce::PopupMenu::backgroundColourId,                  0xFF141417, "menu background" },
        { juce::PopupMenu::highlightedBackgroundColourId,       0x40E8B24C, "menu highlight" },
        { juce::TextButton::buttonColourId,                     0xFF141417, "button" },
        { juce::TextButton::buttonOnColourId,                   0xFFE8B24C, "button on" },
        { juce::TextButton::textColourOffId,                    0xFFA6988A, "button text off" },
        { juce::TextButton::textColourOnId,                     0xFF0C0C0E, "button text on" },
    };
    for (const auto& r : rows)
        EXPECT_EQ (lf.findColour (r.id).getARGB(), r.argb) << r.name;

    // The base's colour scheme object stays, and IDs outside the table keep
    // the values LookAndFeel_V4 gives them.
    juce::LookAndFeel_V4 base;
    // The look and feel must keep the base class's colour scheme, compared here by value.
    EXPECT_TRUE (lf.getCurrentColourScheme() == base.getCurrentColourScheme());

    // These ids are not in the table; each must match a freshly built LookAndFeel_V4.
    const int untouched[] = {
        juce::Slider::rotarySliderFillColourId, juce::Slider::rotarySliderOutlineColourId, juce::Slider::thumbColourId,
        juce::Slider::backgroundColourId, juce::Slider::textBoxBackgroundColourId, juce::Slider::textBoxHighlightColourId,
        juce::Label::backgroundColourId, juce::Label::outlineColourId, juce::ComboBox::buttonColourId,
        juce::ComboBox::focusedOutlineColourId, juce::PopupMenu::textColourId, juce::PopupMenu::highlightedTextColourId,
        juce::TextEditor::backgroundColourId, juce::TextEditor::textColourId, juce::TextEditor::outlineColourId,
        juce::ScrollBar::thumbColourId, juce::DocumentWindow::textColourId, juce::ToggleButton::tickColourId,
    };
    for (int id : untouched)
        EXPECT_EQ (lf.findColour (id), base.findColour (id)) << "colour id 0x" << juce::String::toHexString (id);
}

namespace
{
    // A 112 x 112 knob: bounds reduced to (6, 6, 100, 100), R = 50, centre
    // (56, 56), stroke 8, arc radius 46, disc radius 36.4.
    constexpr int size = 112;
    constexpr float centre = 56.0f;
    // The sweep covers 1.6 pi, with angle 0 straight up and running clockwise, so pos 0.5 gives 2
    // pi (straight up) and the 0.4 pi gap is centred on straight down.
    constexpr float startAngle = juce::MathConstants<float>::pi * 1.2f;
    constexpr float endAngle = juce::MathConstants<float>::pi * 2.8f;

    // Draws one knob into a cleared ARGB image. The area x, y, w, h passed to drawRotarySlider can
    // differ from the image size, which the centring and collapse tests rely on.
    juce::Image renderKnob (int imageW, int imageH, int x, int y, int w, int h, float pos)
    {
        TarnelLookAndFeel lf;
        juce::Slider slider;
        juce::Image image (juce::Image::ARGB, imageW, imageH, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        lf.drawRotarySlider (g, x, y, w, h, pos, startAngle, endAngle, slider);
        return image;
    }

    // Pixel at distance `radius` from the centre along `angle` (0 up, clockwise).
    juce::Colour pixelAt (const juce::Image& image, float angle, float radius)
    {
        // Maps angle and radius to x = centre + r sin and y = centre - r cos, then floors to the
        // pixel that holds that point: angle 0 with r 46 gives (56, 10).
        return image.getPixelAt ((int) std::floor (centre + radius * std::sin (angle)),
                                 (int) std::floor (centre - radius * std::cos (angle)));
    }

    // Compares only red, green and blue, each within tolerance, and ignores alpha.
    bool sameRgb (juce::Colour a, juce::Colour b, int tolerance)
    {
        return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
            && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
    }
}

TEST (UiLookAndFeel, RotaryKnobDiscRimTrackAndValueArc)
{
    const auto& t = tarnel::ui::theme();
    const auto image = renderKnob (size, size, 0, 0, size, size, 0.5f);  // value angle 2 pi: straight up

    // The disc is checked against a derived colour pinned to one exact value, and is also sampled
    // at the centre.
    const auto disc = t.knobBody.brighter (0.1f);
    EXPECT_EQ (disc.getARGB(), 0xFF2E2E32u);
    EXPECT_TRUE (coloursNear (image.getPixelAt (56, 56), disc));

    // Straight down lies in the track's gap: disc, then the rim, then nothing.
    EXPECT_TRUE (coloursNear (image.getPixelAt (56, 88), disc));
    // Straight down, the track's gap leaves bare layers: y 88 is 32 px out, inside the 36.4 disc;
    // y 92 is 36 px out, on the rim; y 95 is 39 px out, where nothing is drawn.
    const auto rim = image.getPixelAt (56, 92);
    EXPECT_GT (rim.getAlpha(), 0xE0);
    EXPECT_TRUE (sameRgb (rim, t.outline, 3)) << rim.toDisplayString (true);
    EXPECT_EQ (image.getPixelAt (56, 95).getAlpha(), 0);

    const float pi = juce::MathConstants<float>::pi;
    // Filled part of the arc (start to value angle): accent over the halo.
    EXPECT_TRUE (coloursNear (pixelAt (image, 1.6f * pi, 46.0f), t.accent));
    // 1.4 pi and 1.6 pi lie between the start at 1.2 pi and the value angle at 2 pi, on the arc
    // radius of 46.
    EXPECT_TRUE (coloursNear (pixelAt (image, 1.4f * pi, 46.0f), t.accent));
    // Unfilled part: the track colour, no halo.
    EXPECT_TRUE (coloursNear (pixelAt (image, 2.4f * pi, 46.0f), t.track));
    // 2.4 pi and 2.6 pi lie between the value angle at 2 pi and the end at 2.8 pi.
    EXPECT_TRUE (coloursNear (pixelAt (image, 2.6f * pi, 46.0f), t.track));
    // 52.5 px is past the stroke's outer edge at 46 + 4 = 50, where only the filled part has a
    // halo.
    EXPECT_EQ (pixelAt (image, 2.4f * pi, 52.5f).getAlpha(), 0);
    // The halo: translucent accent beyond the arc's outer edge on the filled part.
    const auto halo = pixelAt (image, 1.5f * pi, 52.5f);
    // (3, 56) is the halo pixel itself: angle 1.5 pi points left, so x = floor (56 - 52.5) = 3.
    EXPECT_TRUE (uitest::isShadeOf (image, 3, 56, t.accent));
    EXPECT_NEAR (halo.getAlpha(), 0x40, 1);
}

TEST (UiLookAndFeel, RotaryKnobDrawsNothingOutsideTheReducedBoundsButTheHalo)
{
    const auto& t = tarnel::ui::theme();

    for (float pos : { 0.0f, 0.5f, 1.0f })
    {
        SCOPED_TRACE (pos);
        const auto image = renderKnob (size, size, 0, 0, size, size, pos);
        int haloPixels = 0;

        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
            {
                // Skips the square reduced by 6 px on each side, from 6 to 105 on both axes.
                if (x >= 6 && x < 106 && y >= 6 && y < 106)
                    continue;

                const auto c = image.getPixelAt (x, y);
                if (c.getAlpha() == 0)
                    continue;

                ++haloPixels;
                // Anything outside that square must be halo: translucent and no more opaque than
                // the halo's alpha.
                EXPECT_LE (c.getAlpha(), 0x41) << x << "," << y;
                EXPECT_TRUE (uitest::isShadeOf (image, x, y, t.accent, 2));
            }

        // At pos 0 the filled arc has no length, so no halo is required.
        if (pos > 0.0f)
        {
            EXPECT_GT (haloPixels, 0);
        }
    }
}

TEST (UiLookAndFeel, RotaryPointerLiesOnTheRadiusOfTheValueAngle)
{
    const auto& t = tarnel::ui::theme();
    const auto disc = t.knobBody.brighter (0.1f);
    const float pi = juce::MathConstants<float>::pi;

    // Positions outside 0..1 are not clamped: the pointer follows the extrapolated angle.
    for (float pos : { 0.0f, 0.2f, 0.5f, 0.8f, 1.0f, -0.1f, 1.1f })
    {
        SCOPED_TRACE (pos);
        const auto image = renderKnob (size, size, 0, 0, size, size, pos);
        // pos is not clamped: -0.1 gives 1.2 pi - 0.16 pi = 1.04 pi, and 1.1 gives 2.96 pi.
        const float angle = startAngle + pos * (endAngle - startAngle);

        // The bar spans about 14.4 to 32 px from the centre.
        for (float r : { 18.5f, 23.0f, 28.0f })
            EXPECT_TRUE (coloursNear (pixelAt (image, angle, r), t.accentLight)) << "r " << r;

        // A quarter turn either way and a half turn away, at the same radius, only the disc shows,
        // so the pointer lies on the value side alone.
        for (float off : { 0.5f * pi, pi, 1.5f * pi })
            EXPECT_TRUE (coloursNear (pixelAt (image, angle + off, 23.0f), disc)) << "offset " << off;

        // 34 px is beyond the bar's outer end but still inside the 36.4 px disc.
        EXPECT_TRUE (coloursNear (pixelAt (image, angle, 34.0f), disc));
    }
}

TEST (UiLookAndFeel, RotaryKnobCentresInNonSquareBounds)
{
    // A wide or tall area draws the same knob as the square of its shorter
    // side, centred along the longer one.
    const auto square = renderKnob (160, 160, 24, 24, size, size, 0.3f);
    // In 160 x 112 at y 24, the 112 square is centred at x (160 - 112) / 2 = 24, the same place as
    // the square render; the tall case mirrors this.
    const auto wide = renderKnob (160, 160, 0, 24, 160, size, 0.3f);
    const auto tall = renderKnob (160, 160, 24, 0, size, 160, 0.3f);

    int differing = 0;
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 160; ++x)
            differing += (square.getPixelAt (x, y) != wide.getPixelAt (x, y))
                       + (square.getPixelAt (x, y) != tall.getPixelAt (x, y));
    // Every pixel must match exactly, not just come close.
    EXPECT_EQ (differing, 0);
}

TEST (UiLookAndFeel, RotaryKnobOfTwelvePixelsOrLessCollapsesToItsCentre)
{
    struct Case { int w, h; };
    for (auto c : { Case { 12, 12 }, Case { 12, 60 }, Case { 60, 12 }, Case { 5, 5 }, Case { 0, 0 }, Case { 1, 40 } })
    {
        SCOPED_TRACE (juce::String (c.w) + "x" + juce::String (c.h));
        const auto image = renderKnob (64, 64, 2, 2, c.w, c.h, 0.7f);
        // The expected centre is the origin 2, plus 6 px of reduction, plus half of any size
        // beyond 12: 12x60 gives cx 8 and cy 2 + 6 + 24 = 32.
        const float cx = 2.0f + 6.0f + (float) juce::jmax (c.w - 12, 0) / 2.0f;
        const float cy = 2.0f + 6.0f + (float) juce::jmax (c.h - 12, 0) / 2.0f;

        for (int y = 0; y < 64; ++y)
        {
            for (int x = 0; x < 64; ++x)
            {
                // Any pixel with alpha must lie within 1.5 px of that centre on each axis.
                if (image.getPixelAt (x, y).getAlpha() != 0)
                {
                    EXPECT_LE (std::abs ((float) x + 0.5f - cx), 1.5f) << x << "," << y;
                    EXPECT_LE (std::abs ((float) y + 0.5f - cy), 1.5f) << x << "," << y;
                }
            }
        }
    }
}
