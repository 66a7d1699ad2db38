#pragma once

// A value tree in the binary form a saved state holds (ValueTree::writeToStream),
// for tests that hand the processor restore data of their own making.

#include <juce_data_structures/juce_data_structures.h>

namespace halvo_test
{

inline juce::MemoryBlock encode (const juce::ValueTree& tree)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    tree.writeToStream (out);
    out.flush();
    return block;
}

} // namespace halvo_test
