/*
 * Checks the geometry of AlgoPage: where regions, tiles, rows and cards lie, and which of them a
 * point hits. No painting or mouse input is involved. A small rig builds a page over a slot and
 * writes the body rectangle into its state; each test then sets the fields it needs and compares
 * the layout's answers with numbers worked out by hand. The layout is computed from the state at
 * each query, so a changed field shows in the next call.
 */
#include "ui/AlgoPage.h"
#include "ui/AlgoPageTestAccess.h"

#include "AlgoPageTestSupport.h"
#include "state/TuneRegistry.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using shaper::ui::AlgoPage;
using Rect = juce::Rectangle<float>;

// A page over a working slot, its body at (5, 7) and of the given size.
struct PageRig
{
    // Declared before the page so that it outlives it. The page reads this very slot, so instances
    // added after construction show up in the layout.
    shaper::slot::Slot slot;
    std::unique_ptr<AlgoPage> page;

    // The face is set before the page is built. The defaults give the 900 by 600 pad page that
    // many of the numbers below start from.
    explicit PageRig (float width = 900.0f, float height = 600.0f, int face = shaper::slot::padFace)
    {
        slot.main.kind = face;
        page = std::make_unique<AlgoPage> ("PAD 1", slot, AlgoPage::Commit{});
        // Stands in for a paint. The origin is not zero, so a rectangle computed without it fails
        // the comparison.
        shaper::ui::AlgoPageTestAccess::state (*page).area = { 5.0f, 7.0f, width, height };
    }
};

// Compares the four values one by one, within float rounding, so a failure shows which of them is
// off.
void expectRect (Rect actual, Rect expected)
{
    EXPECT_FLOAT_EQ (actual.getX(), expected.getX());
    EXPECT_FLOAT_EQ (actual.getY(), expected.getY());
    EXPECT_FLOAT_EQ (actual.getWidth(), expected.getWidth());
    EXPECT_FLOAT_EQ (actual.getHeight(), expected.getHeight());
}

TEST (AlgoPageLayout, ThePageOf900By600HasItsRailPaletteControlsAndFaceCards)
{
    PageRig rig;
    auto& page = *rig.page;
    // Heights: 600 less the 80 of the cards and a 26-pixel gap leaves 494. Widths: rail 72, gap 8,
    // palette 296, gap 8, and the remaining 516 end at 905, the right edge of the body. The scroll
    // bar is the last 8 pixels inside the palette.
    expectRect (page.layout().railRect(), { 5, 7, 72, 494 });
    expectRect (page.layout().paletteRect(), { 85, 7, 296, 494 });
    expectRect (page.layout().scrollBarRect(), { 373, 7, 8, 494 });
    expectRect (page.layout().subTilesRect(), { 389, 7, 516, 494 });
    // Five cards of 172 with four gaps of 10 fill the width: 860 + 40 = 900. That gives the pitch
    // of 182.
    expectRect (page.layout().faceCardsRect(), { 5, 527, 900, 80 });
    for (int i = 0; i < 5; ++i)
        expectRect (page.layout().faceCardRect (i), { 5.0f + 182.0f * static_cast<float> (i), 527, 172, 80 });
    EXPECT_TRUE (page.layout().faceCardRect (5).isEmpty());
    EXPECT_EQ (page.layout().faceCardAt ({ 5.0f + 182.0f + 171.0f, 560.0f }), 1);
    EXPECT_EQ (page.layout().faceCardAt ({ 5.0f + 182.0f + 175.0f, 560.0f }), -1); // between cards
    EXPECT_TRUE (page.layout().setsRect().isEmpty());
}

TEST (AlgoPageLayout, UnderTheBottomBandTheMainRegionsHaveNoHeight)
{
    PageRig rig (900.0f, 100.0f);
    auto& page = *rig.page;
    // 100 - 80 - 26 is -6, which must come out as 0 and not as a negative height. The cards keep
    // their full height at the bottom: 7 + 100 - 80 = 27.
    EXPECT_FLOAT_EQ (page.layout().railRect().getHeight(), 0.0f);
    EXPECT_FLOAT_EQ (page.layout().paletteRect().getHeight(), 0.0f);
    EXPECT_FLOAT_EQ (page.layout().subTilesRect().getHeight(), 0.0f);
    expectRect (page.layout().faceCardsRect(), { 5, 27, 900, 80 });
}

TEST (AlgoPageLayout, APageTooNarrowForAPaletteHitsNoTile)
{
    PageRig rig (150.0f, 600.0f);
    auto& page = *rig.page;
    EXPECT_TRUE (page.layout().paletteRect().isEmpty());
    // Sweeps across the whole width at a height where the first row of tiles would be, including
    // points left of the body and on the rail.
    for (float x = 0.0f; x < 160.0f; x += 2.0f)
        EXPECT_EQ (page.layout().tileAt ({ x, 40.0f }), -1) << x;
}

