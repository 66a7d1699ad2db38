#pragma once

// The side-by-side measurement shared by the benchmark programs: a subject
// (the processor, or the plug-in loaded from its bundle) and the plain loop
// process the same signal in place, alternately, several times over.

#include "bench/BenchSignals.h"
#include "bench/BenchTiming.h"
#include "reference/PlainDeEsser.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

namespace halvo_bench
{
using halvo_reference::PlainDeEsser;

constexpr double sampleRate = 48000.0;
constexpr int chunkFrames = 16384; // 32 blocks of 512, 256 of 64

// By default 1.37 s of audio per run: the working buffers (0.5 MiB each) stay
// in the core's cache, as a host's block buffers do. With --long, 10.24 s:
// every block then comes from memory, which hits the processor's peak scan
// (a separate pass before the per-sample loop) harder than the plain loop.
inline int frames = 128 * 512;
inline int runs = 201;

inline void parseOptions (int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::string (argv[i]) == "--long")
        {
            frames = 960 * 512;
            runs = 41;
        }
}

// Working copy of a signal, processed in place. Both channels share one
// allocation, the second starting 80 bytes past a 4 KiB multiple, so that the
// two channels' samples do not alias in the store-forwarding logic.
struct Work
{
    size_t stride = (size_t) frames + 20;
    std::vector<float> data;
    int channels;
    explicit Work (int numChannels) : data (stride * 2), channels (numChannels) {}
    void load (const Signal& s)
    {
        for (int c = 0; c < channels; ++c)
            std::memcpy (at (c, 0), s.channels[(size_t) c].data(), sizeof (float) * (size_t) frames);
    }
    float* at (int c, int offset) { return data.data() + stride * (size_t) c + (size_t) offset; }
};

struct Subject
{
    // The settings that the subject's processBlock uses; the plain loop gets
    // the same values (the parameters' raw values, which need not equal the
    // nominal 6500 Hz, -30 dB and 10 dB to the last bit).
    float freq = 6500.0f, threshold = -30.0f, range = 10.0f;

    std::function<void (int channels, int block)> prepare;
    std::function<void (float* const* channels, int numChannels, int numSamples)> processBlock;
    // Input, output and gain-reduction readouts after the last block; empty
    // when the subject does not show them.
    std::function<void (float readouts[3])> readouts;
};

struct Result
{
    Stats subject, plain;
    long long differing = 0; // output samples that differ from the plain loop's
    bool readoutsMatch = true;
};

// Each run times the signal in chunks; a figure sums, chunk by chunk, the best
// (or median) time over all runs, so that a run which the scheduler interrupts
// on a shared machine spoils only the chunk it hit.
inline Result measure (Subject& subject, const Signal& signal, int channels, int block)
{
    PlainDeEsser plain;
    Work subjectWork (channels), plainWork (channels);

    auto runSubject = [&] (ChunkTimes& times)
    {
        subjectWork.load (signal);
        subject.prepare (channels, block);
        for (int offset = 0, chunk = 0; offset < frames; ++chunk)
        {
            const auto start = Clock::now();
            for (const int end = offset + chunkFrames; offset < end; offset += block)
            {
                float* ptrs[2] = { subjectWork.at (0, offset), subjectWork.at (1, offset) };
                subject.processBlock (ptrs, channels, block);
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
                float* ptrs[2] = { plainWork.at (0, offset), plainWork.at (1, offset) };
                plain.processBlock (ptrs, channels, block, subject.freq, subject.threshold, subject.range, false);
            }
            times.add (chunk, Clock::now() - start);
        }
    };

    ChunkTimes s (frames / chunkFrames), p (frames / chunkFrames);
    runSubject (s); // warm-up, then cleared
    runPlain (p);
    s.clear();
    p.clear();
    for (int r = 0; r < runs; ++r)
    {
        runSubject (s);
        runPlain (p);
    }

    Result result { s.summarise (frames), p.summarise (frames) };
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            if (std::memcmp (subjectWork.at (c, i), plainWork.at (c, i), sizeof (float)) != 0)
                ++result.differing;
    if (subject.readouts)
    {
        float readouts[3];
        subject.readouts (readouts);
        // The last block's peaks, before (from the signal) and after processing.
        const int last = frames - block;
        float* before[2] = { const_cast<float*> (signal.channels[0].data()) + last, const_cast<float*> (signal.channels[1].data()) + last };
        float* after[2] = { plainWork.at (0, last), plainWork.at (1, last) };
        const float plainReadouts[] = { PlainDeEsser::peak (before, channels, block), PlainDeEsser::peak (after, channels, block),
                                        plain.meterGainReductionDb };
        result.readoutsMatch = std::memcmp (readouts, plainReadouts, sizeof (readouts)) == 0;
    }
    return result;
}

// Prints one table per layout and block size: the subject and the plain loop
// in ns per frame and as a real-time factor, their ratio, and whether the
// outputs agree bit for bit.
inline void runAll (Subject& subject, const char* subjectName)
{
    const Signal signals[] = { makeSpeechLike (sampleRate, frames), makePink (frames), makeSilence (frames) };
    struct Config { int channels, block; };
    const Config configs[] = { { 2, 512 }, { 2, 64 }, { 1, 512 }, { 1, 64 } };

    for (const auto& config : configs)
    {
        std::printf ("\n%s, block %d\n", config.channels == 2 ? "stereo" : "mono", config.block);
        std::printf ("  %-18s %14s ns/frame  (x RT) %12s ns/frame  (x RT) %7s %8s  %s\n", "input", subjectName, "plain loop",
                     "ratio", "med.rat", "same output");
        for (const auto& signal : signals)
        {
            const auto r = measure (subject, signal, config.channels, config.block);
            std::printf ("  %-18s %23.2f (%7.0fx) %21.2f (%7.0fx) %7.3f %8.3f  %s", signal.name.c_str(), r.subject.best,
                         realTimeFactor (r.subject.best, sampleRate), r.plain.best, realTimeFactor (r.plain.best, sampleRate),
                         r.subject.best / r.plain.best, r.subject.median / r.plain.median,
                         r.differing == 0 && r.readoutsMatch ? "yes" : "NO");
            if (r.differing > 0)
                std::printf (" (%lld samples differ)", r.differing);
            else if (! r.readoutsMatch)
                std::printf (" (readouts differ)");
            std::printf ("\n");
            std::fflush (stdout);
        }
    }
    std::printf ("\nratio: best %s / best plain loop; med.rat: the same with medians. x RT: times faster than real time.\n",
                 subjectName);
}
} // namespace halvo_bench
