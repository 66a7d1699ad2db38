#include "processor/SibilanceCore.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
 #include <emmintrin.h>
 #define HALVO_SSE2 1
#else
 #define HALVO_SSE2 0
#endif

namespace
{
    constexpr double twoPi = 6.283185307179586476925286766559;

    std::uint32_t bitsOf (float v) noexcept
    {
        std::uint32_t u;
        std::memcpy (&u, &v, sizeof u);
        return u;
    }

    std::uint64_t bitsOf (double v) noexcept
    {
        std::uint64_t u;
        std::memcpy (&u, &v, sizeof u);
        return u;
    }

    // Margin of the level bounds, in dB: see SibilanceCore::controlTick.
    constexpr double boundMarginDb = 0.1;
}

void designHighPass (Biquad& f, double sampleRate, double cutoffHz, double q) noexcept
{
    const double w = cutoffHz * twoPi / sampleRate;
    const double c = std::cos (w);
    const double alpha = std::sin (w) / (q + q);
    const double a0 = 1.0 + alpha;

    f.b0 = (1.0 + c) * 0.5 / a0;
    f.b1 = -(1.0 + c) / a0;
    f.b2 = f.b0;
    f.a1 = -2.0 * c / a0;
    f.a2 = (1.0 - alpha) / a0;
}

ShelfCorner computeShelfCorner (double sampleRate, float cornerHz) noexcept
{
    const double w0 = static_cast<double> (cornerHz) * twoPi / sampleRate;
    return { std::cos (w0), std::sin (w0) / 1.414 };
}

void designHighShelf (Biquad& f, const ShelfCorner& corner, float gainReductionDb) noexcept
{
    const double A = std::pow (10.0, -static_cast<double> (gainReductionDb) / 40.0);
    const double c = corner.cosW0;
    const double s = 2.0 * std::sqrt (A) * corner.sinW0OverTwoQ;

    const double a0 = (A + 1.0) - (A - 1.0) * c + s;
    f.b0 = A * ((A + 1.0) + (A - 1.0) * c + s) / a0;
    f.b1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * c) / a0;
    f.b2 = A * ((A + 1.0) + (A - 1.0) * c - s) / a0;
    f.a1 = 2.0 * ((A - 1.0) - (A + 1.0) * c) / a0;
    f.a2 = ((A + 1.0) - (A - 1.0) * c - s) / a0;
}

void designHighShelf (Biquad& f, double sampleRate, float cornerHz, float gainReductionDb) noexcept
{
    designHighShelf (f, computeShelfCorner (sampleRate, cornerHz), gainReductionDb);
}

float peakMagnitude (const float* const* channels, int numChannels, int numSamples) noexcept
{
    float peak = 0.0f;

    for (int c = 0; c < numChannels; ++c)
    {
        const float* x = channels[c];
        int i = 0;
#if HALVO_SSE2
        const __m128 absMask = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
        __m128 m0 = _mm_setzero_ps(), m1 = m0, m2 = m0, m3 = m0;

        for (; i + 16 <= numSamples; i += 16)
        {
            m0 = _mm_max_ps (m0, _mm_and_ps (_mm_loadu_ps (x + i), absMask));
            m1 = _mm_max_ps (m1, _mm_and_ps (_mm_loadu_ps (x + i + 4), absMask));
            m2 = _mm_max_ps (m2, _mm_and_ps (_mm_loadu_ps (x + i + 8), absMask));
            m3 = _mm_max_ps (m3, _mm_and_ps (_mm_loadu_ps (x + i + 12), absMask));
        }
        for (; i + 4 <= numSamples; i += 4)
            m0 = _mm_max_ps (m0, _mm_and_ps (_mm_loadu_ps (x + i), absMask));

        float lanes[4];
        _mm_storeu_ps (lanes, _mm_max_ps (_mm_max_ps (m0, m1), _mm_max_ps (m2, m3)));
        for (const float v : lanes)
            peak = std::max (peak, v);
#endif
        for (; i < numSamples; ++i)
            peak = std::max (peak, std::abs (x[i]));
    }

    return peak;
}