TEST (AlgoPageLayout, TheRingChainHasEightSlotsInTwoRowsAndAnInsertPointPerSlot)
{
    PageRig rig (900.0f, 400.0f, shaper::slot::ringFace);
    auto& page = *rig.page;
    const auto* fold = shaper::test::algoWithControls (1);
    ASSERT_NE (fold, nullptr);
    // The same algorithm three times, told apart by uid: three filled slots, five empty ones.
    for (int uid = 1; uid <= 3; ++uid)
        rig.slot.main.instances.add (shaper::test::instanceOf (*fold, uid));

    // min (0.3 * 294, 64).
    expectRect (page.layout().chainRect(), { 389, 7, 516, 64 });
    // Four columns with three gaps of 7 give a width of 123.75, and two rows with one gap a height
    // of 28.5. Slot 7 is the last column of the second row.
    const float w = (516.0f - 3.0f * 7.0f) / 4.0f;
    const float h = (64.0f - 7.0f) / 2.0f;
    expectRect (page.layout().chainSlotRect (0), { 389, 7, w, h });
    expectRect (page.layout().chainSlotRect (3), { 389.0f + 3.0f * (w + 7.0f), 7, w, h });
    expectRect (page.layout().chainSlotRect (7), { 389.0f + 3.0f * (w + 7.0f), 7.0f + h + 7.0f, w, h });

    const auto third = page.layout().chainSlotRect (2);
    EXPECT_EQ (page.layout().chainSlotAt (third.getCentre()), 2);
    EXPECT_EQ (page.layout().chainSlotAt (page.layout().chainSlotRect (3).getCentre()), -1); // empty slot
    // The left half of a filled slot inserts before it, the right half after it. For slot 2 that
    // gives 2 and 3, and 3 is the end of the chain.
    EXPECT_EQ (page.layout().chainInsertIndexAt ({ third.getX() + 2.0f, third.getCentreY() }), 2);
    EXPECT_EQ (page.layout().chainInsertIndexAt ({ third.getRight() - 2.0f, third.getCentreY() }), 3); // append
    EXPECT_EQ (page.layout().chainInsertIndexAt ({ third.getX() + 2.0f, 7.0f + 64.0f + 15.0f }), -1);

    // The controls start below the chain and its 6-pixel gap, after the 34-pixel header.
    EXPECT_FLOAT_EQ (page.layout().controlRowRect (0).getY(), 7.0f + 70.0f + 34.0f);
}

TEST (AlgoPageLayout, SixControlsGiveFourSetCardsInTwoRowsAndSetsOf93)
{
    PageRig rig;
    auto& page = *rig.page;
    // A pick is enough to bring up control rows and set cards; no instance has to be placed.
    shaper::ui::AlgoPageTestAccess::state (page).pendingAlgo = &shaper::test::describedOnly (6);

    ASSERT_EQ (page.setCardCount(), 4);
    // 18 for the heading, two rows of 34 and a gap of 7 between them: 18 + 34 + 7 + 34 = 93.
    EXPECT_FLOAT_EQ (page.layout().setsHeight(), 93.0f);
    const auto sets = page.layout().setsRect();
    expectRect (sets, { 389, 7.0f + 494.0f - 93.0f, 516, 93 });
    const float w = (516.0f - 14.0f) / 3.0f;
    expectRect (page.layout().setCardRect (0), { 389, sets.getY() + 18.0f, w, 34 });
    expectRect (page.layout().setCardRect (3), { 389, sets.getY() + 18.0f + 41.0f, w, 34 });
    EXPECT_TRUE (page.layout().setCardRect (4).isEmpty());
    // setCardFor maps a kind and an index within that kind to a card. Here the first three cards
    // belong to false and the fourth to true, so (true, 1) has no card.
    expectRect (page.layout().setCardFor (true, 0), page.layout().setCardRect (3));
    expectRect (page.layout().setCardFor (false, 2), page.layout().setCardRect (2));
    EXPECT_TRUE (page.layout().setCardFor (true, 1).isEmpty());

    // Rows share what the header and the sets leave: (494 - 34 - 99) / 6 is above 40, so 40.
    expectRect (page.layout().controlRowRect (1), { 389, 7.0f + 34.0f + 40.0f, 516, 36 });
    expectRect (page.layout().rangeBandRect (1), { 389, 7.0f + 34.0f + 40.0f + 20.0f, 516, 16 });
    const auto strip = page.layout().rangeStripGeometry (1);
    EXPECT_FLOAT_EQ (strip.originX, 389.0f + 14.0f);
    EXPECT_FLOAT_EQ (strip.originY, 7.0f + 34.0f + 40.0f + 20.0f + 8.0f - 1.0f);
    EXPECT_FLOAT_EQ (strip.length, 516.0f - 24.0f);
    EXPECT_EQ (page.layout().controlRowAt (page.layout().controlRowRect (5).getCentre()), 5);
    EXPECT_EQ (page.layout().controlRowAt (page.layout().controlRowRect (6).getCentre()), -1);

    // An open browser leaves no room for sets and no card to hit.
    shaper::ui::AlgoPageTestAccess::state (page).browserOpen = true;
    // The pick is still set, so it is the open browser alone that takes the sets away.
    EXPECT_FLOAT_EQ (page.layout().setsHeight(), 0.0f);
    EXPECT_TRUE (page.layout().setsRect().isEmpty());
}

