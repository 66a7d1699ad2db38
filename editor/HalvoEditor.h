#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

#include "ui/LabeledKnob.h"
#include "ui/MeterComponent.h"
#include "ui/TarnelLookAndFeel.h"

class HalvoProcessor;

// The plug-in's window: header, three parameter knobs, the factory-program
// selector, LISTEN and BYPASS switches and the IN, GR and OUT meters, all
// bound to one processor. Fixed at 640 x 400; the host cannot resize it.
class HalvoEditor : public juce::AudioProcessorEditor
{
public:
    explicit HalvoEditor (HalvoProcessor& p);
    ~HalvoEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void refreshProgramBox();

    // Declaration order matters: the look and feel outlives every child, and
    // each button attachment dies before the button it binds. The processor
    // under its own type; the base class's `processor` is the same object.
    HalvoProcessor& halvoProcessor;
    tarnel::ui::TarnelLookAndFeel lookAndFeel;

    std::unique_ptr<tarnel::ui::LabeledKnob> freqKnob;
    std::unique_ptr<tarnel::ui::LabeledKnob> thresholdKnob;
    std::unique_ptr<tarnel::ui::LabeledKnob> rangeKnob;

    juce::ComboBox programBox;
    juce::TextButton listenButton { "LISTEN" };
    juce::TextButton bypassButton { "BYPASS" };

    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> listenAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> bypassAttachment;

    tarnel::ui::MeterComponent inMeter;
    tarnel::ui::MeterComponent grMeter;
    tarnel::ui::MeterComponent outMeter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalvoEditor)
};
