/*
 * Drives the colour pop-up with hand-made presses and a snapshot, checking its start state, swatch
 * picks, edits in its colour pane, and painting. Picks and pane edits are reported at once through
 * onColourChanged; the last colour is reported once through onFinished, when the content is
 * destroyed. A test therefore keeps the content in an inner scope and looks at the Recorder's
 * finished list after that scope ends. Colours are 32-bit ARGB words, with 0 meaning no colour.
 */
#include "ui/StageColourPopupContent.h"
#include "ui/SliderTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace shaper::test
{
namespace
{
    using Content = ui::StageColourPopupContent;

    // Compares the three colour channels and leaves alpha out. The channels widen to int before
    // the subtraction, so a negative difference is handled by abs.
    bool colourNear (juce::Colour a, juce::Colour b, int tolerance)
    {
        return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance &&
               std::abs (a.getBlue() - b.getBlue()) <= tolerance;
    }

    // How far a pixel is washed towards white.
    int whiteness (juce::Colour c)
    {
        // The smallest channel rises as white is mixed in. Brightness would not show this, since
        // it follows the largest channel, which is already 255 in a blue such as 0xff4a8dff.
        return std::min ({ (int) c.getRed(), (int) c.getGreen(), (int) c.getBlue() });
    }

    // Swatches 3, 5 and 6 are empty. Swatch 2 is half transparent, which shows whether alpha
    // survives a pick.
    const Content::Swatches someSwatches{ 0xffe0574f, 0xff4a8dff, 0x80ff9f43, 0, 0xff54d6a0, 0, 0, 0xffff6fb5 };

    struct Recorder
    {
        std::vector<std::uint32_t> changes;
        std::vector<std::uint32_t> finished;

        // The callbacks keep a pointer to this recorder, and one of them runs while the content is
        // being destroyed, so the recorder must be declared before the content.
        void attach (Content& content)
        {
            content.onColourChanged = [this] (std::uint32_t c) { changes.push_back (c); };
            content.onFinished = [this] (std::uint32_t c) { finished.push_back (c); };
        }
    };

    TEST (StageColourPopupContent, StartsAtTheCurrentColourOrTheFallbackAndPlacesThePane)
    {
        struct Row
        {
            std::uint32_t current;
            std::uint32_t paneShows;
        };
        // The first row has no colour of its own: the pane shows the fallback while getColour
        // still says 0. The last row checks that a low alpha is kept.
        const Row rows[]{ { 0, 0xff3cc8c8 }, { 0xffb478ff, 0xffb478ff }, { 0x40ff0000, 0x40ff0000 } };
        for (const auto& row : rows)
        {
            SCOPED_TRACE (row.current);
            Content content (row.current, 0xff3cc8c8, someSwatches);
            EXPECT_EQ (content.getWidth(), 224);
            EXPECT_EQ (content.getHeight(), 214);
            EXPECT_EQ (content.getPane().getBounds(), juce::Rectangle<int> (0, 8, 224, 158));
            EXPECT_TRUE (content.getPane().isVisible());
            EXPECT_EQ (content.getPane().getParentComponent(), &content);
            EXPECT_EQ (content.getPane().defaultColour, 0xff3cc8c8u);
            EXPECT_EQ (content.getPane().getColour(), row.paneShows);
            EXPECT_EQ (content.getColour(), row.current) << "no colour of its own stays 0 until a pick";
            EXPECT_FALSE (content.isChanged());
        }
    }

    TEST (StageColourPopupContent, APressPicksTheSwatchUnderItAndNothingElse)
    {
        struct Row
        {
            juce::Point<float> at;
            int swatch; // -1: nothing chosen
        };
        // The points fit squares of 22 px placed every 26 px from (8, 184). Swatch 0 takes x from
        // 8 to 29 and y from 184 to 205, x 30 to 33 is a gap, and swatch 1 starts at 34. Swatch 7
        // starts at 8 + 7 * 26 = 190.
        const Row rows[]{
            { { 8.0f, 184.0f }, 0 },   { { 29.0f, 205.0f }, 0 },   { { 30.0f, 190.0f }, -1 },
            { { 34.0f, 190.0f }, 1 },  { { 60.0f, 184.0f }, 2 },   { { 90.0f, 195.0f }, -1 }, // empty
            { { 8.0f, 206.0f }, -1 },  { { 8.0f, 183.0f }, -1 },   { { 7.0f, 190.0f }, -1 },
            { { 190.0f, 200.0f }, 7 }, { { 215.0f, 190.0f }, -1 }, { { 112.0f, 190.0f }, 4 },
        };
        for (const auto& row : rows)
        {
            SCOPED_TRACE (testing::Message() << row.at.x << ", " << row.at.y);
            Recorder recorder;
            std::uint32_t paneBefore = 0;
            {
                // Lives in its own scope so that the check after it sees what destruction reports.
                Content content (0, 0xff3cc8c8, someSwatches);
                recorder.attach (content);
                paneBefore = content.getPane().getColour();
                MouseScript press{ content, row.at, leftButton };
                content.mouseDown (press.press());
                if (row.swatch < 0)
                {
                    EXPECT_TRUE (recorder.changes.empty());
                    EXPECT_FALSE (content.isChanged());
                    EXPECT_EQ (content.getPane().getColour(), paneBefore);
                    EXPECT_EQ (content.getColour(), 0u);
                    // Leaves the scope and the row together, so the finished check below runs for
                    // rows with a pick.
                    continue;
                }
                const auto word = someSwatches[(size_t) row.swatch];
                EXPECT_EQ (recorder.changes, std::vector<std::uint32_t>{ word });
                EXPECT_EQ (content.getColour(), word);
                EXPECT_EQ (content.getPane().getColour(), word) << "the pane shows the pick, alpha and all";
                EXPECT_TRUE (recorder.finished.empty());
            }
            EXPECT_EQ (recorder.finished, std::vector<std::uint32_t>{ someSwatches[(size_t) row.swatch] })
                << "the last colour is reported once, when the pop-up goes";
        }
    }

    TEST (StageColourPopupContent, SelectSwatchIgnoresEmptyAndOutOfRangeIndices)
    {
        Recorder recorder;
        {
            Content content (0xffe0574f, 0xff3cc8c8, someSwatches);
            recorder.attach (content);
            // Below range, empty, empty, one past the last, and far past: none may report or mark
            // a change.
            for (int index : { -1, 3, 5, 8, 100 })
                content.selectSwatch (index);
            EXPECT_TRUE (recorder.changes.empty());
            EXPECT_FALSE (content.isChanged());
        }
        EXPECT_TRUE (recorder.finished.empty()) << "closing without a change reports nothing";

        {
            Content content (0, 0xff3cc8c8, someSwatches);
            recorder.attach (content);
            content.selectSwatch (1);
            // A second pick replaces the first: both appear as changes, but just the later one is
            // reported at the end.
            content.selectSwatch (2);
        }
        // The extra parentheses keep the macro from splitting its arguments at the comma inside
        // the braces.
        EXPECT_EQ (recorder.changes, (std::vector<std::uint32_t>{ 0xff4a8dff, 0x80ff9f43 }));
        EXPECT_EQ (recorder.finished, std::vector<std::uint32_t>{ 0x80ff9f43 });
    }

    TEST (StageColourPopupContent, ThePanesOwnEditsReachTheOwner)
    {
        Recorder recorder;
        std::uint32_t picked = 0;
        {
            Content content (0, 0xff3cc8c8, someSwatches);
            recorder.attach (content);
            auto& pane = content.getPane();
            // A press in the pane's hue disc is a user edit of the pane.
            const auto field = pane.fieldArea().toFloat();
            // At 0.8 of the width and half the height, the point sits to the right of the disc's
            // centre. The event is made for the pane, so the coordinates are the pane's own, not
            // the pop-up's.
            MouseScript press{ pane, { field.getX() + field.getWidth() * 0.8f, field.getCentreY() }, leftButton };
            pane.mouseDown (press.press());
            ASSERT_EQ (recorder.changes.size(), 1u);
            // Copied out of the scope because the pane is gone when the finished list is checked.
            picked = recorder.changes.front();
            EXPECT_EQ (picked, pane.getColour());
            EXPECT_NE (picked, 0xff3cc8c8u);
            EXPECT_EQ (content.getColour(), picked);
            EXPECT_TRUE (content.isChanged());
        }
        EXPECT_EQ (recorder.finished, std::vector<std::uint32_t>{ picked });
    }

    TEST (StageColourPopupContent, PaintsTheSwatchesWithTheCurrentOneRingedBrighter)
    {
        Content content (0xff4a8dff, 0xff3cc8c8, someSwatches);
        // At scale 1 one image pixel is one component pixel, so swatch rectangles can be used
        // directly to look up pixels.
        const auto image = content.createComponentSnapshot (content.getLocalBounds(), true, 1.0f);
        const auto at = [&image] (int x, int y) { return image.getPixelAt (x, y); };

        // These are the opaque swatches. Swatch 2 would mix with the ground behind it and not
        // match its own word.
        for (int i : { 0, 1, 4, 7 })
        {
            SCOPED_TRACE (i);
            const auto square = Content::swatchArea (i);
            EXPECT_TRUE (
                colourNear (at (square.getCentreX(), square.getCentreY()), juce::Colour (someSwatches[(size_t) i]), 2));
        }
        // An empty swatch is only an outline: its middle is the ground.
        const auto empty = Content::swatchArea (3);
        EXPECT_TRUE (colourNear (at (empty.getCentreX(), empty.getCentreY()), juce::Colour (0xff14161a), 2));
        EXPECT_GT (at (empty.getX(), empty.getCentreY()).getBrightness(), juce::Colour (0xff14161a).getBrightness());

        // Swatch 1 holds the current colour: its outline is brighter than swatch 0's.
        const auto current = Content::swatchArea (1);
        const auto other = Content::swatchArea (0);
        // Taken at the middle of the left edge of each square. The margin of 40 asks for a clear
        // difference, not a rounding one.
        EXPECT_GT (whiteness (at (current.getX(), current.getCentreY())),
                   whiteness (at (other.getX(), other.getCentreY())) + 40);
        // Below the swatches and between them lies the ground.
        EXPECT_TRUE (colourNear (at (31, 195), juce::Colour (0xff14161a), 2));
        // y 210 is below the row of squares, whose last line is 205; x 31 above falls in the gap
        // between swatches 0 and 1.
        EXPECT_TRUE (colourNear (at (100, 210), juce::Colour (0xff14161a), 2));
    }
} // namespace
} // namespace shaper::test
