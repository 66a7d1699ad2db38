// halvo_editor_window: opens the plug-in's editor the way a host does, inside
// a desktop window of its own, keeps it on screen for a few seconds and closes
// it. The Windows build runs it under Wine and Xvfb so that the screen can be
// captured while the editor is up.
//
//   halvo_editor_window [--bundle PATH] [--seconds S]

#include "HostSession.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
class HostWindow final : public juce::DocumentWindow
{
public:
    explicit HostWindow (juce::AudioProcessorEditor* editor)
        : DocumentWindow ("TARNEL HALVO", juce::Colours::black, DocumentWindow::closeButton)
    {
        setUsingNativeTitleBar (true);
        setContentOwned (editor, true);
        setTopLeftPosition (40, 40);
        setVisible (true);
    }

    void closeButtonPressed() override { juce::MessageManager::getInstance()->stopDispatchLoop(); }
};

class StopAfter final : public juce::Timer
{
public:
    explicit StopAfter (int ms) { startTimer (ms); }
    void timerCallback() override
    {
        stopTimer();
        juce::MessageManager::getInstance()->stopDispatchLoop();
    }
};
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInit;

    auto bundle = halvo::host::defaultBundle();
    double seconds = 6.0;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const juce::String option (argv[i]), value (argv[i + 1]);
        if (option == "--bundle")
            bundle = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        else if (option == "--seconds")
            seconds = value.getDoubleValue();
        else
        {
            std::cerr << "usage: halvo_editor_window [--bundle PATH] [--seconds S]\n";
            return 2;
        }
    }

    juce::String error;
    auto plugin = halvo::host::loadPlugin (bundle, error);
    if (plugin == nullptr)
    {
        std::cerr << "cannot load " << bundle.getFullPathName() << ": " << error << "\n";
        return 1;
    }
    if (! plugin->hasEditor())
    {
        std::cerr << "the plug-in reports no editor\n";
        return 1;
    }

    auto* editor = plugin->createEditorIfNeeded();
    if (editor == nullptr)
    {
        std::cerr << "the plug-in created no editor\n";
        return 1;
    }
    std::cout << "editor " << editor->getWidth() << " x " << editor->getHeight() << std::endl;

    {
        HostWindow window (editor);
        StopAfter stop ((int) (seconds * 1000.0));
        juce::MessageManager::getInstance()->runDispatchLoop();
        std::cout << "editor window closed" << std::endl;
    }
    plugin.reset();
    return 0;
}
