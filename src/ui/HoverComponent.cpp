/*
 * Paints a translucent white rounded rectangle over a widget and its children while the pointer is
 * directly on it, with virtual methods supplying the bounds, radius and strength.
 */
#include "ui/HoverComponent.h"

#include <algorithm>
#include <cmath>

namespace shaper::ui
{

juce::Rectangle<float> HoverComponent::hoverBounds() const
{
    return { 1.0f, 1.0f, std::max (static_cast<float> (getWidth()) - 2, 0.0f),
             std::max (static_cast<float> (getHeight()) - 2, 0.0f) };
}

void HoverComponent::paintHoverHighlight (juce::Graphics& g) const
{
    const auto bounds = hoverBounds();
    if (!(bounds.getWidth() > 0.0f && bounds.getHeight() > 0.0f))
        return;
    const float alpha = hoverAlpha();
    // The default 0.15 becomes 38. NaN is caught first because clamp would let it through to
    // lround.
    const long byte = std::isnan (alpha) ? 0 : std::lround (std::clamp (alpha, 0.0f, 1.0f) * 255.0f);
    g.setColour (juce::Colours::white.withAlpha (static_cast<std::uint8_t> (byte)));
    g.fillRoundedRectangle (bounds, hoverCornerRadius());
}

void HoverComponent::paintOverChildren (juce::Graphics& g)
{
    if (isMouseOver (false))
        paintHoverHighlight (g);
}

} // namespace shaper::ui
