/*
 * Shows a hosted plug-in's editor in a desktop window, feeds audio to the plug-in on a paced
 * thread while it is open, and saves the window as a PNG. showEditorAndCapture ties these
 * together: it prepares the plug-in, starts an AudioThread, opens an EditorWindow, runs the
 * message loop for the requested time, then captures the window by its X id through an external
 * `import` process. EditorWindow owns both the editor and the window and tears them down in a
 * fixed order on the message thread. The audio thread shares only the plug-in, guarded by its
 * callback lock, and an atomic block counter with the caller.
 */
#include "EditorWindow.h"

#include "HostSession.h"
#include "SignalTools.h"
#include "tools/common/MessageLoop.h"

#include <cstdlib>
#include <iostream>

namespace halvo::host
{

struct EditorWindow::Window : public juce::DocumentWindow
{
    explicit Window (juce::AudioProcessorEditor& content)
        : juce::DocumentWindow ("TARNEL HALVO", juce::Colours::black, 0, false)
    {
        // A window without drawn decorations, so that it holds nothing but the
        // view; the window manager, if any, adds a frame outside it.
        setUsingNativeTitleBar (true);
        // Passing true sizes the window to the editor; the editor stays owned by EditorWindow, so
        // the window must not delete it.
        setContentNonOwned (&content, true);
        setResizable (content.isResizable(), false);
        setTopLeftPosition (40, 40);
        addToDesktop();
        setVisible (true);
    }

    // Closing from the window manager does nothing; the window lives exactly as long as its
    // EditorWindow.
    void closeButtonPressed() override {}
};

EditorWindow::EditorWindow (juce::AudioProcessor& p) : plugin (p)
{
    JUCE_ASSERT_MESSAGE_THREAD

    ignoreXErrors();
    // May return null; then isOpen() is false and no window is made.
    editor.reset (plugin.createEditorIfNeeded());

    if (editor != nullptr)
        window = std::make_unique<Window> (*editor);
}

EditorWindow::~EditorWindow()
{
    JUCE_ASSERT_MESSAGE_THREAD

    // As a host closes the view: take it out of the window, delete the editor
    // (which detaches the plug-in's view and tells the processor), then the
    // window itself.
    if (window != nullptr)
        window->clearContentComponent();

    editor.reset();
    window.reset();
}

unsigned long EditorWindow::getNativeWindowId() const
{
    if (window != nullptr)
        if (auto* peer = window->getPeer())
            return (unsigned long) reinterpret_cast<juce::pointer_sized_uint> (peer->getNativeHandle());

    return 0;
}

void runMessageLoopFor (int milliseconds)
{
    // A predicate that never holds makes the loop run for the whole time.
    runMessageLoopUntil ([] { return false; }, milliseconds);
}

bool runMessageLoopUntil (const std::function<bool()>& done, int maxMilliseconds)
{
    JUCE_ASSERT_MESSAGE_THREAD

    return messageloop::runUntil (done, maxMilliseconds);
}

bool captureWindow (unsigned long windowId, const juce::File& png, juce::String& error)
{
    if (windowId == 0)
    {
        error = "no window to capture";
        return false;
    }

    // Deleting any old file first lets the existsAsFile check below prove that this run wrote it.
    png.deleteFile();
    png.getParentDirectory().createDirectory();

    juce::ChildProcess import;
    // The id goes as hex with a 0x prefix, e.g. 4194305 becomes "0x400001".
    const juce::StringArray command { "import", "-window", "0x" + juce::String::toHexString ((juce::int64) windowId),
                                      png.getFullPathName() };

    if (! import.start (command))
    {
        error = "could not run ImageMagick's import (apt-get install imagemagick)";
        return false;
    }

    const auto output = import.readAllProcessOutput();

    if (import.getExitCode() != 0 || ! png.existsAsFile())
    {
        error = "import failed: " + output.trim();
        return false;
    }

    return true;
}

AudioThread::AudioThread (juce::AudioProcessor& p, juce::AudioBuffer<float> a, int bs,
                          std::function<void (int)> callback)
    : juce::Thread ("halvo audio"), plugin (p), audio (std::move (a)), blockSize (bs), onBlock (std::move (callback))
{
    // As a host does: ask for real-time priority, and where the system refuses
    // it (an ordinary user without real-time rights, as on a default Debian
    // system), play the audio on an ordinary thread instead.
    if (startRealtimeThread (juce::Thread::RealtimeOptions{}.withApproximateAudioProcessingTime (blockSize, 44100.0)))
        return;

    // Static, so the note appears once per process however many audio threads start.
    static std::atomic<bool> told { false };
    if (! told.exchange (true))
        std::cerr << "note: the system refused real-time priority for the audio thread; it runs as an ordinary thread\n";

    if (! startThread (juce::Thread::Priority::high))
        std::cerr << "error: could not start the audio thread\n";
}

AudioThread::~AudioThread()
{
    // Gives run() up to ten seconds to see threadShouldExit and leave its loop.
    stopThread (10000);
}

void AudioThread::run()
{
    // At least one channel, even for a plug-in reporting no buses.
    const auto channels = juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels(), 1);
    juce::AudioBuffer<float> block (channels, blockSize);
    juce::MidiBuffer midi;
    const auto sampleRate = plugin.getSampleRate() > 0.0 ? plugin.getSampleRate() : 44100.0;
    const auto blockMs = 1000.0 * blockSize / sampleRate;
    auto next = juce::Time::getMillisecondCounterHiRes();
    int position = 0;

