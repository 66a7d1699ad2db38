// HalvoProcessor::processBlock must produce exactly what the de-esser's steps,
// done one at a time in the plainest way, produce: every output sample, the
// three readouts, the envelope, the gain reduction, the control counter and
// every coefficient and state value of every filter section, compared bit for
// bit after every block. Float outputs alone could hide a reordered double
// addition inside a filter state, so the states are compared too.

#include <gtest/gtest.h>

#include "processor/HalvoProcessor.h"
#include "processor_test_util.h"
#include "reference/PlainDeEsser.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// The reference: each step written out literally, no shortcuts, nothing taken
// from processor/.
using halvo_reference::PlainDeEsser;
using halvo_reference::PlainSection;
using halvo_test::bitsOf;

// ---------------------------------------------------------------------------
// Test signals, deterministic.

struct Rng
{
    std::uint32_t s;
    explicit Rng (std::uint32_t seed) : s (seed) {}
    std::uint32_t next()
    {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
    float uniform() { return (float) ((double) next() / 2147483648.0 - 1.0); } // [-1, 1)
    int below (int n) { return (int) (next() % (std::uint32_t) n); }
};

// One channel: speech-like bursts, loud noise (far above threshold + range),
// a log sweep, noise hovering around the threshold, denormal-level noise and a
// silence long enough for the envelope to decay out of the normal float range.
std::vector<float> makeProgramme (int channel, double fs)
{
    std::vector<float> x;
    Rng rng (1234u + 77u * (std::uint32_t) channel);
    double phase = 0.0, hp = 0.0;
    for (int i = 0; i < 24000; ++i) // voiced tone with sibilant bursts
    {
        phase += 2.0 * M_PI * (140.0 + 30.0 * std::sin (i * 1.0e-4)) / fs;
        double v = 0.0;
        for (int k = 1; k <= 12; ++k)
            v += std::sin (k * phase) / k;
        const double n = rng.uniform();
        const double bright = n - hp; // crude high-pass of the noise
        hp = n;
        const bool burst = (i / 3000) % 2 == 1;
        x.push_back ((float) (0.1 * v + (burst ? 0.3 * bright * std::sin (M_PI * (i % 3000) / 3000.0) : 0.0)));
    }
    for (int i = 0; i < 12000; ++i) // loud noise
        x.push_back (0.9f * rng.uniform());
    for (int i = 0; i < 20000; ++i) // log sweep 50 Hz .. 20 kHz
    {
        const double t = i / 20000.0;
        phase += 2.0 * M_PI * 50.0 * std::pow (400.0, t) / fs;
        x.push_back ((float) (0.5 * std::sin (phase + channel)));
    }
    for (int i = 0; i < 16000; ++i) // noise around the default threshold
        x.push_back (0.05f * (1.0f + 0.5f * (float) std::sin (i * 5.0e-4)) * rng.uniform());
    for (int i = 0; i < 2000; ++i) // subnormal samples
        x.push_back (1.0e-39f * rng.uniform());
    x.insert (x.end(), 175000, 0.0f); // silence
    for (int i = 0; i < 3000; ++i) // and sound again
        x.push_back (0.7f * rng.uniform());
    return x;
}

// ---------------------------------------------------------------------------


template <typename T>
void compareValue (std::ostringstream& out, const char* what, T actual, T expected)
{
    if (bitsOf (actual) != bitsOf (expected))
        out << what << ": " << actual << " vs " << expected << "; ";
}

void compareSection (std::ostringstream& out, const std::string& name, const Biquad& a, const PlainSection& e)
{
    const double av[] = { a.b0, a.b1, a.b2, a.a1, a.a2, a.z1, a.z2 };
    const double ev[] = { e.b0, e.b1, e.b2, e.a1, e.a2, e.z1, e.z2 };
    const char* fields[] = { "b0", "b1", "b2", "a1", "a2", "z1", "z2" };
    for (int k = 0; k < 7; ++k)
        compareValue (out, (name + "." + fields[k]).c_str(), av[k], ev[k]);
}

// Empty when the processor and the reference agree in every bit.
std::string differences (const HalvoProcessor& p, const juce::AudioBuffer<float>& buffer, const PlainDeEsser& r,
                         const std::vector<std::vector<float>>& refChannels, int n)
{
    std::ostringstream out;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < n; ++i)
            if (bitsOf (buffer.getSample (c, i)) != bitsOf (refChannels[(size_t) c][(size_t) i]))
            {
                out << "sample " << i << " of channel " << c << ": " << buffer.getSample (c, i) << " vs "
                    << refChannels[(size_t) c][(size_t) i] << "; ";
                c = buffer.getNumChannels();
                break;
            }
    compareValue (out, "inputLevel", p.levels.inputLevel().load(), r.inputLevel);
    compareValue (out, "outputLevel", p.levels.outputLevel().load(), r.outputLevel);
    compareValue (out, "gainReduction readout", p.levels.gainReductionDb().load(), r.gainReadout);
    const auto& core = p.core;
    compareValue (out, "envelope", core.envelope, r.envelope);
    compareValue (out, "gainReductionDb", core.gainReductionDb, r.gainReductionDb);
    compareValue (out, "meterGainReductionDb", core.meterGainReductionDb, r.meterGainReductionDb);
    compareValue (out, "freqHz", core.freqHz, r.freqHz);
    compareValue (out, "thresholdDb", core.thresholdDb, r.thresholdDb);
    compareValue (out, "rangeDb", core.rangeDb, r.rangeDb);
    if (core.controlCounter != r.controlCounter)
        out << "controlCounter: " << core.controlCounter << " vs " << r.controlCounter << "; ";
    compareSection (out, "detector", core.detector, r.detector);
    for (size_t j = 0; j < 2; ++j)
    {
        compareSection (out, "shelf[" + std::to_string (j) + "]", core.shelf[j], r.shelf[j]);
        compareSection (out, "listenFilter[" + std::to_string (j) + "]", core.listenFilter[j], r.listenFilter[j]);
    }
    return out.str();
}

