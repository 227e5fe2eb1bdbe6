// The stage glides of ShaperAudioProcessor: a glide time handed to both layers of a stage and the
// glide of a stage's curves after a routing change, and what the pads' model asks of the processor
// beyond its public side (its services). The pad routings, pad operations, instance
// controls and live control tables are the pad system's (processor/pads/).

#include "processor/ProcessorServices.h"

#include "processor/CurveLayers.h"

namespace shaper
{

namespace
{
    constexpr float minimumStageGlide = 0.03f;

} // namespace

//==============================================================================
// Stage glides

void ShaperAudioProcessor::setStageGlideTime (int stage, float seconds)
{
    if (!isStageId (stage) || !(seconds >= minimumStageGlide))
        return;
    auto& state = stageModel.edits().stages[(size_t) stage];
    for (int layer : { layerA, layerB })
    {
        state.pendingGlide[(size_t) layer].store (seconds);
        state.glideCounter[(size_t) layer].fetch_add (1, std::memory_order_release);
    }
}

void ShaperAudioProcessor::glideStageCurves (int stage)
{
    if (!isStageId (stage))
        return;
    stageRecords.stage (stage).curveDirty = { true, true };
    const float t = syncedParameterSeconds (cachedParameters.smoothMs, 10.0f, cachedParameters.smoothSync);
    if (t >= minimumStageGlide)
        setStageGlideTime (stage, t);
    bridge.publishCurves (t);
}

//==============================================================================
// The pads' services

float ShaperAudioProcessor::PadServices::curveSmoothingSeconds() const noexcept
{
    const auto& cached = processor.cachedParameters;
    return processor.syncedParameterSeconds (cached.smoothMs, 10.0f, cached.smoothSync);
}

} // namespace shaper
