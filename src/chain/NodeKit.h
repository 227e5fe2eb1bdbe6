#pragma once

#include <cstddef>
#include <cstdint>

// The node-shape kit: a registry of node shapes (outline generator and hit test in unit coordinates)
// and the builder that turns point-like nodes and their marks into an ordered draw list, so every
// view draws nodes with the same shapes, layers, rings and halos. Fixed limits, no allocation; the
// views own registries and buffers and use them on the message thread.
namespace nodekit
{

constexpr int maxShapes = 16;
constexpr int maxNodes = 128;
constexpr int maxMarks = 512;
constexpr int maxOutlinePoints = 128;

struct Colour4
{
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    float alpha = 0.0f;
};

struct OutlineRequest
{
    float* points = nullptr;     // x, y pairs
    std::uint64_t capacity = 0;  // in points
    std::uint16_t requested = 0; // how many points the caller would like
};

using OutlineFunction = int (*) (const OutlineRequest& request, std::uint64_t userData);
using HitTestFunction = bool (*) (float x, float y);

struct Shape
{
    const char* id = nullptr;
    OutlineFunction outline = nullptr;
    HitTestFunction hitTest = nullptr;
    std::uint8_t corner = 0;
    std::uint16_t pointCount = 0;
    float outerRadius = 1.0f;
    std::uint8_t circle = 0;
    std::uint32_t spare = 0;
    std::uint64_t userData = 0;
};

struct ShapeRegistry
{
    Shape shapes[maxShapes];
    std::uint64_t count = 0;

    ShapeRegistry() = default;

    /** The shape at the index, or null when the index is at or beyond the count. */
    const Shape* at (std::uint16_t index) const noexcept;
};

struct BuiltinShapeIndices
{
    std::int16_t disc = -1;
    std::int16_t roundedSquare = -1;
    std::int16_t triangle = -1;
};

/** Appends the disc, the rounded square and the triangle; a full registry or an id already present
    reports -1 for that shape. */
BuiltinShapeIndices registerBuiltinShapes (ShapeRegistry& registry) noexcept;

inline constexpr const char* discShapeId = "nodekit.shape.disc";

struct NodeSpec
{
    float x = 0.0f;
    float y = 0.0f;
    float radius = 0.0f;
    float spare = 0.0f;
    std::uint16_t shape = 0;
    Colour4 fill;
    std::uint8_t flags = 0;
    std::uint16_t z = 0;
    float value = 0.0f; // 0..1, drives size and halo strength
};

struct NodeMark
{
    std::uint16_t node = 0;
    std::uint8_t kind = 0; // 0 glow disc, 1 ring, 2 shape outline, 3 shape fill
    std::uint8_t pass = 0; // 0 under the bodies, 3 over the rings
    Colour4 colour;
    float scale = 1.0f;
    float width = 1.0f;
};

struct ValueResponse
{
    float exponent = 1.0f;
    float largestSize = 1.0f;
    float alphaAtZero = 0.0f;
    float alphaAtOne = 1.0f;
};

struct DrawStyle
{
    std::uint64_t spare = 0;
    ValueResponse response;
    Colour4 ring;
    Colour4 halo; // alpha: the halo strength multiplier
    float ringWidth = 1.0f;
};

struct NodeLook
{
    std::uint8_t body = 1;
    std::uint8_t ring = 0;
    std::uint8_t halo = 0;
    float haloExtraWidth = 0.0f;
    float haloAlphaFloor = 0.0f;
};

/** Flag 8 draws a ring instead of the body; flags 1, 2 and 4 add a halo; flag 4 widens it and lifts it
    to the top layer. */
NodeLook lookForFlags (std::uint8_t flags) noexcept;

enum DrawItemStyle : std::uint8_t
{
    shapeFill = 0,
    shapeOutline = 1,
    circleOutline = 2,
    glowDisc = 3,
    directionLine = 4
};

struct Point
{
    float x = 0.0f;
    float y = 0.0f;
};

struct Node
{
    float x = 0.0f;
    float y = 0.0f;
    Colour4 colour;
    float radius = 0.0f;
    float width = 0.0f;
    std::uint16_t node = 0;
    std::uint16_t shapeOrTurn = 0; // shape index, or a turn angle in 1/65536 of a full turn
    std::uint8_t style = 0;
    std::uint8_t pass = 0;
    std::uint8_t layer = 0;
    std::uint8_t spare = 0;

    /** The point on the item's circle at its turn angle; angle 0 points up, a quarter turn right. */
    static Point ringPoint (const Node& item) noexcept;
};

struct DrawList
{
    Node* items = nullptr;
    std::uint64_t capacity = 0;
    std::uint64_t count = 0;
    std::uint8_t overflow = 0;
    std::uint8_t invalid = 0;
};

/** Turns as the 16-bit turn angle: the fraction of a turn in 1/65536 steps. */
std::uint16_t angleToTurn16 (float turns) noexcept;

struct SizeAlpha
{
    float size = 1.0f;
    float alpha = 0.0f;
};

/** The size factor and alpha of a node's value under the style's response. */
SizeAlpha sizeAlphaResponse (float value, const ValueResponse& response) noexcept;

/** Validates and orders the nodes and marks and emits their items layer by layer, pass by pass;
    returns how many items were produced, stored or not. */
std::size_t buildDrawList (const NodeSpec* nodes, std::size_t nodeCount, const NodeMark* marks, std::size_t markCount,
                           const DrawStyle& style, const ShapeRegistry& registry, DrawList& list) noexcept;

} // namespace nodekit
