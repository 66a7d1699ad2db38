// halvo_editor_show: opens the plug-in's editor in a window, as a host does,
// with the test signal playing on an audio thread so that the meters move,
// keeps it on screen for a while and closes it. Something outside captures the
// screen meanwhile: the Windows build runs it under Wine and Xvfb, where the
// test host's own capture (ImageMagick on the X window) cannot reach.
//
//   halvo_editor_show [--bundle PATH] [--seconds S]

#include "EditorWindow.h"
#include "HostSession.h"
#include "SignalTools.h"

#include <iostream>

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInit;

    auto bundle = halvo::host::defaultBundle();
    double seconds = 8.0;
    for (int i = 1; i < argc; i += 2)
    {
        const juce::String option (argv[i]), value (i + 1 < argc ? argv[i + 1] : "");
        if (option == "--bundle" && value.isNotEmpty())
            bundle = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        else if (option == "--seconds" && value.isNotEmpty())
            seconds = value.getDoubleValue();
        else
        {
            std::cerr << "usage: halvo_editor_show [--bundle PATH] [--seconds S]\n";
            return 2;
        }
    }

    juce::String error;
    auto plugin = halvo::host::loadPlugin (bundle, error);
    if (plugin == nullptr)
    {
        std::cerr << "error: cannot load " << bundle.getFullPathName() << ": " << error << "\n";
        return 1;
    }

    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    plugin->prepareToPlay (sampleRate, blockSize);
    int blocks = 0;
    {
        halvo::host::AudioThread audio (*plugin, halvo::host::makeSibilantSignal (sampleRate, 2, 4.0), blockSize);
        halvo::host::EditorWindow window (*plugin);
        if (! window.isOpen())
        {
            std::cerr << "error: the plug-in gave no editor\n";
            return 1;
        }

        auto* editor = window.getEditor();
        std::cout << "editor " << editor->getWidth() << " x " << editor->getHeight() << ", "
                  << (editor->isResizable() ? "resizable" : "not resizable") << std::endl;

        halvo::host::runMessageLoopFor (juce::roundToInt (seconds * 1000.0));
        blocks = audio.getBlocksProcessed();
    }
    plugin->releaseResources();
    std::cout << "editor closed; " << blocks << " blocks processed while it was open" << std::endl;
    return 0;
}
