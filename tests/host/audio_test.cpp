// Audio through the real bundle: sibilance comes down, the rest passes, and
// both bypasses leave the signal untouched.

#include "HostTestSupport.h"

using namespace halvo;

TEST (Bypass, PluginBypassAndHostBypassLeaveTheSignalBitIdentical)
{
    const auto input = host::makeSibilantSignal (48000.0, 2, 1.5);

    struct Case
    {
        const char* name;
        bool pluginBypass;
        host::HostBypass hostBypass;
        int blockSize;
    };
    const Case cases[] = {
        { "plug-in bypass", true, host::HostBypass::off, 512 },
        { "plug-in bypass, odd blocks", true, host::HostBypass::off, 37 },
        { "host bypass", false, host::HostBypass::on, 512 },
        { "both", true, host::HostBypass::on, 64 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto plugin = test::loadFresh();
        ASSERT_NE (plugin, nullptr);
        // Settings that would cut hard if the de-esser ran.
        test::setPlain (*plugin, { { "threshold", -60.0 }, { "range", 18.0 }, { "bypass", c.pluginBypass ? 1.0 : 0.0 } });
        const auto output = test::render (*plugin, input, 48000.0, c.blockSize, c.hostBypass);
        EXPECT_TRUE (test::bitIdentical (input, output));
    }
}
