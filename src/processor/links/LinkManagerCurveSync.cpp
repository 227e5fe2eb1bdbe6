// Curve and pad sync between CURVE-linked stages: bringing one stage's curves and pads in line with
// another's part by part, spreading committed curve edits and changed pad routings to the
// partners, and the out-of-sync flags of a loaded link. Message thread, under the edit lock.

#include "processor/links/LinkManager.h"

#include "params/MorphCache.h"
#include "processor/ServicesEditLock.h"
#include "processor/StageRecord.h"
#include "processor/eqnodes/EqNodes.h"
#include "processor/grid/GridTopology.h"
#include "processor/history/History.h"
#include "processor/model/StageModel.h"
#include "processor/pads/PadSystem.h"

#include "params/ChangeOrigin.h"
#include "processor/CurveLayers.h"
#include "state/SlotSections.h"

#include <cmath>
#include <cstring>

namespace shaper
{

namespace
{
    using EditLock = ServicesEditLock<LinkServices>;

    // The tolerance is absolute and applies to each coordinate alone. A node at x 0.50002 against
    // 0.5 is 2e-5 away and counts as different, while 0.500005 is 5e-6 away and does not.
    constexpr float outOfSyncTolerance = 1.0e-5f;
    // A partner holding all three bits keeps its whole curve, so a curve sync has nothing to bring
    // it.
    constexpr std::uint8_t nodesSegmentsWarps = nodesPart | segmentsPart | warpsPart;

