/*
 * Checks the drawing helpers, some by the values they return and others by painting into a small
 * blank image and reading single pixels back. Each graphics context is closed at the end of its
 * own block before the pixels are read.
 */
#include "editor/DrawingRoutines.h"

#include "editor/PixelProbe.h"

#include <gtest/gtest.h>

namespace
{
using namespace shaper::ui;
using shaper::test::blankImage;

TEST (SamplePath, FewerThanTwoSamplesGiveAnEmptyPathAndTwoSpanTheArea)
{
    const float samples[] = { 1.0f, -1.0f, 0.0f };
    juce::Path path;
    // The path starts out filled, so an empty result shows that too few samples, or none at all,
    // clear what was there.
    path.addRectangle (0, 0, 5, 5);
    EXPECT_TRUE (samplePath (path, samples, 1, { 0, 0, 100, 50 }).isEmpty());
    EXPECT_TRUE (samplePath (path, nullptr, 3, { 0, 0, 100, 50 }).isEmpty());
    samplePath (path, samples, 3, { 10, 20, 100, 50 });
    const auto bounds = path.getBounds();
    EXPECT_FLOAT_EQ (bounds.getX(), 10.0f);
    EXPECT_FLOAT_EQ (bounds.getRight(), 110.0f);
    EXPECT_FLOAT_EQ (bounds.getY(), 20.0f);      // 1 at the top edge
    EXPECT_FLOAT_EQ (bounds.getBottom(), 70.0f); // -1 at the bottom
}

TEST (ClipGlowLevel, MapsTheOverAmountBetweenTheFlashBounds)
{
    struct Case
    {
        float overDb, flash, expected;
    };
    // Starting from 0.2, 12 dB over adds 0.125 and a full flash adds 0.1. A negative amount counts
    // as zero, and huge input stops at 0.6.
    for (const auto& c : { Case{ 0, 0, 0.2f }, Case{ 12, 0, 0.325f }, Case{ -5, 0, 0.2f }, Case{ 0, 1, 0.3f },
                           Case{ 1.0e6f, 2.0f, 0.6f } })
        EXPECT_NEAR (clipGlowLevel (c.overDb, c.flash), c.expected, 1e-5f) << c.overDb << " " << c.flash;
}

TEST (StrokeGlowPath, CoreAndHighlightAlphaFollowTheLevel)
{
    auto image = blankImage (40, 40);
    juce::Path line;
    // At 20.5 the line runs through the middle of pixel row 20, so a stroke of 11 px spans 15 to
    // 26 and covers row 16 completely.
    line.startNewSubPath (0, 20.5f);
    line.lineTo (40, 20.5f);
    {
        juce::Graphics g (image);
        strokeGlowPath (g, line, juce::Colour (0xffff0000), juce::Colour (0xff00ff00), juce::Colour (0xff0000ff), 1.0f,
                        5.0f, true, 1.0f);
    }
    // Without glow only the core (3 px) and the highlight (1.4 px) are drawn.
    EXPECT_GT (image.getPixelAt (20, 20).getBlue(), 200);
    EXPECT_LT (image.getPixelAt (20, 20).getGreen(), 30);
    EXPECT_EQ (image.getPixelAt (20, 18).getGreen(), 255); // the core, outside the highlight
    EXPECT_EQ (image.getPixelAt (20, 14).getAlpha(), 0);
    auto glowing = blankImage (40, 40);
    {
        juce::Graphics g (glowing);
        strokeGlowPath (g, line, juce::Colour (0xffff0000), juce::Colour (0xff00ff00), juce::Colour (0xff0000ff), 1.0f,
                        3.0f, false, 1.0f);
    }
    // 0.09 * 255 is 22.95, hence 23, with one step of tolerance for rounding.
    EXPECT_NEAR (glowing.getPixelAt (20, 16).getAlpha(), 23, 1); // only the 11 px glow, at 0.09
    EXPECT_EQ (glowing.getPixelAt (20, 16).getRed(), 255);
    // 0.5 * 255 is 127.5 and rounds up to 128; a negative alpha stops at 0.
    EXPECT_EQ (withAlphaRounded (juce::Colours::red, 0.5f).getAlpha(), 128);
    EXPECT_EQ (withAlphaRounded (juce::Colours::red, -1.0f).getAlpha(), 0);
}

TEST (DrawSlash, RunsFromBottomLeftToTopRightAtAlpha0x38)
{
    auto image = blankImage (20, 20);
    {
        juce::Graphics g (image);
        drawSlash (g, { 0, 0, 20, 20 }, juce::Colours::white);
    }
    EXPECT_GT (image.getPixelAt (10, 10).getAlpha(), 0);
    // An upper limit and not an exact value, since smoothing at the line's edges can lower the
    // alpha.
    EXPECT_LE (image.getPixelAt (10, 10).getAlpha(), 0x38);
    // This point lies on the opposite diagonal, so a slash drawn the wrong way would paint it.
    EXPECT_EQ (image.getPixelAt (3, 3).getAlpha(), 0);
}

} // namespace
