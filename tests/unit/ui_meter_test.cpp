/*
 * Tests MeterComponent, which reads one readout from MeterLevels on each timer tick and draws it
 * as a vertical bar. The tests write readouts straight into MeterLevels and call timerCallback
 * themselves, so no message loop runs. They cover how input, output and gain-reduction readouts
 * map to a 0..1 level, the instant rise and the fall of a fifth per tick, clip colouring, the
 * geometry of well, bar and caption, tiny sizes, and the timer's lifetime.
 */
#include <gtest/gtest.h>

#include "processor/MeterLevels.h"
#include "ui/MeterComponent.h"
#include "ui/Theme.h"
#include "ui_test_support.h"

#include <cmath>
#include <limits>

using tarnel::ui::MeterComponent;
using tarnel::ui::MeterKind;
using uitest::coloursNear;

namespace
{
    // Writes all three readouts at once; each check then picks which one it reads through the
    // meter's kind.
    void setReadouts (MeterLevels& levels, float in, float out, float gr)
    {
        levels.inputLevel().store (in);
        levels.outputLevel().store (out);
        levels.gainReductionDb().store (gr);
    }

    // Level after the first tick of a new meter (rise is instant from 0).
    float firstLevel (MeterLevels& levels, MeterKind kind)
    {
        // A new meter starts at 0 and rises at once, so a single tick yields the mapped level of
        // the current readout with no smoothing.
        MeterComponent meter (levels.first(), kind, "M");
        meter.timerCallback();
        return meter.getLevel();
    }

    // Samples (10, 250) in a 21x282 meter, inside the well near its bottom, so any level used in
    // these tests covers it.
    juce::Colour barColourAt (MeterComponent& meter)
    {
        meter.setSize (21, 282);
        return uitest::renderComponent (meter).getPixelAt (10, 250);
    }
}

TEST (UiMeter, EachKindMapsItsOwnReadout)
{
    MeterLevels levels;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Enum values outside the named kinds, made by casting, to check the fallback.
    const auto other = static_cast<MeterKind> (7);
    const auto negative = static_cast<MeterKind> (-1);

    struct Case { float in, out, gr; float expectIn, expectOut, expectGr; };
    // Levels map -60..0 dB onto 0..1 and gain reduction maps 0..18 dB onto 0..1. So 0.1 is -20 dB,
    // giving 40 / 60 = 2/3; 0.5 is about -6.02 dB, giving 0.8997; and 9 dB of reduction gives 0.5.
    // NaN maps to 0, and infinity clamps to 1.
    const Case cases[] = {
        { 1.0f,   0.1f,   9.0f,   1.0f,        2.0f / 3.0f, 0.5f },
        { 0.1f,   1.0f,   18.0f,  2.0f / 3.0f, 1.0f,        1.0f },
        { 0.001f, 0.5f,   30.0f,  0.0f,        0.89966f,     1.0f },   // -60 dB is the floor
        { 1e-5f,  2.0f,   0.0f,   0.0f,        1.0f,        0.0f },   // below the floor; above full scale
        { 0.0f,   -0.5f,  -3.0f,  0.0f,        0.0f,        0.0f },   // silence, negative readouts
        { nan,    nan,    nan,    0.0f,        0.0f,        0.0f },
        { inf,    0.0f,   inf,    1.0f,        0.0f,        1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.in) + " / " + juce::String (c.out) + " / " + juce::String (c.gr));
        setReadouts (levels, c.in, c.out, c.gr);
        EXPECT_NEAR (firstLevel (levels, MeterKind::inputLevel), c.expectIn, 1e-4f);
        EXPECT_NEAR (firstLevel (levels, MeterKind::outputLevel), c.expectOut, 1e-4f);
        EXPECT_NEAR (firstLevel (levels, MeterKind::gainReduction), c.expectGr, 1e-4f);
        // Any other kind value is the output meter.
        EXPECT_EQ (firstLevel (levels, other), firstLevel (levels, MeterKind::outputLevel));
        EXPECT_EQ (firstLevel (levels, negative), firstLevel (levels, MeterKind::outputLevel));
    }
}

