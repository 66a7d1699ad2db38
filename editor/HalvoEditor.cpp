#include "editor/HalvoEditor.h"

#include "processor/FactoryPrograms.h"
#include "processor/HalvoProcessor.h"
#include "ui/Theme.h"

HalvoEditor::HalvoEditor (HalvoProcessor& p)
    : juce::AudioProcessorEditor (p),
      halvoProcessor (p),
      inMeter (p.levels.first(), tarnel::ui::MeterKind::inputLevel, "IN"),
      grMeter (p.levels.first(), tarnel::ui::MeterKind::gainReduction, "GR"),
      outMeter (p.levels.first(), tarnel::ui::MeterKind::outputLevel, "OUT")
{
    // Set before any child joins, so that no child receives a look-and-feel
    // change until the teardown; children find it through their parent.
    setLookAndFeel (&lookAndFeel);

    // Each knob is complete before it gets a parent.
    freqKnob = std::make_unique<tarnel::ui::LabeledKnob> (halvoProcessor.parameters, "freq", "FREQ");
    thresholdKnob = std::make_unique<tarnel::ui::LabeledKnob> (halvoProcessor.parameters, "threshold", "THRESH");
    rangeKnob = std::make_unique<tarnel::ui::LabeledKnob> (halvoProcessor.parameters, "range", "RANGE");

    addAndMakeVisible (*freqKnob);
    addAndMakeVisible (*thresholdKnob);
    addAndMakeVisible (*rangeKnob);
    addAndMakeVisible (programBox);

    // Filled and selected silently before the handler exists, so opening the
    // editor never applies a program.
    refreshProgramBox();

    programBox.onChange = [this]
    {
        const auto index = programBox.getSelectedId() - 1;

        if (index < 0)
            return;

        static_cast<juce::AudioProcessor&> (halvoProcessor).setCurrentProgram (index);
    };

    listenButton.setClickingTogglesState (true);
    addAndMakeVisible (listenButton);
    listenAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (halvoProcessor.parameters, "listen", listenButton);

    bypassButton.setClickingTogglesState (true);
    addAndMakeVisible (bypassButton);
    bypassAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (halvoProcessor.parameters, "bypass", bypassButton);

    addAndMakeVisible (inMeter);
    addAndMakeVisible (grMeter);
    addAndMakeVisible (outMeter);

    setSize (640, 400);
}

HalvoEditor::~HalvoEditor()
{
    // Detach the look and feel while every child still exists; the members
    // then go in reverse order, attachments before their buttons.
    setLookAndFeel (nullptr);
}

void HalvoEditor::refreshProgramBox()
{
    programBox.clear (juce::dontSendNotification);

    int id = 1;

    for (const auto& program : getFactoryPrograms())
        programBox.addItem (program.name, id++);

    programBox.setSelectedId (static_cast<juce::AudioProcessor&> (halvoProcessor).getCurrentProgram() + 1,
                              juce::dontSendNotification);
}

void HalvoEditor::paint (juce::Graphics& g)
{
    const auto& t = tarnel::ui::theme();

    g.fillAll (t.background);

    const auto centreX = (float) getWidth() / 2.0f;
    g.setGradientFill (juce::ColourGradient (t.accentDark.withAlpha ((juce::uint8) 0x1F), centreX, 150.0f,
                                             t.background.withAlpha ((juce::uint8) 0), centreX, 320.0f,
                                             true));
    g.fillRect (getLocalBounds());

    g.setColour (t.accent);
    g.setFont (tarnel::ui::makeMonoBoldFont (t.smallFontHeight + 1.0f));
    g.drawText ("TARNEL", juce::Rectangle<float> (20.0f, 16.0f, 60.0f, 14.0f), juce::Justification::left, true);

    g.setColour (t.text);
    g.setFont (tarnel::ui::makeFont (t.titleFontHeight, true));
    g.drawText ("HALVO", juce::Rectangle<float> (20.0f, 28.0f, 360.0f, 30.0f), juce::Justification::left, true);

    g.setColour (t.textMuted);
    g.setFont (tarnel::ui::makeFont (t.smallFontHeight + 1.0f, false));
    g.drawText ("Split-band de-esser", juce::Rectangle<float> (20.0f, 58.0f, 360.0f, 16.0f), juce::Justification::left, true);
}

void HalvoEditor::resized()
{
    auto area = getLocalBounds().reduced (18);

    auto header = area.removeFromTop (56);
    header.removeFromLeft (170); // title zone: the header texts are painted here

    bypassButton.setBounds (header.removeFromRight (88).reduced (4, 12));
    listenButton.setBounds (header.removeFromRight (84).reduced (4, 12));
    programBox.setBounds (header.removeFromRight (130).reduced (4, 14));

    area.removeFromTop (6);

    auto meters = area.removeFromRight (100).reduced (6);
    const auto m = meters.getWidth() / 3;
    inMeter.setBounds (meters.removeFromLeft (m).reduced (4));
    grMeter.setBounds (meters.removeFromLeft (m).reduced (4));
    outMeter.setBounds (meters.reduced (4));

    area.removeFromRight (8);

    // Each knob takes exactly a third; the remainder stays empty on the right.
    const auto k = area.getWidth() / 3;
    freqKnob->setBounds (area.removeFromLeft (k).reduced (10));
    thresholdKnob->setBounds (area.removeFromLeft (k).reduced (10));
    rangeKnob->setBounds (area.removeFromLeft (k).reduced (10));
}
