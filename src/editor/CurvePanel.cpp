/*
 * Connects the curve editor, the docked two-axis control and the curve menu to the processor's
 * curve models. The wire functions install the callbacks and have to run before input arrives;
 * from then on edits go to the stage and layer named by the editor state, and finished gestures
 * become undo steps. The docked control serves one of five targets, worked out anew by
 * dockGizmoTarget at each use: installCurveTarget loads its faces and position, and driveDockGizmo
 * carries its movement back. refreshEditTarget must follow a change of stage or layer, since the
 * curve editor holds pointers to the models it shows.
 */
#include "editor/CurvePanel.h"

#include "chain/algo/AlgoRegistry.h"
#include "editor/KeyState.h"
#include "engine/StageId.h"
#include "params/ParamIds.h"
#include "processor/ShaperAudioProcessor.h"
#include "processor/frames/FrameGrid.h"
#include "processor/history/History.h"
#include "ui/DisplayArea.h"
#include "ui/help/TooltipTable.h"
#include "ui/skin/GlobalColours.h"

#include <algorithm>
#include <cmath>

namespace shaper::ui
{
namespace
{
    constexpr int cellCount = 16;
    constexpr int bounceItem = 500;
    // The "first" ids start blocks: frame cells take 100 to 115, morph slots 200 to 215, exports
    // 400 to 402 and rolls 520 to 522. handleCurveMenuResult subtracts the start to find the
    // choice, so a new block must not overlap another.
    constexpr int firstFrameCellItem = 100;
    constexpr int firstMorphSlotItem = 200;
    // Used on disabled lines only, so it does not come back as a choice.
    constexpr int noneItem = 999;
    constexpr int frameGridEditorItem = 450;
    constexpr int firstExportItem = 400;
    constexpr int firstRollItem = 520;
    // This id and the next two have no branch in handleCurveMenuResult. They are offered to
    // runSharedMenuItem, which sees each result first.
    constexpr int rollBackItem = 700002;
    constexpr int rollForwardItem = 700003;
    constexpr int rollHoldItem = 700004;

    juce::String overwritten (juce::String text, bool set)
    {
        return set ? text + "  (overwrite)" : text;
    }

    constexpr juce::uint32 morphColour = 0xff3fc9a8;
    constexpr float wheelZoomStep = 1.1f;

    zemra::DualXYFace nodeFace (const char* x, const char* y, bool unipolar, juce::Point<float> home, const char* title)
    {
        zemra::DualXYFace face;
        face.kind = zemra::DualXYFace::pad;
        face.xCaption = x;
        face.yCaption = y;
        face.unipolar = unipolar;
        face.defaultPos = home;
        face.name = title;
        face.showTitle = true;
        return face;
    }

    // The faces of the docked node, made once and shared by every editor.
    struct NodeFaces
    {
        zemra::DualXYFace position = nodeFace ("X", "Y", false, { 0.0f, 0.0f }, "NODE");
        zemra::DualXYFace hardness = nodeFace ("HARDNESS", "GRAVITY", true, { 0.5f, 0.5f }, "NODE");
        zemra::DualXYFace tilt = nodeFace ("TILT", "BYPASS", true, { 0.5f, 0.0f }, "NODE");
        zemra::DualXYFace endNode = nodeFace ("END TILT", "Y", false, { 0.0f, 0.0f }, "END NODE");
        zemra::DualXYFace skew = nodeFace ("SKEW", "SQUEEZE", true, { 0.5f, 0.5f }, "NODE");
    };

    // setCtrlFaces is handed pointers to these faces, so they must not be temporaries. The
    // function static is built at the first call and lives until the program ends.
    const NodeFaces& nodeFaces()
    {
        static const NodeFaces faces;
        return faces;
    }

    float rawOr (const ShaperAudioProcessor& processor, const juce::String& id, float absent)
    {
        const auto* raw = processor.parameters().getRawParameterValue (id);
        return raw != nullptr ? raw->load (std::memory_order_relaxed) : absent;
    }

    /** The colour moved 2/7 of the way to white, channel by channel, truncated. */
    juce::Colour towardsWhite (juce::Colour c)
    {
        // It is the distance to white that is scaled and truncated: 100 is 155 away, 110 of that
        // remains, and the result is 145. A channel at 255 stays there.
        const auto lift = [] (juce::uint8 v) { return (juce::uint8) (255 - (int) ((float) (255 - v) * 0.71428573f)); };
        return juce::Colour (lift (c.getRed()), lift (c.getGreen()), lift (c.getBlue()), c.getAlpha());
    }

    void strokePreview (juce::Graphics& g, const juce::Path& path, juce::Colour colour)
    {
        // A wide, faint stroke goes under a narrow, bright one, which gives the line a soft glow.
        g.setColour (colour.withAlpha ((juce::uint8) 0x4c));
        g.strokePath (path, juce::PathStrokeType (2.6f));
        g.setColour (towardsWhite (colour).withAlpha ((juce::uint8) 0xe6));
        g.strokePath (path, juce::PathStrokeType (1.2f));
    }

    void paintQuarterGrid (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour colour)
    {
        g.setColour (colour);
        for (int i = 1; i <= 3; ++i)
        {
            const float x = r.getX() + (float) i * r.getWidth() / 4.0f;
            const float y = r.getY() + (float) i * r.getHeight() / 4.0f;
            g.drawLine (x, r.getY(), x, r.getBottom(), 1.0f);
            g.drawLine (r.getX(), y, r.getRight(), y, 1.0f);
        }
    }

    // A pad overlay counts as shown while its presence is above this.
    constexpr float padShownAbove = 0.004f;

    struct AxisNames
    {
        const char* x;
        const char* y;
    };

    // The axis names of the five docked targets, in dockGizmoTarget's order.
    constexpr std::array<AxisNames, 5> targetAxes{ { { "MORPH X", "MORPH Y" },
                                                     { "FRAME X", "FRAME Y" },
                                                     { "S-CURVE", "LOG/EXP" },
                                                     { "VIEW X", "VIEW Y" },
                                                     { "NODE X", "NODE Y" } } };

    juce::String percent (float fraction)
    {
        return juce::String (juce::roundToInt (100.0f * fraction)) + " %";
    }

    // Slot ids count up from here and must stay below releaseSegmentSlotItem, which leaves room
    // for 99 slots; wireCurveEditor sets 8 for segments.
    constexpr int firstSegmentSlotItem = 1100;
    constexpr int releaseSegmentSlotItem = 1199;
    constexpr float defaultEdge = 0.1f;
    constexpr float defaultTaper = 0.5f;