TEST (UiMeter, RisesAtOnceAndFallsByAFifthPerTick)
{
    MeterLevels levels;
    MeterComponent meter (levels.first(), MeterKind::inputLevel, "IN");
    EXPECT_EQ (meter.getLevel(), 0.0f);

    // The target rises from 0 to 1, which the meter reaches in a single tick.
    levels.inputLevel().store (1.0f);
    meter.timerCallback();
    EXPECT_EQ (meter.getLevel(), 1.0f);

    levels.inputLevel().store (0.0f);
    // A lower target multiplies the level by 0.8 on each tick.
    for (float expected : { 0.8f, 0.64f, 0.512f, 0.4096f })
    {
        meter.timerCallback();
        EXPECT_NEAR (meter.getLevel(), expected, 1e-6f);
    }
    // After 54 falls the level is 0.8^54, about 6e-6.
    for (int i = 0; i < 50; ++i)
        meter.timerCallback();
    EXPECT_GT (meter.getLevel(), 0.0f);   // approaches 0 without a floor
    EXPECT_LT (meter.getLevel(), 1e-4f);

    // A higher target again takes effect at once: 0.1 is -20 dB, giving 2/3.
    levels.inputLevel().store (0.1f);
    meter.timerCallback();
    EXPECT_NEAR (meter.getLevel(), 2.0f / 3.0f, 1e-5f);

    // An equal target leaves the level where it is.
    const float held = meter.getLevel();
    meter.timerCallback();
    EXPECT_EQ (meter.getLevel(), held);

    // A NaN gain reduction empties the bar by the usual fall instead of
    // poisoning the level.
    MeterComponent gr (levels.first(), MeterKind::gainReduction, "GR");
    // 18 dB fills the bar. A NaN readout then maps to a target of 0, so the next tick falls to
    // 0.8.
    levels.gainReductionDb().store (18.0f);
    gr.timerCallback();
    levels.gainReductionDb().store (std::numeric_limits<float>::quiet_NaN());
    gr.timerCallback();
    EXPECT_NEAR (gr.getLevel(), 0.8f, 1e-6f);
}

TEST (UiMeter, ClipColourOnlyAbovePointNineTwoAndNeverForGainReduction)
{
    const auto& t = tarnel::ui::theme();
    MeterLevels levels;

    // Find the readout that the meter itself turns into exactly 0.92.
    float exact = 0.0f;
    bool found = false;
    // Steps up one float at a time from just below 10^-0.24, the amplitude of -4.8 dB, which the
    // meter maps to (-4.8 + 60) / 60 = 0.92.
    for (float x = std::pow (10.0f, -0.24f) * 0.9999f; x < 0.5757f && ! found; x = std::nextafter (x, 1.0f))
    {
        levels.inputLevel().store (x);
        const float level = firstLevel (levels, MeterKind::inputLevel);
        // Written as two negated comparisons, so a NaN level counts as not found.
        found = ! (level < 0.92f) && ! (level > 0.92f);
        exact = x;
    }
    ASSERT_TRUE (found);

    struct Case { MeterKind kind; float readout; juce::Colour expected; };
    // One step above exact clips for input and output, and any unnamed kind is coloured like the
    // output meter. Gain reduction stays accentDark even when the bar is full.
    const Case cases[] = {
        { MeterKind::inputLevel,    exact, t.teal },
        { MeterKind::inputLevel,    std::nextafter (exact, 1.0f) * 1.0001f, t.clip },
        { MeterKind::inputLevel,    0.1f,  t.teal },
        { MeterKind::inputLevel,    1.0f,  t.clip },
        { MeterKind::outputLevel,   exact, t.accent },
        { MeterKind::outputLevel,   1.0f,  t.clip },
        { static_cast<MeterKind> (5), 1.0f, t.clip },
        { static_cast<MeterKind> (5), 0.5f, t.accent },
        { MeterKind::gainReduction, 17.0f, t.accentDark },
        { MeterKind::gainReduction, 40.0f, t.accentDark },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ((int) c.kind) + " " + juce::String (c.readout, 9));
        // All three readouts get the same value, and the meter's kind decides which one it reads.
        setReadouts (levels, c.readout, c.readout, c.readout);
        MeterComponent meter (levels.first(), c.kind, "M");
        meter.timerCallback();
        EXPECT_TRUE (coloursNear (barColourAt (meter), c.expected));
    }
}

