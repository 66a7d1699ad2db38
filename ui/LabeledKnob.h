#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tarnel::ui
{

// A rotary slider with an editable value box below it and a caption above,
// bound by ID to one parameter of a value-tree state. The state must outlive
// the knob. An ID the state does not hold leaves the slider unbound.
class LabeledKnob : public juce::Component
{
public:
    LabeledKnob (juce::AudioProcessorValueTreeState& state,
                 const juce::String& parameterID,
                 const juce::String& caption);
    ~LabeledKnob() override;

    void lookAndFeelChanged() override;
    void resized() override;

    juce::Slider& getSlider() noexcept { return slider; }
    juce::Label& getLabel() noexcept { return label; }

private:
    void applyCaptionStyle();

    // Declaration order matters: the attachment listens to the slider and to
    // the parameter, so it must be destroyed first.
    juce::Slider slider;
    juce::Label label;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LabeledKnob)
};

} // namespace tarnel::ui
