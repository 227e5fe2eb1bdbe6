#include "parts/StageParts.h"

#include "params/ParamIds.h"
#include "params/ParameterWrites.h"
#include "parts/CurveParts.h"
#include "processor/ShaperAudioProcessor.h"
#include "state/SlotSections.h"
#include "state/SlotTree.h"
#include "state/StateTreeKeys.h"

#include <cmath>
#include <memory>

namespace shaper::parts
{

namespace
{
    using namespace statekeys;

    const juce::Identifier stagePartType{ "STAGE" };
    const juce::Identifier existsKey{ "exists" };

    /** A state without the cell mask has only the centre cell, c2r2. */
    constexpr int defaultCellMask = 256;

    bool inRange (int stage)
    {
        return static_cast<unsigned> (stage) < 12u;
    }

    /** The layer a payload curve is for: 0 or 1, or -1 for a child every step ignores. */
    int curveLayerOf (const juce::ValueTree& child)
    {
        if (!child.hasType (curveType))
            return -1;
        const int layer = child.getProperty (partLayerKey, 0);
        return layer == 0 || layer == 1 ? layer : -1;
    }

    /** The last "EQNODES" child for the main (pre false) or the pre EQ; invalid when none. */
    juce::ValueTree eqNodesFor (const juce::ValueTree& payload, bool pre)
    {
        juce::ValueTree picked;
        for (const auto& child : payload)
            if (child.hasType (eqNodesType) && (static_cast<int> (child.getProperty (eqPreKey, 0)) != 0) == pre)
                picked = child;
        return picked;
    }

    void writeParameters (ShaperAudioProcessor& processor, const juce::ValueTree& list, int stage)
    {
        const auto& prefix = stagePrefixString (stage);
        for (const auto& entry : list)
        {
            if (!entry.hasProperty (stageListNameKey))
                continue;
            auto* parameter = findParameter (processor.parameters(), prefix + entry[stageListNameKey].toString());
            if (parameter == nullptr)
                continue;
            // A NaN from a crafted part would pass the range snap unchanged and reach the host.
            const double value = entry.getProperty (stageListValueKey, 0.0);
            if (std::isnan (value))
                continue;
            setParameterProgrammaticallyIfChanged (parameter, static_cast<float> (value));
        }
    }

} // namespace

bool isStagePartParam (const juce::String& name)
{
    return !isLaneParam (name);
}

bool isLaneParam (const juce::String& name)
{
    return name.startsWith ("node") || name.startsWith ("seg");
}

juce::ValueTree paramsTreeOf (ShaperAudioProcessor& processor, const juce::ValueTree& state)
{
    return state.getChildWithName (processor.parameters().state.getType());
}

bool loadStageCurve (model::CurveModel& curve, const juce::ValueTree& tree)
{
    curve.reset (false);
    if (static_cast<bool> (tree.getProperty (partNeutralKey, false)))
        return true;
    auto copy = tree.createCopy();
    copy.removeProperty (partLayerKey, nullptr);
    return curve.fromTree (copy);
}

bool stageCurveLoads (const model::CurveModel& curve, const juce::ValueTree& tree)
{
    // On the heap: a curve model with its value slots is several kilobytes.
    const auto scratch = std::make_unique<model::CurveModel> (curve);
    return loadStageCurve (*scratch, tree);
}

juce::ValueTree captureStagePart (ShaperAudioProcessor&, const juce::ValueTree& state, const Address& address)
{
    const int stage = address.stage;
    if (!inRange (stage))
        return {};

    juce::ValueTree part (stagePartType);
    const int cells = state.getProperty (cellExistsKey, defaultCellMask);
    part.setProperty (existsKey, ((cells >> stage) & 1) != 0, nullptr);

    part.appendChild (StateCodec::stageParamsTree (state, stage), nullptr);
    part.appendChild (stageCurveTree (state, stage, 0), nullptr);
    part.appendChild (stageCurveTree (state, stage, 1), nullptr);
    for (const auto& child : state)
    {
        if (!child.hasType (eqNodesType) || static_cast<int> (child.getProperty (eqStageKey, -1)) != stage)
            continue;
        auto copy = child.createCopy();
        copy.removeProperty (eqStageKey, nullptr);
        part.appendChild (copy, nullptr);
    }

    const auto bank = slot::readStageSlots (state.getChildWithName (slotsType), stage);
    juce::Array<slot::Slot> routings;
    for (const auto& routing : bank)
        routings.add (routing);
    part.appendChild (slot::writeSlotList (routings), nullptr);
    return part;
}

bool applyStagePart (ShaperAudioProcessor& processor, const juce::ValueTree& payload, const Address& address,
                     juce::String*)
{
    const int stage = address.stage;
    if (!inRange (stage))
        return false;
    auto& layers = processor.stageArea().stage (stage).layers;

    // Every curve is tried on a scratch model first, so a refused one changes nothing at all.
    for (const auto& child : payload)
    {
        const int layer = curveLayerOf (child);
        if (layer >= 0 && !stageCurveLoads (layers[static_cast<size_t> (layer)], child))
            return false;
    }

    // A part from a stage without a cell never removes the target's.
    if (static_cast<bool> (payload.getProperty (existsKey, false)) && !processor.grid().cellExists (stage))
        processor.grid().createCell (stage);

    // Every child counts, whatever its type: the names are joined to this stage's prefix, so they
    // reach only this stage's parameters, and the node counts are rewritten by the commit below.
    writeParameters (processor, payload.getChildWithName (stageListType), stage);

    for (const auto& child : payload)
    {
        const int layer = curveLayerOf (child);
        if (layer >= 0)
            loadStageCurve (layers[static_cast<size_t> (layer)], child);
    }

    // A side the part does not carry goes back to its default nodes.
    processor.eqNodes().readEqNodesForSide (stage, eqNodesFor (payload, false));
    processor.eqNodes().readEqNodesForSide (stage + numStages, eqNodesFor (payload, true));

    const auto slots = payload.getChildWithName (slotsType);
    if (slots.isValid())
        processor.model().setSlotRoutingTree (
            slot::replaceStageSlots (processor.model().slotRoutingTree(), stage, slots));
    // The curves came with chains of their own; the pad ops follow the routings the stage has
    // now, kept or taken from the part, as they do after a restore, or the step's redo (a
    // restore of its bytes) would build other chains than the apply left.
    processor.pads().applyAllPadRoutings();

    processor.model().syncStageSymWarp (stage);
    processor.model().captureChainOpValues (stage, -1);
    processor.model().commitCurveEdit (stage, 0, -1.0f);
    processor.links().propagatePadRouting (stage);
    return true;
}

} // namespace shaper::parts
