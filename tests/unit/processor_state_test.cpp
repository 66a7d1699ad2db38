// Parameter state save and restore: the saved bytes, round trips, partial and
// foreign trees, and hostile or damaged data. Every restore reads from a heap
// buffer of exactly the given size, so AddressSanitizer catches an over-read.

#include <gtest/gtest.h>

#include "processor/HalvoProcessor.h"
#include "processor/StateData.h"
#include "processor_test_util.h"
#include "tests/common/ValueTreeBytes.h"

#include <array>
#include <cstring>

using namespace halvo_test;

namespace
{
    // The order of these ids fixes the index order of every Snapshot, so the expected arrays
    // further down read freq, threshold, range, listen, bypass.
    const char* const ids[] = { "freq", "threshold", "range", "listen", "bypass" };

    using Snapshot = std::array<float, 5>;

    // Reads the five plain values in the order of ids; callers compare snapshots with ==, so a
    // restore must reproduce each value exactly, not just closely.
    Snapshot snapshot (HalvoProcessor& p)
    {
        Snapshot s {};
        for (size_t i = 0; i < 5; ++i)
            s[i] = plain (p, ids[i]);
        return s;
    }

    // A processor whose five values all differ from the defaults.
    void setDistinctValues (HalvoProcessor& p)
    {
        setPlain (p, "freq", 4321.0f);
        setPlain (p, "threshold", -41.5f);
        setPlain (p, "range", 3.3f);
        setPlain (p, "listen", 1.0f);
        setPlain (p, "bypass", 1.0f);
    }

    juce::MemoryBlock save (HalvoProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }

    // The data is copied into a heap block of exactly size bytes. For size 0 the memcpy is
    // skipped, but make_unique still yields a non-null pointer, so this differs from the nullptr
    // calls made later.
    void restoreExactly (HalvoProcessor& p, const void* bytes, size_t size)
    {
        auto heap = std::make_unique<char[]> (size);
        if (size > 0)
            std::memcpy (heap.get(), bytes, size);
        p.setStateInformation (heap.get(), (int) size);
    }

    void restoreExactly (HalvoProcessor& p, const std::vector<unsigned char>& bytes)
    {
        restoreExactly (p, bytes.data(), bytes.size());
    }

    // A void value leaves the "value" property out, so only "id" is set; the "child without a
    // value" row uses this to reach the default.
    juce::ValueTree paramChild (const char* id, juce::var value, const char* type = "PARAM")
    {
        juce::ValueTree child (type);
        child.setProperty ("id", id, nullptr);
        if (! value.isVoid())
            child.setProperty ("value", value, nullptr);
        return child;
    }

    // Builds bytes in JUCE's binary value-tree encoding by hand.
    struct Bytes
    {
        std::vector<unsigned char> v;

        // The terminating zero is copied too, so str ("") writes one zero byte and str ("A")
        // writes two.
        Bytes& str (const char* s)      // a string with its terminating zero
        {
            v.insert (v.end(), s, s + std::strlen (s) + 1);
            return *this;
        }

        // Writes a length byte, with 0x80 set for a negative n, then the magnitude's low bytes
        // first. For example, count (0) is the single byte 0, count (-1) is 0x81 0x01, and count
        // (0x7fffffff) is 4 followed by four bytes.
        Bytes& count (juce::int64 n)    // OutputStream::writeCompressedInt
        {
            const auto magnitude = (juce::uint32) (n < 0 ? -n : n);
            // Picks the fewest bytes that hold the magnitude: 300 needs two, so it is written as
            // 2, 0x2c, 0x01.
            unsigned char numBytes = magnitude == 0 ? 0 : magnitude < 0x100 ? 1 : magnitude < 0x10000 ? 2 : magnitude < 0x1000000 ? 3 : 4;
            v.push_back ((unsigned char) (numBytes | (n < 0 ? 0x80 : 0)));
            for (int i = 0; i < numBytes; ++i)
                v.push_back ((unsigned char) (magnitude >> (8 * i)));
            return *this;
        }

