/*
 * Turns nodes and marks into a flat list of draw items, and supplies three built-in shapes with
 * outlines and hit tests. Shapes must be registered first, because a node names its shape by
 * registry index and one with an unknown index draws nothing. buildDrawList validates its input,
 * sorts by z, works out each node's look and size, then emits items layer by layer and pass by
 * pass. Nothing here keeps state between calls; the caller owns the registry and the item buffer.
 */
#include "chain/NodeKit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace nodekit
{
namespace
{
    constexpr float pi = 3.14159265358979f;
    constexpr int minOutlinePoints = 8;
    // Rounded square: corner arcs of this radius around centres this far out on each axis.
    constexpr float squareCornerCentre = 0.6f;
    constexpr float squareCornerRadius = 0.25f;
    // Rings and halos sit this far outside the shape's enclosing circle, in node radii.
    constexpr float ringClearance = 0.35f;
    constexpr float haloMinimumRadius = 1.8f;
    constexpr float haloFloorWhenFlagged = 0.35f;
    constexpr std::uint8_t flagsWithHalo = 1 | 2 | 4;
    constexpr std::uint8_t flagTopHalo = 4;
    constexpr std::uint8_t flagRingOnly = 8;
    constexpr int layerCount = 5;
    constexpr int passCount = 5;

    int clampedRequest (std::uint16_t requested) noexcept
    {
        return std::clamp (static_cast<int> (requested), minOutlinePoints, maxOutlinePoints);
    }

    // Capacity counts points, not floats: n points take 2n floats. When this is false the outline
    // functions write nothing but still return their count, so a call with null points asks for
    // the size.
    bool canWrite (const OutlineRequest& request, int count) noexcept
    {
        return request.points != nullptr && request.capacity >= static_cast<std::uint64_t> (count);
    }

    int discOutline (const OutlineRequest& request, std::uint64_t) noexcept
    {
        const int n = clampedRequest (request.requested);
        if (canWrite (request, n))
            for (int i = 0; i < n; ++i)
            {
                const float angle = 2.0f * pi * static_cast<float> (i) / static_cast<float> (n);
                request.points[2 * i] = std::cos (angle);
                request.points[2 * i + 1] = std::sin (angle);
            }
        return n;
    }

    bool discHit (float x, float y) noexcept
    {
        return x * x + y * y <= 1.0f;
    }

    int roundedSquareOutline (const OutlineRequest& request, std::uint64_t) noexcept
    {
        // Rounds down so that the four corners get equal shares: a request of 30 gives 28 points,
        // seven for each arc.
        const int n = clampedRequest (request.requested) / 4 * 4;
        if (canWrite (request, n))
        {
            const float centres[4][2] = { { squareCornerCentre, squareCornerCentre },
                                          { -squareCornerCentre, squareCornerCentre },
                                          { -squareCornerCentre, -squareCornerCentre },
                                          { squareCornerCentre, -squareCornerCentre } };
            const int perArc = n / 4;
            int written = 0;
            for (int arc = 0; arc < 4; ++arc)
                for (int k = 0; k < perArc; ++k, ++written)
                {
                    // Each arc stops one step short of its quarter turn, as the next arc starts
                    // there about another centre. With perArc = 2, arc 1 takes 90 and 135 degrees.
                    const float angle = static_cast<float> (k) * (pi / 2.0f) / static_cast<float> (perArc) +
                                        static_cast<float> (arc) * pi / 2.0f;
                    request.points[2 * written] = centres[arc][0] + squareCornerRadius * std::cos (angle);
                    request.points[2 * written + 1] = centres[arc][1] + squareCornerRadius * std::sin (angle);
                }
        }
        return n;
    }

    bool roundedSquareHit (float x, float y) noexcept
    {
        constexpr float halfSide = squareCornerCentre + squareCornerRadius;
        const float ax = std::abs (x), ay = std::abs (y);
        // Written as a negated test so that a NaN coordinate is a miss; ax > halfSide would let it
        // through.
        if (!(ax <= halfSide && ay <= halfSide))
            return false;
        // Only the corner squares need the arc test. (0.75, 0.75) gives 0.045 against 0.0625 and
        // hits, while (0.8, 0.8) gives 0.08 and misses, though both lie within the 0.85 half side.
        if (ax > squareCornerCentre && ay > squareCornerCentre)
        {
            const float dx = ax - squareCornerCentre, dy = ay - squareCornerCentre;
            return dx * dx + dy * dy <= squareCornerRadius * squareCornerRadius;
        }
        return true;
    }

    constexpr float triangle[3][2] = { { 0.0f, -1.05f }, { 0.95f, 0.72f }, { -0.95f, 0.72f } };

    int triangleOutline (const OutlineRequest& request, std::uint64_t) noexcept
    {
        if (canWrite (request, 3))
            for (int i = 0; i < 3; ++i)
            {
                request.points[2 * i] = triangle[i][0];
                request.points[2 * i + 1] = triangle[i][1];
            }
        return 3;
    }

    bool triangleHit (float x, float y) noexcept
    {
        // The sign of each cross product tells which side of that edge the point is on. Inside,
        // all three agree, so only a mix is a miss, and a point on an edge (product 0) still hits.
        // The origin gives 0.9975, 1.368 and 0.9975.
        bool positive = false, negative = false;
        for (int i = 0; i < 3; ++i)
        {
            const auto& a = triangle[i];
            const auto& b = triangle[(i + 1) % 3];
            const float edge = (b[0] - a[0]) * (y - a[1]) - (b[1] - a[1]) * (x - a[0]);
            positive = positive || edge > 0.0f;
            negative = negative || edge < 0.0f;
        }
        return !(positive && negative);
    }

    // The float in each row is the distance to the farthest outline point, rounded up: 0.6 *
    // sqrt(2) + 0.25 = 1.0985 for the square, sqrt(0.95^2 + 0.72^2) = 1.1920 for the triangle.
    // Change it together with the geometry, since rings and halos are sized from it.
    const Shape builtins[3] = {
        { discShapeId, discOutline, discHit, 0, 128, 1.0f, 1, 0, 0 },
        { "nodekit.shape.rounded-square", roundedSquareOutline, roundedSquareHit, 0, 128, 1.0986f, 0, 0, 0 },
        { "nodekit.shape.triangle", triangleOutline, triangleHit, 1, 3, 1.1921f, 0, 0, 0 },
    };

    bool holdsId (const ShapeRegistry& registry, const char* id) noexcept
    {
        for (std::uint64_t i = 0; i < registry.count; ++i)
            if (registry.shapes[i].id != nullptr && std::strcmp (registry.shapes[i].id, id) == 0)
                return true;
        return false;
    }

    // Copies the shape into the next free slot and returns its index, or -1 when the registry is
    // full or the id is taken. Ids compare by text, so registering the built-ins a second time
    // yields -1 for all three.
    std::int16_t appendShape (ShapeRegistry& registry, const Shape& shape) noexcept
    {
        if (registry.count >= maxShapes || holdsId (registry, shape.id))
            return -1;
        registry.shapes[registry.count] = shape;
        return static_cast<std::int16_t> (registry.count++);
    }

    // Keeps buildDrawList's later indexing by mark.node in bounds, and limits marks to passes 0
    // and 3, the two in which marks are drawn.
    bool validMarks (const NodeMark* marks, std::size_t markCount, std::size_t nodeCount) noexcept
    {
        for (std::size_t i = 0; i < markCount; ++i)
            if (marks[i].node >= nodeCount || marks[i].kind > 3 || (marks[i].pass != 0 && marks[i].pass != 3))
                return false;
        return true;
    }

    // Collects items into the caller's buffer, counting those that do not fit.
    struct Emitter
    {
        DrawList& list;
        std::size_t produced = 0;

        void emit (const Node& item) noexcept
        {
            // Counted before the space test, so a list with null items measures the needed size,
            // though it sets overflow too. A full list stays full, so the buffer holds the leading
            // items in order.
            ++produced;
            if (list.items != nullptr && list.count < list.capacity)
                list.items[list.count++] = item;
            else
                list.overflow = 1;
        }
    };

    Node itemAt (const NodeSpec& spec, std::uint16_t nodeIndex, int pass, int layer) noexcept
    {
        Node item;
        item.x = spec.x;
        item.y = spec.y;
        item.node = nodeIndex;
        item.pass = static_cast<std::uint8_t> (pass);
        item.layer = static_cast<std::uint8_t> (layer);
        return item;
    }
} // namespace

const Shape* ShapeRegistry::at (std::uint16_t index) const noexcept
{
    return index < count && index < maxShapes ? &shapes[index] : nullptr;
}

BuiltinShapeIndices registerBuiltinShapes (ShapeRegistry& registry) noexcept
{
    BuiltinShapeIndices indices;
    indices.disc = appendShape (registry, builtins[0]);
    indices.roundedSquare = appendShape (registry, builtins[1]);
    indices.triangle = appendShape (registry, builtins[2]);
    return indices;
}

NodeLook lookForFlags (std::uint8_t flags) noexcept
{
    // The flags combine: 12 drops the body, shows a ring and gives a halo with extra width and an
    // alpha floor of 0.35.
    NodeLook look;
    if ((flags & flagRingOnly) != 0)
    {
        look.body = 0;
        look.ring = 1;
    }
    if ((flags & flagsWithHalo) != 0)
    {
        look.halo = 1;
        look.haloAlphaFloor = haloFloorWhenFlagged;
    }
    if ((flags & flagTopHalo) != 0)
        look.haloExtraWidth += 1.0f;
    return look;
}

Point Node::ringPoint (const Node& item) noexcept
{
    // Here shapeOrTurn is read as a 16-bit turn, not a shape index: 0 points towards smaller y and
    // 16384, a quarter turn, towards larger x.
    const float angle = 2.0f * pi * static_cast<float> (item.shapeOrTurn) / 65536.0f;
    return { item.x + item.radius * std::sin (angle), item.y - item.radius * std::cos (angle) };
}

std::uint16_t angleToTurn16 (float turns) noexcept
{
    // Subtracting the floor wraps negative turns as well: -0.25 becomes 0.75, stored as 49152.
    // Infinity and NaN become 0.
    float fraction = std::isfinite (turns) ? turns - std::floor (turns) : 0.0f;
    fraction = std::max (fraction, 0.0f);
    // A fraction that rounds to a whole turn wraps to 0, as the 16-bit angle does.
    return static_cast<std::uint16_t> (static_cast<std::uint32_t> (std::lround (fraction * 65536.0f)) & 0xffffu);
}

SizeAlpha sizeAlphaResponse (float value, const ValueResponse& response) noexcept
{
    const float v = std::isnan (value) ? 0.0f : std::clamp (value, 0.0f, 1.0f);
    // An exponent of 0 or below switches the curve off: b is 1 whatever the value, giving
    // largestSize and alphaAtOne.
    const float b = response.exponent > 0.0f ? std::pow (v, response.exponent) : 1.0f;
    const float largest = response.largestSize;
    SizeAlpha result;
    // The bounds are ordered because largest may be below 1, and clamp requires low <= high. With
    // exponent 2 and largest 2, a value of 0.5 gives b = 0.25 and size 1.25.
    result.size = std::clamp (1.0f + (largest - 1.0f) * b, std::min (1.0f, largest), std::max (1.0f, largest));
    const float a0 = response.alphaAtZero, a1 = response.alphaAtOne;
    result.alpha = std::clamp (a0 + (a1 - a0) * b, std::min (a0, a1), std::max (a0, a1));
    return result;
}

std::size_t buildDrawList (const NodeSpec* nodes, std::size_t nodeCount, const NodeMark* marks, std::size_t markCount,
                           const DrawStyle& style, const ShapeRegistry& registry, DrawList& list) noexcept
{
    list.count = 0;
    list.overflow = 0;
    list.invalid = 0;
    // An empty node list returns before the checks, so it is not marked invalid even when marks
    // are passed.
    if (nodeCount == 0)
        return 0;

    // The count limits protect the fixed-size stack arrays below, so they must be tested before
    // those are filled.
    if (nodes == nullptr || nodeCount > maxNodes || (marks == nullptr && markCount != 0) || markCount > maxMarks ||
        !validMarks (marks, markCount, nodeCount))
    {
        list.invalid = 1;
        return 0;
    }

    std::uint16_t nodeOrder[maxNodes];
    std::uint16_t rankOfNode[maxNodes];
    for (std::size_t i = 0; i < nodeCount; ++i)
        nodeOrder[i] = static_cast<std::uint16_t> (i);
    std::stable_sort (nodeOrder, nodeOrder + nodeCount,
                      [nodes] (std::uint16_t a, std::uint16_t b) { return nodes[a].z < nodes[b].z; });
    // The inverse of nodeOrder: z values 5, 7, 1 give the order 2, 0, 1 and the ranks 1, 2, 0.
    // Marks are sorted by these ranks, ties staying in input order.
    for (std::size_t rank = 0; rank < nodeCount; ++rank)
        rankOfNode[nodeOrder[rank]] = static_cast<std::uint16_t> (rank);

    std::uint16_t markOrder[maxMarks];
    for (std::size_t i = 0; i < markCount; ++i)
        markOrder[i] = static_cast<std::uint16_t> (i);
    std::stable_sort (markOrder, markOrder + markCount,
                      [marks, &rankOfNode] (std::uint16_t a, std::uint16_t b)
                      { return rankOfNode[marks[a].node] < rankOfNode[marks[b].node]; });

    const Shape* shapeOf[maxNodes];
    NodeLook looks[maxNodes];
    SizeAlpha responses[maxNodes];
    for (std::size_t i = 0; i < nodeCount; ++i)
    {
        shapeOf[i] = registry.at (nodes[i].shape);
        looks[i] = lookForFlags (nodes[i].flags);
        responses[i] = sizeAlphaResponse (nodes[i].value, style.response);
    }

    Emitter out{ list };
    // Layer 1 holds the marks of pass 0, then bodies, rings and the marks of pass 3; layers 2 and
    // 3 hold the halos of pass 4.
    for (int layer = 0; layer < layerCount; ++layer)
        for (int pass = 0; pass < passCount; ++pass)
        {
            if (pass == 0 || pass == 3)
            {
                if (layer != 1)
                    continue;
                for (std::size_t m = 0; m < markCount; ++m)
                {
                    const auto& mark = marks[markOrder[m]];
                    const auto* shape = shapeOf[mark.node];
                    if (mark.pass != pass || shape == nullptr || !(mark.colour.alpha > 0.0f))
                        continue;
                    const auto& spec = nodes[mark.node];
                    auto item = itemAt (spec, mark.node, pass, layer);
                    item.colour = mark.colour;
                    item.radius = spec.radius * mark.scale;
                    item.width = mark.width;
                    switch (mark.kind)
                    {
                    case 0:
                        item.style = glowDisc;
                        break;
                    case 1:
                        item.style = circleOutline;
                        // The circle keeps its clearance from the shape: around a disc of radius
                        // 10, scale 1 gives 13.5 and scale 2 gives 20.
                        item.radius = std::max (mark.scale, shape->outerRadius + ringClearance) * spec.radius;
                        break;
                    case 2:
                        item.style = shapeOutline;
                        item.shapeOrTurn = spec.shape;
                        break;
                    default:
                        item.style = shapeFill;
                        item.shapeOrTurn = spec.shape;
                        item.width = 0.0f;
                        break;
                    }
                    out.emit (item);
                }
                continue;
            }

            for (std::size_t rank = 0; rank < nodeCount; ++rank)
            {
                const auto index = nodeOrder[rank];
                const auto& spec = nodes[index];
                const auto* shape = shapeOf[index];
                const auto& look = looks[index];
                if (shape == nullptr)
                    continue;
                // Gives a node one layer per pass, so no item is emitted twice as the layers go
                // round.
                const int nodeLayer = pass == 4 ? ((spec.flags & flagTopHalo) != 0 ? 3 : 2) : 1;
                if (nodeLayer != layer)
                    continue;

                auto item = itemAt (spec, index, pass, layer);
                if (pass == 1 && look.body != 0 && spec.fill.alpha > 0.0f)
                {
                    item.style = shapeFill;
                    item.colour = spec.fill;
                    item.radius = responses[index].size * spec.radius;
                    item.shapeOrTurn = spec.shape;
                    out.emit (item);
                }
                else if (pass == 2 && look.ring != 0 && style.ring.alpha > 0.0f)
                {
                    item.style = shapeOutline;
                    item.colour = style.ring;
                    item.radius = spec.radius;
                    item.width = style.ringWidth;
                    item.shapeOrTurn = spec.shape;
                    out.emit (item);
                }
                else if (pass == 4 && look.halo != 0)
                {
                    item.colour = style.halo;
                    // The floor keeps a flagged halo from fading out at low values: a response
                    // alpha of 0.2 is raised to 0.35, and a style alpha of 0.5 makes it 0.175.
                    item.colour.alpha = std::max (responses[index].alpha, look.haloAlphaFloor) * style.halo.alpha;
                    if (!(item.colour.alpha > 0.0f))
                        continue;
                    item.style = circleOutline;
                    // The built-in shapes reach at most 1.1921, so 1.8 decides for them; the
                    // clearance takes over once outerRadius exceeds 1.45.
                    item.radius = std::max (shape->outerRadius + ringClearance, haloMinimumRadius) * spec.radius;
                    item.width = look.haloExtraWidth + style.ringWidth;
                    item.shapeOrTurn = 0;
                    out.emit (item);
                }
            }
        }
    return out.produced;
}

} // namespace nodekit
