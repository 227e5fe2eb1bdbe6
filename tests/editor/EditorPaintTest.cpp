/*
 * Renders the editor into images and reads single pixels back, to pin which component fills which
 * part of the window. One test snapshots the editor together with its children while nothing is
 * baked. The other calls the editor's own paint alone, so that what it leaves to its children
 * keeps a marker colour.
 */
#include "editor/EditorFixture.h"

namespace shaper::test
{
namespace
{
    using EditorPaint = EditorFixture;

    constexpr juce::uint32 chromeBackground = 0xff080807;

    TEST_F (EditorPaint, BeforeABakeEverythingOutsideTheWidgetsIsTheChromeBackground)
    {
        auto& shown = open();
        // The content is 911 wide and starts at x 455, so a window of 1822 leaves bars of 455 and
        // 456 pixels beside it.
        shown.setSize (1822, 944);
        ASSERT_EQ (shown.getMainLookAndFeel().palette().bg.getARGB(), chromeBackground);
        const auto image = shown.createComponentSnapshot (shown.getLocalBounds(), true, 1.0f);
        ASSERT_EQ (image.getWidth(), 1822);

        // The curve editor draws its own ground over the chrome background.
        const juce::Point<int> content (455, 0);
        EXPECT_NE (image.getPixelAt (400 + content.x, 500).getARGB(), chromeBackground);

        // The docked control and a warp pad fill their ground with the XY controls' background.
        const auto xyGround = zemra::DualXYControl::defaultPalette().background.getARGB();
        ASSERT_NE (xyGround, chromeBackground);
        for (const auto& design : { juce::Point<int> (60, 700), juce::Point<int> (250, 860) })
        {
            const auto at = design + content;
            EXPECT_EQ (image.getPixelAt (at.x, at.y).getARGB(), xyGround) << design.toString();
        }
        for (const auto& at : { juce::Point<int> (0, 0), juce::Point<int> (454, 943), juce::Point<int> (1821, 500) })
            EXPECT_EQ (image.getPixelAt (at.x, at.y).getARGB(), chromeBackground) << at.toString();

        // The widgets draw something of their own.
        int differing = 0;
        // Every third pixel both ways gives 315 rows of 304 samples, 95760 in all, of which more
        // than 500 must differ.
        for (int y = 0; y < image.getHeight(); y += 3)
            for (int x = 455; x < 455 + 911; x += 3)
                differing += image.getPixelAt (x, y).getARGB() != chromeBackground ? 1 : 0;
        EXPECT_GT (differing, 500);
    }

    TEST_F (EditorPaint, WithABakedBackgroundOnlyTheBarsAreFilled)
    {
        auto& shown = open();
        shown.setSize (1822, 944);
        shown.getSkinBackground().setBakedBackgroundForTesting (juce::Image (juce::Image::ARGB, 911, 944, true));
        constexpr juce::uint32 sentinel = 0xff123456;

        auto paintEditorOnly = [&shown]
        {
            juce::Image image (juce::Image::ARGB, 1822, 944, false);
            // The image is created uncleared, so this fill both defines its contents and marks the
            // pixels that paint never touches.
            image.clear (image.getBounds(), juce::Colour (sentinel));
            juce::Graphics g (image);
            shown.paint (g);
            return image;
        };

        auto opaque = paintEditorOnly();
        EXPECT_EQ (opaque.getPixelAt (100, 100).getARGB(), chromeBackground);
        EXPECT_EQ (opaque.getPixelAt (455, 100).getARGB(), chromeBackground) << "one pixel into the content's edge";
        EXPECT_EQ (opaque.getPixelAt (456, 100).getARGB(), sentinel) << "the content paints itself";
        EXPECT_EQ (opaque.getPixelAt (900, 500).getARGB(), sentinel);

        auto palette = shown.getMainLookAndFeel().palette();
        palette.bg = juce::Colour (0x80102030);
        shown.getMainLookAndFeel().setPalette (palette);
        auto translucent = paintEditorOnly();
        EXPECT_NE (translucent.getPixelAt (900, 500).getARGB(), sentinel) << "a translucent background fills all";
        // Both pixels start from the same sentinel, so they match only if the bars and the content
        // were blended the same number of times.
        EXPECT_EQ (translucent.getPixelAt (900, 500), translucent.getPixelAt (100, 100));
    }

} // namespace
} // namespace shaper::test
