// The de-essing signal path, checked against what comes out of it: filter
// responses measured with sines, envelope time constants, the gain computer's
// steps, listen and bypass routing, block-size independence and re-preparation.

#include <gtest/gtest.h>

#include "processor/HalvoProcessor.h"
#include "processor/SibilanceCore.h"
#include "processor_test_util.h"

#include <cmath>

using namespace halvo_test;

namespace
{
    constexpr double pi = juce::MathConstants<double>::pi;

    double toDb (double ratio) { return 20.0 * std::log10 (ratio); }

    // Steady-state gain of a section at one frequency, in dB: a unit sine in,
    // the RMS of the settled output against the RMS of the input.
    double measuredGainDb (Biquad f, double sampleRate, double freqHz)
    {
        const int total = (int) sampleRate;     // one second
        const int settle = total / 4;
        double inSum = 0.0, outSum = 0.0;
        for (int i = 0; i < total; ++i)
        {
            const double x = std::sin (2.0 * pi * freqHz * i / sampleRate);
            const double y = f.processSample (x);
            if (i >= settle)
            {
                inSum += x * x;
                outSum += y * y;
            }
        }
        return 10.0 * std::log10 (outSum / inSum);
    }

    // Amplitude of one frequency in a signal (single-bin DFT over the tail).
    double amplitudeAt (const std::vector<float>& x, size_t skip, double freqHz, double sampleRate)
    {
        double re = 0.0, im = 0.0;
        const size_t n = x.size() - skip;
        for (size_t i = skip; i < x.size(); ++i)
        {
            const double w = 2.0 * pi * freqHz * (double) i / sampleRate;
            re += x[i] * std::cos (w);
            im += x[i] * std::sin (w);
        }
        return 2.0 * std::sqrt (re * re + im * im) / (double) n;
    }

    Signal add (Signal a, const Signal& b)
    {
        for (size_t c = 0; c < a.size(); ++c)
            for (size_t i = 0; i < a[c].size(); ++i)
                a[c][i] += b[c][i];
        return a;
    }

    float peak (const Signal& s, size_t from, size_t to)
    {
        float m = 0.0f;
        for (const auto& ch : s)
            for (size_t i = from; i < to; ++i)
                m = std::max (m, std::abs (ch[i]));
        return m;
    }

    template <typename T>
    bool sameBits (T a, T b) { return bitsOf (a) == bitsOf (b); }

    bool sameSection (const Biquad& a, const Biquad& b)
    {
        return sameBits (a.b0, b.b0) && sameBits (a.b1, b.b1) && sameBits (a.b2, b.b2) && sameBits (a.a1, b.a1)
            && sameBits (a.a2, b.a2) && sameBits (a.z1, b.z1) && sameBits (a.z2, b.z2);
    }

    bool sameState (const SibilanceCore& a, const SibilanceCore& b)
    {
        for (size_t j = 0; j < 2; ++j)
            if (! sameSection (a.shelf[j], b.shelf[j]) || ! sameSection (a.listenFilter[j], b.listenFilter[j]))
                return false;

        return sameSection (a.detector, b.detector) && sameBits (a.sampleRate, b.sampleRate)
            && a.numChannels == b.numChannels && sameBits (a.meterGainReductionDb, b.meterGainReductionDb)
            && sameBits (a.envelope, b.envelope) && sameBits (a.gainReductionDb, b.gainReductionDb)
            && sameBits (a.attackCoeff, b.attackCoeff) && sameBits (a.releaseCoeff, b.releaseCoeff)
            && sameBits (a.freqHz, b.freqHz) && sameBits (a.thresholdDb, b.thresholdDb)
            && sameBits (a.rangeDb, b.rangeDb) && a.controlCounter == b.controlCounter;
    }

    // A core driven straight, with the envelope pinned: both envelope
    // coefficients at 1 hold it where it is set while the input is silent.
    struct PinnedCore
    {
        SibilanceCore core;
        std::vector<float> silence = std::vector<float> (4096, 0.0f);

        PinnedCore (float threshold, float range)
        {
            core.prepare (48000.0, 1);
            core.setParameters (6500.0f, threshold, range);
            core.attackCoeff = 1.0f;
            core.releaseCoeff = 1.0f;
        }