        Bytes& raw (std::initializer_list<int> bytes)
        {
            for (int b : bytes)
                v.push_back ((unsigned char) b);
            return *this;
        }

        Bytes& append (const Bytes& other)
        {
            v.insert (v.end(), other.v.begin(), other.v.end());
            return *this;
        }
    };
}

TEST (ProcessorState, SavedBytesAreExactlyTheParameterTree)
{
    HalvoProcessor p;
    setDistinctValues (p);

    const auto block = save (p);
    // The saved block is decoded with JUCE's own reader, so the checks below are about the tree,
    // independent of how the bytes were produced.
    const auto tree = juce::ValueTree::readFromData (block.getData(), block.getSize());

    EXPECT_TRUE (tree.hasType ("PARAMETERS"));
    EXPECT_EQ (tree.getNumProperties(), 0);
    ASSERT_EQ (tree.getNumChildren(), 5);
    for (const auto* id : ids)
    {
        const auto child = tree.getChildWithProperty ("id", juce::String (id));
        ASSERT_TRUE (child.isValid()) << id;
        EXPECT_TRUE (child.hasType ("PARAM"));
        // Two properties means "id" and "value" and nothing else on each child.
        EXPECT_EQ (child.getNumProperties(), 2);
        EXPECT_EQ ((float) child.getProperty ("value"), plain (p, id)) << id;
    }

    // Nothing but the tree: re-encoding it gives the same bytes.
    EXPECT_EQ (encode (tree), block);

    // Saving into a block that holds more bytes overwrites and trims it.
    juce::MemoryBlock bigger (block.getSize() * 3, true);
    // Filling with 0x5a makes any byte left over from the larger block visible in the comparison.
    std::memset (bigger.getData(), 0x5a, bigger.getSize());
    p.getStateInformation (bigger);
    EXPECT_EQ (bigger, block);

    // A value set through the host-notifying setter is saved at once, before
    // the value-tree state's timer has copied it into the tree.
    setPlain (p, "range", 17.0f);
    const auto fresh = save (p);
    const auto freshTree = juce::ValueTree::readFromData (fresh.getData(), fresh.getSize());
    EXPECT_NEAR ((float) freshTree.getChildWithProperty ("id", "range").getProperty ("value"), 17.0f, 1e-4f);
}

TEST (ProcessorState, RoundTripIntoANewProcessor)
{
    HalvoProcessor source;
    setDistinctValues (source);
    // The program is chosen first and freq is then changed away from it, so the saved state must
    // carry current values rather than the program's.
    source.setCurrentProgram (3);
    setPlain (source, "freq", 4321.0f);     // moved away from the program afterwards
    const auto block = save (source);

    HalvoProcessor target;
    restoreExactly (target, block.getData(), block.getSize());

    EXPECT_EQ (snapshot (target), snapshot (source));
    for (const auto* id : ids)
        EXPECT_EQ (param (target, id).getValue(), param (source, id).getValue()) << id;
    EXPECT_EQ (target.getCurrentProgram(), 0) << "the program index is not part of the state";

    // A restore leaves the chosen program alone as well.
    HalvoProcessor chosen;
    chosen.setCurrentProgram (4);
    restoreExactly (chosen, block.getData(), block.getSize());
    EXPECT_EQ (chosen.getCurrentProgram(), 4);
    EXPECT_EQ (snapshot (chosen), snapshot (source));
}

