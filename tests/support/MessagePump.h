#pragma once

#include "support/WaitUntil.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

namespace shaper::test
{

/** Delivers queued messages until the condition holds (messages run in the order posted); false
    when it still does not after the hang guard. */
template <typename Condition>
bool deliverUntil (Condition condition)
{
    const auto giveUp = std::chrono::steady_clock::now() + hangGuard;
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > giveUp)
            return condition();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }
    return true;
}

/** Delivers every message posted before this call. */
inline void deliverPosted()
{
    bool reached = false;
    juce::MessageManager::callAsync ([&reached] { reached = true; });
    ASSERT_TRUE (deliverUntil ([&reached] { return reached; }));
}

/** Delivers messages until a timer of ours, started now, has fired after delayMs. Timers fire in the
    order they fall due, so every one-shot timer due within that delay (such as a callAfterDelay the
    code under test started) has fired by then, however late a loaded machine runs them. */
inline bool deliverPastTimersDueWithin (int delayMs)
{
    // Shared with the timer: a wait that gives up must not leave it writing to a dead frame.
    auto fired = std::make_shared<std::atomic<bool>> (false);
    juce::Timer::callAfterDelay (delayMs, [fired] { fired->store (true); });
    return deliverUntil ([fired] { return fired->load(); });
}

} // namespace shaper::test
