#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "BareXServer.h"

// The message manager (value-tree state timer, editor) lives for the whole run;
// the thread running main is the message thread.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    halvo::test::createWindowManagerAtoms();
    juce::ScopedJuceInitialiser_GUI juceInit;
    return RUN_ALL_TESTS();
}
