/*
 * Paints a slider as a horizontal bar with two caption rows and its value. Both the fill and the
 * text are derived from the slider's current value and range on every paint, so nothing is cached
 * here. The fill uses the value's share of the range, while the text prints the value itself.
 */
#include "editor/CurveMixSlider.h"

#include "state/TuneKeys.h"
#include "ui/FontShim.h"
#include "ui/skin/GlobalColours.h"

namespace shaper::ui
{
namespace
{
    constexpr float cornerRadius = 4.0f;
    constexpr juce::uint8 fillAlpha = 82;
} // namespace

float CurveMixSlider::filledShare() const
{
    const double span = getMaximum() - getMinimum();
    // A range of 0 to 100 at 25 gives 0.25. An empty range would divide by zero and counts as
    // nothing filled.
    const double share = span > 0.0 ? (getValue() - getMinimum()) / span : 0.0;
    return juce::jlimit (0.0f, 1.0f, (float) share);
}

juce::String CurveMixSlider::valueText() const
{
    // The range is not consulted, so this reads as a percentage because the value is one: 49.6
    // gives "50 %".
    return juce::String (juce::roundToInt (getValue())) + " %";
}

void CurveMixSlider::paint (juce::Graphics& g)
{
    const TunePaintScope scope (*this);
    const float innerW = std::max (0.0f, (float) getWidth() - 2.0f);
    const float innerH = std::max (0.0f, (float) getHeight() - 2.0f);
    const juce::Rectangle<float> well (1.0f, 1.0f, innerW, innerH);
    g.setColour (colours::well);
    g.fillRoundedRectangle (well, cornerRadius);

    const float filled = innerW * filledShare();
    // A fill of a pixel or less is left out. With innerW at 40, a share of 0.02 is 0.8 pixels and
    // draws nothing.
    if (filled > 1.0f)
    {
        g.setColour (colours::accent.withAlpha (fillAlpha));
        g.fillRoundedRectangle (well.withWidth (filled), cornerRadius);
    }
    // Drawn after the fill, which would otherwise cover the inner half of the rim.
    g.setColour (colours::rim);
    g.drawRoundedRectangle (well, cornerRadius, 1.0f);

    // Three rows: "CURVE", "MIX" and the value.
    const float row = innerH / 3.0f;
    // The text height follows the row at 1.365 times its height, between 8 and 15: a row of 8
    // gives 10.92, and a row of 12 would give 16.38 and is held at 15.
    const auto font = makeFont (juce::jlimit (8.0f, 15.0f, 0.78f * 1.75f * row), juce::Font::bold);
    const float textW = std::max (0.0f, innerW - 6.0f);
    const float rowH = std::min (innerH - 2.0f, row);
    const juce::Rectangle<float> top (4.0f, 2.0f, textW, rowH);
    const auto middle = top.translated (0.0f, rowH);
    // The value row takes the height the two caption rows leave, never less than zero.
    const juce::Rectangle<float> bottom (4.0f, middle.getBottom(), textW, std::max (0.0f, innerH - 2.0f * rowH));

    g.setFont (font);
    g.setColour (colours::textOnDarkDim);
    g.drawText (tuneTextForFont (g, "curveMix.caption", top, "CURVE", font), top, juce::Justification::centred, false);
    g.setFont (font);
    g.drawText (tuneTextForFont (g, "curveMix.caption", middle, "MIX", font), middle, juce::Justification::centred,
                false);
    g.setFont (font);
    g.setColour (colours::textOnDark);
    g.drawText (tuneTextForFont (g, "curveMix.value", bottom, valueText(), font), bottom, juce::Justification::centred,
                false);
}

} // namespace shaper::ui
