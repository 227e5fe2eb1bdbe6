/*
 * Draws a slider as one line of centred text, its current value in decibels, after passing that
 * text through the tune helper under the control's style key.
 */
#include "ui/GainReadout.h"

#include "state/TuneKeys.h"

namespace shaper
{
namespace
{
    constexpr float readoutHeight = 18.0f;
    constexpr float minimumHorizontalScale = 0.85f;
} // namespace

GainReadout::GainReadout()
{
    setSliderStyle (juce::Slider::LinearVertical);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
}

juce::String GainReadout::readoutText() const
{
    return juce::String (getValue(), 1) + " dB";
}

void GainReadout::paint (juce::Graphics& g)
{
    const ui::TunePaintScope scope (*this);
    g.setColour (findColour (juce::Label::textColourId));
    const juce::Rectangle<float> area (0, 0, static_cast<float> (getWidth()), static_cast<float> (getHeight()));
    const auto text = ui::tuneText (g, styleKey, area, readoutText(), readoutHeight, juce::Font::bold);
    // Text too wide for the strip is squeezed to no less than 85 % of its width before it is
    // shortened.
    g.drawFittedText (text, getLocalBounds(), juce::Justification::centred, 1, minimumHorizontalScale);
}

} // namespace shaper
