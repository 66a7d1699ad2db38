/*
 * Durations from the steady clock are kept per chunk in ChunkTimes, one entry per run. summarise
 * sorts each chunk's list, takes its smallest and middle value, adds these across chunks and
 * divides by the frame count to give ns per frame. The /proc readers and printHeader only describe
 * the machine and settings. ChunkTimes must be built with as many chunks as add will be given,
 * since add indexes without a check.
 */
#pragma once

// Timing helpers shared by the benchmark programs.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace halvo_bench
{
using Clock = std::chrono::steady_clock;

inline double nsPerFrame (Clock::duration d, int frames)
{
    return (double) std::chrono::duration_cast<std::chrono::nanoseconds> (d).count() / frames;
}

// How many times faster than real time: one frame lasts 1e9 / fs ns.
inline double realTimeFactor (double nsFrame, double fs)
{
    // A non-positive time gives 0 rather than a division by zero; at 48 kHz, 20.83 ns/frame gives
    // about 1000x.
    return nsFrame > 0.0 ? (1.0e9 / fs) / nsFrame : 0.0;
}

struct Stats
{
    double best = 0.0, median = 0.0;
};

inline Stats summarise (std::vector<double> v)
{
    std::sort (v.begin(), v.end());
    // v must not be empty. With an even count this takes the upper middle value, so four values
    // give v[2].
    return { v.front(), v[v.size() / 2] };
}

// Per-chunk durations of repeated runs over the same signal.
struct ChunkTimes
{
    std::vector<std::vector<double>> ns;
    explicit ChunkTimes (int chunks) : ns ((size_t) chunks) {}
    void add (int chunk, Clock::duration d)
    {
        ns[(size_t) chunk].push_back ((double) std::chrono::duration_cast<std::chrono::nanoseconds> (d).count());
    }
    void clear()
    {
        for (auto& c : ns)
            c.clear();
    }
    // Sum over chunks of the best and of the median run, per frame.
    Stats summarise (int frames) const
    {
        Stats total;
        for (const auto& c : ns)
        {
            const auto s = halvo_bench::summarise (c);
            total.best += s.best;
            total.median += s.median;
        }
        // Because per-chunk minima are summed, best can be lower than any single run's total.
        total.best /= frames;
        total.median /= frames;
        return total;
    }
};

inline std::string cpuModel()
{
    std::ifstream in ("/proc/cpuinfo");
    std::string line;
    while (std::getline (in, line))
        if (line.rfind ("model name", 0) == 0)
            return line.substr (line.find (':') + 2);
    return "unknown";
}

inline std::string loadAverage()
{
    std::ifstream in ("/proc/loadavg");
    std::string a, b, c;
    in >> a >> b >> c;
    return a + " " + b + " " + c;
}

inline void printHeader (const char* title, double fs, int frames, int runs)
{
    std::printf ("%s\n", title);
    std::printf ("CPU: %s (%u logical CPUs), load average %s\n", cpuModel().c_str(),
                 std::thread::hardware_concurrency(), loadAverage().c_str());
    std::printf ("%.0f Hz, %d frames (%.2f s) per run, best and median of %d runs; settings 6500 Hz, -30 dB, 10 dB\n",
                 fs, frames, frames / fs, runs);
}
} // namespace halvo_bench
