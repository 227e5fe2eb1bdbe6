#include "editor/ShaperAudioProcessorEditor.h"

#include "processor/ShaperAudioProcessor.h"
#include "processor/history/History.h"
#include "ui/DisplayArea.h"

#include <algorithm>
#include <cmath>

namespace shaper
{

void ShaperAudioProcessorEditor::wireCurveEditor()
{
    // Offline the rendering thread steps the models and a host may restore from its own thread, so
    // every read and change the curve editor makes runs under the edit lock.
    curveEditor.modelScope = [this] (const std::function<void()>& body)
    {
        ShaperAudioProcessor::EditLock lock (processor);
        body();
    };

    // Edits address the edited stage and layer; node drags bind the shown one, which differs from
    // the edited one while a peek runs.
    auto& stages = processor.model();
    curveEditor.onCurveEdited = [this, &stages]
    { stages.commitCurveEdit (editorState.editedStage(), editorState.editLayerB() ? 1 : 0, -1.0f); };
    curveEditor.onNodeGestureBegin = [this, &stages] (int node)
    {
        stages.beginNodeDrag();
        stages.bindNodeSlot (editorState.shownStage(), node, editorState.shownLayerB() ? 1 : 0);
    };
    curveEditor.onNodeChanged = [this, &stages] (int node)
    {
        stages.unbindNodeSlot (editorState.shownStage(), node, editorState.shownLayerB() ? 1 : 0);
        stages.endNodeDrag();
    };
    curveEditor.onSegmentTouched = [this, &stages] (int segment)
    {
        stages.beginNodeDrag();
        ++segmentTouchCount;
        stages.bindSegmentLanes (editorState.editedStage(), segment, editorState.editLayerB() ? 1 : 0);
    };
    curveEditor.onSegmentGestureEnd = [this, &stages]
    {
        stages.endSegmentGestures();
        for (; segmentTouchCount > 0; --segmentTouchCount)
            stages.endNodeDrag();
    };
    // Every gesture ends here, also one that changed nothing (a box select, a pan, a click on a
    // node): only a curve that differs from the last step becomes the stage's ghost.
    curveEditor.onEditFinished = [this]
    {
        processor.frames().captureGhostIfChanged (editorState.shownStage(), editorState.shownLayerB() ? 1 : 0);
        processor.history().commitUndoTransaction ("Edit curve");
    };
    // Draw mode does not start while morph cells blend (edits then go to the base curves).
    curveEditor.canEnterDrawMode = [this] { return !processor.morph().morphBlendingActive(); };
    // Draw mode may put back the curve it started from, except on layer A of a stage with saved
    // frames, which keeps the drawn curve.
    curveEditor.canReplaceBaseCurve = [this]
    {
        return editorState.shownLayerB() || !isStageId (editorState.shownStage()) ||
               !processor.frames().hasSavedFrames (editorState.shownStage());
    };
    // Draw mode replacing linked nodes unlinks them here and returns the partner on the other
    // layer, which a later restore links again without committing anything.
    curveEditor.unlinkPartner = [this, &stages] (int node)
    {
        ShaperAudioProcessor::EditLock lock (processor);
        const int layer = editorState.shownLayerB() ? 1 : 0;
        const auto& own = stages.curveForEdit (editorState.shownStage(), layer);
        if (node < 0 || node >= (int) own.nodes.size() || own.nodes[(size_t) node].link == 0)
            return -1;
        const int partner =
            stages.curveForEdit (editorState.shownStage(), 1 - layer).nodeWithLink (own.nodes[(size_t) node].link);
        stages.setNodeLayerLink (editorState.shownStage(), node, false, layer);
        return partner;
    };
    curveEditor.relinkPartner = [this, &stages] (int partner, int linkId)
    {
        ShaperAudioProcessor::EditLock lock (processor);
        auto& other = stages.curveForEdit (editorState.shownStage(), editorState.shownLayerB() ? 0 : 1);
        if (partner >= 0 && partner < (int) other.nodes.size() && other.nodes[(size_t) partner].link == 0)
            other.nodes[(size_t) partner].link = linkId;
    };
    curveEditor.onBaseCurveReplaced = [this, &stages]
    {
        stages.captureChainOpValues (editorState.shownStage(), editorState.shownLayerB() ? 1 : 0);
        syncWarpPadDots();
    };
    curveEditor.onDrawModeChanged = [this] (bool on) { drawModeBtn.setToggleState (on, juce::dontSendNotification); };
    curveEditor.paintKeySource = [this] { return (unsigned) processor.curveBridge().getCurvesRevision(); };
    curveEditor.onLinkToOtherLayer = [this, &stages] (int node, bool link)
    { stages.setNodeLayerLink (editorState.editedStage(), node, link, editorState.editLayerB() ? 1 : 0); };
    curveEditor.onNodeRemoving = [this, &stages] (int node)
    { stages.removeLinkedPartnerNode (editorState.editedStage(), editorState.editLayerB() ? 1 : 0, node); };

    // Host slots of the node (kind 0) and segment pools, for the edited stage and layer.
    curveEditor.slotCount = [] (int kind) { return kind == 0 ? 16 : 8; };
    curveEditor.slotOf = [this] (int kind, int index)
    {
        return processor.pools().curveSlotOf (kind == 0, editorState.editedStage(), index,
                                              editorState.editLayerB() ? 1 : 0);
    };
    curveEditor.slotName = [this] (int kind, int slot) { return processor.pools().curveSlotLabel (kind == 0, slot); };
    curveEditor.assignSlot = [this] (int kind, int index, int slot)
    { assignCurveHostSlot (kind == 0, index, editorState.editLayerB() ? 1 : 0, slot); };

    curveEditor.curveRevision = [this] (const model::CurveModel* curve, float& seconds)
    { return glideInformation (curve, seconds); };
    curveEditor.densitySource = [this] (float x, float halfWidth) { return inputDensity (x, halfWidth); };

    // The smoothed marker follows the shown stage's dynamics activity; the frame tick aims it at
    // the same value, so a target taken during the glide never jumps to another measure.
    curveEditor.markerSource = [this] { return shownStageActivity(); };

    curveEditor.onBackgroundMenu = [this] (juce::Point<int>) { curveSide.showCurveMenu(); };

    // A snap or step setting changed in the segment pad's pop-up is a preference the next editor keeps.
    curveEditor.getSegmentPad().callbacks().onConfigCycled = [this] { saveUiPrefs(); };

    // The processor is about to free a curve model object: the curve editor moves to the model that
    // now stands for what it shows, before the old one is gone. The edited stage layer stands for
    // the curve editor's own model, which a preview keeps aside; the previewed stage for the one it shows.
    processor.editorSide().setModelReplacedCallback (
        [this] (model::CurveModel& retired, int)
        {
            auto* replacement =
                &processor.model().curveForEdit (editorState.editedStage(), editorState.editLayerB() ? 1 : 0);
            auto* peekReplacement = editorState.peekedStage() >= 0
                                        ? &processor.model().curveForEdit (editorState.peekedStage(), 0)
                                        : replacement;
            curveEditor.replaceModel (&retired, peekReplacement, replacement);
        });
}

void ShaperAudioProcessorEditor::commitCurveEdit (const juce::String& undoName)
{
    curveEditor.repaint();
    if (transformDrag)
        return;
    processor.frames().captureGhostIfChanged (editorState.editedStage(), editorState.editLayerB() ? 1 : 0);
    processor.history().commitUndoTransaction (undoName);
}

unsigned ShaperAudioProcessorEditor::glideInformation (const model::CurveModel* curve, float& seconds) const
{
    auto& stages = processor.model();
    for (int stage = 0; stage < numStages; ++stage)
        for (int layer = 0; layer < 2; ++layer)
        {
            const auto& edit = stages.stageEditState (stage);
            const bool own = curve == &processor.stageArea().stage (stage).layers[(size_t) layer];
            const bool snappedCell = layer == 0 && curve != nullptr && curve == edit.ghost &&
                                     !processor.morph().morphBlendingActive() &&
                                     processor.frames().gridCellWeight (stage) >= 1.0f;
            if (own || snappedCell)
            {
                // The counter is raised after the time is stored: read it first.
                const auto serial = edit.glideCounter[(size_t) layer].load (std::memory_order_acquire);
                seconds = edit.pendingGlide[(size_t) layer].load (std::memory_order_relaxed);
                return (unsigned) serial;
            }
        }
    seconds = 0.0f;
    return 0;
}

float ShaperAudioProcessorEditor::inputDensity (float x, float halfWidth) const
{
    auto& levels = processor.model().getLevelMeters();
    const int displayStage = processor.editorSide().getDisplayStage();
    if (!isStageId (displayStage))
        return 0.0f;
    const float peak = levels.displayPeak[(size_t) displayStage].load (std::memory_order_relaxed);
    if (!(peak > 1.0e-6f))
        return 0.0f;
    const int shown = editorState.peekedOrEditedStage();
    if (!isStageId (shown))
        return 0.0f;

    const auto binOf = [] (float v) {
        return juce::jlimit (0, LevelMeters::bins - 1,
                             (int) std::floor ((v * 0.5f + 0.5f) * (float) LevelMeters::bins));
    };
    const int lo = binOf (std::min (x - halfWidth, x + halfWidth));
    const int hi = binOf (std::max (x - halfWidth, x + halfWidth));
    float most = 0.0f;
    for (int bin = lo; bin <= hi; ++bin)
        most = std::max (most, levels.display[(size_t) shown][(size_t) bin].load (std::memory_order_relaxed));
    return juce::jlimit (0.0f, 1.0f, std::sqrt (most / peak));
}

void ShaperAudioProcessorEditor::refreshEditTarget()
{
    auto& stages = processor.model();
    editorState.setLayersSplit (stages.anyStageUsesChanInd());
    if (!editorState.layersSplit())
        editorState.setEditLayerB (false);

    // A running preview is set aside while the curve editor is re-pointed, and shown again after.
    const int resumePeek = editorState.peekedStage();
    if (resumePeek >= 0)
        peekStage (-1);

    const int layer = editorState.editLayerB() ? 1 : 0;
    curveEditor.setModel (&stages.curveForEdit (editorState.editedStage(), layer));
    editorState.setShownStageLayer (editorState.editedStage(), editorState.editLayerB());
    curveEditor.setOtherLayer (editorState.layersSplit() ? &stages.curveForEdit (editorState.editedStage(), 1 - layer)
                                                         : nullptr,
                               editorState.layersSplit());
    curveEditor.repaint();

    setStageLabels (editorState.editedStage());
    if (editorState.shownStage() != slotTableStage)
        resyncSlotTable();
    editorState.setOverlayBand (overlayBandOf (editorState.editedStage()));
    retargetOverlayToEditedStage();
    syncWarpPadDots();
    // The stereo ring shows whether layer B is in use.
    if (auto* ring = findDockClaim ("ring"); ring != nullptr && dockBroker.activeClaim() == ring)
        dockedGizmo.repaint();
    stereoRingIcon.repaint();

    if (resumePeek >= 0)
        peekStage (resumePeek);
}

int ShaperAudioProcessorEditor::overlayBandOf (int stage) const
{
    if (!isStageId (stage))
        return -1;
    const char* prefix = stagePrefix (stage); // "c2r1_": column and row digits
    const int column = prefix[1] - '0';
    const int row = prefix[3] - '0';
    const int bands = processor.grid().columnBandCount (column - 1);
    const bool bandRow = (bands == 2 && row >= 2 && row <= 3) || (bands >= 3 && row >= 1 && row <= 3);
    return bands >= 2 && bandRow ? 3 - row : -1;
}

void ShaperAudioProcessorEditor::checkStaleFrames()
{
    int count = 0;
    {
        ShaperAudioProcessor::EditLock lock (processor);
        auto& frames = processor.frames();
        if (padSignature.empty())
        {
            padSignature = frames.captureChainSignature();
            return;
        }
        if (frames.chainSignatureUnchanged (padSignature))
            return;
        count = frames.countStaleFrames (padSignature);
        padSignature = frames.captureChainSignature();
    }
    warnFramesBroken (count);
}

juce::String ShaperAudioProcessorEditor::staleFramesMessage (int count)
{
    const bool one = count == 1;
    return juce::String (count) + (one ? " saved frame was" : " saved frames were") +
           " made with this stage's previous pad algorithms. " +
           (one ? "It keeps its stored sound, but it is now stale: "
                : "They keep their stored sound, but they are now stale: ") +
           "a re-bake will render differently.\n\nUndo reverts the change.";
}

void ShaperAudioProcessorEditor::warnFramesBroken (int count)
{
    if (count <= 0)
        return;
    // Delivered later so that the notice never opens inside a tick or an edit.
    juce::Component::SafePointer<ShaperAudioProcessorEditor> self (this);
    juce::MessageManager::callAsync (
        [self, message = staleFramesMessage (count)]
        {
            if (self != nullptr && self->dialogHost.getOpenDialog() == nullptr)
                self->dialogHost.showNotice ("Saved frames are stale", message);
        });
}

void ShaperAudioProcessorEditor::updateDriveGlow()
{
    curveEditor.setLevelMarker (std::clamp (levelStrip.getStageLevelHold(), 0.0f, 1.0f));
}

float ShaperAudioProcessorEditor::shownStageActivity() const
{
    const int stage = levelStage();
    if (!isStageId (stage))
        return 0.0f;
    return std::clamp (processor.audioEngine().frameState().meters.stages[(size_t) stage].stageDetectorLevel.load (
                           std::memory_order_relaxed),
                       0.0f, 1.0f);
}

void ShaperAudioProcessorEditor::updateDynamicsActivity()
{
    curveEditor.aimMarker (shownStageActivity());
}

void ShaperAudioProcessorEditor::assignCurveHostSlot (bool nodePool, int index, int layer, int slot)
{
    // A locked claim outlives a curve step's restore, so the claim is a step of the whole state,
    // as an EQ node's is.
    processor.history().runWholeStateStep (hostSlotStep,
                                           [this, nodePool, index, layer, slot]
                                           {
                                               processor.pools().assignCurveSlot (nodePool, editorState.editedStage(),
                                                                                  index, layer, slot);
                                               return true;
                                           });
}

} // namespace shaper