void SibilanceCore::prepare (double newSampleRate, int numOutputChannels) noexcept
{
    sampleRate = newSampleRate;
    numChannels = static_cast<std::uint64_t> (std::clamp (numOutputChannels, 0, maxChannels));
    attackCoeff = static_cast<float> (std::exp (-1.0 / (newSampleRate * 0.002)));
    releaseCoeff = static_cast<float> (std::exp (-1.0 / (newSampleRate * 0.04)));
    envelope = 1e-6f;
    gainReductionDb = 0.0f;

    detector.resetState();
    for (auto& f : shelf)
        f.resetState();
    for (auto& f : listenFilter)
        f.resetState();

    controlCounter = 0;
}

void SibilanceCore::clearNonFiniteState() noexcept
{
    const auto clearIfNotFinite = [] (Biquad& f) noexcept
    {
        if (! (std::isfinite (f.z1) && std::isfinite (f.z2)))
            f.resetState();
    };

    clearIfNotFinite (detector);
    for (auto& f : shelf)
        clearIfNotFinite (f);
    for (auto& f : listenFilter)
        clearIfNotFinite (f);

    if (! std::isfinite (envelope))
        envelope = 1e-6f;
    if (! std::isfinite (gainReductionDb))
        gainReductionDb = 0.0f;
    if (! std::isfinite (meterGainReductionDb))
        meterGainReductionDb = 0.0f;
}

void SibilanceCore::setParameters (float freq, float threshold, float range) noexcept
{
    freqHz = freq;
    thresholdDb = threshold;
    rangeDb = range;

    // The high-passes depend on freq and the rate only; a block whose freq
    // has not moved keeps the coefficients the same design gave before.
    if (memo.highPassValid && memo.highPassFreqBits == bitsOf (freq) && memo.highPassRateBits == bitsOf (sampleRate))
        return;

    // 0.707 + 0.707 is exactly 1.414 in double precision, so the listen
    // sections' own design would give the detector's coefficients bit for bit.
    designHighPass (detector, sampleRate, static_cast<double> (freq) * 0.85, 0.707);
    for (auto& f : listenFilter)
        f.copyCoefficientsFrom (detector);

    memo.highPassValid = true;
    memo.highPassFreqBits = bitsOf (freq);
    memo.highPassRateBits = bitsOf (sampleRate);
}

void SibilanceCore::refreshMemo() noexcept
{
    if (! memo.cornerValid || memo.cornerFreqBits != bitsOf (freqHz) || memo.cornerRateBits != bitsOf (sampleRate))
    {
        memo.corner = computeShelfCorner (sampleRate, freqHz);
        memo.cornerValid = true;
        memo.cornerFreqBits = bitsOf (freqHz);
        memo.cornerRateBits = bitsOf (sampleRate);
        memo.shelvesValid = false;
    }

    if (! memo.boundsValid || memo.thresholdBits != bitsOf (thresholdDb) || memo.rangeBits != bitsOf (rangeDb))
    {
        memo.quietLevel = static_cast<float> (std::pow (10.0, (static_cast<double> (thresholdDb) - boundMarginDb) / 20.0));
        memo.loudLevel = static_cast<float> (std::pow (10.0, (static_cast<double> (thresholdDb) + static_cast<double> (rangeDb) + boundMarginDb) / 20.0));
        memo.boundsValid = true;
        memo.thresholdBits = bitsOf (thresholdDb);
        memo.rangeBits = bitsOf (rangeDb);
    }
}

