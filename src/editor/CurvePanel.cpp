#include "editor/CurvePanel.h"

#include "engine/StageId.h"
#include "processor/ShaperAudioProcessor.h"
#include "processor/frames/FrameGrid.h"
#include "processor/history/History.h"
#include "ui/DisplayArea.h"

#include <algorithm>
#include <cmath>

namespace shaper::ui
{
namespace
{
    constexpr int cellCount = 16;
    constexpr int bounceItem = 500;
    constexpr int firstFrameCellItem = 100;
    constexpr int firstMorphSlotItem = 200;
    constexpr int noneItem = 999;
    constexpr int frameGridEditorItem = 450;
    constexpr int firstExportItem = 400;
    constexpr int firstRollItem = 520;
    constexpr int rollBackItem = 700002;
    constexpr int rollForwardItem = 700003;
    constexpr int rollHoldItem = 700004;

    juce::String overwritten (juce::String text, bool set)
    {
        return set ? text + "  (overwrite)" : text;
    }
} // namespace

CurvePanel::CurvePanel (Wiring wiring)
    : processor (wiring.processor)
    , editorState (wiring.state)
    , curveEditor (wiring.curveEditor)
    , dialogs (wiring.dialogs)
    , broker (wiring.broker)
    , dockedControl (wiring.dockedControl)
    , findDockClaim (std::move (wiring.findDockClaim))
    , ringIcon (wiring.ringIcon)
    , showMenu (std::move (wiring.showMenu))
    , addPartItems (std::move (wiring.addPartItems))
    , runSharedMenuItem (std::move (wiring.runSharedMenuItem))
    , morphPad (wiring.morphPad)
    , gridPad (wiring.gridPad)
    , syncFrameGrid (std::move (wiring.syncFrameGrid))
    , syncWarpPadDots (std::move (wiring.syncWarpPadDots))
    , openFrameGridEditor (std::move (wiring.openFrameGridEditor))
    , exportWavetable (std::move (wiring.exportWavetable))
    , peekStage (std::move (wiring.peekStage))
    , setStageLabels (std::move (wiring.setStageLabels))
    , syncSlotTable (std::move (wiring.syncSlotTable))
    , retargetOverlay (std::move (wiring.retargetOverlay))
    , showDrawMode (std::move (wiring.showDrawMode))
    , saveUiPrefs (std::move (wiring.saveUiPrefs))
    , stageLevelHold (std::move (wiring.stageLevelHold))
{
}

CurvePanel::~CurvePanel() = default;

void CurvePanel::wireCurveEditor()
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
    curveEditor.onDrawModeChanged = [this] (bool on) { showDrawMode (on); };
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

    curveEditor.onBackgroundMenu = [this] (juce::Point<int>) { showCurveMenu(); };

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

void CurvePanel::commitCurveEdit (const juce::String& undoName)
{
    curveEditor.repaint();
    if (transformDrag)
        return;
    processor.frames().captureGhostIfChanged (editorState.editedStage(), editorState.editLayerB() ? 1 : 0);
    processor.history().commitUndoTransaction (undoName);
}

unsigned CurvePanel::glideInformation (const model::CurveModel* curve, float& seconds) const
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

float CurvePanel::inputDensity (float x, float halfWidth) const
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

void CurvePanel::refreshEditTarget()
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
    syncSlotTable();
    editorState.setOverlayBand (overlayBandOf (editorState.editedStage()));
    retargetOverlay();
    syncWarpPadDots();
    // The stereo ring shows whether layer B is in use.
    if (auto* ring = findDockClaim ("ring"); ring != nullptr && broker.activeClaim() == ring)
        dockedControl.repaint();
    ringIcon.repaint();

    if (resumePeek >= 0)
        peekStage (resumePeek);
}

int CurvePanel::overlayBandOf (int stage) const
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

void CurvePanel::checkStaleFrames()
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

juce::String CurvePanel::staleFramesMessage (int count)
{
    const bool one = count == 1;
    return juce::String (count) + (one ? " saved frame was" : " saved frames were") +
           " made with this stage's previous pad algorithms. " +
           (one ? "It keeps its stored sound, but it is now stale: "
                : "They keep their stored sound, but they are now stale: ") +
           "a re-bake will render differently.\n\nUndo reverts the change.";
}

