/*
 * Checks HalvoEditor against its processor. Opening or closing the editor reports no edit and
 * changes no value, and the buttons show the switch states at once. The knobs, buttons and meters
 * are bound to the right parameters and readouts, and every child shares the editor's
 * look-and-feel. The program selector applies only a newly picked program, and the switch buttons
 * both write their parameters and follow changes made on another thread. The tests find the
 * children through childrenOf; they record host-facing edits with HostEdits, and record the
 * processor's setCurrentProgram calls in programCalls.
 */
#include "editor_test_support.h"

#include "processor/FactoryPrograms.h"
#include "processor/MeterLevels.h"

#include <thread>

using namespace editortest;

namespace
{
    // Returns the slider values of the three knobs in childrenOf's order: freq, threshold, range,
    // which the label checks below confirm. Tests use it to compare the knobs before and after an
    // action.
    std::array<double, 3> knobValues (const Children& c)
    {
        return { c.knobs[0]->getSlider().getValue(), c.knobs[1]->getSlider().getValue(),
                 c.knobs[2]->getSlider().getValue() };
    }

    // Compares the knobs in plain units with a tolerance of 1e-3.
    void expectKnobs (const Children& c, double freq, double threshold, double range)
    {
        const auto v = knobValues (c);
        EXPECT_NEAR (v[0], freq, 1e-3);
        EXPECT_NEAR (v[1], threshold, 1e-3);
        EXPECT_NEAR (v[2], range, 1e-3);
    }
}

TEST (EditorBindings, OpeningWritesNothingAndButtonsShowTheSwitchesAtOnce)
{
    struct Case { bool listen, bypass; };

    for (const auto c : { Case { false, false }, Case { true, false }, Case { false, true }, Case { true, true } })
    {
        SCOPED_TRACE (juce::String ("listen ") + (c.listen ? "on" : "off") + ", bypass " + (c.bypass ? "on" : "off"));

        RecordingProcessor processor;
        setParam (processor, "listen", c.listen ? 1.0f : 0.0f);
        setParam (processor, "bypass", c.bypass ? 1.0f : 0.0f);
        setParam (processor, "freq", 9100.0f);
        processor.setCurrentProgram (3);
        // The calls made while setting up are cleared, so only calls made by the editor are
        // counted.
        processor.programCalls.clear();

        std::vector<float> before;
        for (auto* p : processor.getParameters())
            before.push_back (p->getValue());

        // Created before the editor, so anything reported during construction is recorded.
        HostEdits edits (processor);
        auto editor = std::make_unique<HalvoEditor> (processor);
        const auto children = childrenOf (*editor);

        // No message-loop turn yet: the attachments set the buttons at once.
        EXPECT_EQ (children.listen->getToggleState(), c.listen);
        EXPECT_EQ (children.bypass->getToggleState(), c.bypass);

        // Anything queued by the construction gets its chance to run.
        halvo::messageloop::dispatchPending();

        EXPECT_TRUE (edits.none()) << edits.changes.size() << " parameter changes, " << edits.gestureBegins
                                   << " gestures, " << edits.processorChanges << " processor changes";
        EXPECT_TRUE (processor.programCalls.empty());
        EXPECT_EQ (processor.getCurrentProgram(), 3);

        // Exact float equality: opening may not even round a normalised value.
        for (int i = 0; i < processor.getParameters().size(); ++i)
            EXPECT_EQ (processor.getParameters()[i]->getValue(), before[(size_t) i]) << "parameter " << i;

        editor.reset();
        EXPECT_TRUE (edits.none()) << "closing the editor reported an edit";
    }
}

