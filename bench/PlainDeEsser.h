#pragma once

// The floor of the benchmark: the de-esser's arithmetic written out in the
// plainest way, one step after another, with no framework around it. Per block
// it does the processor's signal-path work (detector and listen design, then
// per sample the detector, envelope, 32-sample control tick with shelf
// redesign, and the channel filters) so that the two can be timed side by side.
// The two peak readouts are left out: the processor takes them with the
// framework's vectorised scan, and a plain scalar scan (a chain of maxss, about
// 4 ns per stereo frame for both) would make the floor look slower than it is.
// peak() gives the same readouts for checking.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <xmmintrin.h>

namespace halvo_bench
{
struct PlainSection
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0, z1 = 0.0, z2 = 0.0;

    double process (double x)
    {
        const double y = b0 * x + z1;
        z1 = (b1 * x - a1 * y) + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

struct PlainDeEsser
{
    double sampleRate = 48000.0;
    int numChannels = 2;
    PlainSection detector, shelf[2], listenFilter[2];
    float envelope = 1e-6f, gainReductionDb = 0.0f, meterGainReductionDb = 0.0f;
    float attackCoeff = 0.0f, releaseCoeff = 0.0f;
    float freqHz = 6500.0f, thresholdDb = -30.0f, rangeDb = 10.0f;
    int controlCounter = 0;

    void prepare (double fs, int channels)
    {
        sampleRate = fs;
        numChannels = std::min (channels, 2);
        attackCoeff = (float) std::exp (-1.0 / (fs * 0.002));
        releaseCoeff = (float) std::exp (-1.0 / (fs * 0.04));
        envelope = 1e-6f;
        gainReductionDb = 0.0f;
        detector.z1 = detector.z2 = 0.0;
        for (int j = 0; j < 2; ++j)
            shelf[j].z1 = shelf[j].z2 = listenFilter[j].z1 = listenFilter[j].z2 = 0.0;
        controlCounter = 0;
    }

    static float peak (float* const* ch, int channels, int n)
    {
        float m = 0.0f;
        for (int j = 0; j < channels; ++j)
            for (int i = 0; i < n; ++i)
                m = std::max (m, std::abs (ch[j][i]));
        return m;
    }

    void processBlock (float* const* ch, int channels, int n, float freq, float threshold, float range, bool listen)
    {
        const unsigned int savedCsr = _mm_getcsr();
        _mm_setcsr (savedCsr | 0x8040); // flush-to-zero and denormals-are-zero

        // Detector and listen high-passes at 0.85 x freq, Q 0.707.
        freqHz = freq;
        thresholdDb = threshold;
        rangeDb = range;
        {
            const double w = (double) freq * 0.85 * (2.0 * M_PI) / sampleRate;
            const double c = std::cos (w);
            const double alpha = std::sin (w) / (0.707 + 0.707);
            const double a0 = 1.0 + alpha;
            detector.b0 = (1.0 + c) * 0.5 / a0;
            detector.b1 = -(1.0 + c) / a0;
            detector.b2 = detector.b0;
            detector.a1 = -2.0 * c / a0;
            detector.a2 = (1.0 - alpha) / a0;
        }
        for (int j = 0; j < 2; ++j)
        {
            const double w = (double) freq * 0.85 * (2.0 * M_PI) / sampleRate;
            const double c = std::cos (w);
            const double alpha = std::sin (w) / 1.414;
            const double a0 = 1.0 + alpha;
            listenFilter[j].b0 = (1.0 + c) * 0.5 / a0;
            listenFilter[j].b1 = -(1.0 + c) / a0;
            listenFilter[j].b2 = listenFilter[j].b0;
            listenFilter[j].a1 = -2.0 * c / a0;
            listenFilter[j].a2 = (1.0 - alpha) / a0;
        }

        const int used = std::min (numChannels, channels);

        for (int i = 0; i < n; ++i)
        {
            float sum = 0.0f;
            for (int j = 0; j < used; ++j)
                sum += ch[j][i];
            const float m = sum / (float) std::max (used, 1);

            const float x = std::abs ((float) detector.process ((double) m));
            const float k = x > envelope ? attackCoeff : releaseCoeff;
            envelope = (envelope - x) * k + x;

            controlCounter = controlCounter - 1;
            if (controlCounter <= 0)
            {
                controlCounter = 32;
                const float over = 20.0f * std::log10 (envelope + 1e-9f) - thresholdDb;
                const float target = over > 0.0f ? std::min (over, rangeDb) : 0.0f;
                const float s = target > gainReductionDb ? 0.5f : 0.15f;
                gainReductionDb = (target - gainReductionDb) * s + gainReductionDb;

                for (int j = 0; j < numChannels; ++j)
                {
                    const double A = std::pow (10.0, (double) -gainReductionDb / 40.0);
                    const double w0 = (double) freqHz * (2.0 * M_PI) / sampleRate;
                    const double c = std::cos (w0);
                    const double sq = 2.0 * std::sqrt (A) * (std::sin (w0) / 1.414);
                    const double a0 = (A + 1.0) - (A - 1.0) * c + sq;
                    shelf[j].b0 = A * ((A + 1.0) + (A - 1.0) * c + sq) / a0;
                    shelf[j].b1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * c) / a0;
                    shelf[j].b2 = A * ((A + 1.0) + (A - 1.0) * c - sq) / a0;
                    shelf[j].a1 = 2.0 * ((A - 1.0) - (A + 1.0) * c) / a0;
                    shelf[j].a2 = ((A + 1.0) - (A - 1.0) * c - sq) / a0;
                }
                meterGainReductionDb = gainReductionDb;
            }

            for (int j = 0; j < used; ++j)
            {
                if (listen)
                    ch[j][i] = (float) listenFilter[j].process ((double) ch[j][i]);
                else
                    ch[j][i] = (float) shelf[j].process ((double) ch[j][i]);
            }
        }

        _mm_setcsr (savedCsr);
    }
};
} // namespace halvo_bench
