#pragma once

// Fixtures shared by the editor's tests: a processor that records program
// changes, a listener that records everything the host would be told, the
// editor's children found by their place, and a bounded wait on the message
// loop.

#include <gtest/gtest.h>

#include "editor/HalvoEditor.h"
#include "processor/HalvoProcessor.h"
#include "tools/common/MessageLoop.h"
#include "ui/LabeledKnob.h"
#include "ui/MeterComponent.h"

#include <array>
#include <cstdlib>
#include <functional>
#include <vector>

namespace editortest
{

// The real processor, with every setCurrentProgram call recorded before it is
// carried out.
class RecordingProcessor : public HalvoProcessor
{
public:
    void setCurrentProgram (int index) override
    {
        programCalls.push_back (index);
        HalvoProcessor::setCurrentProgram (index);
    }

    std::vector<int> programCalls;
};

// Everything the processor reports to its listeners, which is what the
// framework's edit controller forwards to the host.
struct HostEdits : juce::AudioProcessorListener
{
    explicit HostEdits (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~HostEdits() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        changes.push_back ({ index, value });
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override { ++processorChanges; }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestureBegins; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++gestureEnds; }

    bool none() const { return changes.empty() && processorChanges == 0 && gestureBegins == 0 && gestureEnds == 0; }

    juce::AudioProcessor& processor;
    std::vector<std::pair<int, float>> changes;
    int processorChanges = 0, gestureBegins = 0, gestureEnds = 0;
};

// The editor's nine children, taken by their place among its children (knobs,
// selector, LISTEN, BYPASS, meters). Fails the test when the set differs.
struct Children
{
    std::array<tarnel::ui::LabeledKnob*, 3> knobs {};
    juce::ComboBox* programBox = nullptr;
    juce::TextButton* listen = nullptr;
    juce::TextButton* bypass = nullptr;
    std::array<tarnel::ui::MeterComponent*, 3> meters {};
};

inline Children childrenOf (juce::Component& editor)
{
    Children c;
    const auto& kids = editor.getChildren();
    EXPECT_EQ (kids.size(), 9);

    if (kids.size() != 9)
        return c;

    for (int i = 0; i < 3; ++i)
        c.knobs[(size_t) i] = dynamic_cast<tarnel::ui::LabeledKnob*> (kids[i]);

    c.programBox = dynamic_cast<juce::ComboBox*> (kids[3]);
    c.listen = dynamic_cast<juce::TextButton*> (kids[4]);
    c.bypass = dynamic_cast<juce::TextButton*> (kids[5]);

    for (int i = 0; i < 3; ++i)
        c.meters[(size_t) i] = dynamic_cast<tarnel::ui::MeterComponent*> (kids[6 + i]);

    for (auto* k : c.knobs)
        EXPECT_NE (k, nullptr);
    for (auto* m : c.meters)
        EXPECT_NE (m, nullptr);
    EXPECT_NE (c.programBox, nullptr);
    EXPECT_NE (c.listen, nullptr);
    EXPECT_NE (c.bypass, nullptr);
    return c;
}

inline float paramValue (HalvoProcessor& p, const char* id)
{
    return p.parameters.getRawParameterValue (id)->load();
}

inline void setParam (HalvoProcessor& p, const char* id, float plain)
{
    auto* param = p.parameters.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (plain));
}

// Runs the message loop until `done` holds, giving up after a generous bound.
// Returns whether `done` came true.
inline bool pumpUntil (const std::function<bool()>& done, int maxMs = 5000)
{
    return halvo::messageloop::runUntil (done, maxMs);
}

} // namespace editortest
