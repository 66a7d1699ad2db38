#pragma once

#include <array>
#include <cstdint>

// One second-order filter section in transposed direct form II. Coefficients
// are stored already divided by a0; a new section passes its input through.
struct Biquad
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0;
    double a1 = 0.0, a2 = 0.0;
    double z1 = 0.0, z2 = 0.0;

    double processSample (double x) noexcept
    {
        const double y = b0 * x + z1;
        z1 = (b1 * x - a1 * y) + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }

    // Takes another section's coefficients and keeps this section's state.
    void copyCoefficientsFrom (const Biquad& other) noexcept
    {
        b0 = other.b0; b1 = other.b1; b2 = other.b2;
        a1 = other.a1; a2 = other.a2;
    }

    void resetState() noexcept { z1 = 0.0; z2 = 0.0; }
};

// Cookbook high-pass: writes b0..a2 of `f`, leaves its state alone.
void designHighPass (Biquad& f, double sampleRate, double cutoffHz, double q) noexcept;

// The part of the high-shelf design that depends only on the corner and the
// sample rate: cos w0 and sin w0 / (2 x 0.707), w0 = corner x 2 pi / rate.
struct ShelfCorner
{
    double cosW0 = 1.0;
    double sinW0OverTwoQ = 0.0;
};

ShelfCorner computeShelfCorner (double sampleRate, float cornerHz) noexcept;

// Cookbook high shelf with corner `cornerHz`, Q 0.707 and a shelf gain of
// -gainReductionDb: unity well below the corner, -gainReductionDb/2 at it and
// -gainReductionDb well above. Writes b0..a2 of `f`, leaves its state alone.
void designHighShelf (Biquad& f, double sampleRate, float cornerHz, float gainReductionDb) noexcept;

// The same design from a corner computed beforehand; gives the same bits.
void designHighShelf (Biquad& f, const ShelfCorner& corner, float gainReductionDb) noexcept;

// Largest absolute sample value over the first `numSamples` samples of every
// channel, 0 when there are none: the peak readouts. For data without NaNs it
// equals the framework's AudioBuffer::getMagnitude, whose scan runs one chain
// of dependent min and max operations; this one keeps four max chains in
// flight and needs no min.
float peakMagnitude (const float* const* channels, int numChannels, int numSamples) noexcept;

// The de-esser's signal-path state: detector high-pass, peak envelope,
// gain computer, per-channel high shelves and the listen high-passes.
// A plain value with no resources, so tests and benchmarks can drive it
// without a host.
struct SibilanceCore
{
    static constexpr int maxChannels = 2;
    static constexpr int controlInterval = 32;

    double sampleRate = 48000.0;
    std::uint64_t numChannels = 2;
    Biquad detector;
    std::array<Biquad, maxChannels> shelf {};
    std::array<Biquad, maxChannels> listenFilter {};
    float meterGainReductionDb = 0.0f;
    float envelope = 1e-6f;
    float gainReductionDb = 0.0f;
    float attackCoeff = 0.0f;
    float releaseCoeff = 0.0f;
    float freqHz = 6500.0f;
    float thresholdDb = -30.0f;
    float rangeDb = 10.0f;
    std::int32_t controlCounter = 0;

    // Readies the path for a new run: rate, channel count (capped at two),
    // envelope coefficients (2 ms attack, 40 ms release), and clears the
    // envelope, the reduction, every filter state and the control counter.
    // The shelves' coefficients are left as they are: the first processed
    // sample redesigns them.
    void prepare (double newSampleRate, int numOutputChannels) noexcept;

    // Stores freq/threshold/range and designs the detector and the listen
    // high-passes at 0.85 x freq. No filter state changes.
    void setParameters (float freq, float threshold, float range) noexcept;

    // Runs the per-sample path over `numSamples` samples of the first
    // `numFilteredChannels` (0..2) of `channels`, in place: detector, envelope,
    // a control tick every 32 samples (gain computer and shelf redesign), then
    // each channel through its shelf, or through its listen high-pass when
    // `listenOn`. `channels` may be null when `numFilteredChannels` is 0.
    void process (float* const* channels, int numFilteredChannels, int numSamples, bool listenOn) noexcept;

    // Clears what a non-finite input sample (NaN or infinity) left behind, so
    // that the path recovers at the next block instead of staying poisoned
    // until the host prepares it again: a filter section whose state is no
    // longer finite restarts from silence, and an envelope or gain reduction
    // that is no longer finite restarts from its prepared value. Finite state is
    // left exactly as it is: for finite input nothing changes in any bit.
    void clearNonFiniteState() noexcept;

    // What the designs were last computed from, so that work whose inputs have
    // not changed in any bit is skipped. Only a cache: every value above is
    // exactly what the designs and steps give without it. Keyed on the inputs
    // themselves (rate, freq, threshold, range, reduction, channel count), so
    // it stays right whoever changes those fields; only the designs write
    // filter coefficients.
    struct DesignMemo
    {
        bool highPassValid = false;          // rate and freq of the detector/listen design
        std::uint64_t highPassRateBits = 0;
        std::uint32_t highPassFreqBits = 0;
        bool cornerValid = false;            // rate and freq of `corner`
        std::uint64_t cornerRateBits = 0;
        std::uint32_t cornerFreqBits = 0;
        ShelfCorner corner;
        bool shelvesValid = false;           // shelves 0..shelfChannels-1 hold the design for
        std::uint32_t shelfGainBits = 0;     // this reduction at `corner`
        std::uint64_t shelfChannels = 0;
        std::uint32_t thresholdBits = 0;     // threshold and range of the level bounds
        std::uint32_t rangeBits = 0;
        bool boundsValid = false;
        float quietLevel = 0.0f;             // see controlTick
        float loudLevel = 0.0f;
    };
    DesignMemo memo;

private:
    void refreshMemo() noexcept;
    void controlTick() noexcept;

    template <int numFiltered, bool listenOn>
    void runPath (float* const* channels, int numSamples) noexcept;
};
