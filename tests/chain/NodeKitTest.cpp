/*
 * Checks how buildDrawList turns node specs and marks into an ordered list of draw items in a
 * buffer the caller owns, and how it reports refusal and overflow. The fixture registers the
 * built-in shapes first, so a node can name its shape by registry index. Further cases call the
 * registered outline and hit-test functions directly, and check the angle and value-response
 * helpers on their own.
 */
#include "chain/NodeKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using namespace nodekit;

struct KitFixture : ::testing::Test
{
    ShapeRegistry registry;
    // Must stay below registry, because members are initialised in declaration order and this call
    // writes into it.
    BuiltinShapeIndices shapes = registerBuiltinShapes (registry);
    DrawStyle style = []
    {
        DrawStyle s;
        s.ring = { 1, 1, 1, 1 };
        s.halo = { 1, 0, 0, 1 };
        s.ringWidth = 1.5f;
        return s;
    }();
    std::vector<Node> buffer = std::vector<Node> (64);
    // Points into buffer without owning it, so buffer has to be declared first and must not be
    // resized; 64 matches its size.
    DrawList list{ buffer.data(), 64, 0, 0, 0 };

    // The position (10, 20) is arbitrary, but the radius of 4 is the factor behind the radii
    // expected further down.
    static NodeSpec node (std::uint16_t shape, std::uint16_t z = 0, std::uint8_t flags = 0)
    {
        NodeSpec spec;
        spec.x = 10;
        spec.y = 20;
        spec.radius = 4;
        spec.shape = shape;
        spec.fill = { 0, 1, 0, 1 };
        spec.flags = flags;
        spec.z = z;
        return spec;
    }
};

TEST_F (KitFixture, BadInputIsRefusedWithoutReadingPastTheArrays)
{
    // One list of 129 nodes is refused as a whole: nothing is produced, not even a shortened list.
    std::vector<NodeSpec> many (129, node (0));
    EXPECT_EQ (buildDrawList (many.data(), many.size(), nullptr, 0, style, registry, list), 0u);
    EXPECT_EQ (list.invalid, 1);

    struct Case
    {
        std::uint16_t markNode;
        std::uint8_t kind;
        std::uint8_t pass;
        bool valid;
    };
    // Passes 0 and 3 are accepted, while pass 1, which the node bodies use, is refused. Kind 4 is
    // out of range, and so is mark node 1 when there is a single node.
    for (const auto& c : { Case{ 0, 0, 0, true }, Case{ 0, 3, 3, true }, Case{ 0, 0, 1, false }, Case{ 0, 4, 0, false },
                           Case{ 1, 0, 0, false } })
    {
        const NodeSpec one = node (0);
        NodeMark mark;
        mark.node = c.markNode;
        mark.kind = c.kind;
        mark.pass = c.pass;
        mark.colour = { 1, 1, 1, 1 };
        const auto produced = buildDrawList (&one, 1, &mark, 1, style, registry, list);
        // The first case follows a refused call, so a zero here also shows that buildDrawList
        // clears the flag each time.
        EXPECT_EQ (list.invalid == 0, c.valid) << int (c.kind) << " " << int (c.pass);
        EXPECT_EQ (produced > 0, c.valid);
    }

    const NodeSpec one = node (0);
    // A null mark pointer with a count of 3 has to be refused before anything is read through it.
    EXPECT_EQ (buildDrawList (&one, 1, nullptr, 3, style, registry, list), 0u);
    EXPECT_EQ (list.invalid, 1);
    std::vector<NodeMark> tooMany (513);
    EXPECT_EQ (buildDrawList (&one, 1, tooMany.data(), tooMany.size(), style, registry, list), 0u);
    EXPECT_EQ (list.invalid, 1);
}

TEST_F (KitFixture, OverflowKeepsTheFirstItemsAndCountsEveryItem)
{
    const NodeSpec nodes[5] = { node (0), node (0), node (0), node (0), node (0) };
    DrawList small{ buffer.data(), 2, 0, 0, 0 };
    // The return value is the number of items wanted (5), while count is the number stored (2), so
    // a caller can tell how large a buffer would have been enough.
    EXPECT_EQ (buildDrawList (nodes, 5, nullptr, 0, style, registry, small), 5u);
    EXPECT_EQ (small.count, 2u);
    EXPECT_EQ (small.overflow, 1);
    EXPECT_EQ (buffer[0].node, 0);
    EXPECT_EQ (buffer[1].node, 1);
}