TEST (ProcessorState, DamagedOrHostileDataChangesNothing)
{
    HalvoProcessor other;
    setPlain (other, "freq", 11000.0f);
    setPlain (other, "threshold", -5.0f);
    setPlain (other, "range", 17.5f);
    // The valid state comes from a processor with values different from p's, so any restore that
    // got partly applied would show up as a changed snapshot.
    const auto valid = save (other);
    const auto* validBytes = static_cast<const unsigned char*> (valid.getData());

    HalvoProcessor p;
    setDistinctValues (p);
    const auto before = snapshot (p);
    // The saved bytes are compared as well as the values, which catches the state tree being
    // replaced even when the five values happen to survive.
    const auto beforeBytes = save (p);

    // Every truncation of a valid state, down to zero bytes.
    for (size_t length = 0; length < valid.getSize(); ++length)
    {
        // Every proper prefix is tried, from zero bytes up to one byte short of the full state.
        restoreExactly (p, validBytes, length);
        ASSERT_EQ (snapshot (p), before) << "truncated to " << length << " of " << valid.getSize() << " bytes";
        ASSERT_EQ (save (p), beforeBytes) << length;
    }

    // A negative size or no data reads nothing.
    p.setStateInformation (valid.getData(), -1);
    // Both -1 and the smallest int have to be refused, so the size cannot be treated as unsigned
    // or negated.
    p.setStateInformation (valid.getData(), std::numeric_limits<int>::min());
    p.setStateInformation (nullptr, (int) valid.getSize());
    p.setStateInformation (nullptr, 0);
    EXPECT_EQ (snapshot (p), before);

    struct Row { const char* what; std::vector<unsigned char> bytes; };
    // Each row is built by hand in the binary layout: the type name, a property count, the
    // properties (name, value size, value bytes), a child count, then the children.
    std::vector<Row> rows = {
        { "empty type name", Bytes().str ("").count (0).count (0).v },
        { "type name without its end", Bytes().raw ({ 'P', 'A', 'R', 'A', 'M' }).v },
        { "type name only", Bytes().str ("PARAMETERS").v },
        { "size byte over four", Bytes().str ("PARAMETERS").raw ({ 5, 1, 2, 3, 4, 5, 0 }).v },
        { "negative property count", Bytes().str ("PARAMETERS").count (-1).count (0).v },
        { "negative child count", Bytes().str ("PARAMETERS").count (0).count (-3).v },
        { "two billion children", Bytes().str ("PARAMETERS").count (0).count (0x7fffffff).v },
        { "two billion properties", Bytes().str ("PARAMETERS").count (0x7fffffff).v },
        { "array of two billion values",
          Bytes().str ("PARAMETERS").count (1).str ("x").count (6).raw ({ 7 }).count (0x7fffffff).v },
        { "binary value longer than the data",
          Bytes().str ("PARAMETERS").count (1).str ("x").count (0x7fffffff).raw ({ 8, 1, 2, 3 }).v },
        { "property with an empty name",
          Bytes().str ("PARAMETERS").count (1).str ("").count (5).raw ({ 1, 1, 0, 0, 0 }).count (0).v },
        { "child with an empty type", Bytes().str ("PARAMETERS").count (0).count (1).str ("").count (0).count (0).v },
        { "nesting a hundred thousand deep", [] {
              Bytes b;
              // Each level is five bytes ("A" and its zero, no properties, one child), 500,000
              // bytes in all. The innermost level claims a child that never follows, so the data
              // is both very deep and incomplete.
              for (int i = 0; i < 100000; ++i)
                  b.str ("A").count (0).count (1);     // no properties, one child
              return b.v; }() },
    };

    // A complete "PARAM" child for "freq" that JUCE's reader accepts, and the
    // same child cut off inside its value (the reader would make that 0 Hz).
    {
        // "id" declares six value bytes, a type byte plus "freq" with its zero. "value" declares
        // nine, a type byte plus eight, of which only the type byte is written here.
        const auto child = Bytes().str ("PARAM").count (2)
                               .str ("id").count (6).raw ({ 5 }).str ("freq")
                               .str ("value").count (9).raw ({ 4 });
        auto complete = Bytes().str ("PARAMETERS").count (0).count (1).append (child);
        auto cut = complete;
        // This supplies the remaining eight value bytes and then a zero grandchild count,
        // completing the tree.
        complete.raw ({ 0, 0, 0, 0, 0, 0x58, 0xbb, 0x40 }).count (0);     // 7000.0, no grandchildren
        // Only three of the eight value bytes follow, so the data ends inside the value.
        cut.raw ({ 0, 0, 0 });

        const auto tree = juce::ValueTree::readFromData (complete.v.data(), complete.v.size());
        // Confirms that the hand encoding is one JUCE accepts, so the cut version fails only
        // because it is short.
        ASSERT_EQ ((double) tree.getChildWithProperty ("id", "freq").getProperty ("value"), 7000.0) << "hand-made bytes";
        rows.push_back ({ "value cut short", cut.v });
    }

    // The fixed seed makes the 200 random inputs the same on every run. Their lengths run from 1
    // to 299, since the range end is exclusive.
    juce::Random random (1234);
    for (int i = 0; i < 200; ++i)
    {
        std::vector<unsigned char> v ((size_t) random.nextInt ({ 1, 300 }));
        for (auto& b : v)
            b = (unsigned char) random.nextInt (256);
        rows.push_back ({ "random bytes", v });
    }

    for (const auto& row : rows)
    {
        // Each row must leave both the five values and the saved bytes exactly as they were
        // before.
        restoreExactly (p, row.bytes);
        ASSERT_EQ (snapshot (p), before) << row.what;
        ASSERT_EQ (save (p), beforeBytes) << row.what << ": the state tree was replaced";
    }
}

