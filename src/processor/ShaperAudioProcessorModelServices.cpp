// What the stage model reaches of the processor through StageModelServices: the cached parameter
// values and addresses the curve commits and the shape setters read, the change flags a commit
// raises and the undo step of a no-glide mark.

#include "processor/ProcessorServices.h"

#include "processor/CurveLayers.h"

namespace shaper
{

float ShaperAudioProcessor::ModelServices::curveSplitValue (int stage) const noexcept
{
    return processor.read (processor.processorParameters.cached().stages[(size_t) stage].chanInd, 0.0f);
}

float ShaperAudioProcessor::ModelServices::curveSmoothingSeconds() const noexcept
{
    const auto& cached = processor.processorParameters.cached();
    return processor.syncedParameterSeconds (cached.smoothMs, 10.0f, cached.smoothSync);
}

juce::RangedAudioParameter* ShaperAudioProcessor::ModelServices::nodeCountParameter (int stage,
                                                                                     int layer) const noexcept
{
    const auto& addresses = processor.processorParameters.cached().stages[(size_t) stage];
    return layer == layerA ? addresses.nodeCount : addresses.nodeCountB;
}

bool ShaperAudioProcessor::ModelServices::hasOverSlope (int stage) const noexcept
{
    return processor.processorParameters.cached().stages[(size_t) stage].overSlope != nullptr;
}

const std::atomic<float>* ShaperAudioProcessor::ModelServices::shapeAmountValue (int stage,
                                                                                 CurveShapeAmount which) const noexcept
{
    const auto& addresses = processor.processorParameters.cached().stages[(size_t) stage];
    return which == CurveShapeAmount::symmetry ? addresses.symWarp : addresses.qcCollapse;
}

void ShaperAudioProcessor::ModelServices::beginUndoStep()
{
    if (!processor.history().hasBaseline())
        processor.history().recaptureBaseline();
}

void ShaperAudioProcessor::ModelServices::commitUndoStep (const juce::String& name)
{
    processor.history().commitUndoTransaction (name);
}

void ShaperAudioProcessor::ModelServices::curvesChanged() noexcept
{
    processor.changeFlags.set (ChangeFlag::modelSync, ChangeFlag::audioSync);
}

} // namespace shaper
