/*
 * Finds a stage's warp controls by walking each layer's op chain and uses that one list both to
 * compare the current values with the defaults and to write the defaults back. The undoable entry
 * point checks the stage and compares first, then runs the write inside a whole-state history
 * step.
 */
#include "parts/WarpValues.h"

#include "chain/algo/AlgoRegistry.h"
#include "processor/ShaperAudioProcessor.h"

#include <cmath>
#include <cstring>

namespace shaper::parts
{

namespace
{

    bool stageInRange (int stage)
    {
        // The cast turns a negative stage into a very large number, so one comparison covers both
        // ends.
        return static_cast<unsigned> (stage) < 12u;
    }

} // namespace

juce::Array<ControlWrite> listWarpControls (ShaperAudioProcessor& processor, int stage, int layer)
{
    juce::Array<ControlWrite> entries;
    const auto& curve = processor.model().curveForEdit (stage, layer == 1 ? 1 : 0);
    if (curve.chain == nullptr)
        return entries;
    for (const auto& op : curve.chain->ops)
    {
        // The op's id is copied at fixed length; the extra zero byte ends the string for the
        // lookup.
        char id[chain::Op::idLength + 1]{};
        std::memcpy (id, op.algoId, chain::Op::idLength);
        const auto* desc = algo::find (id);
        if (desc == nullptr || desc->segmentRecipe != 0)
            continue;
        for (int c = 0; c < desc->controlCount; ++c)
            entries.add ({ op.uid, desc->id, c, desc->controls[static_cast<size_t> (c)].def });
    }
    return entries;
}

bool warpValuesAreDefault (ShaperAudioProcessor& processor, int stage)
{
    if (!stageInRange (stage))
        return true;
    for (const int layer : { 0, 1 })
    {
        const auto& curve = processor.model().curveForEdit (stage, layer);
        for (const auto& entry : listWarpControls (processor, stage, layer))
        {
            const int slotIndex = findOpValueSlot (curve, entry.uid, entry.algoId);
            // A control without a value slot, or with an index past 7, is left out of the
            // comparison and cannot make the stage count as changed.
            if (slotIndex < 0 || slotIndex >= curve.opSlotCount || entry.control > 7)
                continue;
            const float value = curve.opSlots[static_cast<size_t> (slotIndex)].values[entry.control];
            const auto wanted = static_cast<float> (entry.value);
            // A NaN counts as not default, so a stage holding one can still be reset.
            if (std::isnan (value) || std::isnan (wanted) || value != wanted)
                return false;
        }
    }
    return true;
}

// Does not check the stage itself; a direct caller must pass one in 0-11.
bool resetWarpValues (ShaperAudioProcessor& processor, int stage)
{
    for (const int layer : { 0, 1 })
        writeControlValues (processor, stage, layer, listWarpControls (processor, stage, layer));
    return true;
}

bool resetWarpValuesStep (ShaperAudioProcessor& processor, int stage)
{
    // Tested before the step is opened, so a reset that would change nothing adds no undo entry.
    if (!stageInRange (stage) || warpValuesAreDefault (processor, stage))
        return false;
    return processor.history().runWholeStateStep ("Reset warp values",
                                                  [&] { return resetWarpValues (processor, stage); });
}

} // namespace shaper::parts