        void pinLevelDb (float levelDb) { core.envelope = std::pow (10.0f, levelDb / 20.0f); }

        void run (int numSamples)
        {
            float* channels[] = { silence.data() };
            core.process (channels, 1, numSamples, false);
        }
    };
}

TEST (SignalPath, HighShelfCutsOnlyAboveItsCorner)
{
    struct Row { double fs; float corner; float reduction; double probeHz; double expectedDb; double tolerance; };
    const Row rows[] = {
        // Half the cut at the corner itself.
        { 48000.0, 6500.0f,  10.0f, 6500.0,  -5.0,  0.02 },
        { 44100.0, 3000.0f,  18.0f, 3000.0,  -9.0,  0.02 },
        { 96000.0, 12000.0f,  4.0f, 12000.0, -2.0,  0.02 },
        // Far below: untouched.
        { 48000.0, 6500.0f,  10.0f, 40.0,     0.0,  0.01 },
        { 44100.0, 3000.0f,  18.0f, 30.0,     0.0,  0.01 },
        // Far above: the full cut.
        { 48000.0, 3000.0f,  10.0f, 23000.0, -10.0, 0.3 },
        { 96000.0, 6500.0f,  12.0f, 45000.0, -12.0, 0.3 },
        // No reduction: unity everywhere.
        { 48000.0, 6500.0f,   0.0f, 6500.0,   0.0,  1e-6 },
        { 48000.0, 6500.0f,   0.0f, 20000.0,  0.0,  1e-6 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.fs) + " Hz, corner " + juce::String (row.corner) + ", cut "
                      + juce::String (row.reduction) + ", probe " + juce::String (row.probeHz));
        Biquad shelf;
        designHighShelf (shelf, row.fs, row.corner, row.reduction);
        EXPECT_NEAR (measuredGainDb (shelf, row.fs, row.probeHz), row.expectedDb, row.tolerance);
    }

    // A design writes coefficients only.
    Biquad f;
    f.z1 = 0.25;
    f.z2 = -0.5;
    designHighShelf (f, 48000.0, 6500.0f, 6.0f);
    designHighPass (f, 48000.0, 5000.0, 0.707);
    EXPECT_EQ (f.z1, 0.25);
    EXPECT_EQ (f.z2, -0.5);
}

TEST (SignalPath, DetectorHighPassResponse)
{
    struct Row { double fs; double cutoff; double probeHz; double expectedDb; double tolerance; };
    const Row rows[] = {
        { 48000.0, 5525.0,  5525.0,  -3.01, 0.02 },   // Butterworth: -3 dB at the cutoff
        { 44100.0, 2550.0,  2550.0,  -3.01, 0.02 },
        { 48000.0, 5525.0,  552.5,   -40.0, 1.0 },    // 12 dB per octave below
        { 48000.0, 5525.0,  23900.0,  0.0,  0.02 },   // passes far above
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.cutoff) + " Hz at " + juce::String (row.fs));
        Biquad hp;
        designHighPass (hp, row.fs, row.cutoff, 0.707);
        EXPECT_NEAR (measuredGainDb (hp, row.fs, row.probeHz), row.expectedDb, row.tolerance);
    }
}

