#include "editor/ShaperAudioProcessorEditor.h"

#include "processor/ShaperAudioProcessor.h"
#include "state/DefaultPadRoutes.h"
#include "ui/SlotWindow.h"
#include "ui/curve/FoldLabels.h"

#include <algorithm>
#include <cmath>

namespace shaper
{
namespace
{
    constexpr int tameHost = 6;
    constexpr int tamePad = 6;      // TAME's pad in a part address
    constexpr size_t tameClaim = 6; // the TAME claim among the editor's dock claims
    // Pad units (an axis spans 1 or 2): far below a pixel, far above a float's rounding.
    constexpr float roundTripSlack = 1.0e-5f;

    float rawValueOr (const ShaperAudioProcessor& processor, const char* id, float absent)
    {
        const auto* raw = processor.parameterSet().rawParameterValue (id);
        return raw != nullptr ? raw->load (std::memory_order_relaxed) : absent;
    }
} // namespace

void ShaperAudioProcessorEditor::syncWarpPadDots()
{
    // While the RADIAL knob is dragged its own value leads.
    if (curveSide.isTransformDrag())
        return;
    const bool layerBShown = editorState.peekedStage() < 0 && editorState.editLayerB();
    const int stage = editorState.peekedOrEditedStage();
    float radial = 0.0f;
    {
        ShaperAudioProcessor::EditLock lock (processor);
        radial = processor.pads().algoControlValue (stage, layerBShown ? 1 : 0, "xform.radial", 0);
    }
    // The TAME glyph and its claim show the shown curve's values too.
    tameGlyph.repaintIfMoved();
    refreshClaimIfDocked (dockClaims[tameClaim]);
    if (std::isfinite (radial))
        radialKnob.setValue (radial, juce::dontSendNotification);
    syncWarpPadHandles();
}

void ShaperAudioProcessorEditor::syncWarpPadHandles()
{
    const auto drives = [] (const slot::Slot::Side& side, int firstAxis)
    {
        return side.kind == slot::padFace && (slotwin::findAssignment (side, firstAxis).valid() ||
                                              slotwin::findAssignment (side, firstAxis + 1).valid());
    };
    for (int pad = 0; pad < (int) warpPads.size(); ++pad)
    {
        const auto* entry = slotEntry (pad);
        const auto& claim = warpPadClaims[(size_t) pad];
        auto& control = warpPads[(size_t) pad];
        // A pad under the pointer's drag leads; its values follow it, not the other way round.
        if (entry == nullptr || !claim.facePosition || (padDragging && control.isMouseButtonDown()))
            continue;
        // Surfaces: 0 the MAIN face, 1 the Alt MAIN face, 2 the CMD face, 3 the Alt CMD face.
        // A handle a rounding step from its routed place stays: a position turned into its value
        // and back comes out an ulp or so away, and the user's own drag put it where it is.
        const auto place = [&claim] (int surface, juce::Point<float> shown, auto&& set)
        {
            const auto routed = claim.facePosition (surface);
            if (routed.getDistanceFrom (shown) > roundTripSlack)
                set (routed);
        };
        auto& sideA = control.view().sides[0];
        auto& sideB = control.view().sides[1];
        if (drives (entry->main, 0))
            place (0, sideA.mainPos, [&control] (juce::Point<float> p) { control.setPosition (p.x, p.y); });
        if (claim.hasCtrlMain && drives (entry->main, 2))
            place (2, sideB.mainPos, [&control] (juce::Point<float> p) { control.setCtrlPosition (p.x, p.y); });
        if (!claim.singleFace && entry->hasAlt)
            place (1, sideA.altPos, [&control] (juce::Point<float> p) { control.setAltFacePosition (p.x, p.y); });
        if (claim.hasCtrlAlt && entry->hasAlt)
            place (3, sideB.altPos, [&control] (juce::Point<float> p) { control.setCtrlAltPosition (p.x, p.y); });
    }
}

juce::Point<float> ShaperAudioProcessorEditor::morphPadPoint() const
{
    const float x = rawValueOr (processor, "morphPos", 0.0f);
    const float y = 3.0f - juce::jlimit (0.0f, 3.0f, rawValueOr (processor, "morphY", 0.0f));
    return { x, y };
}

juce::Rectangle<int> ShaperAudioProcessorEditor::padsRevealArea() const
{
    return morphPad.getBounds().getUnion (gridPad.getBounds());
}

void ShaperAudioProcessorEditor::hidePadsForSeeThrough()
{
    for (juce::Component* pad : { static_cast<juce::Component*> (&morphPad), static_cast<juce::Component*> (&gridPad) })
        if (pad->isVisible())
            pad->setVisible (false);
}

void ShaperAudioProcessorEditor::syncMorphPad()
{
    const bool visible = morphPad.isShown() && !tickState.padsSeeThrough;
    if (visible != morphPad.isVisible())
    {
        morphPad.setVisible (visible);
        if (auto* claim = findDockClaim ("curve"))
            refreshClaimIfDocked (*claim);
    }
    if (!visible)
        return;

    const auto point = morphPadPoint();
    const auto revision = padSide.morphCellsRevision();
    if ((double) point.x == morphPadX && (double) point.y == morphPadY && revision == morphPadRevision)
        return;
    morphPadX = point.x;
    morphPadY = point.y;
    morphPadRevision = revision;
    morphPad.repaint();
    if (auto* claim = findDockClaim ("curve"))
        refreshClaimIfDocked (*claim);
}

void ShaperAudioProcessorEditor::setCurveAlgoControl (const char* algoId, int control, float value)
{
    const int layer = editorState.editLayerB() ? 1 : 0;
    ShaperAudioProcessor::EditLock lock (processor);
    const auto& curve = processor.model().curveForEdit (editorState.editedStage(), layer);
    const int slot = curve.opSlotOfAlgo (algoId);
    if (slot < 0)
        return;
    processor.pads().setInstanceControl (editorState.editedStage(), layer, curve.opSlots[(size_t) slot].uid, control,
                                         value);
}

float ShaperAudioProcessorEditor::shownAlgoControlValue (const char* algoId, int control)
{
    const bool peekShown = editorState.peekedStage() >= 0;
    const int stage = peekShown ? editorState.peekedStage() : editorState.editedStage();
    const int layer = !peekShown && editorState.editLayerB() ? 1 : 0;
    ShaperAudioProcessor::EditLock lock (processor);
    return processor.pads().algoControlValue (stage, layer, algoId, control);
}

void ShaperAudioProcessorEditor::repaintPad (int host)
{
    if (host >= 0 && host < (int) warpPads.size())
        warpPads[(size_t) host].contentChanged();
    else if (host == tameHost)
        dockedGizmo.contentChanged();
}

juce::String ShaperAudioProcessorEditor::padHostLabel (int host)
{
    switch (host)
    {
    case 0:
    case 1:
    case 2:
    case 3:
        return "PAD " + juce::String (host + 1);
    case 4:
        return "BENDER";
    case 5:
        return "MACRO";
    case tameHost:
        return "TAME";
    default:
        return {};
    }
}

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
        segmentClaim = slotwin::claimFromSlot (workingSegmentSlot, { 2, false, true }, &curveEditor.dragConfig(),
                                               curveSide.segmentBridge());
        segmentClaim.mainFace.name = "SEGMENT";
        // Cleared so that the face forms its axis-label keys from the name when it is normalised.
        segmentClaim.mainFace.xLabelKey = segmentClaim.mainFace.yLabelKey = nullptr;
        segmentSlotValid = true;
        curveClaim->readoutText = [this] (int surface, juce::String& x, juce::String& y)
        {
            if (segmentSlotValid && segmentClaim.readoutText && curveSide.dockGizmoTarget() == 2)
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
        if (segmentSlotValid && curveSide.dockGizmoTarget() == 2)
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

void ShaperAudioProcessorEditor::refreshPadWidgets()
{
    syncWarpPadDots();
    refreshEditTarget();
    // Laid out in place: the curve editor keeps its bounds in the content area.
    curveEditor.resized();
    curveEditor.repaint();
}

} // namespace shaper
