/*
 * Paints single nodes through paintDrawList into a small image and reads pixels back, so style,
 * shape, radius, colour and alpha are judged by what lands on the canvas. The fixture gives each
 * test its own shape registry, filled with the built-in shapes, and a blank image. Paints add to
 * that image until a test clears it.
 */
#include "editor/NodePainter.h"

#include "editor/PixelProbe.h"

#include <gtest/gtest.h>

namespace
{
using namespace nodekit;
using shaper::test::blankImage;
using shaper::test::pixelAt;

struct PainterFixture : ::testing::Test
{
    ShapeRegistry registry;
    // Must stay declared after registry: its initialiser registers into that member, and members
    // are initialised in declaration order.
    BuiltinShapeIndices shapes = registerBuiltinShapes (registry);
    juce::Image image = blankImage (40, 40);

    // The node sits at the centre of the 40 by 40 image. With the default radius 10 its rim passes
    // through (20, 10) and (30, 20), which the outline cases probe.
    Node item (std::uint8_t style, std::uint16_t shape, float radius = 10.0f, float width = 2.0f)
    {
        Node n;
        n.x = 20;
        n.y = 20;
        n.colour = { 1, 0, 0, 1 };
        n.radius = radius;
        n.width = width;
        n.style = style;
        n.shapeOrTurn = shape;
        return n;
    }

    void paint (const Node& n)
    {
        juce::Graphics g (image);
        paintDrawList (g, &n, 1, registry);
    }
};

TEST_F (PainterFixture, EachStyleDrawsWhereItsRuleSays)
{
    struct Case
    {
        std::uint8_t style;
        // An index into the registry for the shape styles, a turn for directionLine.
        std::int16_t shape;
        int probeX, probeY;
        bool painted;
    };
    const Case cases[] = {
        { shapeFill, shapes.disc, 20, 20, true },          // disc body at the centre
        { shapeFill, shapes.roundedSquare, 27, 27, true }, // inside the rounded corner
        { shapeFill, shapes.triangle, 20, 12, true },
        { shapeFill, shapes.triangle, 12, 12, false },    // beside the apex
        { shapeOutline, shapes.disc, 20, 20, false },     // an outline leaves the centre empty
        { shapeOutline, shapes.disc, 20, 10, true },      // but crosses the rim
        { circleOutline, shapes.triangle, 30, 20, true }, // circle outline ignores the shape
        { glowDisc, 0, 20, 20, true },
        { glowDisc, 0, 29, 29, false },     // outside the radius
        { directionLine, 0, 20, 14, true }, // turn 0 points up
        { directionLine, 0, 20, 26, false },
        { shapeFill, 9, 20, 20, false }, // unregistered shape
    };
    for (const auto& c : cases)
    {
        // Without the clear, a pixel left by an earlier case would count as painted in this one.
        image.clear (image.getBounds());
        paint (item (c.style, static_cast<std::uint16_t> (c.shape)));
        EXPECT_EQ (image.getPixelAt (c.probeX, c.probeY).getAlpha() > 0, c.painted)
            << int (c.style) << " shape " << c.shape << " at " << c.probeX << "," << c.probeY;
    }
}

TEST_F (PainterFixture, FillsInTheItemColourAndSkipsInvisibleItems)
{
    paint (item (shapeFill, static_cast<std::uint16_t> (shapes.disc)));
    EXPECT_EQ (pixelAt (image, 20, 20), 0xffff0000u);
    image.clear (image.getBounds());
    auto hidden = item (shapeFill, static_cast<std::uint16_t> (shapes.disc));
    hidden.colour.alpha = 0.0f;
    paint (hidden);
    EXPECT_EQ (image.getPixelAt (20, 20).getAlpha(), 0);
    // The image needs no clear here, since the hidden item before it left the pixel empty.
    paint (item (shapeFill, static_cast<std::uint16_t> (shapes.disc), 0.0f));
    EXPECT_EQ (image.getPixelAt (20, 20).getAlpha(), 0);
}

TEST_F (PainterFixture, AGeneratorGivingTooManyPointsDrawsNothing)
{
    // The entry goes into the first free place and count is raised after it. Its generator claims
    // 129 points, one more than the 128 given beside it, and writes none.
    registry.shapes[registry.count] =
        Shape{ "test.greedy", [] (const OutlineRequest&, std::uint64_t) { return 129; }, nullptr, 0, 128, 1.0f, 0, 0, 0 };
    const auto greedy = static_cast<std::uint16_t> (registry.count++);
    EXPECT_TRUE (shapeOutlinePath (*registry.at (greedy), 0, 0, 5).isEmpty());
    paint (item (shapeFill, greedy));
    EXPECT_EQ (shaper::test::paintedPixels (image), 0);
}

} // namespace