TEST (SignalPath, EnvelopeAttackAndReleaseTimes)
{
    for (double fs : { 44100.0, 48000.0 })
    {
        SCOPED_TRACE (fs);
        SibilanceCore core;
        core.prepare (fs, 1);   // detector left as designed by default: a pass-through

        // Attack: a step from silence to 1 reaches 1 - 1/e after 2 ms.
        const int attackSamples = (int) std::lround (fs * 0.002 * 3.0);   // three time constants
        std::vector<float> ones ((size_t) attackSamples, 1.0f);
        float* ch[] = { ones.data() };
        core.process (ch, 1, attackSamples, false);
        const double expectedAttack = 1.0 - std::exp (-attackSamples / (fs * 0.002));
        EXPECT_NEAR (core.envelope, expectedAttack, 2e-4);

        // Release: silence lets it fall by 1/e every 40 ms.
        const float start = core.envelope;
        const int releaseSamples = (int) std::lround (fs * 0.04);
        std::vector<float> zeros ((size_t) releaseSamples, 0.0f);
        ch[0] = zeros.data();
        core.process (ch, 1, releaseSamples, false);
        EXPECT_NEAR (core.envelope / start, std::exp (-1.0), 2e-4);

        // The coefficients themselves (one step per sample).
        EXPECT_NEAR (std::pow ((double) core.attackCoeff, fs * 0.002), std::exp (-1.0), 1e-4);
        EXPECT_NEAR (std::pow ((double) core.releaseCoeff, fs * 0.04), std::exp (-1.0), 1e-4);
    }

    SibilanceCore at48, at44;
    at48.prepare (48000.0, 2);
    at44.prepare (44100.0, 2);
    EXPECT_NEAR (at48.attackCoeff, 0.989637f, 2e-6f);
    EXPECT_NEAR (at48.releaseCoeff, 0.999479f, 2e-6f);
    EXPECT_NEAR (at44.attackCoeff, 0.988726f, 2e-6f);
    EXPECT_NEAR (at44.releaseCoeff, 0.999433f, 2e-6f);
}

TEST (SignalPath, GainComputerStepsEvery32Samples)
{
    struct Row { float levelAboveThreshold; float range; std::vector<float> afterTicks; };
    const Row rows[] = {
        { 10.0f, 18.0f, { 5.0f, 7.5f, 8.75f, 9.375f } },
        { 10.0f, 10.0f, { 5.0f, 7.5f, 8.75f, 9.375f } },
        { 20.0f, 10.0f, { 5.0f, 7.5f, 8.75f, 9.375f } },   // capped by the range
        { 4.0f,  10.0f, { 2.0f, 3.0f, 3.5f, 3.75f } },
        { -5.0f, 10.0f, { 0.0f, 0.0f, 0.0f, 0.0f } },      // below threshold: nothing
        { 10.0f, 0.0f,  { 0.0f, 0.0f, 0.0f, 0.0f } },      // no range: nothing
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.levelAboveThreshold) + " dB over, range " + juce::String (row.range));
        PinnedCore pc (-30.0f, row.range);
        pc.pinLevelDb (-30.0f + row.levelAboveThreshold);

        // The first sample after preparation ticks; then every 32nd sample.
        pc.run (1);
        EXPECT_NEAR (pc.core.meterGainReductionDb, row.afterTicks[0], 1e-3f);
        for (size_t t = 1; t < row.afterTicks.size(); ++t)
        {
            pc.run (31);
            EXPECT_NEAR (pc.core.meterGainReductionDb, row.afterTicks[t - 1], 1e-3f) << "no tick before 32 samples";
            pc.run (1);
            EXPECT_NEAR (pc.core.meterGainReductionDb, row.afterTicks[t], 1e-3f) << "tick " << t;
        }
        EXPECT_GE (pc.core.gainReductionDb, 0.0f);
    }
}

TEST (SignalPath, ReductionGrowsFastAndShrinksSlowly)
{
    PinnedCore pc (-30.0f, 10.0f);
    pc.pinLevelDb (0.0f);       // 30 dB over: target is the range, 10 dB
    pc.run (1 + 32 * 40);
    EXPECT_NEAR (pc.core.gainReductionDb, 10.0f, 1e-3f);

    // The level drops below the threshold: 15 % of the distance per tick.
    pc.pinLevelDb (-80.0f);
    pc.run (32);
    EXPECT_NEAR (pc.core.gainReductionDb, 8.5f, 1e-3f);
    pc.run (32);
    EXPECT_NEAR (pc.core.gainReductionDb, 7.225f, 1e-3f);

    // Back above: half the distance per tick.
    pc.pinLevelDb (0.0f);
    pc.run (32);
    EXPECT_NEAR (pc.core.gainReductionDb, 7.225f + (10.0f - 7.225f) * 0.5f, 1e-3f);

    // Lowering the range below the reduction also moves at the slow rate.
    pc.run (32 * 40);
    pc.core.setParameters (6500.0f, -30.0f, 4.0f);
    pc.run (32);
    EXPECT_NEAR (pc.core.gainReductionDb, 10.0f + (4.0f - 10.0f) * 0.15f, 1e-3f);
}

