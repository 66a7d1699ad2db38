// The factory programs as a host lists and chooses them.

#include "HostTestSupport.h"

using namespace halvo;

namespace
{
// Expected display texts for each factory preset, compared as strings with getCurrentValueAsText.
struct Program
{
    const char* name;
    const char* freq;
    const char* threshold;
    const char* range;
};

// The array index equals the program index the host uses.
const Program programs[] = {
    { "Vocal Soft", "6.5 kHz", "-28.0 dB", "8.0 dB" },
    { "Vocal Strong", "7.0 kHz", "-34.0 dB", "14.0 dB" },
    { "Bright Mix", "8.0 kHz", "-30.0 dB", "6.0 dB" },
    { "Low Sibilance", "5.0 kHz", "-26.0 dB", "10.0 dB" },
    { "Gentle", "6.8 kHz", "-22.0 dB", "5.0 dB" },
};

// "(missing)" makes an absent parameter fail the comparison with a readable value instead of
// dereferencing null.
juce::String text (juce::AudioPluginInstance& plugin, const char* id)
{
    auto* p = host::findParameter (plugin, id);
    return p != nullptr ? p->getCurrentValueAsText() : juce::String ("(missing)");
}
} // namespace

TEST (Programs, HostListsTheFiveFactoryPresets)
{
    const auto& m = test::rawModule();
    ASSERT_TRUE (m.loaded) << m.error;
    // The raw module must expose exactly one program list.
    ASSERT_EQ (m.programLists.size(), 1u);
    EXPECT_EQ (m.programLists[0].name, "Factory Presets");
    ASSERT_EQ (m.programLists[0].programs.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ (m.programLists[0].programs[i], programs[i].name);

    auto plugin = test::loadFresh();
    ASSERT_NE (plugin, nullptr);
    ASSERT_EQ (plugin->getNumPrograms(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (plugin->getProgramName (i), programs[i].name);

    // A new instance reports program 0 while its parameters hold their own
    // defaults, not that program's threshold and range.
    EXPECT_EQ (plugin->getCurrentProgram(), 0);
    // These are the parameter defaults, not Vocal Soft's -28.0 dB and 8.0 dB.
    EXPECT_EQ (text (*plugin, "threshold"), "-30.0 dB");
    EXPECT_EQ (text (*plugin, "range"), "10.0 dB");
}

TEST (Programs, ChoosingAProgramThroughTheHostSetsItsValuesAndLeavesTheSwitches)
{
    auto plugin = test::loadFresh();
    ASSERT_NE (plugin, nullptr);
    // Both switches are turned on first, so the loop can show that no program resets them.
    test::setPlain (*plugin, { { "listen", 1.0 }, { "bypass", 1.0 } });

    // Ending on 0 checks that program 0 is applied when chosen after the others, not merely
    // reported as it is on a fresh instance.
    for (const int index : { 1, 2, 3, 4, 0 })
    {
        SCOPED_TRACE (programs[index].name);
        plugin->setCurrentProgram (index);
        // Flushing after each program change makes the parameter changes take effect before the
        // texts are read.
        host::flushParameterChanges (*plugin);

        EXPECT_EQ (plugin->getCurrentProgram(), index);
        EXPECT_EQ (text (*plugin, "freq"), programs[index].freq);
        EXPECT_EQ (text (*plugin, "threshold"), programs[index].threshold);
        EXPECT_EQ (text (*plugin, "range"), programs[index].range);
        EXPECT_EQ (text (*plugin, "listen"), "On");
        EXPECT_EQ (text (*plugin, "bypass"), "On");
    }
}

TEST (Programs, ProgramChosenByTheHostReachesTheAudio)
{
    // "Bright Mix" moves the band up to 8 kHz with a 6 dB range; a 5.5 kHz
    // burst that the defaults cut is then left almost alone.
    const double rate = 48000.0;
    // A 0.6-second, two-channel sine at 5.5 kHz with amplitude 0.5.
    const auto burst = host::makeSine (rate, 2, (int) (0.6 * rate), 5500.0, 0.5f);
    // 0.3 s, which is 14400 samples at 48 kHz. It is passed to levelDb for both the processed and
    // the dry burst, so both are measured the same way.
    const int tail = (int) (0.3 * rate);

    auto defaults = test::loadFresh();
    auto bright = test::loadFresh();
    ASSERT_NE (defaults, nullptr);
    ASSERT_NE (bright, nullptr);
    bright->setCurrentProgram (2);
    host::flushParameterChanges (*bright);

    // Processed level minus dry level in dB, so a more negative value means a deeper cut.
    const auto cutDefault = host::levelDb (test::render (*defaults, burst, rate, 512), tail) - host::levelDb (burst, tail);
    const auto cutBright = host::levelDb (test::render (*bright, burst, rate, 512), tail) - host::levelDb (burst, tail);
    // The defaults must cut the burst at least 2 dB more than Bright Mix does.
    EXPECT_LT (cutDefault, cutBright - 2.0) << "default " << cutDefault << " dB, Bright Mix " << cutBright << " dB";
}
