/*
 * Turns one of three atomic readouts into a smoothed vertical bar. A timer started in the
 * constructor reads the chosen readout on each tick, maps it to 0..1, rises instantly or eases
 * down into level, and asks for a repaint. paint then draws the caption at the bottom and the bar
 * above it from that level. The destructor stops the timer.
 */
#include "ui/MeterComponent.h"

#include "ui/Theme.h"

#include <algorithm>
#include <cmath>

namespace tarnel::ui
{

namespace
{
    constexpr int timerIntervalMs = 33;
    constexpr int captionRowHeight = 15;
    constexpr float floorDb = -60.0f;
    constexpr float fullScaleGainReductionDb = 18.0f;
    constexpr float fallFraction = 0.2f;
    constexpr float clipThreshold = 0.92f;
    constexpr float cornerSize = 3.0f;
}

MeterComponent::MeterComponent (const std::atomic<float>* sourceToUse, MeterKind kindToUse, juce::String captionToUse)
    : source (sourceToUse),
      kind (kindToUse),
      caption (std::move (captionToUse))
{
    startTimer (timerIntervalMs);
}

MeterComponent::~MeterComponent()
{
    stopTimer();
}

void MeterComponent::timerCallback()
{
    float target = 0.0f;

    if (kind == MeterKind::gainReduction)
    {
        // Gain reduction is linear: 9 dB gives 0.5, and 18 dB or more fills the bar once clamped
        // below.
        target = source[2].load (std::memory_order_relaxed) / fullScaleGainReductionDb;
    }
    else
    {
        // Index 0 is input and 1 is output. x = 0.1 gives -20 dB and a target of (-20 + 60) / 60 ≈
        // 0.667; any x below 0.001 hits the floor and gives 0.
        const float x = source[kind == MeterKind::inputLevel ? 0 : 1].load (std::memory_order_relaxed);
        // NaN fails x > 0 and so counts as silence.
        const float db = x > 0.0f ? std::max (20.0f * std::log10 (x), floorDb) : floorDb;
        target = (db - floorDb) / -floorDb;
    }

    // A NaN gain reduction fails both comparisons; map it to an empty bar too.
    if (! (target > 0.0f))
        target = 0.0f;
    else if (target > 1.0f)
        target = 1.0f;

    // Falling from 1 toward 0 closes 20% of the gap per tick: 0.8, 0.64, 0.512 and so on.
    if (target > level)
        level = target;
    else
        level = level + (target - level) * fallFraction;

    repaint();
}

void MeterComponent::paint (juce::Graphics& g)
{
    const auto& t = theme();
    const int w = getWidth();
    const int h = getHeight();

    // The caption row sits at the bottom, from y = bh, and is at most 15 px tall.
    const int lh = std::min (h, captionRowHeight);
    const int bh = h - lh;

    g.setColour (t.textMuted);
    g.setFont (makeMonoBoldFont (t.smallFontHeight));
    g.drawText (caption, juce::Rectangle<float> (0.0f, (float) bh, (float) w, (float) lh),
                juce::Justification::centred, true);

    // The track is inset 2 px on each side. The clamp keeps widths and heights from going negative
    // on tiny meters.
    const float fw = (float) std::max (w - 4, 0);
    const float fh = (float) std::max (bh - 4, 0);
    g.setColour (t.track);
    g.fillRoundedRectangle (2.0f, 2.0f, fw, fh, cornerSize);

    const float bottom = fh + 2.0f;
    // The bar grows up from the track's bottom in proportion to level.
    const float top = bottom - fh * level;
    const float barH = std::max (bottom - top, 0.0f);

    juce::Colour barColour;
    if (kind == MeterKind::gainReduction)
        barColour = t.accentDark;
    else if (level > clipThreshold)
        barColour = t.clip;
    else if (kind == MeterKind::inputLevel)
        barColour = t.teal;
    else
        barColour = t.accent;

    g.setColour (barColour);
    g.fillRoundedRectangle (2.0f, top, fw, barH, cornerSize);
}

} // namespace tarnel::ui