    // Assigning through the returned reference replaces only the recipe part of a node; whatever
    // CurveNode adds to the recipe keeps its value. syncStageCurve uses this to carry segment
    // shapes without moving nodes.
    model::ContinuousRecipe& shapeOf (model::CurveNode& node) noexcept
    {
        return node;
    }
    const model::ContinuousRecipe& shapeOf (const model::CurveNode& node) noexcept
    {
        return node;
    }
} // namespace

// Compares layer A's chains op by op, so the same ops in another order count as different. Two
// absent chains are equal, one absent chain is a difference, and an invalid stage gives false.
bool LinkManager::padRoutingEqual (int stageA, int stageB) const
{
    if (!LinkState::validStage (stageA) || !LinkState::validStage (stageB))
        return false;
    const auto& a = stageArea.stage (stageA).layers[layerA].chain;
    const auto& b = stageArea.stage (stageB).layers[layerA].chain;
    if (a == nullptr || b == nullptr)
        return a == nullptr && b == nullptr;
    if (a->ops.size() != b->ops.size())
        return false;
    for (size_t i = 0; i < a->ops.size(); ++i)
    {
        // The pad slot names the pad and its side; control values are not compared.
        const auto& x = a->ops[i];
        const auto& y = b->ops[i];
        if (x.uid != y.uid || std::memcmp (x.algoId, y.algoId, chain::Op::idLength) != 0 || x.padSlot != y.padSlot)
            return false;
    }
    return true;
}

// A stage whose warps part is taken out of the link has its own routing by choice, so it reports
// no difference.
bool LinkManager::padsDifferFromPartners (int stage) const
{
    if (!LinkState::validStage (stage) || (linkState.partFlags[(size_t) curveGroup][(size_t) stage] & warpsPart) != 0)
        return false;
    for (int partner : linkState.linkedStages (curveGroup, stage))
        if (partner != stage && !padRoutingEqual (stage, partner))
            return true;
    return false;
}

// linkedStages counts the stage itself, so a size of 2 means one other stage.
bool LinkManager::hasLinkPartners (int group, int stage) const noexcept
{
    return linkState.linkedStages (group, stage).size() >= 2;
}

// A CURVE-linked stage that holds a saved frame reports out of sync whatever its stored flag says.
// The flags lie in one flat array, where group 2, stage 3 is at 2 * numStages + 3.
bool LinkManager::linkOutOfSync (int group, int stage) const noexcept
{
    if (!LinkState::validGroup (group) || !LinkState::validStage (stage))
        return false;
    if (group == curveGroup && services.holdsSavedFrame (stage) && linkState.linkIdOf (curveGroup, stage) != 0)
        return true;
    return linkOutOfSyncFlags[(size_t) (group * numStages + stage)] != 0;
}

// Compares layer A's node positions of each link against its first member. That member is the
// reference and is not flagged itself; segment shapes and pads play no part.
void LinkManager::refreshCurveOutOfSync()
{
    auto* flags = linkOutOfSyncFlags.data() + curveGroup * numStages;
    // Cleared up front, because the loop below only sets flags and a stage that has left its link
    // would otherwise keep an old one.
    std::fill (flags, flags + numStages, (std::uint8_t) 0);
    for (int stage = 0; stage < numStages; ++stage)
    {
        // Each link is handled once, at its first member. For a link listed as 1, 4, 6 the work
        // happens at stage 1; stages 4 and 6 find 1 in front and are skipped.
        const auto members = linkState.linkedStages (curveGroup, stage);
        if (members.size() < 2 || members.stages[0] != stage)
            continue;
        const auto& reference = model.curveForEdit (stage, layerA).nodes;
        for (int member : members)
        {
            if (member == stage)
                continue;
            const auto& nodes = model.curveForEdit (member, layerA).nodes;
            // Unequal counts settle the answer before the loop, which then does not run, so the
            // reference is not indexed past its end.
            bool differs = nodes.size() != reference.size();
            for (size_t i = 0; !differs && i < nodes.size(); ++i)
                differs = std::abs (nodes[i].x - reference[i].x) > outOfSyncTolerance ||
                          std::abs (nodes[i].y - reference[i].y) > outOfSyncTolerance;
            if (differs)
                flags[member] = 1;
        }
    }
}

// A set bit in flags names a part the target keeps as its own. With nothing to keep, the curves
// are copied whole. With nodes kept, the target's nodes stay and may take the source's shapes.
// Otherwise the source is copied over and the kept parts are put back from a copy.
void LinkManager::syncStageCurve (int sourceStage, int targetStage, std::uint8_t flags)
{
    const EditLock lock (services);
    // Pads that differ are treated like a kept warps part: the target's chain state stays, and
    // carrying the routing over is left to propagatePadRouting or syncLinkGroupFromStage.
    const bool chainsDiffer = (flags & warpsPart) != 0 || !padRoutingEqual (sourceStage, targetStage);
    const bool keepNodes = (flags & nodesPart) != 0;
    const bool keepSegments = (flags & segmentsPart) != 0;
    if (!keepNodes && !keepSegments && !chainsDiffer)
    {
        // copyStageCurves captures the op values and commits the edit itself, so this path returns
        // without doing either again.
        copyStageCurves (sourceStage, targetStage);
        pads.remapStageLanes (targetStage, true);
        return;
    }

    auto& source = stageArea.stage (sourceStage);
    auto& target = stageArea.stage (targetStage);
    for (int layer : { layerA, layerB })
    {
        const auto& from = source.layers[(size_t) layer];
        auto& to = target.layers[(size_t) layer];
        // Taken before copyFrom overwrites the layer; it is the only source for the segments and
        // chain state restored below.
        const model::CurveModel before (to);
        if (keepNodes)
        {
            // Only nodes both curves have can be paired by index. With 5 source nodes and 7 target
            // nodes, nodes 0 to 4 take the source's shape and 5 and 6 keep theirs.
            const auto count = std::min (from.nodes.size(), to.nodes.size());
            for (size_t i = 0; i < count; ++i)
            {
                auto node = to.nodes[i];
                if (!keepSegments)
                    shapeOf (node) = shapeOf (from.nodes[i]);
                to.replaceNodeClamped ((int) i, node);
            }
            if (!chainsDiffer)
                to.copyChainState (from);
        }
        else
        {
            to.copyFrom (from);
            if (keepSegments)
            {
                // The layer now has the source's nodes. If the target had 4 and the source has 6,
                // nodes 0 to 3 get their old shapes back and 4 and 5 keep the source's.
                const auto count = std::min (before.nodes.size(), to.nodes.size());
                for (size_t i = 0; i < count; ++i)
                {
                    auto node = to.nodes[i];
                    shapeOf (node) = shapeOf (before.nodes[i]);
                    to.replaceNodeClamped ((int) i, node);
                }
            }
            if (chainsDiffer)
                to.copyChainState (before);
            to.syncMirrors();
        }
        target.curveDirty[(size_t) layer] = true;
    }
    // Lanes are remapped only when the target took the source's chain state; a chain that stayed
    // keeps its lanes.
    if (!chainsDiffer)
        pads.remapStageLanes (targetStage, true);
    model.captureChainOpValues (targetStage, -1);
    model.commitCurveEdit (targetStage, layerA, -1.0f);
}

// Brings every partner that is in sync and holds no saved frame in line with the edited stage,
// leaving out the parts each partner keeps. The guard makes a nested call return at once, since
// syncStageCurve commits the partner's curve as an edit too.
void LinkManager::propagateCurveEdit (int stage)
{
    if (curveEditPropagating != 0 || !linkState.anyActive())
        return;
    const auto partners = linkState.linkedStages (curveGroup, stage);
    if (partners.size() < 2 || services.holdsSavedFrame (stage))
        return;

    const auto guard = curveEditPropagating;
    curveEditPropagating = 1;
    {
        const ChangeOrigin origin (ChangeOrigin::linkPropagation);
        for (int partner : partners)
        {
            if (partner == stage || linkOutOfSyncFlags[(size_t) (curveGroup * numStages + partner)] != 0 ||
                services.holdsSavedFrame (partner))
                continue;
            const auto flags = linkState.partFlags[(size_t) curveGroup][(size_t) partner];
            if ((flags & nodesSegmentsWarps) != nodesSegmentsWarps)
                syncStageCurve (stage, partner, flags);
        }
    }
    curveEditPropagating = guard;
}

// Carries the stage's slot entries and chain state to its partners, writing only to those that
// differ. Partners that are out of sync, hold a saved frame or keep their own warps are passed
// over.
void LinkManager::propagatePadRouting (int stage)
{
    if (!LinkState::validStage (stage) || !linkState.anyActive())
        return;
    const auto partners = linkState.linkedStages (curveGroup, stage);
    if (partners.size() < 2 || services.holdsSavedFrame (stage))
        return;

    const auto entries = slot::stageSlotsTree (model.slotRoutingTree(), stage);
    const auto& source = stageArea.stage (stage);
    for (int partner : partners)
    {
        if (partner == stage || linkOutOfSyncFlags[(size_t) (curveGroup * numStages + partner)] != 0 ||
            services.holdsSavedFrame (partner) ||
            (linkState.partFlags[(size_t) curveGroup][(size_t) partner] & warpsPart) != 0)
            continue;

        const bool samePads = padRoutingEqual (stage, partner);
        const auto partnerEntries = slot::stageSlotsTree (model.slotRoutingTree(), partner);
        // Two missing trees are equal and one missing tree is a difference; contents are compared
        // only when both exist.
        const bool sameEntries = entries.isValid() == partnerEntries.isValid() &&
                                 (!entries.isValid() || entries.isEquivalentTo (partnerEntries));
        if (samePads && sameEntries)
            continue;

        auto& target = stageArea.stage (partner);
        // The control values the partner's ops hold now, by uid, for both layers.
        struct NotedControls
        {
            std::uint32_t uid = 0;
            std::array<float, 8> a{}, b{};
        };
        std::vector<NotedControls> noted;
        // The values must be noted before copyChainState replaces the partner's op slots.
        if (!samePads)
        {
            const auto& layer0 = target.layers[layerA];
            const auto& layer1 = target.layers[layerB];
            for (int i = 0; i < layer0.opSlotCount; ++i)
            {
                const auto& slotA = layer0.opSlots[(size_t) i];
                if (slotA.uid == 0)
                    continue;
                NotedControls entry;
                entry.uid = slotA.uid;
                std::copy (std::begin (slotA.values), std::end (slotA.values), entry.a.begin());
                // An op that layer B lacks takes its layer A values for both sides.
                const int onB = layer1.opSlotIndex (slotA.uid);
                const auto& valuesB = onB >= 0 ? layer1.opSlots[(size_t) onB].values : slotA.values;
                std::copy (valuesB, valuesB + 8, entry.b.begin());
                noted.push_back (entry);
            }
        }

        // The entries go in before reapplyStageRouting runs, the same order as in
        // setStageRoutingTreeLinked.
        model.setSlotRoutingTree (slot::replaceStageSlots (model.slotRoutingTree(), partner, entries));
        if (!samePads)
        {
            for (int layer : { layerA, layerB })
            {
                target.layers[(size_t) layer].copyChainState (source.layers[(size_t) layer]);
                target.curveDirty[(size_t) layer] = true;
            }
        }
        pads.reapplyStageRouting (partner, true, 0);
        if (!samePads && target.layers[layerA].chain != nullptr)
        {
            // Ops on a pad that the partner already had get their own controls back. If uid 7 held
            // 0.3 on A and 0.6 on B, it returns to those after the copy; ops new to the partner
            // and ops without a pad keep the source's values.
            for (const auto& op : target.layers[layerA].chain->ops)
            {
                if (op.padSlot == chain::Op::noPad)
                    continue;
                const auto found = std::find_if (noted.begin(), noted.end(),
                                                 [&op] (const NotedControls& n) { return n.uid == op.uid; });
                if (found == noted.end())
                    continue;
                for (int control = 0; control < chain::Op::controlCount; ++control)
                {
                    target.layers[layerA].setOpControl (op.uid, control, found->a[(size_t) control]);
                    target.layers[layerB].setOpControl (op.uid, control, found->b[(size_t) control]);
                }
            }
            // Captured after the controls are restored, so the partner's own values are recorded
            // and not the source's.
            model.captureChainOpValues (partner, -1);
        }

        for (int side : { layerA, layerB })
        {
            pads.beginPadGesture (partner, side);
            pads.endPadGesture (partner, side);
        }
        if (!samePads)
            services.glideStageCurves (partner);
    }
}

// The result tells only whether the stage's own routing changed, not whether a partner's did. The
// stage is updated first because propagatePadRouting reads its new entries and chain state.
bool LinkManager::setStageRoutingTreeLinked (int stage, const juce::ValueTree& routing)
{
    const EditLock lock (services);
    if (!LinkState::validStage (stage))
        return false;
    model.setSlotRoutingTree (slot::replaceStageSlots (model.slotRoutingTree(), stage, routing));
    const bool changed = pads.reapplyStageRouting (stage, true, 0);
    propagatePadRouting (stage);
    return changed;
}

} // namespace shaper
