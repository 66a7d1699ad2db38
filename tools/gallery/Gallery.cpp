// Renders the UI kit into a PNG for a visual check: three knobs bound to a
// value-tree state, the three meter kinds at several levels, a toggled and an
// untoggled text button and a combo box, all under TarnelLookAndFeel.
//
// Usage: halvo_gallery [output.png]   (default: halvo_gallery.png)
// Needs no display: components are painted straight into an image.

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "processor/MeterLevels.h"
#include "tools/common/StateHostProcessor.h"
#include "ui/LabeledKnob.h"
#include "ui/MeterComponent.h"
#include "ui/TarnelLookAndFeel.h"
#include "ui/Theme.h"

#include <array>
#include <iostream>
#include <memory>
#include <vector>

namespace
{

using namespace tarnel::ui;

juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
{
    auto kHz = [] (float v, int) { return v >= 1000.0f ? juce::String (v / 1000.0f, 1) + " kHz"
                                                       : juce::String ((int) v) + " Hz"; };
    auto dB = [] (float v, int) { return juce::String (v, 1) + " dB"; };
    // Wraps the parameter setup that all three parameters share. `text` is generic so that either
    // lambda, each of a distinct type, can be passed in.
    auto floatParam = [] (const char* id, const char* name, juce::NormalisableRange<float> range, float def, auto text)
    {
        return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, name, range, def,
                                                            juce::AudioParameterFloatAttributes().withStringFromValueFunction (text));
    };

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // The fourth range argument is the skew. At 0.6 the lower frequencies get more of the knob's
    // travel, while the two dB ranges stay linear at 1.0.
    layout.add (floatParam ("freq", "Freq", { 3000.0f, 12000.0f, 1.0f, 0.6f }, 6500.0f, kHz));
    layout.add (floatParam ("threshold", "Threshold", { -60.0f, 0.0f, 0.1f, 1.0f }, -30.0f, dB));
    layout.add (floatParam ("range", "Range", { 0.0f, 18.0f, 0.1f, 1.0f }, 10.0f, dB));
    return layout;
}

// Sets a parameter from its plain value: convertTo0to1 maps the value through the range, skew
// included, to the 0..1 form the parameter takes. The id must be one from makeLayout, because
// getParameter returns null for any other.
void setPlain (juce::AudioProcessorValueTreeState& state, const char* id, float value)
{
    auto* p = state.getParameter (id);
    p->setValueNotifyingHost (p->convertTo0to1 (value));
}

// Laid out and painted once, into an image, by main. Nothing here runs a message loop, so the
// picture shows the state exactly as the constructor leaves it.
class Gallery : public juce::Component
{
public:
    static constexpr int width = 760;
    static constexpr int height = 470;

    Gallery (juce::AudioProcessorValueTreeState& state)
    {
        // As in the editor: children are built first, then the look and feel
        // is set on the parent, then the children join it.
        knobs.push_back (std::make_unique<LabeledKnob> (state, "freq", "FREQ"));
        knobs.push_back (std::make_unique<LabeledKnob> (state, "threshold", "THRESH"));
        knobs.push_back (std::make_unique<LabeledKnob> (state, "range", "RANGE"));

        // One readout set per column of meters: quiet, moderate, loud/clipping.
        const std::array<std::array<float, 3>, 4> readouts { {
            { 0.0f, 0.0f, 0.0f },
            { 0.05f, 0.04f, 3.0f },
            { 0.4f, 0.3f, 9.0f },
            { 1.0f, 0.97f, 18.0f },
        } };
        // Each readout set fills one MeterLevels with input, output and gain reduction. It then
        // gets three meters that read it, so the meters come in IN, GR, OUT triples, and resized
        // spaces them by that grouping.
        for (size_t i = 0; i < readouts.size(); ++i)
        {
            levels[i].inputLevel().store (readouts[i][0]);
            levels[i].outputLevel().store (readouts[i][1]);
            levels[i].gainReductionDb().store (readouts[i][2]);
            meters.push_back (std::make_unique<MeterComponent> (levels[i].first(), MeterKind::inputLevel, "IN"));
            meters.push_back (std::make_unique<MeterComponent> (levels[i].first(), MeterKind::gainReduction, "GR"));
            meters.push_back (std::make_unique<MeterComponent> (levels[i].first(), MeterKind::outputLevel, "OUT"));
        }
        // Called by hand once, since no message loop runs to fire the meters' timers before the
        // single paint.
        for (auto& m : meters)
            m->timerCallback();

        listen.setClickingTogglesState (true);
        bypass.setClickingTogglesState (true);
        // Only bypass starts toggled, so the image shows both button states side by side.
        bypass.setToggleState (true, juce::dontSendNotification);

        // Ids follow the item count, giving 1 to 5, because an id of 0 means no selection. Id 2
        // then selects "Vocal Strong".
        for (auto name : { "Vocal Soft", "Vocal Strong", "Bright Mix", "Low Sibilance", "Gentle" })
            programs.addItem (name, programs.getNumItems() + 1);
        programs.setSelectedId (2, juce::dontSendNotification);

        setLookAndFeel (&lookAndFeel);
        for (auto& k : knobs)
            addAndMakeVisible (*k);
        for (auto& m : meters)
            addAndMakeVisible (*m);
        addAndMakeVisible (listen);
        addAndMakeVisible (bypass);
        addAndMakeVisible (programs);

        // Comes last so that every child exists when the resulting resized call places them.
        setSize (width, height);
    }

