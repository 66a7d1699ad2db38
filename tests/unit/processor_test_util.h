#pragma once

// Small helpers shared by the processor tests.

#include "processor/HalvoProcessor.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace halvo_test
{
    // The bits of a value, for comparisons meant to be exact to the bit (unlike
    // ==, they tell 0 from -0 and find a NaN equal to an identical NaN).
    inline std::uint32_t bitsOf (float v)
    {
        std::uint32_t u;
        std::memcpy (&u, &v, sizeof u);
        return u;
    }

    inline std::uint64_t bitsOf (double v)
    {
        std::uint64_t u;
        std::memcpy (&u, &v, sizeof u);
        return u;
    }

    inline juce::RangedAudioParameter& param (HalvoProcessor& p, const char* id)
    {
        auto* rp = p.parameters.getParameter (id);
        if (rp == nullptr)
            throw std::runtime_error (std::string ("no parameter ") + id);
        return *rp;
    }

    // Sets a parameter by plain value through the host-notifying setter.
    inline void setPlain (HalvoProcessor& p, const char* id, float plain)
    {
        auto& rp = param (p, id);
        rp.setValueNotifyingHost (rp.convertTo0to1 (plain));
    }

    inline float plain (HalvoProcessor& p, const char* id)
    {
        return p.parameters.getRawParameterValue (id)->load();
    }

    inline void setLayout (HalvoProcessor& p, const juce::AudioChannelSet& set)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        if (! p.setBusesLayout (layout))
            throw std::runtime_error ("layout refused");
    }

    // Channel-major sample data.
    using Signal = std::vector<std::vector<float>>;

    inline Signal sine (int channels, int numSamples, double freqHz, double sampleRate, float amplitude)
    {
        Signal s ((size_t) channels, std::vector<float> ((size_t) numSamples));
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < numSamples; ++i)
                s[(size_t) c][(size_t) i] = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * freqHz * i / sampleRate);
        return s;
    }

    inline Signal noise (int channels, int numSamples, float amplitude, juce::int64 seed)
    {
        juce::Random r (seed);
        Signal s ((size_t) channels, std::vector<float> ((size_t) numSamples));
        for (auto& ch : s)
            for (auto& v : ch)
                v = amplitude * (2.0f * r.nextFloat() - 1.0f);
        return s;
    }

    // Runs `in` through processBlock in blocks of the given sizes (cycled) and
    // returns the output.
    inline Signal run (HalvoProcessor& p, const Signal& in, const std::vector<int>& blockSizes)
    {
        const int channels = (int) in.size();
        const int total = channels > 0 ? (int) in[0].size() : 0;
        Signal out = in;
        juce::MidiBuffer midi;
        int pos = 0;

        // Sizes are cycled; a size of 0 runs an empty block. At least one size
        // must be positive.
        for (size_t k = 0; pos < total; ++k)
        {
            const int n = std::min (blockSizes[k % blockSizes.size()], total - pos);
            juce::AudioBuffer<float> buffer (channels, n);
            for (int c = 0; c < channels; ++c)
                buffer.copyFrom (c, 0, out[(size_t) c].data() + pos, n);
            p.processBlock (buffer, midi);
            for (int c = 0; c < channels; ++c)
                std::copy (buffer.getReadPointer (c), buffer.getReadPointer (c) + n, out[(size_t) c].data() + pos);
            pos += n;
        }
        return out;
    }

    inline Signal run (HalvoProcessor& p, const Signal& in, int blockSize = 512)
    {
        return run (p, in, std::vector<int> { blockSize });
    }

    // Level of a steady signal in dB relative to a reference, from the RMS of
    // the tail (skipping the settling part).
    inline double rmsOfTail (const std::vector<float>& x, size_t skip)
    {
        double sum = 0.0;
        for (size_t i = skip; i < x.size(); ++i)
            sum += (double) x[i] * x[i];
        return std::sqrt (sum / (double) (x.size() - skip));
    }
}
