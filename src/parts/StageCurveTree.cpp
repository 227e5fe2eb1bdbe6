/*
 * Lifts one stage layer's curve out of a state tree as a detached copy, or builds a neutral
 * placeholder that loadStageCurve answers with a plain reset.
 */
#include "parts/StageCurveTree.h"

#include "processor/ShaperAudioProcessor.h"
#include "processor/StateTreeKeys.h"

namespace shaper::parts
{

juce::ValueTree stripStageKeys (const juce::ValueTree& curve)
{
    // A juce::ValueTree is a handle to shared data, so removing the keys without this copy would
    // edit the caller's state.
    auto copy = curve.createCopy();
    copy.removeProperty (statekeys::curveStageKey, nullptr);
    copy.removeProperty (statekeys::curveSecondKey, nullptr);
    return copy;
}

juce::ValueTree stageCurveTree (const juce::ValueTree& state, int stage, int layer)
{
    const auto found = ShaperAudioProcessor::findStageCurveTree (state, stage, layer == 1 ? 1 : 0);
    if (!found.isValid())
        return juce::ValueTree (statekeys::curveType, { { "neutral", true }, { "layer", layer } });

    auto curve = stripStageKeys (found);
    curve.setProperty ("layer", layer, nullptr);
    return curve;
}

} // namespace shaper::parts