TEST_F (KitFixture, NodesAreOrderedByZThenIndexAndUnregisteredShapesDrawNothing)
{
    // Node 3 has the lowest z but uses shape 7, which is not registered. Neither it nor its mark
    // gives an item, leaving three. Nodes 1 and 2 share z 1 and keep their index order ahead of
    // node 0 with z 5.
    const NodeSpec nodes[4] = { node (0, 5), node (0, 1), node (0, 1), node (7, 0) };
    NodeMark mark;
    mark.node = 3;
    mark.colour = { 1, 1, 1, 1 };
    ASSERT_EQ (buildDrawList (nodes, 4, &mark, 1, style, registry, list), 3u);
    EXPECT_EQ (buffer[0].node, 1);
    EXPECT_EQ (buffer[1].node, 2);
    EXPECT_EQ (buffer[2].node, 0);
}

TEST_F (KitFixture, FlagsChooseBodyRingAndHaloLayer)
{
    struct Case
    {
        std::uint8_t flags;
        std::vector<std::uint8_t> styles; // style of each item in order
        std::vector<std::uint8_t> layers;
    };
    // Flag 8 swaps the filled body for an outlined one. Flags 1 and 4 keep the fill and add a
    // circle outline, on layer 2 and layer 3 respectively.
    for (const auto& c :
         { Case{ 0, { shapeFill }, { 1 } }, Case{ 8, { shapeOutline }, { 1 } },
           Case{ 1, { shapeFill, circleOutline }, { 1, 2 } }, Case{ 4, { shapeFill, circleOutline }, { 1, 3 } } })
    {
        const NodeSpec one = node (0, 0, c.flags);
        ASSERT_EQ (buildDrawList (&one, 1, nullptr, 0, style, registry, list), c.styles.size());
        for (std::size_t i = 0; i < c.styles.size(); ++i)
        {
            EXPECT_EQ (buffer[i].style, c.styles[i]) << int (c.flags);
            EXPECT_EQ (buffer[i].layer, c.layers[i]) << int (c.flags);
        }
    }

    // The flag-4 halo follows every layer-2 halo even when its node is drawn first.
    const NodeSpec nodes[2] = { node (0, 0, 4), node (0, 1, 1) };
    // Layer outranks z: the order is body 0, body 1, the layer-2 halo of node 1, then the layer-3
    // halo of node 0.
    ASSERT_EQ (buildDrawList (nodes, 2, nullptr, 0, style, registry, list), 4u);
    EXPECT_EQ (buffer[2].node, 1);
    EXPECT_EQ (buffer[2].layer, 2);
    EXPECT_EQ (buffer[3].node, 0);
    EXPECT_EQ (buffer[3].layer, 3);
    EXPECT_FLOAT_EQ (buffer[3].width, 2.5f);
    EXPECT_FLOAT_EQ (buffer[3].colour.alpha, 0.35f);
    EXPECT_FLOAT_EQ (buffer[3].radius, 1.8f * 4.0f);
}

TEST_F (KitFixture, MarksBecomeItemsAroundTheBodies)
{
    const NodeSpec one = node (shapes.triangle);
    NodeMark marks[2];
    // The pass-3 mark is given first on purpose, so the expected order can come from the pass and
    // not from the input order.
    marks[0].pass = 3;
    marks[0].kind = 1;
    marks[0].scale = 1.0f;
    marks[0].colour = { 0, 0, 1, 1 };
    marks[1].pass = 0;
    marks[1].kind = 3;
    marks[1].scale = 2.0f;
    marks[1].colour = { 0, 0, 1, 1 };
    ASSERT_EQ (buildDrawList (&one, 1, marks, 2, style, registry, list), 3u);
    EXPECT_EQ (buffer[0].style, shapeFill); // pass-0 mark under the body
    // Scale 2 times the node radius 4.
    EXPECT_FLOAT_EQ (buffer[0].radius, 8.0f);
    EXPECT_EQ (buffer[1].pass, 1);
    EXPECT_EQ (buffer[2].style, circleOutline);
    // The ring sits at 1.1921 + 0.35 = 1.5421 node radii, which is 6.1684 for a radius of 4.
    EXPECT_NEAR (buffer[2].radius, (1.1921f + 0.35f) * 4.0f, 1e-5f);
}

