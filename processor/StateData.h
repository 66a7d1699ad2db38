#pragma once

#include <cstddef>

// Checks that the bytes hold one complete value tree in JUCE's binary
// value-tree format, read exactly as juce::ValueTree::readFromStream reads it,
// without allocating. Bytes after the tree are allowed.
//
// JUCE's reader accepts truncated data (it reads zeros past the end and keeps
// what it has), trusts element counts (a few garbage bytes can make it reserve
// gigabytes or loop billions of times) and recurses without a limit. Restoring
// state therefore reads only data that passes this check: every count must fit
// in the bytes that remain, every string must end inside the data, nesting is
// limited, and nothing may be read past the end. Type and property names must
// be well-formed UTF-8: JUCE writes any other name back damaged, so the state
// saved after such a restore could not be restored again.
bool isCompleteValueTreeData (const void* data, std::size_t numBytes) noexcept;
