/*
 * Paints the page into an off-screen image and reads pixels back to tell which parts were drawn
 * and in which state. A test writes the slot and the page's state directly, paints, changes one
 * thing and paints again, so the difference between two images shows the effect of that change.
 * Most sample points are taken from the page's own layout, a few pixels inside an edge, where a
 * tile's ground shows and not its text or icon. The image starts out transparent, so an alpha of 0
 * means that nothing was painted at that point.
 */
#include "ui/AlgoPage.h"
#include "ui/AlgoPageTestAccess.h"

#include "AlgoPageTestSupport.h"
#include "editor/PixelProbe.h"
#include "ui/AlgoTiles.h"
#include "ui/skin/Palette.h"

#include <gtest/gtest.h>

namespace
{
using shaper::test::alphaAt;
using shaper::test::blankImage;
using shaper::ui::AlgoPage;

// The origin is not 0, 0, so anything painted without adding it lands on the wrong pixels. The
// area ends at 905, 607, inside the image of 920 by 620.
const juce::Rectangle<float> body (5.0f, 7.0f, 900.0f, 600.0f);

// The slot is declared before the page that reads it, so it is built first and destroyed last.
struct PaintRig
{
    shaper::slot::Slot slot;
    std::unique_ptr<AlgoPage> page;
    shaper::ui::skin::Palette palette = shaper::ui::skin::builtInPalette();

    PaintRig()
    {
        // The commit callback is left empty because these tests change the slot and the state
        // themselves and record no steps.
        page = std::make_unique<AlgoPage> ("PAD 1", slot, AlgoPage::Commit{});
        // The layout works from this area, and tests ask it for rectangles before they paint for
        // the first time. It has to equal the area passed to paint, or the sample points would
        // miss what was drawn.
        shaper::ui::AlgoPageTestAccess::state (*page).area = body;
    }

    juce::Image paint()
    {
        // A new image for each call keeps pixels of an earlier paint from showing through.
        auto image = blankImage (920, 620);
        juce::Graphics g (image);
        page->paint (g, body, palette);
        return image;
    }

