// Concurrency stress against HalvoProcessor itself: an audio thread processes
// blocks of every size while this (message) thread automates parameters and
// the host bypass, changes programs, saves and restores state and opens,
// paints and closes the editor. Between rounds the processor is re-prepared
// at another sample rate and channel count. Readouts are only visible here,
// in-process; the same traffic through the built bundle is in the host tests.
// Meant to run under ThreadSanitizer as well as in the plain and ASan builds.
#include <gtest/gtest.h>

#include "processor/HalvoProcessor.h"
#include "tools/common/MessageLoop.h"

#include <atomic>
#include <cmath>
#include <random>
#include <thread>

namespace
{
struct Round
{
    double sampleRate;
    int channels;
    int maxBlock;
};

struct AudioFindings
{
    std::atomic<int> blocks { 0 }, nonFiniteOutput { 0 }, badReadouts { 0 };
};

// The audio thread: blocks of random size from 0 to the prepared maximum
// (both ends included often), inside the processor's callback lock as the
// framework holds it, in place on a buffer that is allocated up front.
void runAudio (HalvoProcessor& p, const Round& round, unsigned seed, const std::atomic<bool>& hostBypass,
               const std::atomic<bool>& stop, int minBlocks, AudioFindings& found)
{
    std::mt19937 rng (seed);
    juce::AudioBuffer<float> storage (2, round.maxBlock);
    juce::MidiBuffer midi;
    const auto maxGr = p.parameters.getParameterRange ("range").end;
    double phase = 0.0;

    for (int b = 0; b < minBlocks || ! stop.load(); ++b)
    {
        const auto pick = rng() % 8;
        const int n = pick == 0 ? 0 : pick == 1 ? 1 : pick == 2 ? round.maxBlock : (int) (rng() % (unsigned) (round.maxBlock + 1));
        const auto level = (rng() % 4 == 0) ? 1.0f : 0.3f;

        for (int ch = 0; ch < round.channels; ++ch)
            for (int i = 0; i < n; ++i)
            {
                const auto tone = std::sin (phase + 2.0 * juce::MathConstants<double>::pi * 7000.0 * i / round.sampleRate);
                const auto noise = (float) (rng() % 2001) / 1000.0f - 1.0f;
                storage.setSample (ch, i, level * (0.7f * (float) tone + 0.3f * noise));
            }
        phase += 2.0 * juce::MathConstants<double>::pi * 7000.0 * n / round.sampleRate;

        juce::AudioBuffer<float> block (storage.getArrayOfWritePointers(), round.channels, n);
        {
            const juce::ScopedLock lock (p.getCallbackLock());
            if (hostBypass.load())
                p.processBlockBypassed (block, midi);
            else
                p.processBlock (block, midi);
        }

        for (int ch = 0; ch < round.channels; ++ch)
            for (int i = 0; i < n; ++i)
                if (! std::isfinite (block.getSample (ch, i)))
                {
                    ++found.nonFiniteOutput;
                    ch = round.channels;
                    break;
                }

        const auto in = p.levels.inputLevel().load (std::memory_order_relaxed);
        const auto out = p.levels.outputLevel().load (std::memory_order_relaxed);
        const auto gr = p.levels.gainReductionDb().load (std::memory_order_relaxed);
        if (! std::isfinite (in) || ! std::isfinite (out) || ! std::isfinite (gr) || gr < 0.0f || gr > maxGr)
            ++found.badReadouts;
        ++found.blocks;
    }
}

juce::AudioProcessor::BusesLayout layoutFor (int channels)
{
    juce::AudioProcessor::BusesLayout layout;
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    return layout;
}

std::map<juce::String, double> plainValues (const juce::MemoryBlock& state)
{
    std::map<juce::String, double> values;
    const auto tree = juce::ValueTree::readFromData (state.getData(), state.getSize());
    for (const auto& child : tree)
        values[child["id"].toString()] = (double) child["value"];
    return values;
}
} // namespace

