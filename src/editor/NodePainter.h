#pragma once

#include "chain/NodeKit.h"

#include <juce_graphics/juce_graphics.h>

namespace nodekit
{

// Draws a node kit draw list: filled and outlined shapes, circle outlines, glow discs and direction
// needles, in list order. Reads the registry the list was built against; message thread.

/** Draws every item of the list. */
void paintDrawList (juce::Graphics& g, const Node* items, std::size_t count, const ShapeRegistry& registry);

/** The shape's outline scaled by the radius and placed at the centre; empty when the shape has no
    generator, the radius is not above 0, or the generator gives no point or more than 128. */
juce::Path shapeOutlinePath (const Shape& shape, float centreX, float centreY, float radius);

} // namespace nodekit