void SibilanceCore::controlTick() noexcept
{
    controlCounter = controlInterval;

    // over = 20 log10 (level) - threshold, target = min (over, range) when
    // over > 0, else 0. Far from the threshold the target is known without the
    // logarithm. quietLevel and loudLevel sit 0.1 dB below the threshold and
    // 0.1 dB above threshold + range (10^(dB/20) in double, rounded to float,
    // an error of 5e-7 dB). The logarithm of a level of at least 1e-9 is at
    // most 9 in size, so log10f's error (a few ulps, about 1e-6) times 20,
    // plus the roundings of the product and the difference (below 3e-5 dB),
    // stays far inside 0.1 dB: below quietLevel the computed `over` is
    // negative, above loudLevel it exceeds the range, whatever its last bits.
    const float level = envelope + 1e-9f;
    float target;

    if (level < memo.quietLevel)
        target = 0.0f;
    else if (level > memo.loudLevel)
        target = rangeDb;
    else
    {
        const float over = 20.0f * std::log10 (level) - thresholdDb;
        target = over > 0.0f ? std::min (over, rangeDb) : 0.0f;
    }

    const float step = target > gainReductionDb ? 0.5f : 0.15f;
    gainReductionDb = (target - gainReductionDb) * step + gainReductionDb;

    // Every shelf in use gets the same design; compute it once and copy, and
    // only when its input changed (a steady or vanished reduction repeats it).
    if (numChannels > 0
        && ! (memo.shelvesValid && memo.shelfGainBits == bitsOf (gainReductionDb) && memo.shelfChannels == numChannels))
    {
        designHighShelf (shelf[0], memo.corner, gainReductionDb);
        for (std::uint64_t j = 1; j < numChannels; ++j)
            shelf[j].copyCoefficientsFrom (shelf[0]);

        memo.shelvesValid = true;
        memo.shelfGainBits = bitsOf (gainReductionDb);
        memo.shelfChannels = numChannels;
    }

    meterGainReductionDb = gainReductionDb;
}

namespace
{
    // The detector and envelope of one sample, on locals.
    struct DetectorState
    {
        double b0, b1, b2, a1, a2, z1, z2;
        float envelope, attack, release;

        explicit DetectorState (const Biquad& f, float env, float att, float rel) noexcept
            : b0 (f.b0), b1 (f.b1), b2 (f.b2), a1 (f.a1), a2 (f.a2), z1 (f.z1), z2 (f.z2),
              envelope (env), attack (att), release (rel) {}

        void step (float m) noexcept
        {
            const double x = static_cast<double> (m);
            const double y = b0 * x + z1;
            z1 = (b1 * x - a1 * y) + z2;
            z2 = b2 * x - a2 * y;

            const float level = static_cast<float> (std::abs (y));
            const float k = level > envelope ? attack : release;
            envelope = (envelope - level) * k + level;
        }
    };

    // One channel's filter on locals.
    struct MonoFilter
    {
        double b0, b1, b2, a1, a2, z1, z2;

        explicit MonoFilter (const Biquad& f) noexcept
            : b0 (f.b0), b1 (f.b1), b2 (f.b2), a1 (f.a1), a2 (f.a2), z1 (f.z1), z2 (f.z2) {}

        void load (const Biquad& f) noexcept
        {
            b0 = f.b0; b1 = f.b1; b2 = f.b2; a1 = f.a1; a2 = f.a2;
        }

        void store (Biquad& f) const noexcept
        {
            f.z1 = z1;
            f.z2 = z2;
        }

        void step (float* c0, int i) noexcept
        {
            const double x = static_cast<double> (c0[i]);
            const double y = b0 * x + z1;
            z1 = (b1 * x - a1 * y) + z2;
            z2 = b2 * x - a2 * y;
            c0[i] = static_cast<float> (y);
        }
    };

#if HALVO_SSE2
    // Two channels' filters with shared coefficients as the two lanes of SSE2
    // double vectors: each lane does the scalar step's operations in the same
    // order, so each channel gets exactly its scalar result.
    struct StereoFilter
    {
        __m128d b0, b1, b2, a1, a2, z1, z2;

        StereoFilter (const Biquad& left, const Biquad& right) noexcept
            : z1 (_mm_set_pd (right.z1, left.z1)), z2 (_mm_set_pd (right.z2, left.z2))
        {
            load (left);
        }

        void load (const Biquad& f) noexcept
        {
            b0 = _mm_set1_pd (f.b0); b1 = _mm_set1_pd (f.b1); b2 = _mm_set1_pd (f.b2);
            a1 = _mm_set1_pd (f.a1); a2 = _mm_set1_pd (f.a2);
        }

        void store (Biquad& left, Biquad& right) const noexcept
        {
            _mm_storel_pd (&left.z1, z1);
            _mm_storeh_pd (&right.z1, z1);
            _mm_storel_pd (&left.z2, z2);
            _mm_storeh_pd (&right.z2, z2);
        }

