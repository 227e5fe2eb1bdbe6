// What the curve bridge's engine model synchronisation steps ask of ShaperAudioProcessor: the
// smoothing and fade times, the pad lanes' poll and live controls, the held nodes' pins and the
// seeding of a new layer B's live controls. The model side's half of the synchronisation is the
// stage model's (model/StageModelSync.cpp).

#include "processor/ProcessorServices.h"

#include <array>

namespace shaper
{

//==============================================================================
// What the curve bridge's synchronisation steps ask of the processor

float ShaperAudioProcessor::BridgeServices::syncSmoothSeconds() const noexcept
{
    return processor.renderEngine.syncedParameterSeconds (processor.processorParameters.cached().smoothMs, 10.0f,
                                                          processor.processorParameters.cached().smoothSync);
}

float ShaperAudioProcessor::BridgeServices::syncFadeSeconds() const noexcept
{
    return processor.renderEngine.syncedParameterSeconds (processor.processorParameters.cached().fadeMs, 10.0f,
                                                          processor.processorParameters.cached().fadeSync);
}

bool ShaperAudioProcessor::BridgeServices::pollLaneValues (int stage, bool layerAWritable, bool& moved,
                                                           int mode) noexcept
{
    return processor.pads().pollLaneValues (stage, layerAWritable, moved, mode);
}

bool ShaperAudioProcessor::BridgeServices::applyLiveControls (int stage, int layer, model::CurveModel& curve,
                                                              float factor, bool& steppedChange) noexcept
{
    return processor.pads().applyLiveControls (stage, layer, curve, factor, steppedChange, false);
}

int ShaperAudioProcessor::BridgeServices::heldNodePins (int stage, int layer, const model::CurveModel& curve,
                                                        std::array<model::GlideTarget, motionSlots>& pins) noexcept
{
    static_assert (motionSlots == MotionCapture::slotsPerSide);
    return processor.motion().heldNodePins (stage, layer, curve, pins);
}

void ShaperAudioProcessor::BridgeServices::seedLiveControls (int stage, int layer,
                                                             const model::CurveModel& curve) noexcept
{
    auto& pads = processor.pads();
    auto& table = pads.stagePads (stage).live[(size_t) layer];
    for (int n = 0; n < LiveControlTable::slotCount; ++n)
    {
        const int slot = table.uid (n) != 0 ? pads.liveSlotIndex (stage, layer, curve, n) : -1;
        for (int i = 0; slot >= 0 && i < LiveControlTable::controlCount; ++i)
            table.setValue (n, i, curve.opSlots[(size_t) slot].values[i]);
    }
}

} // namespace shaper
