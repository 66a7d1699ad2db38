/*
 * Supplies the editor's look and feel. The constructor copies theme colours into the framework
 * colour table once. drawRotarySlider paints each rotary slider from the given bounds, position
 * and angles plus theme values alone. Layers are drawn back to front: track, value halo, value
 * arc, disc, rim, then pointer.
 */
#include "ui/TarnelLookAndFeel.h"

#include "ui/Theme.h"

#include <algorithm>

namespace tarnel::ui
{

TarnelLookAndFeel::TarnelLookAndFeel()
{
    applyColourScheme();
}

void TarnelLookAndFeel::applyColourScheme()
{
    const auto& t = theme();

    setColour (juce::ResizableWindow::backgroundColourId, t.background);
    setColour (juce::Slider::textBoxTextColourId, t.text);
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    setColour (juce::Label::textColourId, t.text);
    setColour (juce::ComboBox::backgroundColourId, t.background);
    setColour (juce::ComboBox::textColourId, t.text);
    setColour (juce::ComboBox::outlineColourId, t.outline);
    setColour (juce::ComboBox::arrowColourId, t.accent);
    setColour (juce::PopupMenu::backgroundColourId, t.surface);
    // The highlight is the accent at alpha 0x40 of 0xFF, about a quarter opacity.
    setColour (juce::PopupMenu::highlightedBackgroundColourId, t.accent.withAlpha ((juce::uint8) 0x40));
    setColour (juce::TextButton::buttonColourId, t.surface);
    setColour (juce::TextButton::buttonOnColourId, t.accent);
    setColour (juce::TextButton::textColourOffId, t.textDim);
    // Text on a button in its on state takes the background colour, so it reads dark on the accent
    // fill.
    setColour (juce::TextButton::textColourOnId, t.background);
}

void TarnelLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                          float sliderPos, float rotaryStartAngle, float rotaryEndAngle,
                                          juce::Slider&)
{
    const auto& t = theme();

    // A 6 px margin on every side leaves room for the halo, which reaches
    // past the arc's outer edge.
    const float left = (float) x + 6.0f;
    const float top = (float) y + 6.0f;
    const float bw = (float) std::max (width - 12, 0);
    const float bh = (float) std::max (height - 12, 0);

    // The knob fits the smaller side and is centred. A 100×80 area gives bw 88, bh 68 and a radius
    // of 34.
    const float radius = std::min (bw, bh) / 2.0f;
    const float cx = left + bw / 2.0f;
    const float cy = top + bh / 2.0f;

    // sliderPos runs from 0 to 1 between the two angles; 0.5 lands halfway along the arc.
    const float angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);

    const float stroke = radius * t.knobStrokeRatio;
    // The stroke is centred on its path, so pulling the arc in by half a stroke keeps its outer
    // edge at radius. With radius 34 and ratio 0.16, stroke ≈ 5.44 and arcRadius ≈ 31.28.
    const float arcRadius = radius - stroke / 2.0f;

    juce::Path trackArc;
    trackArc.addCentredArc (cx, cy, arcRadius, arcRadius, 0.0f, rotaryStartAngle, rotaryEndAngle, true);
    g.setColour (t.track);
    g.strokePath (trackArc, juce::PathStrokeType (stroke, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    juce::Path valueArc;
    valueArc.addCentredArc (cx, cy, arcRadius, arcRadius, 0.0f, rotaryStartAngle, angle, true);
    g.setColour (t.accent.withAlpha ((juce::uint8) 0x40));
    // The halo is the value arc at twice the width and low alpha. It reaches half a stroke beyond
    // the arc's outer edge.
    g.strokePath (valueArc, juce::PathStrokeType (2.0f * stroke, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (t.accent);
    g.strokePath (valueArc, juce::PathStrokeType (stroke, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    // The disc is inset 1.7 strokes, which leaves a gap inside the arc's inner edge one stroke in.
    // With radius 34 the disc radius is ≈ 24.75.
    const float disc = radius - 1.7f * stroke;
    g.setColour (t.knobBody.brighter (0.1f));
    g.fillEllipse (cx - disc, cy - disc, 2.0f * disc, 2.0f * disc);

    g.setColour (t.outline);
    g.drawEllipse (cx - disc, cy - disc, 2.0f * disc, 2.0f * disc, 1.0f);

    // The pointer is built pointing straight up from the origin, then turned
    // to the value angle (0 = up, clockwise) and moved to the centre.
    const float reach = 0.88f * disc;
    juce::Path pointer;
    // The pointer is 0.64 strokes wide and centred on x = 0. It spans y from -reach to
    // -0.45·reach, so it covers only the outer part and stops short of the centre.
    pointer.addRoundedRectangle (-0.32f * stroke, -reach, 0.64f * stroke, 0.55f * reach,
                                 0.32f * stroke, 0.32f * stroke, true, true, true, true);
    // Rotation comes before translation, so the pointer turns about the knob centre and not about
    // the component's origin.
    pointer.applyTransform (juce::AffineTransform::rotation (angle).translated (cx, cy));
    g.setColour (t.accentLight);
    g.fillPath (pointer);
}

} // namespace tarnel::ui