TEST (ProcessorState, PartialAndForeignTreesSetOnlyWhatTheyName)
{
    struct Row
    {
        const char* what;
        juce::ValueTree tree;
        Snapshot expected;     // starting from freq 4321, threshold -41.5, range 3.3, listen on, bypass on
    };

    const Snapshot start { 4321.0f, -41.5f, 3.3f, 1.0f, 1.0f };

    // Children are appended as copies, so each tree owns fresh nodes. withExtra adds a property no
    // parameter uses, to show that it is tolerated.
    const auto tree = [] (const char* type, std::initializer_list<juce::ValueTree> children, bool withExtra = false)
    {
        juce::ValueTree t (type);
        for (const auto& c : children)
            t.appendChild (c.createCopy(), nullptr);
        if (withExtra)
            t.setProperty ("note", "not ours", nullptr);
        return t;
    };

    // Worked clamping case: freq 50000 becomes the 12000 maximum, threshold -20.04 snaps to -20.0,
    // and range -3 clamps to 0.
    const Row rows[] = {
        { "one child: the others keep their values",
          tree ("PARAMETERS", { paramChild ("range", 12.0) }),
          { 4321.0f, -41.5f, 12.0f, 1.0f, 1.0f } },
        { "no children at all",
          tree ("PARAMETERS", {}),
          start },
        { "foreign tree type",
          tree ("SomethingElse", { paramChild ("threshold", -12.0), paramChild ("listen", 0.0) }, true),
          { 4321.0f, -12.0f, 3.3f, 0.0f, 1.0f } },
        { "child of another type is matched by its id",
          tree ("PARAMETERS", { paramChild ("freq", 9000.0, "Whatever") }),
          { 9000.0f, -41.5f, 3.3f, 1.0f, 1.0f } },
        { "unknown id is ignored",
          tree ("PARAMETERS", { paramChild ("gain", 3.0), paramChild ("bypass", 0.0) }),
          { 4321.0f, -41.5f, 3.3f, 1.0f, 0.0f } },
        { "values are snapped and clamped",
          tree ("PARAMETERS", { paramChild ("freq", 50000.0), paramChild ("threshold", -20.04),
                                paramChild ("range", -3.0) }),
          { 12000.0f, -20.0f, 0.0f, 1.0f, 1.0f } },
        { "a child without a value takes the default",
          tree ("PARAMETERS", { paramChild ("range", {}) }),
          { 4321.0f, -41.5f, 10.0f, 1.0f, 1.0f } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        HalvoProcessor p;
        setDistinctValues (p);
        // Checks that the distinct values really took effect, so an unchanged entry in the
        // expected array means the restore left it alone.
        ASSERT_EQ (snapshot (p)[0], start[0]);

        const auto block = encode (row.tree);
        restoreExactly (p, block.getData(), block.getSize());

        const auto now = snapshot (p);
        for (size_t i = 0; i < 5; ++i)
            EXPECT_NEAR (now[i], row.expected[i], 1e-4f) << ids[i];

        // Afterwards the state is complete again: every parameter has its
        // child, so saving and restoring elsewhere reproduces all five.
        const auto saved = save (p);
        const auto savedTree = juce::ValueTree::readFromData (saved.getData(), saved.getSize());
        for (const auto* id : ids)
            EXPECT_TRUE (savedTree.getChildWithProperty ("id", juce::String (id)).isValid()) << id;

        // A second processor restored from the re-saved bytes must match all five values,
        // including the ones the partial tree never named.
        HalvoProcessor copy;
        restoreExactly (copy, saved.getData(), saved.getSize());
        EXPECT_EQ (snapshot (copy), now);
    }
}

TEST (ProcessorState, TrailingBytesAfterACompleteTreeAreIgnored)
{
    HalvoProcessor source;
    setDistinctValues (source);
    auto block = save (source);
    // Eight extra bytes come after a complete tree; the restore must still apply the tree and
    // disregard them.
    block.append ("trailing", 8);

    HalvoProcessor p;
    restoreExactly (p, block.getData(), block.getSize());
    EXPECT_EQ (snapshot (p), snapshot (source));
}

TEST (ProcessorState, CompletenessCheckAcceptsEveryValueKind)
{
    // Every kind of value the binary format knows, nested, must be accepted as
    // a complete tree and rejected when cut short by even one byte.
    juce::ValueTree t ("Root");
    t.setProperty ("int", 42, nullptr);
    t.setProperty ("int64", (juce::int64) 1 << 40, nullptr);
    t.setProperty ("yes", true, nullptr);
    t.setProperty ("no", false, nullptr);
    t.setProperty ("double", 0.125, nullptr);
    // A string containing multi-byte UTF-8, so its length in bytes differs from its character
    // count.
    t.setProperty ("string", "h\xc3\xa9llo", nullptr);
    t.setProperty ("empty", "", nullptr);
    // Binary data with a zero byte inside, so its length can only come from its size field, not
    // from scanning for a terminator.
    t.setProperty ("binary", juce::var (juce::MemoryBlock ("\x01\x02\x00\x03", 4)), nullptr);
    // An array nested inside an array, so the check has to recurse into array elements.
    juce::Array<juce::var> inner { 1, "two", juce::Array<juce::var> { 3.0 } };
    t.setProperty ("array", inner, nullptr);
    juce::ValueTree child ("Child");
    child.appendChild (juce::ValueTree ("Grandchild"), nullptr);
    t.appendChild (child, nullptr);

    const auto block = encode (t);
    EXPECT_TRUE (isCompleteValueTreeData (block.getData(), block.getSize()));
    EXPECT_TRUE (juce::ValueTree::readFromData (block.getData(), block.getSize()).isEquivalentTo (t));

    // Every proper prefix is copied into a heap buffer of exactly that length, and each must be
    // reported incomplete.
    for (size_t length = 0; length < block.getSize(); ++length)
    {
        auto heap = std::make_unique<unsigned char[]> (length);
        std::memcpy (heap.get(), block.getData(), length);
        ASSERT_FALSE (isCompleteValueTreeData (heap.get(), length)) << length;
    }
    // A null pointer with a nonzero size is reported incomplete.
    EXPECT_FALSE (isCompleteValueTreeData (nullptr, 10));
}
