/*
 * Flattens a pad bank into one list of ops: first the instances placed on pads, sorted by pad and
 * lane, then a free op for each usable registered algorithm that no pad holds. Uids are settled
 * afterwards, because value slots and lanes find an op by them. Ops on pads in the mask get fresh
 * uids, the others inherit from the previous list through four ever looser passes, and whatever is
 * left is minted. The matches run parallel to the returned ops and record what each one inherited.
 * A separate helper fills in an algorithm's default control values.
 */
#include "chain/PadOps.h"

#include "chain/OpUid.h"
#include "chain/algo/AlgoRegistry.h"

#include <algorithm>
#include <cstring>

namespace shaper::chain
{

namespace
{
    constexpr int lanesPerOp = 8;
    constexpr int maxRanges = Op::controlCount;
    constexpr int padKeyStride = 1000;
    constexpr int sidesPerRouting = 2;
    constexpr int axesPerSide = 4;

    bool isFree (const Op& op) noexcept
    {
        return op.padSlot == Op::noPad && !op.isNodeBound();
    }
    bool isPadOp (const Op& op) noexcept
    {
        return op.padSlot != Op::noPad && !op.isNodeBound();
    }
    bool sameId (const Op& a, const Op& b) noexcept
    {
        return std::memcmp (a.algoId, b.algoId, Op::idLength) == 0;
    }

    // An id the registry does not know counts as no recipe, so such an instance still becomes a
    // pad op.
    bool isSegmentRecipe (const char* id)
    {
        const auto* desc = algo::find (id);
        return desc != nullptr && desc->segmentRecipe != 0;
    }

    // The key only serves the sort and is dropped once the ops are copied out.
    struct Keyed
    {
        Op op;
        int key = 0;
    };

    // Adds one side's instances to the list. The laneless counter is the caller's, so the second
    // side of a routing continues the numbering of the first.
    void placeSide (const slot::Slot::Side& side, int sideIndex, int pad, std::vector<Keyed>& list, int& withoutLanes)
    {
        for (const auto& instance : side.instances)
        {
            Op op;
            op.setAlgoId (instance.algoId.toRawUTF8());
            if (isSegmentRecipe (op.algoId))
                continue;
            op.padSlot = (std::uint8_t) pad;
            op.instanceId = instance.uid;
            for (const auto& assign : side.assigns)
            {
                if (!assign.bound || assign.inst != instance.uid)
                    continue;
                // Side 0 owns lanes 0 to 3 and side 1 lanes 4 to 7, so axis 2 on side 1 is lane 6.
                // The range check below keeps the shift and the laneRank index in bounds.
                const int lane = axesPerSide * sideIndex + assign.axis;
                if (lane < 0 || lane >= lanesPerOp)
                    continue;
                op.laneMask = (std::uint8_t) (op.laneMask | (1u << lane));
                op.laneRank[lane] = (std::int8_t) std::clamp (assign.rank, -1, 7);
            }
            const int ranges = std::min (instance.overrides.size(), maxRanges);
            for (int r = 0; r < ranges; ++r)
            {
                const auto& window = instance.overrides.getReference (r);
                op.ranges[r] = { window.lo, window.hi, (std::uint8_t) window.skew, window.on };
            }

            // An instance already listed for this pad, such as one present on both sides, is
            // merged into its first op: lanes are united and the first op's ranges stay. Instance
            // id 0 identifies nothing, so those never merge.
            auto earlier = std::find_if (list.begin(), list.end(),
                                         [&] (const Keyed& k) {
                                             return op.instanceId != 0 && k.op.padSlot == op.padSlot &&
                                                    k.op.instanceId == op.instanceId && sameId (k.op, op);
                                         });
            if (earlier != list.end())
            {
                for (int lane = 0; lane < lanesPerOp; ++lane)
                    if ((op.laneMask >> lane) & 1u)
                        earlier->op.laneRank[lane] = op.laneRank[lane];
                earlier->op.laneMask = (std::uint8_t) (earlier->op.laneMask | op.laneMask);
                earlier->key = std::min (earlier->key, pad * padKeyStride + laneRankOrder (earlier->op.laneMask));
                continue;
            }
            // Lane orders take 0 to 7 and laneless ops follow from 8 in order of arrival. On pad
            // 2, an op with lane 0 gets 2000 and the second laneless one 2009.
            const int key = op.laneMask != 0 ? pad * padKeyStride + laneRankOrder (op.laneMask)
                                             : pad * padKeyStride + lanesPerOp + withoutLanes;
            if (op.laneMask == 0)
                ++withoutLanes;
            list.push_back ({ op, key });
        }
    }

