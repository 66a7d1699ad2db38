// Factory programs: the table, the program operations and exactly which
// parameter writes a program makes.

#include <gtest/gtest.h>

#include "processor/FactoryPrograms.h"
#include "processor/HalvoProcessor.h"
#include "processor_test_util.h"
#include "ui_test_support.h"

#include <thread>

using namespace halvo_test;

namespace
{
    // Mirrors the factory table: each program's name and plain values, in the freq, threshold,
    // range order the table's value pairs use.
    struct Expected { const char* name; float freq, threshold, range; };
    const Expected programs[] = {
        { "Vocal Soft",    6500.0f, -28.0f, 8.0f },
        { "Vocal Strong",  7000.0f, -34.0f, 14.0f },
        { "Bright Mix",    8000.0f, -30.0f, 6.0f },
        { "Low Sibilance", 5000.0f, -26.0f, 10.0f },
        { "Gentle",        6800.0f, -22.0f, 5.0f },
    };

    // Records every value announcement and gesture of the parameters it listens to.
    struct WriteRecorder : juce::AudioProcessorParameter::Listener
    {
        // Writes are appended in the order they are announced, so indices 0, 1, 2 in sequence show
        // the order a program writes in.
        std::vector<std::pair<int, float>> writes;   // parameter index, normalised value
        int gestures = 0;

        void parameterValueChanged (int index, float value) override { writes.emplace_back (index, value); }
        // Counts both the start and the end of a gesture, so one framed write would add 2.
        void parameterGestureChanged (int, bool) override { ++gestures; }
    };

    // Listens to all five parameters of a processor for its lifetime.
    struct ScopedRecorder : WriteRecorder
    {
        // Copies the processor's parameter list so the destructor detaches from the same
        // parameters; the recorder must therefore be destroyed before the processor, as the
        // declaration order in the tests ensures.
        explicit ScopedRecorder (HalvoProcessor& p) : params (p.getParameters())
        {
            for (auto* param : params)
                param->addListener (this);
        }
        ~ScopedRecorder() override
        {
            for (auto* param : params)
                param->removeListener (this);
        }
        juce::Array<juce::AudioProcessorParameter*> params;
    };

    // The smallest processor that owns a value-tree state holding only some of
    // the IDs a program names.
    struct PartialStateProcessor : uitest::StateHostProcessor
    {
        // Its layout holds a threshold with the same range and default as the processor's and
        // "other", which no program names; the freq and range IDs a program writes are absent.
        PartialStateProcessor() : state (*this, nullptr, "PARAMETERS", makeLayout()) {}

        static juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
        {
            juce::AudioProcessorValueTreeState::ParameterLayout layout;
            layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "threshold", 1 }, "Threshold",
                                                                     juce::NormalisableRange<float> (-60.0f, 0.0f, 0.1f), -30.0f));
            layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "other", 1 }, "Other", false));
            return layout;
        }

        juce::AudioProcessorValueTreeState state;
    };
}

// One table serves every caller: the same address on each call, the same names from two
// processors, and empty names for any index outside 0..4, the int extremes included.
TEST (FactoryPrograms, TableAndNames)
{
    const auto& table = getFactoryPrograms();
    ASSERT_EQ (table.size(), 5u);
    EXPECT_EQ (&table, &getFactoryPrograms()) << "one table for the module";

    HalvoProcessor p, other;
    EXPECT_EQ (p.getNumPrograms(), 5);

    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE (i);
        const auto& program = table[(size_t) i];
        EXPECT_EQ (program.name, juce::String (programs[i].name));
        EXPECT_EQ (p.getProgramName (i), juce::String (programs[i].name));
        EXPECT_EQ (other.getProgramName (i), juce::String (programs[i].name));

        using Pair = std::pair<juce::String, float>;
        const std::vector<Pair> values { { "freq", programs[i].freq },
                                         { "threshold", programs[i].threshold },
                                         { "range", programs[i].range } };
        EXPECT_EQ (program.values, values);
    }

    for (int bad : { -1, 5, std::numeric_limits<int>::min(), std::numeric_limits<int>::max() })
        EXPECT_EQ (p.getProgramName (bad), juce::String()) << bad;

    // Names are fixed.
    p.changeProgramName (0, "Mine");
    EXPECT_EQ (p.getProgramName (0), juce::String ("Vocal Soft"));
}