TEST (EditorBindings, ChildrenAreWiredToTheirParametersAndReadouts)
{
    HalvoProcessor processor;
    setParam (processor, "freq", 4321.0f);
    setParam (processor, "threshold", -12.5f);
    setParam (processor, "range", 3.3f);

    HalvoEditor editor (processor);
    const auto c = childrenOf (editor);

    EXPECT_EQ (c.knobs[0]->getLabel().getText(), "FREQ");
    EXPECT_EQ (c.knobs[1]->getLabel().getText(), "THRESH");
    EXPECT_EQ (c.knobs[2]->getLabel().getText(), "RANGE");
    expectKnobs (c, 4321.0, -12.5, 3.3);

    EXPECT_EQ (c.listen->getName(), "LISTEN");
    EXPECT_EQ (c.listen->getButtonText(), "LISTEN");
    EXPECT_EQ (c.bypass->getName(), "BYPASS");
    EXPECT_EQ (c.bypass->getButtonText(), "BYPASS");
    EXPECT_TRUE (c.listen->getClickingTogglesState());
    EXPECT_TRUE (c.bypass->getClickingTogglesState());

    // Distinct readouts tell the meters' kinds apart: IN 0.1 (-20 dB) fills
    // two thirds, GR 9 dB half, OUT 1.0 (0 dB) the whole bar.
    processor.levels.inputLevel().store (0.1f);
    processor.levels.gainReductionDb().store (9.0f);
    processor.levels.outputLevel().store (1.0f);
    const float expected[] = { 2.0f / 3.0f, 0.5f, 1.0f };

    for (size_t i = 0; i < 3; ++i)
    {
        // Called by hand so the meter reads the readouts now, without waiting for its timer.
        c.meters[i]->timerCallback();
        EXPECT_NEAR (c.meters[i]->getLevel(), expected[i], 1e-4f) << "meter " << i;
    }
}

TEST (EditorBindings, ChildrenCopyTheDefaultLookAndFeelButPaintWithTheEditors)
{
    HalvoProcessor processor;
    HalvoEditor editor (processor);
    const auto c = childrenOf (editor);
    auto& defaultLnf = juce::LookAndFeel::getDefaultLookAndFeel();

    ASSERT_NE (dynamic_cast<tarnel::ui::TarnelLookAndFeel*> (&editor.getLookAndFeel()), nullptr);

    // Compared by address: each direct child uses the editor's own look-and-feel object.
    for (auto* child : editor.getChildren())
        EXPECT_EQ (&child->getLookAndFeel(), &editor.getLookAndFeel()) << child->getName();

    // The knobs were built without a parent and have had no look-and-feel
    // change since, so their value boxes hold the framework default's
    // value-box colours rather than the editor's.
    for (auto* knob : c.knobs)
    {
        // The last Label child of the slider is taken as its value box.
        juce::Label* valueBox = nullptr;
        for (auto* sliderChild : knob->getSlider().getChildren())
            if (auto* l = dynamic_cast<juce::Label*> (sliderChild))
                valueBox = l;

        ASSERT_NE (valueBox, nullptr);
        EXPECT_EQ (valueBox->findColour (juce::Label::textColourId),
                   defaultLnf.findColour (juce::Slider::textBoxTextColourId));
        EXPECT_EQ (valueBox->findColour (juce::Label::outlineColourId),
                   defaultLnf.findColour (juce::Slider::textBoxOutlineColourId));
    }
}

TEST (EditorPrograms, SelectorListsTheProgramsAndShowsTheCurrentOne)
{
    RecordingProcessor processor;
    const auto& programs = getFactoryPrograms();
    ASSERT_EQ (programs.size(), 5u);

    // For current 0 no call is made: a fresh processor is expected to report program 0.
    for (int current = 0; current < 5; ++current)
    {
        if (current > 0)
            processor.setCurrentProgram (current);

        HalvoEditor editor (processor);
        const auto c = childrenOf (editor);

        ASSERT_EQ (c.programBox->getNumItems(), 5);
        const char* const names[] = { "Vocal Soft", "Vocal Strong", "Bright Mix", "Low Sibilance", "Gentle" };

        for (int i = 0; i < 5; ++i)
        {
            // Item IDs are the program index plus one, which leaves ID 0, the ComboBox's "no
            // selection", free.
            EXPECT_EQ (c.programBox->getItemId (i), i + 1);
            EXPECT_EQ (c.programBox->getItemText (i), names[i]);
        }

        EXPECT_EQ (c.programBox->getSelectedId(), current + 1);
        EXPECT_EQ (c.programBox->getText(), names[current]);
    }
}

