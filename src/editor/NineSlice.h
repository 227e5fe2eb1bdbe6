#pragma once

#include <juce_graphics/juce_graphics.h>

namespace shaper::ui
{

// Nine-slice drawing of skin frames and plates, with every cell edge snapped to the device pixel
// grid so that neighbouring pieces meet without seams. Message thread.

/** v on the pixel grid of the scale (halves to even); v itself at scale 1. */
float snapToPixel (float value, float scale) noexcept;

/** Draws the image's corners unscaled-by-aspect into the destination's corners and stretches the
    edges (and the centre when asked) between them. */
void drawNineSlice (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> destination, int sourceCorner,
                    int destinationCorner, bool drawCentre, float scaleX, float scaleY);

} // namespace shaper::ui