void CurvePanel::warnFramesBroken (int count)
{
    if (count <= 0)
        return;
    // Delivered later so that the notice never opens inside a tick or an edit.
    juce::Component::SafePointer<CurvePanel> self (this);
    juce::MessageManager::callAsync (
        [self, message = staleFramesMessage (count)]
        {
            if (self != nullptr && self->dialogs.getOpenDialog() == nullptr)
                self->dialogs.showNotice ("Saved frames are stale", message);
        });
}

void CurvePanel::updateDriveGlow()
{
    curveEditor.setLevelMarker (std::clamp (stageLevelHold(), 0.0f, 1.0f));
}

float CurvePanel::shownStageActivity() const
{
    const int stage = editorState.peekedOrEditedStage();
    if (!isStageId (stage))
        return 0.0f;
    return std::clamp (processor.audioEngine().frameState().meters.stages[(size_t) stage].stageDetectorLevel.load (
                           std::memory_order_relaxed),
                       0.0f, 1.0f);
}

void CurvePanel::updateDynamicsActivity()
{
    curveEditor.aimMarker (shownStageActivity());
}

void CurvePanel::assignCurveHostSlot (bool nodePool, int index, int layer, int slot)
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

CurvePanel::CurveMenuFacts CurvePanel::curveMenuFacts()
{
    CurveMenuFacts facts;
    if (!isStageId (editorState.editedStage()))
        return facts;

    {
        ShaperAudioProcessor::EditLock lock (processor);
        const auto& frames = processor.stageArea().stage (editorState.editedStage()).layers[0].frames;
        facts.frameCount = (int) frames.size();
        for (int i = 0; i < std::min (facts.frameCount, cellCount); ++i)
            facts.frameSet[(size_t) i] = frames[(size_t) i].set;
    }
    const int listed = std::min (facts.frameCount, cellCount);
    const int firstClear =
        (int) (std::find (facts.frameSet.begin(), facts.frameSet.begin() + listed, false) - facts.frameSet.begin());
    if (firstClear < listed)
        facts.firstEmptyCell = firstClear;
    else if (facts.frameCount < cellCount)
        facts.firstEmptyCell = facts.frameCount;

    const juce::String prefix (stagePrefix (editorState.editedStage()));
    const auto* x = processor.parameters().getRawParameterValue (prefix + "framePos");
    const auto* y = processor.parameters().getRawParameterValue (prefix + "framePosY");
    if (x != nullptr && y != nullptr)
        facts.currentCell =
            std::max (0, FrameGrid::gridCellIndex (x->load(), std::clamp (3.0f - y->load(), 0.0f, 3.0f)));

    const auto& morphCells = processor.morph().cells().hasState;
    for (int i = 0; i < cellCount; ++i)
        facts.morphCellExists[(size_t) i] = morphCells[(size_t) i] != 0;
    for (int i = 0; i < cellCount; ++i)
        if (!facts.morphCellExists[(size_t) i])
        {
            facts.firstEmptySlot = i;
            break;
        }

    facts.curveHeld =
        processor.editorSide().randomizer().isCurveHeld (editorState.editedStage(), editorState.editLayerB() ? 1 : 0);
    return facts;
}

