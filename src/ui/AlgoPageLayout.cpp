/*
 * Computes the page's rectangles afresh from its area, its state and the tuned numbers, and
 * answers hit tests with those same rectangles. The rail, the palette and the sub tiles stand side
 * by side above the face cards; the ring chain and the control sets take their default places from
 * the sub tiles region. Each region is tuned on its own key, and later regions start from the
 * tuned result of earlier ones, so moving the palette also moves what is placed after it. Tiles,
 * rows and cards are then laid out inside their region.
 */
#include "ui/AlgoPage.h"

#include "state/TuneKeys.h"

#include <algorithm>
#include <cmath>

namespace shaper::ui
{

namespace
{
    using Rect = juce::Rectangle<float>;

    // Fixed page numbers; only the picker metrics are tunable.
    constexpr float railWidth = 72.0f;
    constexpr float regionGap = 8.0f;
    // The upper regions stop 106 above the bottom of the area and the face cards take the last 80,
    // which leaves 26 between them by default.
    constexpr float bottomBand = 106.0f;
    constexpr float faceBand = 80.0f;
    constexpr float faceCardGap = 10.0f;
    constexpr float browserRowHeight = 28.0f;
    constexpr float browserHeaderHeight = 18.0f;
    constexpr float bankPadIndent = 14.0f;
    constexpr float controlsHeader = 34.0f;
    constexpr float setsHeader = 18.0f;

    // A region's default rectangle, replaced by its key's tuned bounds once the page has a host.
    // The rail is tuned as soon as it has a height, the other regions need a width too.
    Rect tunedRegion (const juce::Component* host, const char* key, Rect fallback, bool needsWidth = true)
    {
        // A region without room keeps its default, so tuned bounds cannot bring back a region that
        // the page has no space for.
        if (host == nullptr || fallback.getHeight() <= 0.0f || (needsWidth && fallback.getWidth() <= 0.0f))
            return fallback;
        return tunedBounds (key, fallback, host);
    }

    float mainHeight (Rect area)
    {
        // An area 400 high leaves 294 here; one of 106 or less leaves 0, which also switches off
        // tuning for the regions that use this height.
        return std::max (area.getHeight() - bottomBand, 0.0f);
    }

    // The width of a full palette row of tiles.
    float tileRowWidth (const PickerMetrics& m)
    {
        // With the default metrics this is 2 * 7 + 3 * 90 = 284.
        return static_cast<float> (m.tileCols - 1) * m.cellGap + static_cast<float> (m.tileCols) * m.tileW;
    }

