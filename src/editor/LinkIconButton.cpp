/*
 * Draws two overlapping rings scaled to the button's bounds; the toggle state picks the colour,
 * while a press or hover outranks it for the alpha.
 */
#include "editor/LinkIconButton.h"

#include "ui/skin/GlobalColours.h"

namespace shaper::ui
{

LinkIconButton::LinkIconButton()
    : juce::Button ("invLink")
{
}

float LinkIconButton::iconAlpha (bool down, bool over, bool on) noexcept
{
    return down ? 1.0f : over ? 0.95f : on ? 0.9f : 0.6f;
}

void LinkIconButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const bool on = getToggleState();
    const float e = std::max (0.0f, (float) getHeight() - 3.0f);
    const float f = std::max (0.0f, (float) getWidth() - 3.0f);
    const float m = 0.3f * std::min (e, f);
    const float top = e / 2.0f + 1.5f - m;
    g.setColour ((on ? colours::accent : colours::textDim).withAlpha (iconAlpha (down, highlighted, on)));
    for (const float side : { -1.0f, 1.0f })
    {
        // Centres lie 1.24 m apart, under the 2 m diameter, so the rings overlap: 33 by 23 gives m
        // = 6 and centres at 12.78 and 20.22.
        const float cx = f / 2.0f + 1.5f + side * 0.62f * m;
        g.drawEllipse (cx - m, top, 2.0f * m, 2.0f * m, 1.5f);
    }
}

} // namespace shaper::ui
