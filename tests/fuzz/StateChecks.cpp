/*
 * Restores arbitrary state bytes into the processor and checks what follows. checkParameters
 * checks each ranged parameter's normalised value and the plain value held in the processor's
 * parameter tree. ProcessorRestoreRig keeps two processors and one default state, saved when the
 * rig is built. Each restoreAndCheck resets both processors to those defaults, then offers the
 * bytes with a negated size, then restores them for real. It then checks the parameters and
 * reloads the first processor's saved state into the second for comparison. Last, it runs one
 * audio block through the first processor.
 */
#include "StateChecks.h"

#include "processor/HalvoProcessor.h"

#include <cmath>

namespace halvo::fuzz
{

juce::String checkParameters (HalvoProcessor& processor)
{
    juce::String problems;

    for (auto* p : processor.getParameters())
    {
        // Parameters without a NormalisableRange have no plain range to check against, so they are
        // skipped.
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (ranged == nullptr)
            continue;

        const auto normalised = ranged->getValue();
        if (! std::isfinite (normalised) || normalised < 0.0f || normalised > 1.0f)
            problems << ranged->paramID << " normalised value " << normalised << "; ";

        const auto& range = ranged->getNormalisableRange();
        // The plain value is read from the tree's stored value for the same ID, so a mismatch
        // between the parameter object and the tree also shows up here.
        const auto plain = processor.parameters.getRawParameterValue (ranged->paramID)->load();
        if (! std::isfinite (plain) || plain < range.start || plain > range.end)
            problems << ranged->paramID << " plain value " << plain << "; ";
    }

    return problems;
}

namespace
{
// Covers every parameter, ranged or not, in getParameters() order, so two arrays compare element
// by element.
juce::Array<float> normalisedValues (HalvoProcessor& processor)
{
    juce::Array<float> values;
    for (auto* p : processor.getParameters())
        values.add (p->getValue());
    return values;
}

juce::String processOneBlock (HalvoProcessor& processor)
{
    constexpr int numSamples = 256;
    // Re-prepared on every call at 48 kHz with 256-sample blocks, so each input starts from a
    // freshly prepared processor.
    processor.prepareToPlay (48000.0, numSamples);

    juce::AudioBuffer<float> buffer (2, numSamples);
    for (int n = 0; n < numSamples; ++n)
    {
        // A 7 kHz sine at 0.6 peak, inverted on the right channel; for example, n = 0 gives 0 on
        // both channels.
        const auto tone = 0.6f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 7000.0 * n / 48000.0);
        buffer.setSample (0, n, tone);
        buffer.setSample (1, n, -tone);
    }

    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    juce::String problems;
    // Returns at the first non-finite sample, so the readouts are not checked when the audio
    // already failed.
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int n = 0; n < numSamples; ++n)
            if (! std::isfinite (buffer.getSample (ch, n)))
                return "output not finite; ";

    const auto in = processor.levels.inputLevel().load();
    const auto out = processor.levels.outputLevel().load();
    const auto gr = processor.levels.gainReductionDb().load();
    // The upper bound is the end of the "range" parameter's range, not its current value.
    const auto maxRange = processor.parameters.getParameterRange ("range").end;
    if (! std::isfinite (in) || ! std::isfinite (out) || ! std::isfinite (gr) || gr < 0.0f || gr > maxRange)
        problems << "readouts " << in << ", " << out << ", " << gr << "; ";
    return problems;
}
} // namespace

ProcessorRestoreRig::ProcessorRestoreRig()
    : first (std::make_unique<HalvoProcessor>()), second (std::make_unique<HalvoProcessor>())
{
    // Captured from a processor nothing has been restored into yet, so it holds the constructor's
    // defaults.
    first->getStateInformation (defaults);
}

ProcessorRestoreRig::~ProcessorRestoreRig() = default;

juce::String ProcessorRestoreRig::restoreAndCheck (const void* data, std::size_t size)
{
    // Resetting both before each input keeps one input's state from leaking into the next input's
    // comparisons.
    for (auto* p : { first.get(), second.get() })
        p->setStateInformation (defaults.getData(), (int) defaults.getSize());

    auto& processor = *first;
    const auto before = normalisedValues (processor);
    // setStateInformation takes an int, so larger sizes are clamped: 3,000,000,000 bytes becomes
    // 2,147,483,647.
    const auto sizeAsInt = (int) std::min<std::size_t> (size, (std::size_t) std::numeric_limits<int>::max());

    juce::String problems;

    // Skipped for empty input, where the negated size would also be zero.
    if (sizeAsInt > 0)
    {
        processor.setStateInformation (data, -sizeAsInt);
        if (normalisedValues (processor) != before)
            problems << "a negative size changed the parameters; ";
    }

    processor.setStateInformation (data, sizeAsInt);
    problems << checkParameters (processor);

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    // Round trip: whatever the first processor now saves must reproduce its normalised values in
    // the second.
    second->setStateInformation (saved.getData(), (int) saved.getSize());
    if (normalisedValues (*second) != normalisedValues (processor))
        problems << "the saved state does not restore the same values; ";

    // Runs on the first processor after all state checks, with the restored parameters in effect.
    problems << processOneBlock (processor);
    return problems;
}

} // namespace halvo::fuzz
