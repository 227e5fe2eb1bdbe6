// The controls that act on the edited stage and their binding to its parameters, the stage reset
// and delete actions, and the column band rules the editor and the spectrum overlay share.

#include "editor/ShaperAudioProcessorEditor.h"

#include "params/ChangeOrigin.h"
#include "params/ParamIds.h"
#include "processor/ShaperAudioProcessor.h"
#include "state/TuneRegistry.h"

#include <algorithm>
#include <cmath>

namespace shaper
{
namespace
{
    // The stage parameters a reset returns to their defaults (absent ones are skipped).
    constexpr const char* resetParameters[]{ "drive", "outGain", "mix", "look", "overSlope" };

    // A parameter reports its default in the 0 to 1 range, while sliders want real units, hence
    // the conversion.
    float plainDefault (const juce::RangedAudioParameter& parameter)
    {
        return parameter.convertFrom0to1 (parameter.getDefaultValue());
    }

    float plainValue (const juce::RangedAudioParameter& parameter)
    {
        return parameter.convertFrom0to1 (parameter.getValue());
    }

    juce::String oneDecimal (double value)
    {
        return juce::String (value, 1);
    }
} // namespace

// Points the stage controls at the parameters of the peeked stage, or of the edited one when none
// is peeked. Because the parameter ids are built from that stage's prefix, this has to run again
// whenever the stage changes, or the controls would go on moving the old stage's values.
void ShaperAudioProcessorEditor::bindClipControls()
{
    const int target = editorState.peekedOrEditedStage();
    const juce::String& prefix = stagePrefixString (target);
    auto find = [this] (const juce::String& id) { return processor.parameters().getParameter (id); };
    auto doubleClickToDefault = [&find] (juce::Slider& slider, const juce::String& id)
    {
        if (auto* parameter = find (id))
            slider.setDoubleClickReturnValue (true, plainDefault (*parameter));
    };

    // This id carries no stage prefix, so the knee knob stays on the same parameter whichever
    // stage is bound.
    attachParam (kneeAttachment, "inClipKnee", kneeKnob);
    doubleClickToDefault (kneeKnob, "inClipKnee");

    // The framework's attachment installs the parameter's own text; the strips show one decimal.
    attachParam (bandInAttachment, prefix + "drive", bandInStrip);
    attachParam (bandOutAttachment, prefix + "outGain", bandOutStrip);
    bandOutStrip.setVisible (true);
    for (auto [strip, id] : { std::pair<VDragBar*, juce::String>{ &bandInStrip, prefix + "drive" },
                              std::pair<VDragBar*, juce::String>{ &bandOutStrip, prefix + "outGain" } })
    {
        // Has to come after attachParam, which would otherwise replace this function with the
        // parameter's own text. updateText then redraws the value that is already showing.
        strip->textFromValueFunction = oneDecimal;
        strip->setNumDecimalPlacesToDisplay (1);
        doubleClickToDefault (*strip, id);
        strip->updateText();
    }

    attachButton (invLinkAttachment, prefix + "invLink", invLinkBtn);

    // Stages without an over slope leave the slider unbound and disabled.
    overSlopeAttachment.reset();
    const juce::String overSlopeId = prefix + "overSlope";
    const bool hasOverSlope = find (overSlopeId) != nullptr;
    if (hasOverSlope)
    {
        // This attachment is made by hand, so the id property is set by hand too;
        // stageControlParamId reads the bound id from it.
        overSlopeAttachment = std::make_unique<SliderAttachment> (processor.parameters(), overSlopeId, overSlopeSlider);
        overSlopeSlider.getProperties().set (ui::paramIdProperty, overSlopeId);
        doubleClickToDefault (overSlopeSlider, overSlopeId);
    }
    overSlopeSlider.setEnabled (hasOverSlope);
    // Set after the attachment for the same reason as on the strips, and also for an unbound
    // slider, so its text keeps one form.
    overSlopeSlider.textFromValueFunction = ui::StagePanel::overSlopeText;
    overSlopeSlider.updateText();

    bandOutStripLabel.setVisible (!ui::tuneRegistry().isHidden ("bandOutStripLabel"));

    attachParam (curveMixAttachment, prefix + "mix", curveMixSlider);
    doubleClickToDefault (curveMixSlider, prefix + "mix");
    // The parameter is in percent and the curve editor takes a fraction: a mix of 50 is passed on
    // as 0.5.
    if (auto* mix = find (prefix + "mix"))
        curveEditor.setDisplayMix (plainValue (*mix) / 100.0f);

    attachParam (curveTimeAttachment, prefix + "time", curveTimeKnob);
    attachParam (curveLookAttachment, prefix + "look", curveTimeLookKnob);
    attachButton (curveAsymAttachment, prefix + "asym", curveTimeAsymBtn);
    attachButton (curveScSrcAttachment, prefix + "scSrc", curveTimeScSrcBtn);
    attachParam (curveAtkAttachment, prefix + "atk", curveTimeAtkKnob);
    for (auto [knob, name] : { std::pair<juce::Slider*, const char*>{ &curveTimeKnob, "time" },
                               std::pair<juce::Slider*, const char*>{ &curveTimeLookKnob, "look" },
                               std::pair<juce::Slider*, const char*>{ &curveTimeAtkKnob, "atk" } })
    {
        if (knob->getTextValueSuffix() != " ms")
            knob->setTextValueSuffix (" ms");
        doubleClickToDefault (*knob, prefix + name);
    }
    for (juce::Component* control : { (juce::Component*) &curveTimeKnob, (juce::Component*) &curveTimeLookKnob,
                                      (juce::Component*) &curveTimeAtkKnob, (juce::Component*) &curveTimeLabel,
                                      (juce::Component*) &curveTimeLookLabel, (juce::Component*) &curveTimeAtkLabel,
                                      (juce::Component*) &curveTimeGrLabel, (juce::Component*) &curveTimeAsymBtn,
                                      (juce::Component*) &curveTimeScSrcBtn })
        control->setEnabled (true);

    padSide.syncWarpPadDots();
}

// Tells whether a control has a live attachment. After bindClipControls the over slope is the one
// to expect false for, on stages that lack that parameter. The switch has no default, so a
// compiler that warns about unhandled enumerators will point here when a control is added.
bool ShaperAudioProcessorEditor::isStageControlAttached (StageControl control) const noexcept
{
    switch (control)
    {
    case StageControl::knee:
        return kneeAttachment != nullptr;
    case StageControl::bandIn:
        return bandInAttachment != nullptr;
    case StageControl::bandOut:
        return bandOutAttachment != nullptr;
    case StageControl::invLink:
        return invLinkAttachment != nullptr;
    case StageControl::overSlope:
        return overSlopeAttachment != nullptr;
    case StageControl::curveMix:
        return curveMixAttachment != nullptr;
    case StageControl::time:
        return curveTimeAttachment != nullptr;
    case StageControl::look:
        return curveLookAttachment != nullptr;
    case StageControl::asym:
        return curveAsymAttachment != nullptr;
    case StageControl::scSrc:
        return curveScSrcAttachment != nullptr;
    case StageControl::atk:
        return curveAtkAttachment != nullptr;
    }
    return false;
}

// Reads the id stored on the component instead of building it from the current stage, so the
// answer is what the control was last bound to. A component without the property gives an empty
// string.
juce::String ShaperAudioProcessorEditor::stageControlParamId (StageControl control)
{
    juce::Component* component = nullptr;
    switch (control)
    {
    case StageControl::knee:
        component = &kneeKnob;
        break;
    case StageControl::bandIn:
        component = &bandInStrip;
        break;
    case StageControl::bandOut:
        component = &bandOutStrip;
        break;
    case StageControl::invLink:
        component = &invLinkBtn;
        break;
    case StageControl::overSlope:
        component = &overSlopeSlider;
        break;
    case StageControl::curveMix:
        component = &curveMixSlider;
        break;
    case StageControl::time:
        component = &curveTimeKnob;
        break;
    case StageControl::look:
        component = &curveTimeLookKnob;
        break;
    case StageControl::asym:
        component = &curveTimeAsymBtn;
        break;
    case StageControl::scSrc:
        component = &curveTimeScSrcBtn;
        break;
    case StageControl::atk:
        component = &curveTimeAtkKnob;
        break;
    }
    return component != nullptr ? component->getProperties()[ui::paramIdProperty].toString() : juce::String();
}

//==============================================================================
void ShaperAudioProcessorEditor::resetStageContents (int stage)
{
    if (!isStageId (stage))
        return;
    // resetCurve takes no stage and the layer comes from the editor state, so the stage has to be
    // the edited one before anything is cleared.
    if (stage != editorState.editedStage())
        selectStage (stage);

    processor.eqNodes().resetEqNodes (stage);
    stageSide.resetCurve (true);
    // Clears the frames of the layer being edited only: 1 for layer B, otherwise 0.
    processor.frames().clearStageFrames (stage, editorState.editLayerB() ? 1 : 0);

    const juce::String& prefix = stagePrefixString (stage);
    {
        // Marks the parameter changes in this block as the user's own. The scope ends before
        // resetStageState runs.
        const ChangeOrigin scope (ChangeOrigin::userEdit);
        for (const char* name : resetParameters)
            if (auto* parameter = processor.parameters().getParameter (prefix + name))
            {
                parameter->beginChangeGesture();
                // The host call takes the 0 to 1 value, so the default goes in without the
                // conversion that the sliders need. The gesture calls around it let the host see
                // one complete edit for each parameter.
                parameter->setValueNotifyingHost (parameter->getDefaultValue());
                parameter->endChangeGesture();
            }
    }
    processor.resetStageState (stage);
}

// The full reset as one undo step. It leaves the given stage selected, and it commits last so that
// the step takes in everything changed before it. Callers that record a step of their own use
// resetStageContents instead.
void ShaperAudioProcessorEditor::resetStage (int stage)
{
    if (!isStageId (stage))
        return;
    if (stage != editorState.editedStage())
        selectStage (stage);
    resetStageContents (stage);
    curveSide.refreshEditTarget();
    curveEditor.repaint();
    eqDock.getSpectrumOverlay().repaint();
    processor.history().commitUndoTransaction ("Reset stage");
}

void ShaperAudioProcessorEditor::deleteStage (int stage)
{
    if (!isStageId (stage))
        return;
    // The cell goes with the contents, and a curve step holds no cells: one whole-state step keeps
    // both together, so its undo brings the cell back with everything in it.
    processor.history().runWholeStateStep ("Delete " + stageDisplayName (stage),
                                           [this, stage]
                                           {
                                               // The contents are cleared while the cell is still
                                               // there, and only then is the cell removed.
                                               resetStageContents (stage);
                                               processor.grid().deleteCell (stage);
                                               return true;
                                           });
    // Selects the stage even though its cell has gone, so the views refreshed next show the
    // emptied place.
    selectStage (stage);
    curveSide.refreshEditTarget();
    curveEditor.repaint();
}

//==============================================================================
int ShaperAudioProcessorEditor::columnBandCount (int column) const
{
    // Columns count from 1 in the editor and from 0 in the grid. A column out of range is clamped
    // first, so 0 is read as column 1, which is grid index 0.
    return processor.grid().columnBandCount (std::clamp (column, 1, numColumns) - 1);
}

int ShaperAudioProcessorEditor::bandOfStage (int stage) const
{
    return curveSide.overlayBandOf (stage);
}

void ShaperAudioProcessorEditor::syncOverlayBand()
{
    editorState.setOverlayBand (bandOfStage (editorState.editedStage()));
    // An overlay without a valid target is left without one; only an existing target is moved to
    // the edited stage.
    if (isStageId (eqDock.getSpectrumOverlay().getTarget().stage))
    {
        eqDock.getSpectrumOverlay().setTarget ({ editorState.editedStage(), editorState.preSideShown() });
    }
    curveSide.refreshEditTarget();
    eqDock.getSpectrumOverlay().repaint();
}

// Adds one band to the stage's column and selects a stage to go with it. It does nothing beyond
// the selection when the column already has three bands. It records no undo step itself, so a
// caller that needs several additions in one step wraps them.
void ShaperAudioProcessorEditor::addBandAndSelect (int stage)
{
    if (!isStageId (stage))
        return;
    if (stage != editorState.editedStage())
        selectStage (stage);
    const int column = stageColumnDigit (stage);
    const int bands = columnBandCount (column);
    if (bands > 2)
        return;

    // A second band splits at 1 kHz; a third goes on the wider side of the first crossover.
    float frequency = 1000.0f;
    if (bands == 2)
    {
        // Falls back to 1000 Hz if the crossover parameter cannot be found.
        const auto* crossover = processor.parameterSet().rawParameterValue (crossoverParamIdString (column, 1));
        const float first = crossover != nullptr ? crossover->load() : 1000.0f;
        // The square root of the product is the midpoint on a logarithmic scale between the first
        // crossover and one end of the range. A first crossover of 200 Hz is under 700, so the new
        // one is sqrt(18000 * 200), about 1897 Hz. One of 1000 Hz gives sqrt(30 * 1000), about 173
        // Hz.
        frequency = std::sqrt ((first < 700.0f ? 18000.0f : 30.0f) * first);
    }
    // The grid takes the column from 0, while the parameter id above takes it from 1.
    processor.grid().addBand (column - 1, frequency);

    // The new band's stage: the row the split leaves free, or the top row for a third band.
    const int originRow = processor.stageArea().columns[(size_t) (column - 1)].splitOriginRow + 1;
    // bands still holds the count from before the addition, so 1 here means that the column now
    // has two.
    const int row = bands == 1 ? (originRow == 2 ? 2 : 3) : 1;
    const int targetColumn = isStageId (eqDock.getSpectrumOverlay().getTarget().stage)
                                 ? stageColumnDigit (eqDock.getSpectrumOverlay().getTarget().stage)
                                 : 0;
    const int selectColumn = targetColumn >= 2 ? targetColumn : 1;
    const int next = stageAt (selectColumn, row);
    // stageAt may give no valid stage for this place, in which case the selection stays as it is.
    if (isStageId (next))
        selectStage (next);
}

void ShaperAudioProcessorEditor::setStageLabels (int stage)
{
    const auto& label = stageLabel (stage);
    // The captions are set without notification, so no label listener takes this for an edit.
    captions[2].setText ("IN " + label, juce::dontSendNotification);
    captions[3].setText ("CURVE " + label, juce::dontSendNotification);
}

void ShaperAudioProcessorEditor::repaintNoGlideMarks()
{
    repaint();
    bipolarGlyph.repaint();
    stereoRingIcon.repaint();
    dockedGizmo.repaint();
}

} // namespace shaper
