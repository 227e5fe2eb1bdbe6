/*
 * Grabs, drags and paints a two-ended range on a strip lying level or upright. Projection turns a
 * pointer position into pixels along the strip, and values are turned back into points for
 * painting. A press returns a record with the mode and both ends, and each later drag step works
 * from that record, so the caller must keep it unchanged for the whole gesture. The painting takes
 * the same mode numbers to choose what to light.
 */
#include "zemra/RangeStrip.h"

#include <algorithm>
#include <cmath>

namespace zemra
{

namespace
{
    juce::Point<float> pointAt (const RangeStripGeometry& strip, float value)
    {
        // With origin (10, 100), direction (0, -1) and length 80, the value 0.25 lands on (10,
        // 80).
        return { strip.originX + strip.dirX * value * strip.length, strip.originY + strip.dirY * value * strip.length };
    }

    // The stretch of the strip between two values, widened across the strip by the thickness.
    juce::Rectangle<float> barBetween (const RangeStripGeometry& strip, float a, float b, float thickness)
    {
        const auto from = pointAt (strip, std::min (a, b));
        const auto to = pointAt (strip, std::max (a, b));
        const float acrossX = std::abs (-strip.dirY) * thickness;
        const float acrossY = std::abs (strip.dirX) * thickness;
        return juce::Rectangle<float> (from, to).expanded (acrossX / 2.0f, acrossY / 2.0f);
    }

    juce::Colour brightenedBy (juce::Colour colour, float amount)
    {
        // Shrinks the channel's distance to 255, so it cannot overflow: 120 with an amount of 0.35
        // gives 255 - 135 / 1.35 = 155.
        const auto lift = [amount] (juce::uint8 c)
        { return static_cast<juce::uint8> (juce::roundToInt (255.0f - (255.0f - c) / (1.0f + amount))); };
        return juce::Colour (lift (colour.getRed()), lift (colour.getGreen()), lift (colour.getBlue()),
                             colour.getAlpha());
    }
} // namespace

RangeDrag grabControlRange (const RangeStripGeometry& strip, juce::Point<float> point, float& lo, float& hi,
                            float grabRadius)
{
    const float length = strip.length;
    const float c = strip.projection (point);
    const float atLo = length * lo;
    const float atHi = length * hi;
    const float dLo = std::abs (c - atLo);
    const float dHi = std::abs (c - atHi);

    RangeDrag drag;
    drag.startProj = c;
    // Distances count along the strip only. With length 200, ends 0.2 and 0.6 (40 and 120 pixels)
    // and a radius of 8, a press at 70 takes the window, while one at 160 takes the high end and
    // moves it to 0.8.
    if (grabRadius >= std::min (dLo, dHi))
    {
        // Equal distances happen when both ends sit together: a press before them takes the low
        // end, so that the window can still be pulled open in either direction.
        drag.mode = dHi > dLo || (dHi == dLo && c < std::min (atLo, atHi)) ? 1 : 2;
    }
    else if (c > std::min (atLo, atHi) && c < std::max (atLo, atHi))
    {
        drag.mode = 3;
    }
    else
    {
        drag.mode = dHi > dLo ? 1 : 2;
        const float value = std::clamp (c / std::max (length, 1.0f), 0.0f, 1.0f);
        (drag.mode == 1 ? lo : hi) = value;
    }
    // Recorded after a possible jump, so the first drag step goes on from the jumped end.
    drag.startLo = lo;
    drag.startHi = hi;
    return drag;
}

void dragControlRange (const RangeDrag& drag, const RangeStripGeometry& strip, juce::Point<float> point, bool fine,
                       float& lo, float& hi)
{
    // Measured from the press and not from the last step, so rounding does not add up over a long
    // drag.
    float delta = (strip.projection (point) - drag.startProj) / std::max (strip.length, 1.0f);
    if (fine)
        delta *= 0.1f;

    switch (drag.mode)
    {
    case 1:
        lo = std::clamp (drag.startLo + delta, 0.0f, 1.0f);
        hi = drag.startHi;
        break;
    case 2:
        hi = std::clamp (drag.startHi + delta, 0.0f, 1.0f);
        lo = drag.startLo;
        break;
    case 3:
        // Limits the shift instead of the ends, which is what keeps the width: ends 0.3 and 0.8
        // allow -0.3 to 0.2. Min and max make this hold for a reversed window too.
        delta =
            std::clamp (delta, -std::min (drag.startLo, drag.startHi), 1.0f - std::max (drag.startLo, drag.startHi));
        lo = drag.startLo + delta;
        hi = drag.startHi + delta;
        break;
    default:
        break;
    }
}

void paintControlRange (juce::Graphics& g, const RangeStripGeometry& strip, float lo, float hi,
                        const RangeStripStyle& style, bool enabled, int hotMode)
{
    const float track = style.trackThickness;
    g.setColour (juce::Colour (style.trackColour));
    g.fillRoundedRectangle (barBetween (strip, 0.0f, 1.0f, track), track / 2.0f);

    auto fill = juce::Colour (style.fillColour);
    if (hotMode != 3)
        fill = fill.withMultipliedAlpha (0.75f);
    g.setColour (fill);
    g.fillRoundedRectangle (barBetween (strip, lo, hi, track + 2.0f), (track + 2.0f) / 2.0f);

    if (!enabled)
        return;

    const float perpX = -strip.dirY;
    const float perpY = strip.dirX;
    // The handle turns with the strip: its width is horizontal on a level strip and vertical on an
    // upright one.
    const float extentX = std::abs (perpX) * style.handleLength + std::abs (strip.dirX) * style.handleWidth;
    const float extentY = std::abs (perpY) * style.handleLength + std::abs (strip.dirY) * style.handleWidth;
    const auto outline = juce::Colour (style.outlineColour);
    const float grip = style.handleLength / 2.0f;

    // The counter equals the drag mode of each end. The high end is painted last and covers the
    // low one where they meet.
    for (int end = 1; end <= 2; ++end)
    {
        const auto centre = pointAt (strip, end == 1 ? lo : hi);
        const auto box = juce::Rectangle<float> (extentX, extentY).withCentre (centre);
        const auto base = juce::Colour (style.handleColour);
        g.setColour (hotMode == end ? brightenedBy (base, 0.35f) : base);
        g.fillRoundedRectangle (box, 3.0f);
        g.setColour (outline);
        g.drawRoundedRectangle (box.reduced (0.5f), 3.0f, 1.0f);
        g.drawLine (centre.x - perpX * grip / 2.0f, centre.y - perpY * grip / 2.0f, centre.x + perpX * grip / 2.0f,
                    centre.y + perpY * grip / 2.0f, 1.0f);
    }
}

} // namespace zemra
