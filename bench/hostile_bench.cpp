// Prints what hostile input costs HalvoProcessor::processBlock: ns/frame for
// denormal-level noise and for a loud burst decaying into silence (filter
// states and envelope sink through the denormal range) beside normal input,
// and the ratio of each to normal. A ratio near 1 means denormals cost nothing.
// 48 kHz stereo, blocks of 512; each figure is the sum over chunks of the best
// of several runs (BenchTiming.h), the signals taking turns so that all of
// them see the same machine load.

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include "bench/BenchTiming.h"
#include "processor/HalvoProcessor.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>

using namespace halvo_bench;

namespace
{
constexpr double fs = 48000.0;
constexpr int block = 512;
constexpr int chunkFrames = 48000;
constexpr int chunks = 10;
constexpr int runs = 7;

struct Signal
{
    const char* name;
    std::function<float (int channel, int frame)> sample; // frame within the chunk
};

std::vector<float> noiseTable (float scale)
{
    std::vector<float> v ((size_t) chunkFrames * 2);
    unsigned s = 99;
    for (auto& x : v)
    {
        s = s * 1664525u + 1013904223u;
        x = scale * ((float) (s >> 9) / 4194304.0f - 1.0f);
    }
    return v;
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juceInit;

    const auto normalNoise = noiseTable (0.1f);
    const auto tinyNoise = noiseTable (std::numeric_limits<float>::min() * 0.5f); // all subnormal or zero

    const Signal signals[] = {
        { "normal (noise -20 dB + 7 kHz tone)", [&] (int ch, int n) {
              return normalNoise[(size_t) (n * 2 + ch)] + 0.25f * (float) std::sin (2.0 * 3.141592653589793 * 7000.0 * n / fs);
          } },
        { "denormal-level noise", [&] (int ch, int n) { return tinyNoise[(size_t) (n * 2 + ch)]; } },
        { "burst, then decay into silence", [&] (int ch, int n) {
              return n < block ? normalNoise[(size_t) (n * 2 + ch)] * 8.0f : 0.0f;
          } },
    };
    constexpr int numSignals = (int) std::size (signals);

    // Pre-render each signal's chunk once so that only processing is timed.
    std::vector<juce::AudioBuffer<float>> inputs;
    for (const auto& s : signals)
    {
        juce::AudioBuffer<float> b (2, chunkFrames);
        for (int ch = 0; ch < 2; ++ch)
            for (int n = 0; n < chunkFrames; ++n)
                b.setSample (ch, n, s.sample (ch, n));
        inputs.push_back (std::move (b));
    }

    std::vector<std::unique_ptr<HalvoProcessor>> procs;
    std::vector<ChunkTimes> times;
    for (int i = 0; i < numSignals; ++i)
    {
        procs.push_back (std::make_unique<HalvoProcessor>());
        procs.back()->setRateAndBufferSizeDetails (fs, block);
        procs.back()->prepareToPlay (fs, block);
        times.emplace_back (chunks);
    }

    juce::AudioBuffer<float> work (2, chunkFrames);
    juce::MidiBuffer midi;

    for (int run = 0; run < runs; ++run)
        for (int c = 0; c < chunks; ++c)
            for (int i = 0; i < numSignals; ++i)
            {
                work.makeCopyOf (inputs[(size_t) i], true);
                const auto start = Clock::now();
                for (int pos = 0; pos < chunkFrames; pos += block)
                {
                    juce::AudioBuffer<float> view (work.getArrayOfWritePointers(), 2, pos, std::min (block, chunkFrames - pos));
                    procs[(size_t) i]->processBlock (view, midi);
                }
                times[(size_t) i].add (c, Clock::now() - start);
            }

    std::printf ("halvo_bench_hostile: processBlock, 48 kHz stereo, blocks of %d, %d s of audio, best of %d runs\n",
                 block, chunks * chunkFrames / (int) fs, runs);
    std::printf ("cpu: %s; load: %s\n\n", cpuModel().c_str(), loadAverage().c_str());
    std::printf ("%-36s %12s %12s %10s\n", "input", "ns/frame", "median", "ratio");
    const auto normal = times[0].summarise (chunks * chunkFrames);
    for (int i = 0; i < numSignals; ++i)
    {
        const auto s = times[(size_t) i].summarise (chunks * chunkFrames);
        std::printf ("%-36s %12.2f %12.2f %10.3f\n", signals[i].name, s.best, s.median, s.best / normal.best);
    }
    return 0;
}
