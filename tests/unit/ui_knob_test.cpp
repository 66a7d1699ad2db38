/*
 * Tests LabeledKnob, a rotary slider with a caption label bound to a parameter, built on either a
 * uitest::TestState or the processor's own parameters. The tests check construction and binding,
 * the split between caption row and slider, and typed text and double-clicks reaching the
 * parameter. They also check that the caption style survives look-and-feel changes, that an
 * unknown id binds nothing, and that knobs can be built and destroyed while another thread keeps
 * setting their parameter. Two helpers find the slider's value box and compare the caption's font
 * and colour with the theme.
 */
#include <gtest/gtest.h>

#include "processor/HalvoProcessor.h"
#include "ui/LabeledKnob.h"
#include "ui/TarnelLookAndFeel.h"
#include "ui/Theme.h"
#include "ui_test_support.h"

#include <atomic>
#include <thread>

using tarnel::ui::LabeledKnob;

namespace
{
    // Returns the first Label child of the slider, taken to be its value box, or nullptr if there
    // is none, so callers ASSERT on the result before using it.
    juce::Label* findValueBox (juce::Slider& slider)
    {
        for (auto* child : slider.getChildren())
            if (auto* box = dynamic_cast<juce::Label*> (child))
                return box;
        return nullptr;
    }

    // The caption style expected after construction and after every look-and-feel change: the
    // default monospaced face in bold, the theme's caption height and the theme's textDim colour.
    void expectCaptionStyle (LabeledKnob& knob)
    {
        const auto font = knob.getLabel().getFont();
        EXPECT_EQ (font.getTypefaceName(), juce::Font::getDefaultMonospacedFontName());
        EXPECT_EQ (font.getTypefaceStyle(), juce::String ("Bold"));
        EXPECT_EQ (font.getHeight(), tarnel::ui::theme().captionFontHeight);
        EXPECT_EQ (knob.getLabel().findColour (juce::Label::textColourId), tarnel::ui::theme().textDim);
    }
}

TEST (UiLabeledKnob, BuildsACaptionedRotaryWithAnEditableValueBox)
{
    uitest::TestState s;
    // Binding checks below expect "freq" in the test state to run from 3000 to 12000 in steps of
    // 1, with 6500 as its value.
    LabeledKnob knob (s.state, "freq", "FREQ");

    auto& slider = knob.getSlider();
    EXPECT_EQ (slider.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::TextBoxBelow);
    EXPECT_TRUE (slider.isTextBoxEditable());
    EXPECT_EQ (slider.getTextBoxWidth(), 72);
    EXPECT_EQ (slider.getTextBoxHeight(), 16);

    EXPECT_EQ (knob.getLabel().getText(), juce::String ("FREQ"));
    EXPECT_EQ (knob.getLabel().getJustificationType(), juce::Justification (juce::Justification::centred));
    expectCaptionStyle (knob);

    // Slider first, caption second, both visible.
    ASSERT_EQ (knob.getNumChildComponents(), 2);
    EXPECT_EQ (knob.getChildComponent (0), &slider);
    EXPECT_EQ (knob.getChildComponent (1), &knob.getLabel());
    EXPECT_TRUE (slider.isVisible() && knob.getLabel().isVisible());

    // Bound: the parameter's range, skew and current value, shown as its own text.
    EXPECT_EQ (slider.getMinimum(), 3000.0);
    EXPECT_EQ (slider.getMaximum(), 12000.0);
    EXPECT_EQ (slider.getInterval(), 1.0);
    EXPECT_EQ (slider.getValue(), 6500.0);
    // The slider uses the parameter's own value-to-text conversion, so 6500 shows in kHz with one
    // decimal.
    EXPECT_EQ (slider.getTextFromValue (slider.getValue()), juce::String ("6.5 kHz"));
}

