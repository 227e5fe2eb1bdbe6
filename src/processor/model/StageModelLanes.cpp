// The stage model's lane sync: the way back from the host lanes of the "node" and "seg" pools into
// the claimed nodes and segments, run by the engine model synchronisation, and the recency of the
// rendered-block stamps that tells a host-held lane. Each synchronisation step has a message half
// (the edit targets; the pool's last-value table is brought up to date so the next push does not
// echo the host) and an audio half (the audio side's curve copies and their rebake marks; it leaves
// the message side's last-value table alone and replays recorded motions).

#include "processor/model/StageModel.h"

#include "processor/CurveLayers.h"
#include "processor/ShaperAudioProcessor.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace shaper
{

namespace
{
    // Differences up to this size count as equal, so the rounding of a value mapped onto 0..1 and
    // back is not taken for a host edit.
    constexpr float laneTolerance = 1.0e-6f;
    constexpr float gravitySnapBelow = 0.02f;
    // Lanes within 0.01 of the middle are pulled to exactly 0.5, which lets applyNodeLanes test
    // for neutral skew and squeeze with ==.
    constexpr float centreSnap = 0.01f;
    constexpr float bendSnapBelow = 0.02f;

    // The order is the lane index in the node pool and in the motion recorder, and it has to match
    // the values array that applyNodeLanes writes to the last-value table.
    enum NodeLane
    {
        laneX,
        laneY,
        laneGravity,
        laneHardness,
        laneTilt,
        laneBypass,
        laneSkew,
        laneSqueeze
    };

    // Same rule for the segment pool. laneNodeTaper stays last because applySegmentLanes reads it
    // only when the pool has that many lanes.
    enum SegmentLane
    {
        laneBendX,
        laneBendY,
        laneFold,
        laneFoldShape,
        laneFoldSpan,
        laneFoldHeight,
        laneFoldTaper,
        laneCtrlX,
        laneCtrlY,
        laneNodeTaper
    };

    // Sorting record of collectClaims: ordered by index, and only the slot is handed out.
    struct ClaimedNode
    {
        int slot = 0;
        int index = 0;
        std::uint32_t uid = 0;
    };

    // 0.508 becomes 0.5 while 0.52 stays. NaN fails the comparison and comes back unchanged, so a
    // missing lane still reads as missing.
    float centred (float value) noexcept
    {
        return std::abs (value - 0.5f) <= centreSnap ? 0.5f : value;
    }

    // Clamps first, then flattens small bends: 1.3 gives 1, -0.015 gives 0. NaN passes through
    // both steps, so the caller has to test for finite.
    float bend (float value) noexcept
    {
        const float clamped = std::clamp (value, -1.0f, 1.0f);
        return std::abs (clamped) < bendSnapBelow ? 0.0f : clamped;
    }

    /** A lane's plain value, read from the parameter itself: the host's write reaches it before
        any listener runs, while the tree's raw float is updated by a listener that may come after
        the pool's, which has already asked for the synchronisation that reads it. */
    float laneValue (const pool::SlotPool& slotPool, int slot, int lane) noexcept
    {
        if (const auto* parameter = slotPool.laneParameter (slot, lane))
            return parameter->convertFrom0to1 (parameter->getValue());
        // Without a parameter object the raw value is the fallback, and with neither the result is
        // NaN, which the callers treat as "this lane says nothing".
        const auto* raw = slotPool.rawValue (slot, lane);
        return raw != nullptr ? raw->load (std::memory_order_relaxed) : std::numeric_limits<float>::quiet_NaN();
    }

    // The lane value goes first: a non-finite a means no difference, so an absent lane never
    // triggers a write.
    bool differs (float a, float b) noexcept
    {
        return std::isfinite (a) && std::abs (a - b) > laneTolerance;
    }
} // namespace

//==============================================================================
// Block stamps

bool StageModel::stampIsRecent (bool flag, std::uint32_t stamp) const noexcept
{
    // The stamp alone cannot tell "never set" from a real block number, so the flag decides first.
    if (!flag)
        return false;
    // A rate not yet known counts as 48000 and the block size as at least 1, which keeps the
    // division below defined before playback is prepared.
    const double rate = processor.getSampleRate() > 0.0 ? processor.getSampleRate() : 48000.0;
    // At 48000 Hz and 512 samples this is ceil (96000 / 512) = ceil (187.5) = 188 blocks.
    const auto window = (std::uint32_t) std::ceil (2.0 * rate / (double) std::max (processor.getBlockSize(), 1));
    // Unsigned subtraction keeps the age right when the counter wraps: stamp 0xFFFFFFFE and
    // counter 3 give an age of 5. A stamp ahead of the counter gives a huge age and so counts as
    // old.
    return services.audioBlockCount() - stamp < window;
}

bool StageModel::slotStampIsRecent (const pool::SlotPool& slotPool, int slot) const noexcept
{
    return stampIsRecent (slotPool.isTouched (slot), (std::uint32_t) slotPool.touchTimeOf (slot));
}

bool StageModel::hostHoldsSlot (const pool::SlotPool& slotPool, int slot) const noexcept
{
    return slotStampIsRecent (slotPool, slot);
}

//==============================================================================
// Claims and the lane loops

float StageModel::foldShapeInRing (float value, int ringSize) noexcept
{
    // At least 1, because fmod by zero would give NaN.
    const auto m = (float) std::max (1, ringSize);
    // fmod keeps the sign of the value, hence the correction after it: in a ring of 4, 4.25 gives
    // 0.25 and -0.5 gives 3.5. NaN stays NaN for the caller's finite test.
    const float wrapped = std::fmod (value, m);
    return wrapped < 0.0f ? wrapped + m : wrapped;
}

int StageModel::collectClaims (const pool::SlotPool& slotPool, int stage, int layer, const model::CurveModel& curve,
                               bool onlyHostHeld, bool needSegment,
                               std::array<int, pool::maxSlots>& slots) const noexcept
{
    // Fixed-size storage on the stack, since the audio thread runs this too and must not allocate.
    std::array<ClaimedNode, pool::maxSlots> found{};
    int count = 0;
    const int n = (int) curve.nodes.size();
    for (int slot = 0; slot < slotPool.slotCount(); ++slot)
    {
        // A uid of 0 means that the slot's key claims no node of this stage and layer.
        const auto uid = SlotPools::nodeClaimUid (slotPool.keyOf (slot), stage, layer);
        if (uid == 0)
            continue;
        if (onlyHostHeld && !hostHoldsSlot (slotPool, slot))
            continue;
        // A claim can name a node this curve does not hold, which gives a negative index. Segment
        // i runs from node i to node i + 1, so with needSegment the last node drops out: of 5
        // nodes, 0 to 3 qualify.
        const int index = curve.nodeIndexOfUid (uid);
        if (index < 0 || (needSegment && index >= n - 1))
            continue;
        // Insertion by node index; equal indices keep their slot order.
        int at = count;
        // With indices 1 and 4 already placed, a new 2 shifts the 4 up and lands between them. The
        // strict > is what leaves equal indices in slot order.
        while (at > 0 && found[(size_t) at - 1].index > index)
        {
            found[(size_t) at] = found[(size_t) at - 1];
            --at;
        }
        found[(size_t) at] = { slot, index, uid };
        ++count;
    }
    // Entries past the returned count are left as the caller had them.
    for (int i = 0; i < count; ++i)
        slots[(size_t) i] = found[(size_t) i].slot;
    return count;
}

bool StageModel::shouldApplyLanes (int stage, bool engineSide) const noexcept
{
    if (stage < 0 || stage >= numStages)
        return false;
    // The audio half depends on the exact-curve answer alone; the saved frames and grid tests
    // below belong to the message half.
    if (engineSide)
        return processor.frames().playsExactCurve (stage);
    // A stage with saved frames takes lanes on its ghost or on a whole cell.
    if (!processor.stageArea().stage (stage).layers[layerA].hasFrames() ||
        processor.frames().gridCellWeight (stage) >= 1.0f)
        return true;
    // Reached only by a stage with saved frames whose grid cell weight is below 1.
    return services.onWholeCell (stage);
}

bool StageModel::applyNodeLanes (int stage, int layer, model::CurveModel& curve, bool updateLastValues,
                                 bool onlyHostHeld, bool& moved, bool replayMotions)
{
    auto& nodePool = processor.pools().nodePool();
    std::array<int, pool::maxSlots> slots{};
    const int count = collectClaims (nodePool, stage, layer, curve, onlyHostHeld, false, slots);
    // A pass restricted to host-held slots never replays, so there the lanes win over a recorded
    // motion.
    const bool replay = replayMotions && !onlyHostHeld && processor.motion().motionInFlight (stage);
    bool changed = false;

    for (int k = 0; k < count; ++k)
    {
        const int slot = slots[(size_t) k];
        // The node is looked up again by uid for each slot, because moving an earlier node can
        // renumber the ones still to come.
        const auto uid = (std::uint32_t) nodePool.keyOf (slot) & model::CurveModel::maxNodeUid;
        int g = curve.nodeIndexOfUid (uid);
        if (g < 0)
            continue;

        // Position. A hand move of the node reaches its lanes at once; while its recorded path
        // replays, the node follows the path instead of jumping to where the lanes already are.
        const float h = laneValue (nodePool, slot, laneX);
        const float i = laneValue (nodePool, slot, laneY);
        // NaN stands for "no motion value" and makes the lane, then the node's own position, take
        // over below.
        const float none = std::numeric_limits<float>::quiet_NaN();
        const float mx =
            replay ? processor.motion().nodeMotionValue (stage, layer, uid, laneX, none, false, nullptr) : none;
        const float my =
            replay ? processor.motion().nodeMotionValue (stage, layer, uid, laneY, none, false, nullptr) : none;
        {
            const auto& node = curve.nodes[(size_t) g];
            // Lanes are compared in their 0..1 units with the tolerance, motions in the node's
            // -1..1 units and exactly, so even a tiny step along a recorded path is followed.
            if (differs (h, (node.x + 1.0f) * 0.5f) || differs (i, (node.y + 1.0f) * 0.5f) ||
                (std::isfinite (mx) && mx != node.x) || (std::isfinite (my) && my != node.y))
            {
                // The motion comes first, then the lane, then the present position. A lane of 0.75
                // means x = 0.5; an axis with neither source stays where it is while the other one
                // moves.
                const float x = std::isfinite (mx) ? mx : std::isfinite (h) ? 2.0f * h - 1.0f : node.x;
                const float y = std::isfinite (my) ? my : std::isfinite (i) ? 2.0f * i - 1.0f : node.y;
                const float oldX = node.x, oldY = node.y;
                // The move may give the node a new index, and everything below works through g, so
                // g has to follow. A negative result leaves it as it was.
                const int movedTo = curve.moveNode (g, x, y);
                if (movedTo >= 0)
                    g = movedTo;
                const auto& after = curve.nodes[(size_t) g];
                // Judged by where the node ended up, not by what was asked for, so a request that
                // leaves it in place raises no change mark.
                if (after.x != oldX || after.y != oldY)
                {
                    changed = true;
                    moved = true;
                }
            }
        }

        // Shaping fields, each only where it applies.
        const int n = (int) curve.nodes.size();
        // Uses the index after the move. The two end nodes take position and tilt only; gravity,
        // hardness, skew, squeeze and bypass need a neighbour on both sides.
        const bool interior = g > 0 && g < n - 1;
        const float gravity = laneValue (nodePool, slot, laneGravity);
        const float hardness = centred (laneValue (nodePool, slot, laneHardness));
        const float tilt = centred (laneValue (nodePool, slot, laneTilt));
        const float bypassLane = laneValue (nodePool, slot, laneBypass);
        const float skew = centred (laneValue (nodePool, slot, laneSkew));
        const float squeeze = centred (laneValue (nodePool, slot, laneSqueeze));
        const auto& node = curve.nodes[(size_t) g];
        // A shortcut: when lanes and node all sit at exactly 0.5 there is nothing to write for
        // either field.
        const bool skewSqueezeNeutral = skew == 0.5f && squeeze == 0.5f && node.skew == 0.5f && node.squeeze == 0.5f;

        bool wrote = false;
        if (interior && std::isfinite (gravity))
        {
            // A gravity lane of 0.015 becomes exactly 0, and the snapped value is also the one
            // compared, so a node already at 0 is not written again.
            const float v = std::clamp (gravity < gravitySnapBelow ? 0.0f : gravity, 0.0f, 1.0f);
            if (differs (v, node.smooth))
                wrote = curve.setNodeSmoothFollow (g, v) || wrote;
        }
        // The setter stands left of the || here and in the lines below; the other way round, an
        // earlier write would short-circuit the call and lose this field.
        if (interior && differs (hardness, curve.nodes[(size_t) g].hardness))
            wrote = curve.setNodeHardnessFollow (g, std::clamp (hardness, 0.0f, 1.0f)) || wrote;
        // No interior test: end nodes have a tilt too. A NaN lane is turned away by differs before
        // it could reach the clamp.
        if (differs (tilt, curve.nodes[(size_t) g].tilt))
            wrote = curve.setNodeTiltFollow (g, std::clamp (tilt, 0.0f, 1.0f)) || wrote;
        if (interior)
        {
            if (!skewSqueezeNeutral)
            {
                if (differs (skew, curve.nodes[(size_t) g].skew))
                    wrote = curve.setNodeSkewFollow (g, std::clamp (skew, 0.0f, 1.0f)) || wrote;
                if (differs (squeeze, curve.nodes[(size_t) g].squeeze))
                    wrote = curve.setNodeSqueezeFollow (g, std::clamp (squeeze, 0.0f, 1.0f)) || wrote;
            }
            // lround has no defined result for NaN, so the finite test must come first. The lane
            // is then rounded to one of three choices: 1.4 gives 1, and anything above 2 gives 2.
            if (std::isfinite (bypassLane))
            {
                const int bypassChoice = std::clamp ((int) std::lround (bypassLane), 0, 2);
                if (bypassChoice != (int) curve.nodes[(size_t) g].bypass)
                    wrote = curve.setNodeBypassFollow (g, bypassChoice) || wrote;
            }
        }
        // The node's state is refreshed once, after the last setter, instead of once per field.
        // moved is raised for shaping changes as well, because the callers mark the curve for
        // rebaking by it.
        if (wrote)
        {
            curve.refreshNodeState (g);
            curve.dirty = true;
            changed = true;
            moved = true;
        }

        if (updateLastValues)
        {
            // Read back from the node after the edits, so the table holds the snapped and clamped
            // values: a gravity lane at 0.01 is recorded as 0. This runs for unchanged nodes too.
            const auto& now = curve.nodes[(size_t) g];
            const std::array<float, pool::nodeLaneCount> values{ (now.x + 1.0f) * 0.5f,
                                                                 (now.y + 1.0f) * 0.5f,
                                                                 now.smooth,
                                                                 now.hardness,
                                                                 now.tilt,
                                                                 (float) now.bypass,
                                                                 now.skew,
                                                                 now.squeeze };
            for (int lane = 0; lane < std::min (nodePool.laneCount(), pool::nodeLaneCount); ++lane)
                nodePool.lastValue (slot, lane) = values[(size_t) lane];
        }
    }

    // Recorded even when no slot claims a node of this layer.
    if (updateLastValues)
        curveEdits.stages[(size_t) stage].lastPushedCount[(size_t) layer] = (float) curve.nodes.size();
    return changed;
}

bool StageModel::applySegmentLanes (int stage, int layer, model::CurveModel& curve, bool updateLastValues,
                                    bool onlyHostHeld, bool gate, bool applyPadAxes, bool replayMotions)
{
    auto& segmentPool = processor.pools().segmentPool();
    std::array<int, pool::maxSlots> slots{};
    const int count = collectClaims (segmentPool, stage, layer, curve, onlyHostHeld, true, slots);
    // A bank with fewer than two shapes counts as a ring of one, so the shape lane always wraps
    // into a valid range.
    const int ring = curve.foldBank.size() < 2 ? 1 : (int) curve.foldBank.size();
    // The pool may have fewer lanes than the table knows; this count limits the node taper read
    // and the last-value writes.
    const int lanes = std::min (segmentPool.laneCount(), pool::segmentLaneCount);
    const bool replay = replayMotions && !onlyHostHeld && processor.motion().motionInFlight (stage);
    bool changed = false;

    for (int k = 0; k < count; ++k)
    {
        const int slot = slots[(size_t) k];
        const auto uid = (std::uint32_t) segmentPool.keyOf (slot) & model::CurveModel::maxNodeUid;
        // The segment is named by the uid of its left node, so the last node has none to offer.
        const int s = curve.nodeIndexOfUid (uid);
        if (s < 0 || s >= (int) curve.nodes.size() - 1)
            continue;

        // A binding caught while it is being rewritten leaves the slot for the next pass. Only the
        // message side sets the bound controls; the audio side just needs to know that the bend
        // lanes of a custom segment are not its bends.
        const bool hasBinding = slot < PadSystem::laneBindingCount;
        // A slot beyond the bound ones keeps this default-constructed snapshot, and the custom
        // test below reads it as it stands.
        PadSystem::LaneBindingSnapshot binding;
        if (hasBinding)
        {
            if (applyPadAxes)
                binding = processor.pads().snapshotLaneBinding (slot);
            else
                PadSystem::copyLaneBinding (processor.pads().laneBinding (slot), binding);
            if (!binding.valid)
                continue;
        }

        // The raw lane value is handed to the motion lookup as its input during a replay and is
        // used directly otherwise.
        const auto value = [&] (int lane)
        {
            const float raw = laneValue (segmentPool, slot, lane);
            return replay ? processor.motion().segmentMotionValue (stage, layer, lane, uid, raw, false) : raw;
        };
        // For a custom segment the two bend lanes drive the bound pad controls, and only when both
        // applyPadAxes and gate allow it. Otherwise they are ignored, while the fold lanes below
        // still apply.
        if (binding.custom)
        {
            if (applyPadAxes && gate)
                changed = processor.pads().applyLanesToBinding (slot, curve, binding) || changed;
        }
        else
        {
            const auto& node = curve.nodes[(size_t) s];
            const float bx = bend (value (laneBendX));
            const float by = bend (value (laneBendY));
            // The bends are set as a pair, so one unreadable lane leaves both as they are.
            if (std::isfinite (bx) && std::isfinite (by) && (differs (bx, node.bendS) || differs (by, node.bendEL)))
            {
                curve.setSegmentBendFollow (s, bx, by);
                changed = true;
            }
        }

        const float fold = value (laneFold);
        // Wrapped before the comparison: in a ring of 3, a lane at 3.0 equals a stored shape of 0
        // and causes no write.
        const float shape = foldShapeInRing (value (laneFoldShape), ring);
        if (std::isfinite (fold) && std::isfinite (shape) &&
            (differs (fold, curve.nodes[(size_t) s].foldCount) || differs (shape, curve.nodes[(size_t) s].foldShape)))
            changed = curve.setSegmentFoldShapeFollow (s, shape, fold) || changed;

        const float span = value (laneFoldSpan);
        if (differs (span, curve.nodes[(size_t) s].foldSpan))
            changed = curve.setSegmentFoldSpanFollow (s, span) || changed;

        // One setter takes both values, so a change in either sends both, and a missing one blocks
        // the pair.
        const float height = value (laneFoldHeight);
        const float taper = value (laneFoldTaper);
        if (std::isfinite (height) && std::isfinite (taper) &&
            (differs (height, curve.nodes[(size_t) s].foldHeight) ||
             differs (taper, curve.nodes[(size_t) s].foldTaper)))
            changed = curve.setSegmentFoldHeightTaperFollow (s, height, taper) || changed;

        if (lanes > laneNodeTaper)
        {
            const float nodeTaper = value (laneNodeTaper);
            if (differs (nodeTaper, curve.nodes[(size_t) s].foldNodeTaper))
                changed = curve.setSegmentNodeTaperFollow (s, nodeTaper) || changed;
        }

        if (updateLastValues)
        {
            // A slot with a binding reports its values through the pads, since its bend and
            // control lanes can stand for pad controls. Lanes without a meaning there are NaN and
            // keep their previous table entry.
            const auto values = hasBinding ? processor.pads().readSlotLaneValues (slot, stage, layer, curve, s)
                                           : segmentLaneValues (curve.nodes[(size_t) s]);
            for (int lane = 0; lane < lanes; ++lane)
                if (std::isfinite (values[(size_t) lane]))
                    segmentPool.lastValue (slot, lane) = values[(size_t) lane];
        }
    }
    return changed;
}

//==============================================================================
// The synchronisation's steps

void StageModel::noteLaneEdit (int stage)
{
    auto& state = curveEdits.stages[(size_t) stage];
    // With saved frames but no ghost yet, the edit asks for a ghost to be captured.
    if (state.ghost == nullptr && processor.stageArea().stage (stage).layers[layerA].hasFrames())
        state.ghostCaptureRequest = true;
    // The revision stands still while morph blending is active.
    if (!processor.morph().morphBlendingActive() && state.ghost != nullptr)
        ++state.ghostRevision;
}

bool StageModel::syncStageNodeLanes (int stage, bool mayEdit, std::uint32_t& changeMask)
{
    if (!shouldApplyLanes (stage, false))
        return false;

    auto& record = processor.stageArea().stage (stage);
    // This can be the stage's ghost instead of the layer itself; layer B below is always edited
    // directly.
    auto& curveA = curveForEdit (stage, layerA);
    bool any = false;
    bool moved = false;
    any = applyNodeLanes (stage, layerA, curveA, true, false, moved, false) || any;
    if (moved)
    {
        // Two bits per stage, layer A on the even one and layer B on the odd one: stage 3 uses
        // bits 6 and 7.
        changeMask |= 1u << (stage * 2);
        record.curveDirty[layerA] = true;
    }

    // Asks about any stage, not just this one, so layer B keeps following its lanes here while
    // another stage has its layers split.
    if (anyStageUsesChanInd())
    {
        auto& curveB = record.layers[layerB];
        bool movedB = false;
        any = applyNodeLanes (stage, layerB, curveB, true, false, movedB, false) || any;
        // Has to come after both lane passes: a linked layer-B node then ends with layer A's
        // values, whatever its own lanes said.
        const bool mirrored = mirrorLinkedNodes (curveA, curveB);
        if (movedB || mirrored)
        {
            changeMask |= 1u << (stage * 2 + 1);
            record.curveDirty[layerB] = true;
        }
        any = any || mirrored;
        // Mode 0 forces the push instead of sending it incrementally.
        if (mirrored && mayEdit)
            pushNodeCounts (stage, 0);
    }

    if (any)
        noteLaneEdit (stage);
    return any;
}

bool StageModel::syncAudioNodeLanes (int stage, std::uint32_t& changeMask) noexcept
{
    if (!shouldApplyLanes (stage, true))
        return false;

    auto& audio = processor.stageArea().stage (stage).audio;
    auto& curveA = audio.audioModels[layerA];
    bool any = false;
    bool moved = false;
    // No last-value update, since that table belongs to the message thread, but with replay of
    // recorded motions.
    any = applyNodeLanes (stage, layerA, curveA, false, false, moved, true) || any;
    if (moved)
    {
        changeMask |= 1u << (stage * 2);
        audio.rebakeRequested[layerA] = 1;
    }

    if (anyStageUsesChanInd())
    {
        auto& curveB = audio.audioModels[layerB];
        bool movedB = false;
        any = applyNodeLanes (stage, layerB, curveB, false, false, movedB, true) || any;
        // Mirrors within the audio copies only; node counts are pushed to the host by the message
        // half alone.
        const bool mirrored = mirrorLinkedNodes (curveA, curveB);
        if (movedB || mirrored)
        {
            changeMask |= 1u << (stage * 2 + 1);
            audio.rebakeRequested[layerB] = 1;
        }
        any = any || mirrored;
    }
    return any;
}

bool StageModel::syncStageSegmentLanes (int stage, std::uint32_t& changeMask)
{
    const bool should = shouldApplyLanes (stage, false);
    auto& record = processor.stageArea().stage (stage);
    bool any = false;

    // The test of should comes first, so a refused layer A has neither its curve nor its
    // last-value entries touched.
    if (should && applySegmentLanes (stage, layerA, curveForEdit (stage, layerA), true, false, true, true, false))
    {
        any = true;
        changeMask |= 1u << (stage * 2);
        record.curveDirty[layerA] = true;
        noteLaneEdit (stage);
    }

    // Layer B takes its lanes whether or not layer A may; the pad axes follow layer A's answer.
    if (anyStageUsesChanInd() &&
        applySegmentLanes (stage, layerB, record.layers[layerB], true, false, should, should, false))
    {
        any = true;
        changeMask |= 1u << (stage * 2 + 1);
        record.curveDirty[layerB] = true;
    }
    return any;
}

bool StageModel::syncAudioSegmentLanes (int stage, std::uint32_t& changeMask) noexcept
{
    // Kept instead of returning early, because layer B is handled below even when layer A may not
    // take its lanes.
    const bool should = shouldApplyLanes (stage, true);
    auto& audio = processor.stageArea().stage (stage).audio;
    bool any = false;

    if (should && applySegmentLanes (stage, layerA, audio.audioModels[layerA], false, false, true, false, true))
    {
        any = true;
        changeMask |= 1u << (stage * 2);
        audio.rebakeRequested[layerA] = 1;
    }

    // With applyPadAxes false the gate argument has no effect here: the audio side leaves the pad
    // controls alone in either case.
    if (anyStageUsesChanInd() &&
        applySegmentLanes (stage, layerB, audio.audioModels[layerB], false, false, should, false, true))
    {
        any = true;
        changeMask |= 1u << (stage * 2 + 1);
        audio.rebakeRequested[layerB] = 1;
    }
    return any;
}

} // namespace shaper
