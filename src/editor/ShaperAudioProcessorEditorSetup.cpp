#include "editor/ShaperAudioProcessorEditor.h"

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
    const juce::Identifier smallTextProperty{ "smallText" };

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

    constexpr int knobBoxWidth = 72;
    constexpr int knobBoxHeight = 24;

    void setPaletteColours (juce::Slider& slider)
    {
        namespace colours = ui::colours;
        slider.setColour (juce::Slider::rotarySliderFillColourId, colours::accent);
        slider.setColour (juce::Slider::rotarySliderOutlineColourId, colours::well);
        slider.setColour (juce::Slider::trackColourId, colours::accent);
        slider.setColour (juce::Slider::backgroundColourId, colours::well);
        slider.setColour (juce::Slider::thumbColourId, colours::accent);
        slider.setColour (juce::Slider::textBoxTextColourId, colours::text);
        slider.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
        slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    }

    // A rotary knob with its value box below it, in the value-box look.
    void styleKnob (juce::Slider& knob, juce::LookAndFeel& valueBoxLook, const juce::String& suffix = {})
    {
        knob.setLookAndFeel (&valueBoxLook);
        knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, knobBoxWidth, knobBoxHeight);
        setPaletteColours (knob);
        if (suffix.isNotEmpty())
            knob.setTextValueSuffix (suffix);
    }

    // The input and output gains are faders over their whole column with the value under the track;
    // the meters behind them leave that row free and mark 0 dB where the fader has it.
    constexpr int gainBoxHeight = 24;
    void styleGainFader (juce::Slider& fader)
    {
        fader.setSliderStyle (juce::Slider::LinearVertical);
        fader.setTextBoxStyle (juce::Slider::TextBoxBelow, false, knobBoxWidth, gainBoxHeight);
        setPaletteColours (fader);
    }

    // A bar that fills from its left end, its value written on it.
    void styleStrip (juce::Slider& strip, const juce::String& suffix = {}, bool editableBox = true)
    {
        strip.setSliderStyle (juce::Slider::LinearBar);
        strip.setTextBoxStyle (juce::Slider::TextBoxBelow, !editableBox, knobBoxWidth, knobBoxHeight);
        setPaletteColours (strip);
        if (suffix.isNotEmpty())
            strip.setTextValueSuffix (suffix);
    }
} // namespace

void ShaperAudioProcessorEditor::styleKnobsAndStrips()
{
    styleGainFader (inGain);
    styleGainFader (outGain);
    styleKnob (outClipLevelKnob, valueBoxLookAndFeel, " dB");
    for (auto [knob, suffix] : { std::pair<juce::Slider*, const char*>{ &dpCutoff, " Hz" },
                                 { &dpAmount, " dB" },
                                 { &dpMixKnob, " %" },
                                 { &mixKnob, " %" },
                                 { &kneeKnob, " %" },
                                 { &outCeilKneeSlider, " %" },
                                 { &outDpCutoff, " Hz" },
                                 { &outDpAmount, " dB" },
                                 { &outDpCharacter, " %" } })
    {
        styleKnob (*knob, valueBoxLookAndFeel, suffix);
        knob->setVisible (true);
    }
    for (auto* crossover : { &xover1, &xover2 })
        styleStrip (*crossover, " Hz");
    for (auto* strip : { &bandInStrip, &bandOutStrip })
        styleStrip (*strip, {}, false);
    for (auto& knob : bandOutKnobs)
        styleStrip (knob, " dB");
    curveMixSlider.setTextValueSuffix (" %");
    for (auto* knob : { &curveTimeKnob, &curveTimeLookKnob, &curveTimeAtkKnob })
        knob->setTextValueSuffix (" ms");
}

void ShaperAudioProcessorEditor::setUpControlLooks()
{
    namespace colours = ui::colours;
    const auto section = colours::label.withAlpha (sectionCaptionAlpha);
    styleKnobsAndStrips();

    captions[0].setColour (juce::Label::textColourId, colours::accent);
    setTextColour ({ &captions[2], &captions[3], &captions[4], &captions[8], &outDetailLabel, &captions[17],
                     &captions[18], &captions[19] },
                   section);
    setTextColour ({ &captions[6], &captions[21] }, colours::text);
    setTextColour ({ &captions[1],         &captions[5],      &captions[7],      &captions[9],      &captions[10],
                     &captions[11],        &captions[12],     &captions[13],     &captions[14],     &captions[15],
                     &captions[16],        &captions[20],     &captions[22],     &outDpCutoffLabel, &outDpAmountLabel,
                     &outDpCharacterLabel, &outKneeLabel,     &curveTimeLabel,   &curveTimeGrLabel, &curveTimeLookLabel,
                     &curveTimeAtkLabel,   &bandInStripLabel, &bandOutStripLabel },
                   colours::textDim);
    for (auto* strip : { &bandInStripLabel, &bandOutStripLabel })
    {
        strip->setJustificationType (juce::Justification::centredRight);
        strip->setInterceptsMouseClicks (false, false);
    }

    for (size_t band = 0; band < bandSoloButtons.size(); ++band)
        for (auto* button : { &bandSoloButtons[band], &bandMuteButtons[band] })
        {
            button->setClickingTogglesState (true);
            button->setColour (juce::TextButton::buttonOnColourId, colours::accent.withAlpha (soloMuteOnAlpha));
        }
    makeToggling ({ &autoGain, &dpOn, &deltaButton, &dcBlockBtn, &outDpBtn, &bipolarButton, &invLinkBtn,
                    &curveTimeAsymBtn, &curveTimeScSrcBtn, &waterfallBtn, &slideReadBtn });
    for (auto* button : { &dpEqBtn, &outDpEqBtn, &curveTimeAsymBtn, &curveTimeScSrcBtn })
        button->setColour (juce::TextButton::buttonOnColourId, colours::accent.withAlpha (eqButtonOnAlpha));
    autoGain.getProperties().set (smallTextProperty, true);
    invLinkBtn.getProperties().set (smallTextProperty, true);
    // The Greek capital delta, never the word.
    deltaButton.setButtonText (juce::String::charToString ((juce::juce_wchar) 0x0394));
    ceilBtn.setComponentID ("ceilBtn");
    // The history buttons show their arrows through the icon look-and-feel, which knows them by id.
    undoBtn.setComponentID ("ico_undo");
    redoBtn.setComponentID ("ico_redo");
    for (auto* button : { &undoBtn, &redoBtn })
        button->setLookAndFeel (&menuIconLookAndFeel);
    showSlideReadState();

    // The reveal sliders start at -1: their pads fully hidden.
    for (auto* reveal : { &gridRevealSlider, &morphRevealSlider })
    {
        reveal->setSliderStyle (juce::Slider::LinearHorizontal);
        reveal->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        reveal->setRange (-1.0, 1.0);
        reveal->setValue (-1.0, juce::dontSendNotification);
    }
}

void ShaperAudioProcessorEditor::showSlideReadState()
{
    const bool on = processor.curveBridge().slideReadEnabled();
    slideReadBtn.setToggleState (on, juce::dontSendNotification);
    slideReadBtn.setButtonText (on ? "SLIDE" : "FADE");
}

} // namespace shaper
