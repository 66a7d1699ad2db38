#pragma once

#include <juce_events/juce_events.h>

// JUCE's own dispatch step (defined in juce_events for Linux; runDispatchLoopUntil
// exists only with modal loops enabled, which this build leaves off).
namespace juce::detail
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace halvo::test
{
// Runs the message loop on the calling (message) thread for about `ms`
// milliseconds, so that timers fire and posted messages are delivered.
inline void pumpMessages (int ms)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::detail::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}
} // namespace halvo::test
