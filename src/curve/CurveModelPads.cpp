// Chains built from a stage's pad bank and from segment routings: the pad lists are matched
// against the previous chain so that uids and values survive, and installed only when something
// structural changed; segment ops follow their segment's routing one segment at a time.

#include "curve/CurveModel.h"

#include "chain/OpUid.h"
#include "chain/PadOps.h"
#include "chain/algo/AlgoRegistry.h"
#include "state/Slot.h"

#include <algorithm>
#include <cstring>

namespace shaper::model
{

namespace
{
    constexpr int maxChainOps = CurveModel::maxOpSlots;
    // Counted over the whole chain, all segments together, as is the table-wide limit below.
    constexpr int maxSegmentOps = 32;
    constexpr int maxSegmentTableWide = 4;
    constexpr int previewPoints = 513;

    bool rangesEqual (const chain::Op& a, const chain::Op& b) noexcept
    {
        for (int r = 0; r < chain::Op::controlCount; ++r)
        {
            const auto& x = a.ranges[r];
            const auto& y = b.ranges[r];
            if (x.enabled != y.enabled || x.lo != y.lo || x.hi != y.hi || x.mode != y.mode)
                return false;
        }
        return true;
    }

    bool isTableWide (const char* id)
    {
        const auto* desc = algo::find (id);
        return desc != nullptr && desc->placement == algo::AlgoDesc::placementTableWide;
    }
} // namespace

// Expects the pad and free ops in ops, with matches[i] describing ops[i]; a short matches list
// leaves the remaining ops unmatched. Returns true when a new chain was set.
bool CurveModel::installPadChain (std::vector<chain::Op> ops, const std::vector<chain::OpMatch>& matches)
{
    static const std::vector<chain::Op> none;
    const auto& old = chain != nullptr ? chain->ops : none;
    // Taken before the segment ops are appended, so that step 2 leaves those alone; they already
    // carry their live values.
    const size_t newCount = ops.size();

    // 1. The curve's own segment ops follow the pad and free ops, with their live values.
    for (const auto& op : old)
    {
        if (!op.isNodeBound() || (int) ops.size() >= maxChainOps)
            continue;
        auto appended = op;
        const int slot = opSlotIndex (op.uid);
        if (slot >= 0)
            std::copy (std::begin (opSlots[(size_t) slot].values), std::end (opSlots[(size_t) slot].values),
                       std::begin (appended.values));
        ops.push_back (appended);
    }
    // Equal sizes also make old[i] a valid index in the range comparison further down.
    bool unchangedSoFar = chain != nullptr && old.size() == ops.size();

    // 2. Values of the new ops.
    const int searchable = std::min (opSlotCount, (int) old.size());
    for (size_t i = 0; i < newCount; ++i)
    {
        auto& op = ops[i];
        const auto* match = i < matches.size() ? &matches[i] : nullptr;
        int slot = -1;
        // An old op with a uid is found through it. One without is found by index, accepted only
        // if that op has no uid and the same algorithm id, since an index alone could point at
        // another op.
        if (match != nullptr && match->matched && match->oldUid != 0)
            slot = opSlotIndex (match->oldUid);
        else if (match != nullptr && match->matched && match->oldIndex >= 0 && match->oldIndex < opSlotCount &&
                 match->oldIndex < (int) old.size())
        {
            const auto& was = old[(size_t) match->oldIndex];
            if (was.uid == 0 && std::memcmp (was.algoId, match->oldAlgoId, chain::Op::idLength) == 0)
                slot = match->oldIndex;
        }
        const bool direct = slot >= 0;
        // Without a direct match the op takes the live values of the first old op with the same
        // algorithm, so two new ops can start from the same slot.
        if (!direct)
            for (int s = 0; s < searchable; ++s)
                if (std::memcmp (old[(size_t) s].algoId, op.algoId, chain::Op::idLength) == 0)
                {
                    slot = s;
                    break;
                }
        if (slot >= 0)
            std::copy (std::begin (opSlots[(size_t) slot].values), std::end (opSlots[(size_t) slot].values),
                       std::begin (op.values));
        else
            algo::registryDefaults (op.algoId, op.values);

        // An algorithm the registry does not know has no defaults to rely on, so the values stored
        // in the old chain under the matched uid are used.
        if (!direct && algo::find (op.algoId) == nullptr && match != nullptr && match->matched)
        {
            const auto was =
                std::find_if (old.begin(), old.end(), [&] (const chain::Op& o) { return o.uid == match->oldUid; });
            if (was != old.end())
                std::copy (std::begin (was->values), std::end (was->values), std::begin (op.values));
        }

        // Range windows are not part of the structural comparison, so they are compared here.
        if (unchangedSoFar && !rangesEqual (op, old[i]))
            unchangedSoFar = false;
    }

    // 3.
    if (chain != nullptr && unchangedSoFar && chain::opsEqual (ops, old))
        return false;
    // old refers into the current chain, so it must not be used after this call. When nothing
    // structural changed, the return above keeps the chain and the values worked out here are
    // discarded.
    setChain (chain::makeChain (std::move (ops)));
    return true;
}

bool CurveModel::applyPadRouting (const std::array<slot::Slot, 5>& bank)
{
    std::vector<chain::OpMatch> matches;
    auto ops = chain::buildPadOps (bank, chain != nullptr ? &chain->ops : nullptr, matches, 0);
    return installPadChain (std::move (ops), matches);
}

bool CurveModel::applyChainPair (CurveModel& partner, const std::array<slot::Slot, 5>& bank, std::uint32_t padMask)
{
    // After a state load the layer whose chain was just read is the one whose uids survive.
    const auto& source = partner.chainFromTree && !chainFromTree ? partner.chain : chain;
    std::vector<chain::OpMatch> matches;
    // One list goes to both curves, so their pad ops share uids while each curve fills in its own
    // live values.
    auto ops = chain::buildPadOps (bank, source != nullptr ? &source->ops : nullptr, matches, padMask);
    bool changed = installPadChain (ops, matches);
    // The install stands left of || so that the partner gets its ops even when the first curve
    // already changed.
    changed = partner.installPadChain (std::move (ops), matches) || changed;
    // Clearing both flags limits the preference for a freshly read chain to one call.
    chainFromTree = false;
    partner.chainFromTree = false;
    return changed;
}

void CurveModel::swapPadSlots (int a, int b)
{
    if (chain == nullptr || a == b)
        return;
    // Rebuilding from live values keeps edits made since the chain was installed. The pad numbers
    // change, but the order of the ops and their uids stay.
    auto ops = opsWithLiveValues();
    for (auto& op : ops)
    {
        // The else keeps an op from being moved back: when 1 and 3 are swapped, an op on 1 becomes
        // 3 and is done.
        if (op.padSlot == a)
            op.padSlot = (std::uint8_t) b;
        else if (op.padSlot == b)
            op.padSlot = (std::uint8_t) a;
    }
    setChain (chain::makeChain (std::move (ops)));
}

// Surviving ops keep their uid and live values. Returns true only when an op was added or removed;
// a wanted op refused by a limit is not a change.
bool CurveModel::syncSegmentOps (std::uint32_t leftUid, std::uint32_t rightUid, const slot::Slot& routing)
{
    // 1.
    const int leftIndex = nodeIndexOfUid (leftUid);
    const int rightIndex = nodeIndexOfUid (rightUid);
    if (leftUid == 0 || rightUid == 0 || leftIndex < 0 || rightIndex < 0)
        return false;

    // 2.
    struct Wanted
    {
        const slot::AlgoInstance* instance;
        chain::Op probe;
        // True while no existing op serves this instance. Whatever is still open after step 3 is a
        // candidate for creation.
        bool open;
    };
    std::vector<Wanted> wanted;
    for (int sideIndex = 0; sideIndex < 2; ++sideIndex)
    {
        if (sideIndex == 1 && !routing.hasAlt)
            continue;
        const auto& side = sideIndex == 0 ? routing.main : routing.alt;
        for (const auto& instance : side.instances)
        {
            const auto* desc = algo::find (instance.algoId.toRawUTF8());
            if (desc == nullptr || desc->segmentRecipe != 0 || desc->opClass == 0 || instance.uid == 0)
                continue;
            chain::Op probe;
            probe.setAlgoId (instance.algoId.toRawUTF8());
            probe.instanceId = instance.uid;
            const bool already =
                std::any_of (wanted.begin(), wanted.end(),
                             [&] (const Wanted& w)
                             {
                                 return w.probe.instanceId == probe.instanceId &&
                                        std::memcmp (w.probe.algoId, probe.algoId, chain::Op::idLength) == 0;
                             });
            if (!already)
                wanted.push_back ({ &instance, probe, true });
        }
    }

    // 3.
    auto ops = opsWithLiveValues();
    bool changed = false;
    for (auto it = ops.begin(); it != ops.end();)
    {
        if (!it->isNodeBound() || it->leftNodeUid != leftUid || it->rightNodeUid != rightUid || it->instanceId == 0)
        {
            ++it;
            continue;
        }
        auto keep = std::find_if (wanted.begin(), wanted.end(),
                                  [&] (const Wanted& w)
                                  {
                                      return w.open && w.probe.instanceId == it->instanceId &&
                                             std::memcmp (w.probe.algoId, it->algoId, chain::Op::idLength) == 0;
                                  });
        if (keep != wanted.end())
        {
            // Closing the entry lets it keep one op; a second op for the same instance finds
            // nothing open and is erased.
            keep->open = false;
            ++it;
        }
        else
        {
            it = ops.erase (it);
            changed = true;
        }
    }

    // 4.
    int segmentOps = 0;
    // Counting after the removals lets the freed places be used again at once.
    int tableWideFree = maxSegmentTableWide;
    for (const auto& op : ops)
        if (op.isNodeBound())
        {
            ++segmentOps;
            if (isTableWide (op.algoId))
                --tableWideFree;
        }

    // 5.
    for (const auto& w : wanted)
    {
        if (!w.open)
            continue;
        const bool tableWide = isTableWide (w.probe.algoId);
        // The table-wide limit skips this op alone, as a later one of another kind may still fit.
        // The two limits below apply to every op, so they end the loop.
        if (tableWide && tableWideFree <= 0)
            continue;
        if (segmentOps >= maxSegmentOps || (int) ops.size() >= maxChainOps)
            break;
        auto op = w.probe;
        op.uid = chain::mintOpUid();
        op.padSlot = chain::Op::noPad;
        op.leftNodeUid = leftUid;
        op.rightNodeUid = rightUid;
        op.leftNodeIndex = (std::int16_t) leftIndex;
        op.rightNodeIndex = (std::int16_t) rightIndex;
        algo::registryDefaults (op.algoId, op.values);
        ops.push_back (op);
        ++segmentOps;
        if (tableWide)
            --tableWideFree;
        changed = true;
    }

    // 6.
    if (!changed)
        return false;
    setChain (chain::makeChain (std::move (ops)));
    return true;
}

void previewSlotSwap (const CurveModel& curve, int a, int b, float* out)
{
    if (out == nullptr)
        return;
    // The swap is done on a copy, leaving the given curve as it was. out needs room for 513
    // floats: i = 0, 256 and 512 evaluate at -1, 0 and 1.
    CurveModel copy (curve);
    copy.swapPadSlots (a, b);
    for (int i = 0; i < previewPoints; ++i)
        out[i] = copy.evaluate ((float) i / 256.0f - 1.0f);
}

} // namespace shaper::model