    ~Gallery() override
    {
        // Clears the pointer while lookAndFeel still exists, because members are destroyed only
        // after this body runs.
        setLookAndFeel (nullptr);
    }

    void paint (juce::Graphics& g) override
    {
        const auto& t = theme();
        g.fillAll (t.background);

        g.setColour (t.text);
        g.setFont (makeFont (t.titleFontHeight, true));
        g.drawText ("UI kit gallery", 20, 10, 400, 30, juce::Justification::centredLeft);

        g.setColour (t.textMuted);
        // The small height plus one gives 11 px for both captions.
        g.setFont (makeFont (t.smallFontHeight + 1.0f, false));
        // The caption texts are fixed strings that describe what main sets and what resized lays
        // out; they do not follow those values if they change.
        g.drawText ("knobs: 9.0 kHz / -45.0 dB / 18.0 dB at 90, 120 and 64 px wide", 20, 40, 460, 16,
                    juce::Justification::centredLeft);
        g.drawText ("meters: IN GR OUT at silence, -26 dB / 3 dB, -8 dB / 9 dB, 0 dB / 18 dB", 20, 226, 460, 16,
                    juce::Justification::centredLeft);

        g.setColour (t.accent);
        g.setFont (makeMonoBoldFont (t.smallFontHeight + 1.0f));
        g.drawText ("TARNEL", 620, 14, 120, 16, juce::Justification::centredRight);

        // Outlines of the knobs' areas, so layout and centring are visible.
        g.setColour (t.outline.withAlpha ((juce::uint8) 0x60));
        // Children paint over their parent, so each outline is pushed one pixel outside the knob,
        // where the knob's own painting cannot hide it.
        for (auto& k : knobs)
            g.drawRect (k->getBounds().expanded (1));
    }

    void resized() override
    {
        knobs[0]->setBounds (20, 66, 90, 110);
        knobs[1]->setBounds (130, 60, 120, 150);
        knobs[2]->setBounds (270, 86, 64, 84);

        int x = 20;
        // Meters are 21 px wide and spaced 26 px apart within a triple, with 44 px after each
        // third meter. The first triple sits at 20, 46 and 72, and 72 + 44 gives 116, so the
        // triples start at x = 20, 116, 212 and 308.
        for (size_t i = 0; i < meters.size(); ++i)
        {
            meters[i]->setBounds (x, 250, 21, 200);
            x += (i % 3 == 2) ? 44 : 26;
        }

        listen.setBounds (520, 70, 96, 28);
        bypass.setBounds (520, 110, 96, 28);
        programs.setBounds (520, 160, 200, 28);
    }

private:
    // lookAndFeel and levels are declared before the knobs and meters, so they are destroyed after
    // the children that use them.
    TarnelLookAndFeel lookAndFeel;
    std::array<MeterLevels, 4> levels;
    std::vector<std::unique_ptr<LabeledKnob>> knobs;
    std::vector<std::unique_ptr<MeterComponent>> meters;
    juce::TextButton listen { "LISTEN" };
    juce::TextButton bypass { "BYPASS" };
    juce::ComboBox programs;
};

} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInit;

    // A relative argument is resolved against the working directory; getChildFile takes an
    // absolute one as it stands.
    const juce::File output = juce::File::getCurrentWorkingDirectory().getChildFile (argc > 1 ? argv[1] : "halvo_gallery.png");

    int result = 0;
    {
        halvo::StateHostProcessor processor; // hosts the value-tree state the knobs bind to
        juce::AudioProcessorValueTreeState state (processor, nullptr, "PARAMETERS", makeLayout());
        setPlain (state, "freq", 9000.0f);
        setPlain (state, "threshold", -45.0f);
        setPlain (state, "range", 18.0f);

        // Declared after state and processor so that it is destroyed before them.
        Gallery gallery (state);
        juce::Image image (juce::Image::ARGB, Gallery::width, Gallery::height, true, juce::SoftwareImageType());
        {
            juce::Graphics g (image);
            gallery.paintEntireComponent (g, true);
        }

        // FileOutputStream writes at the end of a file that already exists, so the old file is
        // removed first to keep stale bytes out of the PNG.
        output.deleteFile();
        juce::FileOutputStream stream (output);
        juce::PNGImageFormat png;
        // Both opening the stream and encoding must succeed; if either fails, the exit code is 1.
        if (stream.openedOk() && png.writeImageToStream (image, stream))
        {
            std::cout << "wrote " << output.getFullPathName() << "\n";
        }
        else
        {
            std::cerr << "could not write " << output.getFullPathName() << "\n";
            result = 1;
        }
    }
    // Returned after the scope closes, so the stream, the gallery and the state are gone before
    // the initialiser shuts the framework down.
    return result;
}