// listen is set to 1 before recording starts, so the check below shows that a program leaves every
// parameter other than its three untouched.
TEST (FactoryPrograms, EachProgramWritesExactlyItsThreeValues)
{
    for (int index = 0; index < 5; ++index)
    {
        SCOPED_TRACE (programs[index].name);
        HalvoProcessor p;
        setPlain (p, "listen", 1.0f);
        ScopedRecorder recorder (p);

        p.setCurrentProgram (index);

        EXPECT_EQ (p.getCurrentProgram(), index);
        ASSERT_EQ (recorder.writes.size(), 3u);
        // Index order 0, 1, 2 is freq, threshold, range, as the parameter order test establishes.
        EXPECT_EQ (recorder.writes[0].first, 0);
        EXPECT_EQ (recorder.writes[1].first, 1);
        EXPECT_EQ (recorder.writes[2].first, 2);
        EXPECT_EQ (recorder.gestures, 0) << "no change gesture frames a program";

        // freq is whole hertz and matches exactly; the decibel values land on the 0.1 dB float
        // grid, so they get a tolerance.
        EXPECT_EQ (plain (p, "freq"), programs[index].freq);
        EXPECT_NEAR (plain (p, "threshold"), programs[index].threshold, 1e-4f);
        EXPECT_NEAR (plain (p, "range"), programs[index].range, 1e-4f);
        EXPECT_EQ (plain (p, "listen"), 1.0f);
        EXPECT_EQ (plain (p, "bypass"), 0.0f);

        // Choosing the current program again writes and announces all three again.
        p.setCurrentProgram (index);
        EXPECT_EQ (recorder.writes.size(), 6u);
    }
}

// A new processor reports program 0 but holds the defaults, -30 dB and 10 dB, not program 0's -28
// dB and 8 dB; the recorder attaches only after program 2 is applied, so only the bad indices
// below are watched.
TEST (FactoryPrograms, OutOfRangeIndexesChangeNothing)
{
    HalvoProcessor p;
    EXPECT_EQ (p.getCurrentProgram(), 0) << "a new processor answers 0 without applying program 0";
    EXPECT_FLOAT_EQ (plain (p, "threshold"), -30.0f);
    EXPECT_FLOAT_EQ (plain (p, "range"), 10.0f);

    p.setCurrentProgram (2);
    ScopedRecorder recorder (p);

    for (int bad : { -1, 5, 6, std::numeric_limits<int>::min(), std::numeric_limits<int>::max() })
    {
        p.setCurrentProgram (bad);
        // The free function is given the processor's value-tree state directly and must reject the
        // same indices as setCurrentProgram.
        applyFactoryProgram (bad, p.parameters);
    }

    EXPECT_TRUE (recorder.writes.empty());
    EXPECT_EQ (p.getCurrentProgram(), 2);
}

// Program 1 is Vocal Strong: its -34 dB threshold lands, its freq and range IDs find no parameter
// and are passed over, and "other" keeps its default 0.
TEST (FactoryPrograms, UnknownParameterIdsAreSkipped)
{
    PartialStateProcessor partial;
    applyFactoryProgram (1, partial.state);
    EXPECT_NEAR (partial.state.getRawParameterValue ("threshold")->load(), -34.0f, 1e-4f);
    EXPECT_EQ (partial.state.getRawParameterValue ("other")->load(), 0.0f);
}

TEST (FactoryPrograms, TableBuiltOnceWhenTwoThreadsRaceOnFirstUse)
{
    // Each run happens in a fresh copy of this test program, where the table
    // has never been built, so both threads really race on first use.
    const auto previousStyle = GTEST_FLAG_GET (death_test_style);
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    const auto race = []
    {
        // Each worker counts itself in and spins until both have, so the two calls to
        // getFactoryPrograms start as close together as possible.
        std::atomic<int> ready { 0 };
        const std::vector<FactoryProgram>* seen[2] = {};

        auto worker = [&] (int i)
        {
            ++ready;
            while (ready.load() < 2) {}
            seen[i] = &getFactoryPrograms();
        };

        std::thread a (worker, 0), b (worker, 1);
        a.join();
        b.join();

        // Both threads must see one table at the same address, with all five entries complete.
        bool ok = seen[0] == seen[1] && seen[0]->size() == 5;
        for (size_t i = 0; ok && i < 5; ++i)
            ok = (*seen[0])[i].name == juce::String (programs[i].name) && (*seen[0])[i].values.size() == 3;

        // std::_Exit ends the child at once with the verdict as its exit code, which EXPECT_EXIT
        // checks for 0.
        std::_Exit (ok ? 0 : 1);
    };

    // Three fresh runs give the race three chances to overlap.
    for (int attempt = 0; attempt < 3; ++attempt)
        EXPECT_EXIT (race(), ::testing::ExitedWithCode (0), "");

    // The previous style is restored so later tests run as before.
    GTEST_FLAG_SET (death_test_style, previousStyle);
}
