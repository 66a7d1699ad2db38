// The plug-in's editor through the built bundle, in a real window: on Linux
// these need an X display (test.sh runs them under Xvfb when there is none;
// build-windows.sh runs the Windows build's under Xvfb + Wine).

#include "EditorWindow.h"
#include "HostTestSupport.h"

#include <algorithm>
#include <cstdlib>

using namespace halvo::host;

namespace
{
    bool haveDisplay()
    {
       #if JUCE_WINDOWS
        // Only non-Windows builds depend on the environment variable below.
        return true; // a Windows session always has its desktop
       #else
        const auto* display = std::getenv ("DISPLAY");
        // An unset DISPLAY and an empty one both count as no display.
        return display != nullptr && *display != 0;
       #endif
    }

    // Every parameter change and gesture the plug-in reports to its host.
    struct EditCounter : juce::AudioProcessorListener
    {
        // Registers on construction and unregisters on destruction, so only edits during the
        // counter's lifetime are counted.
        explicit EditCounter (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
        ~EditCounter() override { processor.removeListener (this); }

        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++edits; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& d) override
        {
            // Other kinds of processor change, such as latency, are not counted as edits.
            if (d.parameterInfoChanged || d.programChanged)
                ++edits;
        }
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++edits; }

        juce::AudioProcessor& processor;
        int edits = 0;
    };

    // Normalised values in getParameters() order, compared whole with vector equality.
    std::vector<float> parameterValues (juce::AudioProcessor& plugin)
    {
        std::vector<float> values;
        for (auto* p : plugin.getParameters())
            values.push_back (p->getValue());
        return values;
    }

    int distance (juce::Colour a, juce::Colour b)
    {
        // The largest difference in any one colour channel, ignoring alpha. For example, (10, 20,
        // 30) against (12, 20, 25) gives 5.
        return std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                           std::abs (a.getBlue() - b.getBlue()) });
    }

    // Pixels in `area` of `image` within `tolerance` of `colour`.
    int countNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
    {
        int n = 0;
        // getRight and getBottom are exclusive, so a 21-pixel-wide area checks exactly 21 columns.
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (distance (image.getPixelAt (x, y), colour) <= tolerance)
                    ++n;
        return n;
    }
}

TEST (HostEditor, OpensAtFixedSizeCannotBeResizedAndClosesCleanly)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs an X display (run under xvfb-run -a)";

    auto plugin = halvo::test::loadFresh();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->hasEditor());
    // Prepared before any editor opens, as a host would.
    plugin->prepareToPlay (44100.0, 512);

    const auto before = parameterValues (*plugin);

    // Two rounds show the editor reopens cleanly after closing. Each round gets its own counter.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round == 0 ? "first opening" : "second opening");
        EditCounter counter (*plugin);

        {
            // Scoped so the window and its editor are destroyed before the checks that follow the
            // block.
            EditorWindow window (*plugin);
            ASSERT_TRUE (window.isOpen());
            auto* editor = window.getEditor();
            EXPECT_EQ (plugin->getActiveEditor(), editor);
            EXPECT_NE (window.getNativeWindowId(), 0u);

            // Lets the message loop run long enough for the view to attach and size itself.
            runMessageLoopFor (100);

            EXPECT_EQ (editor->getWidth(), 640);
            EXPECT_EQ (editor->getHeight(), 400);
            EXPECT_FALSE (editor->isResizable());

            // A host that tries anyway is held to the view's own size.
            editor->setBoundsConstrained ({ 0, 0, 800, 600 });
            runMessageLoopFor (20);
            EXPECT_EQ (editor->getWidth(), 640);
            EXPECT_EQ (editor->getHeight(), 400);
        }

        // Lets deferred work from closing the window run before checking that no editor remains.
        runMessageLoopFor (50);
        EXPECT_EQ (plugin->getActiveEditor(), nullptr);
        EXPECT_EQ (counter.edits, 0) << "opening or closing the editor reported an edit to the host";
    }

    // Across both rounds, opening and closing must leave every parameter value as it was.
    EXPECT_EQ (parameterValues (*plugin), before);
}

