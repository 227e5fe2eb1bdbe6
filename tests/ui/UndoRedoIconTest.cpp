/*
 * Draws the undo and redo icon of a button into a blank image and reads single pixels back, so
 * size, position, mirroring and opacity are checked without a window. The fixture holds one 46 by
 * 22 button whose component ID picks the icon, and each test changes that button's ID, size or
 * enabled state before calling draw again. An ID that names neither icon has to give the
 * framework's own button text.
 */
#include "ui/UndoRedoIcon.h"

#include "editor/PixelProbe.h"
#include "ui/ZemraLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
using namespace shaper::ui;
using shaper::test::blankImage;

struct IconFixture : ::testing::Test
{
    // Declared before lookAndFeel, which is constructed from it; members initialise in declaration
    // order.
    skin::Palette palette = skin::builtInPalette();
    ZemraLookAndFeel lookAndFeel{ palette };
    juce::TextButton button;

    IconFixture()
    {
        button.setLookAndFeel (&lookAndFeel);
        button.setSize (46, 22);
        button.setComponentID ("ico_undo");
    }
    ~IconFixture() override { button.setLookAndFeel (nullptr); }

    juce::Image draw (bool highlighted = false, bool down = false)
    {
        auto image = blankImage (button.getWidth(), button.getHeight());
        juce::Graphics g (image);
        drawUndoRedoIcon (g, button, highlighted, down, palette);
        return image;
    }
};

TEST_F (IconFixture, GeometryOfA46By22Button)
{
    // A 12 pixel square in the middle of the button: (46 - 12) / 2 = 17 and (22 - 12) / 2 = 5.
    EXPECT_EQ (undoRedoIconBox (46, 22), juce::Rectangle<float> (17, 5, 12, 12));
    EXPECT_EQ (undoRedoIconBox (46, 22).getCentre(), juce::Point<float> (23, 11));
    const auto image = draw (true);
    // The arc of radius 0.36 x 12 = 4.32 around (23, 11): its bottom crosses (23, 15.32), the centre stays empty.
    EXPECT_EQ (image.getPixelAt (23, 15).getAlpha(), 255);
    EXPECT_EQ (image.getPixelAt (22, 11).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (23, 4).getAlpha(), 0);
    // The arrowhead (k = 2.4) sits at the arc's start, 63 degrees right of twelve o'clock.
    const float px = 23 + 4.32f * std::sin (1.0995574f), py = 11 - 4.32f * std::cos (1.0995574f);
    // The start of the arc is near (26.85, 9.04); shifted back into the arrowhead it is (26.05,
    // 8.54), so pixel (26, 8) is read.
    EXPECT_GT (image.getPixelAt ((int) std::floor (px - 0.8f), (int) std::floor (py - 0.5f)).getAlpha(), 0);
}

TEST_F (IconFixture, TooSmallButtonsShowNothing)
{
    for (const auto& size : { juce::Point<int> (13, 22), juce::Point<int> (46, 9), juce::Point<int> (14, 10) })
    {
        button.setSize (size.x, size.y);
        EXPECT_EQ (shaper::test::paintedPixels (draw (true)), 0) << size.toString();
    }
}

TEST_F (IconFixture, RedoIsUndoMirroredAboutTheCentreLine)
{
    const auto undo = draw();
    button.setComponentID ("ico_redo");
    const auto redo = draw();
    int differing = 0;
    for (int y = 0; y < 22; ++y)
        for (int x = 0; x < 46; ++x)
            differing += std::abs (undo.getPixelAt (x, y).getAlpha() - redo.getPixelAt (45 - x, y).getAlpha()) > 8;
    // Column x pairs with 45 - x because the centre line at 23 lies between columns 22 and 23.
    // Alpha may differ by up to 8 to allow for antialiasing.
    EXPECT_EQ (differing, 0);
    // Rules out an icon that ignores the ID, or is symmetric itself, and would pass the mirror
    // check for that reason.
    EXPECT_FALSE (shaper::test::samePixels (undo, redo));
}

TEST_F (IconFixture, OpacityFollowsStateAndDisabledIgnoresTheMouse)
{
    struct Case
    {
        bool enabled, highlighted, down;
        int alpha;
    };
    // The probed pixel is fully covered by the arc, so its alpha is the icon's opacity: 209 is
    // about 0.82 of 255, and 82 about 0.32.
    for (const auto& c :
         { Case{ true, false, false, 209 }, Case{ true, true, false, 255 }, Case{ true, false, true, 255 },
           Case{ false, false, false, 82 }, Case{ false, true, true, 82 } })
    {
        button.setEnabled (c.enabled);
        EXPECT_EQ (draw (c.highlighted, c.down).getPixelAt (23, 15).getAlpha(), c.alpha);
    }
    juce::Component parent;
    parent.addChildComponent (button);
    button.setEnabled (true);
    parent.setEnabled (false);
    EXPECT_EQ (draw (true).getPixelAt (23, 15).getAlpha(), 82) << "a disabled ancestor disables the icon";
    // The button belongs to the fixture and outlives the local parent, so it is detached first.
    parent.removeChildComponent (&button);
}

TEST_F (IconFixture, AnotherIdGetsTheFrameworksText)
{
    button.setButtonText ("Undo");
    for (const char* id : { "", "ico_undo2", "ICO_UNDO" })
    {
        button.setComponentID (id);
        auto expected = blankImage (46, 22);
        {
            juce::Graphics g (expected);
            // The qualified name bypasses the virtual override, which gives the framework's
            // rendering to compare with.
            lookAndFeel.LookAndFeel_V2::drawButtonText (g, button, false, false);
        }
        const auto drawn = draw();
        EXPECT_TRUE (shaper::test::samePixels (drawn, expected)) << id;
        // Two blank images would also match, so some text must really have been painted.
        EXPECT_GT (shaper::test::paintedPixels (drawn), 0) << id;
    }
}

} // namespace
