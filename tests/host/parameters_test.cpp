// The parameters as the host sees them through the edit controller and
// through JUCE's hosting layer.

#include "HostTestSupport.h"

using namespace halvo;

namespace
{
// These are bits in the VST3 ParameterInfo flags word that the controller reports for each
// parameter.
constexpr std::int32_t kCanAutomate = 1 << 0;
constexpr std::int32_t kIsProgramChange = 1 << 15;
constexpr std::int32_t kIsBypass = 1 << 16;

// The framework's VST3 ID for a parameter ID string, written out here
// independently of the host library: h = 31 h + c over the characters, in
// unsigned 32-bit arithmetic, with bit 31 cleared.
std::uint32_t hashId (const char* id)
{
    // Starting from 0 means an empty id hashes to 0.
    std::uint32_t h = 0;
    for (auto* c = id; *c != 0; ++c)
        h = 31u * h + (std::uint32_t) (unsigned char) *c;
    return h & 0x7fffffffu;
}

// Packs four characters with the first in the top byte. The char[5] parameter accepts only a
// literal of exactly four characters plus its terminator, so a literal of the wrong length does
// not compile.
constexpr std::uint32_t fourCC (const char (&s)[5])
{
    return (std::uint32_t (s[0]) << 24) | (std::uint32_t (s[1]) << 16) | (std::uint32_t (s[2]) << 8) | std::uint32_t (s[3]);
}

// stepCount is 0 for the three continuous parameters and 1 for the two on/off switches.
// defaultNormalized lies in 0 to 1.
struct ExpectedParam
{
    const char* id;
    const char* title;
    const char* shortTitle;
    int stepCount;
    double defaultNormalized;
};

// The order here is the order the controller publishes, so tests compare m.parameters[i] with
// expectedParams[i]. "Threshol" is the title cut to eight characters.
const ExpectedParam expectedParams[] = {
    { "freq", "Freq", "Freq", 0, 0.5674 },
    { "threshold", "Threshold", "Threshol", 0, 0.5 },
    { "range", "Range", "Range", 0, 0.5556 },
    { "listen", "Listen", "Listen", 1, 0.0 },
    { "bypass", "Bypass", "Bypass", 1, 0.0 },
};
} // namespace

TEST (Parameters, HashedIdMatchesAValueWorkedOutByHand)
{
    // "freq": f=102; 102*31+114 = 3276 (r); 3276*31+101 = 101657 (e);
    // 101657*31+113 = 3151480 (q); bit 31 is already clear.
    EXPECT_EQ (hashId ("freq"), 3151480u);
    // The host library's own conversion must agree with the independent hashId above.
    EXPECT_EQ (host::frameworkParamId ("freq"), 3151480u);

    const auto& m = test::rawModule();
    ASSERT_TRUE (m.loaded) << m.error;
    ASSERT_FALSE (m.parameters.empty());
    EXPECT_EQ (m.parameters[0].id, 3151480u);
}

TEST (Parameters, ControllerPublishesTheFiveInOrderWithTheirVst3Info)
{
    const auto& m = test::rawModule();
    ASSERT_TRUE (m.loaded) << m.error;
    // At least five, because the framework appends its own parameters after the plug-in's five.
    ASSERT_GE (m.parameters.size(), 5u);

    for (size_t i = 0; i < 5; ++i)
    {
        const auto& e = expectedParams[i];
        const auto& p = m.parameters[i];
        SCOPED_TRACE (e.id);
        EXPECT_EQ (p.id, hashId (e.id));
        EXPECT_EQ (p.title, e.title);
        EXPECT_EQ (p.shortTitle, e.shortTitle);
        EXPECT_EQ (p.units, "");
        EXPECT_EQ (p.stepCount, e.stepCount);
        // The tolerance matches the four decimals given for the expected defaults.
        EXPECT_NEAR (p.defaultNormalized, e.defaultNormalized, 5.0e-5);
        EXPECT_NE (p.flags & kCanAutomate, 0) << "the host may automate every parameter";
        // The bypass and program-change flags belong only to the framework's appended parameters,
        // at indexes 5 and 6.
        EXPECT_EQ (p.flags & (kIsBypass | kIsProgramChange), 0);
    }
}