    while (! threadShouldExit())
    {
        block.clear();

        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < blockSize; ++i)
                block.setSample (ch, i, audio.getSample (ch % audio.getNumChannels(), (position + i) % audio.getNumSamples()));

        position = (position + blockSize) % audio.getNumSamples();

        const int index = blocks.load();

        if (onBlock)
            onBlock (index);

        {
            const juce::ScopedLock lock (plugin.getCallbackLock());
            midi.clear();
            plugin.processBlock (block, midi);
        }

        // Counted only after processing, so onBlock receives the number of blocks already
        // finished.
        blocks.store (index + 1);

        // Keep to about real time, as a sound card would.
        next += blockMs;
        // With 512 samples at 44100 Hz each block is about 11.6 ms; when processing falls behind,
        // the schedule restarts from now instead of bursting to catch up.
        const auto wait = next - juce::Time::getMillisecondCounterHiRes();
        if (wait > 0.0)
            Thread::wait ((int) wait);
        else
            next = juce::Time::getMillisecondCounterHiRes();
    }
}

int showEditorAndCapture (juce::AudioPluginInstance& plugin, const juce::File& png, double seconds,
                          double sampleRate, int blockSize)
{
    const auto* display = std::getenv ("DISPLAY");
    // An empty DISPLAY counts as no display.
    if (display == nullptr || *display == 0)
    {
        std::cerr << "error: the editor needs an X display; run under xvfb-run -a\n";
        return 1;
    }

    // Prepared before the audio thread starts, since run() reads the sample rate.
    plugin.prepareToPlay (sampleRate, blockSize);
    AudioThread audio (plugin, makeSibilantSignal (sampleRate, 2, 4.0), blockSize);
    EditorWindow window (plugin);

    if (! window.isOpen())
    {
        std::cerr << "error: the plug-in gave no editor\n";
        return 1;
    }

    runMessageLoopFor (juce::roundToInt (seconds * 1000.0));

    juce::String error;
    const bool captured = captureWindow (window.getNativeWindowId(), png, error);
    auto* editor = window.getEditor();

    // The editor cannot be null here, because isOpen() was checked above.
    std::cout << "editor " << editor->getWidth() << " x " << editor->getHeight() << ", "
              << (editor->isResizable() ? "resizable" : "not resizable") << "; " << audio.getBlocksProcessed()
              << " blocks processed while it was open\n";

    if (! captured)
    {
        std::cerr << "error: " << error << "\n";
        return 1;
    }

    std::cout << "window saved to " << png.getFullPathName() << "\n";
    return 0;
}

} // namespace halvo::host
