#pragma once

// Turns JUCE's message loop from code that owns the message thread (a test, the
// test host): timers fire, posted messages and repaints are delivered. Header
// only, so it works with whichever JUCE build the including target links.

#include <juce_events/juce_events.h>

#include <functional>

// JUCE's own one-message dispatcher (juce_events, Linux and Windows). Modal
// loops are not enabled in this project's builds, so
// MessageManager::runDispatchLoopUntil does not exist; this is the call that
// loop is made of.
namespace juce::detail
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace halvo::messageloop
{

// Delivers every message that is waiting (and any those post in turn), without
// waiting for more.
inline void dispatchPending()
{
    while (juce::detail::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

// Turns the loop until `done` holds or about `maxMilliseconds` have passed;
// returns whether `done` came true. Each turn delivers everything waiting, then
// asks `done`, then sleeps a millisecond.
inline bool runUntil (const std::function<bool()>& done, int maxMilliseconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + maxMilliseconds;

    for (;;)
    {
        dispatchPending();

        if (done())
            return true;

        if (juce::Time::getMillisecondCounterHiRes() >= end)
            return false;

        juce::Thread::sleep (1);
    }
}

// Turns the loop for about `milliseconds`, one message at a time with the clock
// read between them, so that a queue that never empties cannot hold it longer;
// sleeps a millisecond whenever nothing is waiting.
inline void runFor (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::detail::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

} // namespace halvo::messageloop