        void step (float* c0, float* c1, int i) noexcept
        {
            const __m128d x = _mm_cvtps_pd (_mm_unpacklo_ps (_mm_load_ss (c0 + i), _mm_load_ss (c1 + i)));
            const __m128d y = _mm_add_pd (_mm_mul_pd (b0, x), z1);
            z1 = _mm_add_pd (_mm_sub_pd (_mm_mul_pd (b1, x), _mm_mul_pd (a1, y)), z2);
            z2 = _mm_sub_pd (_mm_mul_pd (b2, x), _mm_mul_pd (a2, y));
            const __m128 out = _mm_cvtpd_ps (y);
            _mm_store_ss (c0 + i, out);
            _mm_store_ss (c1 + i, _mm_shuffle_ps (out, out, 1));
        }
    };
#else
    struct StereoFilter
    {
        MonoFilter left, right;

        StereoFilter (const Biquad& l, const Biquad& r) noexcept : left (l), right (r) { right.load (l); }
        void load (const Biquad& f) noexcept { left.load (f); right.load (f); }
        void store (Biquad& l, Biquad& r) const noexcept { left.store (l); right.store (r); }
        void step (float* c0, float* c1, int i) noexcept { left.step (c0, i); right.step (c1, i); }
    };
#endif
}

template <int numFiltered, bool listenOn>
void SibilanceCore::runPath (float* const* channels, int numSamples) noexcept
{
    auto& filters = listenOn ? listenFilter : shelf;
    float* const c0 = numFiltered > 0 ? channels[0] : nullptr;
    float* const c1 = numFiltered > 1 ? channels[1] : nullptr;

    DetectorState det (detector, envelope, attackCoeff, releaseCoeff);
    MonoFilter mono (filters[0]);
    StereoFilter stereo (filters[0], filters[1]);

    // The detector input: the channels summed from zero in channel order
    // (0 + x turns a -0 into +0, as the plain sum does), then averaged. The
    // default capture takes only the channel pointers this path reads.
    auto detectorInput = [=] (int i) noexcept
    {
        float sum = 0.0f;
        if constexpr (numFiltered > 0) sum += c0[i];
        if constexpr (numFiltered > 1) sum += c1[i];
        return sum / static_cast<float> (std::max (numFiltered, 1));
    };
    auto filterSample = [&] (int i) noexcept
    {
        if constexpr (numFiltered == 1) mono.step (c0, i);
        if constexpr (numFiltered == 2) stereo.step (c0, c1, i);
    };

    int counter = controlCounter;
    int i = 0;

    while (i < numSamples)
    {
        // The samples before the next control tick share the filters' coefficients.
        const int segmentEnd = std::min (numSamples, i + std::max (counter, 1) - 1);
        counter -= segmentEnd - i;

        for (; i < segmentEnd; ++i)
        {
            det.step (detectorInput (i));
            filterSample (i);
        }

        if (i == numSamples)
            break;

        // Sample i runs a tick after its envelope update and is filtered with
        // the new coefficients.
        det.step (detectorInput (i));
        envelope = det.envelope;
        controlTick();
        counter = controlCounter;
        if constexpr (numFiltered == 1) mono.load (filters[0]);
        if constexpr (numFiltered == 2) stereo.load (filters[0]);
        filterSample (i);
        ++i;
    }

    controlCounter = counter;
    envelope = det.envelope;
    detector.z1 = det.z1;
    detector.z2 = det.z2;
    if constexpr (numFiltered == 1) mono.store (filters[0]);
    if constexpr (numFiltered == 2) stereo.store (filters[0], filters[1]);
}

void SibilanceCore::process (float* const* channels, int numFilteredChannels, int numSamples, bool listenOn) noexcept
{
    refreshMemo();

    switch (std::clamp (numFilteredChannels, 0, maxChannels))
    {
        case 2:  listenOn ? runPath<2, true> (channels, numSamples) : runPath<2, false> (channels, numSamples); break;
        case 1:  listenOn ? runPath<1, true> (channels, numSamples) : runPath<1, false> (channels, numSamples); break;
        default: runPath<0, false> (channels, numSamples); break;
    }
}
