// The processor as a whole: construction, fixed answers, the bus-layout rule,
// the parameter set, its value texts and typed-text conversion.

#include <gtest/gtest.h>

#include "processor/HalvoProcessor.h"
#include "processor/Parameters.h"
#include "processor_test_util.h"

using namespace halvo_test;

// A processor that was never prepared must already give these fixed answers: zero tail and
// latency, no MIDI either way, an editor, single precision only, program 0, and one enabled stereo
// bus each way named Input and Output.
TEST (ProcessorFrame, FreshProcessorAnswers)
{
    HalvoProcessor p;

    EXPECT_EQ (p.getName(), juce::String ("TARNEL HALVO"));
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_TRUE (p.hasEditor());
    // A "bypass" parameter exists among the five checked below, yet none is reported to the host
    // as its bypass parameter.
    EXPECT_EQ (p.getBypassParameter(), nullptr);
    EXPECT_FALSE (p.supportsDoublePrecisionProcessing());
    EXPECT_EQ (p.getLatencySamples(), 0);
    EXPECT_EQ (p.getCurrentProgram(), 0);

    ASSERT_EQ (p.getBusCount (true), 1);
    ASSERT_EQ (p.getBusCount (false), 1);
    EXPECT_EQ (p.getBus (true, 0)->getName(), juce::String ("Input"));
    EXPECT_EQ (p.getBus (false, 0)->getName(), juce::String ("Output"));
    EXPECT_EQ (p.getBus (true, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (p.getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (p.getBus (true, 0)->isEnabled());
    EXPECT_TRUE (p.getBus (false, 0)->isEnabled());

    EXPECT_EQ (p.levels.inputLevel().load(), 0.0f);
    EXPECT_EQ (p.levels.outputLevel().load(), 0.0f);
    EXPECT_EQ (p.levels.gainReductionDb().load(), 0.0f);
    // The meter values can be walked as an array: first() plus gainReductionIndex must land on the
    // same atomic that gainReductionDb() returns, so the index constant and the field layout have
    // to change together.
    EXPECT_EQ (p.levels.first() + MeterLevels::gainReductionIndex, &p.levels.gainReductionDb());
}

// Order matters: parameter i is compared with expected[i], and the program tests rely on indices
// 0, 1 and 2 being freq, threshold and range.
TEST (ProcessorFrame, ParametersInOrderAtDefaultsWithTheirTexts)
{
    HalvoProcessor p;

    struct Expected { const char* id; const char* name; float plain; const char* text; };
    const Expected expected[] = {
        { "freq",      "Freq",      6500.0f, "6.5 kHz" },
        { "threshold", "Threshold", -30.0f,  "-30.0 dB" },
        { "range",     "Range",     10.0f,   "10.0 dB" },
        { "listen",    "Listen",    0.0f,    "Off" },
        { "bypass",    "Bypass",    0.0f,    "Off" },
    };

    const auto& params = p.getParameters();
    ASSERT_EQ (params.size(), 5);

    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE (expected[i].id);
        // Each parameter must be a ranged parameter with an ID; a failed cast ends the whole test
        // at this ASSERT, not just this iteration.
        auto* rp = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (rp, nullptr);
        EXPECT_EQ (rp->getParameterID(), juce::String (expected[i].id));
        EXPECT_EQ (rp->getVersionHint(), 1);
        EXPECT_EQ (rp->getName (100), juce::String (expected[i].name));
        EXPECT_EQ (rp->getLabel(), juce::String());
        EXPECT_TRUE (rp->isAutomatable());
        EXPECT_EQ (plain (p, expected[i].id), expected[i].plain);
        EXPECT_EQ (rp->getCurrentValueAsText(), juce::String (expected[i].text));
        // The normalised value still equals the normalised default, so construction moves no
        // parameter.
        EXPECT_EQ (rp->getValue(), rp->getDefaultValue());
    }

    // getName cuts the name to the length asked for: "Threshold" at 8 characters is "Threshol".
    EXPECT_EQ (param (p, "threshold").getName (8), juce::String ("Threshol"));
    // Indices 3 and 4, listen and bypass, are boolean parameters, which is why their texts are Off
    // and On rather than numbers.
    EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (params[3]), nullptr);
    EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (params[4]), nullptr);
}