TEST (EditorPrograms, PickingAProgramAppliesItAndLeavesTheSwitches)
{
    RecordingProcessor processor;
    setParam (processor, "listen", 1.0f);
    HalvoEditor editor (processor);
    const auto c = childrenOf (editor);

    // A fresh processor: "Vocal Soft" is shown while the knobs hold the defaults.
    EXPECT_EQ (c.programBox->getText(), "Vocal Soft");
    expectKnobs (c, 6500.0, -30.0, 10.0);

    HostEdits edits (processor);
    // ID 3 reaches setCurrentProgram as index 2, i.e. the ID minus one.
    c.programBox->setSelectedId (3, juce::sendNotificationSync); // "Bright Mix"

    EXPECT_EQ (processor.programCalls, std::vector<int> { 2 });
    EXPECT_EQ (processor.getCurrentProgram(), 2);
    // Freq and range change while threshold keeps -30.
    expectKnobs (c, 8000.0, -30.0, 6.0);
    EXPECT_TRUE (c.listen->getToggleState());
    EXPECT_FALSE (c.bypass->getToggleState());
    EXPECT_EQ (paramValue (processor, "listen"), 1.0f);
    EXPECT_EQ (paramValue (processor, "bypass"), 0.0f);

    // Only the three knob parameters reach the host; no program change is
    // announced, so the host's own program parameter stays where it was.
    EXPECT_EQ (edits.processorChanges, 0);
    const int freqIndex = processor.parameters.getParameter ("freq")->getParameterIndex();
    const int rangeIndex = processor.parameters.getParameter ("range")->getParameterIndex();
    ASSERT_FALSE (edits.changes.empty());
    // Every reported change must have an index from freq's to range's, inclusive. This passes only
    // if the three knob parameters have adjacent indices.
    for (const auto& change : edits.changes)
        EXPECT_TRUE (change.first >= freqIndex && change.first <= rangeIndex) << "parameter " << change.first;

    // Back to the first program, which now does get applied.
    c.programBox->setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (processor.programCalls, (std::vector<int> { 2, 0 }));
    // Program 0's own values (threshold -28, range 8) differ from the defaults, which shows that
    // it really was applied this time.
    expectKnobs (c, 6500.0, -28.0, 8.0);
}

TEST (EditorPrograms, ThePickedItemAgainAndNoSelectionDoNothing)
{
    RecordingProcessor processor;
    HalvoEditor editor (processor);
    const auto c = childrenOf (editor);

    // The item already shown: nothing is applied, so the defaults stay.
    c.programBox->setSelectedId (1, juce::sendNotificationSync);
    // Program 0's values differ from the defaults, so an applied program would have moved the
    // knobs.
    EXPECT_TRUE (processor.programCalls.empty());
    expectKnobs (c, 6500.0, -30.0, 10.0);

    c.programBox->setSelectedId (2, juce::sendNotificationSync);
    ASSERT_EQ (processor.programCalls, std::vector<int> { 1 });

    // A knob edit after choosing survives picking the same program again.
    setParam (processor, "freq", 9000.0f);
    // Picking program index 1 again makes no second call, so the later freq edit of 9000 remains.
    c.programBox->setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (processor.programCalls, std::vector<int> { 1 });
    EXPECT_NEAR (c.knobs[0]->getSlider().getValue(), 9000.0, 1e-3);

    // Clearing the selection (ID 0) notifies the handler, which ignores it.
    const auto before = knobValues (c);
    c.programBox->setSelectedId (0, juce::sendNotificationSync);
    EXPECT_EQ (c.programBox->getSelectedId(), 0);
    EXPECT_EQ (processor.programCalls, std::vector<int> { 1 });
    // The current program stays 1, the last one applied.
    EXPECT_EQ (processor.getCurrentProgram(), 1);
    EXPECT_EQ (knobValues (c), before);
}

