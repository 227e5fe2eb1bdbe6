#pragma once

#include "chain/CurveTable.h"
#include "curve/Breakpoints.h"

#include <cstdint>

namespace shaper
{

/*  One audio-side rebake waiting for its due time on the audio clock: the baked table, when it is
    due, the crossfade it asks for and its breakpoints. The curve bridge owns three per stage and curve
    layer, allocated with it; filled and dispatched on the audio thread only. */
struct TimedFrame
{
    static constexpr int perLayer = 3;
    static constexpr int total = 12 * 2 * perLayer;

    CurveTable bakedTable;
    double dueTime = 0.0;
    float fadeSeconds = -1.0f;
    std::uint8_t asymmetric = 0;
    std::uint8_t waiting = 0;
    /** From the curve bridge's frame counter at completion; breaks ties between equal due times. */
    std::uint64_t frameSequence = 0;
    /** Filled only when the slide-read switch is on, else cleared. */
    model::Breakpoints breakpoints;

    /** Index of a stage layer's frame k in the curve bridge's array. */
    static constexpr int indexOf (int stage, int layer, int k) noexcept { return (stage * 2 + layer) * perLayer + k; }

    /** Earlier due time first, then the smaller sequence. */
    bool isBefore (const TimedFrame& other) const noexcept
    {
        return dueTime < other.dueTime || (dueTime == other.dueTime && frameSequence < other.frameSequence);
    }
};

} // namespace shaper
