#pragma once

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

namespace shaper::test
{

/** Delivers queued messages until the condition holds (messages run in the order posted); false
    when it still does not after a thousand passes. */
template <typename Condition>
bool deliverUntil (Condition condition)
{
    for (int round = 0; round < 1000 && !condition(); ++round)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    return condition();
}

/** Delivers every message posted before this call. */
inline void deliverPosted()
{
    bool reached = false;
    juce::MessageManager::callAsync ([&reached] { reached = true; });
    ASSERT_TRUE (deliverUntil ([&reached] { return reached; }));
}

} // namespace shaper::test
