// Curve commits of the stage model: the one call every curve change ends in, which couples the
// two layers of a stage, writes the curve's host lanes (node counts, node and segment slot lanes,
// over-slope), marks what must be re-baked and hands the change to the audio side; and the
// model's side of node and segment drags and of the links between layer-A and layer-B nodes.
// Message thread, or the rendering thread inside the offline engine step.

#include "processor/model/StageModel.h"

#include "processor/ShaperAudioProcessor.h"

#include "params/ChangeOrigin.h"
#include "params/DeferredHostWrites.h"
#include "params/ParameterWrites.h"
#include "processor/CurveLayers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace shaper
{

// Carries a curve edit from the model to the host lanes and the audio side. A commit runs under
// the edit lock in a fixed order: linked nodes are mirrored, lanes pushed, layers flagged dirty,
// an optional glide handed over, and then the curves are published. Drags work around it through
// the shared `curveEdits` state: binding a node or segment claims a pool slot and opens host
// gestures, and the matching unbind or end call closes them. While such a drag is open and audio
// runs, the lane pushes also record the movement as motion. Each slot lane remembers its last
// value, so incremental pushes send just what changed.
StageModel::StageModel (StageModelServices& modelServices, ShaperAudioProcessor& owner)
    : services (modelServices)
    , processor (owner)
{
}

namespace
{
    // Commits with a shorter glide hand no time to the audio state: 0.02 is ignored, 0.03 is
    // passed on, and -1 serves as "no timed glide".
    constexpr float shortestTimedGlide = 0.03f;
    // At or below this smoothing time a commit ends the segment glides at once instead of letting
    // them run.
    constexpr float segmentGlideSnapSeconds = 0.0015f;
    constexpr float overSlopeTolerance = 1.0e-4f;
    // These three indices must match the order of the array built in `segmentLaneValues`: fold
    // shape is entry 3, and entries 7 and 8 are the NaN ones.
    constexpr int foldShapeLane = 3;
    constexpr int ctrlXLane = 7;
    constexpr int ctrlYLane = 8;

    bool validStageLayer (int stage, int layer) noexcept
    {
        return stage >= 0 && stage < numStages && (layer == layerA || layer == layerB);
    }

    // Exact comparison for the last-pushed cache. NaN equals nothing, so a lane whose remembered
    // value is NaN gets pushed, and 0.0 differs from -0.0, which a plain == would treat as equal.
    bool sameBits (float a, float b) noexcept
    {
        if (std::isnan (a) || std::isnan (b))
            return false;
        return std::memcmp (&a, &b, sizeof (float)) == 0;
    }

    // Counterpart of the gesture starts in `addNodeBinding`; lanes for which the pool returned no
    // parameter are null and have no gesture to close.
    void endGestures (const NodeBinding& binding)
    {
        for (auto* lane : binding.lanes)
            if (lane != nullptr)
                changeGestureOrDefer (*lane, false);
    }
} // namespace

// The answer covers the whole processor, not one stage: a split above 0 on stage 3 also couples
// the layers of stage 0 when that stage is edited.
bool StageModel::anyStageUsesChanInd() const noexcept
{
    for (int stage = 0; stage < numStages; ++stage)
        if (services.curveSplitValue (stage) > 0.0f)
            return true;
    return false;
}

// Stage and layer must already be in range, since they index arrays unchecked here. The lane
// pushes read through this same function, so the host sees the curve that is being edited. Layer B
// resolves to the stage record in every case.
model::CurveModel& StageModel::curveForEdit (int stage, int layer)
{
    // Layer A's edits go to the ghost while the position sits on it.
    auto& record = processor.stageArea().stage (stage);
    auto* ghost = record.frames.ghost.curve.get();
    if (layer == layerA && ghost != nullptr && !processor.morph().morphBlendingActive() &&
        processor.frames().gridCellWeight (stage) >= 1.0f)
        return *ghost;
    return record.layers[(size_t) layer];
}

// The edited curve must already hold its new nodes when this is called. A negative or very short
// `glideSeconds` still commits and publishes, but stores no timed glide.
void StageModel::commitCurveEdit (int stage, int layer, float glideSeconds)
{
    if (!validStageLayer (stage, layer))
        return;

    // Held to the end of the function, so mirroring, lane writes, publishing and link propagation
    // happen as one edit.
    const ShaperAudioProcessor::EditLock lock (processor);
    auto& record = processor.stageArea().stage (stage);
    auto& state = curveEdits.stages[(size_t) stage];
    markStageUserEdited (stage);

    const bool split = anyStageUsesChanInd();
    auto& target = curveForEdit (stage, layerA);
    if (split)
    {
        // The edited layer is the source. Mirroring the other way would overwrite the fresh edit
        // with the partner's old values.
        if (layer == layerB)
            mirrorLinkedNodes (record.layers[layerB], target);
        else
            mirrorLinkedNodes (target, record.layers[layerB]);
    }

    // Layer B is left out because `curveForEdit` does not hand out the ghost for it. The revision
    // moves on before the grid cells are refreshed.
    if (layer == layerA && !processor.morph().morphBlendingActive() && state.ghost != nullptr)
    {
        ++state.ghostRevision;
        processor.frames().refreshGridCells();
    }

    // Follows the mirroring so that layer B's lanes carry the coupled nodes too. Mode 1 skips slot
    // lanes whose value has not changed.
    pushNodeLanes (stage, 1);
    pushOverSlope (stage);

    record.curveDirty[(size_t) layer] = true;
    // With a split the mirroring may have changed the other layer, so both need a new bake.
    if (split)
        record.curveDirty[(size_t) (1 - layer)] = true;

    if (glideSeconds >= shortestTimedGlide)
    {
        // The time goes first; the counter's release increment publishes it.
        for (int l : { layer, 1 - layer })
        {
            // The edited layer gets its glide in any case; its partner gets the same one just when
            // the layers are coupled.
            if (l != layer && !split)
                continue;
            state.pendingGlide[(size_t) l].store (glideSeconds, std::memory_order_relaxed);
            state.glideCounter[(size_t) l].fetch_add (1, std::memory_order_release);
        }
    }

    // Forced is stored before pending, so a thread that reads the pending flag set by the next
    // line also finds the forced flag set.
    state.writeBackForced.store (true);
    state.writeBackPending.store (true);

    const float smoothing = services.curveSmoothingSeconds();
    // `target` is snapped as well because it may be the ghost, which is not one of the record's
    // two layers. For an ordinary layer-A edit it is the same object as the first one, and the
    // second call repeats the first. This comes before the publish.
    if (smoothing <= segmentGlideSnapSeconds)
    {
        record.layers[layerA].snapSegmentGlides();
        record.layers[layerB].snapSegmentGlides();
        target.snapSegmentGlides();
    }

    processor.curveBridge().publishCurves (glideSeconds);
    services.curvesChanged();
    processor.links().propagateCurveEdit (stage);
}

// Copies each linked source node over the target node with the same link id. Unlinked nodes and
// ids without a match in the target are left alone. Returns true when at least one replacement
// reported a change.
bool StageModel::mirrorLinkedNodes (const model::CurveModel& source, model::CurveModel& target)
{
    bool changed = false;
    const int n = (int) source.nodes.size();
    for (int i = 0; i < n; ++i)
    {
        const auto& node = source.nodes[(size_t) i];
        if (node.link == 0)
            continue;
        const int j = target.nodeWithLink (node.link);
        if (j < 0)
            continue;

        auto copy = node;
        // The target node keeps its own uid: pool slots are claimed by stage, layer and uid, so
        // taking the source's uid would cut the node off from its host lanes.
        copy.uid = target.nodes[(size_t) j].uid;
        int newIndex = j;
        // The call stands left of the ||, so it runs for every matched node even after `changed`
        // has become true.
        changed = target.replaceNode (j, copy, newIndex) || changed;
        // The replaced node may end up at another index, so the glide is copied to `newIndex`
        // rather than `j`. Both indices must lie below `maxNodes`.
        if (newIndex >= 0 && newIndex < (int) target.nodes.size() && newIndex < model::CurveModel::maxNodes &&
            i < model::CurveModel::maxNodes)
        {
            target.copySegmentGlide (newIndex, source, i);
            // The flag is set here but not cleared, so a blend already active in the target
            // survives a source without one.
            if (source.segBlendActive || target.segBlendActive)
                target.segBlendActive = true;
        }
    }
    return changed;
}

// With no active change origin the edit counts as the user's. With one, only a user edit or a
// randomiser roll marks the stage.
void StageModel::markStageUserEdited (int stage)
{
    // Host automation applied on the render thread marks nothing, as on the audio thread.
    if (!services.onMessageThread()) // Thread guard: refused off the message thread.
        return;
    if (stage < 0 || stage >= numStages)
        return;
    if (ChangeOrigin::isActiveOnThisThread() && ChangeOrigin::current() != ChangeOrigin::userEdit &&
        ChangeOrigin::current() != ChangeOrigin::randomiserRoll)
        return;
    curveEdits.stages[(size_t) stage].userEdited = true;
}

// A negative `layer` captures both layers, 0 or 1 just that one. Each captured layer's revision
// advances even when no live slot matches its curve.
void StageModel::captureChainOpValues (int stage, int layer)
{
    if (stage < 0 || stage >= numStages)
        return;
    auto& state = curveEdits.stages[(size_t) stage];
    for (int l : { layerA, layerB })
    {
        if (layer >= 0 && layer != l)
            continue;
        ++state.controlValuesRevision[(size_t) l];
        // The live slots take the curve's op values, except controls a host lane holds just now.
        const auto& curve =
            l == layerA ? curveForEdit (stage, layerA) : processor.stageArea().stage (stage).layers[layerB];
        auto& table = processor.pads().stagePads (stage).live[(size_t) l];
        for (int n = 0; n < LiveControlTable::slotCount; ++n)
        {
            const auto uid = table.uid (n);
            // Uid 0 marks an unused live slot; a negative index below means the slot has no
            // counterpart among this curve's op slots.
            if (uid == 0)
                continue;
            const int slot = processor.pads().liveSlotIndex (stage, l, curve, n);
            if (slot < 0)
                continue;
            // The check is made per control, so one control held by a host lane keeps its value
            // while its neighbours in the same slot are updated.
            for (int i = 0; i < LiveControlTable::controlCount; ++i)
                if (!processor.pads().padLaneHoldsControl (stage, l, uid, i))
                    table.setValue (n, i, curve.opSlots[(size_t) slot].values[i]);
        }
    }
    state.writeBackPending.store (true);
}

//==============================================================================
// Node and segment drags

bool StageModel::addNodeBinding (int stage, int layer, int node, std::uint32_t uid, int partnerLayer, int partnerNode)
{
    const int slot = processor.pools().nodePool().claim (SlotPools::nodeClaimKey (stage, layer, uid));
    if (slot < 0)
        return false;
    processor.pools().nodePool().clearTouched (slot);

    NodeBinding binding;
    binding.stage = stage;
    binding.layer = (std::uint8_t) layer;
    binding.node = node;
    binding.partnerLayer = partnerLayer;
    binding.partnerNode = partnerNode;
    // The smaller count keeps the index inside `binding.lanes` even if the pool has more lanes
    // than the array.
    for (int lane = 0; lane < std::min (processor.pools().nodePool().laneCount(), pool::nodeLaneCount); ++lane)
    {
        binding.lanes[(size_t) lane] = processor.pools().nodePool().laneParameter (slot, lane);
        if (auto* parameter = binding.lanes[(size_t) lane])
            changeGestureOrDefer (*parameter, true);
    }
    curveEdits.bindings.push_back (binding);
    return true;
}

// Binds the node and, while the layers are coupled, its linked partner, because a commit moves
// both and both write to host lanes.
void StageModel::bindNodeSlot (int stage, int nodeIndex, int layer)
{
    if (!validStageLayer (stage, layer))
        return;
    auto& curve = curveForEdit (stage, layer);
    if (nodeIndex < 0 || nodeIndex >= (int) curve.nodes.size())
        return;

    auto& bindings = curveEdits.bindings;
    const auto bound = [&bindings, stage] (int l, int n)
    {
        return std::any_of (bindings.begin(), bindings.end(),
                            [=] (const NodeBinding& b) { return b.stage == stage && b.layer == l && b.node == n; });
    };
    // A second bind of the same node must stop here, or its gestures would be opened twice and
    // closed once.
    if (bound (layer, nodeIndex))
        return;

    // The uid is part of the claim key and 0 reads as "no claim" in the lane pushes, so uids must
    // exist before a slot is claimed.
    curve.ensureNodeUids();
    const auto& node = curve.nodes[(size_t) nodeIndex];
    if (!addNodeBinding (stage, layer, nodeIndex, node.uid, -1, -1))
        return;

    if (!anyStageUsesChanInd() || node.link == 0)
        return;
    auto& other = curveForEdit (stage, 1 - layer);
    const int partner = other.nodeWithLink (node.link);
    if (partner < 0 || bound (1 - layer, partner))
        return;
    other.ensureNodeUids();
    // Dragging layer A's node 3 linked to layer B's node 2 stores an entry for B/2 with partner
    // A/3. The result is ignored: without a free slot for the partner, the dragged node stays
    // bound.
    addNodeBinding (stage, 1 - layer, partner, other.nodes[(size_t) partner].uid, layer, nodeIndex);
}

// Takes the same stage, index and layer as the bind. A node without an entry of its own returns
// early, before a partner is looked for.
void StageModel::unbindNodeSlot (int stage, int nodeIndex, int layer)
{
    auto& bindings = curveEdits.bindings;
    auto direct = std::find_if (bindings.begin(), bindings.end(),
                                [=] (const NodeBinding& b)
                                { return b.stage == stage && b.layer == layer && b.node == nodeIndex; });
    if (direct == bindings.end())
        return;
    // The gestures must end before the entry is erased, since the entry holds the lane pointers.
    endGestures (*direct);
    bindings.erase (direct);

    // Searches afresh because the erase invalidated the iterators. The match is on the partner
    // fields, so it finds the entry that was added on behalf of this node.
    auto partner = std::find_if (bindings.begin(), bindings.end(),
                                 [=] (const NodeBinding& b)
                                 { return b.stage == stage && b.partnerLayer == layer && b.partnerNode == nodeIndex; });
    if (partner == bindings.end())
        return;
    endGestures (*partner);
    bindings.erase (partner);
}

void StageModel::bindSegmentLanes (int stage, int nodeIndex, int layer)
{
    if (!validStageLayer (stage, layer))
        return;
    auto& curve = curveForEdit (stage, layer);
    // A segment belongs to the node at its left end, so the last node has none: with 5 nodes,
    // indices 0 to 3 are valid.
    if (nodeIndex < 0 || nodeIndex >= (int) curve.nodes.size() - 1)
        return;

    curve.ensureNodeUids();
    const int slot = processor.pools().segmentPool().claim (
        SlotPools::nodeClaimKey (stage, layer, curve.nodes[(size_t) nodeIndex].uid));
    if (slot < 0)
        return;

    // Segment motion is recorded for this stage and layer alone, so the most recent bind decides
    // which layer records.
    curveEdits.dragStage = stage;
    curveEdits.dragLayer = (std::uint8_t) layer;
    // NaN means "no step yet"; the first fold-shape step of the drag then starts from the lane's
    // current host value.
    curveEdits.unwrap.fill (std::numeric_limits<float>::quiet_NaN());
    processor.pools().segmentPool().clearTouched (slot);

    auto& gestures = curveEdits.segmentGestures;
    for (int lane = 0; lane < std::min (processor.pools().segmentPool().laneCount(), pool::segmentLaneCount); ++lane)
    {
        auto* parameter = processor.pools().segmentPool().laneParameter (slot, lane);
        // The list gathers the lanes of several segments during one drag; a parameter already in
        // it has an open gesture and must not get a second.
        if (parameter == nullptr || std::find (gestures.begin(), gestures.end(), parameter) != gestures.end())
            continue;
        gestures.push_back (parameter);
        changeGestureOrDefer (*parameter, true);
    }
}

void StageModel::endSegmentGestures()
{
    for (auto* parameter : curveEdits.segmentGestures)
        changeGestureOrDefer (*parameter, false);
    curveEdits.segmentGestures.clear();
    // -1 matches no stage, which stops segment motion recording.
    curveEdits.dragStage = -1;
}

void StageModel::beginNodeDrag()
{
    ++curveEdits.nodeDragDepth;
}

// Returns how many nested drags are still open, 0 once the outermost has ended. A surplus call
// stays at 0 instead of going negative.
int StageModel::endNodeDrag()
{
    curveEdits.nodeDragDepth = std::max (0, curveEdits.nodeDragDepth - 1);
    return curveEdits.nodeDragDepth;
}

//==============================================================================
// Host lanes of node counts, nodes and segments

void StageModel::pushNodeCounts (int stage, int mode)
{
    // Despite the name, this pushes the node and segment slot lanes as well as the counts.
    pushNodeLanes (stage, mode);
}

void StageModel::pushNodeCountsAllStages()
{
    // While the flag is set, `pushLane` leaves slots held by the host untouched. It must be
    // cleared after the loop, or ordinary edits would skip those slots too.
    curveEdits.restoring = true;
    for (int stage = 0; stage < numStages; ++stage)
        pushNodeLanes (stage, 0);
    curveEdits.restoring = false;
}

// Mode 1 is incremental; any other mode pushes every finite lane value and the count again,
// changed or not. Motion needs an incremental push, running audio and an open binding.
void StageModel::pushNodeLanes (int stage, int mode)
{
    if (stage < 0 || stage >= numStages)
        return;
    const bool incremental = mode == 1;
    const bool running = incremental && processor.audioIsRunning();
    const bool nodeMotion = running && !curveEdits.bindings.empty();
    auto& state = curveEdits.stages[(size_t) stage];

    for (int layer : { layerA, layerB })
    {
        // Layer A comes first in the loop, so returning here drops just layer B, whose lanes are
        // not pushed while no stage is split.
        if (layer == layerB && !anyStageUsesChanInd())
            return;
        const auto& curve =
            layer == layerA ? curveForEdit (stage, layerA) : processor.stageArea().stage (stage).layers[layerB];
        pushNodeSlotLanes (stage, layer, curve, incremental, nodeMotion);

        const auto n = (float) curve.nodes.size();
        if (!incremental || n != state.lastPushedCount[(size_t) layer])
            setParameterProgrammaticallyIfChanged (services.nodeCountParameter (stage, layer), n);
        state.lastPushedCount[(size_t) layer] = n;

        pushSegmentSlotLanes (stage, layer, curve, incremental);
    }
}

void StageModel::pushNodeSlotLanes (int stage, int layer, const model::CurveModel& curve, bool incremental,
                                    bool nodeMotion)
{
    const auto& bindings = curveEdits.bindings;
    // The test is per layer, not per node: one bound node lets position changes of all claimed
    // nodes in that layer be recorded.
    const bool bound =
        nodeMotion && std::any_of (bindings.begin(), bindings.end(),
                                   [=] (const NodeBinding& b) { return b.stage == stage && b.layer == layer; });

    for (int slot = 0; slot < processor.pools().nodePool().slotCount(); ++slot)
    {
        const auto uid = SlotPools::nodeClaimUid (processor.pools().nodePool().keyOf (slot), stage, layer);
        if (uid == 0)
            continue;
        const int index = curve.nodeIndexOfUid (uid);
        // The slot's node is no longer in this curve; its lanes keep their values.
        if (index < 0)
            continue;

        const auto& node = curve.nodes[(size_t) index];
        const auto values = nodeLaneValues (node);
        for (int lane = 0; lane < std::min (processor.pools().nodePool().laneCount(), pool::nodeLaneCount); ++lane)
        {
            const float value = values[(size_t) lane];
            if (bound && lane < 2 && std::isfinite (value))
            {
                // The host value has to be read before `pushLane` replaces it. Moving x from 0 to
                // 0.5 records 0.5 to 0.75 in lane units and 0 to 0.5 in curve units. Without a raw
                // value, host equals value and nothing is recorded.
                const auto* raw = processor.pools().nodePool().rawValue (slot, lane);
                const float host = raw != nullptr ? raw->load() : value;
                if (host != value)
                    processor.motion().recordMotion ({ stage, layer, MotionPoint::nodeKind, lane, uid, host, value,
                                                       host * 2.0f - 1.0f, lane == 0 ? node.x : node.y });
            }
            pushLane (processor.pools().nodePool(), slot, lane, value, incremental);
        }
    }
}

void StageModel::pushSegmentSlotLanes (int stage, int layer, const model::CurveModel& curve, bool incremental)
{
    const bool segmentMotion = incremental && stage == curveEdits.dragStage && !curveEdits.segmentGestures.empty() &&
                               layer == curveEdits.dragLayer && processor.audioIsRunning();
    // Fold shapes form a ring as long as the fold bank. An empty or one-entry bank gives 1, which
    // keeps the modulus below from being 0.
    const int ring = curve.foldBank.size() < 2 ? 1 : (int) curve.foldBank.size();

    for (int slot = 0; slot < processor.pools().segmentPool().slotCount(); ++slot)
    {
        const auto uid = SlotPools::nodeClaimUid (processor.pools().segmentPool().keyOf (slot), stage, layer);
        if (uid == 0)
            continue;
        const int index = curve.nodeIndexOfUid (uid);
        if (index < 0 || index >= (int) curve.nodes.size() - 1)
            continue;

        const auto values = segmentLaneValues (curve.nodes[(size_t) index]);
        for (int lane = 0; lane < std::min (processor.pools().segmentPool().laneCount(), pool::segmentLaneCount);
             ++lane)
        {
            const float value = values[(size_t) lane];
            if (!std::isfinite (value))
                continue;
            auto* parameter = processor.pools().segmentPool().laneParameter (slot, lane);
            if (segmentMotion && lane != ctrlXLane && lane != ctrlYLane && parameter != nullptr)
            {
                const float before = parameter->getValue();
                const float after = normalisedFromPlain (*parameter, value);
                // Compared in normalised units, so the threshold means the same for lanes with
                // different plain ranges.
                if (std::abs (before - after) > 1.0e-6f)
                {
                    const float g = parameter->convertFrom0to1 (before);
                    const float d = parameter->convertFrom0to1 (after);
                    // Slots at or beyond `segmentSlots` have no unwrapping and are recorded like
                    // the other lanes.
                    if (lane == foldShapeLane && slot < CurveEditState::segmentSlots)
                    {
                        const auto m = (float) ring;
                        // Takes the shorter way round the ring. With 5 shapes, a step from 4 to 0
                        // gives -4, which is below -2.5 and becomes +1, so the motion runs from 4
                        // to 5 instead of back across all shapes.
                        float t = std::fmod (d - g, m);
                        if (t > m * 0.5f)
                            t -= m;
                        if (t < -m * 0.5f)
                            t += m;
                        float& accumulator = curveEdits.unwrap[(size_t) slot];
                        const float old = std::isnan (accumulator) ? g : accumulator;
                        // Steps add up over the drag, so after that 4 to 5, a further step from 0
                        // to 1 is recorded as 5 to 6. The wrapped pair `g`, `d` is recorded beside
                        // it.
                        accumulator = old + t;
                        processor.motion().recordMotion (
                            { stage, layer, MotionPoint::segmentKind, lane, uid, old, accumulator, g, d });
                    }
                    else
                        processor.motion().recordMotion (
                            { stage, layer, MotionPoint::segmentKind, lane, uid, g, d, g, d });
                }
            }
            pushLane (processor.pools().segmentPool(), slot, lane, value, incremental);
        }
    }
}

std::array<float, pool::segmentLaneCount> StageModel::segmentLaneValues (const model::CurveNode& node) noexcept
{
    // Ctrl X and Ctrl Y carry a pad axis only while the slot is bound to one; they are not pushed.
    constexpr float none = std::numeric_limits<float>::quiet_NaN();
    return { node.bendS,      node.bendEL,    node.foldCount, node.foldShape, node.foldSpan,
             node.foldHeight, node.foldTaper, none,           none,           node.foldNodeTaper };
}

void StageModel::pushLane (pool::SlotPool& slotPool, int slot, int lane, float value, bool incremental)
{
    if (!std::isfinite (value))
        return;
    float& last = slotPool.lastValue (slot, lane);
    // The comparison must come before `last` is overwritten.
    const bool equal = sameBits (last, value);
    last = value;
    if (incremental && equal)
        return;
    // `last` already holds the value here, so after a skipped restore a later incremental push
    // writes this lane only once the curve's value differs from it.
    if (curveEdits.restoring && hostHoldsSlot (slotPool, slot))
        return;
    slotPool.pushValue (slot, lane, value);
}

//==============================================================================
// Over-slope and layer links

void StageModel::pushOverSlope (int stage)
{
    if (stage < 0 || stage >= numStages)
        return;
    auto& state = curveEdits.stages[(size_t) stage];
    if (state.overSlopeManual || !services.hasOverSlope (stage))
        return;
    auto* parameter = processor.parameters().getParameter (stagePrefixString (stage) + "overSlope");
    if (parameter == nullptr)
        return;

    float a = curveForEdit (stage, layerA).lastNodeSlope();
    // A negative slope means the curve supplies none. The default is then written once, and only
    // if the previous value came from the curve; after that the flag is off and later edits leave
    // the parameter alone.
    if (a < 0.0f)
    {
        if (!state.overSlopeFromCurve)
            return;
        a = parameter->convertFrom0to1 (parameter->getDefaultValue());
        state.overSlopeFromCurve = false;
    }
    else
        state.overSlopeFromCurve = true;

    // Compares against the value including writes still queued, so a deferred write is not sent
    // twice. The tolerance absorbs rounding between plain and normalised units.
    if (std::abs (parameter->convertFrom0to1 (valueAfterDeferredWrites (*parameter)) - a) > overSlopeTolerance)
        setValueNotifyingHostOrDefer (*parameter, parameter->convertTo0to1 (a));
}

void StageModel::setOverSlopeManual (int stage, bool manual)
{
    if (stage < 0 || stage >= numStages)
        return;
    auto& state = curveEdits.stages[(size_t) stage];
    state.overSlopeManual = manual;
    // Manual mode forgets that the value came from the curve. On the return to automatic, a curve
    // with a slope writes it at once, while one without leaves the manual value standing.
    if (manual)
        state.overSlopeFromCurve = false;
    else
        pushOverSlope (stage);
}

void StageModel::setNodeLayerLink (int stage, int nodeIndex, bool link, int layer)
{
    if (!validStageLayer (stage, layer))
        return;
    // `commitCurveEdit` takes the same lock again while this one is held, so `EditLock` has to
    // allow nesting on one thread.
    const ShaperAudioProcessor::EditLock lock (processor);
    auto& record = processor.stageArea().stage (stage);
    auto& curve = record.layers[(size_t) layer];
    auto& other = record.layers[(size_t) (1 - layer)];
    const int n = (int) curve.nodes.size();
    if (nodeIndex < 0 || nodeIndex >= n)
        return;

    if (link)
    {
        const auto node = curve.nodes[(size_t) nodeIndex];
        // End nodes pair with end nodes: first with first, last with last. An inner node gets a
        // new partner inserted at its own position.
        int partner = 0;
        if (nodeIndex == n - 1)
            partner = (int) other.nodes.size() - 1;
        else if (nodeIndex > 0)
            partner = other.insertNode (node.x, node.y);
        if (partner < 0)
            return;
        // One above the highest id in either layer, so it matches no existing link: with maxima 4
        // and 6 the new id is 7.
        const int id = 1 + std::max (curve.maxNodeLink(), other.maxNodeLink());
        curve.setNodeLink (nodeIndex, id);
        other.setNodeLink (partner, id);
        // Copied after the id is set, so the partner receives the link along with the node's
        // shape.
        auto copy = curve.nodes[(size_t) nodeIndex];
        other.replaceNodeClamped (partner, copy);
    }
    else
    {
        // The old id must be read before it is cleared, as it is the only way to find the partner.
        const int old = curve.nodes[(size_t) nodeIndex].link;
        curve.setNodeLink (nodeIndex, 0);
        const int partner = old != 0 ? other.nodeWithLink (old) : -1;
        if (partner >= 0)
            other.setNodeLink (partner, 0);
    }

    commitCurveEdit (stage, layer, -1.0f);
}

// Call this while the node still exists in its own layer, since its link id leads to the partner.
// It neither locks nor commits.
void StageModel::removeLinkedPartnerNode (int stage, int layer, int nodeIndex)
{
    if (!validStageLayer (stage, layer))
        return;
    auto& record = processor.stageArea().stage (stage);
    const auto& curve = record.layers[(size_t) layer];
    if (nodeIndex < 0 || nodeIndex >= (int) curve.nodes.size() || curve.nodes[(size_t) nodeIndex].link == 0)
        return;
    auto& other = record.layers[(size_t) (1 - layer)];
    const int partner = other.nodeWithLink (curve.nodes[(size_t) nodeIndex].link);
    // The partner's end nodes stay: in a layer of 5 nodes only 1 to 3 can be removed.
    if (partner > 0 && partner < (int) other.nodes.size() - 1)
        other.removeNode (partner);
}

// x and y must stay the first two entries, because `pushNodeSlotLanes` treats lanes 0 and 1 as
// positions when it records motion.
std::array<float, pool::nodeLaneCount> StageModel::nodeLaneValues (const model::CurveNode& node) noexcept
{
    // The node pool's lanes in their order; positions map from -1..1 onto the lane's 0..1.
    return { (node.x + 1.0f) * 0.5f,
             (node.y + 1.0f) * 0.5f,
             node.smooth,
             node.hardness,
             node.tilt,
             (float) node.bypass,
             node.skew,
             node.squeeze };
}

} // namespace shaper