TEST (UiLabeledKnob, LayoutPutsAFixedCaptionRowOverTheSlider)
{
    uitest::TestState s;
    LabeledKnob knob (s.state, "freq", "FREQ");

    // Each case gives a knob size and the label and slider bounds expected from it. The caption
    // row is 16 px, or the whole height when the knob is shorter, and the slider gets the rest,
    // down to zero: 90x17 leaves a 90x1 slider at y 16.
    struct Case { int w, h; juce::Rectangle<int> label, slider; };
    const Case cases[] = {
        { 90, 100, { 0, 0, 90, 16 }, { 0, 16, 90, 84 } },
        { 90, 17, { 0, 0, 90, 16 }, { 0, 16, 90, 1 } },
        { 90, 16, { 0, 0, 90, 16 }, { 0, 16, 90, 0 } },
        { 40, 9, { 0, 0, 40, 9 }, { 0, 9, 40, 0 } },
        { 0, 0, { 0, 0, 0, 0 }, { 0, 0, 0, 0 } },
    };
    for (const auto& c : cases)
    {
        knob.setSize (c.w, c.h);
        EXPECT_EQ (knob.getLabel().getBounds(), c.label) << c.w << "x" << c.h;
        EXPECT_EQ (knob.getSlider().getBounds(), c.slider) << c.w << "x" << c.h;
    }
}

TEST (UiLabeledKnob, TypedTextAndDoubleClickReachTheParameter)
{
    uitest::TestState s;
    auto* freq = s.state.getParameter ("freq");
    LabeledKnob knob (s.state, "freq", "FREQ");
    knob.setSize (90, 100);
    auto& slider = knob.getSlider();

    // The Label child is found only once the knob has been sized.
    auto* box = findValueBox (slider);
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getText(), juce::String ("6.5 kHz"));

    // Type into the value box as a user would: open its editor, enter text, commit.
    slider.showTextBox();
    auto* editor = box->getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    editor->setText ("7000");
    slider.hideTextBox (false);

    // getValue is normalised to 0..1, so it is converted back to plain units before comparing.
    EXPECT_EQ (freq->convertFrom0to1 (freq->getValue()), 7000.0f);
    EXPECT_EQ (slider.getValue(), 7000.0);
    EXPECT_EQ (box->getText(), juce::String ("7.0 kHz"));

    // Double-click returns the parameter to its default.
    juce::MouseEvent click (juce::Desktop::getInstance().getMainMouseSource(), { 45.0f, 50.0f }, {}, 0.0f, 0.0f, 0.0f,
                            0.0f, 0.0f, &slider, &slider, juce::Time::getCurrentTime(), { 45.0f, 50.0f },
                            juce::Time::getCurrentTime(), 2, false);
    // The event built above has a click count of 2 and goes straight to the slider's handler; the
    // expected result is the parameter's default of 6500.
    slider.mouseDoubleClick (click);
    EXPECT_EQ (freq->convertFrom0to1 (freq->getValue()), 6500.0f);
    EXPECT_EQ (box->getText(), juce::String ("6.5 kHz"));

    // A change made elsewhere (host, program) moves the slider.
    freq->setValueNotifyingHost (freq->convertTo0to1 (9000.0f));
    // The test expects the slider to follow a change on this thread at once, without running a
    // message loop.
    EXPECT_EQ (slider.getValue(), 9000.0);
}

TEST (UiLabeledKnob, TypedTextOnThePlugInsOwnParameters)
{
    HalvoProcessor processor;

    // Each case types text into a fresh knob on one of the processor's parameters, then checks the
    // stored plain value and the text shown afterwards. Text that is out of range or can't be
    // parsed ends at a range edge: "25" on range gives 18, and "loud" on freq gives 3000.
    struct Case { const char* id; const char* typed; float plain; const char* shown; };
    const Case cases[] = {
        { "freq", "7000", 7000.0f, "7.0 kHz" },
        { "freq", "7 kHz", 3000.0f, "3.0 kHz" },   // the leading number is read in Hz, then clamped
        { "freq", "loud", 3000.0f, "3.0 kHz" },
        { "threshold", "-20 dB", -20.0f, "-20.0 dB" },
        { "range", "25", 18.0f, "18.0 dB" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " <- " + c.typed);
        // Every knob binds to the same processor, so a parameter's value carries over from one
        // case to the next.
        LabeledKnob knob (processor.parameters, c.id, "K");
        knob.setSize (90, 100);
        auto& slider = knob.getSlider();
        auto* box = findValueBox (slider);
        ASSERT_NE (box, nullptr);

        slider.showTextBox();
        ASSERT_NE (box->getCurrentTextEditor(), nullptr);
        box->getCurrentTextEditor()->setText (c.typed);
        slider.hideTextBox (false);

        auto* param = processor.parameters.getParameter (c.id);
        // Reads the plain value back through the parameter's range and compares it within a few
        // ulps.
        EXPECT_FLOAT_EQ (param->convertFrom0to1 (param->getValue()), c.plain);
        EXPECT_EQ (box->getText(), juce::String (c.shown));
    }
}

