#include "editor/SlotClaims.h"

#include "chain/algo/AlgoRegistry.h"
#include "editor/DockBroker.h"
#include "editor/EditorState.h"
#include "engine/StageId.h"
#include "processor/ShaperAudioProcessor.h"
#include "state/DefaultPadRoutes.h"
#include "state/SlotSections.h"
#include "state/SlotTree.h"
#include "ui/CurveEditor.h"
#include "ui/SlotWindow.h"
#include "ui/curve/FoldLabels.h"

#include <algorithm>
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
    constexpr int tamePad = 6; // TAME's pad in a part address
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
SlotClaims::SlotClaims (ShaperAudioProcessor& owner, EditorState& state, Wiring wiring)
    : processor (owner)
    , editorState (state)
    , curveEditor (wiring.curveEditor)
    , dockedControl (wiring.dockedControl)
    , broker (wiring.broker)
    , findDockClaim (std::move (wiring.findDockClaim))
    , dockTarget (std::move (wiring.dockTarget))
    , segmentBridge (std::move (wiring.segmentBridge))
    , curvePointer (std::move (wiring.curvePointer))
    , refreshClaims (std::move (wiring.refreshClaims))
{
}

void SlotClaims::resyncSlotTable()
{
    if (slotTable.empty())
        for (const int id : tableIds)
            slotTable.push_back (defaultPadRoute (id));
    for (auto& entry : slotTable)
        entry = defaultPadRoute (entry.id);
    reloadSlotTable();
    if (refreshClaims)
        refreshClaims();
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

//==============================================================================
// The selected segment and its host slot

void SlotClaims::pullSegmentSlot()
{
    // The segment is held by its two node uids, which stay with it while nodes come and go.
    const bool hadSlot = segmentSlotValid;
    selectedSegmentFrom = selectedSegmentTo = 0;
    segmentSlotValid = false;
    auto* curveClaim = findDockClaim ("curve");
    const int segment = curveEditor.getCurrentSegment();
    bool selected = false;
    {
        ShaperAudioProcessor::EditLock lock (processor);
        auto& curve = processor.model().curveForEdit (editorState.editedStage(), editorState.editLayerB() ? 1 : 0);

        // The segment's ALT side and the claim's fold ring follow the curve's own fold ring.
        const auto ringLabels = curve.foldBank.empty()
                                    ? defaultRingLabels()
                                    : foldLabels (curve.foldBank.data(), (int) curve.foldBank.size());
        const auto ringSide = [&curve]
        {
            return curve.foldBank.empty() ? defaultPadRoute (slot::Slot::benderId).alt
                                          : slot::makeFoldRingSide (curve.foldBank.data(), (int) curve.foldBank.size());
        };
        if (curveClaim != nullptr)
            curveClaim->altFace.items = ringLabels;

        selected = segment >= 0 && segment + 1 < (int) curve.nodes.size();
        if (!selected)
        {
            workingSegmentSlot = defaultPadRoute (slot::Slot::benderId);
        }
        else
        {
            curve.ensureNodeUids();
            selectedSegmentFrom = curve.nodes[(size_t) segment].uid;
            selectedSegmentTo = curve.nodes[(size_t) segment + 1].uid;
            workingSegmentSlot = processor.pads().segmentRouting (
                editorState.editedStage(), (std::uint32_t) selectedSegmentFrom, (std::uint32_t) selectedSegmentTo);
        }
        workingSegmentSlot.alt = ringSide();
    }
    if (curveClaim == nullptr)
        return;

    if (selected && !workingSegmentSlot.main.instances.isEmpty())
    {
        // The segment's host slot gives the segment target its MAIN face and readouts. The curve
        // claim keeps its own face for its other targets (morph, frame, view), which the segment's
        // captions would misname.
        segmentClaim =
            slotwin::claimFromSlot (workingSegmentSlot, { 2, false, true }, &curveEditor.dragConfig(), segmentBridge());
        segmentClaim.mainFace.name = "SEGMENT";
        // Cleared so that the face forms its axis-label keys from the name when it is normalised.
        segmentClaim.mainFace.xLabelKey = segmentClaim.mainFace.yLabelKey = nullptr;
        segmentSlotValid = true;
        curveClaim->readoutText = [this] (int surface, juce::String& x, juce::String& y)
        {
            if (segmentSlotValid && segmentClaim.readoutText && dockTarget() == 2)
                segmentClaim.readoutText (surface, x, y);
        };
    }
    else
    {
        curveClaim->readoutText = {};
        if (!hadSlot)
            return;
    }

    // The control in force takes the changed claim again, keeping the broker's gesture wrappers.
    if (broker.activeClaim() == curveClaim)
    {
        broker.readoptActive();
        if (segmentSlotValid && dockTarget() == 2)
            dockedControl.setFaces (segmentClaim.mainFace, curveClaim->altFace);
    }
}

void SlotClaims::commitSegmentSlot (const juce::String& undoName)
{
    if (selectedSegmentFrom == 0 || selectedSegmentTo == 0)
        return;
    auto& pads = processor.pads();
    {
        ShaperAudioProcessor::EditLock lock (processor);
        // The fold instances of the segment's host set the shapes its fold ring steps through.
        const auto folds = workingSegmentSlot.main.foldShapeCodes();
        if (!folds.empty())
            pads.setStageFoldRing (editorState.editedStage(), folds);
        pads.setSegmentRouting (editorState.editedStage(), (std::uint32_t) selectedSegmentFrom,
                                (std::uint32_t) selectedSegmentTo, workingSegmentSlot);
    }
    processor.history().commitUndoTransaction (undoName);
    pullSegmentSlot();

    auto* claim = findDockClaim ("curve");
    if (claim != nullptr && broker.activeClaim() == claim)
    {
        dockedControl.setFaces (segmentSlotValid ? segmentClaim.mainFace : claim->mainFace, claim->altFace);
        if (claim->onInstall)
            claim->onInstall();
    }
    curveEditor.repaint();
    dockedControl.repaint();
}

//==============================================================================
// Part targets

parts::Address SlotClaims::partAddressFor (int kind)
{
    parts::Address address;
    address.stage = editorState.editedStage();
    address.layer = editorState.editLayerB() ? 1 : 0;
    address.pad = kind == parts::tame ? tamePad : juce::jlimit (0, 3, editorState.selectedPad());
    if (kind != parts::segment)
        return address;

    address.segments = curveEditor.selectedSegments();
    if (address.segments.empty())
    {
        int segment = -1;
        const auto* curve = curveEditor.curveModel();
        if (curve != nullptr && curve->nodes.size() >= 2)
        {
            const auto pointer = curvePointer();
            const float x = juce::jlimit (curveEditor.getView().mirroredDomain ? 0.0f : -1.0f, 1.0f,
                                          curveEditor.screenToCurve (pointer).x);
            for (int i = 0; i + 1 < (int) curve->nodes.size() && segment < 0; ++i)
                if (curveEditor.displayedNodeX (i) <= x && x <= curveEditor.displayedNodeX (i + 1))
                    segment = i;
        }
        if (segment < 0)
            segment = std::max (curveEditor.getCurrentSegment(), 0);
        address.segments.push_back (segment);
    }
    address.segment = address.segments.front();
    return address;
}

} // namespace shaper::ui
