// The test host's WAV comparison, which the Windows checks use to hold the
// Windows build's renders against the Linux build's.

#include "SignalTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using halvo::host::compareWavFiles;

// Two temporary .wav files per test case, removed when the object goes out of scope.
struct TempWavs
{
    juce::TemporaryFile a { ".wav" }, b { ".wav" };

    void write (juce::TemporaryFile& file, const juce::AudioBuffer<float>& audio, double rate = 48000.0)
    {
        juce::String error;
        ASSERT_TRUE (halvo::host::writeWav (file.getFile(), audio, rate, error)) << error;
    }
};

// A 1 kHz sine at 0.5 peak and 48 kHz; the default 480 samples span 10 ms, or exactly ten cycles.
juce::AudioBuffer<float> tone (int channels = 2, int samples = 480)
{
    return halvo::host::makeSine (48000.0, channels, samples, 1000.0, 0.5f);
}
} // namespace

TEST (WavCompare, FindsTheLargestDifferenceAndWhereItIs)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    struct Case
    {
        const char* what;
        std::vector<std::tuple<int, int, float>> changes; // channel, sample, new value in B
        double largest;
        int channel, sample;
    };
    // Expected differences are computed in double from the same float samples the comparison
    // reads, so exact EQ holds. In "the larger of two", the 1e-3 change at channel 1, sample 300
    // beats the 1e-6 change at channel 0, sample 10.
    const Case cases[] = {
        { "identical", {}, 0.0, 0, 0 },
        { "one sample off", { { 1, 100, 0.3f } }, std::abs ((double) 0.3f - (double) tone().getSample (1, 100)), 1, 100 },
        { "the larger of two", { { 0, 10, tone().getSample (0, 10) + 1.0e-6f }, { 1, 300, tone().getSample (1, 300) - 1.0e-3f } },
          std::abs ((double) (tone().getSample (1, 300) - 1.0e-3f) - (double) tone().getSample (1, 300)), 1, 300 },
        { "NaN in B", { { 0, 7, nan } }, std::numeric_limits<double>::infinity(), 0, 7 },
        { "infinity in B", { { 1, 9, inf } }, std::numeric_limits<double>::infinity(), 1, 9 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TempWavs files;
        const auto a = tone();
        auto b = tone();
        // Only B is changed. A stays the unchanged tone and serves as the reference.
        for (const auto& [ch, s, v] : c.changes)
            b.setSample (ch, s, v);
        files.write (files.a, a);
        files.write (files.b, b);

        const auto r = compareWavFiles (files.a.getFile(), files.b.getFile());
        EXPECT_TRUE (r.error.isEmpty()) << r.error;
        EXPECT_EQ (r.largest, c.largest);
        EXPECT_EQ (r.channel, c.channel);
        EXPECT_EQ (r.sample, c.sample);
        // At sample 12, the phase is 2π·1000·12/48000 = π/2, so the tone reaches exactly 0.5
        // there.
        EXPECT_NEAR (r.referencePeak, 0.5f, 1e-3f);
    }
}

// The same NaN and negative infinity at the same positions in both files must count as no
// difference at all.
TEST (WavCompare, SameNonFiniteBitsAreNoDifference)
{
    TempWavs files;
    auto a = tone();
    a.setSample (0, 3, std::numeric_limits<float>::quiet_NaN());
    a.setSample (1, 4, -std::numeric_limits<float>::infinity());
    files.write (files.a, a);
    files.write (files.b, a);
    const auto r = compareWavFiles (files.a.getFile(), files.b.getFile());
    EXPECT_TRUE (r.error.isEmpty()) << r.error;
    EXPECT_EQ (r.largest, 0.0);
}

TEST (WavCompare, RefusesWhatItCannotCompare)
{
    struct Case
    {
        const char* what;
        juce::AudioBuffer<float> a, b;
        double rateB;
        const char* errorContains;
    };
    juce::AudioBuffer<float> silence (2, 480);
    silence.clear();
    // A sample-rate mismatch is reported as a shape difference, like a channel or length mismatch.
    // An all-zero reference is refused even when both files match.
    Case cases[] = {
        { "other channel count", tone (2), tone (1), 48000.0, "shape differs" },
        { "other length", tone (2, 480), tone (2, 481), 48000.0, "shape differs" },
        { "other rate", tone(), tone(), 44100.0, "shape differs" },
        { "silent reference", silence, silence, 48000.0, "silent" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TempWavs files;
        files.write (files.a, c.a);
        files.write (files.b, c.b, c.rateB);
        EXPECT_TRUE (compareWavFiles (files.a.getFile(), files.b.getFile()).error.contains (c.errorContains));
    }

    // Integer samples would be compared after conversion: refused, as is a
    // file that is no WAV at all or does not exist.
    TempWavs files;
    files.write (files.a, tone());
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::FileOutputStream (files.b.getFile()), 48000.0, 2, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        const auto audio = tone();
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }
    EXPECT_TRUE (compareWavFiles (files.a.getFile(), files.b.getFile()).error.contains ("not 32-bit float"));

    // B now exists but no longer holds readable WAV data, which gives a different error from a
    // missing file.
    ASSERT_TRUE (files.b.getFile().replaceWithText ("not audio"));
    EXPECT_TRUE (compareWavFiles (files.a.getFile(), files.b.getFile()).error.contains ("cannot read"));
    // A sibling name that was never written tests the failure to open a file.
    EXPECT_TRUE (compareWavFiles (files.a.getFile(), files.a.getFile().getSiblingFile ("missing.wav")).error.contains ("cannot open"));
}