TEST (HostEditor, WindowShowsTheEditorWithLiveMeters)
{
   #if JUCE_WINDOWS
    GTEST_SKIP() << "judges the window's pixels, captured from an X server: the Windows build runs only under "
                    "Wine here, whose Direct2D presentation is a stub (the editor's window stays black)";
   #endif
    if (! haveDisplay())
        GTEST_SKIP() << "needs an X display (run under xvfb-run -a)";

    auto plugin = halvo::test::loadFresh();
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (44100.0, 512);

    // Started before the window opens, so the meters have audio to show once the view is mapped.
    AudioThread audio (*plugin, makeSibilantSignal (44100.0, 2, 2.0), 512);
    EditorWindow window (*plugin);
    ASSERT_TRUE (window.isOpen());

    const auto png = juce::File::createTempFile (".png");
    const juce::Colour background (0xFF0C0C0Eu), teal (0xFF37B9A8u), accent (0xFFE8B24Cu), text (0xFFECEAE6u);
    // Rectangles in the editor's own coordinates; the input meter covers x 532 to 552 and y 90 to
    // 371.
    const juce::Rectangle<int> inMeter (532, 90, 21, 282), outMeter (590, 90, 22, 282), title (20, 28, 360, 30);
    juce::Image shot;
    juce::String error;

    // The view paints once it is mapped, and the meters fill once audio has
    // flowed: capture until both show, within a generous bound.
    const auto shows = [&]
    {
        runMessageLoopFor (100);
        // A failed capture ends the wait at once. The error it leaves is asserted after the loop.
        if (! captureWindow (window.getNativeWindowId(), png, error))
            return true;
        shot = juce::ImageFileFormat::loadFrom (png);
        // Both meters must show more than 20 pixels within 2 of their colour, on a capture of the
        // editor's full size.
        return shot.isValid() && shot.getWidth() == 640 && shot.getHeight() == 400
               && countNear (shot, inMeter, teal, 2) > 20 && countNear (shot, outMeter, accent, 2) > 20;
    };

    // Keeps capturing until the check passes or 20 seconds have passed.
    EXPECT_TRUE (runMessageLoopUntil (shows, 20000)) << "the meters never showed the audio";
    png.deleteFile();
    ASSERT_TRUE (error.isEmpty()) << error;
    ASSERT_TRUE (shot.isValid());

    EXPECT_EQ (shot.getWidth(), 640);
    EXPECT_EQ (shot.getHeight(), 400);
    // Both corner pixels must match the background exactly.
    EXPECT_EQ (distance (shot.getPixelAt (1, 1), background), 0);
    EXPECT_EQ (distance (shot.getPixelAt (638, 398), background), 0);
    EXPECT_GT (countNear (shot, title, text, 2), 10) << "no title text";
    EXPECT_GT (audio.getBlocksProcessed(), 0);
}

TEST (HostEditor, OpenAndClose50TimesWhileAudioAndAutomationRun)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs an X display (run under xvfb-run -a)";

    auto plugin = halvo::test::loadFresh();
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (44100.0, 256);

    auto* freq = findParameter (*plugin, "freq");
    auto* threshold = findParameter (*plugin, "threshold");
    auto* listen = findParameter (*plugin, "listen");
    auto* bypass = findParameter (*plugin, "bypass");
    // Only these four parameters are automated.
    ASSERT_TRUE (freq != nullptr && threshold != nullptr && listen != nullptr && bypass != nullptr);

    // The host's automation, on the audio thread before each block.
    auto automate = [=] (int block)
    {
        // freq steps through 97 values from 0 to 1 (block 48 gives 0.5) and threshold through 31.
        // Listen alternates every 7 blocks: off for 0 to 6, on for 7 to 13. Bypass is on for
        // blocks 0 to 10, off for 11 to 32 and on again for 33 to 43.
        freq->setValue ((float) (block % 97) / 96.0f);
        threshold->setValue ((float) (block % 31) / 30.0f);
        listen->setValue ((block / 7) % 2 == 0 ? 0.0f : 1.0f);
        bypass->setValue ((block / 11) % 3 == 0 ? 1.0f : 0.0f);
    };

    // The automation callback runs on the audio thread before each 256-sample block.
    AudioThread audio (*plugin, makeSibilantSignal (44100.0, 2, 1.0), 256, automate);

    for (int i = 0; i < 50; ++i)
    {
        // A new window each iteration, destroyed at the end of the loop body.
        EditorWindow window (*plugin);
        ASSERT_TRUE (window.isOpen()) << "opening " << i;
        ASSERT_EQ (plugin->getActiveEditor(), window.getEditor());
        // Long enough for the view to attach, the meters to tick and the
        // automation to reach the buttons.
        runMessageLoopFor (60);
        EXPECT_EQ (window.getEditor()->getWidth(), 640);
    }

    // After the last window closes, the loop runs once more so the editor's teardown can finish.
    runMessageLoopFor (50);
    EXPECT_EQ (plugin->getActiveEditor(), nullptr);

    // Audio went on throughout and still does.
    const auto blocks = audio.getBlocksProcessed();
    EXPECT_GT (blocks, 0);
    // The block count must keep rising within 5 seconds, showing processing survived all 50
    // openings.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return audio.getBlocksProcessed() > blocks; }, 5000));
}
