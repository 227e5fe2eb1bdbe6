/*
 * Checks the segmented level meter and the tinted wordmark by drawing them into blank images and
 * looking at single pixels or a whole column.
 */
#include "editor/EditorArt.h"

#include "editor/PixelProbe.h"

#include <gtest/gtest.h>

namespace
{
using namespace shaper::ui;
using shaper::test::blankImage;
using shaper::test::pixelAt;

// Counts the separate painted stretches in one column, from the top down. Only the step from bare
// to painted adds one: painted, painted, bare, painted gives 2. Segments that touched would count
// as one.
int segmentRuns (const juce::Image& image, int x)
{
    int runs = 0;
    bool inside = false;
    for (int y = 0; y < image.getHeight(); ++y)
    {
        const bool painted = image.getPixelAt (x, y).getAlpha() > 0;
        runs += painted && !inside ? 1 : 0;
        inside = painted;
    }
    return runs;
}

TEST (PaintSegmentMeter, SegmentCountFollowsTheLevel)
{
    struct Case
    {
        float level;
        int segments;
    };
    // Of 20 segments, 0.5 lights 10, and a level above 1 stops at 20. A tiny 0.002 still lights
    // one, while 0.001, negative levels and NaN light none.
    for (const auto& c : { Case{ 0.5f, 10 }, Case{ 1.0f, 20 }, Case{ 7.0f, 20 }, Case{ 0.002f, 1 }, Case{ 0.001f, 0 },
                           Case{ -1.0f, 0 }, Case{ std::nanf (""), 0 } })
    {
        auto image = blankImage (20, 120);
        {
            juce::Graphics g (image);
            paintSegmentMeter (g, { 0, 5, 20, 110 }, c.level, juce::Colour (0xff204080), 0.5f, false);
        }
        EXPECT_EQ (segmentRuns (image, 10), c.segments) << c.level;
        // Half of 20 px, centred, covers 5 to 15, so column 2 stays bare.
        EXPECT_EQ (image.getPixelAt (2, 110).getAlpha(), 0) << "half the width, centred";
    }
    auto image = blankImage (20, 120);
    {
        juce::Graphics g (image);
        paintSegmentMeter (g, { 0, 0, 20, 110 }, 0.5f, juce::Colour (0xff204080), 1.0f, true);
    }
    EXPECT_EQ (pixelAt (image, 10, 1), 0xff204080u);      // the first segment, from the top, in the base colour
    // 110 px over 20 segments is 5.5 px each, so the tenth starts at 49.5 and row 51 lies in it.
    EXPECT_GT (image.getPixelAt (10, 51).getRed(), 0x40); // the tenth segment, lightened toward white
}

TEST (BuiltInWordmark, DefaultIsTheOrangeLetteringAndTintsAreOpaque)
{
    const auto* wordmark = defaultWordmark();
    ASSERT_NE (wordmark, nullptr);
    // Asking for the default colour returns the very same drawable, not a recoloured copy.
    EXPECT_EQ (tintedWordmark (juce::Colour (0xfffda856)), wordmark);
    const auto bounds = wordmark->getDrawableBounds();
    EXPECT_NEAR (bounds.getWidth() / bounds.getHeight(), 10.3f, 0.2f);

    struct Case
    {
        juce::uint32 tint, expected;
    };
    // The second tint is half transparent, yet its colour must come out with full alpha.
    for (const auto& c :
         { Case{ 0xfffda856, 0xfffda856 }, Case{ 0x80112233, 0xff112233 }, Case{ 0xff00ff00, 0xff00ff00 } })
    {
        const auto* drawable = tintedWordmark (juce::Colour (c.tint));
        ASSERT_NE (drawable, nullptr);
        auto image = blankImage (1030, 100);
        {
            juce::Graphics g (image);
            drawable->draw (g, 1.0f);
        }
        EXPECT_EQ (pixelAt (image, 946, 50), c.expected) << std::hex << c.tint; // the stem of the L
        EXPECT_EQ (image.getPixelAt (990, 40).getAlpha(), 0);                   // beside it
    }
    EXPECT_TRUE (wordmarkDocument().contains ("#FEFDF1"));
}

} // namespace