TEST (AlgoPageLayout, TheTunedColumnCountRoundsHalvesUp)
{
    // The registry is shared by the whole process, so the entry set here would reach other tests
    // if it stayed.
    auto& registry = shaper::ui::tuneRegistry();
    const struct
    {
        float tuned;
        int columns;
    } cases[] = { { 2.4f, 2 }, { 2.5f, 3 },  { 4.0f, 4 },
                  { 0.0f, 1 }, { -3.0f, 1 }, { std::numeric_limits<float>::quiet_NaN(), 3 } };
    // Halves go up, so 2.5 gives 3. Zero and negative values are raised to 1, and a value that is
    // not a number falls back to the 3 used when nothing is tuned.
    for (const auto& c : cases)
    {
        auto& entry = registry.entry ("picker.tileCols");
        entry.float1 = c.tuned;
        entry.hasFloat1 = true;
        EXPECT_EQ (shaper::ui::pickerMetrics().tileCols, c.columns) << c.tuned;
    }
    // Takes the override away again; the tile positions in the next test depend on three columns.
    registry.remove ("picker.tileCols");
    EXPECT_EQ (shaper::ui::pickerMetrics().tileCols, 3);
}

TEST (AlgoPageLayout, TilesAndBrowserRowsAreHitInThePaletteButNotOnItsScrollBar)
{
    PageRig rig;
    auto& page = *rig.page;
    const auto* one = shaper::test::algoWithControls (1);
    ASSERT_NE (one, nullptr);
    // A header row, then two tiles in the second and third columns.
    shaper::ui::AlgoPageTestAccess::state (page).paletteEntries = { { nullptr, 1, 57.0f, 16.0f, 0, true },
                                                                    { one, 1, 80.0f, 50.0f, 1, false },
                                                                    { one, 1, 80.0f, 50.0f, 2, false } };
    // Tile 0 is the fixed NONE tile; entry i is tile i + 1. Without the scroll bar and its gap 284
    // pixels remain, so a column is (284 - 2 * 7) / 3 = 90 wide with a pitch of 97. Column 2
    // starts at 85 + 194.
    expectRect (page.layout().tileRect (0), { 85, 7, 90, 50 });
    expectRect (page.layout().tileRect (1), { 85, 64, 284, 16 });
    expectRect (page.layout().tileRect (3), { 85.0f + 194.0f, 87, 90, 50 });
    EXPECT_EQ (page.layout().tileAt ({ 90.0f, 20.0f }), 0);
    EXPECT_EQ (page.layout().tileAt ({ 90.0f, 70.0f }), -1); // the header is no tile
    EXPECT_EQ (page.layout().tileAt ({ 280.0f, 100.0f }), 3);
    EXPECT_EQ (page.layout().tileAlgo (3), one);
    EXPECT_EQ (page.layout().tileAlgo (1), nullptr);
    EXPECT_EQ (page.layout().tileAlgo (0), nullptr);
    EXPECT_EQ (page.layout().tileAlgo (4), nullptr);

    shaper::ui::AlgoPageTestAccess::state (page).paletteScroll = 30.0f;
    // Scrolling by 30 moves the content up, so the same tile is now hit 30 pixels higher.
    EXPECT_EQ (page.layout().tileAt ({ 280.0f, 100.0f - 30.0f }), 3);

    // The scroll bar: no tile, and a thumb only when the content is taller than the palette.
    shaper::ui::AlgoPageTestAccess::state (page).paletteScroll = 0.0f;
    // Column 3 would start at 85 + 3 * 97 = 376, right under the scroll bar. The point is inside
    // that tile's rectangle, and the bar still has to win.
    shaper::ui::AlgoPageTestAccess::state (page).paletteEntries[2].column = 3;
    shaper::ui::AlgoPageTestAccess::state (page).paletteEntries[2].y = 0.0f;
    EXPECT_EQ (page.layout().tileAt ({ 376.0f, 20.0f }), -1);
    shaper::ui::AlgoPageTestAccess::state (page).paletteHeight = 400.0f;
    EXPECT_TRUE (page.layout().scrollThumbRect().isEmpty());
    // The content is twice the palette's height, so the thumb is half of it: 247. A scroll of 494
    // is the maximum and puts the thumb at the very bottom, 254 + 247 = 501.
    shaper::ui::AlgoPageTestAccess::state (page).paletteHeight = 988.0f;
    shaper::ui::AlgoPageTestAccess::state (page).paletteScroll = 494.0f;
    expectRect (page.layout().scrollThumbRect(), { 374, 7.0f + 247.0f, 6, 247 });

    // Browser rows: a header of 18, then rows of 28, each with the gap; pads of a bank indented.
    shaper::ui::AlgoPageTestAccess::state (page).browserOpen = true;
    shaper::ui::AlgoPageTestAccess::state (page).paletteScroll = 0.0f;
    shaper::ui::AlgoPageTestAccess::state (page).browserItems = { { 0, -1, -1, "PADS", {} },
                                                                  { 3, 0, -1, "Bank", {} },
                                                                  { 4, 0, 1, "Pad", {} } };
    // This point hit tile 0 above; an open browser covers the tiles.
    EXPECT_EQ (page.layout().tileAt ({ 90.0f, 20.0f }), -1);
    // The offset past the last row counts three gaps of 7. Row 1 starts at 7 + 18 + 7 = 32 and row
    // 2 at 32 + 28 + 7 = 67, the latter indented by 14.
    EXPECT_FLOAT_EQ (page.layout().browserOffset (3), 18.0f + 28.0f + 28.0f + 21.0f);
    expectRect (page.layout().browserRowRect (1), { 85, 32, 284, 28 });
    expectRect (page.layout().browserRowRect (2), { 99, 67, 270, 28 });
    EXPECT_EQ (page.layout().browserRowAt ({ 100.0f, 10.0f }), -1); // headers are not hit
    EXPECT_EQ (page.layout().browserRowAt ({ 100.0f, 40.0f }), 1);
    EXPECT_EQ (page.layout().browserRowAt ({ 90.0f, 70.0f }), -1); // left of the indent
    EXPECT_TRUE (page.layout().bankAllTileRect (1).isEmpty());     // no bank loader
    // The button exists only while the folder can load a bank, and only on bank rows, so the pad
    // in row 2 still has none.
    page.ownFolder().loadBank = [] (int) {};
    expectRect (page.layout().bankAllTileRect (1), { 85.0f + 284.0f - 52.0f + 3.0f, 35, 46, 22 });
    EXPECT_TRUE (page.layout().bankAllTileRect (2).isEmpty());
}

