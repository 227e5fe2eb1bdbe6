#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace shaper
{

// The eight ways the stage kernel renders a block, and the rules that pick one per block from the
// renderer's flags and the pre-EQ stage mask. Pure functions; audio thread (any thread may ask).
enum class KernelVariant
{
    bandTransition,
    general,
    splitPreEq,
    split,
    meteredProbe,
    metered,
    preEq,
    plain
};

struct KernelSelection
{
    // Bits 0-11 of the pre-EQ stage mask, one per stage; the others are never set.
    static constexpr std::uint32_t stageBits = 0xFFFu;
    static constexpr int middleRow = 1;

    /** The general kernel is needed unless the grid is simple, no band transition runs and the
        probe stage (row of its cell, -1 when none) does not conflict: a probe is set and a column
        is split, or it sits off the middle row. */
    static bool needsGeneralKernel (bool simpleGrid, bool bandTransition, int probeStage, int probeRow,
                                    int splitColumn) noexcept;

    /** First match wins: transition, general, split (with pre-EQ steps when the mask is not 0),
        metered (with the probe when one is set), then the middle row alone (pre-EQ or plain). */
    static KernelVariant choose (bool bandTransition, bool generalKernel, int splitColumn, bool metering,
                                 int probeStage, std::uint32_t preEqMask) noexcept;

    /** A stage whose pre EQ is active is always visited: lowers the skip flag of every stage
        whose bit is set. */
    static void keepPreEqStagesVisited (std::array<bool, 12>& skip, std::uint32_t preEqMask) noexcept;

    /** Whether the stage's pre EQ runs in a walk; false outside 0..11. */
    static bool runsPreEq (std::uint32_t preEqMask, int stage) noexcept;
};

} // namespace shaper
