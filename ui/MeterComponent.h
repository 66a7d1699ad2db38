#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cstdint>

namespace tarnel::ui
{

// Which readout a meter shows and how. Any value other than inputLevel and
// gainReduction is shown as the output level.
enum class MeterKind : std::int32_t
{
    inputLevel = 0,
    outputLevel = 1,
    gainReduction = 2
};

// A vertical bar meter polling one of the processor's three readouts every
// 33 ms: instant rise, a fifth of the distance per tick on the way down.
// Level meters use a -60..0 dB scale and turn the clip colour above 0.92;
// the gain-reduction meter is linear over 0..18 dB.
class MeterComponent : public juce::Component,
                       public juce::Timer
{
public:
    // `source` points to the first of three consecutive readouts (input level,
    // output level, gain reduction in dB); they must outlive the meter.
    MeterComponent (const std::atomic<float>* source, MeterKind kind, juce::String caption);
    ~MeterComponent() override;

    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    // The display level, 0 to 1, as the last tick left it.
    float getLevel() const noexcept { return level; }

private:
    const std::atomic<float>* source;
    MeterKind kind;
    juce::String caption;
    float level = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterComponent)
};

} // namespace tarnel::ui
