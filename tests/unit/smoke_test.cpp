/*
 * Checks that a default-constructed processor reports its name and exactly five parameters.
 */
#include <gtest/gtest.h>
#include "processor/HalvoProcessor.h"

TEST (Smoke, ProcessorConstructs)
{
    HalvoProcessor p;
    EXPECT_EQ (p.getName(), juce::String ("TARNEL HALVO"));
    EXPECT_EQ (p.getParameters().size(), 5);
}
