// The parameters as the host sees them through the edit controller and
// through JUCE's hosting layer.

#include "HostTestSupport.h"

using namespace halvo;

namespace
{
constexpr std::int32_t kCanAutomate = 1 << 0;
constexpr std::int32_t kIsProgramChange = 1 << 15;
constexpr std::int32_t kIsBypass = 1 << 16;

// The framework's VST3 ID for a parameter ID string, written out here
// independently of the host library: h = 31 h + c over the characters, in
// unsigned 32-bit arithmetic, with bit 31 cleared.
std::uint32_t hashId (const char* id)
{
    std::uint32_t h = 0;
    for (auto* c = id; *c != 0; ++c)
        h = 31u * h + (std::uint32_t) (unsigned char) *c;
    return h & 0x7fffffffu;
}

constexpr std::uint32_t fourCC (const char (&s)[5])
{
    return (std::uint32_t (s[0]) << 24) | (std::uint32_t (s[1]) << 16) | (std::uint32_t (s[2]) << 8) | std::uint32_t (s[3]);
}

struct ExpectedParam
{
    const char* id;
    const char* title;
    const char* shortTitle;
    int stepCount;
    double defaultNormalized;
};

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
        EXPECT_NEAR (p.defaultNormalized, e.defaultNormalized, 5.0e-5);
        EXPECT_NE (p.flags & kCanAutomate, 0) << "the host may automate every parameter";
        EXPECT_EQ (p.flags & (kIsBypass | kIsProgramChange), 0);
    }
}

TEST (Parameters, FrameworkHostBypassFollowsTheFive)
{
    const auto& m = test::rawModule();
    ASSERT_TRUE (m.loaded) << m.error;
    ASSERT_GE (m.parameters.size(), 6u);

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