// The first raw value of each parameter (what the audio path reads and what a
// saved state holds) is its default to the bit, the skewed "freq" included,
// while the normalised default the host sees stays the unsnapped one.
TEST (ProcessorFrame, FirstRawValuesAreExactlyTheDefaults)
{
    HalvoProcessor p;
    struct Row { const char* id; double plain; float normalisedDefault; };
    // Normalised defaults follow from the ranges: threshold -30 in -60..0 is 0.5, range 10 in
    // 0..18 is 10/18 ≈ 0.5556, and freq's 0.567408 comes from its skew.
    const Row rows[] = {
        { "freq",      6500.0, 0.567408f },
        { "threshold", -30.0,  0.5f },
        { "range",     10.0,   10.0f / 18.0f },
        { "listen",    0.0,    0.0f },
        { "bypass",    0.0,    0.0f },
    };

    juce::MemoryBlock saved;
    // The saved state is read back as a value tree whose children carry "id" and "value"
    // properties, so the check below sees what a host would store.
    p.getStateInformation (saved);
    const auto tree = juce::ValueTree::readFromData (saved.getData(), saved.getSize());

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.id);
        // EXPECT_EQ on doubles demands bit equality with the plain default, so 6500 must come out
        // as exactly 6500 and not as a neighbouring float.
        EXPECT_EQ (static_cast<double> (plain (p, row.id)), row.plain);
        EXPECT_EQ (static_cast<double> (tree.getChildWithProperty ("id", juce::String (row.id)).getProperty ("value")), row.plain);
        EXPECT_NEAR (param (p, row.id).getDefaultValue(), row.normalisedDefault, 1e-6f);
    }
}

TEST (ProcessorFrame, FloatRangesSnapAndSkew)
{
    HalvoProcessor p;
    auto& freq = param (p, "freq");
    auto& threshold = param (p, "threshold");
    auto& range = param (p, "range");

    // "freq" is skewed towards its low end: the middle of the travel is
    // 5835 Hz and the default sits a little above the middle.
    EXPECT_EQ (freq.convertFrom0to1 (0.5f), 5835.0f);
    EXPECT_NEAR (freq.getDefaultValue(), 0.5674f, 1e-4f);
    // The ends map exactly, 0 to 3000 Hz and 1 to 12000 Hz, so a linear midpoint would be 7500 Hz
    // rather than the 5835 Hz checked above.
    EXPECT_EQ (freq.convertFrom0to1 (0.0f), 3000.0f);
    EXPECT_EQ (freq.convertFrom0to1 (1.0f), 12000.0f);

    // Whole hertz for "freq", 0.1 dB steps for the others; linear.
    EXPECT_EQ (freq.convertFrom0to1 (freq.convertTo0to1 (6500.4f)), 6500.0f);
    EXPECT_EQ (threshold.getDefaultValue(), 0.5f);
    EXPECT_NEAR (range.getDefaultValue(), 10.0f / 18.0f, 1e-6f);
    // -29.94 snaps to the nearest 0.1 dB step, -29.9; the tolerance allows for -29.9 having no
    // exact float form.
    EXPECT_NEAR (threshold.convertFrom0to1 (threshold.convertTo0to1 (-29.94f)), -29.9f, 1e-4f);
    // A quarter of the 0..18 dB travel is 4.5 dB, which shows that range maps linearly.
    EXPECT_NEAR (range.convertFrom0to1 (0.25f), 4.5f, 1e-4f);
}

