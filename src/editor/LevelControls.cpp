/*
 * Styles the level controls, connects them to the processor and gives them their tooltips, each in
 * its own call after construction. Most values travel through parameter attachments held here,
 * while the slide-read button has none and takes its state from the processor's curve bridge.
 * Touches and switches in the two detail sections go out through the wiring callbacks. The fitting
 * of the gain value boxes comes last, since it measures boxes that already have their bounds, font
 * and range.
 */
#include "editor/LevelControls.h"

#include "editor/ControlLooks.h"
#include "editor/EditorState.h"
#include "editor/ParameterBinding.h"
#include "processor/ShaperAudioProcessor.h"
#include "ui/help/TooltipTable.h"
#include "ui/skin/GlobalColours.h"

#include <algorithm>
#include <utility>

namespace shaper::ui
{
namespace
{
    // Passed to the wiring's preserveSwitched and detailTouched, these two values tell the
    // receiver whether the input or the output detail section is calling.
    constexpr int inputDetailView = 12;
    constexpr int outputDetailView = 13;
    // A fitted value box keeps its tuned font unless the fit is smaller by more than this.
    constexpr float fontTolerance = 0.01f;
    constexpr float eqButtonOnAlpha = 0.85f;

} // namespace

// Stores its arguments and nothing more; looks, callbacks, attachments and tooltips wait for their
// own calls.
LevelControls::LevelControls (ShaperAudioProcessor& owner, const EditorState& state, Wiring toldParts)
    : processor (owner)
    , editorState (state)
    , wiring (std::move (toldParts))
{
}

LevelControls::~LevelControls() = default;

void LevelControls::setUpLooks (juce::Colour sectionCaptionColour)
{
    styleGainFader (inGainFader);
    styleGainFader (outGainFader);
    // Styled like the knobs below but kept out of their loop, so the loop's setVisible call does
    // not reach it.
    styleKnob (ceilingLevelKnob, wiring.valueBoxLook, " dB");
    for (auto [knob, suffix] : { std::pair<juce::Slider*, const char*>{ &inDetailCutoffKnob, " Hz" },
                                 { &inDetailAmountKnob, " dB" },
                                 { &inDetailCharacterKnob, " %" },
                                 { &globalMixKnob, " %" },
                                 { &ceilingKneeKnob, " %" },
                                 { &outDetailCutoffKnob, " Hz" },
                                 { &outDetailAmountKnob, " dB" },
                                 { &outDetailCharacterKnob, " %" } })
    {
        styleKnob (*knob, wiring.valueBoxLook, suffix);
        knob->setVisible (true);
    }

    setTextColour ({ &outDetailCaption }, sectionCaptionColour);
    setTextColour (
        { &outDetailCutoffCaption, &outDetailAmountCaption, &outDetailCharacterCaption, &ceilingKneeCaption },
        colours::textDim);
    // With this set, a click flips the toggle state before onClick runs, so the handlers in
    // wireCallbacks read the new state, not the old one.
    for (auto* button :
         { &autoGainButton, &inDetailToggle, &deltaToggle, &dcBlockToggle, &outDetailToggle, &slideReadButton })
        button->setClickingTogglesState (true);
    autoGainButton.getProperties().set (smallTextProperty, true);
    // The Greek capital delta, never the word.
    deltaToggle.setButtonText (juce::String::charToString ((juce::juce_wchar) 0x0394));
    ceilingButton.setComponentID ("ceilBtn");
    // No attachment fills in this button, so its first text and toggle state have to be fetched
    // here.
    showSlideReadState();
    // The on colour counts only while a button's toggle state is on. These two are not in the
    // toggling list above, so that list does not make a click flip them.
    for (auto* button : { &inDetailEqButton, &outDetailEqButton })
        button->setColour (juce::TextButton::buttonOnColourId, colours::accent.withAlpha (eqButtonOnAlpha));
}

// Each onClick, onDragStart and onDragEnd slot holds a single function, so assigning one of them
// again elsewhere replaces the handler set here.
void LevelControls::wireCallbacks()
{
    normalizeInputButton.onClick = [this] { processor.normalizeInput(); };
    resetPeakHoldButton.onClick = [this] { processor.clearPeakHold(); };
    // The edited stage is asked for at the click, not when the handler is made, so a change of
    // stage in between is respected.
    driveNormButton.onClick = [this] { processor.compensateStageDrive (editorState.editedStage()); };
    slideReadButton.onClick = [this]
    {
        // The bridge must be set before the state is shown, because showSlideReadState reads it
        // back. In the reverse order a click from FADE would find the bridge still off and switch
        // the button off again.
        processor.curveBridge().setSlideRead (slideReadButton.getToggleState());
        showSlideReadState();
    };

    // The detail sections point the overlay at their EQ when switched on or touched; switching
    // PRESERVE off again brings the stage's spectrum back.
    inDetailToggle.onClick = [this] { wiring.preserveSwitched (inputDetailView, inDetailToggle.getToggleState()); };
    outDetailToggle.onClick = [this] { wiring.preserveSwitched (outputDetailView, outDetailToggle.getToggleState()); };
    // Reported as the gesture starts, so the receiver hears of it once per drag and not at every
    // change of value.
    for (auto* knob : { &inDetailCutoffKnob, &inDetailAmountKnob, &inDetailCharacterKnob })
        knob->onDragStart = [this] { wiring.detailTouched (inputDetailView); };
    for (auto* knob : { &outDetailCutoffKnob, &outDetailAmountKnob, &outDetailCharacterKnob })
        knob->onDragStart = [this] { wiring.detailTouched (outputDetailView); };

    // The detail amount and character keep their overlay start above and add the commit.
    for (auto* knob : { &inGainFader, &inDetailAmountKnob, &inDetailCharacterKnob })
        knob->onDragEnd = [this] { processor.history().commitUndoTransaction ("Adjust knob"); };
}

// Binds first and reports afterwards, so sliderBound is called with a slider that has already been
// through bindSlider. Buttons have no such report.
void LevelControls::attachSlider (std::unique_ptr<SliderAttachment>& holder, const juce::String& id,
                                  VelocitySlider& slider)
{
    bindSlider (processor.parameters(), holder, id, slider);
    wiring.sliderBound (slider);
}

void LevelControls::attachButton (std::unique_ptr<ButtonAttachment>& holder, const juce::String& id,
                                  juce::Button& button)
{
    bindButton (processor.parameters(), holder, id, button);
}

// Makes 18 bindings, 5 for buttons and 13 for sliders. The closing loop converts each default from
// the normalized 0 to 1 scale into the slider's own units: on a linear range of -24 to 24, a
// default of 0.5 would become 0. An id without a parameter leaves its slider's double click as it
// was.
void LevelControls::attachParameters()
{
    attachButton (deltaAttachment, "deltaOn", deltaToggle);
    attachButton (dcBlockAttachment, "dcBlockOn", dcBlockToggle);
    attachButton (outDpOnAttachment, "outDpOn", outDetailToggle);
    attachSlider (inGainAttachment, "inGain", inGainFader);
    attachSlider (outGainAttachment, "outGain", outGainFader);
    // The readout bars bind to the same ids as the faders, so fader and bar follow one parameter,
    // each through an attachment of its own.
    attachSlider (inGainReadoutAttachment, "inGain", inGainReadoutBar);
    attachSlider (outGainReadoutAttachment, "outGain", outGainReadoutBar);
    attachSlider (outClipDbAttachment, "outClipDb", ceilingLevelKnob);
    attachButton (autoGainAttachment, "autoGain", autoGainButton);
    attachButton (inDpOnAttachment, "inDpOn", inDetailToggle);
    attachSlider (inDpCutoffAttachment, "inDpCutoff", inDetailCutoffKnob);
    attachSlider (inDpAmountAttachment, "inDpAmount", inDetailAmountKnob);
    attachSlider (inDpCharacterAttachment, "inDpCharacter", inDetailCharacterKnob);
    attachSlider (outDpCutoffAttachment, "outDpCutoff", outDetailCutoffKnob);
    attachSlider (outDpAmountAttachment, "outDpAmount", outDetailAmountKnob);
    attachSlider (outDpCharacterAttachment, "outDpCharacter", outDetailCharacterKnob);
    attachSlider (outClipKneeAttachment, "outClipKnee", ceilingKneeKnob);
    attachSlider (mixAttachment, "mix", globalMixKnob);

    // A double click returns these to their parameter's default.
    for (auto [slider, id] : { std::pair<juce::Slider*, const char*>{ &inGainFader, "inGain" },
                               { &outGainFader, "outGain" },
                               { &ceilingLevelKnob, "outClipDb" },
                               { &inDetailCutoffKnob, "inDpCutoff" },
                               { &globalMixKnob, "mix" } })
        if (auto* parameter = processor.parameters().getParameter (id))
            slider->setDoubleClickReturnValue (true, parameter->convertFrom0to1 (parameter->getDefaultValue()));
}

// Counts the holders that are filled: 0 before attachParameters, and 18 after it when every
// binding succeeded. A new attachment has to be added to one of these lists as well, or it goes
// uncounted.
int LevelControls::attachmentCount() const noexcept
{
    int count = 0;
    for (const auto* holder :
         { &deltaAttachment, &dcBlockAttachment, &outDpOnAttachment, &autoGainAttachment, &inDpOnAttachment })
        count += *holder != nullptr ? 1 : 0;
    for (const auto* holder :
         { &inGainAttachment, &outGainAttachment, &inGainReadoutAttachment, &outGainReadoutAttachment,
           &outClipDbAttachment, &inDpCutoffAttachment, &inDpAmountAttachment, &inDpCharacterAttachment,
           &outDpCutoffAttachment, &outDpAmountAttachment, &outDpCharacterAttachment, &outClipKneeAttachment,
           &mixAttachment })
        count += *holder != nullptr ? 1 : 0;
    return count;
}

void LevelControls::assignTooltips()
{
    // Sliders and buttons share one table through their common tooltip base class. The keys are
    // separate from the parameter ids, and both readout bars use the same one.
    const std::pair<const char*, juce::SettableTooltipClient*> rows[]{
        { "inGain.tooltip", &inGainFader },
        { "normalizeButton.tooltip", &normalizeInputButton },
        { "resetPeakButton.tooltip", &resetPeakHoldButton },
        { "outGain.tooltip", &outGainFader },
        { "autoGain.tooltip", &autoGainButton },
        { "mixKnob.tooltip", &globalMixKnob },
        { "ceiling.tooltip", &ceilingLevelKnob },
        { "ceilBtn.tooltip", &ceilingButton },
        { "dcBlockBtn.tooltip", &dcBlockToggle },
        { "dpOn.tooltip", &inDetailToggle },
        { "dpCutoff.tooltip", &inDetailCutoffKnob },
        { "dpAmount.tooltip", &inDetailAmountKnob },
        { "dpMixKnob.tooltip", &inDetailCharacterKnob },
        { "outDpCutoff.tooltip", &outDetailCutoffKnob },
        { "outDpAmount.tooltip", &outDetailAmountKnob },
        { "outDpCharacter.tooltip", &outDetailCharacterKnob },
        { "outCeilKneeSlider.tooltip", &ceilingKneeKnob },
        { "outDpBtn.tooltip", &outDetailToggle },
        { "osBox.tooltip", &qualityButton },
        { "deltaButton.tooltip", &deltaToggle },
        { "slideReadBtn.tooltip", &slideReadButton },
        { "gainReadout.tooltip", &inGainReadoutBar },
        { "gainReadout.tooltip", &outGainReadoutBar },
        { "driveNormBtn.tooltip", &driveNormButton },
        { "dpEqBtn.tooltip", &inDetailEqButton },
        { "outDpEqBtn.tooltip", &outDetailEqButton },
    };
    for (const auto& [key, control] : rows)
        control->setTooltip (tooltipText (key));
}

void LevelControls::showSlideReadState()
{
    const bool on = processor.curveBridge().slideReadEnabled();
    // Without a notification, showing the state does not run onClick, which would write it to the
    // bridge again.
    slideReadButton.setToggleState (on, juce::dontSendNotification);
    slideReadButton.setButtonText (on ? "SLIDE" : "FADE");
}

// Only ever shrinks a font: the current height is one of the limits, so a later run in a roomier
// box does not enlarge it.
void LevelControls::fitGainValueBoxes()
{
    for (auto* fader : { &inGainFader, &outGainFader })
    {
        // Expects the value box to be the fader's first child; a fader with no child, or with
        // another kind of component there, is skipped.
        auto* box = dynamic_cast<juce::Label*> (fader->getChildComponent (0));
        if (box == nullptr)
            continue;
        // The widest of the texts the fader can show: its ends and a two-digit negative value.
        const auto font = box->getFont();
        float widest = 0.0f;
        // getTextFromValue gives the text as the fader formats it, so its decimals and suffix
        // count towards the width.
        for (const double value : { fader->getMinimum(), fader->getMaximum(), -88.88, 0.0 })
            widest = std::max (widest, font.getStringWidthFloat (fader->getTextFromValue (value)));
        const auto room = box->getBorderSize().subtractedFrom (box->getLocalBounds());
        // A box not yet laid out has no room and would get a font of no height; a zero text width
        // would divide by zero below.
        if (room.isEmpty() || widest <= 0.0f)
            continue;
        // Text width grows in step with font height. With height 14, room 40 by 18 and widest text
        // 56, the limits are 14, 18 and 14 * 40 / 56 = 10, so 10 wins. With widest text 35 the
        // last limit is 16 and the font stays at 14.
        const float fitted = std::min (
            { font.getHeight(), (float) room.getHeight(), font.getHeight() * (float) room.getWidth() / widest });
        if (fitted < font.getHeight() - fontTolerance)
            box->setFont (font.withHeight (fitted));
    }
}

} // namespace shaper::ui
