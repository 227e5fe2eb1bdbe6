#include "editor/ShaperAudioProcessorEditor.h"

#include "processor/ShaperAudioProcessor.h"
#include "state/DefaultPadRoutes.h"
#include "ui/SlotWindow.h"
#include "ui/curve/FoldLabels.h"

#include <algorithm>

namespace shaper
{
namespace
{
    constexpr int tamePad = 6; // TAME's pad in a part address
} // namespace

void ShaperAudioProcessorEditor::pullSegmentSlot()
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
                                    ? ui::defaultRingLabels()
                                    : ui::foldLabels (curve.foldBank.data(), (int) curve.foldBank.size());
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
            if (segmentSlotValid && segmentClaim.readoutText && dockGizmoTarget() == 2)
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
    if (dockBroker.activeClaim() == curveClaim)
    {
        dockBroker.readoptActive();
        if (segmentSlotValid && dockGizmoTarget() == 2)
            dockedGizmo.setFaces (segmentClaim.mainFace, curveClaim->altFace);
    }
}

void ShaperAudioProcessorEditor::commitSegmentSlot (const juce::String& undoName)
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
    if (claim != nullptr && dockBroker.activeClaim() == claim)
    {
        dockedGizmo.setFaces (segmentSlotValid ? segmentClaim.mainFace : claim->mainFace, claim->altFace);
        if (claim->onInstall)
            claim->onInstall();
    }
    curveEditor.repaint();
    dockedGizmo.repaint();
}

parts::Address ShaperAudioProcessorEditor::partAddressFor (int kind)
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
            const auto pointer = readCurvePointer ? readCurvePointer() : curveEditor.getMouseXYRelative().toFloat();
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

} // namespace shaper
