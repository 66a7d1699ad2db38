// The state as the host stores and restores it: the plug-in's value tree
// followed by the framework's trailer.

#include "HostTestSupport.h"

using namespace halvo;

namespace
{
const char* const ids[] = { "freq", "threshold", "range", "listen", "bypass" };

// Non-default values for all five (and the host bypass on).
void setNonDefaults (juce::AudioPluginInstance& plugin)
{
    test::setPlain (plugin, { { "freq", 7321.0 }, { "threshold", -42.5 }, { "range", 14.2 }, { "listen", 1.0 }, { "bypass", 1.0 } });
    plugin.getBypassParameter()->setValue (1.0f);
}

juce::StringArray texts (juce::AudioPluginInstance& plugin)
{
    juce::StringArray result;
    for (auto* id : ids)
        if (auto* p = host::findParameter (plugin, id))
            result.add (p->getCurrentValueAsText());
    return result;
}
} // namespace

TEST (State, SavedStateIsTheValueTreeFollowedByTheFrameworkTrailer)
{
    auto plugin = test::loadFresh();
    ASSERT_NE (plugin, nullptr);
    setNonDefaults (*plugin);

    const auto state = host::getComponentState (*plugin);
    const auto parts = host::splitFrameworkTrailer (state);
    ASSERT_GT (parts.trailer.getSize(), 0u) << "no \"JUCEPrivateData\" trailer";

    const auto tree = juce::ValueTree::readFromData (parts.pluginBytes.getData(), parts.pluginBytes.getSize());
    ASSERT_TRUE (tree.isValid());
    EXPECT_EQ (tree.getType().toString(), "PARAMETERS");
    EXPECT_EQ (tree.getNumProperties(), 0);
    ASSERT_EQ (tree.getNumChildren(), 5);

    // Saved straight after the host's changes: the new plain values are in.
    const std::map<juce::String, double> expected { { "freq", 7321.0 }, { "threshold", -42.5 }, { "range", 14.2 },
                                                    { "listen", 1.0 }, { "bypass", 1.0 } };
    for (const auto& child : tree)
    {
        EXPECT_EQ (child.getType().toString(), "PARAM");
        const auto id = child["id"].toString();
        ASSERT_EQ (expected.count (id), 1u) << id;
        EXPECT_NEAR ((double) child["value"], expected.at (id), 1.0e-4) << id;
    }

    // The trailer holds the host bypass.
    const auto* t = static_cast<const char*> (parts.trailer.getData());
    const auto privateTree = juce::ValueTree::readFromData (t + 8, parts.trailer.getSize() - 8 - 8 - 15);
    EXPECT_EQ (privateTree.getType().toString(), "JUCEPrivateData");
    EXPECT_TRUE ((bool) privateTree["Bypass"]);
}

TEST (State, RoundTripThroughTheHostRestoresAllFiveValues)
{
    auto source = test::loadFresh();
    ASSERT_NE (source, nullptr);
    setNonDefaults (*source);
    const auto state = host::getComponentState (*source);
    const auto expected = texts (*source);
    ASSERT_EQ (expected, juce::StringArray ({ "7.3 kHz", "-42.5 dB", "14.2 dB", "On", "On" }));

    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        bool hostBypass;
    };
    const Case cases[] = {
        { "with the framework's trailer", state, true },
        { "plug-in bytes only", host::splitFrameworkTrailer (state).pluginBytes, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto restored = test::loadFresh();
        ASSERT_NE (restored, nullptr);
        host::setComponentState (*restored, c.bytes);

        EXPECT_EQ (texts (*restored), expected);
        for (auto* id : ids)
            EXPECT_EQ (host::findParameter (*restored, id)->getValue(), host::findParameter (*source, id)->getValue()) << id;
        EXPECT_EQ (restored->getBypassParameter()->getValue() > 0.5f, c.hostBypass);
        EXPECT_EQ (restored->getCurrentProgram(), 0) << "the current program is not part of the state";

        // Saving again gives the same bytes.
        if (c.hostBypass)
            EXPECT_EQ (host::getComponentState (*restored), state);
    }
}