    juce::String roundedPercent (float fraction)
    {
        return juce::String (juce::roundToInt (100.0f * fraction)) + " %";
    }
} // namespace

CurvePanel::CurvePanel (Wiring wiring)
    : processor (wiring.processor)
    , editorState (wiring.state)
    , curveArea (wiring.area)
    , curveEditor (wiring.area.getCurveEditor())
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
    , spectrumOverlay (wiring.spectrumOverlay)
    , fullAreaPopupVisible (std::move (wiring.fullAreaPopupVisible))
    , syncFrameGrid (std::move (wiring.syncFrameGrid))
    , syncWarpPadDots (std::move (wiring.syncWarpPadDots))
    , openFrameGridEditor (std::move (wiring.openFrameGridEditor))
    , exportWavetable (std::move (wiring.exportWavetable))
    , peekStage (std::move (wiring.peekStage))
    , setStageLabels (std::move (wiring.setStageLabels))
    , syncSlotTable (std::move (wiring.syncSlotTable))
    , retargetOverlay (std::move (wiring.retargetOverlay))
    , saveUiPrefs (std::move (wiring.saveUiPrefs))
    , stageLevelHold (std::move (wiring.stageLevelHold))
    , slotTable (processor, editorState, std::move (wiring.slots))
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
        // The drag is opened before the node is bound, and onNodeChanged undoes the two in
        // reverse: unbind, then end. Both use the shown stage and layer, so that the slot bound
        // here is the one released there.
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
        // One gesture can touch several segments, and each touch opens a node drag of its own. The
        // count lets the end of the gesture close exactly as many.
        ++segmentTouchCount;
        stages.bindSegmentLanes (editorState.editedStage(), segment, editorState.editLayerB() ? 1 : 0);
    };
    curveEditor.onSegmentGestureEnd = [this, &stages]
    {
        stages.endSegmentGestures();
        // After touches on two segments this runs twice and leaves the count at zero, ready for
        // the next gesture.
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
        // A node outside the curve, or one whose link is 0 and so has no partner, answers -1 and
        // changes nothing.
        if (node < 0 || node >= (int) own.nodes.size() || own.nodes[(size_t) node].link == 0)
            return -1;
        // Looked up before the unlinking below, while the link id still leads from one node to the
        // other.
        const int partner =
            stages.curveForEdit (editorState.shownStage(), 1 - layer).nodeWithLink (own.nodes[(size_t) node].link);
        stages.setNodeLayerLink (editorState.shownStage(), node, false, layer);
        return partner;
    };
    curveEditor.relinkPartner = [this, &stages] (int partner, int linkId)
    {
        ShaperAudioProcessor::EditLock lock (processor);
        auto& other = stages.curveForEdit (editorState.shownStage(), editorState.shownLayerB() ? 0 : 1);
        // The index may be out of date by the time of the restore, so it is checked against the
        // present curve. A node that has a link by now keeps it.
        if (partner >= 0 && partner < (int) other.nodes.size() && other.nodes[(size_t) partner].link == 0)
            other.nodes[(size_t) partner].link = linkId;
    };
    curveEditor.onBaseCurveReplaced = [this, &stages]
    {
        stages.captureChainOpValues (editorState.shownStage(), editorState.shownLayerB() ? 1 : 0);
        syncWarpPadDots();
    };
    curveEditor.onDrawModeChanged = [this] (bool on)
    { curveArea.drawModeButton().setToggleState (on, juce::dontSendNotification); };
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
            // A preview shows layer A, whichever layer is being edited. With no preview running,
            // both replacements are the same model.
            auto* peekReplacement = editorState.peekedStage() >= 0
                                        ? &processor.model().curveForEdit (editorState.peekedStage(), 0)
                                        : replacement;
            curveEditor.replaceModel (&retired, peekReplacement, replacement);
        });
}

void CurvePanel::commitCurveEdit (const juce::String& undoName)
{
    curveEditor.repaint();
    // During a transform drag the curve is repainted and nothing more: neither a ghost nor an undo
    // step is made for the movements in between.
    if (transformDrag)
        return;
    processor.frames().captureGhostIfChanged (editorState.editedStage(), editorState.editLayerB() ? 1 : 0);
    processor.history().commitUndoTransaction (undoName);
}

// Finds the stage layer the given curve stands for and returns its glide counter, with the glide
// time in seconds. A caller can tell from a changed counter that a new glide was set. A curve that
// belongs to no stage layer, null included, gives 0 and a time of 0.
unsigned CurvePanel::glideInformation (const model::CurveModel* curve, float& seconds) const
{
    auto& stages = processor.model();
    for (int stage = 0; stage < numStages; ++stage)
        for (int layer = 0; layer < 2; ++layer)
        {
            const auto& edit = stages.stageEditState (stage);
            const bool own = curve == &processor.stageArea().stage (stage).layers[(size_t) layer];
            // A stage's ghost is a separate object but counts as its layer A when the frame grid
            // rests fully on one cell and no morph cells blend. With a cell weight of 0.8 the
            // ghost is not matched here.
            const bool snappedCell = layer == 0 && curve != nullptr && curve == edit.ghost &&
                                     !processor.morph().morphBlendingActive() &&
                                     processor.frames().gridCellWeight (stage) >= 1.0f;
            if (own || snappedCell)
            {
                // The counter is raised after the time is stored: read it first.
                const auto serial = edit.glideCounter[(size_t) layer].load (std::memory_order_acquire);
                // Relaxed is enough here, because the acquire load of the counter above already
                // orders this read after it.
                seconds = edit.pendingGlide[(size_t) layer].load (std::memory_order_relaxed);
                return (unsigned) serial;
            }
        }
    seconds = 0.0f;
    return 0;
}

// Gives the curve editor a strength from 0 to 1 for the input around x: the largest meter bin
// within halfWidth of x, measured against the display peak. Without a valid stage or a usable peak
// it is 0.
float CurvePanel::inputDensity (float x, float halfWidth) const
{
    auto& levels = processor.model().getLevelMeters();
    const int displayStage = processor.editorSide().getDisplayStage();
    if (!isStageId (displayStage))
        return 0.0f;
    const float peak = levels.displayPeak[(size_t) displayStage].load (std::memory_order_relaxed);
    // Written as a negated comparison so that a NaN peak also ends here. It keeps the division
    // below away from zero.
    if (!(peak > 1.0e-6f))
        return 0.0f;
    const int shown = editorState.peekedOrEditedStage();
    if (!isStageId (shown))
        return 0.0f;

    const auto binOf = [] (float v) {
        // Maps -1..1 onto the bins, with 0 at the start of the upper half. An x of exactly 1 would
        // land one past the last bin, which the limit prevents, as it does for a window reaching
        // beyond the domain.
        return juce::jlimit (0, LevelMeters::bins - 1,
                             (int) std::floor ((v * 0.5f + 0.5f) * (float) LevelMeters::bins));
    };
    const int lo = binOf (std::min (x - halfWidth, x + halfWidth));
    const int hi = binOf (std::max (x - halfWidth, x + halfWidth));
    float most = 0.0f;
    for (int bin = lo; bin <= hi; ++bin)
        most = std::max (most, levels.display[(size_t) shown][(size_t) bin].load (std::memory_order_relaxed));
    // The square root lifts quiet parts into view: a bin at a quarter of the peak gives 0.5. The
    // limit holds the result at 1 for a bin above the peak.
    return juce::jlimit (0.0f, 1.0f, std::sqrt (most / peak));
}

// Points everything that shows the edited curve at the present stage and layer. The layer is
// settled first, then the curve editor gets its models, and the labels, slot table, overlay and
// dots follow from them. It has to be called after the edited stage or layer changed, as the "A"
// and "B" buttons do.
void CurvePanel::refreshEditTarget()
{
    auto& stages = processor.model();
    editorState.setLayersSplit (stages.anyStageUsesChanInd());
    // Without split layers there is no layer B to edit, so a leftover choice of B falls back to A
    // before any model is fetched.
    if (!editorState.layersSplit())
        editorState.setEditLayerB (false);

    // A running preview is set aside while the curve editor is re-pointed, and shown again after.
    const int resumePeek = editorState.peekedStage();
    if (resumePeek >= 0)
        peekStage (-1);

    const int layer = editorState.editLayerB() ? 1 : 0;
    curveEditor.setModel (&stages.curveForEdit (editorState.editedStage(), layer));
    // With the preview set aside, the shown stage and layer are the edited ones again. The node
    // and draw callbacks address the shown pair, so it has to agree with the model just set.
    editorState.setShownStageLayer (editorState.editedStage(), editorState.editLayerB());
    // The other layer is handed over only while the layers are split; otherwise the pointer is
    // null.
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

void CurvePanel::wireEditTargetControls (EditTargetControls controls)
{
    curveArea.editAButton().onClick = [this]
    {
        editorState.setEditLayerB (false);
        refreshEditTarget();
    };
    curveArea.editBButton().onClick = [this]
    {
        editorState.setEditLayerB (true);
        refreshEditTarget();
    };
    curveArea.drawModeButton().onClick = [this] { curveEditor.setDrawMode (!curveEditor.isDrawMode()); };
    // The focus callback is copied into both handlers because controls is a by-value parameter and
    // ends with this function.
    controls.inputDetailEq.onClick = [focus = controls.focusDetailEq] { focus (0); };
    controls.outputDetailEq.onClick = [focus = controls.focusDetailEq] { focus (1); };
    auto& morphReveal = controls.morphReveal;
    morphReveal.setRange (-1.0, 1.0);
    // Set silently and before the handler is installed, so wiring the slider does not change the
    // pad's opacity.
    morphReveal.setValue (-1.0, juce::dontSendNotification);
    morphReveal.onValueChange = [this, &morphReveal] { morphPad.setOpacity ((float) morphReveal.getValue()); };
    auto& gridReveal = controls.gridReveal;
    gridReveal.setRange (-1.0, 1.0);
    gridReveal.setValue (-1.0, juce::dontSendNotification);
    gridReveal.onValueChange = [this, &gridReveal] { gridPad.setOpacity ((float) gridReveal.getValue()); };
    curveArea.saveFrameButton().onClick = std::move (controls.saveFrameToGrid);
    curveArea.resetCurveButton().onClick = std::move (controls.resetCurve);
    // The curve editor ignores changes below a tenth of a percent.
    auto& curveMix = controls.curveMix;
    // The slider counts in percent and the curve editor takes a share: 50 becomes 0.5.
    curveMix.onValueChange = [this, &curveMix] { curveEditor.setDisplayMix ((float) curveMix.getValue() * 0.01f); };
}

bool CurvePanel::curveSymmetryBelowFull (int stage)
{
    if (!isStageId (stage))
        return false;
    // The lock covers the fetch and the read together, since the model may be changed from other
    // threads.
    ShaperAudioProcessor::EditLock lock (processor);
    return processor.model().curveForEdit (stage, 0).symmetryWeight() < 1.0f;
}

// Translates a stage's place in the grid into the overlay's band index, or -1 when the stage is
// not part of a band split. In a column of three bands, rows 1, 2 and 3 give bands 2, 1 and 0; in
// a column of two, rows 2 and 3 give 1 and 0, and row 1 gives -1.
int CurvePanel::overlayBandOf (int stage) const
{
    if (!isStageId (stage))
        return -1;
    const char* prefix = stagePrefix (stage); // "c2r1_": column and row digits
    const int column = prefix[1] - '0';
    const int row = prefix[3] - '0';
    // The prefix counts columns from 1 and the grid from 0.
    const int bands = processor.grid().columnBandCount (column - 1);
    const bool bandRow = (bands == 2 && row >= 2 && row <= 3) || (bands >= 3 && row >= 1 && row <= 3);
    return bands >= 2 && bandRow ? 3 - row : -1;
}

// Compares the chain signature with the last one seen and warns once for each change that leaves
// saved frames stale. The first call has nothing to compare with, so it just records the
// signature.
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
        // Counted against the old signature, so this must come before it is replaced. Storing the
        // new one keeps the next call from reporting the same change again.
        count = frames.countStaleFrames (padSignature);
        padSignature = frames.captureChainSignature();
    }
    // Called after the lock's scope has ended, so the notice is prepared without holding it.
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
            // The panel may be gone when the message arrives, which the safe pointer shows as
            // null. If another dialog is open by then, the notice is dropped and not queued.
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
    // The audio side writes this level while it is read here. It is one independent value, so
    // relaxed order is enough.
    return std::clamp (processor.audioEngine().frameState().meters.stages[(size_t) stage].stageDetectorLevel.load (
                           std::memory_order_relaxed),
                       0.0f, 1.0f);
}