TEST (UiLabeledKnob, CaptionKeepsItsStyleAcrossLookAndFeelChanges)
{
    uitest::TestState s;
    // Declared before parent and knob so that it is destroyed after both of them.
    tarnel::ui::TarnelLookAndFeel lf;
    juce::Component parent;
    LabeledKnob knob (s.state, "range", "RANGE");
    parent.addAndMakeVisible (knob);

    // Whatever was done to the caption, a look-and-feel change restores it,
    // and its own colour wins over the look and feel's label colour.
    knob.getLabel().setFont (juce::FontOptions (30.0f));
    knob.getLabel().setColour (juce::Label::textColourId, juce::Colours::red);
    // Setting the parent's look and feel sends a change down to the knob, which must then reapply
    // its caption font and colour.
    parent.setLookAndFeel (&lf);
    expectCaptionStyle (knob);
    // Shows that the caption's textDim comes from the knob and not from this look and feel's own
    // label colour.
    EXPECT_NE (lf.findColour (juce::Label::textColourId), tarnel::ui::theme().textDim);

    knob.getLabel().setColour (juce::Label::textColourId, juce::Colours::red);
    // Clearing the look and feel back to nullptr is a second change, and it must restore the
    // caption again.
    parent.setLookAndFeel (nullptr);
    expectCaptionStyle (knob);
}

TEST (UiLabeledKnob, UnknownParameterIdIsSafeAndBindsNothing)
{
    uitest::TestState s;
    tarnel::ui::TarnelLookAndFeel lf;
    auto* freq = s.state.getParameter ("freq");
    auto* range = s.state.getParameter ("range");
    const float freqBefore = freq->getValue();
    const float rangeBefore = range->getValue();

    {
        // Scoped so that parent and knob are gone before the parameter values are compared.
        juce::Component parent;
        parent.setLookAndFeel (&lf);
        parent.setSize (90, 120);
        auto knob = std::make_unique<LabeledKnob> (s.state, "nope", "NOPE");
        parent.addAndMakeVisible (*knob);
        knob->setBounds (0, 0, 90, 120);

        auto& slider = knob->getSlider();
        // With nothing bound, the slider keeps juce::Slider's default range of 0 to 10.
        EXPECT_EQ (slider.getMinimum(), 0.0);
        EXPECT_EQ (slider.getMaximum(), 10.0);
        // Moving the unbound slider must leave both real parameters untouched; this is checked
        // after the scope ends.
        slider.setValue (7.5);
        EXPECT_EQ (slider.getValue(), 7.5);
        uitest::renderComponent (parent);

        // The knob is destroyed first, then the parent's look-and-feel pointer is cleared while lf
        // still exists.
        knob.reset();
        parent.setLookAndFeel (nullptr);
    }

    EXPECT_EQ (freq->getValue(), freqBefore);
    EXPECT_EQ (range->getValue(), rangeBefore);
}

TEST (UiLabeledKnob, DestroyingKnobsWhileAnotherThreadAutomatesTheirParameterIsSafe)
{
    uitest::TestState s;
    auto* freq = s.state.getParameter ("freq");
    // The stop flag and the change count are shared with the automation thread, so both are
    // atomic.
    std::atomic<bool> stop { false };
    std::atomic<int> changes { 0 };

    std::thread automation ([&]
    {
        float v = 0.0f;
        while (! stop.load())
        {
            // Sweeps the normalised value upward in steps of 0.01 and wraps to 0 once it reaches
            // 1.
            v = v >= 1.0f ? 0.0f : v + 0.01f;
            freq->setValueNotifyingHost (v);
            changes.fetch_add (1);
        }
    });

    // Keep building and destroying knobs until the other thread has made
    // plenty of changes, however the scheduler shares out the cores.
    for (int i = 0; i < 300 || changes.load() < 2000; ++i)
    {
        // Runs at least 300 times and keeps going until the other thread has made 2000 changes, so
        // knob lifetimes overlap its notifications.
        auto knob = std::make_unique<LabeledKnob> (s.state, "freq", "FREQ");
        knob->setSize (90, 100);
        // Changes from this thread reach the slider at once, racing the other thread's.
        freq->setValueNotifyingHost ((float) (i % 10) / 10.0f);
        knob.reset();
    }

    // The thread is stopped and joined before the count is read, so it never outlives freq or s.
    stop.store (true);
    automation.join();
    EXPECT_GE (changes.load(), 2000);
}
