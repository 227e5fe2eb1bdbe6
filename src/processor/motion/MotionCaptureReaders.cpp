/*
 * Translates hand moves into recorded motion points and answers what value a node, segment, live
 * control or EQ node has while its motion replays. The record functions bring each kind of move to
 * the scale it replays on, then pass it to the nine-argument recordMotion, with the plain values
 * alongside except for nodes. The audio readers look for a replaying slot first, then for the
 * first point still queued in the stage's ring, and otherwise give back the caller's own value.
 * They also end motions: a slot is dropped once the reader finds that the underlying lane or value
 * has taken over. Message-side readers use the separate message slots, and motionValue picks the
 * side by the calling thread.
 */
#include "processor/motion/MotionCapture.h"

#include "curve/CurveModel.h"
#include "params/SlotPool.h"
#include "processor/CurveEditState.h"
#include "processor/LiveControlTable.h"
#include "processor/pools/SlotPools.h"

#include <algorithm>
#include <cmath>

namespace shaper
{

namespace
{
    constexpr int eqFrequencyField = 1;
    constexpr int eqQField = 2;
    // Fills the EQ kind range exactly: eqKind gives 253 for node 0 and 190 for node 63, so a
    // higher node would run into kinds below lowestEqKind.
    constexpr int eqNodeCount = 64;

    // Guards the per-stage arrays, whose accessors cast the index to size_t unchecked, so a
    // negative stage would become a huge index.
    bool isStageLayer (int stage, int layer) noexcept
    {
        return stage >= 0 && stage < numStages && (layer == 0 || layer == 1);
    }

    float eqLog (float value) noexcept
    {
        // The floor keeps zero and negative values out of the logarithm; they come out as about
        // -19.9 instead of minus infinity or NaN.
        return std::log2 (std::max (value, 1.0e-6f));
    }

    // Mapping a value from 0..1 to -1..1 and back can round, so the lane and its target are
    // compared with a small margin rather than for equality.
    constexpr float settleTolerance = 1.0e-6f;
    constexpr int nodeLaneX = 0;
    constexpr int nodeLaneY = 1;

