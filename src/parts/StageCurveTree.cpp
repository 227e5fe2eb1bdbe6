#include "parts/StageCurveTree.h"

#include "processor/ShaperAudioProcessor.h"
#include "processor/StateTreeKeys.h"

namespace shaper::parts
{

void stripStageKeys (juce::ValueTree& curve)
{
    curve.removeProperty (statekeys::curveStageKey, nullptr);
    curve.removeProperty (statekeys::curveSecondKey, nullptr);
}

juce::ValueTree stageCurveTree (const juce::ValueTree& state, int stage, int layer)
{
    const auto found = ShaperAudioProcessor::findStageCurveTree (state, stage, layer == 1 ? 1 : 0);
    if (!found.isValid())
        return juce::ValueTree (statekeys::curveType, { { "neutral", true }, { "layer", layer } });

    auto curve = found.createCopy();
    stripStageKeys (curve);
    curve.setProperty ("layer", layer, nullptr);
    return curve;
}

} // namespace shaper::parts
