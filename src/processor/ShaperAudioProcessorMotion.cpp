/*
 * Answers whether audio is running and serves the motion capture with what it needs from the rest
 * of the processor. Queries about live slots, instance values and hands go to the pads, while the
 * node pool and the audio models answer for themselves. In the other direction, a recorded point
 * lands in the stage model's edit state, and a consumed block's results become flags.
 */
#include "processor/ProcessorServices.h"

namespace shaper
{

//==============================================================================
// The audio-running tracker's queries

bool ShaperAudioProcessor::audioIsRunning()
{
    return motionCapture.clockRunning (nonRealtime.load());
}

bool ShaperAudioProcessor::audioBlocksFlowing()
{
    return audioRun.flowing (audioBlockCounter.load (std::memory_order_relaxed), getSampleRate(), getBlockSize());
}

//==============================================================================
// What the motion capture asks of the processor

bool ShaperAudioProcessor::MotionCaptureServices::onRenderingThread() const noexcept
{
    return currentThreadIdentity() == processor.audioThreadId();
}

void ShaperAudioProcessor::MotionCaptureServices::motionPointRecorded (const MotionPoint& point)
{
    // Only the newest point is kept. The count rises with each one, so two equal points in a row
    // can still be told from one.
    processor.stageModel.edits().lastMotion = point;
    ++processor.stageModel.edits().motionCount;
}

std::uint32_t ShaperAudioProcessor::MotionCaptureServices::liveSlotUid (int stage, int layer,
                                                                        int liveSlot) const noexcept
{
    return processor.pads().stagePads (stage).live[(size_t) layer].uid (liveSlot);
}

int ShaperAudioProcessor::MotionCaptureServices::liveSlotOf (int stage, int layer, std::uint32_t uid) const noexcept
{
    return processor.pads().stagePads (stage).live[(size_t) layer].find (uid);
}

float ShaperAudioProcessor::MotionCaptureServices::instanceValue (int stage, int layer, std::uint32_t uid, int control)
{
    return processor.pads().instanceValue (stage, layer, uid, control);
}

int ShaperAudioProcessor::MotionCaptureServices::handOnCount (int stage, int side) const noexcept
{
    return processor.pads().handOnCount (stage, side);
}

const pool::SlotPool& ShaperAudioProcessor::MotionCaptureServices::nodePool() const noexcept
{
    return processor.slotPools.nodePool();
}

std::uint32_t ShaperAudioProcessor::MotionCaptureServices::audioChainRevision (int stage, int layer) const noexcept
{
    // The chain id is read from the audio side's model of this layer, so it tells which chain the
    // audio holds.
    return (std::uint32_t) processor.stageArea().stage (stage).audio.audioModels[(size_t) layer].chainId;
}

void ShaperAudioProcessor::MotionCaptureServices::motionBlockConsumed (std::uint16_t engineSync, bool eqRefresh,
                                                                       bool pendingSync) noexcept
{
    // Bit n stands for stage n: 0x0005 raises the request for stages 0 and 2. A clear bit leaves a
    // stage's earlier request standing, as nothing is reset here.
    for (int stage = 0; stage < numStages; ++stage)
        if ((engineSync & (1u << stage)) != 0)
            processor.padSystem.stagePads (stage).engineSync.store (1);
    if (eqRefresh)
        processor.renderEngine.kernelState().eqRefreshPending.store (1);
    // Only the audio sync is requested; the model sync flag stays as it was.
    if (pendingSync)
        processor.changeFlags.set (ChangeFlag::audioSync);
}

} // namespace shaper
