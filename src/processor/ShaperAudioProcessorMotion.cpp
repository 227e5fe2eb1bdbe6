#include "processor/ShaperAudioProcessor.h"

#include <cmath>

namespace shaper
{

namespace
{
    constexpr std::uint8_t audioPendingSyncBit = 0x2;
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

bool ShaperAudioProcessor::padHeldWhileRunning (int stage, int side) noexcept
{
    return handOnCount (stage, side) >= 1 && audioIsRunning();
}

void ShaperAudioProcessor::recordMotion (const MotionPoint& point)
{
    // The last point stays readable for the curve-edit views and their tests.
    curveEdits.lastMotion = point;
    ++curveEdits.motionCount;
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
    const auto uid = padStages[(size_t) stage].live[(size_t) layer].uid (liveSlot);
    if (currentThreadIdentity() == audioThreadId.load())
        return motion.audioValue (stage, layer, liveSlot, control, uid, fallback);
    return motion.messageValue (stage, layer, liveSlot, control, uid, fallback);
}

float ShaperAudioProcessor::instanceControlValue (int stage, int layer, std::uint32_t uid, int control)
{
    const float v = instanceValue (stage, layer, uid, control);
    if (!std::isfinite (v) || !isStageLayer (stage, layer))
        return v;
    const int n = padStages[(size_t) stage].live[(size_t) layer].find (uid);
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
            padStages[(size_t) stage].engineSync.store (1);
    if (result.eqRefresh != 0)
        kernelState.eqRefreshPending.store (1);
    if (result.pendingSync)
        changeFlags.fetch_or (audioPendingSyncBit);
}

} // namespace shaper