TEST (SignalPath, SibilantBandIsCutAndTheRestPasses)
{
    // A loud 16 kHz tone over a 150 Hz tone. The detector hears only the high
    // tone, so the reduction climbs to the range, and the shelf at "freq"
    // (3 kHz) cuts the high tone by about the range while the low one passes.
    HalvoProcessor p;
    setPlain (p, "freq", 3000.0f);
    setPlain (p, "threshold", -40.0f);
    setPlain (p, "range", 10.0f);
    p.prepareToPlay (48000.0, 512);

    const auto in = add (sine (2, 48000, 16000.0, 48000.0, 0.5f), sine (2, 48000, 150.0, 48000.0, 0.5f));
    const auto out = run (p, in);

    for (size_t c = 0; c < 2; ++c)
    {
        EXPECT_NEAR (toDb (amplitudeAt (out[c], 24000, 16000.0, 48000.0) / 0.5), -10.0, 0.6);
        EXPECT_NEAR (toDb (amplitudeAt (out[c], 24000, 150.0, 48000.0) / 0.5), 0.0, 0.05);
    }
    EXPECT_NEAR (p.levels.gainReductionDb().load(), 10.0f, 1e-3f);

    // The same level at 150 Hz alone is not detected at all.
    HalvoProcessor low;
    setPlain (low, "threshold", -40.0f);
    low.prepareToPlay (48000.0, 512);
    const auto lowIn = sine (2, 48000, 150.0, 48000.0, 0.9f);
    const auto lowOut = run (low, lowIn);
    EXPECT_LT (low.levels.gainReductionDb().load(), 0.01f);
    EXPECT_NEAR (toDb (amplitudeAt (lowOut[0], 24000, 150.0, 48000.0) / 0.9), 0.0, 0.01);
}

TEST (SignalPath, ListenIsEachChannelThroughItsOwnHighPass)
{
    HalvoProcessor p;
    setPlain (p, "freq", 8000.0f);
    setPlain (p, "threshold", -50.0f);
    setPlain (p, "listen", 1.0f);
    p.prepareToPlay (48000.0, 256);

    auto in = noise (2, 4000, 0.5f, 7);
    for (auto& v : in[1])
        v *= 0.1f;                       // a different signal on each channel
    const auto out = run (p, in, 256);

    for (size_t c = 0; c < 2; ++c)
    {
        SCOPED_TRACE (c);
        Biquad hp;
        designHighPass (hp, 48000.0, (double) plain (p, "freq") * 0.85, 0.707);
        for (size_t i = 0; i < in[c].size(); ++i)
            ASSERT_EQ (out[c][i], (float) hp.processSample (in[c][i])) << "sample " << i;
    }

    // The gain computer keeps running, and the readout shows its reduction.
    EXPECT_GT (p.core.gainReductionDb, 1.0f);
    EXPECT_EQ (p.levels.gainReductionDb().load(), p.core.meterGainReductionDb);

    // Measured: the listen band is 3 dB down at 0.85 x "freq" and gone low down.
    HalvoProcessor q;
    setPlain (q, "freq", 8000.0f);
    setPlain (q, "listen", 1.0f);
    q.prepareToPlay (48000.0, 512);
    const auto atCutoff = run (q, sine (1 + 1, 48000, 6800.0, 48000.0, 0.25f));
    EXPECT_NEAR (toDb (amplitudeAt (atCutoff[0], 24000, 6800.0, 48000.0) / 0.25), -3.01, 0.05);
    q.prepareToPlay (48000.0, 512);
    const auto lowDown = run (q, sine (2, 48000, 200.0, 48000.0, 0.25f));
    EXPECT_LT (toDb (amplitudeAt (lowDown[0], 24000, 200.0, 48000.0) / 0.25), -60.0);
}

