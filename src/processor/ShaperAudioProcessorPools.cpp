// What the slot pools ask of ShaperAudioProcessor (claimant curves, EQ values, lane bindings, where
// host changes of claimed lanes go).

#include "processor/ProcessorServices.h"

namespace shaper
{

//==============================================================================
// What the slot pools ask of the processor

void ShaperAudioProcessor::PoolServices::eqLaneChanged() noexcept
{
    processor.renderEngine.stageEqEngines().markEqDirty();
}

void ShaperAudioProcessor::PoolServices::curveLaneChanged() noexcept
{
    // Both flags are raised, so a host's lane change asks for the model's synchronisation as well
    // as the audio's.
    processor.changeFlags.set (ChangeFlag::modelSync, ChangeFlag::audioSync);
}

void ShaperAudioProcessor::PoolServices::claimedLaneEdited (int stage)
{
    processor.model().markStageUserEdited (stage);
}

void ShaperAudioProcessor::PoolServices::hostEqValue (int side, int node, int field, float value) noexcept
{
    processor.eqNodeModel.applyHostEqValue (side, node, field, value);
}

model::CurveModel& ShaperAudioProcessor::PoolServices::claimedCurve (int stage, int layer)
{
    // The caller gets a reference, so what it writes goes into the curve the model hands out for
    // editing.
    return processor.model().curveForEdit (stage, layer);
}

bool ShaperAudioProcessor::PoolServices::curveHasNode (int stage, int layer, std::uint32_t uid)
{
    auto& record = processor.stageArea().stage (stage);
    // A negative index means the layer has no node with this uid. A hit here ends the search
    // without looking at the ghost curve.
    if (record.layers[(size_t) layer].nodeIndexOfUid (uid) >= 0)
        return true;
    // The ghost curve may be absent and counts for layer 0 only. A uid found solely in the ghost
    // gives true for layer 0 and false for layer 1.
    const auto* ghost = record.frames.ghost.curve.get();
    return layer == 0 && ghost != nullptr && ghost->nodeIndexOfUid (uid) >= 0;
}

float ShaperAudioProcessor::PoolServices::eqNodeValue (int side, int node, int field)
{
    return processor.eqNodeModel.eqNodeBank (side).load (node, field);
}

std::array<float, pool::nodeLaneCount> ShaperAudioProcessor::PoolServices::nodeSlotValues (const model::CurveNode& node)
{
    return StageModel::nodeLaneValues (node);
}

std::array<float, pool::segmentLaneCount>
ShaperAudioProcessor::PoolServices::segmentSlotValues (int slot, int stage, int layer, const model::CurveModel& curve,
                                                       int index)
{
    // The slot's binding is refreshed before its values are read; in the other order the values
    // could be read through an outdated binding.
    processor.pads().refreshLaneBinding (slot);
    return processor.pads().readSlotLaneValues (slot, stage, layer, curve, index);
}

juce::String ShaperAudioProcessor::PoolServices::boundLaneName (int key, int lane, const juce::String& defaultName)
{
    return processor.pads().boundLaneName (key, lane, defaultName);
}

void ShaperAudioProcessor::PoolServices::parameterInfoChanged()
{
    processor.reportParameterInfoChanged();
}

} // namespace shaper
