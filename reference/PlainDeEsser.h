#pragma once

// The de-esser's arithmetic written out in the plainest way, one step after
// another, with no framework around it and nothing taken from processor/. Two
// users rely on it:
//
//  - the benchmark times processBlock() as its floor beside the processor's own
//    processBlock: per block the detector and listen designs, then per sample
//    the detector, envelope, 32-sample control tick with shelf redesign, and
//    the channel filters. The two peak readouts are left out of it: the
//    processor takes them with the framework's vectorised scan, and a plain
//    scalar scan (a chain of maxss, about 4 ns per stereo frame for both) would
//    make the floor look slower than it is. peak() gives them for checking.
//
//  - the bit-identity test runs processBlockWithReadouts() (the same loop plus
//    bypass and the three readouts, as the processor shows them) beside the
//    processor and compares every sample, readout and filter state bit for bit.
//
// Every value here must be computed in exactly the order the processor computes
// it, with no fused multiply-adds (the halvo_reference target turns them off).

#include <algorithm>
#include <cmath>
#include <xmmintrin.h>

namespace halvo_reference
{
// Sets flush-to-zero and denormals-are-zero for its lifetime, as the processor
// does for its audio callback.
struct FlushDenormals
{
    const unsigned int savedCsr = _mm_getcsr();
    FlushDenormals() { _mm_setcsr (savedCsr | 0x8040); }
    ~FlushDenormals() { _mm_setcsr (savedCsr); }
    FlushDenormals (const FlushDenormals&) = delete;
    FlushDenormals& operator= (const FlushDenormals&) = delete;
};

// One biquad in transposed direct form II.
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

constexpr double twoPi = 6.283185307179586476925286766559;

// High-pass at fc; twoQ is 2 x Q.
inline void designHighPass (PlainSection& f, double fs, double fc, double twoQ)
{
    const double w = fc * twoPi / fs;
    const double c = std::cos (w);
    const double alpha = std::sin (w) / twoQ;
    const double a0 = 1.0 + alpha;
    f.b0 = (1.0 + c) * 0.5 / a0;
    f.b1 = -(1.0 + c) / a0;
    f.b2 = f.b0;
    f.a1 = -2.0 * c / a0;
    f.a2 = (1.0 - alpha) / a0;
}

// High shelf at the corner, cutting by reductionDb (Q 0.707).
inline void designHighShelf (PlainSection& f, double fs, float corner, float reductionDb)
{
    const double A = std::pow (10.0, -(double) reductionDb / 40.0);
    const double w0 = (double) corner * twoPi / fs;
    const double c = std::cos (w0);
    const double s = 2.0 * std::sqrt (A) * (std::sin (w0) / 1.414);
    const double a0 = (A + 1.0) - (A - 1.0) * c + s;
    f.b0 = A * ((A + 1.0) + (A - 1.0) * c + s) / a0;
    f.b1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * c) / a0;
    f.b2 = A * ((A + 1.0) + (A - 1.0) * c - s) / a0;
    f.a1 = 2.0 * ((A - 1.0) - (A + 1.0) * c) / a0;
    f.a2 = ((A + 1.0) - (A - 1.0) * c - s) / a0;
}

struct PlainDeEsser
{
    double sampleRate = 48000.0;
    int numChannels = 2;
    PlainSection detector, shelf[2], listenFilter[2];
    float envelope = 1e-6f, gainReductionDb = 0.0f, meterGainReductionDb = 0.0f;
    float attackCoeff = 0.0f, releaseCoeff = 0.0f;
    float freqHz = 6500.0f, thresholdDb = -30.0f, rangeDb = 10.0f;
    int controlCounter = 0;

    // The readouts of the last processBlockWithReadouts().
    float inputLevel = 0.0f, outputLevel = 0.0f, gainReadout = 0.0f;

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

    // The signal path alone: the benchmark's floor.
    void processBlock (float* const* ch, int channels, int n, float freq, float threshold, float range, bool listen)
    {
        const FlushDenormals flushDenormals;

        // Detector and listen high-passes at 0.85 x freq, Q 0.707.
        freqHz = freq;
        thresholdDb = threshold;
        rangeDb = range;
        designHighPass (detector, sampleRate, (double) freq * 0.85, 0.707 + 0.707);
        for (int j = 0; j < 2; ++j)
            designHighPass (listenFilter[j], sampleRate, (double) freq * 0.85, 1.414);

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
                    designHighShelf (shelf[j], sampleRate, freqHz, gainReductionDb);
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
    }

    // The whole block as the processor handles it: the input peak, the signal
    // path unless bypassed, the output peak and the gain-reduction readout
    // (0 while bypassed).
    void processBlockWithReadouts (float* const* ch, int channels, int n, float freq, float threshold, float range,
                                   bool listen, bool bypass)
    {
        const FlushDenormals flushDenormals;
        inputLevel = peak (ch, channels, n);
        if (! bypass)
            processBlock (ch, channels, n, freq, threshold, range, listen);
        outputLevel = peak (ch, channels, n);
        gainReadout = bypass ? 0.0f : meterGainReductionDb;
    }
};
} // namespace halvo_reference
