/*
 * Draws a strip of three reset buttons, curve, stage and EQ from left to right, and calls the
 * reset action for the one clicked. Painting, hit testing and the hover area all derive from partX
 * and third, so they stay aligned at any size. A click sets pressedPart and a full flash, which
 * fades only as tickFlash is called with the elapsed time. The part under the mouse is kept
 * separately and selects the tooltip.
 */
#include "editor/ResetCluster.h"

#include "ui/help/TooltipTable.h"
#include "ui/skin/GlobalColours.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace shaper::ui
{
namespace
{
    // The share of a full flash lost per 30 Hz frame: 1 / 0.12 is about 8.3 frames, so a flash
    // lasts roughly 280 ms.
    constexpr float flashDecayPerFrame = 0.12f;
    constexpr double frameMs = 1000.0 / 30.0;
    constexpr float flashPeakAlpha = 0.55f;
    constexpr float wellRadius = 5.0f;
    constexpr float flashRadius = 4.0f;

    // The arrows' grey, a sixth of the way from textDim to white.
    juce::Colour arrowColour()
    {
        const auto base = colours::textDim;
        // Keeps five sixths of the distance to white: 105 is 150 away, keeps 125 and becomes 130.
        const auto lift = [] (juce::uint8 c) { return (juce::uint8) (255.0 - (255.0 - c) * 0.8333333); };
        return juce::Colour (lift (base.getRed()), lift (base.getGreen()), lift (base.getBlue()), base.getAlpha());
    }
} // namespace

ResetCluster::ResetCluster (Actions clusterActions)
    : actions (std::move (clusterActions))
{
}

ResetCluster::~ResetCluster() = default;

// One pixel on each side is left for the border: a width of 62 gives 20 per part, and below 2
// pixels the result is zero instead of negative.
float ResetCluster::third() const noexcept
{
    return std::max (0.0f, (float) getWidth() - 2.0f) / 3.0f;
}

// At a width of 62 the parts start at 1, 21 and 41. Any value other than curve or stage gets the
// EQ position.
float ResetCluster::partX (int part) const noexcept
{
    const float t = third();
    return part == curvePart ? 1.0f : part == stagePart ? t + 1.0f : 2.0f * t + 1.0f;
}

juce::Rectangle<float> ResetCluster::partBounds (int part) const noexcept
{
    return { partX (part), 1.0f, third(), std::max (0.0f, (float) getHeight() - 2.0f) };
}

// The part's area drawn in by 1.5 pixels on each side, so a 20 pixel part flashes 17 wide.
juce::Rectangle<float> ResetCluster::flashBounds (int part) const noexcept
{
    return { partX (part) + 1.5f, 2.5f, std::max (0.0f, third() - 3.0f),
             std::max (0.0f, (float) getHeight() - 2.0f - 3.0f) };
}

// The rectangles exclude their right edge, so at a width of 62, x = 21 is stage and not curve. The
// border gives -1.
int ResetCluster::partAt (juce::Point<float> point) const noexcept
{
    for (int part : { stagePart, eqPart, curvePart })
        if (partBounds (part).contains (point))
            return part;
    return -1;
}

void ResetCluster::tickFlash (double elapsedMs)
{
    if (!(flash > 0.0f))
        return;
    // Scaled by real time, so the fade lasts equally long at any tick rate: a tick of 16.7 ms
    // takes off 0.06.
    flash -= flashDecayPerFrame * (float) (elapsedMs / frameMs);
    if (flash <= 0.0f)
    {
        flash = 0.0f;
        pressedPart = -1;
    }
    repaint();
}

void ResetCluster::mouseMove (const juce::MouseEvent& event)
{
    const int part = partAt (event.position);
    if (part != hoverPart)
    {
        hoverPart = part;
        repaint();
    }
}

void ResetCluster::mouseExit (const juce::MouseEvent&)
{
    hoverPart = -1;
    repaint();
}

void ResetCluster::mouseDown (const juce::MouseEvent& event)
{
    // Tested before the parts, so a click that asks for the menu never resets anything.
    if (event.mods.isPopupMenu())
    {
        if (actions.showMenu)
            actions.showMenu();
        return;
    }
    const int part = partAt (event.position);
    if (part < 0)
        return;
    // The second argument is true only with Ctrl and Shift held together. The flash below starts
    // even if no reset action is set.
    if (actions.reset)
        actions.reset (part, event.mods.isCtrlDown() && event.mods.isShiftDown());
    pressedPart = part;
    flash = 1.0f;
    repaint();
}

// Empty while the mouse is over no part.
juce::Rectangle<float> ResetCluster::hoverBounds() const
{
    return hoverPart < 0 ? juce::Rectangle<float>() : flashBounds (hoverPart);
}

juce::String ResetCluster::getTooltip()
{
    switch (hoverPart)
    {
    case curvePart:
        return tooltipText ("resetCluster.curve.tooltip");
    case stagePart:
        return tooltipText ("resetCluster.stage.tooltip");
    case eqPart:
        return tooltipText ("resetCluster.eq.tooltip");
    default:
        return tooltipText ("resetCluster.tooltip");
    }
}

void ResetCluster::paint (juce::Graphics& g)
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    const juce::Rectangle<float> inner (1.0f, 1.0f, w - 2.0f, h - 2.0f);
    g.setColour (colours::well);
    g.fillRoundedRectangle (inner, wellRadius);
    g.setColour (colours::wellLift);
    g.drawRoundedRectangle (inner, wellRadius, 1.0f);

    if (flash > 0.001f && pressedPart >= 0)
    {
        const auto colour = pressedPart == stagePart ? colours::warn : colours::accent;
        // A full flash gives 0.55 * 255, rounded to 140; at half strength it is 70.
        const auto alpha = (juce::uint8) std::lround (std::min (flash, 1.0f) * flashPeakAlpha * 255.0f);
        g.setColour (colour.withAlpha (alpha));
        g.fillRoundedRectangle (flashBounds (pressedPart), flashRadius);
    }

    // a and c are the height and width left inside a part, and d is half the symbol's size, taken
    // from the smaller so it fits both ways. At 62 by 22 both are 16, d is 5.12 and the curve
    // symbol is centred at (11, 11).
    const float a = std::max (0.0f, h - 2.0f - 4.0f);
    const float c = std::max (0.0f, third() - 4.0f);
    const float d = 0.32f * std::min (a, c);
    const float ey = 3.0f + a / 2.0f;
    for (int part : { eqPart, stagePart, curvePart })
    {
        const float ex = partX (part) + 2.0f + c / 2.0f;
        if (part == stagePart)
        {
            g.setColour (colours::warn);
            g.drawLine (ex - d, ey - d, ex + d, ey + d, 1.5f);
            g.drawLine (ex - d, ey + d, ex + d, ey - d, 1.5f);
            continue;
        }
        // The EQ arrow points up, the curve arrow down.
        const float tip = part == eqPart ? ey - d : ey + d;
        // The head's two strokes start 0.35 d from the centre on the tip's side and 0.7 d to the
        // left and right, then meet at the tip. With d = 5.12 and ey = 11, the EQ tip is at 5.88
        // and its strokes start at about 9.2.
        const float back = part == eqPart ? ey - 0.35f * d : ey + 0.35f * d;
        g.setColour (arrowColour());
        g.drawLine (ex, ey - d, ex, ey + d, 1.4f);
        g.drawLine (ex - 0.7f * d, back, ex, tip, 1.4f);
        g.drawLine (ex + 0.7f * d, back, ex, tip, 1.4f);
    }
}

} // namespace shaper::ui
