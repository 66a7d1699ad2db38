// Prints the cost of HalvoProcessor::processBlock beside a plain loop doing the
// same arithmetic, for 48 kHz audio in stereo and mono, blocks of 512 and 64.
//
// ns/frame is wall time per sample frame (one sample of every channel);
// "x RT" is how many times faster than real time that is (20833 ns/frame at
// 48 kHz divided by ns/frame). Each figure is the best of several runs over
// the same ~10 s of audio (timed in chunks, see measure()); the processor and
// the plain loop run alternately so that both see the same machine load. "ratio" is processBlock / plain loop.

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include "bench/BenchSignals.h"
#include "bench/BenchTiming.h"
#include "bench/PlainDeEsser.h"
#include "processor/HalvoProcessor.h"

#include <cstdio>
#include <cstring>

using namespace halvo_bench;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int frames = 960 * 512; // 10.24 s, a whole number of blocks of 512 and of 64
constexpr int runs = 41;
constexpr int chunkFrames = 16384; // 32 blocks of 512, 256 of 64

// Working copy of a signal, processed in place. Both channels share one
// allocation, the second starting 80 bytes past a 4 KiB multiple, so that the
// two channels' samples do not alias in the store-forwarding logic.
struct Work
{
    static constexpr size_t stride = frames + 20;
    std::vector<float> data;
    int channels;
    explicit Work (int numChannels) : data (stride * 2), channels (numChannels) {}
    void load (const Signal& s)
    {
        for (int c = 0; c < channels; ++c)
            std::memcpy (at (c, 0), s.channels[(size_t) c].data(), sizeof (float) * frames);
    }
    float* at (int c, int offset) { return data.data() + stride * (size_t) c + (size_t) offset; }
};

struct Result
{
    Stats processor, plain;
    bool identical = true;
    long long differing = 0;
};

void setLayout (HalvoProcessor& p, int channels, int block)
{
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    p.setBusesLayout (layout);
    p.setRateAndBufferSizeDetails (sampleRate, block);
}

Result measure (const Signal& signal, int channels, int block)
{
    HalvoProcessor proc;
    setLayout (proc, channels, block);
    PlainDeEsser plain;
    Work procWork (channels), plainWork (channels);
    juce::MidiBuffer midi;

    // The same default settings that the processor starts with.
    const float freq = 6500.0f, threshold = -30.0f, range = 10.0f;

    // Each run times the signal in chunks; a figure sums, chunk by chunk, the
    // best (or median) time over all runs, so that a run which the scheduler
    // interrupts on this shared machine spoils only the chunk it hit.
    auto runProcessor = [&] (ChunkTimes& times)
    {
        procWork.load (signal);
        proc.prepareToPlay (sampleRate, block);
        for (int offset = 0, chunk = 0; offset < frames; ++chunk)
        {
            const auto start = Clock::now();
            for (const int end = offset + chunkFrames; offset < end; offset += block)
            {
                float* ptrs[2] = { procWork.at (0, offset), channels > 1 ? procWork.at (1, offset) : nullptr };
                juce::AudioBuffer<float> buffer (ptrs, channels, block);
                proc.processBlock (buffer, midi);
            }
            times.add (chunk, Clock::now() - start);
        }
    };
    auto runPlain = [&] (ChunkTimes& times)
    {
        plainWork.load (signal);
        plain.prepare (sampleRate, channels);
        for (int offset = 0, chunk = 0; offset < frames; ++chunk)
        {
            const auto start = Clock::now();
            for (const int end = offset + chunkFrames; offset < end; offset += block)
            {
                float* ptrs[2] = { plainWork.at (0, offset), channels > 1 ? plainWork.at (1, offset) : nullptr };
                plain.processBlock (ptrs, channels, block, freq, threshold, range, false);
            }
            times.add (chunk, Clock::now() - start);
        }
    };

    ChunkTimes p (frames / chunkFrames), f (frames / chunkFrames);
    runProcessor (p); // warm-up, then cleared
    runPlain (f);
    p.clear();
    f.clear();
    for (int r = 0; r < runs; ++r)
    {
        runProcessor (p);
        runPlain (f);
    }

    Result result { p.summarise (frames), f.summarise (frames) };
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            if (std::memcmp (procWork.at (c, i), plainWork.at (c, i), sizeof (float)) != 0)
                ++result.differing;
    const float procReadouts[] = { proc.levels.inputLevel().load(), proc.levels.outputLevel().load(), proc.levels.gainReductionDb().load() };
    const float plainReadouts[] = { plain.inputLevel, plain.outputLevel, plain.meterReadout };
    result.identical = result.differing == 0 && std::memcmp (procReadouts, plainReadouts, sizeof (procReadouts)) == 0;
    return result;
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juceInit;

    printHeader ("halvo_bench: HalvoProcessor::processBlock vs the plain loop (floor)", sampleRate, frames, runs);

    const Signal signals[] = { makeSpeechLike (sampleRate, frames), makePink (frames), makeSilence (frames) };
    struct Config { int channels, block; };
    const Config configs[] = { { 2, 512 }, { 2, 64 }, { 1, 512 }, { 1, 64 } };

    for (const auto& config : configs)
    {
        std::printf ("\n%s, block %d\n", config.channels == 2 ? "stereo" : "mono", config.block);
        std::printf ("  %-18s %26s %26s %8s %8s  %s\n", "input", "processBlock ns/frame (xRT)", "plain loop ns/frame (xRT)",
                     "ratio", "med.rat", "same output");
        for (const auto& signal : signals)
        {
            const auto r = measure (signal, config.channels, config.block);
            std::printf ("  %-18s %12.2f (%9.0fx) %12.2f (%9.0fx) %8.3f %8.3f  %s",
                         signal.name.c_str(), r.processor.best, realTimeFactor (r.processor.best, sampleRate),
                         r.plain.best, realTimeFactor (r.plain.best, sampleRate),
                         r.processor.best / r.plain.best, r.processor.median / r.plain.median,
                         r.identical ? "yes" : "NO");
            if (r.differing > 0)
                std::printf (" (%lld samples differ)", r.differing);
            std::printf ("\n");
        }
    }
    std::printf ("\nratio: best processBlock / best plain loop; med.rat: the same with medians.\n");
    return 0;
}
