// Damaged state that the framework's reader accepts but that must not get
// through: a parameter value that is not a number, names that are not
// well-formed UTF-8 (JUCE would write them back damaged, so the state saved
// afterwards could not be restored again), ids that are not text, and a
// repeated property with empty binary values.
#include <gtest/gtest.h>

#include "StateChecks.h"
#include "processor/HalvoProcessor.h"
#include "tests/common/ValueTreeBytes.h"

#include <cstring>
#include <limits>
#include <string>

using halvo_test::encode;

namespace
{
juce::ValueTree param (const juce::String& id, const juce::var& value)
{
    return juce::ValueTree ("PARAM", { { "id", id }, { "value", value } });
}
} // namespace

TEST (StateRestore, ValueThatIsNotANumberKeepsTheCurrentValue)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const juce::var notNumbers[] = { nan, -nan, juce::var ("nan") };

    for (const auto& bad : notNumbers)
    {
        HalvoProcessor p;
        p.setCurrentProgram (1); // 7000 Hz, -34 dB, 14 dB

        juce::ValueTree tree ("PARAMETERS");
        tree.appendChild (param ("freq", bad), nullptr);
        tree.appendChild (param ("threshold", -20.0), nullptr);
        tree.appendChild (param ("range", bad), nullptr);
        tree.appendChild (param ("listen", bad), nullptr);
        const auto bytes = encode (tree);
        p.setStateInformation (bytes.getData(), (int) bytes.getSize());

        EXPECT_EQ (halvo::fuzz::checkParameters (p), juce::String()) << bad.toString();
        EXPECT_FLOAT_EQ (p.parameters.getRawParameterValue ("freq")->load(), 7000.0f);
        EXPECT_FLOAT_EQ (p.parameters.getRawParameterValue ("range")->load(), 14.0f);
        EXPECT_FLOAT_EQ (p.parameters.getRawParameterValue ("listen")->load(), 0.0f);
        EXPECT_FLOAT_EQ (p.parameters.getRawParameterValue ("threshold")->load(), -20.0f) << "the valid value applies";
    }
}

TEST (StateRestore, NamesThatAreNotWellFormedUtf8AreRefused)
{
    // A saved state with one name replaced by raw bytes.
    HalvoProcessor source;
    source.setCurrentProgram (2);
    juce::MemoryBlock good;
    source.getStateInformation (good);

    const char* badNames[] = { "val\xc0ue", "va\xe0\x80lue", "valu\xed\xa0\x80", "value\xf4\x90\x80\x80", "val\x80" };
    for (const auto* bad : badNames)
    {
        const auto* bytes = static_cast<const char*> (good.getData());
        // Overwrite the first "value" property name in place with the same number of bytes.
        const std::string original (bytes, good.getSize());
        const auto at = original.find (std::string ("value") + '\0');
        ASSERT_NE (at, std::string::npos);
        juce::MemoryBlock patched;
        patched.append (bytes, at);
        patched.append (bad, std::strlen (bad));
        patched.append (bytes + at + 5, good.getSize() - at - 5);

        HalvoProcessor p;
        p.setCurrentProgram (1);
        p.setStateInformation (patched.getData(), (int) patched.getSize());
        EXPECT_EQ (p.parameters.getRawParameterValue ("freq")->load(), 7000.0f) << "state with a damaged name applied";

        halvo::fuzz::ProcessorRestoreRig rig;
        EXPECT_EQ (rig.restoreAndCheck (patched.getData(), patched.getSize()), juce::String());
    }
}

TEST (StateRestore, ChildWhoseIdIsNotAStringNamesNoParameter)
{
    // Only text names a parameter; turning a NaN id into text is undefined
    // behaviour in the framework (the sanitizer run catches it). Such a child
    // must neither bind nor set anything.
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const struct { const char* what; juce::var id; } badIds[] = {
        { "NaN", nan }, { "0.0", 0.0 }, { "int 0", 0 }, { "int64 0", (juce::int64) 0 }, { "false", false },
        { "empty array", juce::Array<juce::var> {} }, { "binary", juce::MemoryBlock ("\0", 1) },
    };

    for (const auto& [what, badId] : badIds)
    {
        SCOPED_TRACE (what);
        HalvoProcessor p;
        p.setCurrentProgram (1); // 7000 Hz, -34 dB, 14 dB

        juce::ValueTree tree ("PARAMETERS");
        tree.appendChild (juce::ValueTree ("PARAM", { { "id", badId }, { "value", 9000.0 } }), nullptr);
        tree.appendChild (param ("threshold", -20.0), nullptr);
        const auto bytes = encode (tree);
        p.setStateInformation (bytes.getData(), (int) bytes.getSize());

        EXPECT_EQ (halvo::fuzz::checkParameters (p), juce::String());
        EXPECT_FLOAT_EQ (p.parameters.getRawParameterValue ("freq")->load(), 7000.0f);
        EXPECT_FLOAT_EQ (p.parameters.getRawParameterValue ("range")->load(), 14.0f);
        EXPECT_FLOAT_EQ (p.parameters.getRawParameterValue ("threshold")->load(), -20.0f);

        // Each parameter still writes into a child of its own: a value set
        // now is the value saved, and the others are saved unchanged.
        auto* freq = p.parameters.getParameter ("freq");
        freq->setValueNotifyingHost (freq->convertTo0to1 (5000.0f));
        juce::MemoryBlock saved;
        p.getStateInformation (saved);
        HalvoProcessor copy;
        copy.setStateInformation (saved.getData(), (int) saved.getSize());
        EXPECT_FLOAT_EQ (copy.parameters.getRawParameterValue ("freq")->load(), 5000.0f);
        EXPECT_FLOAT_EQ (copy.parameters.getRawParameterValue ("range")->load(), 14.0f);
        EXPECT_FLOAT_EQ (copy.parameters.getRawParameterValue ("threshold")->load(), -20.0f);
    }
}

TEST (StateRestore, RepeatedPropertyWithEmptyBinaryValues)
{
    // The reader compares a repeated property's old and new value; two empty
    // binary values used to reach memcmp with null pointers (the sanitizer
    // run catches that). The tree itself is harmless: no child, nothing set.
    const unsigned char bytes[] = { 'P', 'A', 'R', 'A', 'M', 'E', 'T', 'E', 'R', 'S', 0,
                                    1, 2,                    // two properties
                                    'x', 0, 1, 1, 8,         // "x": one byte, empty binary value
                                    'x', 0, 1, 1, 8,         // "x" again, the same
                                    0 };                     // no children
    HalvoProcessor p;
    p.setCurrentProgram (1);
    auto heap = std::make_unique<unsigned char[]> (sizeof (bytes));
    std::memcpy (heap.get(), bytes, sizeof (bytes));
    p.setStateInformation (heap.get(), (int) sizeof (bytes));

    EXPECT_EQ (halvo::fuzz::checkParameters (p), juce::String());
    EXPECT_FLOAT_EQ (p.parameters.getRawParameterValue ("freq")->load(), 7000.0f);
    EXPECT_FLOAT_EQ (p.parameters.getRawParameterValue ("range")->load(), 14.0f);
}