    /** A node lane's plain value from its parameter (NaN without one). */
    float nodeLaneValue (const pool::SlotPool& nodes, int slot, int lane) noexcept
    {
        if (const auto* parameter = nodes.laneParameter (slot, lane))
            return parameter->convertFrom0to1 (parameter->getValue());
        // With neither a parameter nor a raw value the result is NaN, which fails the settle
        // comparison, so the motion's slots are kept.
        const auto* raw = nodes.rawValue (slot, lane);
        return raw != nullptr ? raw->load (std::memory_order_relaxed) : std::nanf ("");
    }
} // namespace

//==============================================================================
// Message thread

bool MotionCapture::padHeldWhileRunning (int stage, int side) noexcept
{
    // clockRunning is false for an offline render, so held hands do not count there.
    return services->handOnCount (stage, side) >= 1 && clockRunning (services->renderingOffline());
}

void MotionCapture::recordMotion (const MotionPoint& point)
{
    // The last point stays readable for the curve-edit views and their tests.
    services->motionPointRecorded (point);
    // A node point's plain values are already the curve's -1..1 coordinates and are replayed
    // directly, with NaN for the raw pair. Other kinds replay oldValue and newValue and carry the
    // plain values as raw ones.
    if (point.kind == MotionPoint::nodeKind)
        recordMotion (point.stage, point.layer, point.kind, point.control, point.uid, point.oldPlain, point.newPlain,
                      std::nanf (""), std::nanf (""));
    else
        recordMotion (point.stage, point.layer, point.kind, point.control, point.uid, point.oldValue, point.newValue,
                      point.oldPlain, point.newPlain);
}

void MotionCapture::recordNodeMotion (int stage, int layer, std::uint32_t uid, int axis, float oldValue, float newValue)
{
    // Node lanes carry 0..1; the curve's coordinates are -1..1.
    recordMotion (stage, layer, nodeKind, axis, uid, oldValue * 2.0f - 1.0f, newValue * 2.0f - 1.0f, std::nanf (""),
                  std::nanf (""));
}

void MotionCapture::recordSegmentMotion (int stage, int layer, std::uint32_t uid, int lane, float oldValue,
                                         float newValue)
{
    recordMotion (stage, layer, segmentKind, lane, uid, oldValue, newValue, oldValue, newValue);
}

void MotionCapture::recordEqNodeMotion (int side, int node, int field, float oldValue, float newValue)
{
    if (side < 0 || side >= 2 * numStages || node < 0 || node >= eqNodeCount || field < 0 || field > 255)
        return;
    // Counts each move that passes the range check, even if recordMotion then returns false
    // because the ring is full or the clock unknown.
    ++eqMotions;
    // Sides 0-11 are layer 0 and 12-23 layer 1 of the same stages: side 15 is stage 3, layer 1.
    // motionValueOf must split the side the same way to find the motion again.
    const int stage = side % numStages;
    const int layer = side >= numStages ? 1 : 0;
    // Frequency and Q move on a log scale so that a drag replays evenly across octaves.
    const bool logScale = field == eqFrequencyField || field == eqQField;
    // EQ nodes have no uid, so 0 is stored and the kind and field alone identify the motion. On
    // the log scale, halfway from 1000 to 4000 is 2000, not 2500.
    recordMotion (stage, layer, eqKind (node), field, 0, logScale ? eqLog (oldValue) : oldValue,
                  logScale ? eqLog (newValue) : newValue, oldValue, newValue);
}

bool MotionCapture::advanceMotions (float) noexcept
{
    // The slots replay against the motion clock, not the tick's own step.
    return advanceMotions();
}

float MotionCapture::motionValue (int stage, int layer, int liveSlot, int control, float fallback) noexcept
{
    // The hand-over point: the live controls' glide reaches it from the model sync on the tick and
    // inside the offline engine step, which reads the audio side.
    if (services->onRenderingThread())
        return audioMotionValue (stage, layer, liveSlot, control, fallback);
    return messageMotionValue (stage, layer, liveSlot, control, fallback);
}

float MotionCapture::messageMotionValue (int stage, int layer, int liveSlot, int control, float fallback) noexcept
{
    if (liveSlot < 0 || liveSlot >= LiveControlTable::slotCount || control < 0 || !isStageLayer (stage, layer))
        return fallback;
    // The live slot index serves as the motion's kind, and the uid now in that slot goes along to
    // tell which pad instance is meant.
    return messageValue (stage, layer, liveSlot, control, services->liveSlotUid (stage, layer, liveSlot), fallback);
}

float MotionCapture::audioMotionValue (int stage, int layer, int liveSlot, int control, float fallback) const noexcept
{
    if (liveSlot < 0 || liveSlot >= LiveControlTable::slotCount || control < 0 || !isStageLayer (stage, layer))
        return fallback;
    return audioValue (stage, layer, liveSlot, control, services->liveSlotUid (stage, layer, liveSlot), fallback);
}

float MotionCapture::instanceControlValue (int stage, int layer, std::uint32_t uid, int control)
{
    const float v = services->instanceValue (stage, layer, uid, control);
    // NaN means the instance has no such value, and it is returned as it is rather than used as a
    // fallback.
    if (!std::isfinite (v) || !isStageLayer (stage, layer))
        return v;
    const int n = services->liveSlotOf (stage, layer, uid);
    return n >= 0 ? motionValue (stage, layer, n, control, v) : v;
}

//==============================================================================
// Audio thread

void MotionCapture::consumeMotionEvents (int numSamples, bool offline) noexcept
{
    // Revisions are read afresh for each block and handed to consume, so the replay sees the
    // audio-side curves as they stand before the stages render.
    Revisions revisions{};
    for (int stage = 0; stage < numStages; ++stage)
        for (int layer = 0; layer < 2; ++layer)
            revisions[(size_t) stage][(size_t) layer] = services->audioChainRevision (stage, layer);

    const auto result = consume (numSamples, services->blockSampleRate(), offline, revisions);
    // The engine sync keeps its stage bits, while the EQ refresh shrinks to a single flag for all
    // stages.
    services->motionBlockConsumed (result.engineSync, result.eqRefresh != 0, result.pendingSync);
}

//==============================================================================
// Readers of the node lanes, segment lanes and EQ engines

bool MotionCapture::nodeMotionSettled (int stage, int layer, std::uint32_t uid) noexcept
{
    // True only in the call that drops the slots; a node without any audio slot gives false, so a
    // repeated call does too.
    if (!isStageLayer (stage, layer) || uid == 0)
        return false;
    const int slotX = findAudioSlotOf (stage, layer, nodeKind, 0, uid, true);
    const int slotY = findAudioSlotOf (stage, layer, nodeKind, 1, uid, true);
    if (slotX < 0 && slotY < 0)
        return false;
    // A hand move puts its lanes on each point's target at once; the node has settled only once
    // its replay has arrived there too, or it would jump ahead of its recorded path.
    const auto arrived = [&] (int slot)
    {
        // An axis without a slot counts as arrived, so a move along x alone can settle.
        if (slot < 0)
            return true;
        const auto& s = audioSlot (stage, slot);
        return s.track.queued == 0 && s.value == s.track.endValue;
    };
    if (!arrived (slotX) || !arrived (slotY))
        return false;
    // A point still in the ring has not reached a slot yet, so the motion goes on even when both
    // slots rest on their last point.
    MotionEvent queued;
    if (firstQueued (stage, layer, nodeKind, 0, uid, true, queued) ||
        firstQueued (stage, layer, nodeKind, 1, uid, true, queued))
        return false;

    const int key = SlotPools::nodeClaimKey (stage, layer, uid);
    const auto& nodes = services->nodePool();
    int poolSlot = -1;
    for (int i = 0; i < nodes.slotCount() && poolSlot < 0; ++i)
        if (nodes.keyOf (i) == key)
            poolSlot = i;
    // Without a pool slot there is no lane to compare with, so the replay keeps its hold on the
    // node.
    if (poolSlot < 0)
        return false;

    // The lanes carry 0..1, the motion the curve's -1..1.
    const auto holds = [&] (int slot, int lane)
    {
        if (slot < 0)
            return true;
        const float lanePosition = nodeLaneValue (nodes, poolSlot, lane);
        // Maps the target back to lane scale: a raw target of 0.5 needs the lane at 0.75.
        const float target = (audioSlot (stage, slot).rawTarget + 1.0f) * 0.5f;
        return std::abs (lanePosition - target) <= settleTolerance;
    };
    if (!holds (slotX, nodeLaneX) || !holds (slotY, nodeLaneY))
        return false;
    // Both axes go together, so x and y return to the lanes at the same moment. One index may be
    // -1 here if only one axis moved.
    dropAudioSlot (stage, slotX);
    dropAudioSlot (stage, slotY);
    return true;
}

float MotionCapture::nodeMotionValue (int stage, int layer, std::uint32_t uid, int axis, float fallback, bool cancel,
                                      float* outTarget) noexcept
{
    if (!services->onRenderingThread()) // Thread guard: refused off the rendering thread.
        return fallback;
    if (!isStageLayer (stage, layer) || (axis != 0 && axis != 1))
        return fallback;
    // Must come before the slot lookup, since settling drops slots and would leave an index found
    // earlier stale.
    if (nodeMotionSettled (stage, layer, uid))
        return fallback;
    const int i = findAudioSlotOf (stage, layer, nodeKind, axis, uid, true);
    if (i >= 0)
    {
        if (cancel)
        {
            dropAudioSlot (stage, i);
            return fallback;
        }
        const auto& slot = audioSlot (stage, i);
        // The raw target is reported only at rest on the last point; otherwise outTarget is left
        // untouched, so the caller must set it beforehand.
        if (outTarget != nullptr && slot.track.queued == 0 && slot.value == slot.track.endValue)
            *outTarget = slot.rawTarget;
        return slot.value;
    }
    MotionEvent queued;
    // Until a slot opens, the node stays where the move began instead of jumping to the lane's new
    // position. cancel makes no difference here.
    if (firstQueued (stage, layer, nodeKind, axis, uid, true, queued))
        return queued.oldValue;
    return fallback;
}

float MotionCapture::segmentMotionValue (int stage, int layer, int control, std::uint32_t uid, float fallback,
                                         bool cancel) noexcept
{
    if (!services->onRenderingThread()) // Thread guard: refused off the rendering thread.
        return fallback;
    if (!isStageLayer (stage, layer) || control < 0)
        return fallback;
    MotionEvent queued;
    const bool anyQueued = firstQueued (stage, layer, segmentKind, control, uid, true, queued);
    const int i = findAudioSlotOf (stage, layer, segmentKind, control, uid, true);
    if (i >= 0)
    {
        const auto& slot = audioSlot (stage, i);
        // A lane that moved elsewhere while nothing more is on its way wins over the replay.
        if (cancel || (!anyQueued && slot.rawTarget != fallback))
        {
            dropAudioSlot (stage, i);
            return fallback;
        }
        return slot.value;
    }
    return anyQueued ? queued.rawOld : fallback;
}

bool MotionCapture::motionInFlight (int stage) noexcept
{
    // Both places are checked because a recorded point waits in the ring before any slot counts
    // it.
    return stage >= 0 && stage < numStages && (audioActiveCount (stage) > 0 || ring (stage).unread() > 0);
}

float MotionCapture::eqNodeMotionValue (void* owner, int stage, int side, int node, int field, float value) noexcept
{
    // owner must point to a MotionCapture, as the cast is unchecked. With nothing in flight in the
    // stage, the value returns without a slot or ring search.
    auto& self = *static_cast<MotionCapture*> (owner);
    if (stage < 0 || stage >= numStages || (side != 0 && side != 1) || !self.motionInFlight (stage))
        return value;
    return self.motionValueOf (stage + side * numStages, node, field, value);
}

int MotionCapture::heldNodePins (int stage, int layer, const model::CurveModel& curve,
                                 std::array<model::GlideTarget, slotsPerSide>& pins) noexcept
{
    int count = 0;
    if (!isStageLayer (stage, layer))
        return 0;
    for (int i = 0; i < slotsPerSide; ++i)
    {
        const auto& slot = messageSlot (stage, i);
        if (slot.active == 0 || slot.kind != nodeKind || slot.layer != layer)
            continue;
        // A node moving on both axes holds two slots but gets one pin. At most one pin per slot
        // also keeps count within the array.
        const bool seen = std::any_of (pins.begin(), pins.begin() + count,
                                       [&] (const model::GlideTarget& pin) { return pin.uid == slot.uid; });
        const int index = seen ? -1 : curve.nodeIndexOfUid (slot.uid);
        if (index < 0)
            continue;
        const auto pair = nodePairMotion (stage, layer, slot.uid);
        if (!pair.inFlight)
            continue;
        // The motions carry the curve's own -1..1 coordinates.
        const auto& node = curve.nodes[(size_t) index];
        // An axis that is not in flight reads NaN and takes the node's own coordinate, so a move
        // along x alone pins y where it is.
        pins[(size_t) count++] = { slot.uid, std::isfinite (pair.x) ? pair.x : node.x,
                                   std::isfinite (pair.y) ? pair.y : node.y };
    }
    return count;
}

MotionCapture::NodePairMotion MotionCapture::nodePairMotion (int stage, int layer, std::uint32_t uid) noexcept
{
    NodePairMotion pair;
    pair.x = messageUidValue (stage, layer, nodeKind, 0, uid);
    pair.y = messageUidValue (stage, layer, nodeKind, 1, uid);
    pair.inFlight = std::isfinite (pair.x) || std::isfinite (pair.y);
    return pair;
}

float MotionCapture::motionValueOf (int side, int node, int field, float value) noexcept
{
    if (side < 0 || side >= 2 * numStages || node < 0 || node >= eqNodeCount || field < 0 || field > 255)
        return value;
    const int stage = side % numStages;
    const int layer = side >= numStages ? 1 : 0;
    const int kind = eqKind (node);
    const bool logScale = field == eqFrequencyField || field == eqQField;
    MotionEvent queued;
    const bool anyQueued = firstQueued (stage, layer, kind, field, 0, false, queued);
    const int i = findAudioSlotOf (stage, layer, kind, field, 0, false);
    if (i >= 0)
    {
        const auto& slot = audioSlot (stage, i);
        const bool finished = slot.track.queued == 0 && slot.value == slot.track.endValue;
        // Unlike a segment, an EQ motion gives way to a differing value only after its replay has
        // finished. A log-scale slot at 11 returns 2048.
        if (!(finished && !anyQueued && slot.rawTarget != value))
            return logScale ? std::exp2 (slot.value) : slot.value;
        dropAudioSlot (stage, i);
    }
    // Uses the plain old value, because the queued oldValue of frequency and Q is a logarithm.
    // After a drop nothing is queued, so value is returned.
    return anyQueued ? queued.rawOld : value;
}

} // namespace shaper
