/*
 * Answers the live curve update's questions by passing each to the part of the processor that owns
 * the answer: render engine, edit gate, grid topology, stage model or morph. Nothing is cached
 * here, so two calls in a row may give different answers. The one call that asks for work raises
 * the model and audio sync flags together.
 */
#include "processor/ProcessorServices.h"

namespace shaper
{

//==============================================================================
// What the live curve update asks of the processor

int ShaperAudioProcessor::LiveCurveBakerServices::oversamplingFactor() const noexcept
{
    return processor.renderEngine.oversamplingFactor();
}

bool ShaperAudioProcessor::LiveCurveBakerServices::editInProgress() const noexcept
{
    return processor.modelEditGate.editInProgress();
}

void ShaperAudioProcessor::LiveCurveBakerServices::requestModelAndAudioSync() noexcept
{
    processor.changeFlags.set (ChangeFlag::modelSync, ChangeFlag::audioSync);
}

bool ShaperAudioProcessor::LiveCurveBakerServices::cellExists (int stage) const noexcept
{
    return processor.gridTopology.cellExists (stage);
}

bool ShaperAudioProcessor::LiveCurveBakerServices::stagePlaysOwnCurve (int stage) const noexcept
{
    // Only bit 0 decides: flags of 3 give true, flags of 6 give false.
    return (processor.stageModel.edits().stages[(size_t) stage].stageFlags.load() & 1u) != 0;
}

bool ShaperAudioProcessor::LiveCurveBakerServices::morphBlending() const noexcept
{
    return processor.morph().morphBlendingActive();
}

bool ShaperAudioProcessor::LiveCurveBakerServices::snapLiveControls() const noexcept
{
    return processor.stageModel.edits().constructionGuard;
}

float ShaperAudioProcessor::LiveCurveBakerServices::liveGlideSeconds() const noexcept
{
    const auto& cached = processor.processorParameters.cached();
    // Uses the same parameters and fallback as renderKernel's glideSeconds; change both together.
    return processor.renderEngine.syncedParameterSeconds (cached.smoothMs, 10.0f, cached.smoothSync);
}

const model::CurveModel* ShaperAudioProcessor::LiveCurveBakerServices::stageGhost (int stage) const noexcept
{
    // Hands out the stage model's own pointer, not a copy of the curve.
    return processor.stageModel.edits().stages[(size_t) stage].ghost;
}

} // namespace shaper
