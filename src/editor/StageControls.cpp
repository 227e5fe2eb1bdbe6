/*
 * Sets up the controls that StageBinding attaches to stage parameters, plus a radial knob that
 * drives the curve through callbacks instead. Ranges and starting values come from build, suffixes
 * and toggling from setUpLooks, while wireCallbacks adds the undo steps and the fade of the band
 * out strip. Dragging the over slope also marks it as hand-set in the model, for the peeked stage
 * during a peek.
 */
#include "editor/StageControls.h"

#include "editor/ControlLooks.h"
#include "editor/ParameterBinding.h"
#include "processor/ShaperAudioProcessor.h"
#include "ui/FontShim.h"
#include "ui/help/TooltipTable.h"
#include "ui/skin/GlobalColours.h"

#include <utility>

namespace shaper::ui
{
namespace
{
    // The band out strip fades while its link is inverted.
    constexpr float invertedStripAlpha = 0.45f;

    void setCaption (juce::Label& label, const juce::String& text, float height)
    {
        label.setText (text, juce::dontSendNotification);
        label.setFont (makeFont (height, juce::Font::bold));
        label.setJustificationType (juce::Justification::centred);
    }
} // namespace

StageControls::StageControls (ShaperAudioProcessor& owner, const EditorState& state)
    : processor (owner)
    , editorState (state)
{
}

StageControls::~StageControls() = default;

void StageControls::build()
{
    // CURVE MIX writes its own caption and percentage: a value box would cover them.
    curveMix.setSliderStyle (juce::Slider::LinearHorizontal);
    curveMix.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    curveMix.setRange (0.0, 100.0);
    // The range has to be set first: a new slider runs from 0 to 10 and would clamp 100 to 10.
    curveMix.setValue (100.0, juce::dontSendNotification);

    setCaption (releaseCaption, "RELEASE", 14.0f);
    setCaption (gainReductionCaption, "GR --", 13.0f);
    setCaption (lookaheadCaption, "LOOK", 14.0f);
    setCaption (attackCaption, "ATTACK", 14.0f);
}

void StageControls::setUpLooks (juce::LookAndFeel& valueBoxLook, juce::Colour switchOnColour)
{
    styleKnob (clipKneeKnob, valueBoxLook, " %");
    clipKneeKnob.setVisible (true);
    curveMix.setTextValueSuffix (" %");
    // bindClipControls compares against this same suffix, so the two strings must stay alike.
    for (auto* knob : { &releaseKnob, &lookaheadKnob, &attackKnob })
        knob->setTextValueSuffix (" ms");

    setTextColour ({ &releaseCaption, &gainReductionCaption, &lookaheadCaption, &attackCaption }, colours::textDim);
    for (auto* button :
         { (juce::Button*) &invertedLinkButton, (juce::Button*) &asymButton, (juce::Button*) &sidechainButton })
        button->setClickingTogglesState (true);
    for (auto* button : { &asymButton, &sidechainButton })
        button->setColour (juce::TextButton::buttonOnColourId, switchOnColour);
    invertedLinkButton.getProperties().set (smallTextProperty, true);
}

void StageControls::wireCallbacks (Wiring wiring)
{
    invertedLinkButton.onStateChange = [this, &strip = wiring.bandOutStrip]
    {
        const float alpha = invertedLinkButton.getToggleState() ? invertedStripAlpha : 1.0f;
        // A component keeps its alpha in 8 bits, so 0.45 is stored as 115 and reads back as about
        // 0.451. Comparing the rounded steps avoids setting it again on state changes that leave
        // the toggle alone, such as hovering.
        if (juce::roundToInt (alpha * 255.0f) != juce::roundToInt (strip.getAlpha() * 255.0f))
            strip.setAlpha (alpha);
    };
    wireRadialKnob (wiring);

    clipKneeKnob.onDragEnd = [this] { processor.history().commitUndoTransaction ("Adjust knob"); };
    coalesceDragSteps (overSlope, processor.history(), editorState, "Adjust OVER", 1);
    // A hand-set OVER is no longer derived from the curve; its double-click hands it back.
    overSlope.onDragStart = [this, wheelStart = std::move (overSlope.onDragStart)]
    {
        // Runs the start handler that was in place before this one replaced it. It must not be
        // empty, since calling an empty std::function throws, so coalesceDragSteps has to stay
        // ahead of this assignment.
        wheelStart();
        processor.model().setOverSlopeManual (editorState.peekedOrEditedStage(), true);
    };
    overSlope.onDoubleClick = [this]
    { processor.model().setOverSlopeManual (editorState.peekedOrEditedStage(), false); };
}

void StageControls::wireRadialKnob (const Wiring& wiring)
{
    radial.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    radial.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    radial.setRange (-1.0, 1.0);
    radial.setValue (0.0, juce::dontSendNotification);
    radial.setDoubleClickReturnValue (true, 0.0);
    // The callbacks are copied into the lambdas because wiring is a by-value parameter of
    // wireCallbacks and is gone once that returns.
    radial.onValueChange = [this, setRadial = wiring.setRadial, commit = wiring.commitCurveEdit]
    {
        setRadial ((float) radial.getValue());
        commit ("Transform curve");
    };
    radial.onDragStart = [setDragging = wiring.setTransformDrag, watch = wiring.watchEditedStage]
    {
        setDragging (true);
        watch();
    };
    radial.onDragEnd = [setDragging = wiring.setTransformDrag, commit = wiring.commitCurveEdit]
    {
        // The drag flag is lowered first, so the closing commit runs outside the drag.
        setDragging (false);
        commit ("Transform curve");
    };
}

void StageControls::assignTooltips()
{
    // The keys are lookup strings and need not match the member names: releaseKnob is found under
    // curveTimeKnob.tooltip. Renaming a member leaves its key alone.
    const std::pair<const char*, juce::SettableTooltipClient*> rows[]{
        { "tR.tooltip", &radial },
        { "curveMixSlider.tooltip", &curveMix },
        { "invLinkBtn.tooltip", &invertedLinkButton },
        { "overSlopeSlider.tooltip", &overSlope },
        { "curveTimeKnob.tooltip", &releaseKnob },
        { "curveTimeAtkKnob.tooltip", &attackKnob },
        { "curveTimeLookKnob.tooltip", &lookaheadKnob },
        { "curveTimeAsymBtn.tooltip", &asymButton },
        { "curveTimeScSrcBtn.tooltip", &sidechainButton },
        { "kneeKnob.tooltip", &clipKneeKnob },
    };
    for (const auto& [key, control] : rows)
        control->setTooltip (tooltipText (key));
}

} // namespace shaper::ui