    // The first palette tile that shows an algorithm, or -1.
    int firstAlgoTile (int after = 0) const
    {
        // Tile 0 is the None tile, so the entries are tiles 1 up to and including their count, and
        // a header among them has no algorithm. Passing an earlier result as after finds the next
        // algorithm tile.
        for (int n = after + 1; n <= static_cast<int> (page->state().paletteEntries.size()); ++n)
            if (page->layout().tileAlgo (n) != nullptr)
                return n;
        return -1;
    }
};

juce::Point<int> at (juce::Point<float> p)
{
    // The cast cuts off the fraction, which for these positive coordinates gives the pixel that
    // contains the point.
    return { static_cast<int> (p.x), static_cast<int> (p.y) };
}

juce::Colour pixel (const juce::Image& image, juce::Point<int> p)
{
    return image.getPixelAt (p.x, p.y);
}

TEST (AlgoPagePaint, AnOpenBrowserHidesTheSetsTheCategoryHighlightAndTheTilesButNotTheScrollBar)
{
    PaintRig rig;
    auto& page = *rig.page;
    // The set cards belong to the shown algorithm. Two controls are enough for one pair card, the
    // one sampled below.
    shaper::ui::AlgoPageTestAccess::state (page).pendingAlgo = shaper::test::algoWithControls (2);
    ASSERT_NE (page.state().pendingAlgo, nullptr);
    ASSERT_FALSE (page.state().categories.empty());
    // The first category is the one in rail row 0, so that row carries the highlight.
    shaper::ui::AlgoPageTestAccess::state (page).selectedCategory = page.state().categories.front();
    const int tile = rig.firstAlgoTile();
    ASSERT_GT (tile, 0);

    const auto railRow =
        at ({ page.layout().railRowRect (0).getX() + 5.0f, page.layout().railRowRect (0).getCentreY() });
    const auto noneTile = at ({ page.layout().tileRect (0).getX() + 3.0f, page.layout().tileRect (0).getCentreY() });
    // The lower left corner of the tile shows its ground, clear of what is drawn further in.
    const auto algoTile =
        at ({ page.layout().tileRect (tile).getX() + 3.0f, page.layout().tileRect (tile).getBottom() - 4.0f });
    const auto setCard = at (page.layout().setCardRect (0).getCentre());
    const auto scrollBar = at (page.layout().scrollBarRect().getCentre());
    ASSERT_FALSE (page.layout().setCardRect (0).isEmpty());

    const auto closed = rig.paint();
    // The selected category: accent at alpha 0.2, not a raised tile.
    EXPECT_EQ (pixel (closed, railRow).getAlpha(), 51);
    // Black at alpha 0.45: 0.45 * 255 rounds to 115, which is 0x73.
    EXPECT_EQ (pixel (closed, noneTile).getARGB(), 0x73000000u);
    EXPECT_EQ (pixel (closed, algoTile).getAlpha(), 255);
    EXPECT_EQ (pixel (closed, setCard).getAlpha(), 255);
    // This is a lower bound because a thumb may cover the middle of the track and add to the
    // track's own alpha of 102, which is 0.4 * 255.
    EXPECT_GE (pixel (closed, scrollBar).getAlpha(), 102);

    // Nothing but this flag changes between the two images, so every difference below comes from
    // the browser being open.
    shaper::ui::AlgoPageTestAccess::state (page).browserOpen = true;
    const auto open = rig.paint();
    EXPECT_EQ (pixel (open, railRow).getAlpha(), 255); // a raised tile like the other rows
    EXPECT_EQ (pixel (open, noneTile).getAlpha(), 0);
    EXPECT_EQ (pixel (open, algoTile).getAlpha(), 0);
    EXPECT_EQ (pixel (open, setCard).getAlpha(), 0);
    EXPECT_EQ (pixel (open, scrollBar).getAlpha(), 102); // the track; no thumb without content
}

TEST (AlgoPagePaint, SevenControlsGiveThreePairCardsAndOneQuadCard)
{
    PaintRig rig;
    auto& page = *rig.page;
    shaper::ui::AlgoPageTestAccess::state (page).pendingAlgo = &shaper::test::describedOnly (7);
    // Seven controls give 7 / 2 = 3 pairs and 7 / 4 = 1 quad. The seventh control is in no card.
    ASSERT_EQ (page.setCardCount(), 4);
    juce::StringArray ranks;
    for (int i = 0; i < page.setCardCount(); ++i)
    {
        const auto kind = page.setCardKind (i);
        ASSERT_TRUE (kind.has_value());
        ranks.add (AlgoPage::setRanksText (*kind));
    }
    EXPECT_EQ (ranks.joinIntoString (" "), "1+2 3+4 5+6 1-4");
    // Quad k starts at control 4k + 1, so k = 1 reads 5 to 8. The kind is written out by hand
    // because seven controls have no second quad.
    EXPECT_EQ (AlgoPage::setRanksText ({ true, 1 }), "5-8");
}

TEST (AlgoPagePaint, WithoutAChosenInstanceTheStripsSpanTheWholeRangeWithoutHandlesAndAFainterFill)
{
    PaintRig rig;
    auto& page = *rig.page;
    const auto* desc = shaper::test::algoWithControls (2);
    ASSERT_NE (desc, nullptr);
    shaper::ui::AlgoPageTestAccess::state (page).pendingAlgo = desc;

    const auto strip = page.layout().rangeStripGeometry (0);
    const int y = static_cast<int> (strip.originY);
    // Beside the low end's grip line, below the fill bar but on the handle.
    const juce::Point<int> onHandle (static_cast<int> (strip.originX) + 2, y + 3);
    // The middle lies well away from both ends, so a handle there can't change the sampled pixel,
    // and one reference serves with and without handles.
    const int middle = static_cast<int> (strip.originX + strip.length / 2.0f);

    // The row's tile under the strip's track and the fill at the given alpha: the pixel in the
    // middle of the strip.
    const auto referencePixel = [&] (float fillAlpha)
    {
        auto reference = blankImage (920, 620);
        juce::Graphics g (reference);
        // The reference puts down the same layers in the same order with the drawing routines
        // themselves, so blending and rounding come out alike and the fill's alpha is what the
        // comparison tests.
        shaper::ui::paintRaisedTile (g, page.layout().controlRowRect (0), rig.palette.panel2.brighter (0.06f), 0.3f);
        zemra::RangeStripStyle style;
        style.trackColour = juce::Colours::black.withAlpha (0.5f).getARGB();
        style.fillColour = rig.palette.analyzer.withAlpha (fillAlpha).getARGB();
        zemra::paintControlRange (g, strip, 0.0f, 1.0f, style, false, 0);
        return reference.getPixelAt (middle, y);
    };
    const auto expectFill = [&] (const juce::Image& image, float fillAlpha, float otherAlpha)
    {
        EXPECT_EQ (image.getPixelAt (middle, y), referencePixel (fillAlpha)) << fillAlpha;
        // The second comparison shows that the two alphas really give different pixels; if they
        // looked the same, the first one would prove nothing.
        EXPECT_NE (image.getPixelAt (middle, y), referencePixel (otherAlpha)) << fillAlpha;
    };

    const auto none = rig.paint();
    expectFill (none, 0.45f, 0.9f);
    // A handle would give this pixel the analyzer colour, as the last check of this test expects,
    // so a low green value means that none was drawn.
    EXPECT_LT (pixel (none, onHandle).getGreen(), 100);
    // The fill runs from 0 to 1: near both ends it is the same.
    EXPECT_EQ (none.getPixelAt (static_cast<int> (strip.originX) + 6, y),
               none.getPixelAt (static_cast<int> (strip.originX + strip.length) - 6, y));

    // The instance has to carry the uid that is then selected, here 5. A new instance still has
    // the full range, so the middle of the strip stays inside the fill and its alpha is the one
    // change there.
    rig.slot.main.instances.add (shaper::test::instanceOf (*desc, 5));
    shaper::ui::AlgoPageTestAccess::state (page).selectedUid = 5;
    // The pending algorithm is still set; the chosen instance is what brings the handles and the
    // stronger fill.
    const auto chosen = rig.paint();
    expectFill (chosen, 0.9f, 0.45f);
    EXPECT_EQ (pixel (chosen, onHandle).getARGB(), rig.palette.analyzer.getARGB());
}

TEST (AlgoPagePaint, ASideHoldingTwoInstancesOfAnAlgorithmShowsOneInUseDot)
{
    PaintRig rig;
    auto& page = *rig.page;
    const int used = rig.firstAlgoTile();
    // Searching on from the used tile gives a second algorithm, which shows that the dot marks one
    // tile and not all of them.
    const int other = rig.firstAlgoTile (used);
    ASSERT_GT (used, 0);
    ASSERT_GT (other, 0);
    const auto* desc = page.layout().tileAlgo (used);
    const auto usedTile = page.layout().tileRect (used).toNearestInt();
    // The dot's centre is 7 pixels in from the tile's right edge and 6 below its top. The same
    // offset is used on the other tile.
    const auto dotCentre = juce::Point<int> (usedTile.getRight() - 7, usedTile.getY() + 6);
    const auto otherDot = page.layout().tileRect (other).toNearestInt().getTopRight().translated (-7, 6);

    const auto clean = rig.paint();
    // Without this check, a tile that had the accent colour there anyway would pass the next one.
    EXPECT_NE (pixel (clean, dotCentre).getARGB(), rig.palette.accent.getARGB());

    rig.slot.main.instances.add (shaper::test::instanceOf (*desc, 1));
    const auto once = rig.paint();
    EXPECT_EQ (pixel (once, dotCentre).getARGB(), rig.palette.accent.getARGB());
    EXPECT_NE (pixel (once, otherDot).getARGB(), rig.palette.accent.getARGB());

    // A second instance of the same algorithm draws no second dot over the first: the tile's
    // pixels, edges of the dot included, stay as they were.
    rig.slot.main.instances.add (shaper::test::instanceOf (*desc, 2));
    const auto twice = rig.paint();
    // The centre of the dot is solid and would look the same after a second dot. Its smoothed edge
    // pixels are partly transparent and would grow stronger, so the whole tile is compared.
    for (int y = usedTile.getY(); y < usedTile.getBottom(); ++y)
        for (int x = usedTile.getX(); x < usedTile.getRight(); ++x)
            ASSERT_EQ (twice.getPixelAt (x, y), once.getPixelAt (x, y)) << x << ", " << y;
}

TEST (AlgoPagePaint, ADraggedTileLeavesThePaletteWhileItsGhostFollowsThePointer)
{
    PaintRig rig;
    auto& page = *rig.page;
    const auto noneTile = at ({ page.layout().tileRect (0).getX() + 3.0f, page.layout().tileRect (0).getCentreY() });
    // A tile that is set while dragging is still false counts as pressed, not yet dragged.
    shaper::ui::AlgoPageTestAccess::state (page).dragTile = 0;
    shaper::ui::AlgoPageTestAccess::state (page).dragPoint = { 600.0f, 300.0f };
    // The point is 9 to the right of the pointer and 10 above it, inside the ghost.
    const juce::Point<int> inGhost (609, 290);

    // Pressing alone leaves the tile in place and draws no ghost. Once dragging is set, the tile's
    // place in the palette is blank and the ghost is solid.
    const auto pressed = rig.paint();
    EXPECT_EQ (pixel (pressed, noneTile).getARGB(), 0x73000000u);
    EXPECT_EQ (pixel (pressed, inGhost).getAlpha(), 0);

    shaper::ui::AlgoPageTestAccess::state (page).dragging = true;
    const auto dragged = rig.paint();
    EXPECT_EQ (pixel (dragged, noneTile).getAlpha(), 0);
    EXPECT_EQ (pixel (dragged, inGhost).getAlpha(), 255);
}

TEST (AlgoPagePaint, TheCurrentFaceCardIsLitAndTheUnavailableOnesAreDashed)
{
    PaintRig rig;
    auto& page = *rig.page;
    const auto image = rig.paint();
    // Pad is current: accent at alpha 0.2 inside (away from its icon and name).
    const auto pad = page.layout().faceCardRect (0);
    // Alpha 0.2 of 255 is 51, while a raised tile is opaque. That makes the alpha alone enough to
    // tell the current card from an available one.
    EXPECT_EQ (image.getPixelAt (static_cast<int> (pad.getX()) + 6, static_cast<int> (pad.getBottom()) - 6).getAlpha(),
               51);
    // Ring is available: a raised tile.
    const auto ring = page.layout().faceCardRect (1);
    EXPECT_EQ (
        image.getPixelAt (static_cast<int> (ring.getX()) + 6, static_cast<int> (ring.getBottom()) - 6).getAlpha(), 255);
    // Polygon is not: an empty inside and a dashed outline along its top edge.
    const auto polygon = page.layout().faceCardRect (2);
    EXPECT_EQ (
        image.getPixelAt (static_cast<int> (polygon.getX()) + 6, static_cast<int> (polygon.getBottom()) - 6).getAlpha(),
        0);
    // Both counts have to be large: a solid outline would leave no dark pixels and a missing one
    // no lit pixels. Leaving out 12 pixels at each end keeps the corners out of the count.
    int lit = 0, dark = 0;
    for (int x = static_cast<int> (polygon.getX()) + 12; x < static_cast<int> (polygon.getRight()) - 12; ++x)
        (alphaAt (image, x, static_cast<int> (polygon.getY())) > 0 ? lit : dark) += 1;
    EXPECT_GT (lit, 40);
    EXPECT_GT (dark, 40);

    rig.slot.main.kind = shaper::slot::ringFace;
    // The ring card, opaque before, now has the highlight's alpha, so the lit card follows the
    // side's face kind.
    const auto onRing = rig.paint();
    EXPECT_EQ (
        onRing.getPixelAt (static_cast<int> (ring.getX()) + 6, static_cast<int> (ring.getBottom()) - 6).getAlpha(), 51);
}

// The largest channel of a pixel's colour; text is the brightest thing on a dark tile.
int brightness (juce::Colour c)
{
    return std::max ({ c.getRed(), c.getGreen(), c.getBlue() });
}

int brightestIn (const juce::Image& image, juce::Rectangle<int> r)
{
    // The right and bottom edges are not part of the search. An area where nothing was painted
    // gives 0, since transparent pixels have no colour, and a later test uses that to show that a
    // hint is absent.
    int most = 0;
    for (int y = r.getY(); y < r.getBottom(); ++y)
        for (int x = r.getX(); x < r.getRight(); ++x)
            most = std::max (most, brightness (image.getPixelAt (x, y)));
    return most;
}

TEST (AlgoPagePaint, TheRingShowsEverySlotItsEntriesAndAnUnregisteredIdFaintly)
{
    PaintRig rig;
    auto& page = *rig.page;
    rig.slot.main.kind = shaper::slot::ringFace;
    const auto* known = shaper::test::algoWithControls (1);
    ASSERT_NE (known, nullptr);
    rig.slot.main.instances.add (shaper::test::instanceOf (*known, 1));
    auto gone = shaper::test::instanceOf (*known, 2);
    // The id is changed before the defaults are reset, so the reset already works on an id that
    // the registry does not know.
    gone.algoId = "gone.missing";
    gone.resetToDefaults();
    rig.slot.main.instances.add (gone);

    const auto image = rig.paint();
    // Eight wells, the empty ones black at alpha 0.45.
    for (int i = 2; i < 8; ++i)
        EXPECT_EQ (pixel (image, at (page.layout().chainSlotRect (i).getCentre())).getARGB(), 0x73000000u) << i;
    // Entries on raised tiles; the unregistered one's raw id is drawn, faintly.
    const auto first = page.layout().chainSlotRect (0).reduced (2.0f).toNearestInt();
    const auto second = page.layout().chainSlotRect (1).reduced (2.0f).toNearestInt();
    EXPECT_EQ (pixel (image, first.getPosition().translated (4, first.getHeight() / 2)).getAlpha(), 255);
    // This pixel at the left edge is the tile without text. The brightest pixel has to be more
    // than 10 above it, which shows that the id is drawn, and more than 60 below the brightest one
    // of the registered entry, which shows that it is fainter.
    const int tileOnly = brightness (pixel (image, second.getPosition().translated (4, second.getHeight() / 2)));
    EXPECT_GT (brightestIn (image, second), tileOnly + 10);
    EXPECT_LT (brightestIn (image, second) + 60, brightestIn (image, first));

    // The chosen entry is lit more.
    shaper::ui::AlgoPageTestAccess::state (page).selectedUid = 1;
    const auto chosen = rig.paint();
    const auto left = first.getPosition().translated (4, first.getHeight() / 2);
    // Both images are sampled at the same point on the tile's ground, so the text plays no part in
    // the comparison.
    EXPECT_GT (brightness (pixel (chosen, left)), brightness (pixel (image, left)));
}

TEST (AlgoPagePaint, DraggingOverTheRingFramesTheSlotToReplaceMarksTheInsertPointOrOffersRemoval)
{
    PaintRig rig;
    auto& page = *rig.page;
    rig.slot.main.kind = shaper::slot::ringFace;
    const auto* known = shaper::test::algoWithControls (1);
    ASSERT_NE (known, nullptr);
    rig.slot.main.instances.add (shaper::test::instanceOf (*known, 1));
    rig.slot.main.instances.add (shaper::test::instanceOf (*known, 2));
    const int tile = rig.firstAlgoTile();
    ASSERT_GT (tile, 0);
    const auto second = page.layout().chainSlotRect (1);
    const auto accent = rig.palette.accent.getARGB();

    // A tile over a filled slot: the replace frame along its edge.
    shaper::ui::AlgoPageTestAccess::state (page).dragTile = tile;
    shaper::ui::AlgoPageTestAccess::state (page).dragging = true;
    // The page works out the drop target from this point. The centre of a filled slot means that
    // its entry is replaced.
    shaper::ui::AlgoPageTestAccess::state (page).dragPoint = second.getCentre();
    // The frame runs along the slot's edge, so the sample is one pixel in from the left, at half
    // height.
    const juce::Point<int> frameEdge (static_cast<int> (second.getX()) + 1, static_cast<int> (second.getCentreY()));
    const auto over = rig.paint();
    EXPECT_GT (pixel (over, frameEdge).getRed(), 200);
    shaper::ui::AlgoPageTestAccess::state (page).dragging = false;
    // The same point without a drag is not that red, so the red before came from the frame and not
    // from the entry's tile.
    EXPECT_LT (pixel (rig.paint(), frameEdge).getRed(), 200);

    // Over an empty slot: the insertion bar after the last entry, in the gap.
    shaper::ui::AlgoPageTestAccess::state (page).dragging = true;
    // Slot 4 is empty and two entries exist, so the drop would go in after the last entry. The bar
    // is therefore drawn to the right of slot 1 and not at slot 4.
    shaper::ui::AlgoPageTestAccess::state (page).dragPoint = page.layout().chainSlotRect (4).getCentre();
    const juce::Point<int> inGap (static_cast<int> (second.getRight() + 3.0f), static_cast<int> (second.getCentreY()));
    EXPECT_EQ (pixel (rig.paint(), inGap).getARGB(), accent);
    shaper::ui::AlgoPageTestAccess::state (page).dragging = false;
    EXPECT_EQ (pixel (rig.paint(), inGap).getAlpha(), 0);

    // A chain entry dragged off the ring: gone from its slot, "REMOVE" at the pointer.
    shaper::ui::AlgoPageTestAccess::state (page).dragTile = -1;
    // The tile was reset to -1 just before, so the drag has one source, the entry at index 0. The
    // pointer is then put far from the ring.
    shaper::ui::AlgoPageTestAccess::state (page).dragChainEntry = 0;
    shaper::ui::AlgoPageTestAccess::state (page).dragPoint = { 600.0f, 300.0f };
    const auto first = page.layout().chainSlotRect (0);
    const juce::Point<int> onEntry (static_cast<int> (first.getX()) + 5, static_cast<int> (first.getCentreY()));
    // The rectangle starts at the pointer's x and is 6 wide, enough to catch the beginning of the
    // hint's text.
    const juce::Rectangle<int> hintStart (600, 282, 6, 16); // left of the ghost
    shaper::ui::AlgoPageTestAccess::state (page).dragging = true;
    const auto off = rig.paint();
    // This is the colour of an empty well, so the entry has been lifted out of its slot, although
    // the side's data still holds it.
    EXPECT_EQ (pixel (off, onEntry).getARGB(), 0x73000000u);
    EXPECT_GT (brightestIn (off, hintStart), 100);
    shaper::ui::AlgoPageTestAccess::state (page).dragging = false;
    // The dragged entry and the point stay set. The dragging flag alone brings the entry back and
    // takes the hint away.
    const auto still = rig.paint();
    EXPECT_EQ (pixel (still, onEntry).getAlpha(), 255);
    EXPECT_EQ (brightestIn (still, hintStart), 0);
}

TEST (AlgoPagePaint, ADraggedQuadFansOnlyTheControlsTheAlgorithmHas)
{
    const auto* three = shaper::test::algoWithExactly (3);
    const auto* four = shaper::test::algoWithExactly (4);
    ASSERT_NE (three, nullptr);
    ASSERT_NE (four, nullptr);

    // The outer cards: o = -1.5 and 1.5, centre x = px -+ 54, their middles 1.5 * 1.5 below py
    // and 85 - 2.25 above the pivot at py + 85, turned -+9 degrees round it.
    const float px = 500.0f + 34.0f, py = 300.0f + 4.0f;
    const float turn = juce::degreesToRadians (9.0f);
    const float reach = 85.0f - 2.25f;
    const float middleY = py + 85.0f - reach * std::cos (turn);
    // Worked through: reach is 82.75, its sine part is about 12.9 and its cosine part about 81.7.
    // The first card's middle falls on pixel 480 - 12.9, 389 - 81.7, that is 467, 307, and the
    // fourth card's on 588 + 12.9, that is 600, 307.
    const juce::Point<int> firstCard (static_cast<int> (px - 54.0f - reach * std::sin (turn)),
                                      static_cast<int> (middleY));
    const juce::Point<int> fourthCard (static_cast<int> (px + 54.0f + reach * std::sin (turn)),
                                       static_cast<int> (middleY));
    for (const auto* desc : { three, four })
    {
        SCOPED_TRACE (desc->id);
        // A new rig for each algorithm keeps the state of the first pass out of the second.
        PaintRig rig;
        auto& page = *rig.page;
        shaper::ui::AlgoPageTestAccess::state (page).pendingAlgo = desc;
        // The drag is written into the state by hand, since three controls give no quad card to
        // pick up: 3 / 4 = 0.
        shaper::ui::AlgoPageTestAccess::state (page).dragSet = 0;
        shaper::ui::AlgoPageTestAccess::state (page).dragSetQuad = true;
        shaper::ui::AlgoPageTestAccess::state (page).dragging = true;
        shaper::ui::AlgoPageTestAccess::state (page).dragPoint = { 500.0f, 300.0f };
        const auto image = rig.paint();
        // The first card is checked in both passes. That shows the fan is where the numbers above
        // put it, so a blank fourth place means a card left out and not a fan drawn elsewhere.
        EXPECT_EQ (pixel (image, firstCard).getAlpha(), 255);
        EXPECT_EQ (pixel (image, fourthCard).getAlpha(), desc == four ? 255 : 0);
    }
}

} // namespace
