/*
 * Maps a block's flags and pre-EQ mask to one kernel variant through stateless tests, and answers
 * per stage whether that mask makes its pre EQ run.
 */
#include "engine/KernelSelection.h"

namespace shaper
{

bool KernelSelection::needsGeneralKernel (bool simpleGrid, bool bandTransition, int probeStage, int probeRow,
                                          int splitColumn) noexcept
{
    // Stage 4 on row 1 with splitColumn -1 gives no conflict; row 0 or splitColumn 2 does.
    const bool probeConflicts = probeStage >= 0 && (splitColumn >= 0 || probeRow != middleRow);
    return !simpleGrid || bandTransition || probeConflicts;
}

KernelVariant KernelSelection::choose (bool bandTransition, bool generalKernel, int splitColumn, bool metering,
                                       int probeStage, std::uint32_t preEqMask) noexcept
{
    const bool anyPreEq = (preEqMask & stageBits) != 0;
    if (bandTransition)
        return KernelVariant::bandTransition;
    if (generalKernel)
        return KernelVariant::general;
    if (splitColumn >= 0)
        return anyPreEq ? KernelVariant::splitPreEq : KernelVariant::split;
    // Metering outranks the pre-EQ mask here, so a metered block gets the same variant whatever
    // the mask holds.
    if (metering)
        return probeStage >= 0 ? KernelVariant::meteredProbe : KernelVariant::metered;
    return anyPreEq ? KernelVariant::preEq : KernelVariant::plain;
}

void KernelSelection::keepPreEqStagesVisited (std::array<bool, 12>& skip, std::uint32_t preEqMask) noexcept
{
    for (int stage = 0; stage < (int) skip.size(); ++stage)
        if (runsPreEq (preEqMask, stage))
            skip[(std::size_t) stage] = false;
}

bool KernelSelection::runsPreEq (std::uint32_t preEqMask, int stage) noexcept
{
    // The range test must come first, because shifting by a negative count is undefined.
    return stage >= 0 && stage < 12 && ((preEqMask >> stage) & 1u) != 0;
}

} // namespace shaper
