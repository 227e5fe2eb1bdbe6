/*
 * Lays out, paints and handles the pointer for the popup's chips, its action row and its launcher
 * button. Geometry comes from Layout: toggleRowRect gives the band, chipRects cuts it into one
 * rectangle per chip, and both chipAt and paintChipStrip read those rectangles, so hits and
 * drawing agree. Painting takes the chip list from a cache kept per face, while pressing, dragging
 * and releasing ask the provider for a new one. A press on a value chip stores its index and
 * starting point, which dragChip and then releaseChip rely on.
 */
#include "zemra/DualXYPopup.h"
#include "zemra/Services.h"

#include <algorithm>
#include <cmath>

namespace zemra
{

namespace
{
    constexpr float chipGap = 5.0f;
    // The pitch exceeds the row height by 6 pixels, which is the gap between rows. listScrollLimit
    // subtracts the same 6 as a literal, so change them together.
    constexpr float listRowPitch = 40.0f;
    constexpr float listRowHeight = 34.0f;
    constexpr float scrollBarWidth = 10.0f;

    void drawCentred (juce::Graphics& g, const char* key, juce::Rectangle<float> area, const juce::String& text,
                      float height)
    {
        // The key lets the tuning service adjust the text for this area before it is drawn. Text
        // that is still too wide ends in an ellipsis.
        const auto shown = services().tunedText (g, key, area, text, height, juce::Font::plain);
        g.drawText (shown, area, juce::Justification::centred, true);
    }
} // namespace

std::shared_ptr<const DualXYControl::Popup::ChipList> DualXYControl::Popup::chipList() const
{
    const int face = surfaceDrag.face;
    // A missing list, the stale flag or a change of face each force a rebuild. Data that changes
    // without one of these stays hidden behind the cached list.
    if (chipCache == nullptr || chipCacheStale || chipCacheFace != face)
    {
        chipCache = std::make_shared<const ChipList> (freshChips());
        // Captions are looked up by chip index, so they are reset to the new list's size whenever
        // the list is replaced.
        captionCache.assign (chipCache->size(), {});
        chipCacheFace = face;
        chipCacheStale = false;
    }
    // Sharing ownership keeps the list alive for a caller that is still walking it when a later
    // call replaces the cache.
    return chipCache;
}

DualXYControl::Popup::ChipList DualXYControl::Popup::freshChips() const
{
    // Without a provider the list is empty, so callers need no separate check for one.
    return owner.calls.chipsProvider ? owner.calls.chipsProvider (surfaceDrag.face) : ChipList{};
}

juce::Rectangle<float> DualXYControl::Popup::Layout::toggleRowRect() const
{
    const auto w = static_cast<float> (popup.getWidth());
    const auto h = static_cast<float> (popup.getHeight());
    const float rowsH = chipBand();
    if (popup.fullSize)
    {
        const auto g = configRect();
        const float top = g.getY() + 18.0f;
        // The list fills the space from 18 pixels below the top of the config area to 8 pixels
        // above the help area.
        return tuned ("padPopup.toggleRow", { g.getX(), top, g.getWidth(), helpRect().getY() - 8.0f - top });
    }
    if (popup.large)
    {
        const auto q = controlsRect();
        const float s = popup.owner.setup.schemeCaption ? 40.0f : 0.0f;
        const float a = std::max (0.0f, q.getHeight() - 12.0f);
        // The scheme caption takes up to 40 pixels first and the chips get what is left. With a
        // controls height of 100, a is 88, lift is 40, and the band gets at most 48.
        const float lift = std::min (a, s);
        return tuned ("padPopup.toggleRow", { q.getX() + 8.0f, q.getY() + 6.0f + lift,
                                              std::max (0.0f, q.getWidth() - 16.0f), std::min (a - lift, rowsH) });
    }
    // The band is measured up from the popup's bottom edge, with more room below it when there are
    // actions. For h 300, rowsH 40 and no actions, e is 92, so the band starts at 211 and is 34
    // high.
    const float e = std::min (h, rowsH + (popup.owner.setup.actions.empty() ? 52.0f : 78.0f));
    return { 6.0f, h - e + 3.0f, std::max (0.0f, w - 12.0f), std::max (0.0f, std::min (e, rowsH) - 6.0f) };
}

int DualXYControl::Popup::Layout::pageCount (int count) const
{
    if (popup.fullSize)
        return 1;
    const int capacity = std::max (1, popup.chipRows) * (popup.large ? 3 : 4);
    // Once the chips overflow, each page gives up one cell to the pager. In the large layout with
    // two rows the capacity is 6: six chips fit on one page, but seven need (7 + 4) / 5 = 2 pages.
    // Capacity is at least 3, so the divisor cannot reach zero.
    return count > capacity ? (count + capacity - 2) / (capacity - 1) : 1;
}

std::vector<juce::Rectangle<float>> DualXYControl::Popup::Layout::chipRects (int count) const
{
    // The result is indexed like the chip list. Chips on another page keep an empty rectangle,
    // which chipAt and paintChipStrip take as a sign to skip them.
    std::vector<juce::Rectangle<float>> rects (static_cast<std::size_t> (std::max (0, count)));
    if (popup.fullSize)
    {
        for (int i = 0; i < count; ++i)
            rects[static_cast<std::size_t> (i)] = listRowRect (i);
        return rects;
    }

    const auto r = toggleRowRect();
    const int rows = std::max (1, popup.chipRows);
    const int columns = popup.large ? 3 : 4;
    const float h = (r.getHeight() - static_cast<float> (rows - 1) * chipGap) / static_cast<float> (rows);
    const int pages = pageCount (count);
    if (pages == 1)
    {
        // Rounding up fills the earlier rows first, and a shorter last row gets wider chips. Five
        // chips in two rows give perRow 3, so the second row shares the full width between two.
        const int perRow = std::max (1, (count + rows - 1) / rows);
        for (int i = 0; i < count; ++i)
        {
            const int row = i / perRow;
            const int inRow = std::min (perRow, count - perRow * row);
            const float w = (r.getWidth() - static_cast<float> (inRow - 1) * chipGap) / static_cast<float> (inRow);
            rects[static_cast<std::size_t> (i)] = { r.getX() + static_cast<float> (i % perRow) * (w + chipGap),
                                                    r.getY() + static_cast<float> (row) * (h + chipGap), w, h };
        }
        return rects;
    }

    const int perPage = rows * columns - 1; // the last cell of the last row is the pager
    // chipPage may be left over from a longer list, so it is wrapped here instead of being trusted
    // as an index. A stored 2 with two pages shows page 0.
    const int page = popup.chipPage % pages;
    const float w = (r.getWidth() - static_cast<float> (columns - 1) * chipGap) / static_cast<float> (columns);
    for (int i = 0; i < count; ++i)
    {
        // With two rows of three, perPage is 5. On page 1, chip 7 gets slot 2, the third cell of
        // the top row, while chip 4 gets slot -1 and stays empty.
        const int slot = i - perPage * page;
        if (slot < 0 || slot >= perPage)
            continue;
        rects[static_cast<std::size_t> (i)] = { r.getX() + static_cast<float> (slot % columns) * (w + chipGap),
                                                r.getY() + static_cast<float> (slot / columns) * (h + chipGap), w, h };
    }
    return rects;
}

juce::Rectangle<float> DualXYControl::Popup::Layout::pagerRect (int count) const
{
    if (popup.fullSize || pageCount (count) <= 1)
        return {};
    const auto r = toggleRowRect();
    const int rows = std::max (1, popup.chipRows);
    const int columns = popup.large ? 3 : 4;
    // The cell size must follow the same arithmetic as the paged branch of chipRects, or the pager
    // would drift from the cell left free for it.
    const float h = (r.getHeight() - static_cast<float> (rows - 1) * chipGap) / static_cast<float> (rows);
    const float w = (r.getWidth() - static_cast<float> (columns - 1) * chipGap) / static_cast<float> (columns);
    return { r.getX() + static_cast<float> (columns - 1) * (w + chipGap),
             r.getY() + static_cast<float> (rows - 1) * (h + chipGap), w, h };
}

juce::String DualXYControl::Popup::pagerText (int count) const
{
    const int pages = layout().pageCount (count);
    // The same wrap as in chipRects keeps the number in step with the chips on show, counted from
    // one: chipPage 1 of two pages reads "MORE 2/2".
    return "MORE " + juce::String (chipPage % pages + 1) + "/" + juce::String (pages);
}

int DualXYControl::Popup::Layout::chipAt (juce::Point<float> point, int count) const
{
    const auto rects = chipRects (count);
    const auto row = toggleRowRect();
    for (int i = 0; i < count; ++i)
    {
        const auto& area = rects[static_cast<std::size_t> (i)];
        if (area.isEmpty() || !area.contains (point))
            continue;
        // In the full-size list a row can be scrolled partly or wholly out of view, so a point
        // inside its rectangle counts only if it is also inside the visible list area.
        if (!popup.fullSize || row.contains (point))
            return i;
        // A row that a tune key moved out of the list is hit wherever it is drawn.
        if (!area.intersects (row) && area != untunedListRow (i))
            return i;
    }
    return -1;
}

float DualXYControl::Popup::Layout::listScrollLimit() const
{
    if (!popup.fullSize || !popup.hasChips)
        return 0.0f;
    // The last row has no gap after it, hence the 6 taken off. Ten chips make 394 pixels of
    // content, so a list area 300 high can scroll by 94.
    const auto content = static_cast<float> (popup.chipList()->size()) * listRowPitch - 6.0f;
    return std::max (0.0f, content - toggleRowRect().getHeight());
}

void DualXYControl::Popup::scrollListBy (float pixels)
{
    // The limit is at least zero, which std::clamp needs to have a valid range. Positive pixels
    // move the rows up.
    listScroll = std::clamp (listScroll + pixels, 0.0f, layout().listScrollLimit());
    repaint();
}

juce::Rectangle<float> DualXYControl::Popup::Layout::untunedListRow (int index) const
{
    const auto r = toggleRowRect();
    // Rows give up width for the scroll bar only when there is something to scroll.
    const float width = listScrollLimit() > 0.0f ? r.getWidth() - scrollBarWidth : r.getWidth();
    // With listScroll at 50, row 3 starts 120 - 50 = 70 pixels below the top of the list. Rows
    // above the view get positions above that top.
    return { r.getX(), r.getY() + listRowPitch * static_cast<float> (index) - popup.listScroll, width, listRowHeight };
}

juce::Rectangle<float> DualXYControl::Popup::Layout::listRowRect (int index) const
{
    const auto row = untunedListRow (index);
    if (!popup.large)
        return row;
    const auto chips = popup.chipList();
    // The caller's count may come from a fresh list while this one is cached, so the index can lie
    // past the end. Such a row falls back to its plain position.
    if (index < 0 || index >= static_cast<int> (chips->size()))
        return row;
    const auto* key = (*chips)[static_cast<std::size_t> (index)].rowKey;
    return key != nullptr ? services().tunedBounds (key, row, &popup) : row;
}

const juce::String& DualXYControl::Popup::listValueCaption (int index, const DualXYControl::ToggleChip& chip) const
{
    // An index outside the cache shares one spare entry, so a reference returned for it changes
    // with the next such call. Other references last only until chipList rebuilds the captions.
    auto& entry = index >= 0 && index < static_cast<int> (captionCache.size())
                      ? captionCache[static_cast<std::size_t> (index)]
                      : spareCaption;
    const auto valueText = chip.valueText ? chip.valueText() : juce::String();
    if (entry.valueText != valueText || entry.label != chip.label)
    {
        entry.valueText = valueText;
        entry.label = chip.label;
        // The label is removed from the front of the value text so that it isn't shown twice:
        // label "Mix" with value "Mix 40%" gives "40%". Text that doesn't start with the label is
        // kept whole.
        entry.caption =
            valueText.startsWith (chip.label) ? valueText.substring (chip.label.length()).trim() : valueText;
    }
    return entry.caption;
}

std::vector<juce::Rectangle<float>> DualXYControl::Popup::Layout::actionChipRects() const
{
    std::vector<juce::Rectangle<float>> rects;
    const auto count = static_cast<int> (popup.owner.setup.actions.size());
    // Returning early also keeps the width calculation below from dividing by zero.
    if (count == 0)
        return rects;
    const auto row = actionRowRect();
    // Three actions in a row 310 wide leave 300 after two gaps, so each gets 100.
    const float w = (row.getWidth() - static_cast<float> (count - 1) * chipGap) / static_cast<float> (count);
    for (int i = 0; i < count; ++i)
        rects.push_back ({ row.getX() + static_cast<float> (i) * (w + chipGap), row.getY(), w, row.getHeight() });
    return rects;
}

juce::Rectangle<float> DualXYControl::Popup::Layout::launcherRect() const
{
    const auto g = configRect();
    const float a = std::max (0.0f, g.getHeight() - 16.0f);
    // The button sits lower when there are actions, by 34 more pixels. In a config area 100 high,
    // a is 84 and e is 48, which leaves room for the full height of 26.
    const float e = std::min (a, popup.owner.setup.actions.empty() ? 14.0f : 14.0f + 34.0f);
    return tuned ("padPopup.algoChip", { g.getX() + 10.0f, g.getY() + 8.0f + e, std::max (0.0f, g.getWidth() - 20.0f),
                                         std::min (26.0f, a - e) });
}

// Returns true when the press landed on the pager or a chip, even a chip without callbacks, and
// false when it hit neither.
bool DualXYControl::Popup::pressChip (juce::Point<float> point)
{
    auto chips = freshChips();
    const auto count = static_cast<int> (chips.size());
    if (layout().pagerRect (count).contains (point))
    {
        // Wraps to the first page after the last one. An empty pager rectangle contains no point,
        // so this is reached only when there are several pages.
        chipPage = (chipPage + 1) % layout().pageCount (count);
        repaint();
        return true;
    }

    const int index = layout().chipAt (point, count);
    if (index < 0)
        return false;

    auto& chip = chips[static_cast<std::size_t> (index)];
    // A chip that can report a value acts as a slider. Its value and the pointer position are
    // stored at the press so that dragChip moves relative to them and the value doesn't jump.
    if (chip.getValue)
    {
        pressedChip = index;
        chipPressX = point.x;
        chipPressValue = chip.getValue();
        // dragChip divides by this width, so it is held at 1 or more.
        chipPressWidth = std::max (1.0f, layout().chipRects (count)[static_cast<std::size_t> (index)].getWidth());
        if (chip.beginGesture)
            chip.beginGesture();
        repaint();
    }
    else if (chip.setOn)
    {
        // A chip that can't report its state is simply switched on by each press.
        chip.setOn (chip.isOn ? !chip.isOn() : true);
        repaint();
        owner.repaint();
    }
    else
    {
        repaint();
    }
    return true;
}

void DualXYControl::Popup::dragChip (float x)
{
    auto chips = freshChips();
    // The provider is asked again on each move and may now return fewer chips, so the stored index
    // is checked first.
    if (pressedChip < 0 || pressedChip >= static_cast<int> (chips.size()))
        return;
    const auto& chip = chips[static_cast<std::size_t> (pressedChip)];
    // A drag across the chip's full width covers the whole range. Pressed at x 30 with value 0.4
    // on a chip 100 wide, a move to 60 gives 0.7. Measuring from the press avoids adding up
    // rounding over many moves.
    const float value = std::clamp ((x - chipPressX) / chipPressWidth + chipPressValue, 0.0f, 1.0f);
    if (chip.setValue)
        chip.setValue (value);
    repaint();
    owner.repaint();
}

void DualXYControl::Popup::releaseChip()
{
    endPressedChip();
    repaint();
}

void DualXYControl::Popup::endPressedChip()
{
    // The index is cleared before the callback runs, so a second call finds -1 and endGesture
    // isn't sent twice for one press.
    const int index = std::exchange (pressedChip, -1);
    if (index < 0)
        return;
    auto chips = freshChips();
    if (index < static_cast<int> (chips.size()) && chips[static_cast<std::size_t> (index)].endGesture)
        chips[static_cast<std::size_t> (index)].endGesture();
}

void DualXYControl::Popup::paintChipStrip (juce::Graphics& g)
{
    if (!hasChips)
        return;
    if (fullSize)
    {
        paintMoreControls (g);
        return;
    }
    const auto& scheme = owner.scheme;
    // Holding the pointer for the whole paint keeps the chips valid while their callbacks run.
    const auto chips = chipList();
    const auto count = static_cast<int> (chips->size());
    const auto r = layout().toggleRowRect();

    g.setColour (scheme.background);
    g.fillRoundedRectangle (r.getX() - 5.0f, r.getY() - 3.0f, r.getWidth() + 10.0f, r.getHeight() + 6.0f, 8.0f);

    const auto pager = layout().pagerRect (count);
    if (!pager.isEmpty())
    {
        g.setColour (brightened (scheme.background, 0.05f));
        g.fillRoundedRectangle (pager, 4.0f);
        g.setColour (scheme.bright);
        g.drawRoundedRectangle (pager, 4.0f, 1.0f);
        drawCentred (g, "padPopup.chipPager", pager, pagerText (count), 9.5f);
    }

    const auto rects = layout().chipRects (count);
    for (int i = 0; i < count; ++i)
    {
        const auto& area = rects[static_cast<std::size_t> (i)];
        if (area.isEmpty())
            continue;
        const auto& chip = (*chips)[static_cast<std::size_t> (i)];
        if (chip.getValue)
        {
            // Clamping keeps the fill inside the chip if the callback returns a value outside 0 to
            // 1. A value of 0.25 fills 20 pixels of a chip 80 wide.
            const float v = std::clamp (chip.getValue(), 0.0f, 1.0f);
            const bool dimmed = chip.isDimmed && chip.isDimmed();
            g.setColour (scheme.background);
            g.fillRoundedRectangle (area, 4.0f);
            g.setColour (scheme.bright.withAlpha (dimmed ? 0.08f : 0.22f));
            g.fillRoundedRectangle (area.withWidth (v * area.getWidth()), 4.0f);
            g.setColour (i == pressedChip ? scheme.bright : scheme.border);
            g.drawRoundedRectangle (area, 4.0f, 1.0f);
            // The cast picks the overload that takes alpha from 0 to 255; as a float, alpha would
            // run from 0 to 1.
            g.setColour (dimmed ? scheme.text.withAlpha (static_cast<juce::uint8> (89)) : scheme.text);
            drawCentred (g, "padPopup.toggleChip", area, chip.valueText ? chip.valueText() : chip.label, 9.5f);
        }
        else
        {
            const bool on = chip.isOn && chip.isOn();
            g.setColour (on ? brightened (scheme.background, 0.05f) : scheme.background);
            g.fillRoundedRectangle (area, 4.0f);
            g.setColour (on ? scheme.bright : scheme.border);
            g.drawRoundedRectangle (area, 4.0f, 1.0f);
            g.setColour (on ? scheme.bright : scheme.text);
            drawCentred (g, "padPopup.toggleChip", area, chip.label, 9.5f);
        }
    }
}

void DualXYControl::Popup::paintActionRow (juce::Graphics& g)
{
    if (owner.setup.actions.empty())
        return;
    const auto& scheme = owner.scheme;
    const auto row = layout().actionRowRect();
    g.setColour (scheme.background);
    g.fillRoundedRectangle (row.expanded (5.0f, 3.0f), 8.0f);
    // There is one rectangle per action in the same order, so the index below serves both.
    const auto rects = layout().actionChipRects();
    for (std::size_t i = 0; i < rects.size(); ++i)
    {
        const auto& action = owner.setup.actions[i];
        g.setColour (action.lit ? brightened (scheme.background, 0.05f) : scheme.background);
        g.fillRoundedRectangle (rects[i], 4.0f);
        g.setColour (action.lit ? scheme.bright : scheme.border);
        g.drawRoundedRectangle (rects[i], 4.0f, 1.0f);
        g.setColour (action.lit ? scheme.bright : scheme.text);
        drawCentred (g, "padPopup.actionChip", rects[i], action.label, 11.5f);
    }
}

void DualXYControl::Popup::paintLauncher (juce::Graphics& g)
{
    // The launcher shows only in the large layout, while no panel is open and the owner has
    // supplied something to open.
    if (!large || fullSize || panel != nullptr || !owner.setup.openAlgorithms)
        return;
    const auto& scheme = owner.scheme;
    const auto area = layout().launcherRect();
    g.setColour (brightened (scheme.background, 0.05f));
    g.fillRoundedRectangle (area, 4.0f);
    g.setColour (scheme.bright);
    g.drawRoundedRectangle (area, 4.0f, 1.0f);
    drawCentred (
        g, "padPopup.algoLauncher", area,
        owner.setup.launcherCaption.isNotEmpty() ? owner.setup.launcherCaption : juce::String ("ALGORITHMS..."), 10.5f);
}

} // namespace zemra