void CurvePanel::updateDynamicsActivity()
{
    curveEditor.aimMarker (shownStageActivity());
}

// Reads the present key state, not key events, and passes it on with the pointer and focus state;
// pollDrawKey makes the decision. It is meant to be called repeatedly, since a press or release
// shows up as a difference between two calls.
void CurvePanel::tickDrawKey (const juce::ModifierKeys& mods, bool escape)
{
    curveEditor.tickDraw();
    const bool anyModifier = mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown();
    // A key held together with Shift, Ctrl or Alt does not count, so a shortcut that uses the same
    // letter is not taken for the draw key.
    const bool held = isKeyDownNow (drawKeyCode()) && !anyModifier;
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    const bool textFocus = dynamic_cast<juce::TextEditor*> (focused) != nullptr;
    auto* under = componentUnderPointer();
    // Components inside the curve editor count as the curve editor itself.
    const bool over = under != nullptr && (under == &curveEditor || curveEditor.isParentOf (under));
    curveEditor.pollDrawKey (held, over, textFocus);
    if (escape && curveEditor.isDrawMode())
        curveEditor.setDrawMode (false);
}

// A stage out of range is ignored here and answered with false by hasSymResetMark, so an index of
// -1 needs no check by the caller.
void CurvePanel::setSymResetMark (int stage, bool on) noexcept
{
    if (stage >= 0 && stage < (int) symResetMarks.size())
        symResetMarks[(size_t) stage] = on;
}

bool CurvePanel::hasSymResetMark (int stage) const noexcept
{
    return stage >= 0 && stage < (int) symResetMarks.size() && symResetMarks[(size_t) stage];
}

