// What the stage model reaches of the processor through StageModelServices: the cached parameter
// values and addresses the curve commits, the shape setters and the model synchronisation read
// (the finite reading, the whole-cell test, the band counts), the change flags a commit or a glide
// raises and the undo step of a no-glide mark.

#include "processor/ProcessorServices.h"

#include "processor/CurveLayers.h"

#include <algorithm>
#include <cmath>

namespace shaper
{

float ShaperAudioProcessor::ModelServices::curveSplitValue (int stage) const noexcept
{
    return processor.read (processor.processorParameters.cached().stages[(size_t) stage].chanInd, 0.0f);
}

float ShaperAudioProcessor::ModelServices::curveSmoothingSeconds() const noexcept
{
    const auto& cached = processor.processorParameters.cached();
    return processor.renderEngine.syncedParameterSeconds (cached.smoothMs, 10.0f, cached.smoothSync);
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

bool ShaperAudioProcessor::ModelServices::onWholeCell (int stage) const noexcept
{
    const auto& addresses = processor.processorParameters.cached().stages[(size_t) stage];
    if (addresses.framePos == nullptr || addresses.framePosY == nullptr)
        return false;
    const float column = std::clamp (processor.read (addresses.framePos, 0.0f), 0.0f, 3.0f);
    const float row = 3.0f - std::clamp (processor.read (addresses.framePosY, 0.0f), 0.0f, 3.0f);
    return column == std::floor (column) && row == std::floor (row);
}

int ShaperAudioProcessor::ModelServices::columnBandCount (int column) const noexcept
{
    return GridTopology::bandCountFromParameter (processor.processorParameters.cached().columns[(size_t) column].bands);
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
