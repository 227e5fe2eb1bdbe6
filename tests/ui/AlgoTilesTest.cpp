#include "ui/AlgoTiles.h"

#include "editor/PixelProbe.h"
#include "state/FaceKinds.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace shaper::ui;
using shaper::test::alphaAt;
using shaper::test::blankImage;
using shaper::test::pixelAt;

// The smallest rectangle holding every painted pixel; empty when nothing was painted.
juce::Rectangle<int> paintedBox (const juce::Image& image)
{
    juce::Rectangle<int> box;
    bool any = false;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (alphaAt (image, x, y) > 0)
            {
                const juce::Rectangle<int> one (x, y, 1, 1);
                box = any ? box.getUnion (one) : one;
                any = true;
            }
    return box;
}

TEST (AlgoTiles, EachFaceKindHasItsDrawerByExactKeyInCardOrder)
{
    ASSERT_EQ (faceDrawers.size(), shaper::slot::faceKinds.size());
    for (size_t i = 0; i < faceDrawers.size(); ++i)
    {
        SCOPED_TRACE (shaper::slot::faceKinds[i].key);
        EXPECT_STREQ (faceDrawers[i].key, shaper::slot::faceKinds[i].key);
        EXPECT_EQ (faceDrawerFor (shaper::slot::faceKinds[i].key), &faceDrawers[i]);
        EXPECT_NE (faceDrawers[i].draw, nullptr);
    }
    for (const char* unknown : { "Pad", "RING", "", "pads", " pad" })
    {
        SCOPED_TRACE (unknown);
        EXPECT_EQ (faceDrawerFor (unknown), nullptr);
    }
}

TEST (AlgoTiles, TheDescriptionsExplainEachFace)
{
    const char* expected[] = {
        "X and Y each move one control.\nDrop a control on the pad:\nit lands on the axis that lights up.",
        "Up to 8 algorithms round a circle;\nthe angle blends between neighbours,\nthe radius moves one control.",
        "Algorithms at the corners of a polygon;\nthe position blends them.\nDesigned, not built yet.",
        "Up to 4 x 4 algorithms across X and Y.\nDesigned, not built yet.",
        "Algorithms as circles with a reach;\nnearness sets the amount.\nDesigned, not built yet.",
    };
    for (size_t i = 0; i < faceDrawers.size(); ++i)
        EXPECT_STREQ (faceDrawers[i].description, expected[i]) << faceDrawers[i].key;
}

struct IconCase
{
    const char* key;
    // The marker dot's centre as fractions of the square, from its top-left corner.
    float markerX, markerY;
};

TEST (AlgoTiles, EachIconStaysInItsSquareWithAFullColourMarkerOverFaintOutlines)
{
    // Square (20, 20, 60, 60): centre (50, 50), w = 60.
    const IconCase cases[] = {
        { "pad", 0.5f + 0.15f, 0.5f - 0.04f },
        // Ring: angle 1 rad at radius 0.6 * 0.4 * w.
        { "ring", 0.5f + std::sin (1.0f) * 0.24f, 0.5f - std::cos (1.0f) * 0.24f },
        { "polygon", 0.5f - 0.2f * 0.42f, 0.5f + 0.15f * 0.42f },
        // Grid: inside the square inset 2: 0.55 and 0.4 of 56, from 22.
        { "grid", (2.0f + 0.55f * 56.0f) / 60.0f, (2.0f + 0.4f * 56.0f) / 60.0f },
        { "free", 0.5f + 0.05f * 0.42f, 0.5f - 0.05f * 0.42f },
    };
    const juce::Colour colour (0xff40c0ff);
    const juce::Rectangle<float> square (20.0f, 20.0f, 60.0f, 60.0f);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key);
        const auto* row = faceDrawerFor (c.key);
        ASSERT_NE (row, nullptr);
        auto image = blankImage (100, 100);
        {
            juce::Graphics g (image);
            row->draw (g, square, colour);
        }
        const auto box = paintedBox (image);
        EXPECT_TRUE (square.toNearestIntEdges().expanded (1).contains (box)) << box.toString();
        EXPECT_GT (box.getWidth(), 30);

        const int mx = juce::roundToInt (20.0f + c.markerX * 60.0f);
        const int my = juce::roundToInt (20.0f + c.markerY * 60.0f);
        EXPECT_EQ (pixelAt (image, mx, my), colour.getARGB());

        // Every painted pixel away from the marker is an outline at most 0.55 strong, unless two
        // outline parts overlap (at most two coats: 140 over 140).
        int outlinePixels = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                if (std::hypot (x - mx, y - my) > 8.0 && alphaAt (image, x, y) > 0)
                {
                    ++outlinePixels;
                    EXPECT_LE (alphaAt (image, x, y), 204) << x << ", " << y;
                }
        EXPECT_GT (outlinePixels, 40);
    }
}

