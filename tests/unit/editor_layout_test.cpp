#include "editor_test_support.h"

using namespace editortest;

namespace
{
    struct Bounds
    {
        int width, height;
        // bypass, listen, program box, IN, GR, OUT, FREQ, THRESH, RANGE
        std::array<juce::Rectangle<int>, 9> expected;
    };

    std::array<juce::Component*, 9> inLayoutOrder (const Children& c)
    {
        return { c.bypass, c.listen, c.programBox, c.meters[0], c.meters[1], c.meters[2],
                 c.knobs[0], c.knobs[1], c.knobs[2] };
    }

    const char* const names[] = { "BYPASS", "LISTEN", "program box", "IN", "GR", "OUT", "FREQ", "THRESH", "RANGE" };
}

TEST (EditorLayout, ChildrenGetTheirRectanglesAtEverySize)
{
    using R = juce::Rectangle<int>;
    const Bounds table[] = {
        // The editor's own size.
        { 640, 400, { R (538, 30, 80, 32), R (454, 30, 76, 32), R (324, 32, 122, 28),
                      R (532, 90, 21, 282), R (561, 90, 21, 282), R (590, 90, 22, 282),
                      R (28, 90, 145, 282), R (193, 90, 145, 282), R (358, 90, 145, 282) } },
        // Too narrow for the header: BYPASS keeps its size, LISTEN's slot is
        // 6 px and its button 0 px wide, the program box gets nothing.
        { 300, 400, { R (198, 30, 80, 32), R (192, 30, 0, 32), R (192, 32, 0, 28),
                      R (192, 90, 21, 282), R (221, 90, 21, 282), R (250, 90, 22, 282),
                      R (28, 90, 32, 282), R (80, 90, 32, 282), R (132, 90, 32, 282) } },
        // Nothing left: every child is empty, placed at the margins.
        { 0, 0, { R (22, 30, 0, 0), R (22, 30, 0, 0), R (22, 32, 0, 0),
                  R (28, 28, 0, 0), R (28, 28, 0, 0), R (28, 28, 0, 0),
                  R (28, 28, 0, 0), R (28, 28, 0, 0), R (28, 28, 0, 0) } },
    };

    HalvoProcessor processor;
    HalvoEditor editor (processor);
    const auto children = inLayoutOrder (childrenOf (editor));

    for (const auto& row : table)
    {
        editor.setSize (row.width, row.height);

        for (size_t i = 0; i < children.size(); ++i)
        {
            ASSERT_NE (children[i], nullptr);
            EXPECT_EQ (children[i]->getBounds(), row.expected[i])
                << names[i] << " at " << row.width << " x " << row.height;
        }
    }
}

TEST (EditorLayout, ProcessorCreatesItAtFixedSizeNotResizable)
{
    HalvoProcessor processor;
    ASSERT_TRUE (processor.hasEditor());

    // As the framework does it: one editor at a time, forgotten before deletion.
    std::unique_ptr<juce::AudioProcessorEditor> created (processor.createEditorIfNeeded());
    auto* halvoEditor = dynamic_cast<HalvoEditor*> (created.get());
    ASSERT_NE (halvoEditor, nullptr);
    EXPECT_EQ (processor.getActiveEditor(), created.get());
    EXPECT_EQ (processor.createEditorIfNeeded(), created.get());
    processor.editorBeingDeleted (created.get());
    created.reset();

    HalvoEditor editor (processor);

    EXPECT_EQ (editor.getWidth(), 640);
    EXPECT_EQ (editor.getHeight(), 400);
    // Not resizable by the host, and no resize corner among the children.
    EXPECT_FALSE (editor.isResizable());
    EXPECT_EQ (editor.getNumChildComponents(), 9);
}
