/*
 * Turns a list of nodes into JUCE drawing calls, one node at a time, so later nodes cover earlier
 * ones. Each node's style picks the primitive; the two shape styles look their shape up in the
 * registry, where the built-in disc becomes a true ellipse and other shapes become a polygon from
 * their generator. Each item sets its own colour, so no fill carries over from the previous one.
 */
#include "editor/NodePainter.h"

#include <algorithm>
#include <cstring>

namespace nodekit
{
namespace
{
    juce::Colour toColour (const Colour4& c)
    {
        return juce::Colour::fromFloatRGBA (c.red, c.green, c.blue, c.alpha);
    }

    // Compares the identifier's text, not its address, so a disc entry is recognised wherever its
    // string is stored.
    bool isBuiltinDisc (const Shape* shape)
    {
        return shape != nullptr && shape->id != nullptr && std::strcmp (shape->id, discShapeId) == 0;
    }

    juce::Rectangle<float> circle (const Node& item)
    {
        return { item.x - item.radius, item.y - item.radius, 2.0f * item.radius, 2.0f * item.radius };
    }

    // A null shape draws nothing, so an index the registry cannot resolve to a shape costs just
    // that item.
    void paintShape (juce::Graphics& g, const Node& item, const Shape* shape, bool outlined)
    {
        if (isBuiltinDisc (shape))
        {
            if (!(item.radius > 0.0f))
                return;
            if (outlined)
                g.drawEllipse (circle (item), item.width);
            else
                g.fillEllipse (circle (item));
            return;
        }
        if (shape == nullptr)
            return;
        const auto outline = shapeOutlinePath (*shape, item.x, item.y, item.radius);
        if (outline.isEmpty())
            return;
        if (outlined)
            g.strokePath (outline, juce::PathStrokeType (item.width));
        else
            g.fillPath (outline);
    }

    void paintItem (juce::Graphics& g, const Node& item, const ShapeRegistry& registry)
    {
        const auto colour = toColour (item.colour);
        g.setColour (colour);
        switch (item.style)
        {
        // For the shape styles shapeOrTurn is an index into the registry.
        case shapeFill:
            paintShape (g, item, registry.at (item.shapeOrTurn), false);
            break;
        case shapeOutline:
            paintShape (g, item, registry.at (item.shapeOrTurn), true);
            break;
        case circleOutline:
            if (item.radius > 0.0f)
                g.drawEllipse (circle (item), item.width);
            break;
        case glowDisc:
            if (item.radius > 0.0f)
            {
                // The radial gradient runs from the full colour at the centre to transparent at
                // the radius, so the filled circle has no visible edge.
                g.setGradientFill (juce::ColourGradient (colour, item.x, item.y, colour.withAlpha (0.0f),
                                                         item.x + item.radius, item.y, true));
                g.fillEllipse (circle (item));
            }
            break;
        case directionLine:
        {
            const auto end = Node::ringPoint (item);
            g.drawLine (item.x, item.y, end.x, end.y, item.width);
            break;
        }
        default:
            break;
        }
    }
} // namespace

juce::Path shapeOutlinePath (const Shape& shape, float centreX, float centreY, float radius)
{
    juce::Path path;
    if (shape.outline == nullptr || !(radius > 0.0f))
        return path;
    float points[2 * maxOutlinePoints];
    // Capped before narrowing to 16 bits, so the generator is not asked for more points than the
    // buffer holds.
    const auto requested = static_cast<std::uint16_t> (std::min<int> (shape.pointCount, maxOutlinePoints));
    const OutlineRequest request{ points, maxOutlinePoints, requested };
    const int count = shape.outline (request, shape.userData);
    // The count comes from the generator; a larger one would make the loop below read past the
    // buffer.
    if (count <= 0 || count > maxOutlinePoints)
        return path;
    // Points are x, y pairs in units of the radius around the origin: (1, 0) with centre x 10 and
    // radius 4 lands at x 14.
    path.startNewSubPath (centreX + points[0] * radius, centreY + points[1] * radius);
    for (int i = 1; i < count; ++i)
        path.lineTo (centreX + points[2 * i] * radius, centreY + points[2 * i + 1] * radius);
    path.closeSubPath();
    return path;
}

void paintDrawList (juce::Graphics& g, const Node* items, std::size_t count, const ShapeRegistry& registry)
{
    if (items == nullptr)
        return;
    for (std::size_t i = 0; i < count; ++i)
        if (items[i].colour.alpha > 0.0f)
            paintItem (g, items[i], registry);
}

} // namespace nodekit