juce::PopupMenu CurvePanel::buildCurveMenu()
{
    const auto facts = curveMenuFacts();
    juce::PopupMenu menu;
    menu.addItem (bounceItem, "Bounce curve  (flatten to base)");
    menu.addSeparator();

    juce::PopupMenu frameGrid;
    const int current = facts.currentCell;
    frameGrid.addItem (
        firstFrameCellItem + current,
        overwritten ("Current cell (cell " + juce::String (current + 1) + ")", facts.frameSet[(size_t) current]));
    if (facts.firstEmptyCell >= 0)
        frameGrid.addItem (firstFrameCellItem + facts.firstEmptyCell,
                           "First empty (cell " + juce::String (facts.firstEmptyCell + 1) + ")");
    else
        frameGrid.addItem (noneItem, "First empty (none)", false);
    frameGrid.addSeparator();
    for (int i = 0; i < cellCount; ++i)
        frameGrid.addItem (firstFrameCellItem + i,
                           overwritten ("Cell " + juce::String (i + 1), facts.frameSet[(size_t) i]));
    menu.addSubMenu ("Save curve to frame grid", frameGrid);

    juce::PopupMenu morpher;
    if (facts.firstEmptySlot >= 0)
        morpher.addItem (firstMorphSlotItem + facts.firstEmptySlot,
                         "First empty (slot " + juce::String (facts.firstEmptySlot + 1) + ")");
    else
        morpher.addItem (noneItem, "First empty (none)", false);
    morpher.addSeparator();
    for (int i = 0; i < cellCount; ++i)
        morpher.addItem (firstMorphSlotItem + i,
                         overwritten ("Slot " + juce::String (i + 1), facts.morphCellExists[(size_t) i]));
    menu.addSubMenu ("Save preset to morpher", morpher);
    menu.addSeparator();

    menu.addItem (frameGridEditorItem, "Wavetable editor...");
    juce::PopupMenu exports;
    exports.addItem (firstExportItem, "256 frames  (the field's expectation)");
    exports.addItem (firstExportItem + 1, "64 frames");
    exports.addItem (firstExportItem + 2, "16 frames  (one per cell, no fill)");
    menu.addSubMenu ("Export wavetable...", exports, facts.frameCount > 0);
    menu.addSeparator();

    addPartItems (menu);
    menu.addSeparator();

    juce::PopupMenu roll;
    roll.addItem (firstRollItem, "Roll shape");
    roll.addItem (firstRollItem + 1, "Roll shape + nodes");
    roll.addItem (firstRollItem + 2, "Nudge");
    // Stepping shows another snapshot of the edited curve, which a preview of another stage hides.
    const auto history = processor.editorSide().randomizer().historyInfo (curveRollTarget (0));
    const bool previewing = editorState.peekedStage() >= 0;
    roll.addItem (rollBackItem, "Back", !previewing && history.count >= 1);
    roll.addItem (rollForwardItem, "Forward", !previewing && history.index >= 0 && history.index < history.count - 1);
    roll.addItem (rollHoldItem, "Hold this curve (rolls skip it)", true, facts.curveHeld);
    menu.addSubMenu ("Randomize curve", roll);
    return menu;
}

void CurvePanel::showCurveMenu()
{
    showMenu (
        buildCurveMenu(), curveEditor, [this] (int result) { handleCurveMenuResult (result); }, true);
}

Randomizer::Target CurvePanel::curveRollTarget (int mode) const noexcept
{
    Randomizer::Target target;
    target.kind = 0;
    target.stage = editorState.editedStage();
    target.layer = editorState.editLayerB() ? 1 : 0;
    target.mode = mode;
    return target;
}

void CurvePanel::handleCurveMenuResult (int id)
{
    const int layer = editorState.editLayerB() ? 1 : 0;
    auto& randomizer = processor.editorSide().randomizer();
    if (runSharedMenuItem (id))
        return;
    if (id >= firstRollItem && id <= firstRollItem + 2)
    {
        // The roll records its own undo step when it changed something; a refusal changes nothing.
        if (randomizer.rollNew (curveRollTarget (id - firstRollItem)).ok)
            afterCurveRoll();
    }
    else if (id >= firstFrameCellItem && id < firstFrameCellItem + cellCount)
    {
        processor.frames().saveFrameToCell (editorState.editedStage(), id - firstFrameCellItem);
        syncFrameGrid();
        gridPad.repaint();
    }
    else if (id >= firstMorphSlotItem && id < firstMorphSlotItem + cellCount)
    {
        processor.morph().storeMorphCell (id - firstMorphSlotItem);
        morphPad.repaint();
    }
    else if (id >= firstExportItem && id <= firstExportItem + 2)
    {
        static constexpr int exportFrames[]{ 256, 64, 16 };
        exportWavetable (exportFrames[id - firstExportItem]);
    }
    else if (id == frameGridEditorItem)
    {
        openFrameGridEditor();
    }
    else if (id == bounceItem)
    {
        processor.frames().bounceCurve (editorState.editedStage(), layer);
        syncWarpPadDots();
        refreshEditTarget();
        curveEditor.repaint();
    }
}

void CurvePanel::afterCurveRoll()
{
    // A roll or step replaces part trees, which may hand the curve editor new values to show.
    syncWarpPadDots();
    curveEditor.repaint();
}

} // namespace shaper::ui
