/*
 * Computes where each part of the pop-up lies, for its three forms: small, large with four
 * quarters, and full size with a square surface, a side column and a lower area. Rectangles are
 * worked out from the current window size and setup on every call, and many build on one another,
 * so moving one can carry others along. In the large forms each passes through a tune key that may
 * replace it. regions() lists the resulting areas under the same keys, in root coordinates.
 */
#include "zemra/DualXYPopup.h"
#include "zemra/Services.h"

#include <algorithm>

namespace zemra
{

namespace
{
    juce::Rectangle<float> rect (float x, float y, float w, float h)
    {
        return { x, y, w, h };
    }
} // namespace

// The small pop-up skips the tuning, so its rectangles are the plain computed ones.
juce::Rectangle<float> DualXYControl::Popup::Layout::tuned (const char* key, juce::Rectangle<float> area) const
{
    return popup.large ? services().tunedBounds (key, area, &popup) : area;
}

float DualXYControl::Popup::Layout::chipBand() const
{
    // Each row of chips takes 26 pixels, so two rows push the parts below down by 52.
    return popup.hasChips ? 26.0f * static_cast<float> (popup.chipRows) : 0.0f;
}

float DualXYControl::Popup::Layout::actionBand() const
{
    return popup.owner.setup.actions.empty() ? 0.0f : 26.0f;
}

float DualXYControl::Popup::Layout::schemeBand() const
{
    // The 34 pixels of schemeRect plus 6 of space below it. The full-size form has no such row.
    return popup.large && !popup.fullSize && popup.owner.setup.schemeCaption ? 40.0f : 0.0f;
}

float DualXYControl::Popup::Layout::fullSizeSide() const
{
    const auto w = static_cast<float> (popup.getWidth());
    const auto h = static_cast<float> (popup.getHeight());
    // The smallest of the three limits wins, but never less than 120. A window of 600 by 700 gives
    // 324, 281.4 and 300, so the side is 281.4.
    return std::max (120.0f, std::min ({ 0.54f * w, 0.42f * (h - 30.0f), 300.0f }));
}

float DualXYControl::Popup::Layout::lowerAreaTop() const
{
    // Leaves room under the surface for the X range bar and the chip strip. With a side of 300 the
    // surface ends at 324, the bar at 338, the strip runs from 346 to 374 and the lower area
    // starts at 384.
    return fullSizeSide() + 84.0f;
}

float DualXYControl::Popup::Layout::sideColumnLeft() const
{
    return fullSizeSide() + 20.0f;
}

juce::Rectangle<float> DualXYControl::Popup::Layout::surfaceRect() const
{
    const auto w = static_cast<float> (popup.getWidth());
    const auto h = static_cast<float> (popup.getHeight());
    if (popup.fullSize)
    {
        // The 14 taken off is the thickness of a range bar. The Y bar fits between 8 and 22, left
        // of the surface, and the X bar directly below it.
        const float side = std::max (0.0f, fullSizeSide() - 14.0f);
        return tuned ("padPopup.surface", rect (22.0f, 38.0f, side, side));
    }
    if (popup.large)
        return tuned ("padPopup.surface", rect (0.0f, 0.0f, w / 2.0f, h / 2.0f));
    // What remains above the chip rows, the 52 pixels of the chip strip and the action row; a very
    // low window leaves a height of 0.
    return rect (0.0f, 0.0f, w, std::max (0.0f, h - actionBand() - chipBand() - 52.0f));
}

juce::Rectangle<float> DualXYControl::Popup::Layout::rangeXRect() const
{
    if (!popup.fullSize)
        return {};
    // Built on the tuned surface, so the bar follows when the surface is moved.
    const auto u = surfaceRect();
    return tuned ("padPopup.rangeX", rect (u.getX(), u.getBottom(), u.getWidth(), 14.0f));
}

juce::Rectangle<float> DualXYControl::Popup::Layout::rangeYRect() const
{
    if (!popup.fullSize)
        return {};
    const auto u = surfaceRect();
    return tuned ("padPopup.rangeY", rect (u.getX() - 14.0f, u.getY(), 14.0f, u.getHeight()));
}

juce::Rectangle<float> DualXYControl::Popup::Layout::controlsRect() const
{
    const auto w = static_cast<float> (popup.getWidth());
    const auto h = static_cast<float> (popup.getHeight());
    // In a short window the height can come out negative. The rectangles derived from this one
    // clamp it, and regions() drops such an area.
    if (popup.fullSize)
        return tuned ("padPopup.controls", rect (0.0f, lowerAreaTop(), w, h - lowerAreaTop()));
    return tuned ("padPopup.controls", rect (0.0f, h / 2.0f, w / 2.0f, h / 2.0f));
}

juce::Rectangle<float> DualXYControl::Popup::Layout::configRect() const
{
    const auto w = static_cast<float> (popup.getWidth());
    const auto h = static_cast<float> (popup.getHeight());
    if (popup.fullSize)
    {
        const float x0 = sideColumnLeft();
        // The column ends 10 pixels above the lower area, level with the bottom of the chip strip
        // in the default layout.
        return tuned ("padPopup.config", rect (x0, 38.0f, w - x0 - 8.0f, lowerAreaTop() - 10.0f - 38.0f));
    }
    return tuned ("padPopup.config", rect (w / 2.0f, 0.0f, w / 2.0f, h / 2.0f));
}

juce::Rectangle<float> DualXYControl::Popup::Layout::helpRect() const
{
    const auto w = static_cast<float> (popup.getWidth());
    const auto h = static_cast<float> (popup.getHeight());
    if (popup.fullSize)
    {
        // In the full-size form help takes the lowest 110 pixels of the config column rather than
        // an area of its own.
        const auto g = configRect();
        return tuned ("padPopup.help", rect (g.getX(), g.getBottom() - 110.0f, g.getWidth(), 110.0f));
    }
    return tuned ("padPopup.help", rect (w / 2.0f, h / 2.0f, w / 2.0f, h / 2.0f));
}

juce::Rectangle<float> DualXYControl::Popup::Layout::chipStripRect() const
{
    const auto w = static_cast<float> (popup.getWidth());
    const auto h = static_cast<float> (popup.getHeight());
    if (popup.fullSize)
        return tuned ("padPopup.chipStrip", rect (8.0f, fullSizeSide() + 46.0f, fullSizeSide(), 28.0f));
    if (popup.large)
    {
        const auto q = controlsRect();
        // Here a is the usable height and m the part taken by the rows above, capped at a so that
        // nothing turns negative. Controls 200 high with one chip row and no scheme give a = 188
        // and m = 32, so the strip starts 41 below the top and is 46 high.
        const float a = std::max (0.0f, q.getHeight() - 12.0f);
        const float m = std::min (a, chipBand() + schemeBand() + 6.0f);
        return tuned ("padPopup.chipStrip",
                      rect (q.getX() + 8.0f, q.getY() + 6.0f + m + 3.0f, std::max (0.0f, q.getWidth() - 16.0f),
                            std::max (0.0f, std::min (a - m, 52.0f) - 6.0f)));
    }
    // Small form: 52 for the strip, or 78 when the action row of 26 lies below it. At a height of
    // 300 with actions the strip runs from 227 to 269 and the action row from 277 to 297.
    const float c = std::min (popup.owner.setup.actions.empty() ? 52.0f : 78.0f, h);
    return rect (6.0f, h - c + 5.0f, std::max (0.0f, w - 12.0f), std::max (0.0f, std::min (c, 52.0f) - 10.0f));
}

juce::Rectangle<float> DualXYControl::Popup::Layout::actionRowRect() const
{
    const auto w = static_cast<float> (popup.getWidth());
    const auto h = static_cast<float> (popup.getHeight());
    if (popup.large)
    {
        const auto g = configRect();
        const float b = std::max (0.0f, g.getHeight() - 16.0f);
        // Skips up to 14 pixels for the heading. A config area 200 high puts the row 22 below its
        // top, 30 high.
        const float e = std::min (b, 14.0f);
        return tuned ("padPopup.actionRow", rect (g.getX() + 10.0f, g.getY() + 8.0f + e,
                                                  std::max (0.0f, g.getWidth() - 20.0f), std::min (b - e, 30.0f)));
    }
    const float c = std::min (actionBand(), h);
    return rect (6.0f, h - c + 3.0f, std::max (0.0f, w - 12.0f), std::max (0.0f, c - 6.0f));
}

juce::Rectangle<float> DualXYControl::Popup::Layout::readoutsRect() const
{
    const auto q = controlsRect();
    // Room for the face tabs, which are 22 high with 6 below. It must match the stack in
    // faceTabsRect, or the readouts run into the tabs.
    const float f = popup.large && popup.owner.setup.popupMode ? 28.0f : 0.0f;
    const float b = std::max (0.0f, q.getHeight() - 12.0f);
    // Adds up everything stacked above. One chip row, no scheme and the tabs make 118, so of 188
    // usable pixels the readouts get 70.
    const float l = std::min (b, chipBand() + schemeBand() + 6.0f + 52.0f + 6.0f + f);
    return tuned ("padPopup.readouts",
                  rect (q.getX() + 8.0f, q.getY() + 6.0f + l, std::max (0.0f, q.getWidth() - 16.0f), b - l));
}

juce::Rectangle<float> DualXYControl::Popup::Layout::faceTabsRect() const
{
    if (popup.fullSize)
    {
        // A tab is 74 wide plus a gap of 6, and the last gap is dropped: 4 tabs make 314, 2 make
        // 154.
        const float n = popup.owner.sides[0].singleFace ? 2.0f : 4.0f;
        return tuned ("padPopup.faceTabs", rect (70.0f, 4.0f, n * 80.0f - 6.0f, 22.0f));
    }
    const auto q = controlsRect();
    const float a = std::max (0.0f, q.getHeight() - 12.0f);
    const float h = std::min (a, chipBand() + schemeBand() + 6.0f + 52.0f + 6.0f);
    return tuned ("padPopup.faceTabs", rect (q.getX() + 8.0f, q.getY() + 6.0f + h,
                                             std::max (0.0f, q.getWidth() - 16.0f), std::min (a - h, 22.0f)));
}

juce::Rectangle<float> DualXYControl::Popup::Layout::closeButtonRect() const
{
    if (!popup.fullSize)
        return {};
    return tuned ("padPopup.close", rect (static_cast<float> (popup.getWidth()) - 30.0f, 4.0f, 22.0f, 22.0f));
}

juce::Rectangle<float> DualXYControl::Popup::Layout::schemeRect() const
{
    if (popup.fullSize)
        return {};
    const auto q = controlsRect();
    return tuned ("padPopup.scheme", rect (q.getX() + 8.0f, q.getY() + 6.0f, std::max (0.0f, q.getWidth() - 16.0f),
                                           std::min (std::max (0.0f, q.getHeight() - 12.0f), 34.0f)));
}

int DualXYControl::Popup::Layout::faceTabAt (juce::Point<float> point) const
{
    if (!popup.large || !popup.owner.setup.popupMode)
        return -1;
    // A first side with a single face has 2 tabs instead of 4; faceTabsRect must use the same
    // count.
    const int n = popup.owner.sides[0].singleFace ? 2 : 4;
    const float gap = popup.fullSize ? 6.0f : 4.0f;
    const auto tabs = faceTabsRect();
    // Divides the real width of the row, so tuned tabs still hit correctly. A compact row 200 wide
    // with 4 tabs gives 47 each; points in the gaps return -1.
    const float w = (tabs.getWidth() - static_cast<float> (n - 1) * gap) / static_cast<float> (n);
    for (int i = 0; i < n; ++i)
        if (rect (tabs.getX() + (w + gap) * static_cast<float> (i), tabs.getY(), w, tabs.getHeight()).contains (point))
            return i;
    return -1;
}

std::vector<DualXYControl::Popup::Region> DualXYControl::Popup::regions() const
{
    std::vector<Region> list;
    // The small form has no tuned areas and a hidden pop-up has none on screen, so both give an
    // empty list.
    if (!large || !isVisible())
        return list;

    const auto add = [this, &list] (const char* key, juce::Rectangle<float> area)
    {
        // Areas without width or height are left out, so a part that the current form lacks needs
        // no check of its own.
        if (area.getWidth() > 0.0f && area.getHeight() > 0.0f)
            list.push_back ({ key, services().boundsInRoot (this, area).toFloat() });
    };

    const auto shown = layout();
    add ("padPopup.surface", shown.surfaceRect());
    if (fullSize)
    {
        add ("padPopup.rangeX", shown.rangeXRect());
        add ("padPopup.rangeY", shown.rangeYRect());
    }
    add ("padPopup.controls", shown.controlsRect());
    add ("padPopup.config", shown.configRect());
    add ("padPopup.help", shown.helpRect());
    if (owner.setup.schemeCaption)
        add ("padPopup.scheme", shown.schemeRect());
    if (hasChips && chipRows > 0) // a chip band of 26 per row
        add ("padPopup.toggleRow", shown.toggleRowRect());
    add ("padPopup.chipStrip", shown.chipStripRect());
    if (!owner.setup.actions.empty())
        add ("padPopup.actionRow", shown.actionRowRect());
    add ("padPopup.readouts", shown.readoutsRect());
    if (owner.setup.popupMode)
        add ("padPopup.faceTabs", shown.faceTabsRect());
    if (panel != nullptr && panel->hasPresetButtons())
        add ("padPopup.presetButtons", shown.presetButtonsRect());
    // The panel and the launcher share the same place, so at most one of them is listed.
    if (panel != nullptr)
        add ("padPopup.panel", shown.panelRect());
    else if (owner.setup.openAlgorithms)
        add ("padPopup.algoChip", shown.launcherRect());

    if (hasChips)
    {
        const auto chips = chipList();
        // One rectangle per chip in list order, so the same index serves both lists. Chips without
        // a row key are skipped.
        const auto rects = shown.chipRects (static_cast<int> (chips->size()));
        for (std::size_t i = 0; i < chips->size(); ++i)
            if ((*chips)[i].rowKey != nullptr)
                add ((*chips)[i].rowKey, rects[i]);
    }
    return list;
}

} // namespace zemra
