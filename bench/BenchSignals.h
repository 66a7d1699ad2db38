#pragma once

// Test signals for the benchmarks: speech-like vocal with sibilants, pink
// noise and silence, 48 kHz, deterministic (fixed seeds), one vector per channel.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace halvo_bench
{
using Channels = std::vector<std::vector<float>>;

struct Signal
{
    std::string name;
    Channels channels; // always two; mono runs use channel 0
};

// Small xorshift generator: the same numbers on every machine.
struct Noise
{
    std::uint32_t state;
    explicit Noise (std::uint32_t seed) : state (seed ? seed : 1u) {}
    float next() // uniform in [-1, 1)
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return (float) ((double) state / 2147483648.0 - 1.0);
    }
};

// Band-pass section (cookbook, constant peak gain) for shaping the sibilant noise.
struct BandPass
{
    double b0, b2, a1, a2, z1 = 0, z2 = 0;
    BandPass (double fs, double fc, double q)
    {
        const double w = 2.0 * M_PI * fc / fs, alpha = std::sin (w) / (2.0 * q), a0 = 1.0 + alpha;
        b0 = alpha / a0; b2 = -alpha / a0; a1 = -2.0 * std::cos (w) / a0; a2 = (1.0 - alpha) / a0;
    }
    double process (double x)
    {
        const double y = b0 * x + z1;
        z1 = -a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// A voiced harmonic tone (about 110-190 Hz fundamental, 30 harmonics falling
// 6 dB per octave, syllable-rate amplitude) with noise bursts of 70-160 ms
// shaped to 5-10 kHz every 0.3-0.6 s, loud enough to cross the default threshold.
inline Signal makeSpeechLike (double fs, int frames)
{
    Signal s { "speech+sibilants", Channels (2, std::vector<float> ((size_t) frames)) };
    Noise rng (12345u);
    BandPass bpL (fs, 7000.0, 0.9), bpR (fs, 7000.0, 0.9), bpL2 (fs, 7000.0, 0.9), bpR2 (fs, 7000.0, 0.9);
    double phase = 0.0;
    int nextBurst = (int) (0.2 * fs), burstLen = 0, burstPos = 0;
    for (int i = 0; i < frames; ++i)
    {
        const double t = i / fs;
        const double f0 = 150.0 + 40.0 * std::sin (2.0 * M_PI * 0.7 * t) + 5.0 * std::sin (2.0 * M_PI * 5.5 * t);
        phase += 2.0 * M_PI * f0 / fs;
        if (phase > 2.0 * M_PI) phase -= 2.0 * M_PI;
        double voiced = 0.0;
        for (int k = 1; k <= 30; ++k)
            voiced += std::sin (k * phase) / k;
        const double syllable = 0.5 + 0.5 * std::sin (2.0 * M_PI * 3.7 * t);
        voiced *= 0.12 * syllable * syllable;

        double sibL = 0.0, sibR = 0.0;
        const double nl = rng.next(), nr = rng.next();
        const double fl = bpL2.process (bpL.process (nl)), fr = bpR2.process (bpR.process (0.7 * nl + 0.3 * nr));
        if (i >= nextBurst && burstLen == 0)
        {
            burstLen = (int) ((0.07 + 0.09 * (0.5 + 0.5 * rng.next())) * fs);
            burstPos = 0;
        }
        if (burstLen > 0)
        {
            const double w = std::sin (M_PI * burstPos / burstLen);
            sibL = 1.6 * w * fl;
            sibR = 1.6 * w * fr;
            if (++burstPos >= burstLen)
            {
                burstLen = 0;
                nextBurst = i + (int) ((0.3 + 0.3 * (0.5 + 0.5 * rng.next())) * fs);
            }
        }
        s.channels[0][(size_t) i] = (float) (voiced + sibL);
        s.channels[1][(size_t) i] = (float) (0.9 * voiced + sibR);
    }
    return s;
}

// Pink noise (-3 dB per octave, refined three-pole-per-octave filter), about -12 dBFS peak-ish.
inline Signal makePink (int frames)
{
    Signal s { "pink noise", Channels (2, std::vector<float> ((size_t) frames)) };
    for (int c = 0; c < 2; ++c)
    {
        Noise rng (777u + 31u * (std::uint32_t) c);
        double b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0;
        for (int i = 0; i < frames; ++i)
        {
            const double w = rng.next();
            b0 = 0.99886 * b0 + w * 0.0555179;
            b1 = 0.99332 * b1 + w * 0.0750759;
            b2 = 0.96900 * b2 + w * 0.1538520;
            b3 = 0.86650 * b3 + w * 0.3104856;
            b4 = 0.55000 * b4 + w * 0.5329522;
            b5 = -0.7616 * b5 - w * 0.0168980;
            const double pink = b0 + b1 + b2 + b3 + b4 + b5 + b6 + w * 0.5362;
            b6 = w * 0.115926;
            s.channels[(size_t) c][(size_t) i] = (float) (pink * 0.06);
        }
    }
    return s;
}

inline Signal makeSilence (int frames)
{
    return { "silence", Channels (2, std::vector<float> ((size_t) frames, 0.0f)) };
}
} // namespace halvo_bench
