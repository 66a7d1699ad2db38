#pragma once

#include <juce_core/juce_core.h>

#include <memory>

class HalvoProcessor;

namespace halvo::fuzz
{

// Problems with the processor's parameters: a normalised value that is not
// finite or lies outside 0..1, or a plain value outside its range. Empty when
// there is none.
juce::String checkParameters (HalvoProcessor& processor);

// Restores state bytes into HalvoProcessor through setStateInformation and
// reports every broken promise. Two processors live as long as the rig (JUCE
// stops and restarts its timer thread whenever the last timer goes away, so a
// processor per input would cost milliseconds); before each input both are
// brought back to their default parameters and re-prepared.
class ProcessorRestoreRig
{
public:
    ProcessorRestoreRig();
    ~ProcessorRestoreRig();

    // Returns every broken promise found (empty when there is none). Before the
    // real restore the bytes are also offered with the negative size that a
    // damaged framework trailer can produce, which must change nothing.
    // Afterwards the parameters must be in range, a processed block must give
    // finite output and readouts, and the state saved from the processor must
    // bring the second processor to the same parameter values.
    juce::String restoreAndCheck (const void* data, std::size_t size);

private:
    std::unique_ptr<HalvoProcessor> first, second;
    juce::MemoryBlock defaults;
};

} // namespace halvo::fuzz
