#pragma once

#include <array>
#include <atomic>
#include <cstddef>

// The processor's three readouts. The audio thread stores each once per block
// with relaxed ordering; the meters load them on the message thread, no lock.
// They are kept in one array so that a pointer to the first readout reaches
// the others by a defined index (inputLevel, outputLevel, gainReductionDb).
struct MeterLevels
{
    static constexpr std::size_t inputIndex = 0;
    static constexpr std::size_t outputIndex = 1;
    static constexpr std::size_t gainReductionIndex = 2;

    std::array<std::atomic<float>, 3> readouts { { { 0.0f }, { 0.0f }, { 0.0f } } };

    std::atomic<float>& inputLevel() noexcept { return readouts[inputIndex]; }
    std::atomic<float>& outputLevel() noexcept { return readouts[outputIndex]; }
    std::atomic<float>& gainReductionDb() noexcept { return readouts[gainReductionIndex]; }
    const std::atomic<float>& inputLevel() const noexcept { return readouts[inputIndex]; }
    const std::atomic<float>& outputLevel() const noexcept { return readouts[outputIndex]; }
    const std::atomic<float>& gainReductionDb() const noexcept { return readouts[gainReductionIndex]; }

    // Pointer to the first readout, as handed to the meters.
    const std::atomic<float>* first() const noexcept { return readouts.data(); }
};

static_assert (std::atomic<float>::is_always_lock_free, "readouts must be lock-free");