TEST_F (KitFixture, OutlinesHitTestsAndRegistration)
{
    float points[2 * 128];
    struct Case
    {
        std::int16_t shape;
        std::uint16_t requested;
        int expected;
    };
    // The requested point count is a wish that the shape adjusts: the rounded square turns 10 into
    // 8 and stops at the capacity of 128, the disc raises 3 to 8, and the triangle answers 3
    // whatever is asked.
    for (const auto& c : { Case{ shapes.roundedSquare, 10, 8 }, Case{ shapes.roundedSquare, 200, 128 },
                           Case{ shapes.disc, 3, 8 }, Case{ shapes.triangle, 50, 3 } })
    {
        OutlineRequest request{ points, 128, c.requested };
        const auto* shape = registry.at (static_cast<std::uint16_t> (c.shape));
        ASSERT_NE (shape, nullptr);
        EXPECT_EQ (shape->outline (request, shape->userData), c.expected);
    }
    // There is room for two points but the triangle needs three. The call returns the needed count
    // and writes nothing, which the marker value 42 proves.
    OutlineRequest tooSmall{ points, 2, 3 };
    points[0] = 42.0f;
    EXPECT_EQ (registry.at (2)->outline (tooSmall, 0), 3);
    EXPECT_EQ (points[0], 42.0f);

    const auto* tri = registry.at (static_cast<std::uint16_t> (shapes.triangle));
    EXPECT_TRUE (tri->hitTest (0, 0));
    EXPECT_TRUE (tri->hitTest (0, 0.72f));
    // The triangle reaches further towards negative y, with its tip between 1.05 and 1.1 from the
    // centre.
    EXPECT_TRUE (tri->hitTest (0, -1.05f));
    EXPECT_FALSE (tri->hitTest (0, -1.1f));
    const auto* square = registry.at (static_cast<std::uint16_t> (shapes.roundedSquare));
    EXPECT_TRUE (square->hitTest (0.8f, 0.0f));
    EXPECT_FALSE (square->hitTest (0.84f, 0.84f));

    EXPECT_EQ (shapes.disc, 0);
    EXPECT_EQ (shapes.roundedSquare, 1);
    EXPECT_EQ (shapes.triangle, 2);
    // A second registration finds the ids already present and gives -1 instead of a second index.
    EXPECT_EQ (registerBuiltinShapes (registry).disc, -1);

    // Fifteen entries leave one free place. The disc takes index 15, and the later two shapes get
    // -1 because the registry is full.
    ShapeRegistry crowded;
    static const char* ids[15] = { "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o" };
    for (const char* id : ids)
        crowded.shapes[crowded.count++].id = id;
    const auto late = registerBuiltinShapes (crowded);
    EXPECT_EQ (late.disc, 15);
    EXPECT_EQ (late.roundedSquare, -1);
    EXPECT_EQ (late.triangle, -1);
    EXPECT_EQ (crowded.at (16), nullptr);
    EXPECT_EQ (ShapeRegistry().shapes[5].outerRadius, 1.0f);
}

TEST (NodeKitAngles, RingPointTurnsAndResponse)
{
    Node item;
    item.x = 10;
    item.y = 10;
    item.radius = 5;
    struct Case
    {
        std::uint16_t turn;
        float x, y;
    };
    // A full turn is 65536 steps, starting at the top and running clockwise with y pointing down:
    // 16384 is a quarter turn, at (10 + 5, 10).
    for (const auto& c : { Case{ 0, 10, 5 }, Case{ 16384, 15, 10 }, Case{ 32768, 10, 15 } })
    {
        item.shapeOrTurn = c.turn;
        const auto p = Node::ringPoint (item);
        EXPECT_NEAR (p.x, c.x, 1e-4f);
        EXPECT_NEAR (p.y, c.y, 1e-4f);
    }
    EXPECT_EQ (angleToTurn16 (0.25f), 16384);
    // Angles are in whole turns and wrap: -0.75 lands on 0.25, and 1.0 on 0 instead of overflowing
    // 16 bits.
    EXPECT_EQ (angleToTurn16 (-0.75f), 16384);
    EXPECT_EQ (angleToTurn16 (1.0f), 0);

    // The value is clamped to 0..1 and raised to the exponent 2. For 0.5 that is 0.25, so the size
    // is 1 + (3 - 1) * 0.25 = 1.5 and the alpha 0.2 + 0.6 * 0.25 = 0.35. NaN counts as 0.
    ValueResponse response{ 2.0f, 3.0f, 0.2f, 0.8f };
    EXPECT_FLOAT_EQ (sizeAlphaResponse (0.5f, response).size, 1.5f);
    EXPECT_FLOAT_EQ (sizeAlphaResponse (0.5f, response).alpha, 0.35f);
    EXPECT_FLOAT_EQ (sizeAlphaResponse (std::nanf (""), response).size, 1.0f);
    EXPECT_FLOAT_EQ (sizeAlphaResponse (7.0f, response).alpha, 0.8f);
    // With exponent 0 even the value 0 gives a power of 1, hence the full size.
    response.exponent = 0.0f;
    EXPECT_FLOAT_EQ (sizeAlphaResponse (0.0f, response).size, 3.0f);
}

} // namespace
