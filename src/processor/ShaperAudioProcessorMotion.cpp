#include "processor/ShaperAudioProcessor.h"

#include <algorithm>
#include <cmath>

namespace shaper
{

namespace
{
    constexpr int eqFrequencyField = 1;
    constexpr int eqQField = 2;
    constexpr int eqNodeCount = 64;

    bool isStageLayer (int stage, int layer) noexcept
    {
        return stage >= 0 && stage < MotionCapture::numStages && (layer == 0 || layer == 1);
    }

    float eqLog (float value) noexcept
    {
        return std::log2 (std::max (value, 1.0e-6f));
    }

    constexpr float settleTolerance = 1.0e-6f;
    constexpr int nodeLaneX = 0;
    constexpr int nodeLaneY = 1;

    /** A node lane's plain value from its parameter (NaN without one). */
    float nodeLaneValue (const pool::SlotPool& nodes, int slot, int lane) noexcept
    {
        if (const auto* parameter = nodes.laneParameter (slot, lane))
            return parameter->convertFrom0to1 (parameter->getValue());
        const auto* raw = nodes.rawValue (slot, lane);
        return raw != nullptr ? raw->load (std::memory_order_relaxed) : std::nanf ("");
    }
} // namespace

//==============================================================================
// Message thread

double ShaperAudioProcessor::motionClockNow() const noexcept
{
    return motion.clockNow();
}

bool ShaperAudioProcessor::audioIsRunning()
{
    return motion.clockRunning (nonRealtime.load());
}

bool ShaperAudioProcessor::audioBlocksFlowing()
{
    return audioRun.flowing (audioBlockCounter.load (std::memory_order_relaxed), getSampleRate(), getBlockSize());
}

bool ShaperAudioProcessor::padHeldWhileRunning (int stage, int side) noexcept
{
    return pads().handOnCount (stage, side) >= 1 && audioIsRunning();
}

void ShaperAudioProcessor::recordMotion (const MotionPoint& point)
{
    // The last point stays readable for the curve-edit views and their tests.
    stageModel.edits().lastMotion = point;
    ++stageModel.edits().motionCount;
    if (point.kind == MotionPoint::nodeKind)
        recordMotion (point.stage, point.layer, point.kind, point.control, point.uid, point.oldPlain, point.newPlain,
                      std::nanf (""), std::nanf (""));
    else
        recordMotion (point.stage, point.layer, point.kind, point.control, point.uid, point.oldValue, point.newValue,
                      point.oldPlain, point.newPlain);
}

void ShaperAudioProcessor::recordMotion (int stage, int layer, int kind, int control, std::uint32_t uid, float oldValue,
                                         float newValue, float rawOld, float rawTarget)
{
    motion.record (stage, layer, kind, control, uid, oldValue, newValue, rawOld, rawTarget);
}

void ShaperAudioProcessor::recordNodeMotion (int stage, int layer, std::uint32_t uid, int axis, float oldValue,
                                             float newValue)
{
    // Node lanes carry 0..1; the curve's coordinates are -1..1.
    recordMotion (stage, layer, MotionCapture::nodeKind, axis, uid, oldValue * 2.0f - 1.0f, newValue * 2.0f - 1.0f,
                  std::nanf (""), std::nanf (""));
}

void ShaperAudioProcessor::recordSegmentMotion (int stage, int layer, std::uint32_t uid, int lane, float oldValue,
                                                float newValue)
{
    recordMotion (stage, layer, MotionCapture::segmentKind, lane, uid, oldValue, newValue, oldValue, newValue);
}

void ShaperAudioProcessor::recordEqNodeMotion (int side, int node, int field, float oldValue, float newValue)
{
    if (side < 0 || side >= 2 * numStages || node < 0 || node >= eqNodeCount || field < 0 || field > 255)
        return;
    ++eqMotionCount;
    const int stage = side % numStages;
    const int layer = side >= numStages ? 1 : 0;
    // Frequency and Q move on a log scale so that a drag replays evenly across octaves.
    const bool logScale = field == eqFrequencyField || field == eqQField;
    recordMotion (stage, layer, MotionCapture::eqKind (node), field, 0, logScale ? eqLog (oldValue) : oldValue,
                  logScale ? eqLog (newValue) : newValue, oldValue, newValue);
}

void ShaperAudioProcessor::cancelMotion (int stage, int layer, int kind, int control)
{
    motion.cancel (stage, layer, kind, control);
}

bool ShaperAudioProcessor::advanceMotions()
{
    return motion.advance();
}

bool ShaperAudioProcessor::advanceMotions (float)
{
    // The slots replay against the motion clock, not the tick's own step.
    return advanceMotions();
}

float ShaperAudioProcessor::motionValue (int stage, int layer, int liveSlot, int control, float fallback) const noexcept
{
    if (liveSlot < 0 || liveSlot >= LiveControlTable::slotCount || control < 0 || !isStageLayer (stage, layer))
        return fallback;
    const auto uid = pads().stagePads (stage).live[(size_t) layer].uid (liveSlot);
    if (currentThreadIdentity() == audioThreadId.load())
        return motion.audioValue (stage, layer, liveSlot, control, uid, fallback);
    return motion.messageValue (stage, layer, liveSlot, control, uid, fallback);
}

float ShaperAudioProcessor::instanceControlValue (int stage, int layer, std::uint32_t uid, int control)
{
    const float v = pads().instanceValue (stage, layer, uid, control);
    if (!std::isfinite (v) || !isStageLayer (stage, layer))
        return v;
    const int n = pads().stagePads (stage).live[(size_t) layer].find (uid);
    return n >= 0 ? motionValue (stage, layer, n, control, v) : v;
}

//==============================================================================
// Audio thread

int ShaperAudioProcessor::findMotionSlot (int stage, int layer, int kind, int control, std::uint32_t uid) const noexcept
{
    return motion.findAudioSlot (stage, layer, kind, control, uid);
}

bool ShaperAudioProcessor::audioMotionActive (int stage, int layer, int liveSlot, int control) const noexcept
{
    return motion.audioActive (stage, layer, liveSlot, control);
}

void ShaperAudioProcessor::dropAudioMotion (int stage, int layer, int liveSlot, int control) noexcept
{
    motion.dropAudio (stage, layer, liveSlot, control);
}

void ShaperAudioProcessor::consumeMotionEvents (int numSamples, bool offline) noexcept
{
    MotionCapture::Revisions revisions{};
    for (int stage = 0; stage < numStages; ++stage)
        for (int layer = 0; layer < 2; ++layer)
            revisions[(size_t) stage][(size_t) layer] =
                (std::uint32_t) stageArea.stage (stage).audio.audioModels[(size_t) layer].chainId;

    const auto result = motion.consume (numSamples, getSampleRate(), offline, revisions);
    for (int stage = 0; stage < numStages; ++stage)
        if ((result.engineSync & (1u << stage)) != 0)
            pads().stagePads (stage).engineSync.store (1);
    if (result.eqRefresh != 0)
        renderEngine.kernelState().eqRefreshPending.store (1);
    if (result.pendingSync)
        changeFlags.set (ChangeFlag::audioSync);
}

//==============================================================================
// Readers of the node lanes, segment lanes and EQ engines

bool ShaperAudioProcessor::nodeMotionSettled (int stage, int layer, std::uint32_t uid) noexcept
{
    if (!isStageLayer (stage, layer) || uid == 0)
        return false;
    const int slotX = motion.findAudioSlotOf (stage, layer, MotionCapture::nodeKind, 0, uid, true);
    const int slotY = motion.findAudioSlotOf (stage, layer, MotionCapture::nodeKind, 1, uid, true);
    if (slotX < 0 && slotY < 0)
        return false;
    // A hand move puts its lanes on each point's target at once; the node has settled only once
    // its replay has arrived there too, or it would jump ahead of its recorded path.
    const auto arrived = [&] (int slot)
    {
        if (slot < 0)
            return true;
        const auto& s = motion.audioSlot (stage, slot);
        return s.track.queued == 0 && s.value == s.track.endValue;
    };
    if (!arrived (slotX) || !arrived (slotY))
        return false;
    MotionEvent queued;
    if (motion.firstQueued (stage, layer, MotionCapture::nodeKind, 0, uid, true, queued) ||
        motion.firstQueued (stage, layer, MotionCapture::nodeKind, 1, uid, true, queued))
        return false;

    const int key = SlotPools::nodeClaimKey (stage, layer, uid);
    int poolSlot = -1;
    for (int i = 0; i < slotPools.nodePool().slotCount() && poolSlot < 0; ++i)
        if (slotPools.nodePool().keyOf (i) == key)
            poolSlot = i;
    if (poolSlot < 0)
        return false;

    // The lanes carry 0..1, the motion the curve's -1..1.
    const auto holds = [&] (int slot, int lane)
    {
        if (slot < 0)
            return true;
        const float lanePosition = nodeLaneValue (slotPools.nodePool(), poolSlot, lane);
        const float target = (motion.audioSlot (stage, slot).rawTarget + 1.0f) * 0.5f;
        return std::abs (lanePosition - target) <= settleTolerance;
    };
    if (!holds (slotX, nodeLaneX) || !holds (slotY, nodeLaneY))
        return false;
    motion.dropAudioSlot (stage, slotX);
    motion.dropAudioSlot (stage, slotY);
    return true;
}

float ShaperAudioProcessor::nodeMotionValue (int stage, int layer, std::uint32_t uid, int axis, float fallback,
                                             bool cancel, float* outTarget) noexcept
{
    if (currentThreadIdentity() != audioThreadId.load() || !isStageLayer (stage, layer) || (axis != 0 && axis != 1))
        return fallback;
    if (nodeMotionSettled (stage, layer, uid))
        return fallback;
    const int i = motion.findAudioSlotOf (stage, layer, MotionCapture::nodeKind, axis, uid, true);
    if (i >= 0)
    {
        if (cancel)
        {
            motion.dropAudioSlot (stage, i);
            return fallback;
        }
        const auto& slot = motion.audioSlot (stage, i);
        if (outTarget != nullptr && slot.track.queued == 0 && slot.value == slot.track.endValue)
            *outTarget = slot.rawTarget;
        return slot.value;
    }
    MotionEvent queued;
    if (motion.firstQueued (stage, layer, MotionCapture::nodeKind, axis, uid, true, queued))
        return queued.oldValue;
    return fallback;
}

float ShaperAudioProcessor::segmentMotionValue (int stage, int layer, int control, std::uint32_t uid, float fallback,
                                                bool cancel) noexcept
{
    if (currentThreadIdentity() != audioThreadId.load() || !isStageLayer (stage, layer) || control < 0)
        return fallback;
    MotionEvent queued;
    const bool anyQueued = motion.firstQueued (stage, layer, MotionCapture::segmentKind, control, uid, true, queued);
    const int i = motion.findAudioSlotOf (stage, layer, MotionCapture::segmentKind, control, uid, true);
    if (i >= 0)
    {
        const auto& slot = motion.audioSlot (stage, i);
        // A lane that moved elsewhere while nothing more is on its way wins over the replay.
        if (cancel || (!anyQueued && slot.rawTarget != fallback))
        {
            motion.dropAudioSlot (stage, i);
            return fallback;
        }
        return slot.value;
    }
    return anyQueued ? queued.rawOld : fallback;
}

bool ShaperAudioProcessor::motionInFlight (int stage) noexcept
{
    return stage >= 0 && stage < numStages && (motion.audioActiveCount (stage) > 0 || motion.ring (stage).unread() > 0);
}

float ShaperAudioProcessor::eqNodeMotionValue (void* owner, int stage, int side, int node, int field,
                                               float value) noexcept
{
    auto& self = *static_cast<ShaperAudioProcessor*> (owner);
    if (stage < 0 || stage >= numStages || (side != 0 && side != 1) || !self.motionInFlight (stage))
        return value;
    return self.motionValueOf (stage + side * numStages, node, field, value);
}

int ShaperAudioProcessor::heldNodePins (int stage, int layer, const model::CurveModel& curve,
                                        std::array<model::GlideTarget, MotionCapture::slotsPerSide>& pins) noexcept
{
    int count = 0;
    if (!isStageLayer (stage, layer))
        return 0;
    for (int i = 0; i < MotionCapture::slotsPerSide; ++i)
    {
        const auto& slot = motion.messageSlot (stage, i);
        if (slot.active == 0 || slot.kind != MotionCapture::nodeKind || slot.layer != layer)
            continue;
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
        pins[(size_t) count++] = { slot.uid, std::isfinite (pair.x) ? pair.x : node.x,
                                   std::isfinite (pair.y) ? pair.y : node.y };
    }
    return count;
}

ShaperAudioProcessor::NodePairMotion ShaperAudioProcessor::nodePairMotion (int stage, int layer,
                                                                           std::uint32_t uid) noexcept
{
    NodePairMotion pair;
    pair.x = motion.messageUidValue (stage, layer, MotionCapture::nodeKind, 0, uid);
    pair.y = motion.messageUidValue (stage, layer, MotionCapture::nodeKind, 1, uid);
    pair.inFlight = std::isfinite (pair.x) || std::isfinite (pair.y);
    return pair;
}

float ShaperAudioProcessor::motionValueOf (int side, int node, int field, float value) noexcept
{
    if (side < 0 || side >= 2 * numStages || node < 0 || node >= eqNodeCount || field < 0 || field > 255)
        return value;
    const int stage = side % numStages;
    const int layer = side >= numStages ? 1 : 0;
    const int kind = MotionCapture::eqKind (node);
    const bool logScale = field == eqFrequencyField || field == eqQField;
    MotionEvent queued;
    const bool anyQueued = motion.firstQueued (stage, layer, kind, field, 0, false, queued);
    const int i = motion.findAudioSlotOf (stage, layer, kind, field, 0, false);
    if (i >= 0)
    {
        const auto& slot = motion.audioSlot (stage, i);
        const bool finished = slot.track.queued == 0 && slot.value == slot.track.endValue;
        if (!(finished && !anyQueued && slot.rawTarget != value))
            return logScale ? std::exp2 (slot.value) : slot.value;
        motion.dropAudioSlot (stage, i);
    }
    return anyQueued ? queued.rawOld : value;
}

bool ShaperAudioProcessor::curveStageLayer (const model::CurveModel& curve, int& stage, int& layer) const noexcept
{
    for (int s = 0; s < numStages; ++s)
    {
        const auto& record = stageArea.stage (s);
        for (int l = 0; l < 2; ++l)
            if (&record.layers[(size_t) l] == &curve)
            {
                stage = s;
                layer = l;
                return true;
            }
        if (stageModel.edits().stages[(size_t) s].ghost == &curve)
        {
            stage = s;
            layer = 0;
            return true;
        }
    }
    return false;
}

} // namespace shaper
