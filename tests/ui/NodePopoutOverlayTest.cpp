/*
 * Drives a NodePopoutOverlay with pointer, key and open calls and checks what it reports and
 * paints. The fixture records its callbacks, mostly into one ordered log, so a test can require
 * that an edit begins, reports its values, ends and only then closes. Placement is a ring phase
 * with two weights, set by dragging a handle on a ring around the node; the band type is set by
 * pressing a cell in the panel. Separate tests cover the text, snapping and cell lookup functions,
 * and the last group inspects rendered pixels.
 */
#include "ui/NodePopoutOverlay.h"

#include "editor/PixelProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace eqkit::view
{
namespace
{
    using shaper::test::blankImage;

    // A pop-out over an 800 x 600 area, open on a node at (300, 200) whose dot is 16 px wide, with
    // every callback recorded.
    class NodePopoutOverlayTest : public ::testing::Test
    {
    protected:
        // The edit, placement, type and close callbacks share one log because the tests check
        // their order. Passed-on and right clicks go into their own lists and never appear in it.
        // Edits are logged by number: 0 for placement and 1 for type.
        void SetUp() override
        {
            popout.setBounds (0, 0, 800, 600);
            popout.onEditBegin = [this] (PopoutEdit kind) { log.add ("begin " + juce::String ((int) kind)); };
            popout.onEditEnd = [this] (PopoutEdit kind) { log.add ("end " + juce::String ((int) kind)); };
            popout.onPlacementChanged = [this] (float phase, float a, float b)
            {
                log.add ("placement");
                placements.push_back ({ phase, a, b });
            };
            popout.onTypeChosen = [this] (const eqkit::BandParams& band)
            {
                log.add ("type " + juce::String (band.type));
                chosen = band;
            };
            popout.onClosed = [this] { log.add ("closed"); };
            popout.onPassThrough = [this] (juce::Point<float> p) { passedOn.push_back (p); };
            popout.onRightClick = [this] (juce::Point<float> p) { rightClicks.push_back (p); };
        }

        // Returns what open() returns, so tests can assert on it; the later steps mean nothing on
        // a popout that refused to open.
        bool openOn (float ringPhase, float a, float b)
        {
            eqkit::BandParams band;
            band.ringphi = ringPhase;
            band.linka = a;
            band.linkb = b;
            band.gain = 12.0f;
            return popout.open (2, centre, 8.0f, band);
        }

        /** The point at a direction in degrees of ring phase and an amount of the ring radius. */
        juce::Point<float> onRing (float degrees, float amount) const
        {
            const float turns = ringFraction (degrees);
            // The ring radius for a dot radius of 8, which the first drag test confirms through
            // baseRadius(). If the ring size changes, this has to follow or presses will miss the
            // handle.
            const float r = 48.0f * amount;
            // Zero turns points straight up and the angle grows clockwise, as y grows downwards: a
            // quarter turn gives a sine of 1 and lands 48 * amount to the right of the centre.
            return { centre.x + r * std::sin (6.2831853f * turns), centre.y - r * std::cos (6.2831853f * turns) };
        }

        // Paints straight into a blank image of the popout's size, so pixel and popout coordinates
        // agree.
        juce::Image render()
        {
            auto image = blankImage (800, 600);
            juce::Graphics g (image);
            popout.paint (g);
            return image;
        }

        juce::Point<float> centre{ 300.0f, 200.0f };
        NodePopoutOverlay popout;
        juce::StringArray log;
        std::vector<std::array<float, 3>> placements;
        std::vector<juce::Point<float>> passedOn, rightClicks;
        eqkit::BandParams chosen;
    };

    TEST_F (NodePopoutOverlayTest, ADragWithoutShiftEndsOnADirectionAndClosesAsOneEdit)
    {
        ASSERT_TRUE (openOn (90.0f, 1.0f, 0.16f));
        EXPECT_FLOAT_EQ (popout.ring().baseRadius(), 48.0f);
        // The handle sits at 1 minus the smaller weight: 1 - 0.16 = 0.84 of the radius.
        popout.pressAt (onRing (90.0f, 0.84f), false, false);
        popout.pointerMoved (onRing (150.0f, 0.6f), false);
        popout.pointerMoved (onRing (200.0f, 0.3f), false);
        popout.releaseAt (onRing (200.0f, 0.3f));

        const auto& band = popout.band();
        // The drag ends at 200 degrees, and without shift it settles on the nearest direction,
        // 180.
        EXPECT_FLOAT_EQ (band.ringphi, 180.0f);
        EXPECT_FLOAT_EQ (band.linka, 1.0f);
        // Either end is accepted; the point is that no value in between survives the snap.
        EXPECT_TRUE (band.linkb == 0.0f || band.linkb == 1.0f);
        EXPECT_FALSE (popout.isOpen());
        EXPECT_EQ (log.indexOf ("begin 0"), 0);
        // The number of placement reports during a drag is not fixed, so they are removed from the
        // log. What remains must be exactly one begin, one end and the close.
        EXPECT_EQ (log.joinIntoString (",").replace ("placement,", "").replace (",placement", ""),
                   "begin 0,end 0,closed");
    }

    TEST_F (NodePopoutOverlayTest, AStillShiftClickOnTheHandleSendsNothingAndCloses)
    {
        ASSERT_TRUE (openOn (90.0f, 1.0f, 0.16f));
        const auto handle = onRing (90.0f, 0.84f);
        // The second argument is the shift key, which turns snapping off. With no movement the
        // value is unchanged, so no edit may be opened.
        popout.pressAt (handle, true, false);
        popout.releaseAt (handle);
        EXPECT_EQ (log.joinIntoString (","), "closed");
        EXPECT_FALSE (popout.isOpen());
    }

    TEST_F (NodePopoutOverlayTest, AStillClickWithoutShiftSnapsTheAmountAsOneEdit)
    {
        ASSERT_TRUE (openOn (90.0f, 1.0f, 0.16f));
        const auto handle = onRing (90.0f, 0.84f);
        popout.pressAt (handle, false, false);
        popout.releaseAt (handle);
        // Even without movement the snap changes the value: an amount of 0.84 becomes 1, so the
        // second weight goes from 0.16 to 0. That change has to be wrapped in its own begin and
        // end.
        EXPECT_EQ (log.joinIntoString (","), "begin 0,placement,end 0,closed");
        ASSERT_EQ (placements.size(), 1u);
        EXPECT_FLOAT_EQ (placements[0][0], 90.0f);
        EXPECT_FLOAT_EQ (placements[0][1], 1.0f);
        EXPECT_FLOAT_EQ (placements[0][2], 0.0f);
    }

    TEST_F (NodePopoutOverlayTest, EscapeMidDragRestoresReportsAndCloses)
    {
        ASSERT_TRUE (openOn (90.0f, 1.0f, 0.16f));
        popout.pressAt (onRing (90.0f, 0.84f), false, false);
        popout.pointerMoved (onRing (250.0f, 0.2f), false);
        // Cancelling sends the opening values as a last placement before the edit ends, so a
        // listener that followed the drag is put back as well.
        ASSERT_TRUE (popout.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
        // Calling back() on an empty vector is undefined, so the test stops here if nothing was
        // reported.
        ASSERT_FALSE (placements.empty());
        const auto last = placements.back();
        EXPECT_FLOAT_EQ (last[0], 90.0f);
        EXPECT_FLOAT_EQ (last[1], 1.0f);
        EXPECT_FLOAT_EQ (last[2], 0.16f);
        EXPECT_TRUE (log.joinIntoString (",").endsWith ("placement,end 0,closed"));
        EXPECT_FALSE (popout.isOpen());
        // Once closed, the popout leaves Escape unhandled so that others can use it.
        EXPECT_FALSE (popout.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    }

    TEST_F (NodePopoutOverlayTest, ATypeCellReportsOneTypeEditAndStaysOpen)
    {
        ASSERT_TRUE (openOn (0.0f, 1.0f, 1.0f));
        const auto panel = popout.panelBounds();
        // Vowel Bell is the last cell: column 0, row 6.
        popout.pressAt ({ panel.getX() + 20.0f, panel.getY() + 30.0f + 6 * 48.0f + 10.0f }, false, false);
        // The press alone makes the whole edit; no release is sent. It lands 30 + 288 + 10 = 328
        // below the panel's top, and with rows starting at 28 that is (328 - 28) / 48 = 6.25, so
        // row 6. The reported type is 15 though the cell index is 12, so the two numberings must
        // not be mixed.
        EXPECT_EQ (log.joinIntoString (","), "begin 1,type 15,end 1");
        EXPECT_FLOAT_EQ (chosen.aux1, 0.5f);
        EXPECT_FLOAT_EQ (chosen.aux2, 0.5f);
        EXPECT_FLOAT_EQ (chosen.aux3, 0.5f);
        EXPECT_TRUE (popout.isOpen());
    }

    TEST_F (NodePopoutOverlayTest, OutsideAndRightClicksCloseAndAreHandedOn)
    {
        ASSERT_TRUE (openOn (0.0f, 1.0f, 1.0f));
        // The far corner is outside both the ring and the panel. The press closes the popout and
        // is passed on with its position unchanged.
        popout.pressAt ({ 790.0f, 10.0f }, false, false);
        EXPECT_FALSE (popout.isOpen());
        ASSERT_EQ (passedOn.size(), 1u);
        EXPECT_EQ (passedOn[0], juce::Point<float> (790.0f, 10.0f));

        ASSERT_TRUE (openOn (0.0f, 1.0f, 1.0f));
        // A right click closes even on the node itself and goes to onRightClick alone: the list of
        // passed-on points still holds only the earlier one.
        popout.pressAt ({ 300.0f, 200.0f }, false, true);
        EXPECT_FALSE (popout.isOpen());
        ASSERT_EQ (rightClicks.size(), 1u);
        EXPECT_TRUE (passedOn.size() == 1u);
    }

    TEST_F (NodePopoutOverlayTest, BadOpenRequestsAreRefused)
    {
        eqkit::BandParams band;
        // A position that is not a number, a zero dot radius and the index 65535 are each refused,
        // and the popout stays closed.
        EXPECT_FALSE (popout.open (1, { std::nanf (""), 0.0f }, 8.0f, band));
        EXPECT_FALSE (popout.open (1, centre, 0.0f, band));
        EXPECT_FALSE (popout.open (65535, centre, 8.0f, band));
        EXPECT_FALSE (popout.isOpen());
        // A closed popout must not take the mouse from what lies beneath. An open one takes it
        // even far from the ring and panel, which lets it notice outside clicks.
        EXPECT_FALSE (popout.hitTest (10, 10));
        ASSERT_TRUE (popout.open (1, centre, 8.0f, band));
        EXPECT_TRUE (popout.hitTest (10, 10));
    }

    TEST (NodePopoutTexts, PlacementText)
    {
        struct Case
        {
            float phase, a, b;
            const char* text;
        };
        // At 135 degrees the phase is halfway from Mid at 90 to Right at 180, hence 50%, and the
        // amount is 1 - 0.25 = 75%. An exact direction drops the first figure and a full amount
        // the second. Equal weights override the phase: both 0 reads Off, both 1 reads Stereo.
        for (const auto& c : { Case{ 0.0f, 0.0f, 0.0f, "Off" }, Case{ 90.0f, 1.0f, 0.0f, "Mid" },
                               Case{ 90.0f, 0.0f, 1.0f, "Side" }, Case{ 135.0f, 1.0f, 0.25f, "Mid-Right 50% @ 75%" },
                               Case{ 200.0f, 1.0f, 1.0f, "Stereo" }, Case{ 180.0f, 1.0f, 0.5f, "Right @ 50%" } })
        {
            EXPECT_EQ (placementText (c.phase, c.a, c.b), juce::String (c.text)) << c.text;
        }
    }

    TEST (NodePopoutTexts, SnapsAndCells)
    {
        // A second argument of 0 snaps and 1 leaves the value as it is. Amounts go to the nearer
        // end, so 0.84 becomes 1 and 0.49 becomes 0.
        EXPECT_FLOAT_EQ (snapPlacementAmount (0.84f, 0), 1.0f);
        EXPECT_FLOAT_EQ (snapPlacementAmount (0.49f, 0), 0.0f);
        EXPECT_FLOAT_EQ (snapPlacementAmount (0.84f, 1), 0.84f);
        EXPECT_FLOAT_EQ (snapPlacementAngle (0.3f, 0), ringFraction (180.0f));
        EXPECT_FLOAT_EQ (snapPlacementAngle (0.3f, 1), 0.3f);
        // Cells count across two columns, then down: row 6, column 0 is 6 * 2 = 12. The place to
        // its right would be 13, which does not exist and gives -1, as do the left margin and a
        // NaN.
        EXPECT_EQ (typeCellAt (5.0f, 30.0f), -1);
        EXPECT_EQ (typeCellAt (160.0f, 30.0f), 1);
        EXPECT_EQ (typeCellAt (10.0f, 28.0f + 6 * 48.0f), 12);
        EXPECT_EQ (typeCellAt (160.0f, 28.0f + 6 * 48.0f), -1);
        EXPECT_EQ (typeCellAt (std::nanf (""), 40.0f), -1);
    }

    //==============================================================================
    // Painting

    bool anyPixel (const juce::Image& image, juce::Rectangle<int> box, std::function<bool (juce::Colour)> test)
    {
        // Right and bottom edges are excluded. An empty box returns false, so an expected false
        // proves something only if the box covers pixels.
        for (int y = box.getY(); y < box.getBottom(); ++y)
            for (int x = box.getX(); x < box.getRight(); ++x)
                if (test (image.getPixelAt (x, y)))
                    return true;
        return false;
    }

    // The inside of the 18 px box of a direction letter around a node with a 48 px ring, kept clear
    // of the ring's own outline.
    juce::Rectangle<int> letterBox (juce::Point<float> c, int row)
    {
        const auto& d = placementDirections[(size_t) row];
        // A letter's centre lies 48 * 0.78 = 37.44 pixels from the node per unit of its label
        // direction. Taking off 9 centres the 18 pixel box, and the 3 pixel trim leaves 12 x 12.
        return juce::Rectangle<int> (juce::roundToInt (c.x + d.labelX * 48.0f * 0.78f - 9.0f),
                                     juce::roundToInt (c.y + d.labelY * 48.0f * 0.78f - 9.0f), 18, 18)
            .reduced (3);
    }

    bool bright (juce::Colour c)
    {
        // Red above 184 separates a lit letter from an unlit one.
        return c.getAlpha() > 0 && c.getRed() > 0xb8;
    }

    TEST_F (NodePopoutOverlayTest, AClosedPopoutPaintsNothing)
    {
        EXPECT_EQ (shaper::test::paintedPixels (render()), 0);
        ASSERT_TRUE (openOn (0.0f, 1.0f, 1.0f));
        EXPECT_GT (shaper::test::paintedPixels (render()), 0);
    }

    TEST_F (NodePopoutOverlayTest, ThePanelFillAndTheLitLetter)
    {
        ASSERT_TRUE (openOn (135.0f, 1.0f, 0.0f));
        const auto image = render();
        const auto panel = popout.panelBounds();
        // Three pixels in from the left edge lies in the margin beside the cells, so only the
        // panel's fill is sampled.
        const auto fill = image.getPixelAt ((int) panel.getX() + 3, (int) panel.getCentreY());
        EXPECT_EQ (fill.getAlpha(), 0xF7);
        // The image stores premultiplied colour, so reading back a translucent pixel can be off by
        // one.
        EXPECT_NEAR (fill.getRed(), 0x13, 1);
        EXPECT_NEAR (fill.getGreen(), 0x14, 1);
        EXPECT_NEAR (fill.getBlue(), 0x1A, 1);
        // 135 degrees lies in the Right quadrant: only R is lit.
        EXPECT_TRUE (anyPixel (image, letterBox (centre, 2), bright));
        EXPECT_FALSE (anyPixel (image, letterBox (centre, 0), bright));
        EXPECT_FALSE (anyPixel (image, letterBox (centre, 3), bright));
    }

    TEST_F (NodePopoutOverlayTest, StereoAndOffLightNoLetter)
    {
        for (const auto& weights : { std::array<float, 2>{ 1.0f, 1.0f }, std::array<float, 2>{ 0.0f, 0.0f } })
        {
            ASSERT_TRUE (openOn (135.0f, weights[0], weights[1]));
            const auto image = render();
            for (int row = 0; row < 4; ++row)
            {
                EXPECT_FALSE (anyPixel (image, letterBox (centre, row), bright)) << row;
            }
        }
        // Read after the loop, so this is the handle for the last case, with both weights at 0.
        const auto handle = popout.ring().item (0).handleColour;
        EXPECT_FLOAT_EQ (handle.red, 0.55f);
        EXPECT_FLOAT_EQ (handle.green, 0.57f);
        EXPECT_FLOAT_EQ (handle.blue, 0.62f);
        EXPECT_FLOAT_EQ (handle.alpha, 0.35f);
    }

    TEST_F (NodePopoutOverlayTest, EqualChannelsDrawOnlyTheCyanCurve)
    {
        auto purple = [] (juce::Colour c) { return c.getAlpha() > 0 && c.getBlue() > 0xd0 && c.getGreen() < 0xa0; };
        const auto thumbOfCell0 = [this]
        {
            // The panel is asked for on each call because the popout is opened again between the
            // two images.
            const auto panel = popout.panelBounds();
            return juce::Rectangle<int> ((int) panel.getX() + 13, (int) panel.getY() + 46, 136, 25).reduced (1);
        };
        ASSERT_TRUE (openOn (90.0f, 1.0f, 1.0f));
        ASSERT_TRUE (popout.thumbnailsValid());
        auto image = render();
        // The missing purple counts only together with the cyan check after it, which shows that a
        // curve was drawn at all.
        EXPECT_FALSE (anyPixel (image, thumbOfCell0(), purple));
        EXPECT_TRUE (anyPixel (image, thumbOfCell0(),
                               [] (juce::Colour c) { return c.getGreen() > 0xa0 && c.getBlue() > 0xc0; }));

        // Weights of 1 and 0.3 make the channels differ, so the second curve has to appear.
        ASSERT_TRUE (openOn (90.0f, 1.0f, 0.3f));
        image = render();
        EXPECT_TRUE (anyPixel (image, thumbOfCell0(), purple));
    }
} // namespace
} // namespace eqkit::view
