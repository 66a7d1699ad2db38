// Audio through the real bundle: sibilance comes down, the rest passes, and
// both bypasses leave the signal untouched.

#include "HostTestSupport.h"

using namespace halvo;

TEST (Bypass, PluginBypassAndHostBypassLeaveTheSignalBitIdentical)
{
    const auto input = host::makeSibilantSignal (48000.0, 2, 1.5);

    struct Case
    {
        const char* name;
        bool pluginBypass;
        host::HostBypass hostBypass;
        int blockSize;
    };
    const Case cases[] = {
        { "plug-in bypass", true, host::HostBypass::off, 512 },
        { "plug-in bypass, odd blocks", true, host::HostBypass::off, 37 },
        { "host bypass", false, host::HostBypass::on, 512 },
        { "both", true, host::HostBypass::on, 64 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto plugin = test::loadFresh();
        ASSERT_NE (plugin, nullptr);
        // Settings that would cut hard if the de-esser ran.
        test::setPlain (*plugin, { { "threshold", -60.0 }, { "range", 18.0 }, { "bypass", c.pluginBypass ? 1.0 : 0.0 } });
        const auto output = test::render (*plugin, input, 48000.0, c.blockSize, c.hostBypass);
        EXPECT_TRUE (test::bitIdentical (input, output));
    }
}

namespace
{
// Level change (dB) of a steady sine through the plug-in, measured over its
// last 0.3 s, once the envelope and gain smoothing have settled.
struct ToneCase
{
    const char* name;
    double frequency;
    float amplitude;
    int channels;
    double sampleRate;
    int blockSize;
    std::vector<std::pair<const char*, double>> settings;
    double minChange, maxChange;
};

double toneChangeDb (const ToneCase& c)
{
    auto plugin = test::loadFresh();
    if (plugin == nullptr)
        return 1.0e9;
    for (const auto& [id, value] : c.settings)
        test::setPlain (*plugin, { { id, value } });

    const auto length = (int) (0.8 * c.sampleRate);
    const auto tail = length - (int) (0.3 * c.sampleRate);
    const auto input = host::makeSine (c.sampleRate, c.channels, length, c.frequency, c.amplitude);
    const auto output = test::render (*plugin, input, c.sampleRate, c.blockSize);
    return host::levelDb (output, tail) - host::levelDb (input, tail);
}
} // namespace

TEST (DeEssing, LoudHighToneIsCutWithinTheRangeAndLowTonePasses)
{
    const ToneCase cases[] = {
        // Defaults: 6.5 kHz, threshold -30 dB, range 10 dB. A loud 8 kHz tone
        // sits far above the threshold: cut, but never by more than the range.
        { "8 kHz at -6 dBFS, defaults", 8000.0, 0.5f, 2, 48000.0, 512, {}, -10.05, -4.0 },
        { "8 kHz, mono, 44.1 kHz, blocks of 100", 8000.0, 0.5f, 1, 44100.0, 100, {}, -10.05, -4.0 },
        { "8 kHz, 96 kHz, blocks of 1024", 8000.0, 0.5f, 2, 96000.0, 1024, {}, -10.05, -4.0 },
        { "8 kHz, range 18 dB", 8000.0, 0.5f, 2, 48000.0, 512, { { "range", 18.0 } }, -18.05, -10.0 },
        { "8 kHz, range 0 dB", 8000.0, 0.5f, 2, 48000.0, 512, { { "range", 0.0 } }, -0.05, 0.05 },
        { "8 kHz below a 0 dB threshold", 8000.0, 0.25f, 2, 48000.0, 512, { { "threshold", 0.0 } }, -0.1, 0.05 },
        // Below the band: passes unchanged within a fraction of a dB.
        { "300 Hz at -6 dBFS, defaults", 300.0, 0.5f, 2, 48000.0, 512, {}, -0.3, 0.3 },
        { "300 Hz, threshold -60, range 18", 300.0, 0.5f, 2, 48000.0, 512, { { "threshold", -60.0 }, { "range", 18.0 } }, -0.5, 0.3 },
        // Listen: only the detector band is heard, so the low tone nearly vanishes.
        { "300 Hz, listen", 300.0, 0.5f, 2, 48000.0, 512, { { "listen", 1.0 } }, -200.0, -20.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto change = toneChangeDb (c);
        EXPECT_GE (change, c.minChange);
        EXPECT_LE (change, c.maxChange);
    }
}

TEST (DeEssing, SibilantSignalHighBandComesDownAndTheRestStays)
{
    const double rate = 48000.0;
    const auto input = host::makeSibilantSignal (rate, 2, 3.0);
    auto plugin = test::loadFresh();
    ASSERT_NE (plugin, nullptr);
    const auto output = test::render (*plugin, input, rate, 512);

    const auto highChange = host::bandLevelDb (output, rate, 6500.0) - host::bandLevelDb (input, rate, 6500.0);
    const auto lowChange = host::bandLevelDb (output, rate, -2000.0) - host::bandLevelDb (input, rate, -2000.0);
    EXPECT_LT (highChange, -3.0);
    EXPECT_GT (highChange, -10.05);
    EXPECT_NEAR (lowChange, 0.0, 0.5);
    EXPECT_LE (host::peakOf (output), host::peakOf (input) * 1.01f);
}

TEST (DeEssing, OutputDoesNotDependOnTheHostsBlockSize)
{
    const double rate = 48000.0;
    const auto input = host::makeSibilantSignal (rate, 2, 1.5);

    juce::AudioBuffer<float> reference;
    for (const int blockSize : { 512, 37, 1, 4096 })
    {
        SCOPED_TRACE (blockSize);
        auto plugin = test::loadFresh();
        ASSERT_NE (plugin, nullptr);
        auto output = test::render (*plugin, input, rate, blockSize);
        if (reference.getNumSamples() == 0)
        {
            reference = output;
            continue;
        }
        float maxDiff = 0.0f;
        for (int ch = 0; ch < output.getNumChannels(); ++ch)
            for (int i = 0; i < output.getNumSamples(); ++i)
                maxDiff = std::max (maxDiff, std::abs (output.getSample (ch, i) - reference.getSample (ch, i)));
        EXPECT_LE (maxDiff, 1.0e-6f);
    }
}

TEST (DeEssing, AutomationDuringPlaybackReachesTheSignal)
{
    // While the plug-in is processing, parameter changes travel with the
    // process calls; each half of the run must follow the value set for it.
    const double rate = 48000.0;
    const int half = (int) (0.5 * rate), settled = (int) (0.3 * rate);
    const auto tone = host::makeSine (rate, 2, half, 8000.0, 0.5f);

    auto plugin = test::loadFresh();
    ASSERT_NE (plugin, nullptr);
    test::setPlain (*plugin, { { "range", 0.0 } });
    ASSERT_TRUE (host::prepareForChannels (*plugin, 2, rate, 480));

    auto first = tone;
    host::processInBlocks (*plugin, first, 480);
    EXPECT_NEAR (host::levelDb (first, settled) - host::levelDb (tone, settled), 0.0, 0.05) << "range 0 dB";

    test::setPlain (*plugin, { { "range", 18.0 } });
    auto second = tone;
    host::processInBlocks (*plugin, second, 480);
    EXPECT_LT (host::levelDb (second, settled) - host::levelDb (tone, settled), -10.0) << "range 18 dB";

    test::setPlain (*plugin, { { "bypass", 1.0 } });
    auto third = tone;
    host::processInBlocks (*plugin, third, 480);
    EXPECT_TRUE (test::bitIdentical (third, tone)) << "bypass switched on while playing";
    plugin->releaseResources();
}