TEST (SignalPath, BypassPassesAudioUntouchedAndFreezesTheCore)
{
    HalvoProcessor p, twin;
    for (auto* x : { &p, &twin })
    {
        setPlain (*x, "freq", 6000.0f);
        setPlain (*x, "threshold", -45.0f);
        x->prepareToPlay (48000.0, 512);
    }

    const auto sibilant = add (sine (2, 3000, 9000.0, 48000.0, 0.4f), noise (2, 3000, 0.05f, 3));
    run (p, sibilant, 500);
    run (twin, sibilant, 500);
    ASSERT_GT (p.levels.gainReductionDb().load(), 1.0f);

    const SibilanceCore before = p.core;
    setPlain (p, "bypass", 1.0f);
    setPlain (p, "freq", 9000.0f);   // ignored while bypassed
    const auto bypassIn = noise (2, 700, 0.8f, 11);
    const auto bypassOut = run (p, bypassIn, 700);

    EXPECT_EQ (bypassOut, bypassIn);
    EXPECT_EQ (p.levels.inputLevel().load(), peak (bypassIn, 0, 700));
    EXPECT_EQ (p.levels.outputLevel().load(), p.levels.inputLevel().load());
    EXPECT_EQ (p.levels.gainReductionDb().load(), 0.0f);
    EXPECT_TRUE (sameState (before, p.core)) << "core moved while bypassed";

    // Bypass off: the path continues from where it stopped, as if the bypassed
    // block had never come.
    setPlain (p, "bypass", 0.0f);
    setPlain (p, "freq", 6000.0f);
    const auto more = add (sine (2, 2000, 9000.0, 48000.0, 0.4f), noise (2, 2000, 0.05f, 5));
    EXPECT_EQ (run (p, more, 128), run (twin, more, 128));
    EXPECT_EQ (p.levels.gainReductionDb().load(), twin.levels.gainReductionDb().load());
}

TEST (SignalPath, MonoAndStereo)
{
    const auto x = add (sine (1, 6000, 7000.0, 44100.0, 0.3f), noise (1, 6000, 0.2f, 21));

    HalvoProcessor mono;
    setLayout (mono, juce::AudioChannelSet::mono());
    mono.prepareToPlay (44100.0, 512);
    EXPECT_EQ (mono.core.numChannels, 1u);
    const auto monoOut = run (mono, x);
    EXPECT_GT (mono.levels.gainReductionDb().load(), 1.0f);

    // Stereo with the same signal on both sides: the detector hears their mean,
    // which is the signal itself, so each side matches the mono output.
    HalvoProcessor stereo;
    stereo.prepareToPlay (44100.0, 512);
    EXPECT_EQ (stereo.core.numChannels, 2u);
    const auto stereoOut = run (stereo, Signal { x[0], x[0] });
    EXPECT_EQ (stereoOut[0], monoOut[0]);
    EXPECT_EQ (stereoOut[1], monoOut[0]);

    // Opposite signals cancel in the detector: nothing is reduced.
    HalvoProcessor opposite;
    opposite.prepareToPlay (44100.0, 512);
    Signal inverted { x[0], x[0] };
    for (auto& v : inverted[1])
        v = -v;
    const auto oppositeOut = run (opposite, inverted);
    EXPECT_EQ (opposite.levels.gainReductionDb().load(), 0.0f);
    for (size_t i = 0; i < x[0].size(); ++i)
        ASSERT_NEAR (oppositeOut[0][i], x[0][i], 1e-6f);

    // Each channel keeps its own shelf state: a silent side stays silent.
    HalvoProcessor oneSided;
    oneSided.prepareToPlay (44100.0, 512);
    const auto oneSidedOut = run (oneSided, Signal { x[0], std::vector<float> (x[0].size(), 0.0f) });
    EXPECT_GT (oneSided.levels.gainReductionDb().load(), 0.5f);
    EXPECT_EQ (oneSidedOut[1], std::vector<float> (x[0].size(), 0.0f));

    // The layout shrinks to mono without a new preparation: only the channel
    // present is summed and filtered, exactly as in a processor prepared mono.
    setLayout (stereo, juce::AudioChannelSet::mono());
    stereo.prepareToPlay (44100.0, 512);
    setLayout (stereo, juce::AudioChannelSet::stereo());
    stereo.prepareToPlay (44100.0, 512);
    setLayout (stereo, juce::AudioChannelSet::mono());
    EXPECT_EQ (stereo.core.numChannels, 2u);
    EXPECT_EQ (run (stereo, x), monoOut);
}