TEST (Parameters, FrameworkHostBypassFollowsTheFive)
{
    const auto& m = test::rawModule();
    ASSERT_TRUE (m.loaded) << m.error;
    ASSERT_GE (m.parameters.size(), 6u);

    // The framework's bypass sits directly after the plug-in's five.
    const auto& byps = m.parameters[5];
    EXPECT_EQ (byps.id, fourCC ("byps"));
    EXPECT_EQ (byps.id, 0x62797073u);
    EXPECT_EQ (byps.title, "Bypass");
    EXPECT_EQ (byps.stepCount, 1);
    EXPECT_EQ (byps.defaultNormalized, 0.0);
    EXPECT_NE (byps.flags & kIsBypass, 0);

    // Two parameters are titled "Bypass": the plug-in's own and the host's.
    EXPECT_EQ (m.parameters[4].title, m.parameters[5].title);
    EXPECT_NE (m.parameters[4].id, m.parameters[5].id);

    // JUCE's hosting layer picks the framework's one as the host bypass.
    auto plugin = test::loadFresh();
    ASSERT_NE (plugin, nullptr);
    ASSERT_NE (plugin->getBypassParameter(), nullptr);
    // The bypass that JUCE reports is matched by its VST3 ID, not by title, since both bypass
    // parameters share the title "Bypass".
    EXPECT_EQ (host::vst3ParamId (*plugin->getBypassParameter()), fourCC ("byps"));
}

TEST (Parameters, HostedValuesStartAtTheDefaults)
{
    auto plugin = test::loadFresh();
    ASSERT_NE (plugin, nullptr);
    for (const auto& e : expectedParams)
    {
        SCOPED_TRACE (e.id);
        auto* p = host::findParameter (*plugin, e.id);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (host::vst3ParamId (*p), hashId (e.id));
        EXPECT_NEAR (p->getValue(), e.defaultNormalized, 5.0e-5);
        EXPECT_NEAR (p->getDefaultValue(), e.defaultNormalized, 5.0e-5);
    }
}

TEST (Parameters, FrameworkProgramParameterComesLast)
{
    const auto& m = test::rawModule();
    ASSERT_TRUE (m.loaded) << m.error;
    // Exactly seven: the plug-in's five, then the framework's bypass and program parameters.
    ASSERT_EQ (m.parameters.size(), 7u);

    const auto& prst = m.parameters[6];
    EXPECT_EQ (prst.id, fourCC ("prst"));
    EXPECT_EQ (prst.id, 0x70727374u);
    EXPECT_EQ (prst.title, "Program");
    EXPECT_EQ (prst.stepCount, 4) << "five programs, indexes 0 to 4";
    EXPECT_NE (prst.flags & kIsProgramChange, 0);
    EXPECT_EQ (prst.defaultText, "Vocal Soft");
}

TEST (Parameters, DefaultTextsAsTheHostShowsThem)
{
    const auto& m = test::rawModule();
    ASSERT_TRUE (m.loaded) << m.error;
    ASSERT_GE (m.parameters.size(), 6u);

    // The sixth text belongs to the framework bypass, which the raw list includes.
    const char* expected[] = { "6.5 kHz", "-30.0 dB", "10.0 dB", "Off", "Off", "Off" };
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ (m.parameters[i].defaultText, expected[i]) << m.parameters[i].title;

    auto plugin = test::loadFresh();
    ASSERT_NE (plugin, nullptr);
    // Through the hosting layer only the first five are checked, by index in getParameters.
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ (plugin->getParameters()[(int) i]->getCurrentValueAsText(), expected[i]);
}

TEST (Parameters, TextTypedIntoTheHostIsReadAsAPlainValue)
{
    struct Case
    {
        const char* id;
        const char* typed;
        const char* shown;
    };
    // Each typed text becomes a normalized value through getValueForText and is then shown again.
    // Out-of-range input is clamped: "5" for threshold shows the top, 0.0 dB, and "25" for range
    // shows 18.0 dB. "no number" for freq gives the same 3.0 kHz as 7 Hz.
    const Case cases[] = {
        { "freq", "7000", "7.0 kHz" },
        { "freq", "7 kHz", "3.0 kHz" }, // only the leading number counts: 7 Hz, clamped
        { "freq", "12000", "12.0 kHz" },
        { "freq", "6450", "6.4 kHz" }, // 6450 / 1000 in single precision is just below 6.45
        { "freq", "6550", "6.6 kHz" },
        { "freq", "no number", "3.0 kHz" },
        { "threshold", "-20 dB", "-20.0 dB" },
        { "threshold", "-29.94", "-29.9 dB" },
        { "threshold", "5", "0.0 dB" },
        { "range", "25", "18.0 dB" },
        { "range", "-3", "0.0 dB" },
        { "listen", "On", "On" },
        { "bypass", "on", "On" },
    };

    auto plugin = test::loadFresh();
    ASSERT_NE (plugin, nullptr);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.id) + " <- '" + c.typed + "'");
        auto* p = host::findParameter (*plugin, c.id);
        ASSERT_NE (p, nullptr);
        // Setting the value before reading the text sends each case through both conversions, text
        // to normalized and normalized back to text.
        p->setValue (p->getValueForText (c.typed));
        EXPECT_EQ (p->getCurrentValueAsText(), c.shown);
    }
}
