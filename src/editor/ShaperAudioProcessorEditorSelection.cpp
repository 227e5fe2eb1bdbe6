/*
 * Decides which stage or detail EQ the spectrum overlay, the curve editor and the stage controls
 * show. Two states meet here: the edited stage, set by selectStage, and a passing preview, set by
 * peekStage, which keeps the overlay's target when it begins and puts it back when it ends. The
 * overlay's target is also the record of whether a detail EQ is in view, so the two EQ buttons are
 * lit from it. Returning from a detail EQ to the edited stage runs through selectStage.
 */
#include "editor/ShaperAudioProcessorEditor.h"

#include "processor/ShaperAudioProcessor.h"

namespace shaper
{
namespace
{
    // The two values must stay adjacent, since focusDetailEq adds 0 or 1 to the first: 12 + 1
    // gives 13. They share one number range with the stage ids, and showOverlayTarget tests for a
    // stage first, so neither may become a stage id.
    constexpr int inputDetailTarget = 12;
    constexpr int outputDetailTarget = 13;
    // The claims of the glyph row among the editor's dock claims.
    constexpr size_t ringClaim = 4;
    constexpr size_t quadClaim = 5;
    constexpr size_t tameClaim = 6;
    constexpr size_t ctcClaim = 7;
} // namespace

void ShaperAudioProcessorEditor::selectStage (int stage)
{
    if (!isStageId (stage))
        return;
    // A selection never leaves a preview of another stage behind.
    peekStage (-1);

    // The preview has to be over by now: ending it puts the kept overlay target back, which would
    // overwrite the target set below.
    editorState.setEditedStage (stage);
    const auto target = overlayTargetFor (stage);
    spectrumOverlay.setTarget ({ target.stage, target.pre });
    editorState.setOverlayBand (curveSide.overlayBandOf (stage));

    stageSide.stageBinding().bindClipControls();
    curveSide.refreshEditTarget();
    stageSide.refreshStereoRing();
    // Sent without notification, so showing the state does not count as a click.
    bipolarButton.setToggleState (curveSymmetryBelowFull (stage), juce::dontSendNotification);

    bipolarGlyph.repaintIfMoved();
    curveSide.syncSymWarpFull();
    refreshClaimIfDocked (dockClaims[quadClaim]);
    tameGlyph.repaintIfMoved();
    refreshClaimIfDocked (dockClaims[tameClaim]);
    compGlyph.repaintIfMoved();
    refreshClaimIfDocked (dockClaims[ctcClaim]);

    syncDetailEqButtons();
    spectrumOverlay.repaint();
}

void ShaperAudioProcessorEditor::peekStage (int stage)
{
    // The edited stage, -1 or anything that is no stage ends a preview: the edited stage is shown
    // anyway, so a preview of it would only dim the curve editor.
    const int target = isStageId (stage) && stage != editorState.editedStage() ? stage : -1;
    const bool ending = target < 0;
    if (editorState.peeking() != !ending)
    {
        editorState.setPeeking (!ending);
        const float alpha = editorState.peeking() ? 0.5f : 1.0f;
        if (curveEditor.getAlpha() != alpha)
            curveEditor.setAlpha (alpha);
    }
    // Repeating the current preview stops here, and so does ending one when none is open, which
    // lets selectStage pass -1 every time.
    if (target == editorState.peekedStage())
        return;

    const bool wasPeeking = editorState.peekedStage() >= 0;
    // Kept only when a preview starts from none. Moving on from stage A to stage B still holds the
    // target from before A, so ending at B returns to that one.
    if (!wasPeeking && !ending)
    {
        editorState.setPeekKeptTarget (spectrumOverlay.getTarget().stage);
        editorState.setPeekKeptPre (spectrumOverlay.getTarget().pre);
    }
    editorState.setPeekedStage (target);

    if (ending)
    {
        curveEditor.endPeek();
        editorState.setShownStageLayer (editorState.editedStage(), editorState.editLayerB());
        if (wasPeeking)
        {
            spectrumOverlay.setTarget ({ editorState.peekKeptTarget(), editorState.peekKeptPre() });
            editorState.setOverlayBand (curveSide.overlayBandOf (editorState.editedStage()));
        }
    }
    else
    {
        model::CurveModel* curve = nullptr;
        model::CurveModel* other = nullptr;
        {
            ShaperAudioProcessor::EditLock lock (processor);
            auto& stages = processor.model();
            curve = &stages.curveForEdit (target, 0);
            // Without a split, other stays null and showPeek gets the layer 0 curve alone.
            if (stages.curveSplitOn (target))
                other = &stages.curveForEdit (target, 1);
        }
        curveEditor.showPeek (curve, other);
        editorState.setShownStageLayer (target, false);
        const auto shownTarget = overlayTargetFor (target);
        spectrumOverlay.setTarget ({ shownTarget.stage, shownTarget.pre });
        editorState.setOverlayBand (curveSide.overlayBandOf (target));
    }

    // Everything that shows the target stage follows the preview.
    const int shown = editorState.peekedOrEditedStage();
    stageSide.stageBinding().setStageLabels (shown);
    spectrumOverlay.repaint();
    stageSide.stageBinding().bindClipControls();
    bipolarButton.setToggleState (curveSymmetryBelowFull (shown), juce::dontSendNotification);
    bipolarGlyph.repaintIfMoved();
    compGlyph.repaintIfMoved();
    stageSide.refreshStereoRing();
    for (const auto claim : { quadClaim, ctcClaim, ringClaim })
        refreshClaimIfDocked (dockClaims[claim]);
}

// Reads layer 0 whichever layer is being edited, and gives false for anything that is no stage. A
// weight of 0.99 gives true, 1.0 gives false.
bool ShaperAudioProcessorEditor::curveSymmetryBelowFull (int stage)
{
    if (!isStageId (stage))
        return false;
    ShaperAudioProcessor::EditLock lock (processor);
    return processor.model().curveForEdit (stage, 0).symmetryWeight() < 1.0f;
}

ShaperAudioProcessorEditor::OverlayTarget ShaperAudioProcessorEditor::overlayTargetFor (int stage) const noexcept
{
    return { stage, editorState.preSideShown() && isStageId (stage) };
}

// Replaces the overlay's target only while it is a stage, so a detail EQ in view stays.
void ShaperAudioProcessorEditor::retargetOverlayToEditedStage()
{
    if (!isStageId (spectrumOverlay.getTarget().stage))
        return;
    const auto target = overlayTargetFor (editorState.editedStage());
    spectrumOverlay.setTarget ({ target.stage, target.pre });
}

// Works as a toggle: with 12 already in the overlay, a call with 0 goes back to the edited stage
// through selectStage, which also updates both buttons.
void ShaperAudioProcessorEditor::focusDetailEq (int which)
{
    if (which != 0 && which != 1)
        return;
    const int target = inputDetailTarget + which;
    if (spectrumOverlay.getTarget().stage == target)
    {
        selectStage (editorState.editedStage());
        return;
    }
    spectrumOverlay.setTarget ({ target, false });
    spectrumOverlay.repaint();
    syncDetailEqButtons();
}

// Unlike focusDetailEq, asking again for the detail EQ in view keeps it there.
void ShaperAudioProcessorEditor::showOverlayTarget (int target)
{
    if (isStageId (target))
    {
        selectStage (target);
        return;
    }
    if (target != inputDetailTarget && target != outputDetailTarget)
        return;
    spectrumOverlay.setTarget ({ target, false });
    spectrumOverlay.repaint();
    syncDetailEqButtons();
}

void ShaperAudioProcessorEditor::followPreserveSwitch (int target, bool on)
{
    if (on)
        showOverlayTarget (target);
    else if (spectrumOverlay.getTarget().stage == target)
        selectStage (editorState.editedStage());
}

void ShaperAudioProcessorEditor::setPreEqView (bool on)
{
    editorState.setPreSideShown (on);
    if (!isStageId (spectrumOverlay.getTarget().stage))
        return;
    spectrumOverlay.setTarget ({ spectrumOverlay.getTarget().stage, on });
    // The end of a preview restores the kept flag, so the new side is written there too; otherwise
    // the old side would come back. A kept target that is no stage gets false.
    if (editorState.peekedStage() >= 0)
        editorState.setPeekKeptPre (on && isStageId (editorState.peekKeptTarget()));
    spectrumOverlay.repaint();
}

void ShaperAudioProcessorEditor::syncDetailEqButtons()
{
    dpEqBtn.setToggleState (spectrumOverlay.getTarget().stage == inputDetailTarget, juce::dontSendNotification);
    outDpEqBtn.setToggleState (spectrumOverlay.getTarget().stage == outputDetailTarget, juce::dontSendNotification);
}

void ShaperAudioProcessorEditor::wireEditTargetControls()
{
    editAButton.onClick = [this]
    {
        editorState.setEditLayerB (false);
        curveSide.refreshEditTarget();
    };
    editBButton.onClick = [this]
    {
        editorState.setEditLayerB (true);
        curveSide.refreshEditTarget();
    };
    drawModeBtn.onClick = [this] { curveEditor.setDrawMode (!curveEditor.isDrawMode()); };
    dpEqBtn.onClick = [this] { focusDetailEq (0); };
    outDpEqBtn.onClick = [this] { focusDetailEq (1); };
    // The range comes first because a new juce::Slider runs from 0 to 10 and would clamp -1 to 0.
    morphRevealSlider.setRange (-1.0, 1.0);
    morphRevealSlider.setValue (-1.0, juce::dontSendNotification);
    morphRevealSlider.onValueChange = [this] { morphPad.setOpacity ((float) morphRevealSlider.getValue()); };
    gridRevealSlider.setRange (-1.0, 1.0);
    gridRevealSlider.setValue (-1.0, juce::dontSendNotification);
    gridRevealSlider.onValueChange = [this] { gridPad.setOpacity ((float) gridRevealSlider.getValue()); };
    saveFrameBtn.onClick = [this] { padSide.saveFrameToGrid(); };
    // The curve editor ignores changes below a tenth of a percent.
    curveMixSlider.onValueChange = [this] { curveEditor.setDisplayMix ((float) curveMixSlider.getValue() * 0.01f); };
}

} // namespace shaper
