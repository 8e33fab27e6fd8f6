#pragma once

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

// What every test that puts a window on screen needs, whether it builds the plug-in's
// editor itself or opens it through a host: the framework's message loop, run by hand,
// and a display.
namespace juce
{
// One step of the framework's message loop: runDispatchLoopUntil repeats it, but is
// compiled out of these builds (JUCE_MODAL_LOOPS_PERMITTED is 0).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace guitest
{
// Runs the message loop as a host's would for a while: timers fire, asynchronous
// updates arrive and windows repaint.
inline void runMessageLoopFor (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

// Runs the message loop until the condition holds or the time is up; answers how many
// milliseconds it took, or -1 when the condition never held.
template <typename Condition>
int runMessageLoopUntil (Condition condition, int maximumMilliseconds)
{
    const auto start = juce::Time::getMillisecondCounter();
    while (! condition())
    {
        const auto elapsed = (int) (juce::Time::getMillisecondCounter() - start);
        if (elapsed > maximumMilliseconds)
            return -1;
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }
    return (int) (juce::Time::getMillisecondCounter() - start);
}

inline bool hasDisplay() { return std::getenv ("DISPLAY") != nullptr; }

#define GUITEST_REQUIRE_DISPLAY() \
    if (! guitest::hasDisplay()) \
        FAIL() << "this test puts a window on screen: run it under scripts/with-display.sh"
} // namespace guitest