    // The palette without its scroll bar, where tiles and browser rows can be hit.
    bool inPaletteContent (Rect palette, const PickerMetrics& m, juce::Point<float> p)
    {
        return Rect (palette.getX(), palette.getY(), std::max (palette.getWidth() - m.scrollW, 0.0f),
                     palette.getHeight())
            .contains (p);
    }
} // namespace

PickerMetrics pickerMetrics()
{
    // Read once per registry generation; the registry starts at generation 1, so the first call
    // always reads.
    static unsigned readAt = 0;
    // Plain statics without a lock, which is why the function belongs to the message thread.
    static PickerMetrics cached;

    auto& registry = tuneRegistry();
    if (readAt != registry.generation())
    {
        const PickerMetrics defaults;
        PickerMetrics m;
        // A tuned column count is rounded; a count below one or a non-finite one would leave the
        // palette without a column to lay tiles in.
        const float columns = registry.floatValue ("picker.tileCols", static_cast<float> (defaults.tileCols));
        // The value is limited before it is rounded because a huge float would not fit the
        // integer. A tuned 2.6 gives 3 columns, and -5 gives 1.
        m.tileCols = std::isfinite (columns)
                         ? juce::jmax (1, static_cast<int> (std::lround (juce::jlimit (-1.0e6f, 1.0e6f, columns))))
                         : defaults.tileCols;
        m.tileW = registry.floatValue ("picker.tileW", defaults.tileW);
        m.tileH = registry.floatValue ("picker.tileH", defaults.tileH);
        m.cellGap = registry.floatValue ("picker.cellGap", defaults.cellGap);
        m.chainH = registry.floatValue ("picker.chainH", defaults.chainH);
        m.scrollW = registry.floatValue ("picker.scrollW", defaults.scrollW);
        m.rangeStripH = registry.floatValue ("picker.rangeStripH", defaults.rangeStripH);
        cached = m;
        readAt = registry.generation();
    }
    return cached;
}

//==============================================================================
// Regions

juce::Rectangle<float> AlgoPage::Layout::railRect() const
{
    return tunedRegion (page.host, "algoPage.rail",
                        { page.area.getX(), page.area.getY(), railWidth, mainHeight (page.area) }, false);
}

juce::Rectangle<float> AlgoPage::Layout::paletteRect() const
{
    const auto m = pickerMetrics();
    // The tile row, the scroll bar and 4 spare make 284 + 8 + 4 = 296 by default, but 200 of the
    // area's width is kept back: an area 450 wide gives a palette of 250. At 200 or less the width
    // is not positive and the region stays untuned.
    const float width = std::min (page.area.getWidth() - 200.0f, tileRowWidth (m) + m.scrollW + 4.0f);
    return tunedRegion (page.host, "algoPage.palette",
                        { page.area.getX() + railWidth + regionGap, page.area.getY(), width, mainHeight (page.area) });
}

juce::Rectangle<float> AlgoPage::Layout::scrollBarRect() const
{
    const auto m = pickerMetrics();
    const auto p = paletteRect();
    return { p.getX() + p.getWidth() - m.scrollW, p.getY(), m.scrollW, p.getHeight() };
}

juce::Rectangle<float> AlgoPage::Layout::scrollThumbRect() const
{
    const auto bar = scrollBarRect();
    const float visible = paletteRect().getHeight();
    // No thumb when everything fits. This return also keeps the divisions below away from a zero
    // content height or a zero scroll range.
    if (page.paletteHeight <= visible)
        return {};
    // The thumb's share of the bar equals the visible share of the content, but never less than 24
    // high. With 300 visible of 1200 the thumb is 75; scrolled 450 of the possible 900, it sits
    // halfway down its 225 of travel, at 112.5.
    const float thumb = std::max (visible / page.paletteHeight * visible, 24.0f);
    const float top = bar.getY() + page.paletteScroll / (page.paletteHeight - visible) * (visible - thumb);
    return Rect (bar.getX(), top, bar.getWidth(), thumb).reduced (1.0f, 0.0f);
}

juce::Rectangle<float> AlgoPage::Layout::subTilesRect() const
{
    const auto p = paletteRect();
    // Measured from the tuned palette's right edge, so a wider palette narrows this region instead
    // of covering it.
    const float x = p.getX() + p.getWidth() + regionGap;
    return tunedRegion (page.host, "algoPage.subTiles",
                        { x, page.area.getY(), std::max (page.area.getRight() - x, 0.0f), mainHeight (page.area) });
}

juce::Rectangle<float> AlgoPage::Layout::chainRect() const
{
    const auto m = pickerMetrics();
    const auto s = subTilesRect();
    // The chain takes at most 30% of the main height: 200 gives 60, while 294 reaches the default
    // limit of 64.
    return tunedRegion (
        page.host, "algoPage.chain",
        { s.getX(), page.area.getY(), s.getWidth(), std::min (0.3f * mainHeight (page.area), m.chainH) });
}

float AlgoPage::Layout::setsHeight() const
{
    const int count = page.setCardCount();
    // The browser hides the sets. A zero height makes setsRect() empty and lets the control rows
    // use the space.
    if (count == 0 || page.browserOpen)
        return 0.0f;
    // Three cards to a row, rounded up. Four controls make 2 pairs and 1 quad, so one row: 42 + 18
    // = 60. Eight make 4 pairs and 2 quads, so two lower rows: 7 + 2 * 34 + 18 = 93. The card
    // heights must match those in setCardRect().
    const int rows = (count + 2) / 3;
    return static_cast<float> (rows - 1) * pickerMetrics().cellGap +
           static_cast<float> (rows) * (rows == 1 ? 42.0f : 34.0f) + setsHeader;
}

juce::Rectangle<float> AlgoPage::Layout::setsRect() const
{
    const float height = setsHeight();
    if (height <= 0.0f)
        return {};
    const auto s = subTilesRect();
    // Anchored to the bottom of the sub tiles region, so additional rows grow upwards.
    return tunedRegion (page.host, "algoPage.sets", { s.getX(), s.getBottom() - height, s.getWidth(), height });
}

juce::Rectangle<float> AlgoPage::Layout::faceCardsRect() const
{
    return tunedRegion (page.host, "algoPage.faceCards",
                        { page.area.getX(), page.area.getBottom() - faceBand, page.area.getWidth(), faceBand });
}

//==============================================================================
// Category rail

juce::Rectangle<float> AlgoPage::Layout::railRowRect (int index) const
{
    const auto rail = railRect();
    // At least one, so that an empty category list does not divide by zero.
    const auto count = static_cast<float> (std::max (static_cast<int> (page.categories.size()), 1));
    // Rows share the rail's height but are never more than 32 apart. In a rail 294 high, 6
    // categories get the full 32 and rows 28 high, while 12 get 24.5 and rows 22.5 high.
    const float pitch = std::min (rail.getHeight() / count, 32.0f);
    return { rail.getX(), rail.getY() + static_cast<float> (index) * pitch, rail.getWidth(),
             std::min (pitch - 2.0f, 28.0f) };
}

int AlgoPage::Layout::railRowAt (juce::Point<float> point) const
{
    for (int i = 0; i < static_cast<int> (page.categories.size()); ++i)
        if (railRowRect (i).contains (point))
            return i;
    return -1;
}

//==============================================================================
// Palette tiles

juce::Rectangle<float> AlgoPage::Layout::tileRect (int tile) const
{
    const auto m = pickerMetrics();
    const auto p = paletteRect();
    // Tile 0 is the palette's first cell and has no entry of its own; tile n shows entry n - 1.
    // Numbers out of range get that first cell too.
    if (tile < 1 || tile > static_cast<int> (page.paletteEntries.size()))
        return { p.getX(), p.getY() - page.paletteScroll, m.tileW, m.tileH };

    const auto& entry = page.paletteEntries[static_cast<size_t> (tile - 1)];
    // An entry's column and y are relative to the unscrolled palette, so the scroll is subtracted
    // here. Headers span the whole tile row.
    return { p.getX() + (m.tileW + m.cellGap) * static_cast<float> (entry.column),
             p.getY() + entry.y - page.paletteScroll, entry.header ? tileRowWidth (m) : m.tileW, entry.height };
}

int AlgoPage::Layout::tileAt (juce::Point<float> point) const
{
    if (page.browserOpen || !inPaletteContent (paletteRect(), pickerMetrics(), point))
        return -1;
    // Starts at 0 to include the first cell, which has no entry. Headers are passed over, so a
    // point on one finds no tile.
    for (int n = 0; n <= static_cast<int> (page.paletteEntries.size()); ++n)
    {
        if (n > 0 && page.paletteEntries[static_cast<size_t> (n - 1)].header)
            continue;
        if (tileRect (n).contains (point))
            return n;
    }
    return -1;
}

const AlgoPage::Desc* AlgoPage::Layout::tileAlgo (int tile) const
{
    // Null for both tile 0 and the -1 of a miss, so a result of tileAt() can be passed in
    // unchecked.
    if (tile < 1 || tile > static_cast<int> (page.paletteEntries.size()))
        return nullptr;
    return page.paletteEntries[static_cast<size_t> (tile - 1)].desc;
}

//==============================================================================
// Browser rows

float AlgoPage::Layout::browserOffset (int count) const
{
    // The top of row `count` relative to the list's start, with a gap counted after each row. A
    // navigation row and a header put the third row at 28 + 7 + 18 + 7 = 60. Passing the number of
    // rows gives the height of the whole list, its last gap included.
    const float gap = pickerMetrics().cellGap;
    const int end = std::clamp (count, 0, static_cast<int> (page.browserItems.size()));
    float offset = 0.0f;
    for (int i = 0; i < end; ++i)
        offset += (page.browserItems[static_cast<size_t> (i)].kind == 0 ? browserHeaderHeight : browserRowHeight) + gap;
    return offset;
}

juce::Rectangle<float> AlgoPage::Layout::browserRowRect (int index) const
{
    if (index < 0 || index >= static_cast<int> (page.browserItems.size()))
        return {};
    const auto m = pickerMetrics();
    const auto p = paletteRect();
    const auto& item = page.browserItems[static_cast<size_t> (index)];
    const float indent = item.kind == 4 ? bankPadIndent : 0.0f;
    // The indent is taken off the width as well, so pads inside a bank end at the same right edge
    // as the other rows.
    const float width = std::min (std::max (p.getWidth() - m.scrollW, 0.0f), tileRowWidth (m)) - indent;
    return { p.getX() + indent, p.getY() - page.paletteScroll + browserOffset (index), width,
             item.kind == 0 ? browserHeaderHeight : browserRowHeight };
}

juce::Rectangle<float> AlgoPage::Layout::bankAllTileRect (int index) const
{
    if (index < 0 || index >= static_cast<int> (page.browserItems.size()) ||
        page.browserItems[static_cast<size_t> (index)].kind != 3)
        return {};
    const auto& folder = page.showingOtherFolder ? page.otherPresets : page.ownPresets;
    // A folder that cannot load whole banks gets an empty rectangle, and an empty rectangle
    // contains no point, so a click there falls through to expanding the bank.
    if (!folder.loadBank)
        return {};
    const auto row = browserRowRect (index);
    // The button fills the last 52 of the row with a margin of 3 on each side: 46 wide and 22 high
    // in a row 28 high. A row narrower than 52 gives it all its width.
    const float e = std::min (row.getWidth(), 52.0f);
    return { row.getRight() - e + 3.0f, row.getY() + 3.0f, std::max (e - 6.0f, 0.0f),
             std::max (row.getHeight() - 6.0f, 0.0f) };
}

int AlgoPage::Layout::browserRowAt (juce::Point<float> point) const
{
    if (!page.browserOpen || !inPaletteContent (paletteRect(), pickerMetrics(), point))
        return -1;
    for (int i = 0; i < static_cast<int> (page.browserItems.size()); ++i)
    {
        const int kind = page.browserItems[static_cast<size_t> (i)].kind;
        // Headers and the "none saved" placeholders are not clickable, and a point in the gap
        // between two rows hits neither.
        if (kind != 0 && kind != 1 && browserRowRect (i).contains (point))
            return i;
    }
    return -1;
}

//==============================================================================
// Ring chain

juce::Rectangle<float> AlgoPage::Layout::chainSlotRect (int index) const
{
    const float gap = pickerMetrics().cellGap;
    const auto q = chainRect();
    // Cells are sized for the most instances the face keeps, not for those present, so they keep
    // their size while the chain fills up.
    const int most = std::max (page.faceLimit(), 1);
    const int cols = std::min (most, 4);
    // Rounds up: a limit of 6 gives 4 columns and 2 rows, a limit of 1 a single cell filling the
    // chain.
    const int rows = (cols + most - 1) / cols;
    const float w = (q.getWidth() - static_cast<float> (cols - 1) * gap) / static_cast<float> (cols);
    const float h = (q.getHeight() - static_cast<float> (rows - 1) * gap) / static_cast<float> (rows);
    return { q.getX() + (w + gap) * static_cast<float> (index % cols),
             q.getY() + (h + gap) * static_cast<float> (index / cols), w, h };
}

int AlgoPage::Layout::chainSlotAt (juce::Point<float> point) const
{
    // Only occupied cells can be hit; a point on a free one gives -1.
    for (int i = 0; i < page.side().instances.size(); ++i)
        if (chainSlotRect (i).contains (point))
            return i;
    return -1;
}

int AlgoPage::Layout::chainInsertIndexAt (juce::Point<float> point) const
{
    const float gap = pickerMetrics().cellGap;
    const auto q = chainRect();
    // A drop may miss the chain by up to two gaps above or below and still count, but not to the
    // left or right.
    if (point.x < q.getX() || point.x >= q.getRight() || point.y < q.getY() - 2.0f * gap ||
        point.y >= q.getBottom() + 2.0f * gap)
        return -1;

    const int count = page.side().instances.size();
    for (int i = 0; i < count; ++i)
    {
        const auto s = chainSlotRect (i);
        // The left half of a cell means before it, and the right half goes on to the next cell.
        // With three instances in one row, the right half of the first gives 1, and the right half
        // of the last gives 3, which appends.
        if (point.y >= s.getY() - gap && point.y <= s.getBottom() + gap && point.x < s.getCentreX())
            return i;
    }
    return count;
}

//==============================================================================
// Controls region

juce::Rectangle<float> AlgoPage::Layout::controlRowRect (int index) const
{
    // Takes the fixed parts off the region one by one and shares the rest among the rows. Each
    // part is limited to what is still available, so the remainder never goes negative.
    const auto s = subTilesRect();
    float top = s.getY();
    float available = s.getHeight();
    // On the ring face the chain lies at the top of this region, so the rows start 6 below its
    // height.
    if (page.side().kind == slot::ringFace)
    {
        const float chain = std::min (available, chainRect().getHeight() + 6.0f);
        top += chain;
        available -= chain;
    }
    const float header = std::min (available, controlsHeader);
    available -= header;
    // The sets lie at the bottom, so they reduce the space for rows without moving the first one
    // down.
    if (const float sets = setsHeight(); sets > 0.0f)
        available -= std::min (available, sets + 6.0f);

    const auto* shown = page.shownAlgo();
    // With no shown algorithm, or one without controls, the region is treated as one row, which
    // also avoids dividing by zero.
    const int rows = std::max (shown != nullptr ? shown->controlCount : 0, 1);
    // Rows are at most 40 apart. For 4 controls off the ring in a region 294 high, 34 of header
    // and 60 + 6 of sets leave 194, or 48.5 each, so the pitch is 40 and a row is 36 high.
    const float pitch = std::min (available / static_cast<float> (rows), 40.0f);
    return { s.getX(), top + header + static_cast<float> (index) * pitch, s.getWidth(),
             std::max (pitch - 4.0f, 20.0f) };
}

int AlgoPage::Layout::controlRowAt (juce::Point<float> point) const
{
    const auto* shown = page.shownAlgo();
    if (shown == nullptr)
        return -1;
    for (int i = 0; i < shown->controlCount; ++i)
        if (controlRowRect (i).contains (point))
            return i;
    return -1;
}

juce::Rectangle<float> AlgoPage::Layout::rangeBandRect (int index) const
{
    const auto row = controlRowRect (index);
    // At most the lower half of the row, so the upper half stays clear: a row 36 high gets the
    // default 16, one 20 high gets 10.
    const float band = std::min (row.getHeight() / 2.0f, pickerMetrics().rangeStripH);
    return { row.getX(), row.getBottom() - band, row.getWidth(), band };
}

zemra::RangeStripGeometry AlgoPage::Layout::rangeStripGeometry (int index) const
{
    const auto row = controlRowRect (index);
    const auto band = rangeBandRect (index);
    zemra::RangeStripGeometry strip;
    // The strip runs left to right, 14 in from the row's left edge and ending 10 before its right
    // edge. Its length is kept at 1 or more, however narrow the row gets.
    strip.originX = row.getX() + 14.0f;
    strip.originY = band.getY() + band.getHeight() / 2.0f - 1.0f;
    strip.dirX = 1.0f;
    strip.dirY = 0.0f;
    strip.length = std::max (row.getWidth() - 24.0f, 1.0f);
    return strip;
}

//==============================================================================
// Control sets

juce::Rectangle<float> AlgoPage::Layout::setCardRect (int index) const
{
    const int count = page.setCardCount();
    // Past this check there is at least one card, so the column count below cannot be zero.
    if (index < 0 || index >= count)
        return {};
    const float gap = pickerMetrics().cellGap;
    const auto t = setsRect();
    const int cols = std::min (count, 3);
    const float w = (t.getWidth() - static_cast<float> (cols - 1) * gap) / static_cast<float> (cols);
    // Three cards or fewer is the single-row case of setsHeight(), which reserves the space for
    // these same heights.
    const float h = count <= 3 ? 42.0f : 34.0f;
    return { t.getX() + (w + gap) * static_cast<float> (index % cols),
             t.getY() + setsHeader + (h + gap) * static_cast<float> (index / cols), w, h };
}

// Finds a card by what it carries instead of by its place, so callers need not know the order in
// which setCardKind() lists pairs and quads. Empty when the shown algorithm has no such set.
juce::Rectangle<float> AlgoPage::Layout::setCardFor (bool quad, int k) const
{
    const int count = page.setCardCount();
    for (int i = 0; i < count; ++i)
        if (const auto kind = page.setCardKind (i); kind && kind->quad == quad && kind->k == k)
            return setCardRect (i);
    return {};
}

//==============================================================================
// Face cards

juce::Rectangle<float> AlgoPage::Layout::faceCardRect (int index) const
{
    if (index < 0 || index >= static_cast<int> (slot::faceKinds.size()))
        return {};
    const auto f = faceCardsRect();
    // The width is split for five cards and the four gaps between them: 1000 wide gives 192 each.
    // The bounds check follows the list of face kinds but this split does not, so the two have to
    // be changed together.
    const float w = (f.getWidth() - 4.0f * faceCardGap) / 5.0f;
    return { f.getX() + (w + faceCardGap) * static_cast<float> (index), f.getY(), w, f.getHeight() };
}

int AlgoPage::Layout::faceCardAt (juce::Point<float> point) const
{
    for (int i = 0; i < static_cast<int> (slot::faceKinds.size()); ++i)
        if (faceCardRect (i).contains (point))
            return i;
    return -1;
}

//==============================================================================
// Tune inspector

TuneRectList AlgoPage::tuneRects() const
{
    TuneRectList rects;
    // Without a host there is no component to convert from, and an area without size has not been
    // laid out yet.
    if (host == nullptr || area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return rects;

    // Lists a region under the key it is tuned by, converted from the host's coordinates to the
    // root's. Empty regions are left out, such as the sets while the browser is open.
    const auto add = [this, &rects] (const char* key, Rect r)
    {
        if (!r.isEmpty())
            rects.emplace_back (key, componentRectToRoot (host, r));
    };
    add ("algoPage.rail", layout().railRect());
    add ("algoPage.palette", layout().paletteRect());
    add ("algoPage.subTiles", layout().subTilesRect());
    add ("algoPage.sets", layout().setsRect());
    // chainRect() gives a rectangle on every face, so the ring has to be checked for here.
    if (side().kind == slot::ringFace)
        add ("algoPage.chain", layout().chainRect());
    add ("algoPage.faceCards", layout().faceCardsRect());
    return rects;
}

} // namespace shaper::ui
