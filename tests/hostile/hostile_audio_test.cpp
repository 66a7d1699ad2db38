// Hostile audio through HalvoProcessor: non-finite input, full-scale squares,
// DC, denormal-level noise, and ten minutes of randomly automated audio.
#include <gtest/gtest.h>

#include "processor/HalvoProcessor.h"

#include <cmath>
#include <limits>
#include <random>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

struct Rig
{
    explicit Rig (int channels = 2)
    {
        juce::AudioProcessor::BusesLayout layout;
        const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        p.setBusesLayout (layout);
        p.setRateAndBufferSizeDetails (rate, blockSize);
        p.prepareToPlay (rate, blockSize);
        buffer.setSize (channels, blockSize);
    }

    void set (const juce::String& id, float plain)
    {
        auto* param = p.parameters.getParameter (id);
        param->setValueNotifyingHost (param->convertTo0to1 (plain));
    }

    // Fills the block from `sample (channel, index)` and processes it.
    template <typename Fn>
    void process (Fn&& sample, int numSamples = blockSize)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (ch, i, sample (ch, counter + i));
        counter += numSamples;
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), numSamples);
        p.processBlock (block, midi);
        lastSamples = numSamples;
    }

    bool outputFinite() const
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < lastSamples; ++i)
                if (! std::isfinite (buffer.getSample (ch, i)))
                    return false;
        return true;
    }

    bool readoutsFinite() const
    {
        const auto gr = p.levels.gainReductionDb().load();
        return std::isfinite (p.levels.inputLevel().load()) && std::isfinite (p.levels.outputLevel().load())
               && std::isfinite (gr) && gr >= 0.0f && gr <= 18.0f;
    }

    HalvoProcessor p;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    int counter = 0, lastSamples = 0;
};

// A loud sibilant: a 7 kHz tone well above the default threshold.
float sibilant (int, int n) { return 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 7000.0 * n / rate); }
} // namespace

// Finite but extreme input: the output stays finite and the readouts sane.
TEST (HostileAudio, ExtremeFiniteInputGivesFiniteOutput)
{
    const float tiny = std::numeric_limits<float>::denorm_min() * 1000.0f;
    struct Case
    {
        const char* name;
        std::function<float (int, int)> signal;
    };
    const Case cases[] = {
        { "full-scale square 6 kHz", [] (int, int n) { return (n / 4) % 2 == 0 ? 1.0f : -1.0f; } },
        { "full-scale square 50 Hz", [] (int, int n) { return (n / 480) % 2 == 0 ? 1.0f : -1.0f; } },
        { "positive DC", [] (int, int) { return 1.0f; } },
        { "negative DC", [] (int, int) { return -1.0f; } },
        { "denormal-level noise", [tiny] (int ch, int n) { return ((n * 7 + ch * 3) % 5 - 2) * tiny; } },
        { "far above full scale", [] (int ch, int n) { return (ch + n) % 2 == 0 ? 1.0e30f : -1.0e30f; } },
    };

    for (const auto& c : cases)
        for (const bool listen : { false, true })
        {
            Rig rig;
            rig.set ("listen", listen ? 1.0f : 0.0f);
            for (int b = 0; b < 40; ++b)
            {
                rig.process (c.signal);
                ASSERT_TRUE (rig.outputFinite()) << c.name << (listen ? " (listen)" : "") << ", block " << b;
                ASSERT_TRUE (rig.readoutsFinite()) << c.name << (listen ? " (listen)" : "") << ", block " << b;
            }
        }
}

// One block with a NaN or an infinity in it must not poison the plug-in: from
// the next block of finite input on, the output is finite again and the
// de-esser works (it reduces a loud sibilant), in both channel counts and in
// shelf and listen mode, without the host having to re-prepare it.
TEST (HostileAudio, RecoversFromNonFiniteInputAtTheNextBlock)
{
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity() };

    for (const float value : bad)
        for (const int channels : { 1, 2 })
            for (const bool listen : { false, true })
            {
                const auto where = juce::String ("input ") + juce::String (value) + ", " + juce::String (channels)
                                   + " channel(s)" + (listen ? ", listen" : "");
                Rig rig (channels);
                rig.set ("listen", listen ? 1.0f : 0.0f);
                for (int b = 0; b < 10; ++b)
                    rig.process (sibilant);

                // One poisoned sample in channel 0, mid-block.
                rig.process ([value] (int ch, int n) { return ch == 0 && n % blockSize == 100 ? value : sibilant (ch, n); });

                rig.process (sibilant);
                EXPECT_TRUE (rig.outputFinite()) << where << ": first block after";

                for (int b = 0; b < 20; ++b)
                {
                    rig.process (sibilant);
                    ASSERT_TRUE (rig.outputFinite()) << where << ", block " << b;
                    ASSERT_TRUE (rig.readoutsFinite()) << where << ", block " << b;
                }
                EXPECT_GT (rig.p.levels.gainReductionDb().load(), 1.0f) << where << ": the de-esser stopped working";
            }
}

// Ten minutes at 48 kHz, stereo, in blocks of random size, with every
// parameter automated at random and the input switching between noise,
// sibilant tones, full-scale squares, DC and silence.
TEST (HostileAudio, TenMinutesOfRandomAutomation)
{
    Rig rig;
    std::mt19937 rng (7);
    const int total = (int) rate * 600;
    int kind = 0;
    float amplitude = 0.5f;
    int done = 0, blocks = 0;

    while (done < total)
    {
        if (rng() % 8 == 0)
        {
            auto* param = rig.p.getParameters()[(int) (rng() % 5)];
            param->setValueNotifyingHost (param->isBoolean() ? (float) (rng() % 2) : (float) (rng() % 1001) / 1000.0f);
        }
        if (rng() % 50 == 0)
        {
            kind = (int) (rng() % 5);
            amplitude = (float) (rng() % 1001) / 1000.0f;
        }

        const int n = std::min (total - done, (int) (rng() % (blockSize + 1)));
        unsigned noise = rng();
        rig.process ([&] (int, int i) {
            switch (kind)
            {
                case 0: noise = noise * 1664525u + 1013904223u; return amplitude * ((float) (noise >> 9) / 4194304.0f - 1.0f);
                case 1: return amplitude * sibilant (0, i) * 2.0f;
                case 2: return (i / 5) % 2 == 0 ? amplitude : -amplitude;
                case 3: return amplitude;
                default: return 0.0f;
            }
        }, n);
        done += n;
        ++blocks;

        ASSERT_TRUE (rig.outputFinite()) << "block " << blocks;
        ASSERT_TRUE (rig.readoutsFinite()) << "block " << blocks;
    }
    EXPECT_EQ (done, total);
}
