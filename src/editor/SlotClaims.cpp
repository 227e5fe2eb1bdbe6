#include "editor/SlotClaims.h"

#include "chain/algo/AlgoRegistry.h"
#include "editor/EditorState.h"
#include "engine/StageId.h"
#include "processor/ShaperAudioProcessor.h"
#include "state/DefaultPadRoutes.h"
#include "state/SlotSections.h"
#include "state/SlotTree.h"

#include <array>
#include <cmath>
#include <limits>

namespace shaper
{
namespace
{
    // The slot ids the table keeps: the four warp pads, the plugin-wide bender and macro host, and
    // TAME.
    constexpr std::array<int, 7> tableIds{
        0, 1, 2, 3, slot::Slot::benderId, slot::Slot::macroHostId, slot::Slot::tameId
    };
} // namespace

namespace slot
{
    bool faceHasMotionWarp (const Slot::Side& side)
    {
        if (side.kind != padFace)
            return false;
        for (const auto& instance : side.instances)
            if (instance.algoId == "warp.sync" || instance.algoId == "warp.wiggle")
                return true;
        return false;
    }
} // namespace slot
} // namespace shaper

namespace shaper::ui
{
SlotClaims::SlotClaims (ShaperAudioProcessor& owner, EditorState& state)
    : processor (owner)
    , editorState (state)
{
}

void SlotClaims::setUp (Hooks editorHooks)
{
    hooks = std::move (editorHooks);
}

void SlotClaims::resyncSlotTable()
{
    if (slotTable.empty())
        for (const int id : tableIds)
            slotTable.push_back (defaultPadRoute (id));
    for (auto& entry : slotTable)
        entry = defaultPadRoute (entry.id);
    reloadSlotTable();
    if (hooks.refreshClaims)
        hooks.refreshClaims();
}

void SlotClaims::reloadSlotTable()
{
    slotTableStage = editorState.peekedOrEditedStage();
    if (!isStageId (slotTableStage))
        return;
    juce::Array<slot::Slot> stored;
    {
        ShaperAudioProcessor::EditLock lock (processor);
        stored = slot::readSlotList (slot::copyStageSlotsTree (processor.model().slotRoutingTree(), slotTableStage));
    }
    for (const auto& routing : stored)
        if (auto* entry = slotEntry (routing.id))
        {
            entry->main = routing.main;
            entry->alt = routing.alt;
            entry->hasAlt = routing.hasAlt;
            entry->wheel = routing.wheel;
        }
}

bool SlotClaims::writeSlotTable()
{
    if (!isStageId (slotTableStage))
        return false;
    juce::Array<slot::Slot> list;
    for (const auto& entry : slotTable)
        list.add (entry);
    ShaperAudioProcessor::EditLock lock (processor);
    const auto written = slot::writeSlotList (list);
    processor.pads().setPluginRoutings (written);
    const bool changed = processor.pads().setStageRoutingTree (slotTableStage, written, 0);
    processor.links().propagatePadRouting (slotTableStage);
    return changed;
}

slot::Slot* SlotClaims::slotEntry (int id)
{
    for (auto& entry : slotTable)
        if (entry.id == id)
            return &entry;
    return nullptr;
}

int SlotClaims::padIndexOfSlot (int id) noexcept
{
    if (id >= 0 && id <= 3)
        return id;
    return id == slot::Slot::tameId ? 4 : -1;
}

std::pair<int, int> SlotClaims::shownStageLayer() const noexcept
{
    if (editorState.peekedStage() >= 0)
        return { editorState.peekedStage(), 0 };
    return { editorState.editedStage(), editorState.editLayerB() ? 1 : 0 };
}

SlotClaims::PadInstanceOp SlotClaims::findPadInstance (int pad, const slot::AlgoInstance& instance, bool onShownStage)
{
    if (pad < 0 || instance.uid == 0 || instance.algoId.isEmpty())
        return {};
    const auto [stage, layer] =
        onShownStage ? shownStageLayer()
                     : std::pair<int, int>{ editorState.editedStage(), editorState.editLayerB() ? 1 : 0 };
    if (!isStageId (stage))
        return {};
    const chain::Op::PaddedId id (instance.algoId.toRawUTF8());
    ShaperAudioProcessor::EditLock lock (processor);
    const auto& curve = processor.model().curveForEdit (stage, layer);
    if (curve.chain == nullptr)
        return {};
    for (const auto& op : curve.chain->ops)
        if ((int) op.padSlot == pad && op.instanceId == instance.uid && op.hasAlgoId (id))
            return { (int) op.uid, true };
    return {};
}

float SlotClaims::padControlValue (int pad, const slot::AlgoInstance& instance, int control, bool live)
{
    const auto* desc = algo::find (instance.algoId.toRawUTF8());
    if (desc == nullptr || control < 0 || control >= desc->controlCount)
        return 0.0f;
    const auto [stage, layer] = shownStageLayer();
    if (const auto found = findPadInstance (pad, instance, true); found.found)
    {
        const float value =
            live ? processor.motion().instanceControlValue (stage, layer, (std::uint32_t) found.uid, control)
                 : processor.pads().instanceValue (stage, layer, (std::uint32_t) found.uid, control);
        if (!std::isnan (value))
            return value;
    }
    float value = std::numeric_limits<float>::quiet_NaN();
    {
        ShaperAudioProcessor::EditLock lock (processor);
        value = processor.pads().algoControlValue (stage, layer, desc->id, control);
    }
    return std::isnan (value) ? desc->controls[(size_t) control].def : value;
}

} // namespace shaper::ui
