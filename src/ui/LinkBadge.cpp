/*
 * Draws the badge from one stored ARGB colour: setColour keeps it and asks for a repaint, and
 * paint derives the outline, chain and caption colours from it.
 */
#include "ui/LinkBadge.h"

#include "state/TuneKeys.h"

#include <algorithm>

namespace shaper::ui
{
namespace
{
    constexpr juce::uint32 groundColour = 0xd90d0f12u;
    constexpr juce::uint8 lineAlpha = 0xe6;
    constexpr float corner = 4.0f;
} // namespace

LinkBadge::LinkBadge()
{
    setInterceptsMouseClicks (false, false);
}

LinkBadge::~LinkBadge() = default;

void LinkBadge::setColour (std::uint32_t newColour)
{
    // The setter can run on each frame tick, so an unchanged colour must not cost a repaint.
    if (newColour == colour)
        return;
    colour = newColour;
    repaint();
}

juce::Colour LinkBadge::captionColour (juce::Colour linkColour) noexcept
{
    // The cast drops the fraction: a channel of 0 becomes 58 (255 - 196.15), while 255 stays 255.
    const auto towardsWhite = [] (juce::uint8 channel)
    { return (juce::uint8) (255.0f - (float) (255 - channel) * 0.7692308f); };
    return juce::Colour (towardsWhite (linkColour.getRed()), towardsWhite (linkColour.getGreen()),
                         towardsWhite (linkColour.getBlue()), linkColour.getAlpha());
}

void LinkBadge::paint (juce::Graphics& g)
{
    if (colour == 0)
        return;
    const juce::Colour link (colour);
    // The max keeps a component less than one unit wide from giving a negative size.
    const float width = std::max ((float) getWidth() - 1.0f, 0.0f);
    const float height = std::max ((float) getHeight() - 1.0f, 0.0f);
    const juce::Rectangle<float> body (0.5f, 0.5f, width, height);

    g.setColour (juce::Colour (groundColour));
    g.fillRoundedRectangle (body, corner);
    g.setColour (link.withAlpha (lineAlpha));
    g.drawRoundedRectangle (body, corner, 1.2f);

    // Two overlapping links of a chain.
    const float top = height / 2.0f + 0.5f - 3.5f;
    g.drawRoundedRectangle (5.5f, top, 10.0f, 7.0f, 3.5f, 1.4f);
    // Starts 6 after the first link, which is 10 wide, so they overlap by 4; it ends at 21.5, just
    // before the caption at 22.5.
    g.drawRoundedRectangle (11.5f, top, 10.0f, 7.0f, 3.5f, 1.4f);

    const juce::Rectangle<float> textArea (22.5f, 0.5f, width - 24.0f, height);
    const auto text = tuneText (g, "stageOverview.caption", textArea, "LINKED", 10.0f, juce::Font::bold);
    g.setColour (captionColour (link));
    g.drawText (text, textArea, juce::Justification::centredLeft, false);
}

} // namespace shaper::ui