TEST (AlgoTiles, AWellIsADarkTileWhoseBorderStrengthensWhenHighlighted)
{
    const juce::Rectangle<float> area (10.0f, 10.0f, 80.0f, 40.0f);
    const juce::Colour border (0xffff0000);
    int edgeAlpha[2] = {};
    for (bool highlighted : { false, true })
    {
        SCOPED_TRACE (highlighted);
        auto image = blankImage (100, 60);
        {
            juce::Graphics g (image);
            paintWellTile (g, area, border, highlighted);
        }
        // Inside: the black well at alpha 0.45.
        EXPECT_EQ (pixelAt (image, 50, 30), 0x73000000u);
        // The inner shadow along the top adds black; the light along the bottom adds white.
        EXPECT_GT (alphaAt (image, 50, 11), 0x73);
        EXPECT_GT (image.getPixelAt (50, 48).getRed(), 0);
        // The left edge: the border colour over the well.
        const auto edge = image.getPixelAt (10, 30);
        EXPECT_GT (edge.getRed(), 100);
        EXPECT_EQ (edge.getGreen(), 0);
        edgeAlpha[highlighted ? 1 : 0] = edge.getAlpha();
        // Nothing outside.
        EXPECT_EQ (alphaAt (image, 8, 30), 0);
        EXPECT_EQ (alphaAt (image, 50, 52), 0);
    }
    EXPECT_GT (edgeAlpha[1], edgeAlpha[0]);
}

TEST (AlgoTiles, ARaisedTileRunsFromLitAboveToDarkBelowAndLiftBrightensTheTop)
{
    const juce::Rectangle<float> area (0.0f, 0.0f, 60.0f, 100.0f);
    const juce::Colour base (0xff604020);
    juce::Colour top[2];
    for (int k = 0; k < 2; ++k)
    {
        auto image = blankImage (60, 100);
        {
            juce::Graphics g (image);
            paintRaisedTile (g, area, base, static_cast<float> (k));
        }
        top[k] = image.getPixelAt (30, 4);
        const auto bottom = image.getPixelAt (30, 95);
        EXPECT_EQ (top[k].getAlpha(), 255);
        EXPECT_GT (top[k].getRed(), base.getRed());
        // The bottom is close to the base darkened by 0.25 (each channel times 0.8).
        EXPECT_NEAR (bottom.getRed(), base.darker (0.25f).getRed(), 6);
        EXPECT_NEAR (bottom.getGreen(), base.darker (0.25f).getGreen(), 6);
        // The highlight line under the top edge is lighter than the fill below it.
        EXPECT_GT (image.getPixelAt (30, 0).getGreen(), image.getPixelAt (30, 3).getGreen() + 5);
        // The shadow line along the bottom edge is darker than the fill above it.
        EXPECT_LT (image.getPixelAt (30, 99).getRed() + 5, image.getPixelAt (30, 96).getRed());
    }
    EXPECT_GT (top[1].getRed(), top[0].getRed());
}

} // namespace
