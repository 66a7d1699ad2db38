#include "processor/SibilanceCore.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr double twoPi = 6.283185307179586476925286766559;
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

void designHighShelf (Biquad& f, double sampleRate, float cornerHz, float gainReductionDb) noexcept
{
    const double A = std::pow (10.0, -static_cast<double> (gainReductionDb) / 40.0);
    const double w0 = static_cast<double> (cornerHz) * twoPi / sampleRate;
    const double c = std::cos (w0);
    const double s = 2.0 * std::sqrt (A) * (std::sin (w0) / 1.414);

    const double a0 = (A + 1.0) - (A - 1.0) * c + s;
    f.b0 = A * ((A + 1.0) + (A - 1.0) * c + s) / a0;
    f.b1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * c) / a0;
    f.b2 = A * ((A + 1.0) + (A - 1.0) * c - s) / a0;
    f.a1 = 2.0 * ((A - 1.0) - (A + 1.0) * c) / a0;
    f.a2 = ((A + 1.0) - (A - 1.0) * c - s) / a0;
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

void SibilanceCore::setParameters (float freq, float threshold, float range) noexcept
{
    freqHz = freq;
    thresholdDb = threshold;
    rangeDb = range;

    // 0.707 + 0.707 is exactly 1.414 in double precision, so the listen
    // sections' own design would give the detector's coefficients bit for bit.
    designHighPass (detector, sampleRate, static_cast<double> (freq) * 0.85, 0.707);
    for (auto& f : listenFilter)
        f.copyCoefficientsFrom (detector);
}

void SibilanceCore::controlTick() noexcept
{
    controlCounter = controlInterval;

    const float over = 20.0f * std::log10 (envelope + 1e-9f) - thresholdDb;
    const float target = over > 0.0f ? std::min (over, rangeDb) : 0.0f;
    const float step = target > gainReductionDb ? 0.5f : 0.15f;
    gainReductionDb = (target - gainReductionDb) * step + gainReductionDb;

    // Every shelf in use gets the same design; compute it once and copy.
    if (numChannels > 0)
    {
        designHighShelf (shelf[0], sampleRate, freqHz, gainReductionDb);
        for (std::uint64_t j = 1; j < numChannels; ++j)
            shelf[j].copyCoefficientsFrom (shelf[0]);
    }

    meterGainReductionDb = gainReductionDb;
}

void SibilanceCore::process (float* const* channels, int numFilteredChannels, int numSamples, bool listenOn) noexcept
{
    const int n = std::clamp (numFilteredChannels, 0, maxChannels);
    const float divisor = static_cast<float> (std::max (n, 1));
    auto& filters = listenOn ? listenFilter : shelf;

    for (int i = 0; i < numSamples; ++i)
    {
        float sum = 0.0f;
        for (int j = 0; j < n; ++j)
            sum += channels[j][i];
        const float m = sum / divisor;

        const float x = static_cast<float> (std::abs (detector.processSample (static_cast<double> (m))));
        const float k = x > envelope ? attackCoeff : releaseCoeff;
        envelope = (envelope - x) * k + x;

        if (--controlCounter <= 0)
            controlTick();

        for (int j = 0; j < n; ++j)
            channels[j][i] = static_cast<float> (filters[static_cast<std::size_t> (j)].processSample (static_cast<double> (channels[j][i])));
    }
}