TEST (UiMeter, GeometryOfWellBarAndCaption)
{
    const auto& t = tarnel::ui::theme();
    MeterLevels levels;
    MeterComponent meter (levels.first(), MeterKind::gainReduction, "GR");
    meter.setSize (21, 282);

    levels.gainReductionDb().store (9.0f);   // half a bar: top at 265 - 263 / 2 = 133.5
    meter.timerCallback();
    const auto image = uitest::renderComponent (meter);

    // Well (2, 2, 17, 263) with the bar rising from its bottom edge at 265.
    struct Probe { int x, y; juce::Colour expected; };
    // A default juce::Colour is transparent black, which is what is expected wherever nothing is
    // drawn.
    const Probe probes[] = {
        { 10, 1, {} },            { 10, 2, t.track },       { 10, 132, t.track },
        { 10, 134, t.accentDark }, { 10, 264, t.accentDark }, { 10, 265, {} }, { 10, 266, {} },
        { 1, 60, {} },            { 2, 60, t.track },       { 18, 60, t.track },   { 19, 60, {} },
        { 1, 200, {} },           { 2, 200, t.accentDark }, { 18, 200, t.accentDark }, { 19, 200, {} },
    };
    for (const auto& p : probes)
        EXPECT_TRUE (coloursNear (image.getPixelAt (p.x, p.y), p.expected)) << p.x << "," << p.y;

    // The caption is drawn only in its row (0, 267, 21, 15), in textMuted.
    int captionPixels = 0;
    // Scans from the well's bottom edge to the foot of the meter; nothing may appear above row
    // 267.
    for (int y = 265; y < 282; ++y)
        for (int x = 0; x < 21; ++x)
        {
            const auto c = image.getPixelAt (x, y);
            if (c.getAlpha() == 0)
                continue;
            EXPECT_GE (y, 267);
            EXPECT_TRUE (uitest::isShadeOf (image, x, y, t.textMuted));
            ++captionPixels;
        }
    EXPECT_GT (captionPixels, 10);
}

TEST (UiMeter, TinyMetersDrawNoWellOrBar)
{
    const auto& t = tarnel::ui::theme();
    MeterLevels levels;
    setReadouts (levels, 1.0f, 1.0f, 18.0f);

    // Up to a height of 19 the well has no height; at 4 px wide or less, no width.
    struct Case { int w, h; };
    // Each size runs both a level meter and a gain-reduction meter, with readouts set to fill the
    // bar.
    for (auto c : { Case { 21, 19 }, Case { 21, 15 }, Case { 21, 8 }, Case { 4, 282 }, Case { 3, 40 }, Case { 1, 1 } })
        for (auto kind : { MeterKind::inputLevel, MeterKind::gainReduction })
        {
            SCOPED_TRACE (juce::String (c.w) + "x" + juce::String (c.h));
            MeterComponent meter (levels.first(), kind, "IN");
            meter.timerCallback();
            meter.setSize (c.w, c.h);
            const auto image = uitest::renderComponent (meter);

            for (int y = 0; y < image.getHeight(); ++y)
            {
                for (int x = 0; x < image.getWidth(); ++x)
                {
                    // Whatever is drawn may only be a shade of textMuted, the caption's colour, so
                    // neither the well nor the bar can show.
                    EXPECT_TRUE (uitest::isShadeOf (image, x, y, t.textMuted));
                }
            }
        }
}

TEST (UiMeter, TimerRunsFromConstructionAndDestructionIsSafeMidRun)
{
    auto levels = std::make_unique<MeterLevels>();
    auto meter = std::make_unique<MeterComponent> (levels->first(), MeterKind::outputLevel, "OUT");
    // The timer starts in the constructor, with a 33 ms interval.
    EXPECT_TRUE (meter->isTimerRunning());
    EXPECT_EQ (meter->getTimerInterval(), 33);

    // A manual tick must leave the timer running.
    meter->timerCallback();
    EXPECT_TRUE (meter->isTimerRunning());
    meter.reset();   // stops its timer before the readouts go away
    levels.reset();
}
