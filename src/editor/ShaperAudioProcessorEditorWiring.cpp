/*
 * Connects the editor's knobs, strips and buttons to the processor, and decides how their gestures
 * become undo steps. A mouse drag commits one step when it ends, while wheel notches are committed
 * with a key so that the history can merge them. The undo and redo buttons step the history
 * directly or offer a list that takes several steps at once. After a state restore, a separate
 * pass brings the controls, overlays and scopes back in line with the processor.
 */
#include "editor/ShaperAudioProcessorEditor.h"

#include "editor/KeyState.h"
#include "processor/ShaperAudioProcessor.h"

namespace shaper
{
namespace
{
    // The band out strip fades while its link is inverted.
    constexpr float invertedStripAlpha = 0.45f;
    // Wheel notches on one stage's strip or slider within the history's window merge into one step.
    constexpr int coalesceKeyBase = 0x5EB000;
} // namespace

void ShaperAudioProcessorEditor::wireControlCallbacks()
{
    levelStrip.controls().wireCallbacks();
    wireLevelButtons();
    wireRadialKnob();

    kneeKnob.onDragEnd = [this] { processor.history().commitUndoTransaction ("Adjust knob"); };
    // The last argument is the slider's own part of the merge key, so it must differ between these
    // sliders. This call must also come before the handler below, which wraps the onDragStart
    // installed here.
    coalesceDragSteps (overSlopeSlider, "Adjust OVER", 1);
    coalesceDragSteps (bandInStrip, "Adjust band drive", 2);
    coalesceDragSteps (bandOutStrip, "Adjust band output", 3);
    // A hand-set OVER is no longer derived from the curve; its double-click hands it back.
    overSlopeSlider.onDragStart = [this, wheelStart = std::move (overSlopeSlider.onDragStart)]
    {
        // Calls the handler that coalesceDragSteps installed. Replacing it without this call would
        // leave the wheel flag stale and the drag's end would commit the wrong way.
        wheelStart();
        processor.model().setOverSlopeManual (stageSide.glyphStage(), true);
    };
    overSlopeSlider.onDoubleClick = [this] { processor.model().setOverSlopeManual (stageSide.glyphStage(), false); };

    waterfallBtn.onClick = [this]
    {
        editorState.setWaterfall (waterfallBtn.getToggleState());
        eqDock.getSpectrumOverlay().setHistoryOn (editorState.waterfall());
        // Old rows are dropped on switching off, so switching on again does not start with an
        // outdated history.
        if (!editorState.waterfall())
            eqDock.getSpectrumOverlay().resetHistory();
        eqDock.getSpectrumOverlay().repaint();
    };
    resetCurveButton.onClick = [this] { stageSide.resetCurveOf (editorState.editedStage()); };
    undoBtn.onClick = [this] { stepHistory (false, 1); };
    redoBtn.onClick = [this] { stepHistory (true, 1); };
    undoBtn.onListWanted = [this] { showHistoryMenu (false); };
    redoBtn.onListWanted = [this] { showHistoryMenu (true); };
}

void ShaperAudioProcessorEditor::refreshUndoButtons()
{
    const auto& manager = processor.history().undoManager();
    undoBtn.setEnabled (manager.canUndo());
    redoBtn.setEnabled (manager.canRedo());
}

// Stops at the first step the history refuses, so asking for more steps than exist is harmless.
// The buttons are refreshed even if nothing moved.
void ShaperAudioProcessorEditor::stepHistory (bool redo, int steps)
{
    auto& history = processor.history();
    for (int i = 0; i < steps; ++i)
        if (!(redo ? history.redo() : history.undo()))
            break;
    refreshUndoButtons();
}

void ShaperAudioProcessorEditor::showHistoryMenu (bool redo)
{
    const auto& manager = processor.history().undoManager();
    const auto steps = redo ? manager.getRedoDescriptions() : manager.getUndoDescriptions();
    // With nothing to undo or redo no menu opens, rather than one holding only its header.
    if (steps.isEmpty())
        return;
    juce::PopupMenu menu;
    menu.addSectionHeader (redo ? "Redo up to" : "Undo back to");
    // Item n takes n steps: the nearest step first.
    for (int i = 0; i < steps.size(); ++i)
        menu.addItem (i + 1, steps[i].isNotEmpty() ? steps[i] : juce::String ("(unnamed step)"));
    showEditorMenu (
        menu, redo ? (juce::Component&) redoBtn : (juce::Component&) undoBtn,
        [redo] (ShaperAudioProcessorEditor& editor, int id) { editor.stepHistory (redo, id); }, false);
}

void ShaperAudioProcessorEditor::coalesceDragSteps (juce::Slider& slider, const juce::String& stepName, int key)
{
    // A gesture with no mouse button down is the wheel's.
    auto byWheel = std::make_shared<bool> (false);
    // The flag is shared between the two handlers because the start of a gesture sets it and the
    // end reads it. It is judged at the start, since by the end of a real drag the button may
    // already be up.
    slider.onDragStart = [byWheel] { *byWheel = !ui::modifiersNow().isAnyMouseButtonDown(); };
    slider.onDragEnd = [this, byWheel, stepName, key]
    {
        // The stage is added below the slider's part of the key: slider 2 on stage 3 gives
        // 0x5EB00203. Stage ids below 256 cannot run into the slider's bits, so notches on
        // different stages or sliders never share a key.
        if (*byWheel)
            processor.history().commitUndoTransactionCoalesced (stepName, ((coalesceKeyBase | key) << 8) +
                                                                              editorState.editedStage());
        else
            processor.history().commitUndoTransaction (stepName);
    };
}

void ShaperAudioProcessorEditor::wireRadialKnob()
{
    radialKnob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    radialKnob.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    radialKnob.setRange (-1.0, 1.0);
    // Centred silently after the range is set, so setting up the knob does not count as a curve
    // edit.
    radialKnob.setValue (0.0, juce::dontSendNotification);
    radialKnob.setDoubleClickReturnValue (true, 0.0);
    radialKnob.onValueChange = [this]
    {
        padSide.setCurveAlgoControl ("xform.radial", 0, (float) radialKnob.getValue());
        curveSide.commitCurveEdit ("Transform curve");
    };
    radialKnob.onDragStart = [this]
    {
        // Raised at the start of the drag so that the value changes that follow are already seen
        // as part of a transform.
        curveSide.setTransformDrag (true);
        stageSide.watchEditedStage();
    };
    radialKnob.onDragEnd = [this]
    {
        // The flag is lowered before the final commit, so that commit is no longer treated as part
        // of the drag.
        curveSide.setTransformDrag (false);
        curveSide.commitCurveEdit ("Transform curve");
    };
}

void ShaperAudioProcessorEditor::wireLevelButtons()
{
    driveNormBtn.onClick = [this] { processor.compensateStageDrive (editorState.editedStage()); };
    invLinkBtn.onStateChange = [this]
    {
        const float alpha = invLinkBtn.getToggleState() ? invertedStripAlpha : 1.0f;
        // Alpha is compared in the 8-bit steps a component stores. 0.45 is kept as 115/255, about
        // 0.451, so comparing floats would always find a difference, and this handler also runs on
        // hover and press.
        if (juce::roundToInt (alpha * 255.0f) != juce::roundToInt (bandOutStrip.getAlpha() * 255.0f))
            bandOutStrip.setAlpha (alpha);
    };
}

// Ends any peek and drawing first, so the refresh below shows the edited stage and not a passing
// view.
void ShaperAudioProcessorEditor::refreshAfterRestore()
{
    peekStage (-1);
    curveEditor.setDrawMode (false);
    curveSide.slotClaims().resyncSlotTable();
    dockSet.loadUiPrefs();
    stageSide.stageBinding().syncOverlayBand();
    stageSide.stageBinding().bindClipControls();

    // Set without notification: the button is following the restored curve, and its handlers must
    // not treat that as a user edit.
    bipolarButton.setToggleState (curveSide.curveSymmetryBelowFull (editorState.editedStage()),
                                  juce::dontSendNotification);
    bipolarGlyph.repaintIfMoved();
    curveSide.syncSymWarpFull();

    eqDock.getSpectrumOverlay().repaint();
    curveEditor.repaint();
    // The restore's own republication is not a curve motion to animate.
    framePump.takeCurvesAsSeen();

    scopes.updateScopeVisuals();
    scopes.applyVectorscopeLook();
    // The look panel is loaded and its values published only while the full scope is showing.
    if (editorState.fullScope())
    {
        scopes.fullScopeMode().loadScopeLookPanel();
        scopes.fullScopeMode().publishFullScopeValues();
    }
    levelStrip.controls().showSlideReadState();
}

} // namespace shaper