// Supported means the first input and first output both exist and are both mono or both stereo;
// disabled, missing or mismatched buses and any other set, even two discrete channels, are
// refused.
TEST (ProcessorFrame, BusLayoutRule)
{
    HalvoProcessor p;
    using Set = juce::AudioChannelSet;
    // An empty optional leaves the bus out of the layout entirely, which is checked apart from a
    // bus that is present but disabled.
    const auto none = std::optional<Set>();

    struct Row { std::optional<Set> in, out; bool supported; const char* what; };
    const Row rows[] = {
        { Set::stereo(),               Set::stereo(),               true,  "stereo / stereo" },
        { Set::mono(),                 Set::mono(),                 true,  "mono / mono" },
        { Set::mono(),                 Set::stereo(),               false, "mono / stereo" },
        { Set::stereo(),               Set::mono(),                 false, "stereo / mono" },
        { Set::disabled(),             Set::stereo(),               false, "disabled / stereo" },
        { none,                        Set::stereo(),               false, "no input bus / stereo" },
        { Set::disabled(),             Set::mono(),                 false, "disabled / mono" },
        { none,                        Set::mono(),                 false, "no input bus / mono" },
        { Set::disabled(),             Set::disabled(),             false, "disabled / disabled" },
        { none,                        none,                        false, "no buses" },
        { Set::create5point1(),        Set::create5point1(),        false, "5.1 / 5.1" },
        { Set::discreteChannels (2),   Set::discreteChannels (2),   false, "two discrete / two discrete" },
        { Set::createLCR(),            Set::createLCR(),            false, "LCR / LCR" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        juce::AudioProcessor::BusesLayout layout;
        if (row.in)
            layout.inputBuses.add (*row.in);
        if (row.out)
            layout.outputBuses.add (*row.out);
        EXPECT_EQ (p.isBusesLayoutSupported (layout), row.supported);
    }

    // Only the first bus of each direction counts.
    juce::AudioProcessor::BusesLayout extra;
    extra.inputBuses.add (Set::mono());
    extra.inputBuses.add (Set::create5point1());
    extra.outputBuses.add (Set::mono());
    extra.outputBuses.add (Set::disabled());
    EXPECT_TRUE (p.isBusesLayoutSupported (extra));

    // The processor applies only layouts that pass the rule.
    setLayout (p, Set::mono());
    EXPECT_EQ (p.getTotalNumOutputChannels(), 1);
    juce::AudioProcessor::BusesLayout mixed;
    mixed.inputBuses.add (Set::mono());
    mixed.outputBuses.add (Set::stereo());
    // setBusesLayout returns false for a layout the rule rejects, and the mono layout set just
    // before stays, so there is still one output channel.
    EXPECT_FALSE (p.setBusesLayout (mixed));
    EXPECT_EQ (p.getTotalNumOutputChannels(), 1);
}

// Frequencies below 1000 Hz show as whole hertz truncated toward zero, 999.9 as 999 and -12.7 as
// -12; from 1000 Hz up they show as kilohertz with one decimal. Decibels always take one decimal.
TEST (ProcessorFrame, ValueTexts)
{
    struct Row { float value; const char* text; };

    const Row frequencies[] = {
        { 999.9f,   "999 Hz" },
        { 0.0f,     "0 Hz" },
        { -12.7f,   "-12 Hz" },
        { 1000.0f,  "1.0 kHz" },
        { 3000.0f,  "3.0 kHz" },
        { 5835.0f,  "5.8 kHz" },
        { 6500.0f,  "6.5 kHz" },
        { 12000.0f, "12.0 kHz" },
        // The quotient is formed in single precision: 6.4499998 and 6.5500002.
        { 6450.0f,  "6.4 kHz" },
        { 6550.0f,  "6.6 kHz" },
    };

    const Row decibels[] = {
        { -60.0f, "-60.0 dB" },
        { -30.0f, "-30.0 dB" },
        { -29.9f, "-29.9 dB" },
        { 0.0f,   "0.0 dB" },
        { 10.0f,  "10.0 dB" },
        { 18.0f,  "18.0 dB" },
        { 0.1f,   "0.1 dB" },
    };

    // The requested maximum length never changes the text: 0, 3 and 128 give the same strings,
    // even where a string is longer than 3 characters.
    for (int maxLength : { 0, 3, 128 })
    {
        SCOPED_TRACE (maxLength);
        for (const auto& row : frequencies)
            EXPECT_EQ (formatFrequency (row.value, maxLength), juce::String (row.text)) << row.value;
        for (const auto& row : decibels)
            EXPECT_EQ (formatDecibels (row.value, maxLength), juce::String (row.text)) << row.value;
    }

    // No text function ever sees NaN or huge values from the framework, but
    // they must still give a text rather than undefined behaviour.
    EXPECT_EQ (formatFrequency (std::numeric_limits<float>::quiet_NaN(), 0), juce::String ("0 Hz"));
    // NaN is expected to read as 0 Hz and -1e20 as the smallest int in hertz, so the conversion to
    // whole hertz saturates rather than overflowing.
    EXPECT_EQ (formatFrequency (-1.0e20f, 0), juce::String (std::numeric_limits<int>::min()) + " Hz");
}

// Each plain value goes through the parameter's own normalisation and back through getText, so
// skew and snapping must return 6450 and 6550 to values whose texts still round as in the table
// above.
TEST (ProcessorFrame, ParametersUseTheValueTextsAtAnyLength)
{
    HalvoProcessor p;

    struct Row { const char* id; float plainValue; const char* text; };
    const Row rows[] = {
        { "freq",      6450.0f,  "6.4 kHz" },
        { "freq",      6550.0f,  "6.6 kHz" },
        { "freq",      3000.0f,  "3.0 kHz" },
        { "freq",      12000.0f, "12.0 kHz" },
        { "threshold", -60.0f,   "-60.0 dB" },
        { "threshold", -29.9f,   "-29.9 dB" },
        { "range",     18.0f,    "18.0 dB" },
        { "range",     0.0f,     "0.0 dB" },
        { "listen",    1.0f,     "On" },
        { "bypass",    0.0f,     "Off" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.id) + " " + juce::String (row.plainValue));
        auto& rp = param (p, row.id);
        const float normalised = rp.convertTo0to1 (row.plainValue);
        for (int maxLength : { 0, 3, 128 })
            EXPECT_EQ (rp.getText (normalised, maxLength), juce::String (row.text));
    }
}

