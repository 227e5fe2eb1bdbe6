/*
 * Gives the editor's controls their fixed look: colours, value suffixes, toggle behaviour and
 * slider styles. setUpControlLooks is the entry point and calls styleKnobsAndStrips before it
 * colours captions and buttons. Captions are addressed by index, so their order in the array
 * decides which colour each one gets.
 */
#include "editor/ShaperAudioProcessorEditor.h"

#include "editor/ControlLooks.h"
#include "processor/ShaperAudioProcessor.h"
#include "ui/skin/GlobalColours.h"

namespace shaper
{
namespace
{
    // Section captions draw in the label colour (the accent when a skin has none) a little muted.
    constexpr float sectionCaptionAlpha = 0.8f;
    constexpr float soloMuteOnAlpha = 0.5f;
    constexpr float eqButtonOnAlpha = 0.85f;

    // Takes pointers, so array captions and single labels can share one list.
    void setTextColour (std::initializer_list<juce::Label*> labels, juce::Colour colour)
    {
        for (auto* label : labels)
            label->setColour (juce::Label::textColourId, colour);
    }

    void makeToggling (std::initializer_list<juce::Button*> buttons)
    {
        for (auto* button : buttons)
            button->setClickingTogglesState (true);
    }
} // namespace

void ShaperAudioProcessorEditor::styleKnobsAndStrips()
{
    ui::styleKnob (kneeKnob, valueBoxLookAndFeel, " %");
    kneeKnob.setVisible (true);
    for (auto* crossover : { &xover1, &xover2 })
        ui::styleStrip (*crossover, " Hz");
    // These two strips get no suffix, unlike the crossovers and band knobs around them.
    for (auto* strip : { &bandInStrip, &bandOutStrip })
        ui::styleStrip (*strip, {}, false);
    for (auto& knob : bandOutKnobs)
        ui::styleStrip (knob, " dB");
    curveMixSlider.setTextValueSuffix (" %");
    for (auto* knob : { &curveTimeKnob, &curveTimeLookKnob, &curveTimeAtkKnob })
        knob->setTextValueSuffix (" ms");
}

void ShaperAudioProcessorEditor::setUpControlLooks()
{
    namespace colours = ui::colours;
    // withAlpha replaces the alpha instead of multiplying it: a label colour with alpha 0.5 ends
    // up at 0.8, not 0.4.
    const auto section = colours::label.withAlpha (sectionCaptionAlpha);
    styleKnobsAndStrips();
    levelStrip.controls().setUpLooks (section);

    // From here to the dimmed list, the indices 0 to 22 each appear exactly once. A caption that
    // is added or moved needs its index put in the right list.
    captions[0].setColour (juce::Label::textColourId, colours::accent);
    setTextColour (
        { &captions[2], &captions[3], &captions[4], &captions[8], &captions[17], &captions[18], &captions[19] },
        section);
    setTextColour ({ &captions[6], &captions[21] }, colours::text);
    setTextColour ({ &captions[1], &captions[5], &captions[7], &captions[9], &captions[10], &captions[11],
                     &captions[12], &captions[13], &captions[14], &captions[15], &captions[16], &captions[20],
                     &captions[22], &curveTimeLabel, &curveTimeGrLabel, &curveTimeLookLabel, &curveTimeAtkLabel,
                     &bandInStripLabel, &bandOutStripLabel },
                   colours::textDim);
    for (auto* strip : { &bandInStripLabel, &bandOutStripLabel })
    {
        strip->setJustificationType (juce::Justification::centredRight);
        // Mouse clicks pass through these labels to whatever lies beneath them.
        strip->setInterceptsMouseClicks (false, false);
    }

    // Solo and mute buttons are walked with one index, so there must be at least as many mute as
    // solo buttons.
    for (size_t band = 0; band < bandSoloButtons.size(); ++band)
        for (auto* button : { &bandSoloButtons[band], &bandMuteButtons[band] })
        {
            button->setClickingTogglesState (true);
            button->setColour (juce::TextButton::buttonOnColourId, colours::accent.withAlpha (soloMuteOnAlpha));
        }
    makeToggling ({ &bipolarButton, &invLinkBtn, &curveTimeAsymBtn, &curveTimeScSrcBtn, &waterfallBtn });
    // The two EQ buttons get an on colour but do not toggle themselves: syncDetailEqButtons sets
    // their state from the overlay's target.
    for (auto* button : { &dpEqBtn, &outDpEqBtn, &curveTimeAsymBtn, &curveTimeScSrcBtn })
        button->setColour (juce::TextButton::buttonOnColourId, colours::accent.withAlpha (eqButtonOnAlpha));
    invLinkBtn.getProperties().set (ui::smallTextProperty, true);
    // The history buttons show their arrows through the icon look-and-feel, which knows them by id.
    undoBtn.setComponentID ("ico_undo");
    redoBtn.setComponentID ("ico_redo");
    // setLookAndFeel does not take ownership, so the buttons have to be detached from this look
    // before it is destroyed.
    for (auto* button : { &undoBtn, &redoBtn })
        button->setLookAndFeel (&menuIconLookAndFeel);

    // The reveal sliders start at -1: their pads fully hidden.
    for (auto* reveal : { &gridRevealSlider, &morphRevealSlider })
    {
        reveal->setSliderStyle (juce::Slider::LinearHorizontal);
        reveal->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        // wireEditTargetControls sets the same range and start value, so a change here has to be
        // made there too.
        reveal->setRange (-1.0, 1.0);
        reveal->setValue (-1.0, juce::dontSendNotification);
    }
}

} // namespace shaper
