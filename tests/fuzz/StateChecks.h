#pragma once

#include <juce_core/juce_core.h>

class HalvoProcessor;

namespace halvo::fuzz
{

// Problems with the processor's parameters: a normalised value that is not
// finite or lies outside 0..1, or a plain value outside its range. Empty when
// there is none.
juce::String checkParameters (HalvoProcessor& processor);

// Restores the bytes into a newly created processor through
// setStateInformation and returns every broken promise found (empty when there
// is none). Before the real restore the bytes are also offered with the
// negative size that a damaged framework trailer can produce, which must
// change nothing. Afterwards the parameters must be in range, a processed
// block must give finite output and readouts, and the state saved from the
// processor must bring a second processor to the same parameter values.
juce::String restoreIntoProcessor (const void* data, std::size_t size);

} // namespace halvo::fuzz
