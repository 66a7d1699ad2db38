#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarnel::ui
{

// The editor's look and feel: LookAndFeel_V4's dark scheme with fourteen
// colour IDs recoloured from the theme, and rotary sliders drawn as an arc
// knob. Everything else (fonts, layouts, other drawing) is the base class's.
class TarnelLookAndFeel : public juce::LookAndFeel_V4
{
public:
    TarnelLookAndFeel();

    // Writes the theme's colours into the framework colour IDs the kit uses.
    void applyColourScheme();

    // Track arc, value arc with a halo, disc, rim and pointer. Colours and the
    // stroke ratio come from theme(); the slider and the colour table are not read.
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                           float sliderPos, float rotaryStartAngle, float rotaryEndAngle,
                           juce::Slider& slider) override;
};

} // namespace tarnel::ui