TEST (AlgoPageLayout, TheRailRowsShareItsHeightUpToAPitchOf32)
{
    PageRig rig;
    auto& page = *rig.page;
    // Three rows could have 494 / 3 pixels each, so the limit of 32 decides. Row 2 starts 64 down,
    // is 28 high and is followed by a gap of 4.
    shaper::ui::AlgoPageTestAccess::state (page).categories = { 0, 1, 3 };
    expectRect (page.layout().railRowRect (2), { 5, 7.0f + 64.0f, 72, 28 });
    EXPECT_EQ (page.layout().railRowAt ({ 20.0f, 7.0f + 64.0f + 27.0f }), 2);
    EXPECT_EQ (page.layout().railRowAt ({ 20.0f, 7.0f + 64.0f + 29.0f }), -1); // the 4-pixel gap
    // A fourth row would be here, but there is no category for it.
    EXPECT_EQ (page.layout().railRowAt ({ 20.0f, 7.0f + 96.0f + 5.0f }), -1);
}

TEST (AlgoPageLayout, TuneRectsNameTheRegionsOnlyWithAHost)
{
    PageRig rig (900.0f, 400.0f, shaper::slot::ringFace);
    auto& page = *rig.page;
    EXPECT_TRUE (page.tuneRects().empty());

    juce::Component host;
    host.setBounds (0, 0, 1000, 700);
    // The host switches the list on. The comparison below fixes the order of the names as well as
    // the names.
    page.setHost (&host);
    const auto rects = page.tuneRects();
    juce::StringArray keys;
    for (const auto& entry : rects)
        keys.add (entry.first);
    EXPECT_EQ (keys.joinIntoString (","),
               "algoPage.rail,algoPage.palette,algoPage.subTiles,algoPage.chain,algoPage.faceCards");
    EXPECT_EQ (rects[0].second, juce::Rectangle<int> (5, 7, 72, 294));

    // An empty body gives an empty list even though the host is still set.
    shaper::ui::AlgoPageTestAccess::state (page).area = {};
    EXPECT_TRUE (page.tuneRects().empty());
}

} // namespace
