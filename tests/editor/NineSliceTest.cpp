/*
 * Checks the pixel snapping and the nine-slice drawing by reading back single pixels. Corner
 * sizes, the centre switch and images too small to slice are covered.
 */
#include "editor/NineSlice.h"

#include "editor/PixelProbe.h"

#include <gtest/gtest.h>

namespace
{
using namespace shaper::ui;
using shaper::test::blankImage;
using shaper::test::pixelAt;

constexpr juce::uint32 red = 0xffff0000, blue = 0xff0000ff;

// Only the top left 20 by 20 pixels are red, so red in the target shows how far that corner was
// stretched.
juce::Image cornerMarkedImage()
{
    auto image = blankImage (60, 60);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (blue));
    g.setColour (juce::Colour (red));
    g.fillRect (0, 0, 20, 20);
    return image;
}

TEST (SnapToPixel, RoundsOnTheDeviceGridHalvesToEven)
{
    struct Case
    {
        float value, scale, expected;
    };
    // At scale 2, 10.3 becomes 20.6, rounds to 21 and returns as 10.5; 0.5 rounds to 0 and 1.5 to
    // 2. Scales of 1 and 0 return the value unchanged.
    for (const auto& c : { Case{ 10.3f, 1.0f, 10.3f }, Case{ 10.3f, 2.0f, 10.5f }, Case{ 0.25f, 2.0f, 0.0f },
                           Case{ 0.75f, 2.0f, 1.0f }, Case{ 3.0f, 0.0f, 3.0f } })
        EXPECT_FLOAT_EQ (snapToPixel (c.value, c.scale), c.expected) << c.value << " " << c.scale;
}

TEST (DrawNineSlice, CornersAreCappedAt45PercentOfTheDestination)
{
    auto target = blankImage (40, 100);
    {
        juce::Graphics g (target);
        // A corner of 26 is asked for, but 45 percent of the width of 40 is 18, so red ends at
        // column and row 17.
        drawNineSlice (g, cornerMarkedImage(), { 0, 0, 40, 100 }, 20, 26, true, 1.0f, 1.0f);
    }
    EXPECT_EQ (pixelAt (target, 17, 17), red);
    EXPECT_EQ (pixelAt (target, 18, 5), blue);
    EXPECT_EQ (pixelAt (target, 5, 18), blue);
    EXPECT_EQ (pixelAt (target, 20, 50), blue);
}

TEST (DrawNineSlice, ATwoByTwoImageDrawsOnlyItsCentre)
{
    auto tiny = blankImage (2, 2);
    tiny.clear (tiny.getBounds(), juce::Colour (red));
    for (const bool centre : { true, false })
    {
        auto target = blankImage (40, 100);
        {
            juce::Graphics g (target);
            // Insets of 10 leave nothing of a 2 by 2 image for corners or edges, so without the
            // centre nothing is drawn.
            drawNineSlice (g, tiny, { 0, 0, 40, 100 }, 10, 4, centre, 1.0f, 1.0f);
        }
        EXPECT_EQ (target.getPixelAt (1, 1).getAlpha(), 0);
        EXPECT_EQ (target.getPixelAt (38, 98).getAlpha(), 0);
        EXPECT_EQ (pixelAt (target, 20, 50), centre ? red : 0u);
    }
    auto target = blankImage (10, 10);
    juce::Graphics g (target);
    // A null image has to be accepted and draws nothing.
    drawNineSlice (g, juce::Image(), { 0, 0, 10, 10 }, 2, 2, true, 1.0f, 1.0f);
    EXPECT_EQ (shaper::test::paintedPixels (target), 0);
}

} // namespace
