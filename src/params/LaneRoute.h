#pragma once

#include <cstdint>

namespace shaper::algo
{
struct AlgoDesc;
struct AlgoParam;
} // namespace shaper::algo

namespace shaper::padlane
{

// The routing of one pad lane to an algorithm control: the instance (chain op) uid, the algorithm's
// registry index and the control index. Stored per lane as one 64-bit word so that it can be
// exchanged atomically; a plain value, safe on any thread.
struct LaneRoute
{
    std::uint32_t uid = 0;
    std::int32_t algorithm = -1;
    std::int32_t control = -1;

    /** A route is complete with a non-zero uid and both indices at least 0. */
    bool isComplete() const noexcept { return uid != 0 && algorithm >= 0 && control >= 0; }

    /** uid in bits 0-31, algorithm index + 1 in bits 32-41, control index in bits 42-45; an
        incomplete route is the word 0. */
    std::uint64_t toWord() const noexcept;

    /** Unpacks a word; anything without a uid and an algorithm field of at least 1 is unrouted. */
    static LaneRoute fromWord (std::uint64_t word) noexcept;

    /** The registry descriptor at the algorithm index; null outside the registry. */
    const algo::AlgoDesc* algoDesc() const noexcept;

    /** The control record at (algorithm, control); null when either index is out of range. */
    const algo::AlgoParam* algoParam() const noexcept;

    /** Whether lane value c already shows the plain value v of the routed control: false without a
        control or for a non-finite v; else when c denotes v, or both compare equal after
        laneCompareValue. */
    bool laneDenotes (float c, float v) const noexcept;

    /** x unchanged for a control with an explicit neutral or without a warp lane; the quantise
        lane rounds and clamps to 0..31, the cross-crush lane rounds and maps 1 or less to 0. */
    static float laneCompareValue (const algo::AlgoParam& control, float x) noexcept;
};

} // namespace shaper::padlane