// The mark needs two things: the edited stage carries a reset mark, and its "symWarp" stands at
// full. Without the reset mark the parameter is not even looked up, and a missing parameter counts
// as not full.
void CurvePanel::syncSymWarpFull()
{
    bool full = false;
    if (hasSymResetMark (editorState.editedStage()))
    {
        // "symWarp" counts as full from 99.999 on, so a value a host wrote back from text still does.
        const auto* symWarp =
            processor.parameterSet().rawParameterValue (stagePrefixString (editorState.editedStage()) + "symWarp");
        full = symWarp != nullptr && symWarp->load (std::memory_order_relaxed) >= 99.999f;
    }
    curveEditor.setSymmetryMark (full);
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

float CurvePanel::padOverlayOpacity (bool morph) const noexcept
{
    return morph ? morphPad.getOpacity() : gridPad.getOpacity();
}

bool CurvePanel::padOverlayShown (bool morph) const noexcept
{
    const auto& pad = morph ? static_cast<const PadBase&> (morphPad) : static_cast<const PadBase&> (gridPad);
    // Both conditions are needed: a pad that is fading out but still present, or one marked shown
    // but not yet visible, is not enough.
    return pad.presence() > padShownAbove && pad.isShown();
}

// The order of the tests is the priority: a visible morph pad (0) wins over the frame grid pad
// (1), then comes a docked node (4), and last the view (3) or the current segment (2), depending
// on whether the background was touched. The numbers index targetAxes and are the cases of
// driveDockGizmo and the branches of installCurveTarget, so they have to change together.
int CurvePanel::dockGizmoTarget() const
{
    if (padOverlayShown (true))
        return 0;
    if (padOverlayShown (false))
        return 1;
    if (curveEditor.dockedNode().index() >= 0 && !curveEditor.isBackgroundTouched())
        return 4;
    return curveEditor.isBackgroundTouched() ? 3 : 2;
}

// Carries a movement of the docked control, with x and y in -1..1 and up positive, to whatever it
// is docked to. installCurveTarget does the reverse mapping; if the two disagree, the handle jumps
// when the target is installed again.
void CurvePanel::driveDockGizmo (float x, float y)
{
    const float u = (x + 1.0f) * 0.5f;
    // The pads run from 0 to 3 with 0 at the top: y = 1 gives 0, y = 0 gives 1.5 and y = -1 gives
    // 3.
    const float g = (1.0f - y) * 0.5f * 3.0f;
    switch (dockGizmoTarget())
    {
    case 0:
        processor.morph().setMorphPosition (3.0f * u, g);
        break;
    case 1:
        processor.frames().setFramePosition (editorState.editedStage(), 3.0f * u, g);
        break;
    case 2:
        // A previewed curve is not the edited one, so the bend is left alone while a preview
        // shows.
        if (!curveEditor.isPeeking())
            curveEditor.setSegmentBend (curveEditor.getCurrentSegment(), x, y, false);
        break;
    case 3:
        // The view centre grows upwards, unlike the pads' rows, so y is mapped here without the
        // flip: -1 gives 0 and 1 gives 1.
        curveEditor.setView (curveEditor.getView().zoom, u, (y + 1.0f) * 0.5f);
        break;
    default:
        curveEditor.dockedNode().moveFromPad (x, y);
        break;
    }
}

// Returns the frame position in pad units, x and y in 0..3 with 0 as the top row. The stored
// "framePosY" runs the other way, so 3 comes back as 0 and 1 as 2. An invalid stage gives the
// origin, and a missing parameter gives 0 for its axis.
juce::Point<float> CurvePanel::framePadPosition() const
{
    if (!isStageId (editorState.editedStage()))
        return {};
    const juce::String prefix (stagePrefix (editorState.editedStage()));
    const auto* x = processor.parameters().getRawParameterValue (prefix + "framePos");
    const auto* y = processor.parameters().getRawParameterValue (prefix + "framePosY");
    return { x != nullptr ? x->load (std::memory_order_relaxed) : 0.0f,
             y != nullptr ? 3.0f - juce::jlimit (0.0f, 3.0f, y->load (std::memory_order_relaxed)) : 0.0f };
}

// Chooses the text from what the control shows at the moment: a ring face first, then the special
// faces of a vowel node, and last the general two-axis text with its axis names filled in.
juce::String CurvePanel::dockGizmoTooltip()
{
    const auto& side = dockedControl.view().sides[(size_t) juce::jlimit (0, 1, dockedControl.shownSide())];
    const bool altFace = dockedControl.activeFace() == 1 && !side.singleFace;
    const auto& face = altFace ? side.alt : side.main;
    if (face.isRing())
        return face.countLine ? tooltipTextWith ("dock.ringLine.tooltip", { { "r", face.xCaption } })
                              : tooltipText ("dock.ring.tooltip");

    // The EQ node claim on a Vowel Bell node names the vowel faces; the surface in use is the
    // docked control's own shown side and face.
    auto* eqNode = findDockClaim ("eqNode");
    if (eqNode != nullptr && broker.activeClaim() == eqNode)
    {
        const auto target = spectrumOverlay.getTarget();
        const int node = spectrumOverlay.selectedNode();
        if (node >= 0 && spectrumOverlay.fields().nodeType (target, node) == SpectrumOverlay::vowelType)
        {
            // Surfaces are numbered side times two plus the face: 0 and 1 on the first side, 2 and
            // 3 on the second. Surface 1 has no vowel text of its own and goes on to the general
            // one below.
            const int surface = dockedControl.shownSide() * 2 + (altFace ? 1 : 0);
            if (surface == 2)
                return tooltipText ("dock.vowelFloor.tooltip");
            if (surface == 3)
                return tooltipText ("dock.vowelRound.tooltip");
            if (!altFace)
                return tooltipText ("dock.vowelPad.tooltip");
        }
    }

    juce::String x = face.xCaption, y = face.yCaption;
    // A face without captions is named after its present target, so the same face reads "MORPH X"
    // over the morph pad and "S-CURVE" on a segment.
    if (x.isEmpty() && y.isEmpty())
    {
        const auto& names = targetAxes[(size_t) dockGizmoTarget()];
        x = names.x;
        y = names.y;
    }
    return tooltipTextWith ("dock.xy.tooltip", { { "x", x }, { "y", y } });
}

void CurvePanel::syncDockNodeFace (bool nodeDocked)
{
    // dockNodeFaceShown records which set of callbacks is in place, so repeated installs of the
    // same kind return here and just a real switch rewrites them.
    if (nodeDocked == dockNodeFaceShown)
        return;
    dockNodeFaceShown = nodeDocked;
    if (nodeDocked)
    {
        dockedControl.callbacks().readoutText = [this] (int surface, juce::String& line1, juce::String& line2)
        { dockNodeReadout (surface, line1, line2); };
        // The curve claim's panel is taken out while a node is docked; the code below puts it
        // back.
        dockedControl.popupSetup().panelFactory = {};
        return;
    }

    // What adoptClaim gives the control that the node face changed, taken back from the curve claim.
    auto* curve = findDockClaim ("curve");
    if (curve == nullptr)
        return;
    dockedControl.callbacks().readoutText = curve->readoutText;
    dockedControl.popupSetup().panelFactory = curve->panelFactory;
    dockedControl.setFaces (curve->mainFace, curve->altFace);
    // A null pointer stands for a face the claim does not have, which also removes the node's tilt
    // and skew faces.
    dockedControl.setCtrlFaces (curve->hasCtrlMain ? &curve->ctrlFace : nullptr,
                                curve->hasCtrlAlt ? &curve->ctrlAltFace : nullptr);
    dockedControl.callbacks().onCtrlMainMoved = curve->onCtrlMainMoved;
    dockedControl.callbacks().onCtrlAltMoved = curve->onCtrlAltMoved;
    dockedControl.repaint();
}

// Writes the two lines for a surface: 0 is position, 1 hardness and gravity, 2 tilt and bypass, 3
// skew and squeeze. With no node docked, tilt and position fall back to the middle, 0.5.
void CurvePanel::dockNodeReadout (int surface, juce::String& line1, juce::String& line2)
{
    const bool docked = curveEditor.dockedNode().index() >= 0;
    const float tilt = docked ? curveEditor.dockedNode().tilt() : 0.5f;
    // A tilt of 0..1 reads as -30 to 30 degrees: 0.5 is level and 0.75 is 15 deg.
    const auto degrees = juce::String (juce::roundToInt ((tilt - 0.5f) * 60.0f)) + " deg";
    const auto [px, py] = docked ? curveEditor.dockedNode().padPosition() : std::pair<float, float>{ 0.5f, 0.5f };

    // An end node has a single face, so the surface number does not matter for it.
    if (curveEditor.dockedNode().isEnd())
    {
        line1 = "END TILT " + degrees;
        line2 = "Y " + percent (py);
        return;
    }
    switch (surface)
    {
    case 3:
    {
        const auto [skew, squeeze] = curveEditor.dockedNode().skewSqueeze();
        // Skew and squeeze are stored around 0.5 and shown around zero: 0.5 reads 0 %, 0.75 reads
        // 50 % and 0 reads -100 %.
        line1 = "SKEW " + percent ((skew - 0.5f) * 2.0f);
        line2 = "SQUEEZE " + percent ((squeeze - 0.5f) * 2.0f);
        break;
    }
    case 2:
    {
        static const char* const bypassNames[] = { "On", "Off", "Aura only" };
        line1 = "TILT " + degrees;
        line2 = juce::String ("BYPASS ") + bypassNames[juce::jlimit (0, 2, curveEditor.dockedNode().bypass())];
        break;
    }
    case 1:
    {
        const auto [hardness, gravity] = curveEditor.dockedNode().hardnessSmooth();
        line1 = "HARDNESS " + percent (hardness);
        line2 = "GRAVITY " + percent (gravity);
        break;
    }
    default:
        line1 = "X " + percent (px);
        line2 = "Y " + percent (py);
        break;
    }
}

// True while the open pop-up belongs to a segment. An open pop-up alone does not say so, since
// another claim may hold the control or the curve claim may be on a pad, a node or the view.
bool CurvePanel::segmentPopupOpen()
{
    auto* curve = findDockClaim ("curve");
    return dockedControl.isPopupOpen() && curve != nullptr && broker.activeClaim() == curve && dockGizmoTarget() == 2 &&
           curveEditor.getCurrentSegment() >= 0;
}

// The handle box doubles as the sign that the view is docked. installCurveTarget gives it a size
// for the view and the other targets set it to zero, and the wheel, double-click and backdrop code
// rely on that.
bool CurvePanel::dockViewFrameSet() const noexcept
{
    return dockedControl.view().handleBox.x > 0.0f && dockedControl.view().handleBox.y > 0.0f;
}

void CurvePanel::wireCurveClaim (DockClaim& curve)
{
    curve.onMainMoved = [this] (float x, float y)
    {
        // An algorithm in the segment's slot may bring its own handler for the main face, which
        // then replaces the bend. It applies to the segment target alone; the pads, the view and
        // nodes go through driveDockGizmo.
        if (const auto* segment = slotTable.segmentSlotClaim();
            segment != nullptr && dockGizmoTarget() == 2 && segment->onMainMoved)
            segment->onMainMoved (x, y);
        else
            driveDockGizmo (x, y);
    };
    // The second face of side A: the fold ring of a segment, hardness and gravity of a node.
    curve.onAltMoved = [this] (float x, float y)
    {
        if (dockGizmoTarget() == 4)
            curveEditor.dockedNode().setHardnessSmooth (x, y);
        else if (!curveEditor.isPeeking())
            curveEditor.setSegmentFold (curveEditor.getCurrentSegment(), x, y, false);
    };
    curve.onGestureBegin = [this]
    {
        switch (dockGizmoTarget())
        {
        case 0:
            processor.morph().setMorphActive (true);
            break;
        case 2:
            curveEditor.notifySegmentTouched (curveEditor.getCurrentSegment());
            break;
        case 4:
            curveEditor.dockedNode().beginGesture();
            break;
        default:
            break;
        }
    };
    curve.onGestureEnd = [this]
    {
        // Called whatever the target is, as is the note of the edit below; the begin side opens a
        // node gesture for target 4 only.
        curveEditor.dockedNode().endGesture();
        curveEditor.noteExternalEdit();
        if (dockGizmoTarget() == 0)
            processor.morph().setMorphActive (false);
    };
    curve.onInstall = [this] { installCurveTarget(); };
    curve.onWheel = [this] (const juce::MouseWheelDetails& wheel)
    {
        const bool padTarget = dockGizmoTarget() <= 1;
        // A segment or a node has no handle box, so the wheel is refused for them and false tells
        // the caller it was not used.
        if (!padTarget && !dockViewFrameSet())
            return false;
        // The steps are reciprocal: one notch in and one out multiply by 1.1 and by 1 / 1.1 and
        // return to the same zoom.
        curveEditor.zoomAtCentre (wheel.deltaY > 0.0f ? wheelZoomStep : 1.0f / wheelZoomStep);
        // Zooming changes the size of the view's handle box, so that has to be installed again. A
        // pad's handle does not depend on the zoom.
        if (!padTarget)
            installCurveTarget();
        return true;
    };
    curve.onDoubleClick = [this] { return resetDockedTarget(); };
    curve.chipsProvider = [this] (int face) { return segmentChips (face); };
    curve.padBackdrop = [this] (juce::Graphics& g, juce::Rectangle<float> r) { paintCurveClaimBackdrop (g, r); };
    curve.ringOverlay = [this] (juce::Graphics& g, juce::Point<float> centre, float radius)
    { curveEditor.paintFoldRing (g, centre, radius, curveEditor.getCurrentSegment()); };

    // What the docked control does before any claim replaces it.
    dockedControl.callbacks().onMainMoved = [this] (float x, float y) { driveDockGizmo (x, y); };
    // These are copies of the claim's handlers, so they have to be assigned after the claim's own
    // are set above.
    dockedControl.callbacks().onAltMoved = curve.onAltMoved;
    dockedControl.callbacks().onGestureBegin = curve.onGestureBegin;
    dockedControl.callbacks().onGestureEnd = curve.onGestureEnd;
    dockedControl.callbacks().tooltipText = [this] { return dockGizmoTooltip(); };

    // The curve editor's reports that move the docked control along with it.
    const auto refreshWhenDocked = [this]
    {
        auto* claim = findDockClaim ("curve");
        // The flag breaks a loop: installing a target calls into the curve editor, whose reports
        // could otherwise start another install from inside the first. Reports are also ignored
        // while another claim holds the control.
        if (claim != nullptr && broker.activeClaim() == claim && !installingCurveTarget)
            installCurveTarget();
    };
    curveEditor.onViewChanged = refreshWhenDocked;
    curveEditor.onActiveNodeChanged = refreshWhenDocked;
    curveEditor.onSegmentPublished = [this] (int, float bendS, float bendEL, float foldShape, float foldCount, bool)
    { dockSegment (bendS, bendEL, foldShape, foldCount); };
    curveEditor.onShapeControls = [this] (juce::Point<int> screen, bool altSide)
    { dockedControl.openPopupAt (screen, altSide); };
}

// Receives a published segment, with x and y as its two bends and cmdX and cmdY as fold shape and
// fold count, and shows it on the docked control. installCurveTarget reaches this indirectly
// through publishSegment. Nothing happens when the curve claim is not active, the frame grid pad
// is up or a node is docked, so that a report does not overwrite another target.
void CurvePanel::dockSegment (float x, float y, float cmdX, float cmdY)
{
    auto* curve = findDockClaim ("curve");
    if (curve == nullptr || broker.activeClaim() != curve || padOverlayShown (false) ||
        curveEditor.dockedNode().index() >= 0)
        return;
    syncDockNodeFace (false);
    dockedControl.setHandleBox (0.0f, 0.0f);
    // Brought up to date before the claim is read on the next line, because the selected segment
    // may have changed since the last call.
    slotTable.pullSegmentSlot();
    const auto* segment = slotTable.segmentSlotClaim();
    // An algorithm in the slot replaces the main face and, if it can tell one, the position; the
    // second face stays the curve claim's, fed with the fold values.
    dockedControl.setFaces (segment != nullptr ? segment->mainFace : curve->mainFace, curve->altFace);
    const auto main =
        segment != nullptr && segment->facePosition ? segment->facePosition (0) : juce::Point<float> (x, y);
    dockedControl.setPosition (main.x, main.y);
    dockedControl.setAltFacePosition (cmdX, cmdY);
    dockedControl.setTitle ("SEGMENT");
}

// Loads the docked control for the present target: faces, handle box, position and title. It runs
// when the claim is installed and again whenever the view, the active node or the slot changes, so
// it must be repeatable and must not alter the curve. The positions set here are the inverse of
// the mapping in driveDockGizmo.
void CurvePanel::installCurveTarget()
{
    auto* curve = findDockClaim ("curve");
    if (curve == nullptr)
        return;
    auto& docked = dockedControl;
    const int target = dockGizmoTarget();
    // Reset by its destructor on every return below, which a plain assignment would need to repeat
    // in each branch.
    const juce::ScopedValueSetter<bool> installing (installingCurveTarget, true);

    // While the full-area pop-up is up, the control gets the plain face and no handle box, and its
    // position and title are left as they are.
    if (fullAreaPopupVisible())
    {
        docked.setFace (curve->mainFace);
        docked.setHandleBox (0.0f, 0.0f);
        return;
    }
    if (target == 0)
    {
        docked.setFace (curve->mainFace);
        docked.setHandleBox (0.0f, 0.0f);
        const float x = rawOr (processor, "morphPos", 0.0f);
        const float y = juce::jlimit (0.0f, 3.0f, rawOr (processor, "morphY", 3.0f));
        // Turns 0..3 into -1..1: a morphPos of 1.5 gives 0, and a morphY of 3 is the top row and
        // gives 1.
        docked.setPosition (x / 3.0f * 2.0f - 1.0f, 1.0f - (3.0f - y) / 3.0f * 2.0f);
        std::array<int, 4> cells{};
        std::array<float, 4> weights{};
        const int count = processor.morph().cellWeights (x, 3.0f - y, cells, weights);
        // A position resting on one cell is named after it, counted from 1; between cells several
        // weights come back and the title stays general.
        docked.setTitle (count == 1 ? "CELL " + juce::String (cells[0] + 1) : juce::String ("MORPH"));
        return;
    }
    if (target == 1)
    {
        docked.setFace (curve->mainFace);
        docked.setHandleBox (0.0f, 0.0f);
        const auto position = framePadPosition();
        docked.setPosition (position.x / 3.0f * 2.0f - 1.0f, 1.0f - position.y / 3.0f * 2.0f);
        const int frame = isStageId (editorState.editedStage())
                              ? processor.frames().nearestSavedFrame (editorState.editedStage())
                              : -1;
        docked.setTitle (frame < 0 ? juce::String ("GRID") : "CELL " + juce::String (frame + 1));
        return;
    }
    if (target == 2)
    {
        syncDockNodeFace (false);
        // The rest happens in dockSegment, which the curve editor's onSegmentPublished callback
        // runs with the segment's values.
        curveEditor.publishSegment (curveEditor.getCurrentSegment());
        return;
    }
    if (target == 3)
    {
        syncDockNodeFace (false);
        docked.setFace (curve->mainFace);
        // A mirrored domain shows the upper half, 0.5 to 1, so positions are stretched from there
        // to the whole pad: a centre of 0.75 lands at 0, the middle.
        const float c = curveEditor.getView().mirroredDomain ? 0.5f : 0.0f;
        const float zoom = curveEditor.getView().zoom;
        docked.setPosition ((curveEditor.getView().centreX - c) / (1.0f - c) * 2.0f - 1.0f,
                            (curveEditor.getView().centreY - c) / (1.0f - c) * 2.0f - 1.0f);
        // The handle box is the visible share of the pad. At zoom 2 it covers 0.5, and 1 in a
        // mirrored domain, where the pad spans half as much. The lower bound keeps a zoom of zero
        // from dividing by zero.
        const float frame = 1.0f / std::max (zoom, 0.0001f) / (1.0f - c);
        docked.setHandleBox (frame, frame);
        curveEditor.syncDomainView();
        // Halves go to the even neighbour.
        docked.setTitle (juce::String ((int) std::nearbyint (zoom * 50.0f)) + " %");
        return;
    }

    syncDockNodeFace (true);
    const auto& faces = nodeFaces();
    const bool end = curveEditor.dockedNode().isEnd();
    if (end)
    {
        docked.setFace (faces.endNode);
        // Removes the tilt and skew faces a previously docked inner node may have left.
        docked.setCtrlFaces (nullptr, nullptr);
    }
    else
    {
        docked.setFaces (faces.position, faces.hardness);
        docked.setCtrlFaces (&faces.tilt, &faces.skew);
        docked.callbacks().onCtrlMainMoved = [this] (float x, float y) { setDockedTiltAndBypass (x, y); };
        docked.callbacks().onCtrlAltMoved = [this] (float x, float y)
        { curveEditor.dockedNode().setSkewSqueeze (juce::jlimit (0.0f, 1.0f, x), juce::jlimit (0.0f, 1.0f, y)); };
        const auto [skew, squeeze] = curveEditor.dockedNode().skewSqueeze();
        docked.setCtrlAltPosition (skew, squeeze);
        // The three bypass states sit at 0, 0.5 and 1, the middles of the zones that
        // setDockedTiltAndBypass reads back.
        docked.setCtrlPosition (curveEditor.dockedNode().tilt(), (float) curveEditor.dockedNode().bypass() * 0.5f);
        const auto [hardness, smooth] = curveEditor.dockedNode().hardnessSmooth();
        docked.setAltFacePosition (hardness, smooth);
    }
    docked.setHandleBox (0.0f, 0.0f);
    const auto [px, py] = curveEditor.dockedNode().padPosition();
    docked.setPosition (px, py);
    docked.setTitle (end ? "END NODE" : "NODE");
    docked.repaint();
}

void CurvePanel::setDockedTiltAndBypass (float x, float y)
{
    const int node = curveEditor.dockedNode().index();
    // A preview must not be edited, and without a docked node there is nothing to set.
    if (curveEditor.isPeeking() || node < 0)
        return;
    const float tilt = juce::jlimit (0.0f, 1.0f, x);
    // Written only when it differs, so a movement along one axis does not rewrite the other value.
    if (curveEditor.dockedNode().tilt() != tilt)
        curveEditor.dockedNode().setTilt (tilt);
    // The axis falls into three zones: 0.1 gives 0, 0.5 gives 1 and 0.9 gives 2. The middle zone
    // is twice as wide as the outer ones, which places each switch halfway between two handle
    // positions.
    const int bypass = y < 0.25f ? 0 : y < 0.75f ? 1 : 2;
    // The curve editor leaves the end nodes' bypass alone.
    if (curveEditor.dockedNode().bypass() != bypass)
        curveEditor.dockedNode().setBypass (bypass);
}

// Puts the docked target back to its defaults on a double-click and returns whether the click was
// used. The two pads and a segment answer false; the view is reset; for a node, the face in use
// decides which values go back.
bool CurvePanel::resetDockedTarget()
{
    const int target = dockGizmoTarget();
    if (target <= 1)
        return false;
    if (target != 4)
    {
        // This is where a segment leaves: its handle box is zero, so just the docked view goes on
        // to the reset.
        if (!dockViewFrameSet())
            return false;
        curveEditor.resetView();
        return true;
    }

    auto& docked = dockedControl;
    const bool sideB = docked.shownSide() == 1;
    const bool secondFace = docked.activeFace() == 1;
    const bool end = curveEditor.dockedNode().isEnd();
    // The first face of an inner node is its position, which has no default to return to. The
    // click is still reported as used.
    if (!sideB && !secondFace && !end)
        return true;

    // The reset is bracketed like a drag on the control, so the changes between the two calls
    // belong to one gesture.
    curveEditor.dockedNode().beginGesture();
    if (sideB && secondFace && !end)
        curveEditor.dockedNode().setSkewSqueeze (0.5f, 0.5f);
    else if (sideB || end)
    {
        // An end node gets here from any face, as it has no hardness or skew face. A tilt of 0.5
        // is level and bypass 0 is "On".
        curveEditor.dockedNode().setTilt (0.5f);
        curveEditor.dockedNode().setBypass (0);
    }
    else
        curveEditor.dockedNode().setHardnessSmooth (0.5f, 0.5f);
    curveEditor.dockedNode().endGesture();
    curveEditor.noteExternalEdit();
    // Installed again so that the handle moves to the values just set.
    installCurveTarget();
    return true;
}

void CurvePanel::paintCurveClaimBackdrop (juce::Graphics& g, juce::Rectangle<float> r)
{
    const bool popupOpen = fullAreaPopupVisible();
    if (!popupOpen && !dockViewFrameSet())
        return;
    // With the pop-up open no target applies, so the plain curve is drawn in the accent colour
    // without a grid.
    const int target = popupOpen ? -1 : dockGizmoTarget();

    // 97 points of the shown curve across the pad; the morph preview spans the whole domain.
    const bool morph = target == 0;
    const float c = !morph && curveEditor.getView().mirroredDomain ? 0.5f : 0.0f;
    juce::Path path;
    for (int i = 0; i <= 96; ++i)
    {
        const float t = (float) i / 96.0f;
        // t runs across the pad from 0 to 1; in a mirrored domain the curve is read from 0.5 to 1.
        const float v = curveEditor.displayedValueAt (c + (1.0f - c) * t);
        // Curve values of -1..1 become heights of 0..1. In a mirrored domain the upper half is
        // stretched: a value of 0.5 is 0.75 of the full height and lands at 0.5. Values below that
        // half are held at the bottom edge.
        const float h = morph ? (v + 1.0f) * 0.5f : juce::jlimit (0.0f, 1.0f, ((v + 1.0f) * 0.5f - c) / (1.0f - c));
        const juce::Point<float> p (r.getX() + t * r.getWidth(), r.getBottom() - h * r.getHeight());
        if (i == 0)
            path.startNewSubPath (p);
        else
            path.lineTo (p);
    }

    const auto accent = colours::accent;
    strokePreview (g, path, morph ? juce::Colour (morphColour) : accent);
    if (morph)
        paintQuarterGrid (g, r, juce::Colour (morphColour).withAlpha ((juce::uint8) 0x2e));
    else if (target == 1)
        paintQuarterGrid (g, r, accent.withAlpha ((juce::uint8) 0x38));
}

// Returns the index of the selected segment, which is that of its left node, or -1. The selection
// is kept as two node uids because indices shift when nodes are added or removed.
int CurvePanel::selectedSegmentIndex() const
{
    const auto [selectedSegmentFrom, selectedSegmentTo] = slotTable.getSelectedSegment();
    if (selectedSegmentFrom == 0 || selectedSegmentTo == 0)
        return -1;
    const auto* curve = curveEditor.curveModel();
    if (curve == nullptr)
        return -1;
    ShaperAudioProcessor::EditLock lock (processor);
    const int left = curve->nodeIndexOfUid ((std::uint32_t) selectedSegmentFrom);
    // Both nodes must still be neighbours. With the uids at 2 and 3 the answer is 2; after a node
    // is inserted between them they stand at 2 and 4 and the selection no longer names a segment.
    return left >= 0 && curve->nodeIndexOfUid ((std::uint32_t) selectedSegmentTo) == left + 1 ? left : -1;
}

// Returns copies of the ops that lie between the two selected nodes, in chain order. As copies
// they stay usable after the lock is released, but they do not follow later changes, so callers
// that need current values ask again.
std::vector<chain::Op> CurvePanel::selectedSegmentOps()
{
    std::vector<chain::Op> ops;
    const auto [selectedSegmentFrom, selectedSegmentTo] = slotTable.getSelectedSegment();
    if (selectedSegmentFrom == 0 || selectedSegmentTo == 0)
        return ops;
    ShaperAudioProcessor::EditLock lock (processor);
    const auto& curve = processor.model().curveForEdit (editorState.editedStage(), editorState.editLayerB() ? 1 : 0);
    if (curve.chain == nullptr)
        return ops;
    for (const auto& op : curve.chain->ops)
        if (op.leftNodeUid == (std::uint32_t) selectedSegmentFrom &&
            op.rightNodeUid == (std::uint32_t) selectedSegmentTo)
            ops.push_back (op);
    return ops;
}

// Finds the op that belongs to a slot's algorithm instance within the selected segment, or 0 when
// there is none. Both the instance id and the algorithm must match, so an op left from another
// algorithm under the same id is not taken.
int CurvePanel::segmentInstanceUid (const slot::AlgoInstance& instance)
{
    if (slotTable.getSelectedSegment().first == 0 || instance.uid == 0)
        return 0;
    const chain::Op::PaddedId id (instance.algoId.toRawUTF8());
    for (const auto& op : selectedSegmentOps())
        if (op.instanceId == instance.uid && op.hasAlgoId (id))
            return (int) op.uid;
    return 0;
}

void CurvePanel::endSegmentFaceGesture()
{
    curveEditor.noteExternalEdit();
}

// Builds the extra controls shown beside the segment's faces: the host slot, the taper on the
// second face, an edge for every op of the segment and whatever the slot's own claim adds. Other
// targets, no selection or a curve without a chain give an empty list. The callbacks look their
// values up when called, since the chips stay in use after this returns.
std::vector<zemra::DualXYControl::ToggleChip> CurvePanel::segmentChips (int face)
{
    std::vector<zemra::DualXYControl::ToggleChip> chips;
    if (dockGizmoTarget() != 2 || slotTable.getSelectedSegment().first == 0)
        return chips;
    {
        ShaperAudioProcessor::EditLock lock (processor);
        if (processor.model().curveForEdit (editorState.editedStage(), editorState.editLayerB() ? 1 : 0).chain ==
            nullptr)
            return chips;
    }

    const int layer = editorState.editLayerB() ? 1 : 0;
    const int heldSlot =
        processor.pools().curveSlotOf (false, editorState.editedStage(), selectedSegmentIndex(), layer);
    {
        zemra::DualXYControl::ToggleChip host;
        host.label = "HOST SLOT " + (heldSlot >= 0 ? juce::String (heldSlot + 1)
                                                   : juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x94")));
        // The held slot is captured when the chips are built, so a new assignment shows once they
        // are built again.
        host.isOn = [heldSlot] { return heldSlot >= 0; };
        // The requested state is ignored: a press in either state opens the slot menu, where the
        // choice is made.
        host.setOn = [this] (bool) { showSegmentSlotMenu(); };
        chips.push_back (std::move (host));
    }

    if (face == 1)
    {
        zemra::DualXYControl::ToggleChip taper;
        taper.label = "TAPER";
        taper.rowKey = "padPopup.foldTaper";
        taper.nameKey = "padPopup.foldTaper.name";
        taper.valueKey = "padPopup.foldTaper.value";
        taper.isOn = [] { return false; };
        taper.getValue = [this]
        {
            // Falls back to the default when the selected nodes no longer form a segment.
            return selectedSegmentIndex() >= 0 ? juce::jlimit (0.0f, 1.0f, curveEditor.currentSegmentNodeTaper())
                                               : defaultTaper;
        };
        taper.setValue = [this] (float value)
        { curveEditor.setSegmentNodeTaperAt (curveEditor.getCurrentSegment(), juce::jlimit (0.0f, 1.0f, value)); };
        taper.valueText = [this]
        {
            const float value = selectedSegmentIndex() >= 0
                                    ? juce::jlimit (0.0f, 1.0f, curveEditor.currentSegmentNodeTaper())
                                    : defaultTaper;
            return "TAPER " + roundedPercent (value);
        };
        taper.beginGesture = [this] { curveEditor.notifySegmentTouched (curveEditor.getCurrentSegment()); };
        taper.endGesture = [this] { endSegmentFaceGesture(); };
        taper.resetValue = [this]
        {
            const int segment = curveEditor.getCurrentSegment();
            // A reset is no drag, so it opens and ends its own gesture. The segment index is read
            // once so that the touch and the change address the same segment.
            curveEditor.notifySegmentTouched (segment);
            curveEditor.setSegmentNodeTaperAt (segment, defaultTaper);
            endSegmentFaceGesture();
        };
        // The taper shapes only a folded segment with some smoothing at one of its ends.
        taper.isDimmed = [this]
        {
            const int segment = selectedSegmentIndex();
            const auto* curve = curveEditor.curveModel();
            if (segment < 0 || curve == nullptr)
                return true;
            ShaperAudioProcessor::EditLock lock (processor);
            const auto& left = curve->nodes[(size_t) segment];
            const auto& right = curve->nodes[(size_t) segment + 1];
            return !(left.foldCount > 0.0f && (left.smooth > 0.0f || right.smooth > 0.0f));
        };
        chips.push_back (std::move (taper));
    }

    for (const auto& op : selectedSegmentOps())
    {
        const auto* desc = algo::find (op.algoId);
        // An op whose algorithm is not in the registry has no caption to show and gets no chip.
        if (desc == nullptr)
            continue;
        const juce::String caption (desc->caption);
        // The callbacks keep the uid and not the op, which is a copy that goes out of date and
        // whose original may be removed.
        const auto uid = op.uid;
        // The op's current edge, or the default once it is gone.
        const auto edgeNow = [this, uid]() -> float
        {
            for (const auto& current : selectedSegmentOps())
                if (current.uid == uid)
                    return current.edge;
            // A negative result marks an op that no longer exists; the callers below replace it
            // with the default.
            return -1.0f;
        };
        zemra::DualXYControl::ToggleChip edge;
        edge.label = "EDGE " + caption;
        edge.isOn = [] { return false; };
        edge.getValue = [edgeNow]
        {
            const float value = edgeNow();
            // The edge runs from 0 to 0.5 and the chip from 0 to 1, so it is doubled here and
            // halved in setValue: an edge of 0.1 sits at 0.2. The text shows the edge itself, "10
            // %".
            return value < 0.0f ? 2.0f * defaultEdge : juce::jlimit (0.0f, 1.0f, 2.0f * value);
        };
        edge.setValue = [this, uid] (float value)
        {
            processor.pads().reapplyStageLanes (editorState.editedStage(), editorState.editLayerB() ? 1 : 0, uid,
                                                juce::jlimit (0.0f, 1.0f, value) * 0.5f);
        };
        edge.valueText = [edgeNow, caption]
        {
            const float value = edgeNow();
            return "EDGE " + caption + " " + roundedPercent (value < 0.0f ? defaultEdge : value);
        };
        edge.resetValue = [this, uid] {
            processor.pads().reapplyStageLanes (editorState.editedStage(), editorState.editLayerB() ? 1 : 0, uid,
                                                defaultEdge);
        };
        edge.beginGesture = [this] { curveEditor.notifySegmentTouched (curveEditor.getCurrentSegment()); };
        edge.endGesture = [this]
        {
            // The edit is noted before the undo step is committed under its own name.
            endSegmentFaceGesture();
            processor.history().commitUndoTransaction ("Segment edge");
        };
        chips.push_back (std::move (edge));
    }

    // The slot claim's chips come last, and for the face that was asked for.
    if (const auto* segment = slotTable.segmentSlotClaim(); segment != nullptr && segment->chipsProvider)
        for (auto& chip : segment->chipsProvider (face))
            chips.push_back (std::move (chip));
    return chips;
}

// Gives the slot's control window a way to read and write the selected segment's algorithm. An
// instance is served from one of two places: recipes with a valueHolding of 0 live in the
// segment's own bend and fold fields, the others in an op found by segmentInstanceUid. The lambdas
// copy the two helpers because they outlive this function.
slotwin::SlotBridge CurvePanel::segmentBridge()
{
    using Instance = slotwin::SlotBridge::Instance;
    // The algorithm's control at that index, or null.
    const auto controlOf = [] (const Instance& instance, int control) -> const algo::AlgoParam*
    {
        const auto* desc = algo::find (instance.algoId.toRawUTF8());
        return desc != nullptr && control >= 0 && control < desc->controlCount ? &desc->controls[(size_t) control]
                                                                               : nullptr;
    };
    // The segment recipes keep their values in the segment itself rather than in an op.
    const auto inSegment = [] (const Instance& instance)
    {
        const auto* desc = algo::find (instance.algoId.toRawUTF8());
        return desc != nullptr && desc->valueHolding == 0;
    };

    slotwin::SlotBridge bridge;
    bridge.value = [this, controlOf, inSegment] (const Instance& instance, int control) -> float
    {
        const auto* param = controlOf (instance, control);
        // An unknown algorithm or control index reads as 0, as no default is known for it. The
        // later fallbacks use the control's own default.
        if (param == nullptr)
            return 0.0f;
        const int layer = editorState.editLayerB() ? 1 : 0;
        if (inSegment (instance))
        {
            const int segment = selectedSegmentIndex();
            if (segment < 0)
                return param->def;
            ShaperAudioProcessor::EditLock lock (processor);
            const auto& node =
                processor.model().curveForEdit (editorState.editedStage(), layer).nodes[(size_t) segment];
            // Any in-segment algorithm other than the two bends is read as the fold count;
            // setValue makes the same assumption, so a new recipe of this kind needs a branch in
            // both.
            return instance.algoId == "bend.s"    ? node.bendS
                   : instance.algoId == "bend.el" ? node.bendEL
                                                  : node.foldCount;
        }
        const int uid = segmentInstanceUid (instance);
        if (uid == 0)
            return param->def;
        const float value =
            processor.motion().instanceControlValue (editorState.editedStage(), layer, (std::uint32_t) uid, control);
        // A NaN or infinite value is replaced by the default before it reaches the control.
        return std::isfinite (value) ? value : param->def;
    };
    bridge.setValue = [this, controlOf, inSegment] (const Instance& instance, int control, float value)
    {
        if (controlOf (instance, control) == nullptr)
            return;
        if (inSegment (instance))
        {
            const int segment = selectedSegmentIndex();
            if (curveEditor.isPeeking() || segment < 0)
                return;
            // The curve editor sets the bends as a pair, and fold shape with fold count. The
            // partner value is therefore read first and written back unchanged, so moving one
            // control does not reset the other. The inner scope releases the lock before the curve
            // editor is called.
            float bendS = 0.0f, bendEL = 0.0f, foldShape = 0.0f;
            {
                ShaperAudioProcessor::EditLock lock (processor);
                const auto& node = processor.model()
                                       .curveForEdit (editorState.editedStage(), editorState.editLayerB() ? 1 : 0)
                                       .nodes[(size_t) segment];
                bendS = node.bendS;
                bendEL = node.bendEL;
                foldShape = node.foldShape;
            }
            if (instance.algoId == "bend.s")
                curveEditor.setSegmentBend (segment, value, bendEL, false);
            else if (instance.algoId == "bend.el")
                curveEditor.setSegmentBend (segment, bendS, value, false);
            else
                curveEditor.setSegmentFold (segment, foldShape, value, false);
            return;
        }
        // Without a matching op the value is dropped, where the read side shows the default.
        if (const int uid = segmentInstanceUid (instance); uid != 0)
            processor.pads().setInstanceControl (editorState.editedStage(), editorState.editLayerB() ? 1 : 0,
                                                 (std::uint32_t) uid, control, value);
    };
    bridge.beginEdit = [this] { curveEditor.notifySegmentTouched (curveEditor.getCurrentSegment()); };
    bridge.endEdit = [this] { endSegmentFaceGesture(); };
    bridge.changed = [this] { curveEditor.repaint(); };
    bridge.showSlider = [controlOf] (const Instance& instance, int control)
    {
        const auto* param = controlOf (instance, control);
        // A toggle has just two states and gets no slider, and neither does a control that does
        // not exist.
        return param != nullptr && param->kind != algo::ControlKind::toggle;
    };
    bridge.homeValue = [controlOf] (const Instance& instance, int control)
    {
        const auto* param = controlOf (instance, control);
        return param != nullptr ? param->def : 0.0f;
    };
    return bridge;
}

juce::PopupMenu CurvePanel::buildSegmentSlotMenu()
{
    auto& pools = processor.pools();
    const int held =
        pools.curveSlotOf (false, editorState.editedStage(), selectedSegmentIndex(), editorState.editLayerB() ? 1 : 0);
    juce::PopupMenu menu;
    // Eight is the fallback while the curve editor's slotCount callback is not set.
    const int slots = curveEditor.slotCount ? curveEditor.slotCount (1) : 8;
    for (int slot = 0; slot < slots; ++slot)
        menu.addItem (firstSegmentSlotItem + slot, pools.curveSlotLabel (false, slot), true, slot == held);
    menu.addSeparator();
    // Enabled only while the segment holds a slot to give back.
    menu.addItem (releaseSegmentSlotItem, "No slot (free this one's)", held >= 0);
    return menu;
}

void CurvePanel::showSegmentSlotMenu()
{
    showMenu (
        buildSegmentSlotMenu(), dockedControl, [this] (int result) { handleSegmentSlotMenuResult (result); }, false);
}

void CurvePanel::handleSegmentSlotMenuResult (int id)
{
    // Ids outside the segment menu's range, such as the 0 JUCE returns for a dismissed menu, do
    // nothing.
    if (id < firstSegmentSlotItem || id > releaseSegmentSlotItem)
        return;
    // Looked up again, because the curve may have changed while the menu was open.
    const int segment = selectedSegmentIndex();
    if (segment < 0)
        return;
    // -1 releases the slot. Otherwise id 1102 stands for slot 2, which counts from 0.
    const int slot = id == releaseSegmentSlotItem ? -1 : id - firstSegmentSlotItem;
    assignCurveHostSlot (false, segment, editorState.editLayerB() ? 1 : 0, slot);
    auto* curve = findDockClaim ("curve");
    // Installing again refreshes what the docked control shows of the segment, provided the curve
    // claim still holds it.
    if (curve != nullptr && broker.activeClaim() == curve && curve->onInstall)
        curve->onInstall();
    curveEditor.repaint();
}

// Collects what the curve menu needs to know about the edited stage before the menu is built.
// Frames are those of layer A whichever layer is edited, while the hold state is that of the
// edited layer. An invalid stage gives the defaults.
CurvePanel::CurveMenuFacts CurvePanel::curveMenuFacts()
{
    CurveMenuFacts facts;
    if (!isStageId (editorState.editedStage()))
        return facts;

    {
        // The set flags are copied under the lock and the search below works on the copy.
        ShaperAudioProcessor::EditLock lock (processor);
        const auto& frames = processor.stageArea().stage (editorState.editedStage()).layers[0].frames;
        facts.frameCount = (int) frames.size();
        for (int i = 0; i < std::min (facts.frameCount, cellCount); ++i)
            facts.frameSet[(size_t) i] = frames[(size_t) i].set;
    }
    const int listed = std::min (facts.frameCount, cellCount);
    // A cleared cell comes first, else the one after the last stored frame. Flags of set, clear,
    // set give cell 1; three set frames give cell 3; sixteen set frames leave the field at its
    // default.
    const int firstClear =
        (int) (std::find (facts.frameSet.begin(), facts.frameSet.begin() + listed, false) - facts.frameSet.begin());
    if (firstClear < listed)
        facts.firstEmptyCell = firstClear;
    else if (facts.frameCount < cellCount)
        facts.firstEmptyCell = facts.frameCount;

    const juce::String prefix (stagePrefix (editorState.editedStage()));
    const auto* x = processor.parameters().getRawParameterValue (prefix + "framePos");
    const auto* y = processor.parameters().getRawParameterValue (prefix + "framePosY");
    // The row is flipped as in framePadPosition, since the cells count from the top, and a
    // negative cell index is raised to 0 so that it can index frameSet.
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

// Builds the menu from one set of facts, so its entries agree with each other. The ids are read
// back by handleCurveMenuResult, and a new entry needs a branch there or in the shared handler.
juce::PopupMenu CurvePanel::buildCurveMenu()
{
    const auto facts = curveMenuFacts();
    juce::PopupMenu menu;
    menu.addItem (bounceItem, "Bounce curve  (flatten to base)");
    menu.addSeparator();

    juce::PopupMenu frameGrid;
    const int current = facts.currentCell;
    // Shares its id with the same cell in the full list below, so both entries do the same. Cells
    // count from 0 inside and from 1 in the text.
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
    // Without stored frames there is nothing to export and the submenu is disabled.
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
    // Forward needs a later entry: with three in the history, index 1 allows it and index 2, the
    // last, does not. A negative index allows none.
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

// Names the edited stage and layer for the randomizer. The mode is the offset of the roll entry in
// the menu: 0 for shape, 1 for shape and nodes, 2 for a nudge.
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
    // The shared handler gets the id first and ends the matter when it accepts it, so its ids must
    // not meet the blocks tested below.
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
        // The stored frame shows in the wavetable editor and on the grid pad, so both are brought
        // up to date.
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
        // The order matches the three export entries in buildCurveMenu: the first id gives 256
        // frames, the second 64 and the third 16.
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
        // Bouncing replaces what the base curve holds, so the dots and the curve editor's models
        // are fetched anew before the repaint.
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
