/*
 * Ties one shared set of controls to whichever stage is peeked or edited, and carries out the
 * actions that reset or delete a stage or add a band. bindClipControls rebuilds the attachments
 * from the stage's parameter prefix, so it has to run again when that stage changes. The actions
 * reach the rest of the editor through the hooks, and a reset selects its stage first because some
 * later steps take no stage number. resetStage and deleteStage make the undo steps;
 * resetStageContents leaves that to its caller.
 */
#include "editor/StageBinding.h"

#include "editor/ParameterBinding.h"
#include "editor/SpectrumOverlay.h"
#include "editor/StageControls.h"
#include "editor/StagePanel.h"

#include "params/ChangeOrigin.h"
#include "params/ParamIds.h"
#include "processor/ShaperAudioProcessor.h"
#include "state/TuneRegistry.h"
#include "ui/CurveEditor.h"

#include <algorithm>
#include <cmath>

namespace shaper::ui
{
namespace
{
    // The stage parameters a reset returns to their defaults (absent ones are skipped).
    constexpr const char* resetParameters[]{ "drive", "outGain", "mix", "look", "overSlope" };

    // getDefaultValue is normalised to 0 to 1, while a slider's double-click value is in the
    // parameter's own units.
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

// Only stores what it is given; nothing is attached until bindClipControls runs. Controls holds
// references, so the strips, captions and views must outlive this object.
StageBinding::StageBinding (ShaperAudioProcessor& owner, EditorState& state, StageControls& boundStageControls,
                            Controls boundControls, Hooks editorHooks)
    : processor (owner)
    , editorState (state)
    , stageControls (boundStageControls)
    , controls (boundControls)
    , hooks (std::move (editorHooks))
{
}

StageBinding::~StageBinding() = default;

void StageBinding::attachSlider (std::unique_ptr<SliderAttachment>& holder, const juce::String& id,
                                 VelocitySlider& slider)
{
    bindSlider (processor.parameters(), holder, id, slider);
    hooks.installNoGlideHooks (slider);
}

void StageBinding::attachButton (std::unique_ptr<ButtonAttachment>& holder, const juce::String& id,
                                 juce::Button& button)
{
    bindButton (processor.parameters(), holder, id, button);
}

// Slider and button attachments are different types and a braced list takes one, hence two loops.
// Resetting an empty holder does nothing, so a second call changes nothing.
void StageBinding::unbindClipControls()
{
    for (auto* holder : { &kneeAttachment, &bandInAttachment, &bandOutAttachment, &overSlopeAttachment,
                          &curveMixAttachment, &curveTimeAttachment, &curveLookAttachment, &curveAtkAttachment })
        holder->reset();
    for (auto* holder : { &invLinkAttachment, &curveAsymAttachment, &curveScSrcAttachment })
        holder->reset();
}

void StageBinding::bindClipControls()
{
    const int target = editorState.peekedOrEditedStage();
    const juce::String& prefix = stagePrefixString (target);
    auto find = [this] (const juce::String& id) { return processor.parameters().getParameter (id); };
    auto doubleClickToDefault = [&find] (juce::Slider& slider, const juce::String& id)
    {
        // An id with no parameter behind it leaves the slider's double-click value as it was.
        if (auto* parameter = find (id))
            slider.setDoubleClickReturnValue (true, plainDefault (*parameter));
    };

    // The knee id carries no stage prefix, so the same parameter is bound whichever stage is the
    // target.
    attachSlider (kneeAttachment, "inClipKnee", stageControls.kneeKnob());
    doubleClickToDefault (stageControls.kneeKnob(), "inClipKnee");

    // The framework's attachment installs the parameter's own text; the strips show one decimal.
    attachSlider (bandInAttachment, prefix + "drive", controls.bandInStrip);
    attachSlider (bandOutAttachment, prefix + "outGain", controls.bandOutStrip);
    controls.bandOutStrip.setVisible (true);
    for (auto [strip, id] : { std::pair<VDragBar*, juce::String>{ &controls.bandInStrip, prefix + "drive" },
                              std::pair<VDragBar*, juce::String>{ &controls.bandOutStrip, prefix + "outGain" } })
    {
        // This has to follow attachSlider, or the new attachment would replace the function.
        // updateText then applies it to the value already shown, so 3.14159 reads 3.1.
        strip->textFromValueFunction = oneDecimal;
        strip->setNumDecimalPlacesToDisplay (1);
        doubleClickToDefault (*strip, id);
        strip->updateText();
    }

    attachButton (invLinkAttachment, prefix + "invLink", stageControls.invLinkBtn());

    // Stages without an over slope leave the slider unbound and disabled.
    overSlopeAttachment.reset();
    // The old attachment is released before the lookup, so a stage without this parameter cannot
    // leave the slider driving the previous stage's.
    const juce::String overSlopeId = prefix + "overSlope";
    const bool hasOverSlope = find (overSlopeId) != nullptr;
    if (hasOverSlope)
    {
        overSlopeAttachment =
            std::make_unique<SliderAttachment> (processor.parameters(), overSlopeId, stageControls.overSlopeSlider());
        // This slider does not go through attachSlider, so the id that stageControlParamId reads
        // is stored by hand.
        stageControls.overSlopeSlider().getProperties().set (paramIdProperty, overSlopeId);
        doubleClickToDefault (stageControls.overSlopeSlider(), overSlopeId);
    }
    // Set in both cases, because the stage bound before may have left the slider disabled.
    stageControls.overSlopeSlider().setEnabled (hasOverSlope);
    stageControls.overSlopeSlider().textFromValueFunction = StagePanel::overSlopeText;
    stageControls.overSlopeSlider().updateText();

    controls.bandOutStripLabel.setVisible (!tuneRegistry().isHidden ("bandOutStripLabel"));

    attachSlider (curveMixAttachment, prefix + "mix", stageControls.curveMixSlider());
    doubleClickToDefault (stageControls.curveMixSlider(), prefix + "mix");
    // The parameter is a percentage and the curve editor takes a fraction, so a mix of 40 arrives
    // as 0.4.
    if (auto* mix = find (prefix + "mix"))
        controls.curveEditor.setDisplayMix (plainValue (*mix) / 100.0f);

    attachSlider (curveTimeAttachment, prefix + "time", stageControls.curveTimeKnob());
    attachSlider (curveLookAttachment, prefix + "look", stageControls.curveTimeLookKnob());
    attachButton (curveAsymAttachment, prefix + "asym", stageControls.curveTimeAsymBtn());
    attachButton (curveScSrcAttachment, prefix + "scSrc", stageControls.curveTimeScSrcBtn());
    attachSlider (curveAtkAttachment, prefix + "atk", stageControls.curveTimeAtkKnob());
    for (auto [knob, name] : { std::pair<juce::Slider*, const char*>{ &stageControls.curveTimeKnob(), "time" },
                               std::pair<juce::Slider*, const char*>{ &stageControls.curveTimeLookKnob(), "look" },
                               std::pair<juce::Slider*, const char*>{ &stageControls.curveTimeAtkKnob(), "atk" } })
    {
        if (knob->getTextValueSuffix() != " ms")
            knob->setTextValueSuffix (" ms");
        doubleClickToDefault (*knob, prefix + name);
    }
    // The casts give the braced list a single element type; the knobs, labels and buttons share
    // only the Component base.
    for (juce::Component* control :
         { (juce::Component*) &stageControls.curveTimeKnob(), (juce::Component*) &stageControls.curveTimeLookKnob(),
           (juce::Component*) &stageControls.curveTimeAtkKnob(), (juce::Component*) &stageControls.curveTimeLabel(),
           (juce::Component*) &stageControls.curveTimeLookLabel(),
           (juce::Component*) &stageControls.curveTimeAtkLabel(), (juce::Component*) &stageControls.curveTimeGrLabel(),
           (juce::Component*) &stageControls.curveTimeAsymBtn(),
           (juce::Component*) &stageControls.curveTimeScSrcBtn() })
        control->setEnabled (true);

    // Comes last, once the controls are attached to the new stage.
    hooks.syncWarpPadDots();
}

// Judges by the holder alone. After a bind, overSlope is still null for a stage that lacks the
// parameter. The return after the switch covers a value outside the enum.
bool StageBinding::isStageControlAttached (StageControl control) const noexcept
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

// Reads the id noted on the component when it was bound, not the attachment itself, and gives an
// empty string if none was noted.
juce::String StageBinding::stageControlParamId (StageControl control)
{
    juce::Component* component = nullptr;
    switch (control)
    {
    case StageControl::knee:
        component = &stageControls.kneeKnob();
        break;
    case StageControl::bandIn:
        component = &controls.bandInStrip;
        break;
    case StageControl::bandOut:
        component = &controls.bandOutStrip;
        break;
    case StageControl::invLink:
        component = &stageControls.invLinkBtn();
        break;
    case StageControl::overSlope:
        component = &stageControls.overSlopeSlider();
        break;
    case StageControl::curveMix:
        component = &stageControls.curveMixSlider();
        break;
    case StageControl::time:
        component = &stageControls.curveTimeKnob();
        break;
    case StageControl::look:
        component = &stageControls.curveTimeLookKnob();
        break;
    case StageControl::asym:
        component = &stageControls.curveTimeAsymBtn();
        break;
    case StageControl::scSrc:
        component = &stageControls.curveTimeScSrcBtn();
        break;
    case StageControl::atk:
        component = &stageControls.curveTimeAtkKnob();
        break;
    }
    return component != nullptr ? component->getProperties()[paramIdProperty].toString() : juce::String();
}

//==============================================================================
void StageBinding::resetStageContents (int stage)
{
    if (!isStageId (stage))
        return;
    // resetCurveWithStereo takes no stage and works on the edited layer, so this stage must be the
    // edited one by then; otherwise another stage's curve would be reset.
    if (stage != editorState.editedStage())
        hooks.selectStage (stage);

    processor.eqNodes().resetEqNodes (stage);
    hooks.resetCurveWithStereo();
    // Frames are cleared for the edited layer only: index 1 for layer B, 0 otherwise.
    processor.frames().clearStageFrames (stage, editorState.editLayerB() ? 1 : 0);

    const juce::String& prefix = stagePrefixString (stage);
    {
        // The inner block ends the scope right after the loop, so just these parameter writes are
        // made under userEdit.
        const ChangeOrigin scope (ChangeOrigin::userEdit);
        for (const char* name : resetParameters)
            if (auto* parameter = processor.parameters().getParameter (prefix + name))
            {
                // Each parameter gets its own begin and end pair, so a host recording automation
                // sees a finished gesture for each. The default is already normalised, which is
                // the scale setValueNotifyingHost expects.
                parameter->beginChangeGesture();
                parameter->setValueNotifyingHost (parameter->getDefaultValue());
                parameter->endChangeGesture();
            }
    }
    processor.resetStageState (stage);
}

void StageBinding::resetStage (int stage)
{
    if (!isStageId (stage))
        return;
    if (stage != editorState.editedStage())
        hooks.selectStage (stage);
    resetStageContents (stage);
    hooks.refreshEditTarget();
    controls.curveEditor.repaint();
    controls.overlay.repaint();
    // The commit stays last so that the reset and the refreshed edit target are in place when the
    // step is closed.
    processor.history().commitUndoTransaction ("Reset stage");
}

void StageBinding::deleteStage (int stage)
{
    if (!isStageId (stage))
        return;
    // The cell goes with the contents, and a curve step holds no cells: one whole-state step keeps
    // both together, so its undo brings the cell back with everything in it.
    processor.history().runWholeStateStep ("Delete " + stageDisplayName (stage),
                                           [this, stage]
                                           {
                                               resetStageContents (stage);
                                               processor.grid().deleteCell (stage);
                                               return true;
                                           });
    // Runs after the cell is gone, so the views refresh against the grid as it now stands.
    hooks.selectStage (stage);
    hooks.refreshEditTarget();
    controls.curveEditor.repaint();
}

//==============================================================================
int StageBinding::columnBandCount (int column) const
{
    // Column digits start at 1 and the grid's index at 0: digit 3 reads index 2, digit 0 is
    // clamped to 1 and reads index 0, and 9 is clamped to the last column.
    return processor.grid().columnBandCount (std::clamp (column, 1, numColumns) - 1);
}

int StageBinding::bandOfStage (int stage) const
{
    return hooks.overlayBandOf (stage);
}

void StageBinding::syncOverlayBand()
{
    editorState.setOverlayBand (bandOfStage (editorState.editedStage()));
    // Only an overlay already showing a stage follows the edited one. Any other target, such as a
    // detail filter, stays where it is.
    if (isStageId (controls.overlay.getTarget().stage))
    {
        controls.overlay.setTarget ({ editorState.editedStage(), editorState.preSideShown() });
    }
    hooks.refreshEditTarget();
    controls.overlay.repaint();
}

void StageBinding::addBandAndSelect (int stage)
{
    if (!isStageId (stage))
        return;
    if (stage != editorState.editedStage())
        hooks.selectStage (stage);
    const int column = stageColumnDigit (stage);
    const int bands = columnBandCount (column);
    // Three bands is the limit. The stage was selected above, so a full column still changes the
    // selection even though no band is added.
    if (bands > 2)
        return;

    // A second band splits at 1 kHz; a third goes on the wider side of the first crossover.
    float frequency = 1000.0f;
    if (bands == 2)
    {
        const auto* crossover = processor.parameterSet().rawParameterValue (crossoverParamIdString (column, 1));
        const float first = crossover != nullptr ? crossover->load() : 1000.0f;
        // The geometric mean lands halfway on a log scale between the first crossover and the far
        // end, 18 kHz or 30 Hz. A first crossover at 200 Hz gives sqrt (18000 * 200), about 1897
        // Hz, above it; one at 1000 Hz gives sqrt (30 * 1000), about 173 Hz, below it. Exactly 700
        // Hz takes the lower side.
        frequency = std::sqrt ((first < 700.0f ? 18000.0f : 30.0f) * first);
    }
    processor.grid().addBand (column - 1, frequency);

    // The new band's stage: the row the split leaves free, or the top row for a third band.
    const int originRow = processor.stageArea().columns[(size_t) (column - 1)].splitOriginRow + 1;
    // bands still holds the count from before the addition, so 1 means the column has just become
    // two bands. An originRow of 2 then picks row 2 and any other picks row 3.
    const int row = bands == 1 ? (originRow == 2 ? 2 : 3) : 1;
    const int targetColumn =
        isStageId (controls.overlay.getTarget().stage) ? stageColumnDigit (controls.overlay.getTarget().stage) : 0;
    // targetColumn is 0 when the overlay shows no stage, and 0 and 1 both give column 1.
    const int selectColumn = targetColumn >= 2 ? targetColumn : 1;
    const int next = stageAt (selectColumn, row);
    if (isStageId (next))
        hooks.selectStage (next);
}

// The captions are set without notification, so label listeners do not take them for a user's
// edit.
void StageBinding::setStageLabels (int stage)
{
    const auto& label = stageLabel (stage);
    controls.inCaption.setText ("IN " + label, juce::dontSendNotification);
    controls.curveCaption.setText ("CURVE " + label, juce::dontSendNotification);
}

} // namespace shaper::ui
