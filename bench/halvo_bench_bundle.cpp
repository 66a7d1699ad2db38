// The benchmark of halvo_bench, run through the built VST3 bundle as a host
// sees it: the plug-in is loaded by the test host (JUCE's VST3 hosting) and
// each block goes through the hosted instance's processBlock, i.e. through the
// VST3 wrapper on both sides. The plain loop runs beside it in the same run.

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include "HostSession.h"
#include "bench/BenchRun.h"

using namespace halvo_bench;

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    parseOptions (argc, argv);
    printHeader ("halvo_bench_bundle: the VST3 bundle in the test host vs the plain loop (floor)", sampleRate, frames, runs);

    juce::String error;
    auto plugin = halvo::host::loadPlugin (halvo::host::defaultBundle(), error);
    if (plugin == nullptr)
    {
        std::printf ("cannot load the bundle: %s\n", error.toRawUTF8());
        return 1;
    }

    juce::MidiBuffer midi;
    Subject subject; // no readouts: through VST3 a host sees only the audio

    // A new instance's raw values are exactly its plain defaults; the plain
    // loop gets the same.
    subject.freq = 6500.0f;
    subject.threshold = -30.0f;
    subject.range = 10.0f;
    subject.prepare = [&] (int channels, int block)
    {
        plugin->releaseResources();
        if (! halvo::host::prepareForChannels (*plugin, channels, sampleRate, block))
            std::printf ("the plug-in refused %d channels\n", channels);
    };
    subject.processBlock = [&] (float* const* channels, int numChannels, int numSamples)
    {
        juce::AudioBuffer<float> buffer (channels, numChannels, numSamples);
        plugin->processBlock (buffer, midi);
    };
    runAll (subject, "bundle");
    return 0;
}
