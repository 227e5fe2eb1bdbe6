#pragma once

#include <juce_graphics/juce_graphics.h>

namespace shaper::ui
{

/** The strength of a frame-grid cell's preview trace at backdrop strength c with the marker at grid:
    a saved frame brightens as the marker comes near its cell (c x 0.35 far away, c x 0.95 on it),
    an empty cell stays at c x 0.28. */
float framePreviewLevel (float backdropStrength, bool holdsFrame, juce::Point<float> grid, int cell) noexcept;

} // namespace shaper::ui