// Typed text is read as its leading number, then clamped and snapped to the range: "7 kHz" reads
// 7, not 7000, and clamps to 3000 Hz; text with no number reads 0, giving 3000 Hz for freq but 0
// dB for threshold and range.
TEST (ProcessorFrame, TypedTextIsReadAsTheLeadingNumber)
{
    struct Row { const char* id; const char* typed; float plainValue; const char* shown; };
    const Row rows[] = {
        { "freq",      "7000",     7000.0f,  "7.0 kHz" },
        { "freq",      "7 kHz",    3000.0f,  "3.0 kHz" },
        { "freq",      "hello",    3000.0f,  "3.0 kHz" },
        { "freq",      "99999",    12000.0f, "12.0 kHz" },
        { "freq",      "6500.6",   6501.0f,  "6.5 kHz" },
        { "threshold", "-20 dB",   -20.0f,   "-20.0 dB" },
        { "threshold", "dB",       0.0f,     "0.0 dB" },
        { "threshold", "-75",      -60.0f,   "-60.0 dB" },
        { "range",     "25",       18.0f,    "18.0 dB" },
        { "range",     "",         0.0f,     "0.0 dB" },
        { "range",     "4.44",     4.4f,     "4.4 dB" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.id) + " <- \"" + row.typed + "\"");
        // A fresh processor for each row, so one row's value cannot carry into the next.
        HalvoProcessor p;
        auto& rp = param (p, row.id);
        rp.setValueNotifyingHost (rp.getValueForText (row.typed));
        // "6500.6" snaps to 6501 Hz yet still shows as 6.5 kHz; the tolerance covers snapped
        // decibel values such as 4.4 that have no exact float.
        EXPECT_NEAR (plain (p, row.id), row.plainValue, 1e-3f);
        EXPECT_EQ (rp.getCurrentValueAsText(), juce::String (row.shown));
    }
}

// The plugin's entry function must build a HalvoProcessor that reports no VST3 client extensions
// and can be destroyed without prepareToPlay ever having run.
TEST (ProcessorFrame, CreatedThroughThePluginEntryAndDestroyedUnprepared)
{
    std::unique_ptr<juce::AudioProcessor> p (createPluginFilter());
    ASSERT_NE (dynamic_cast<HalvoProcessor*> (p.get()), nullptr);
    EXPECT_EQ (p->getVST3ClientExtensions(), nullptr);
    p.reset(); // leak detector and sanitizers check the release
}