    // Marking the old op as used lets it hand its uid to one new op at most, so no uid is
    // inherited twice.
    void settle (Op& op, OpMatch& match, Op& old, int oldIndex, std::vector<bool>& used)
    {
        op.uid = old.uid;
        match.matched = true;
        match.oldUid = old.uid;
        match.oldIndex = oldIndex;
        std::memcpy (match.oldAlgoId, old.algoId, Op::idLength);
        used[(size_t) oldIndex] = true;
    }
} // namespace

// Orders lanes by axis pair first, then side, then axis within the pair: lanes 0, 1, 4, 5, 2, 3,
// 6, 7 rank 0 to 7.
int laneRank (int lane) noexcept
{
    const int side = lane / axesPerSide;
    const int axis = lane % axesPerSide;
    return (axis >= 2 ? 4 : 0) + (side == 1 ? 2 : 0) + (axis & 1);
}

// The lowest rank among the set lanes, or 8 for an empty mask. Lanes 2 and 4 rank 4 and 2, which
// gives 2.
int laneRankOrder (std::uint8_t laneMask) noexcept
{
    int best = lanesPerOp;
    for (int lane = 0; lane < lanesPerOp; ++lane)
        if ((laneMask >> lane) & 1u)
            best = std::min (best, laneRank (lane));
    return best;
}

int padOfRouting (int routingId) noexcept
{
    if (routingId >= 0 && routingId <= 3)
        return routingId;
    return routingId == slot::Slot::tameId ? 4 : -1;
}

std::vector<Op> buildPadOps (const slot::PadBank& bank, const std::vector<Op>* previous, std::vector<OpMatch>& matches,
                             std::uint32_t padMask)
{
    std::vector<Keyed> keyed;
    for (const auto& routing : bank)
    {
        const int pad = padOfRouting (routing.id);
        if (pad < 0)
            continue;
        int withoutLanes = 0;
        for (int sideIndex = 0; sideIndex < sidesPerRouting; ++sideIndex)
        {
            if (sideIndex == 1 && !routing.hasAlt)
                continue;
            const auto& side = sideIndex == 0 ? routing.main : routing.alt;
            if (side.kind == slot::padFace)
                placeSide (side, sideIndex, pad, keyed, withoutLanes);
        }
    }
    // Stability matters: ops on the same pad with the same best lane share a key and keep their
    // bank order.
    std::stable_sort (keyed.begin(), keyed.end(), [] (const Keyed& a, const Keyed& b) { return a.key < b.key; });

    std::vector<Op> ops;
    ops.reserve (keyed.size() + (size_t) algo::registryCount);
    for (auto& k : keyed)
        ops.push_back (k.op);
    // Taken before free ops are appended, so the search below looks at pad ops only.
    const size_t padOps = ops.size();

    for (const auto& desc : algo::registry())
    {
        // An id of 28 bytes or more would be cut when stored and no longer name its algorithm.
        if (desc.segmentRecipe != 0 || desc.id == nullptr ||
            ::strnlen (desc.id, Op::idLength) >= (size_t) Op::idLength || desc.controlCount < 1)
            continue;
        Op free;
        free.setAlgoId (desc.id);
        const bool onPad = std::any_of (ops.begin(), ops.begin() + (std::ptrdiff_t) padOps,
                                        [&] (const Op& op) { return sameId (op, free); });
        if (!onPad)
            ops.push_back (free);
    }

    matches.assign (ops.size(), OpMatch{});
    std::vector<bool> settled (ops.size(), false);
    // Settling these first keeps the passes below from giving them an old uid; their matches stay
    // unmatched. Free ops carry pad slot 255, so the bound skips them and keeps the shift valid.
    for (size_t i = 0; i < ops.size(); ++i)
        if (ops[i].padSlot < 32 && ((padMask >> ops[i].padSlot) & 1u))
        {
            ops[i].uid = mintOpUid();
            settled[i] = true;
        }

    if (previous != nullptr && !previous->empty())
    {
        std::vector<Op> old (*previous);
        std::vector<bool> used (old.size(), false);
        // Each pass runs over all unsettled ops before a looser one starts, so a loose fit cannot
        // take an old op that another op fits more exactly. Within a pass the first unused fit in
        // list order wins.
        const auto pass = [&] (auto fits)
        {
            for (size_t i = 0; i < ops.size(); ++i)
            {
                if (settled[i])
                    continue;
                for (size_t j = 0; j < old.size(); ++j)
                {
                    if (used[j] || old[j].isNodeBound() || !fits (ops[i], old[j]))
                        continue;
                    settle (ops[i], matches[i], old[j], (int) j, used);
                    settled[i] = true;
                    break;
                }
            }
        };
        // Same place: free to free by id, or the same pad, instance and id.
        pass (
            [] (const Op& n, const Op& o)
            {
                if (isFree (n))
                    return isFree (o) && sameId (n, o);
                return o.padSlot == n.padSlot && o.instanceId == n.instanceId && sameId (n, o);
            });
        // The same instance, moved to another pad.
        pass ([] (const Op& n, const Op& o)
              { return isPadOp (n) && isPadOp (o) && o.instanceId == n.instanceId && sameId (n, o); });
        // The same algorithm on any pad, whatever its instance.
        pass ([] (const Op& n, const Op& o) { return isPadOp (n) && isPadOp (o) && sameId (n, o); });
        // An algorithm that moved between a pad and the free ops keeps its uid.
        pass ([] (const Op& n, const Op& o) { return sameId (n, o) && (isFree (n) != isFree (o)); });
    }

    // Also covers an op that matched an old one whose uid was still 0.
    for (auto& op : ops)
        if (op.uid == 0)
            op.uid = mintOpUid();
    return ops;
}

} // namespace shaper::chain

namespace shaper::algo
{

// out needs room for maxControls floats. All of them are zeroed first, so a null or unknown id and
// the controls beyond the algorithm's count read as 0.
void registryDefaults (const char* id, float* out) noexcept
{
    std::fill (out, out + maxControls, 0.0f);
    if (id == nullptr)
        return;
    const auto* desc = find (id);
    if (desc == nullptr)
        return;
    const int count = std::min (desc->controlCount, maxControls);
    for (int i = 0; i < count; ++i)
        out[i] = desc->controls[(size_t) i].def;
}

} // namespace shaper::algo
