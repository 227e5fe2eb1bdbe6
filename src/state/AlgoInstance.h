#pragma once

#include "state/SlotRecords.h"

#include <cstdint>

namespace shaper::algo
{
struct AlgoDesc;
}

namespace shaper::slot
{

/**
    One algorithm placed on a side of a slot routing: its registry id, the control values it keeps
    (only for algorithms of value-holding kind 1) and one range override per control. A plain
    value owned by its side; message thread only.
*/
struct AlgoInstance
{
    /** 0 means none; unique within a slot except for one instance copied onto both sides. */
    std::int32_t uid = 0;
    juce::String algoId;
    int bind = 0;
    int seg = -1;
    int win = -1;
    int pos = 0;
    juce::Array<float> values;
    juce::Array<RangeOverride> overrides;
    std::int64_t sdLo = 0;
    std::int64_t sdHi = 0;
    int cross = 0;
    /** The id names no registered algorithm: the instance is kept as it is and skipped by lookups. */
    bool unknown = false;

    /** The registry's descriptor of `algoId`; null when it is not registered. */
    const algo::AlgoDesc* descriptor() const;

    /** Values and overrides from the registry's defaults; an unregistered id only sets `unknown`. */
    void resetToDefaults();
};

} // namespace shaper::slot