TEST (Stress, AudioThreadAgainstMessageThreadInProcess)
{
    HalvoProcessor p;
    std::mt19937 rng (20261212);
    std::vector<juce::MemoryBlock> savedStates;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::atomic<bool> hostBypass { false };

    const Round rounds[] = { { 48000.0, 2, 512 }, { 44100.0, 1, 256 }, { 96000.0, 2, 1024 }, { 22050.0, 1, 64 } };
    constexpr int minBlocksPerRound = 1500;
    constexpr int minActionsPerRound = 400;

    juce::MemoryBlock lastRestored;

    for (size_t r = 0; r < std::size (rounds); ++r)
    {
        const auto& round = rounds[r];
        ASSERT_TRUE (p.setBusesLayout (layoutFor (round.channels)));
        p.setRateAndBufferSizeDetails (round.sampleRate, round.maxBlock);
        p.prepareToPlay (round.sampleRate, round.maxBlock);

        std::atomic<bool> stop { false };
        AudioFindings found;
        std::thread audio ([&] { runAudio (p, round, (unsigned) r + 1, hostBypass, stop, minBlocksPerRound, found); });

        const bool lastRound = r + 1 == std::size (rounds);
        for (int action = 0; action < minActionsPerRound || found.blocks.load() < minBlocksPerRound; ++action)
        {
            switch (rng() % 8)
            {
                case 0:
                case 1:
                {
                    auto* param = p.getParameters()[(int) (rng() % 5)];
                    const auto v = param->isBoolean() ? (float) (rng() % 2) : (float) (rng() % 1001) / 1000.0f;
                    param->beginChangeGesture();
                    param->setValueNotifyingHost (v);
                    param->endChangeGesture();
                    break;
                }
                case 2:
                    hostBypass = ! hostBypass.load();
                    break;
                case 3:
                    p.setCurrentProgram ((int) (rng() % 7) - 1); // -1 and 5 are refused
                    break;
                case 4:
                {
                    juce::MemoryBlock state;
                    p.getStateInformation (state);
                    savedStates.push_back (state);
                    break;
                }
                case 5:
                    if (! savedStates.empty())
                    {
                        lastRestored = savedStates[rng() % savedStates.size()];
                        p.setStateInformation (lastRestored.getData(), (int) lastRestored.getSize());
                    }
                    break;
                case 6:
                    if (editor == nullptr)
                        editor.reset (p.createEditorIfNeeded());
                    else if (const auto what = rng() % 3; what == 0)
                        editor->createComponentSnapshot (editor->getLocalBounds()); // the meters read the readouts
                    else if (what == 1)
                    {
                        // The editor's program selector: HalvoProcessor::setCurrentProgram from the UI.
                        for (auto* child : editor->getChildren())
                            if (auto* box = dynamic_cast<juce::ComboBox*> (child))
                                box->setSelectedId (1 + (int) (rng() % 5), juce::sendNotificationSync);
                    }
                    else
                        editor.reset();
                    break;
                default:
                    // Timers: the value-tree state's and the meters'.
                    halvo::messageloop::runFor (1);
                    break;
            }
        }

        if (lastRound && ! savedStates.empty())
        {
            // Restored while the audio thread still runs: it is what is read back.
            lastRestored = savedStates[savedStates.size() / 2];
            p.setStateInformation (lastRestored.getData(), (int) lastRestored.getSize());
            juce::MemoryBlock readBack;
            p.getStateInformation (readBack);
            EXPECT_EQ (plainValues (readBack), plainValues (lastRestored));
        }

        stop = true;
        audio.join();
        p.releaseResources();

        EXPECT_GE (found.blocks.load(), minBlocksPerRound);
        EXPECT_EQ (found.nonFiniteOutput.load(), 0) << "round " << r;
        EXPECT_EQ (found.badReadouts.load(), 0) << "round " << r;
    }
    editor.reset();
    EXPECT_GT (savedStates.size(), 10u);
}
