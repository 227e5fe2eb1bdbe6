/*
 * Gives JUCE sliders and labels a common appearance. The three style functions set the slider
 * style and the value box and then share setPaletteColours, so a palette change is made in one
 * place. No state is kept here, and calling a function again simply sets the same properties
 * again.
 */
#include "editor/ControlLooks.h"

#include "ui/skin/GlobalColours.h"

namespace shaper::ui
{
namespace
{
    constexpr int knobBoxWidth = 72;
    constexpr int knobBoxHeight = 24;
    constexpr int gainBoxHeight = 24;
} // namespace

void setPaletteColours (juce::Slider& slider)
{
    slider.setColour (juce::Slider::rotarySliderFillColourId, colours::accent);
    slider.setColour (juce::Slider::rotarySliderOutlineColourId, colours::well);
    slider.setColour (juce::Slider::trackColourId, colours::accent);
    slider.setColour (juce::Slider::backgroundColourId, colours::well);
    slider.setColour (juce::Slider::thumbColourId, colours::accent);
    slider.setColour (juce::Slider::textBoxTextColourId, colours::text);
    slider.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
    slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
}

void styleKnob (juce::Slider& knob, juce::LookAndFeel& valueBoxLook, const juce::String& suffix)
{
    // JUCE keeps a pointer to the look without owning it, so the look has to outlive the knob or
    // be taken off it first.
    knob.setLookAndFeel (&valueBoxLook);
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, knobBoxWidth, knobBoxHeight);
    setPaletteColours (knob);
    // An empty suffix leaves the one the slider already has, it does not clear it.
    if (suffix.isNotEmpty())
        knob.setTextValueSuffix (suffix);
}

void styleGainFader (juce::Slider& fader)
{
    fader.setSliderStyle (juce::Slider::LinearVertical);
    fader.setTextBoxStyle (juce::Slider::TextBoxBelow, false, knobBoxWidth, gainBoxHeight);
    setPaletteColours (fader);
}

void styleStrip (juce::Slider& strip, const juce::String& suffix, bool editableBox)
{
    strip.setSliderStyle (juce::Slider::LinearBar);
    // The second argument of setTextBoxStyle means read-only, hence the negation. On a LinearBar
    // slider JUCE lays the text box over the bar itself, so the position given here only has to be
    // something other than NoTextBox.
    strip.setTextBoxStyle (juce::Slider::TextBoxBelow, !editableBox, knobBoxWidth, knobBoxHeight);
    setPaletteColours (strip);
    if (suffix.isNotEmpty())
        strip.setTextValueSuffix (suffix);
}

void setTextColour (std::initializer_list<juce::Label*> labels, juce::Colour colour)
{
    for (auto* label : labels)
        label->setColour (juce::Label::textColourId, colour);
}

} // namespace shaper::ui