TEST (SignalPath, BlockSizesDoNotChangeTheOutput)
{
    const auto in = add (sine (2, 5000, 8000.0, 48000.0, 0.3f), noise (2, 5000, 0.3f, 99));

    HalvoProcessor whole;
    whole.prepareToPlay (48000.0, 5000);
    const auto reference = run (whole, in, 5000);

    const std::vector<std::vector<int>> schedules = {
        { 1 },
        { 0, 1, 31, 0, 32, 33, 7, 64, 1, 500 },
        { 13, 0, 0, 100 },
        { 31, 33 },
    };

    for (const auto& schedule : schedules)
    {
        HalvoProcessor chunked;
        chunked.prepareToPlay (48000.0, 512);
        EXPECT_EQ (run (chunked, in, schedule), reference);
        EXPECT_EQ (chunked.core.controlCounter, whole.core.controlCounter);
        EXPECT_EQ (chunked.levels.gainReductionDb().load(), whole.levels.gainReductionDb().load());
    }
}

TEST (SignalPath, EmptyBlock)
{
    HalvoProcessor p;
    p.prepareToPlay (48000.0, 512);
    run (p, add (sine (2, 1000, 9000.0, 48000.0, 0.5f), noise (2, 1000, 0.1f, 1)));
    const float gr = p.core.meterGainReductionDb;
    ASSERT_GT (gr, 0.0f);

    setPlain (p, "freq", 9000.0f);
    const SibilanceCore before = p.core;

    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    p.processBlock (empty, midi);

    EXPECT_EQ (p.levels.inputLevel().load(), 0.0f);
    EXPECT_EQ (p.levels.outputLevel().load(), 0.0f);
    EXPECT_EQ (p.levels.gainReductionDb().load(), gr);
    EXPECT_EQ (p.core.freqHz, 9000.0f) << "parameters are taken even for an empty block";
    EXPECT_EQ (p.core.envelope, before.envelope);
    EXPECT_EQ (p.core.controlCounter, before.controlCounter);
    EXPECT_EQ (p.core.gainReductionDb, before.gainReductionDb);

    setPlain (p, "bypass", 1.0f);
    p.processBlock (empty, midi);
    EXPECT_EQ (p.levels.gainReductionDb().load(), 0.0f);
}

TEST (SignalPath, ReadoutsArePeaksBeforeAndAfter)
{
    HalvoProcessor p;
    setPlain (p, "threshold", -50.0f);
    setPlain (p, "range", 18.0f);
    p.prepareToPlay (48000.0, 1024);

    auto in = sine (2, 4096, 12000.0, 48000.0, 0.25f);
    in[1][100] = -0.9f;                  // the peak is on the right, negative
    const auto out = run (p, in, 4096);

    EXPECT_EQ (p.levels.inputLevel().load(), 0.9f);
    EXPECT_EQ (p.levels.outputLevel().load(), peak (out, 0, 4096));
    EXPECT_LT (p.levels.outputLevel().load(), p.levels.inputLevel().load());
    EXPECT_EQ (p.levels.gainReductionDb().load(), p.core.meterGainReductionDb);
}