void setLayout (HalvoProcessor& p, int channels)
{
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    ASSERT_TRUE (p.setBusesLayout (layout));
}

struct Case
{
    const char* name;
    int channels;
    int blockSize; // 0: sizes vary from block to block, 0 samples included
};

void PrintTo (const Case& c, std::ostream* os) { *os << c.name; }

class FastPathBitExact : public ::testing::TestWithParam<Case>
{
};

// Runs the whole programme through both, block by block, with parameter
// changes, listen and bypass switching between blocks, a restart at another
// sample rate early on, and (stereo) a stretch with the layout cut to mono
// without a new prepareToPlay.
TEST_P (FastPathBitExact, EveryBlockMatchesThePlainSteps)
{
    const Case c = GetParam();
    HalvoProcessor p;
    setLayout (p, c.channels);
    PlainDeEsser ref;
    double fs = 48000.0;
    p.prepareToPlay (fs, 4096);
    ref.prepare (fs, c.channels);

    std::vector<std::vector<float>> programme;
    for (int ch = 0; ch < c.channels; ++ch)
        programme.push_back (makeProgramme (ch, fs));
    const int total = (int) programme[0].size();

    auto& params = p.parameters;
    auto* freq = params.getParameter ("freq");
    auto* threshold = params.getParameter ("threshold");
    auto* range = params.getParameter ("range");
    auto* listen = params.getParameter ("listen");
    auto* bypass = params.getParameter ("bypass");

    Rng events (99u + (std::uint32_t) c.blockSize);
    juce::MidiBuffer midi;
    int block = 0, layoutChannels = c.channels, nextEvent = 0;
    bool restarted = false, narrowed = false, widened = false, sawSilentPath = false, sawFullRange = false;

    for (int pos = 0; pos < total; ++block)
    {
        int n = c.blockSize > 0 ? c.blockSize : (events.below (4) == 0 ? events.below (8) : events.below (1500));
        n = std::min (n, total - pos);

        // Between blocks: the user turns a knob or flips a switch, on average
        // every 1500 samples whatever the block size. Bypass stays on only
        // until the next change.
        if (pos >= nextEvent)
        {
            nextEvent = pos + events.below (3000);
            const int kind = events.below (10);
            const float to = (float) events.below (1001) / 1000.0f;
            if (bypass->getValue() > 0.5f || kind == 9)
                bypass->setValueNotifyingHost (bypass->getValue() > 0.5f ? 0.0f : 1.0f);
            else if (kind < 3)
                freq->setValueNotifyingHost (to);
            else if (kind < 6)
                threshold->setValueNotifyingHost (to);
            else if (kind < 8)
                range->setValueNotifyingHost (events.below (4) == 0 ? 0.0f : to);
            else
                listen->setValueNotifyingHost (listen->getValue() > 0.5f ? 0.0f : 1.0f);
        }

        if (! restarted && pos >= total / 8)
        {
            restarted = true;
            fs = 44100.0;
            p.prepareToPlay (fs, 4096);
            ref.prepare (fs, layoutChannels);
        }
        if (c.channels == 2 && ! narrowed && pos >= total / 5)
        {
            narrowed = true; // outputs drop to one while the path still counts two
            setLayout (p, 1);
            layoutChannels = 1;
        }
        if (narrowed && ! widened && pos >= total / 3)
        {
            widened = true;
            setLayout (p, 2);
            layoutChannels = 2;
        }

        juce::AudioBuffer<float> buffer (layoutChannels, n);
        std::vector<std::vector<float>> refChannels ((size_t) layoutChannels);
        for (int ch = 0; ch < layoutChannels; ++ch)
        {
            const auto& src = programme[(size_t) std::min (ch, c.channels - 1)];
            buffer.copyFrom (ch, 0, src.data() + pos, n);
            refChannels[(size_t) ch].assign (src.begin() + pos, src.begin() + pos + n);
        }

        float* refPointers[2] = {};
        for (int ch = 0; ch < layoutChannels; ++ch)
            refPointers[ch] = refChannels[(size_t) ch].data();

        auto raw = [&params] (const char* id) { return params.getRawParameterValue (id)->load(); };
        p.processBlock (buffer, midi);
        ref.processBlockWithReadouts (refPointers, layoutChannels, n, raw ("freq"), raw ("threshold"), raw ("range"),
                                      raw ("listen") > 0.5f, raw ("bypass") > 0.5f);

        const auto diff = differences (p, buffer, ref, refChannels, n);
        ASSERT_EQ (diff, "") << "block " << block << " at sample " << pos << " (" << n << " samples)";
        pos += n;
        sawSilentPath = sawSilentPath || (bitsOf (ref.envelope) == 0 && ref.gainReductionDb < 1.0e-30f);
        sawFullRange = sawFullRange || (ref.gainReductionDb > 0.0f && bitsOf (ref.gainReductionDb) == bitsOf (ref.rangeDb));
    }
    // The programme reached the extremes: an envelope decayed to zero with the
    // reduction gone (it stalls near 7e-38 dB, where 0.15 of it flushes to
    // zero), and a reduction settled exactly at the range.
    EXPECT_TRUE (restarted && (c.channels == 1 || widened));
    EXPECT_TRUE (sawSilentPath);
    EXPECT_TRUE (sawFullRange);
}

INSTANTIATE_TEST_SUITE_P (Blocks, FastPathBitExact,
                          ::testing::Values (Case { "stereo_1", 2, 1 }, Case { "stereo_7", 2, 7 },
                                             Case { "stereo_64", 2, 64 }, Case { "stereo_512", 2, 512 },
                                             Case { "stereo_4096", 2, 4096 }, Case { "stereo_varying", 2, 0 },
                                             Case { "mono_1", 1, 1 }, Case { "mono_7", 1, 7 },
                                             Case { "mono_64", 1, 64 }, Case { "mono_512", 1, 512 },
                                             Case { "mono_4096", 1, 4096 }, Case { "mono_varying", 1, 0 }),
                          [] (const ::testing::TestParamInfo<Case>& caseInfo) { return std::string (caseInfo.param.name); });
} // namespace
