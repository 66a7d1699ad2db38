#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// JUCE's message manager is needed by the value-tree state's timer and by
// every component; one initialiser lives for the whole test run.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juceInit;
    return RUN_ALL_TESTS();
}