TEST (State, UnreadableOrEmptyStateChangesNothing)
{
    juce::MemoryBlock trailerOnly;
    {
        auto fresh = test::loadFresh();
        ASSERT_NE (fresh, nullptr);
        trailerOnly = host::splitFrameworkTrailer (host::getComponentState (*fresh)).trailer;
    }
    const char junk[] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 }; // empty type name: not a value tree

    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
    };
    const Case cases[] = {
        { "empty", {} },
        { "trailer only", trailerOnly },
        { "junk", juce::MemoryBlock (junk, sizeof (junk)) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto plugin = test::loadFresh();
        ASSERT_NE (plugin, nullptr);
        test::setPlain (*plugin, { { "freq", 9000.0 }, { "threshold", -12.0 }, { "listen", 1.0 } });
        const auto before = texts (*plugin);

        host::setComponentState (*plugin, c.bytes);
        EXPECT_EQ (texts (*plugin), before);

        // Still processes afterwards.
        const auto input = host::makeSine (48000.0, 2, 4800, 300.0, 0.25f);
        const auto output = test::render (*plugin, input, 48000.0, 256);
        EXPECT_GT (host::peakOf (output), 0.0f);
    }
}

namespace
{
// OutputStream::writeCompressedInt for a non-negative count.
void appendCount (std::vector<char>& out, std::uint32_t n)
{
    const char numBytes = n == 0 ? 0 : n < 0x100 ? 1 : n < 0x10000 ? 2 : n < 0x1000000 ? 3 : 4;
    out.push_back (numBytes);
    for (int i = 0; i < numBytes; ++i)
        out.push_back ((char) (n >> (8 * i)));
}

// A value tree "P" whose children are nested `levels` deep.
std::vector<char> deeplyNestedChildren (int levels)
{
    std::vector<char> out;
    for (int i = 0; i < levels; ++i)
        out.insert (out.end(), { 'P', 0, 0, 1, 1 }); // type "P", no properties, one child
    out.insert (out.end(), { 'P', 0, 0, 0 });
    return out;
}

// A value tree "P" with one property whose value is an array of an array of
// ... `levels` deep, around one integer.
std::vector<char> deeplyNestedArrays (int levels)
{
    // Built from the inside out: each level's header holds the size of all it wraps.
    std::vector<std::vector<char>> headers;
    std::uint32_t wrapped = 7;                                // count (5), int marker, 4 bytes
    for (int i = 0; i < levels; ++i)
    {
        std::vector<char> h;
        appendCount (h, 1 + 2 + wrapped);                     // marker, count (1), the element
        h.insert (h.end(), { 7, 1, 1 });                      // array marker, one element
        wrapped += (std::uint32_t) h.size();
        headers.push_back (std::move (h));
    }

    std::vector<char> out { 'P', 0, 1, 1, 'a', 0 };          // type "P", one property "a"
    for (auto h = headers.rbegin(); h != headers.rend(); ++h)
        out.insert (out.end(), h->begin(), h->end());
    out.insert (out.end(), { 1, 5, 1, 1, 0, 0, 0 });          // count (5), int marker, 1
    out.push_back (0);                                        // no children
    return out;
}

// Component-state bytes: the plug-in's own part followed by a framework
// trailer around `privateData`.
juce::MemoryBlock withTrailer (const juce::MemoryBlock& pluginBytes, const std::vector<char>& privateData)
{
    juce::MemoryBlock state (pluginBytes);
    const std::uint64_t zero = 0, size = juce::ByteOrder::swapIfBigEndian ((std::uint64_t) privateData.size());
    state.append (&zero, sizeof (zero));
    state.append (privateData.data(), privateData.size());
    state.append (&size, sizeof (size));
    state.append ("JUCEPrivateData", 15);
    return state;
}
} // namespace

TEST (State, DeeplyNestedTrailerIsReadWithoutExhaustingTheStack)
{
    // The framework reads the trailer's private tree by recursion; a damaged
    // project state nested half a million levels deep (2.5 MB) would overflow
    // the host's stack. The plug-in's own part still restores.
    juce::MemoryBlock pluginBytes;
    juce::StringArray expected;
    {
        auto source = test::loadFresh();
        ASSERT_NE (source, nullptr);
        setNonDefaults (*source);
        pluginBytes = host::splitFrameworkTrailer (host::getComponentState (*source)).pluginBytes;
        expected = texts (*source);
    }

    const struct { const char* what; std::vector<char> privateData; } cases[] = {
        { "children", deeplyNestedChildren (500000) },
        { "arrays", deeplyNestedArrays (500000) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto plugin = test::loadFresh();
        ASSERT_NE (plugin, nullptr);
        host::setComponentState (*plugin, withTrailer (pluginBytes, c.privateData));
        EXPECT_EQ (texts (*plugin), expected);

        const auto input = host::makeSine (48000.0, 2, 4800, 300.0, 0.25f);
        const auto output = test::render (*plugin, input, 48000.0, 256);
        EXPECT_EQ (output.getNumSamples(), 4800);
    }
}
