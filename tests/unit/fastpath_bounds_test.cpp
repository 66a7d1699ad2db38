// The control tick skips the logarithm for levels far from the threshold.
// This checks the edges of that shortcut against the plain computation.

#include <gtest/gtest.h>

#include "processor/SibilanceCore.h"
#include "processor_test_util.h"

#include <algorithm>
#include <cmath>

namespace
{
using halvo_test::bitsOf;

// The gain computer's target as the plain steps compute it.
float plainTarget (float level, float threshold, float range)
{
    const float over = 20.0f * std::log10 (level) - threshold;
    return over > 0.0f ? std::min (over, range) : 0.0f;
}
} // namespace

// The control tick skips the logarithm for levels below quietLevel (target 0)
// and above loudLevel (target = range). At the very edge of each bound, over
// every threshold and range a user can set (and beyond), the plain
// computation must agree.
TEST (FastPathBounds, LevelsOutsideTheBoundsGiveTheTargetWithoutTheLogarithm)
{
    SibilanceCore core;
    for (int t = -700; t <= 20; ++t) // -70 .. +2 dB in 0.1 dB steps, as floats the parameter produces
        for (int r = 0; r <= 200; r += 1)
        {
            core.thresholdDb = (float) t * 0.1f;
            core.rangeDb = (float) r * 0.1f;
            core.process (nullptr, 0, 0, false); // brings the bounds up to date
            const float quiet = core.memo.quietLevel, loud = core.memo.loudLevel;

            float below = quiet;
            for (int k = 0; k < 4; ++k) // the largest levels that take the shortcut
            {
                below = std::nextafter (below, 0.0f);
                ASSERT_EQ (bitsOf (plainTarget (below, core.thresholdDb, core.rangeDb)), bitsOf (0.0f))
                    << "threshold " << core.thresholdDb << " range " << core.rangeDb << " level " << below;
            }
            float above = loud;
            for (int k = 0; k < 4; ++k) // the smallest levels that take the shortcut
            {
                above = std::nextafter (above, 1.0e30f);
                ASSERT_EQ (bitsOf (plainTarget (above, core.thresholdDb, core.rangeDb)), bitsOf (core.rangeDb))
                    << "threshold " << core.thresholdDb << " range " << core.rangeDb << " level " << above;
            }
        }
}
