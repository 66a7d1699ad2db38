/*
 * Builds a captioned rotary control: the constructor styles the slider and caption, then binds the
 * slider to a parameter through an attachment. resized splits the area into a caption row on top
 * and the slider below. The caption's theme font and colour are set at construction and set again
 * on every look-and-feel change.
 */
#include "ui/LabeledKnob.h"

#include "ui/Theme.h"

#include <algorithm>

namespace tarnel::ui
{

namespace
{
    constexpr int captionRowHeight = 16;
}

LabeledKnob::LabeledKnob (juce::AudioProcessorValueTreeState& state,
                          const juce::String& parameterID,
                          const juce::String& caption)
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 72, 16);
    addAndMakeVisible (slider);

    label.setText (caption, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    applyCaptionStyle();
    addAndMakeVisible (label);

    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, parameterID, slider);
}

LabeledKnob::~LabeledKnob() = default;

void LabeledKnob::applyCaptionStyle()
{
    // The caption's own colour wins over the look and feel's label colour.
    label.setFont (makeMonoBoldFont (theme().captionFontHeight));
    label.setColour (juce::Label::textColourId, theme().textDim);
}

void LabeledKnob::lookAndFeelChanged()
{
    // Sets the caption's font and colour again, so they stay the theme's after the look and feel
    // is swapped.
    applyCaptionStyle();
}

void LabeledKnob::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // The caption row is capped by the height. At h = 100 the caption gets 16 px and the slider
    // 84; at h = 10 the caption gets all 10 and the slider 0.
    const int c = std::min (h, captionRowHeight);

    label.setBounds (0, 0, w, c);
    slider.setBounds (0, c, w, h - c);
}

} // namespace tarnel::ui
