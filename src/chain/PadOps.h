#pragma once

#include "chain/Op.h"
#include "state/Slot.h"

#include <cstdint>
#include <vector>

namespace shaper::chain
{

// The op lists a stage's pad bank compiles into: the pad ops (one per placed instance, in pad and
// lane order), then one free op per registered algorithm no pad carries. A rebuild matches every
// new op against the curve's previous list so that uids, and through them live control values and
// pad lanes, survive it. Message thread, inside the processor's edit lock; fresh uids come from the
// atomic uid counter.

/** What a new op of a built list was matched to in the previous list. */
struct OpMatch
{
    bool matched = false;
    std::uint32_t oldUid = 0;
    std::int32_t oldIndex = -1;
    char oldAlgoId[Op::idLength]{};
};

/** The placement rank of a lane l = 4 x side + axis: CMD axes after MAIN ones, the alternate side
    after the main one, Y after X, so lanes 0, 1, 4, 5, 2, 3, 6, 7 rank 0 to 7. */
int laneRank (int lane) noexcept;

/** The smallest rank among the set lanes of the mask; 8 for an empty mask. */
int laneRankOrder (std::uint8_t laneMask) noexcept;

/** The pad a routing id places its ops on: 0-3 for the warp pads, 4 for TAME, -1 for others. */
int padOfRouting (int routingId) noexcept;

/** The new op list of a pad bank, matched against the previous list (null or empty: no matching).
    matches receives one record per returned op; ops of pads whose bit is set in padMask get fresh
    uids and take part in no matching. */
std::vector<Op> buildPadOps (const slot::PadBank& bank, const std::vector<Op>* previous, std::vector<OpMatch>& matches,
                             std::uint32_t padMask);

} // namespace shaper::chain

namespace shaper::algo
{

/** Zeroes out[0..7], then copies the defaults of the first min(controlCount, 8) controls of the
    descriptor whose id equals the text exactly; an unknown id leaves zeros. [any thread] */
void registryDefaults (const char* id, float* out) noexcept;

} // namespace shaper::algo