TEST (SignalPath, SilenceDecaysWithoutDenormals)
{
    HalvoProcessor p;
    p.prepareToPlay (48000.0, 512);
    run (p, add (sine (2, 4800, 9000.0, 48000.0, 0.9f), noise (2, 4800, 0.5f, 4)));
    ASSERT_GT (p.core.gainReductionDb, 1.0f);

    const auto out = run (p, Signal (2, std::vector<float> (48000 * 5, 0.0f)));

    for (const auto& ch : out)
        for (float v : ch)
            ASSERT_TRUE (std::isfinite (v) && std::fpclassify (v) != FP_SUBNORMAL) << v;

    // The envelope is flushed to zero once it leaves the normal range. The
    // reduction shrinks by 0.85 per tick until its step flushes to zero,
    // which leaves it at a tiny normal value.
    const auto& c = p.core;
    EXPECT_EQ (c.envelope, 0.0f);
    EXPECT_LT (c.gainReductionDb, 1e-30f);
    EXPECT_NE (std::fpclassify (c.gainReductionDb), FP_SUBNORMAL);
    EXPECT_EQ (p.levels.gainReductionDb().load(), c.gainReductionDb);
    EXPECT_EQ (p.levels.outputLevel().load(), 0.0f);
    for (const Biquad* f : { &c.detector, &c.shelf[0], &c.shelf[1] })
    {
        EXPECT_EQ (std::fpclassify (f->z1) == FP_SUBNORMAL || std::fpclassify (f->z2) == FP_SUBNORMAL, false);
        EXPECT_TRUE (std::isfinite (f->z1) && std::isfinite (f->z2));
    }
}

TEST (SignalPath, RepreparingAtANewRateStartsAfresh)
{
    const auto first = add (sine (2, 3000, 9000.0, 48000.0, 0.6f), noise (2, 3000, 0.2f, 8));
    const auto second = add (sine (2, 3000, 7000.0, 44100.0, 0.4f), noise (2, 3000, 0.2f, 9));

    HalvoProcessor p;
    p.prepareToPlay (48000.0, 512);
    run (p, first);
    const float grBefore = p.levels.gainReductionDb().load();
    ASSERT_GT (grBefore, 0.0f);

    p.prepareToPlay (44100.0, 512);
    EXPECT_EQ (p.core.sampleRate, 44100.0);
    EXPECT_EQ (p.core.envelope, 1e-6f);
    EXPECT_EQ (p.core.gainReductionDb, 0.0f);
    EXPECT_EQ (p.core.controlCounter, 0);
    EXPECT_EQ (p.levels.gainReductionDb().load(), grBefore) << "readouts wait for the next block";

    HalvoProcessor fresh;
    fresh.prepareToPlay (44100.0, 512);
    EXPECT_EQ (fresh.core.attackCoeff, p.core.attackCoeff);
    EXPECT_EQ (fresh.core.releaseCoeff, p.core.releaseCoeff);
    EXPECT_EQ (run (p, second, 300), run (fresh, second, 300));
}

TEST (SignalPath, SwitchingListenFreezesTheSectionsNotInUse)
{
    HalvoProcessor p;
    setPlain (p, "threshold", -50.0f);
    p.prepareToPlay (48000.0, 256);
    const auto in = add (sine (2, 3000, 9000.0, 48000.0, 0.4f), noise (2, 3000, 0.1f, 31));
    run (p, in, 256);

    // Listen on: the shelves keep their state while the ticks keep their
    // coefficients current; the listen sections run.
    const SibilanceCore shelfMode = p.core;
    setPlain (p, "listen", 1.0f);
    setPlain (p, "range", 4.0f);                    // the reduction must move
    run (p, noise (2, 700, 0.5f, 32), 700);
    for (size_t j = 0; j < 2; ++j)
    {
        EXPECT_EQ (p.core.shelf[j].z1, shelfMode.shelf[j].z1);
        EXPECT_EQ (p.core.shelf[j].z2, shelfMode.shelf[j].z2);
        EXPECT_NE (p.core.shelf[j].b0, shelfMode.shelf[j].b0) << "ticks redesign the shelves";
        EXPECT_NE (p.core.listenFilter[j].z1, shelfMode.listenFilter[j].z1);
    }

    // Listen off: now the listen sections hold still.
    const SibilanceCore listenMode = p.core;
    setPlain (p, "listen", 0.0f);
    run (p, noise (2, 700, 0.5f, 33), 700);
    for (size_t j = 0; j < 2; ++j)
    {
        EXPECT_EQ (p.core.listenFilter[j].z1, listenMode.listenFilter[j].z1);
        EXPECT_EQ (p.core.listenFilter[j].z2, listenMode.listenFilter[j].z2);
        EXPECT_NE (p.core.shelf[j].z1, listenMode.shelf[j].z1);
    }
}
