#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>

namespace halvo::host
{

// A desktop window holding a hosted plug-in's editor, the way a host shows
// one: the plug-in's view (on Linux an X window of the plug-in's own, embedded
// as a child of ours) fills the window, which takes the view's size. Needs a
// display. Construct and destroy on the message thread; destroying it closes
// the view and deletes the editor.
class EditorWindow
{
public:
    explicit EditorWindow (juce::AudioProcessor& plugin);
    ~EditorWindow();

    // False when the plug-in gave no editor.
    bool isOpen() const noexcept { return editor != nullptr; }

    // The host-side editor (for a VST3 plug-in, JUCE's wrapper around the
    // plug-in's view); its size is the view's size.
    juce::AudioProcessorEditor* getEditor() const noexcept { return editor.get(); }

    // The X window of the top-level window, for capturing it; 0 when closed.
    unsigned long getNativeWindowId() const;

private:
    struct Window;

    juce::AudioProcessor& plugin;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<Window> window;
};

// Runs the message loop (the host's main-thread work: the plug-in's timers,
// repaints and parameter updates) for about `milliseconds`.
void runMessageLoopFor (int milliseconds);

// Runs the message loop until `done` holds or `maxMilliseconds` have passed;
// returns whether `done` came true.
bool runMessageLoopUntil (const std::function<bool()>& done, int maxMilliseconds);

// Saves what the X server shows of window `windowId` as a PNG, with
// ImageMagick's `import`. Returns false and fills `error` on failure.
bool captureWindow (unsigned long windowId, const juce::File& png, juce::String& error);

// Plays audio into a prepared plug-in on a thread of its own, at about real
// time, looping `audio` block by block, as a host's audio thread does. While
// it runs, `onBlock` (when set) is called on that thread before each block,
// for automation. Stops when destroyed.
class AudioThread : private juce::Thread
{
public:
    AudioThread (juce::AudioProcessor& plugin, juce::AudioBuffer<float> audio, int blockSize,
                 std::function<void (int blockIndex)> onBlock = {});
    ~AudioThread() override;

    int getBlocksProcessed() const noexcept { return blocks.load(); }

private:
    void run() override;

    juce::AudioProcessor& plugin;
    juce::AudioBuffer<float> audio;
    int blockSize;
    std::function<void (int)> onBlock;
    std::atomic<int> blocks { 0 };
};

// Prepares `plugin` (stereo, `sampleRate`, `blockSize`), plays the sibilant
// test signal into it on an audio thread, opens its editor in a window, runs
// for `seconds` and saves the window as `png`. Reports on stdout and stderr;
// returns a process exit code.
int showEditorAndCapture (juce::AudioPluginInstance& plugin, const juce::File& png, double seconds,
                          double sampleRate, int blockSize);

} // namespace halvo::host
