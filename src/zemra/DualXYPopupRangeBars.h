#pragma once

#include "zemra/RangeStrip.h"

namespace zemra
{

// The axis range bars of the full-size pop-up: the window of its control that the X axis (along
// the bottom edge of the surface) and the Y axis (along the left edge, upwards) travel. The pop-up
// reads, previews and commits the window through its panel. Message thread.
namespace rangeBars
{
    /** Pixels around an end within which a press takes that end. */
    inline constexpr float grabRadius = 8.0f;

    /** The track of bar 0 (X) or 1 (Y) for the surface and the bar's rectangle: inset from the
        surface's ends by 1.2 percent of its width, on the centre line of the bar's rectangle. */
    RangeStripGeometry track (int bar, juce::Rectangle<float> surface, juce::Rectangle<float> barArea);
} // namespace rangeBars

} // namespace zemra