TEST (EditorPrograms, HostProgramChangeMovesKnobsNotSelector)
{
    RecordingProcessor processor;
    auto editor = std::make_unique<HalvoEditor> (processor);
    auto c = childrenOf (*editor);

    // The host's program parameter calls the processor directly.
    processor.setCurrentProgram (3); // "Low Sibilance"
    expectKnobs (c, 5000.0, -26.0, 10.0);
    // The open selector still shows ID 1: an editor picks up the current program only when it is
    // built.
    EXPECT_EQ (c.programBox->getSelectedId(), 1);
    EXPECT_EQ (c.programBox->getText(), "Vocal Soft");
    EXPECT_EQ (processor.programCalls, std::vector<int> { 3 });

    // The next editor shows it.
    editor = std::make_unique<HalvoEditor> (processor);
    c = childrenOf (*editor);
    EXPECT_EQ (c.programBox->getSelectedId(), 4);
    EXPECT_EQ (c.programBox->getText(), "Low Sibilance");
    expectKnobs (c, 5000.0, -26.0, 10.0);
    EXPECT_EQ (processor.programCalls, std::vector<int> { 3 });
}

TEST (EditorSwitches, ClicksToggleTheParameters)
{
    HalvoProcessor processor;
    HalvoEditor editor (processor);
    const auto c = childrenOf (editor);

    // Pairs each button with its own parameter id and the other switch's, so the test can check
    // that a click leaves the other switch at 0.
    struct Case { juce::TextButton* button; const char* id; const char* other; };

    for (const auto& sw : { Case { c.listen, "listen", "bypass" }, Case { c.bypass, "bypass", "listen" } })
    {
        SCOPED_TRACE (sw.id);
        HostEdits edits (processor);

        sw.button->triggerClick();
        // Waited for with pumpUntil, so the check holds whether the click writes the parameter at
        // once or through the message loop.
        ASSERT_TRUE (pumpUntil ([&] { return paramValue (processor, sw.id) > 0.5f; }));
        EXPECT_TRUE (sw.button->getToggleState());
        EXPECT_EQ (paramValue (processor, sw.other), 0.0f);
        // Each click is one gesture: one begin and one end.
        EXPECT_EQ (edits.gestureBegins, 1);
        EXPECT_EQ (edits.gestureEnds, 1);

        sw.button->triggerClick();
        ASSERT_TRUE (pumpUntil ([&] { return paramValue (processor, sw.id) < 0.5f; }));
        EXPECT_FALSE (sw.button->getToggleState());
        // A fresh HostEdits per case, so exactly the on and the off change are counted here.
        EXPECT_EQ (edits.changes.size(), 2u);
    }
}

TEST (EditorSwitches, ChangesFromAnotherThreadMoveTheButtons)
{
    HalvoProcessor processor;
    HalvoEditor editor (processor);
    const auto c = childrenOf (editor);

    auto setFromAudioThread = [&] (const char* id, float value)
    {
        // Each change is made on a fresh thread, and that thread is joined at once. The buttons
        // can only pick the change up through the message thread, hence pumpUntil.
        std::thread ([&] { processor.parameters.getParameter (id)->setValueNotifyingHost (value); }).join();
    };

    setFromAudioThread ("bypass", 1.0f);
    EXPECT_TRUE (pumpUntil ([&] { return c.bypass->getToggleState(); }));
    EXPECT_FALSE (c.listen->getToggleState());

    setFromAudioThread ("listen", 1.0f);
    setFromAudioThread ("bypass", 0.0f);
    // Both changes are checked in a single wait, since either may reach its button first.
    EXPECT_TRUE (pumpUntil ([&] { return c.listen->getToggleState() && ! c.bypass->getToggleState(); }));

    // The buttons only followed; they wrote nothing back.
    EXPECT_EQ (paramValue (processor, "listen"), 1.0f);
    EXPECT_EQ (paramValue (processor, "bypass"), 0.0f);
}
