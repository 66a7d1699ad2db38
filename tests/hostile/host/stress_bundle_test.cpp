// Concurrency stress through the built bundle, hosted by JUCE's VST3 hosting
// as a real host would: an audio thread processes blocks of every size while
// the message thread automates the five parameters and the host bypass, moves
// the host's program parameter, saves and restores the component state, and
// opens and closes the editor in a window. Between rounds the plug-in is
// deactivated and prepared again at another sample rate and channel count.
#include <gtest/gtest.h>

#include "HostSession.h"
#include "tools/common/MessageLoop.h"

#include <atomic>
#include <cmath>
#include <random>
#include <thread>

namespace
{
using namespace halvo;

// One preparation of the plug-in: the sample rate and the channel count passed to
// host::prepareForChannels, and the largest block the audio thread will send at that rate.
struct Round
{
    double sampleRate;
    int channels;
    int maxBlock;
};

// Runs on its own thread until it has processed at least minBlocks blocks and stop is set,
// whichever comes later, so a stop set early still runs minBlocks blocks. Every block adds one to
// blocks, and a block with any non-finite output sample adds one to nonFinite.
void runAudio (juce::AudioPluginInstance& plugin, const Round& round, unsigned seed, const std::atomic<bool>& stop,
               int minBlocks, std::atomic<int>& blocks, std::atomic<int>& nonFinite)
{
    std::mt19937 rng (seed);
    // Allocated once at maxBlock, so the loop never allocates. Each block then wraps the first n
    // samples of this buffer.
    juce::AudioBuffer<float> storage (round.channels, round.maxBlock);
    juce::MidiBuffer midi;
    double phase = 0.0;
    // Phase step of a 7 kHz sine per sample. At 48000 Hz it is 2π·7000/48000 ≈ 0.916 rad.
    const auto step = 2.0 * juce::MathConstants<double>::pi * 7000.0 / round.sampleRate;

    for (int b = 0; b < minBlocks || ! stop.load(); ++b)
    {
        const auto pick = rng() % 8;
        // The block size is 0 when pick is 0, 1 when it is 1, and maxBlock when it is 2. For picks
        // 3 to 7 it is uniform in 0..maxBlock inclusive; for maxBlock 512 that is rng() % 513. The
        // edge sizes therefore come up in more than 3 blocks in 8.
        const int n = pick == 0 ? 0 : pick == 1 ? 1 : pick == 2 ? round.maxBlock : (int) (rng() % (unsigned) (round.maxBlock + 1));
        // One block in four is at full scale, and the rest at 0.3.
        const auto level = (rng() % 4 == 0) ? 1.0f : 0.3f;
        for (int ch = 0; ch < round.channels; ++ch)
            for (int i = 0; i < n; ++i)
                storage.setSample (ch, i, level * (float) std::sin (phase + step * i));
        // The phase advances by n so the tone carries on across blocks. An empty block leaves the
        // phase unchanged.
        phase += step * n;

        // Wraps storage's channel pointers at length n, so the plug-in processes the samples in
        // place without a copy.
        juce::AudioBuffer<float> block (storage.getArrayOfWritePointers(), round.channels, n);
        plugin.processBlock (block, midi);

        for (int ch = 0; ch < round.channels; ++ch)
            for (int i = 0; i < n; ++i)
                if (! std::isfinite (block.getSample (ch, i)))
                {
                    ++nonFinite;
                    // Moving ch past the last channel ends the outer loop as well, so a block
                    // counts at most once however many samples are bad.
                    ch = round.channels;
                    break;
                }
        ++blocks;
    }
}

// Separates the framework's trailer from the plug-in's own bytes and reads those bytes as a
// ValueTree. It maps each child's "id" to its "value" as a double, so two states compare by their
// parameter values and not by their byte layout.
std::map<juce::String, double> pluginValues (const juce::MemoryBlock& componentState)
{
    const auto parts = host::splitFrameworkTrailer (componentState);
    std::map<juce::String, double> values;
    const auto tree = juce::ValueTree::readFromData (parts.pluginBytes.getData(), parts.pluginBytes.getSize());
    for (const auto& child : tree)
        values[child["id"].toString()] = (double) child["value"];
    return values;
}
} // namespace

