// Prints the cost of HalvoProcessor::processBlock beside a plain loop doing the
// same arithmetic, for 48 kHz audio in stereo and mono, blocks of 512 and 64.
//
// ns/frame is wall time per sample frame (one sample of every channel);
// "x RT" is how many times faster than real time that is (20833 ns/frame at
// 48 kHz divided by ns/frame). Each figure is the best of several runs over
// the same 1.37 s of audio (10.24 s with --long; timed in chunks, see BenchRun.h); the processor and
// the plain loop run alternately so that both see the same machine load.
// At the end it runs halvo_bench_bundle, the same measurement through the
// built VST3 bundle in the test host, when that program sits beside it.

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include "bench/BenchRun.h"
#include "processor/HalvoProcessor.h"

using namespace halvo_bench;

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    parseOptions (argc, argv);
    printHeader ("halvo_bench: HalvoProcessor::processBlock vs the plain loop (floor)", sampleRate, frames, runs);

    std::unique_ptr<HalvoProcessor> proc;
    juce::MidiBuffer midi;
    Subject subject;
    subject.prepare = [&] (int channels, int block)
    {
        if (proc == nullptr || proc->getTotalNumOutputChannels() != channels)
        {
            proc = std::make_unique<HalvoProcessor>();
            const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (set);
            layout.outputBuses.add (set);
            proc->setBusesLayout (layout);
            subject.freq = proc->parameters.getRawParameterValue ("freq")->load();
            subject.threshold = proc->parameters.getRawParameterValue ("threshold")->load();
            subject.range = proc->parameters.getRawParameterValue ("range")->load();
        }
        proc->setRateAndBufferSizeDetails (sampleRate, block);
        proc->prepareToPlay (sampleRate, block);
    };
    subject.processBlock = [&] (float* const* channels, int numChannels, int numSamples)
    {
        juce::AudioBuffer<float> buffer (channels, numChannels, numSamples);
        proc->processBlock (buffer, midi);
    };
    subject.readouts = [&] (float readouts[3])
    {
        readouts[0] = proc->levels.inputLevel().load();
        readouts[1] = proc->levels.outputLevel().load();
        readouts[2] = proc->levels.gainReductionDb().load();
    };
    runAll (subject, "processBlock");

    const auto bundleBench = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                                 .getSiblingFile ("halvo_bench_bundle");
    if (bundleBench.existsAsFile())
    {
        std::printf ("\n");
        std::fflush (stdout);
        const auto command = bundleBench.getFullPathName().quoted() + (frames > 128 * 512 ? " --long" : "");
        return std::system (command.toRawUTF8()) == 0 ? 0 : 1;
    }
    return 0;
}
