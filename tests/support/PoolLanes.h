#pragma once

#include "processor/ShaperAudioProcessor.h"

#include <gtest/gtest.h>

namespace shaper::test
{

/** A host write of a slot pool lane, in its plain range (outside any gesture or programmatic scope). */
inline void setLane (pool::SlotPool& pool, int slot, int lane, float plainValue)
{
    auto* p = pool.laneParameter (slot, lane);
    ASSERT_NE (p, nullptr);
    p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
}

} // namespace shaper::test