TEST (Stress, AudioThreadAgainstMessageThreadThroughTheBundle)
{
    juce::String error;
    auto plugin = host::loadPlugin (host::defaultBundle(), error);
    ASSERT_NE (plugin, nullptr) << error;

    std::vector<juce::AudioProcessorParameter*> automated;
    for (const auto* key : { "freq", "threshold", "range", "listen", "bypass" })
    {
        auto* p = host::findParameter (*plugin, key);
        ASSERT_NE (p, nullptr) << key;
        automated.push_back (p);
    }
    auto* hostBypass = plugin->getBypassParameter();
    ASSERT_NE (hostBypass, nullptr);
    // May be null. Case 3 then always falls back to setCurrentProgram.
    auto* programParam = host::findParameter (*plugin, "Program");

    std::mt19937 rng (4242);
    std::vector<juce::MemoryBlock> saved;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    const Round rounds[] = { { 48000.0, 2, 512 }, { 44100.0, 1, 128 }, { 96000.0, 2, 1024 } };
    constexpr int minBlocks = 800, minActions = 250;

    for (size_t r = 0; r < std::size (rounds); ++r)
    {
        const auto& round = rounds[r];
        ASSERT_TRUE (host::prepareForChannels (*plugin, round.channels, round.sampleRate, round.maxBlock));

        std::atomic<bool> stop { false };
        std::atomic<int> blocks { 0 }, nonFinite { 0 };
        // The seed r + 11 gives each round its own sequence, and the same one on every run.
        std::thread audio ([&] { runAudio (*plugin, round, (unsigned) r + 11, stop, minBlocks, blocks, nonFinite); });

        // Keeps acting for at least minActions actions and until the audio thread has done
        // minBlocks blocks. This way both threads overlap for the whole round.
        for (int a = 0; a < minActions || blocks.load() < minBlocks; ++a)
        {
            switch (rng() % 8)
            {
                case 0:
                case 1:
                {
                    auto* p = automated[rng() % automated.size()];
                    p->beginChangeGesture();
                    // Boolean parameters get exactly 0 or 1; the others get normalised values in
                    // steps of 0.001.
                    p->setValueNotifyingHost (p->isBoolean() ? (float) (rng() % 2) : (float) (rng() % 1001) / 1000.0f);
                    p->endChangeGesture();
                    break;
                }
                case 2:
                    // Toggles the host bypass based on its current value.
                    hostBypass->setValueNotifyingHost (hostBypass->getValue() < 0.5f ? 1.0f : 0.0f);
                    break;
                case 3:
                    if (programParam != nullptr && rng() % 2 == 0)
                        programParam->setValueNotifyingHost ((float) (rng() % 1001) / 1000.0f);
                    else
                        plugin->setCurrentProgram ((int) (rng() % 5));
                    break;
                case 4:
                    saved.push_back (host::getComponentState (*plugin));
                    break;
                case 5:
                    if (! saved.empty())
                        host::setComponentState (*plugin, saved[rng() % saved.size()]);
                    break;
                case 6:
                    if (editor == nullptr)
                    {
                        editor.reset (plugin->createEditorIfNeeded());
                        if (editor != nullptr)
                        {
                            // Gives the editor a desktop window of its own, so it is shown as a
                            // host would show it.
                            editor->addToDesktop (0);
                            editor->setVisible (true);
                        }
                    }
                    else
                        editor.reset();
                    break;
                default:
                    halvo::messageloop::runFor (2);
                    break;
            }
        }

        // Only in the last round, with the middle saved state.
        if (r + 1 == std::size (rounds) && ! saved.empty())
        {
            // Restored while audio runs: it is what the plug-in gives back.
            const auto last = saved[saved.size() / 2];
            host::setComponentState (*plugin, last);
            EXPECT_EQ (pluginValues (host::getComponentState (*plugin)), pluginValues (last));
        }

        // The audio thread is stopped and joined before releaseResources, so no processBlock
        // overlaps the release.
        stop = true;
        audio.join();
        plugin->releaseResources();

        EXPECT_EQ (nonFinite.load(), 0) << "round " << r;
        EXPECT_GE (blocks.load(), minBlocks);
    }

    editor.reset();
    // Counts saves across all three rounds.
    EXPECT_GT (saved.size(), 5u);
}
