/*
 * Draws the whole page into a body rectangle with the colours of a skin palette. AlgoPage::paint
 * stores the rectangle as the page's area and then runs a short-lived Painter, whose steps take
 * their geometry from the page's layout. The steps go from back to front: rail, clipped palette or
 * browser, scroll bar, chain, controls, sets, face cards and finally the drag feedback. An item
 * being dragged is left out of its usual place and drawn as a ghost at the pointer. Painting is
 * not purely reading: the browser step can rebuild its rows and sets the content height that
 * scrolling uses.
 */
#include "ui/AlgoPage.h"

#include "chain/algo/AlgoRegistry.h"
#include "state/TuneKeys.h"
#include "ui/AlgoTiles.h"
#include "ui/FontShim.h"
#include "ui/skin/Palette.h"

#include <algorithm>
#include <cmath>

namespace shaper::ui
{

namespace
{
    using Rect = juce::Rectangle<float>;
    using Justification = juce::Justification;

    constexpr int bold = juce::Font::bold;
    constexpr int plain = juce::Font::plain;

    Rect box (float x, float y, float w, float h)
    {
        return { x, y, w, h };
    }

    // Fitted text: one line, squeezed down to the minimum horizontal scale, in whole pixels.
    void fitted (juce::Graphics& g, const juce::String& text, Rect r, Justification justification,
                 float minimumScale = 0.7f, int lines = 1)
    {
        // The minimum scale comes before the line count in this helper, the reverse of
        // drawFittedText, so a caller who wants several lines must give the scale too.
        g.drawFittedText (text, r.toNearestInt(), justification, lines, minimumScale);
    }

    // Plain text: drawn into the float rectangle as it is, without an ellipsis.
    void plainText (juce::Graphics& g, const juce::String& text, Rect r, Justification justification)
    {
        g.drawText (text, r, justification, false);
    }

    juce::Colour strongOrText (const skin::Palette& palette, bool strong)
    {
        return strong ? palette.accent2 : palette.text;
    }

    // A category header of the palette or the browser: caption and a faint rule along its foot.
    void paintHeaderRow (juce::Graphics& g, Rect r, const juce::String& caption, const skin::Palette& palette)
    {
        const auto font = makeFont (10.0f, bold);
        const auto text = tuneTextForFont (g, "algoPage.categoryHeader", r, caption, font);
        g.setColour (palette.textDim.withAlpha (0.85f));
        // The 3 pixel indent is taken off the width as well, and the maximum keeps a very narrow
        // row from getting a negative width.
        plainText (g, text, box (r.getX() + 3.0f, r.getY(), std::max (r.getWidth() - 3.0f, 0.0f), r.getHeight()),
                   Justification::centredLeft);
        g.setColour (palette.textDim.withAlpha (0.25f));
        g.fillRect (box (r.getX(), r.getBottom() - 1.0f, r.getWidth(), 1.0f));
    }

    // The 8 x 8 arrow figures of the browser rows.
    void fillTriangle (juce::Graphics& g, juce::Point<float> a, juce::Point<float> b, juce::Point<float> c)
    {
        juce::Path path;
        path.addTriangle (a, b, c);
        g.fillPath (path);
    }

    void arrowRight (juce::Graphics& g, float ax, float ay)
    {
        // ax and ay are the top left corner of the 8 x 8 box, not its centre; callers do the
        // centring.
        fillTriangle (g, { ax + 1.5f, ay }, { ax + 1.5f, ay + 8.0f }, { ax + 7.5f, ay + 4.0f });
    }

    void arrowUp (juce::Graphics& g, float ax, float ay)
    {
        fillTriangle (g, { ax, ay + 6.5f }, { ax + 8.0f, ay + 6.5f }, { ax + 4.0f, ay + 0.5f });
    }

    void arrowDown (juce::Graphics& g, float ax, float ay)
    {
        fillTriangle (g, { ax, ay + 1.5f }, { ax + 8.0f, ay + 1.5f }, { ax + 4.0f, ay + 7.5f });
    }

    // The label of the axis the last bound assign of the instance's control drives.
    juce::String axisChipLabel (const slot::Slot::Side& side, int uid, int control)
    {
        juce::String label;
        // A uid of 0 stands for no instance, so no assign is matched against it.
        if (uid == 0)
            return label;
        for (const auto& assign : side.assigns)
        {
            // The loop does not stop at a match, so a later assign overwrites an earlier one: a
            // control bound to axis 0 and then to axis 3 reads CY.
            if (!assign.bound || assign.inst != uid || assign.rank != control)
                continue;
            switch (assign.axis)
            {
            case 0:
                label = "X";
                break;
            case 1:
                label = "Y";
                break;
            case 2:
                label = "CX";
                break;
            case 3:
                label = "CY";
                break;
            default:
                // An axis outside 0 to 3 clears the label, even one found by an earlier assign.
                label = {};
                break;
            }
        }
        return label;
    }

    bool sideHolds (const slot::Slot::Side& side, const algo::AlgoDesc& desc)
    {
        // Matches by algorithm id, so one placed instance is enough and duplicates make no
        // difference.
        for (const auto& instance : side.instances)
            if (instance.algoId == desc.id)
                return true;
        return false;
    }

} // namespace

// The painting of one page, step by step; every rectangle comes from the page's layout.
struct AlgoPage::Painter
{
    // The painter only refers to the page, the graphics context and the palette, so it must not
    // outlive the paint call that made it. The page is not const because the browser step may
    // rebuild it.
    AlgoPage& page;
    juce::Graphics& g;
    const skin::Palette& palette;
    const PickerMetrics metrics = pickerMetrics();

    void drawPreview (const algo::AlgoDesc& desc, Rect r)
    {
        drawAlgoDisplay (g, r, page.previewFor (desc), palette.accent2, 0.9f, palette.textDim, true, false);
    }

    void paintRail()
    {
        for (int i = 0; i < static_cast<int> (page.categories.size()); ++i)
        {
            const auto r = page.layout().railRowRect (i);
            const int category = page.categories[static_cast<size_t> (i)];
            // While the browser is open it takes the palette's place, so no category is marked as
            // selected.
            const bool selected = category == page.selectedCategory && !page.browserOpen;
            if (selected)
            {
                g.setColour (palette.accent.withAlpha (0.2f));
                g.fillRoundedRectangle (r, 5.0f);
                g.setColour (palette.accent2);
                // The outline is centred on its path, so insetting by 0.75 keeps the outer edge of
                // a 1.5 wide line on the row's own edge.
                g.drawRoundedRectangle (r.reduced (0.75f), 5.0f, 1.5f);
            }
            else
            {
                paintRaisedTile (g, r, palette.panel2, 0.35f);
            }
            const auto text =
                tuneText (g, "algoPage.railItem", r,
                          category == 0 ? juce::String ("ALL") : algo::categoryName (category), 11.0f, bold);
            g.setColour (strongOrText (palette, selected));
            fitted (g, text, r.reduced (3.0f, 0.0f), Justification::centred);
        }
    }

    // Tests the vertical extent only. A row that is partly inside, or just touches the band, is
    // still drawn, and the clip region set in paint cuts off the rest.
    static bool outsideBand (Rect r, Rect band) { return r.getBottom() < band.getY() || r.getY() > band.getBottom(); }

    void paintNoneTile (Rect r)
    {
        paintWellTile (g, r, palette.textDim, false);
        g.setColour (palette.textDim);
        const auto none = tuneText (g, "algoPage.noneTile", r, "NONE", 13.5f, bold);
        // The two lines share the tile by proportion. At a height of 60 the caption covers 4 to
        // 34.8 and the line under it 33 to 56; the maximum guards tiles too low for either.
        plainText (g, none,
                   box (r.getX(), r.getY() + 4.0f, r.getWidth(), std::max (0.58f * r.getHeight() - 4.0f, 0.0f)),
                   Justification::centred);
        const auto sub = tuneText (g, "algoPage.noneSub", r, "drop = clear", 9.5f, plain);
        plainText (g, sub,
                   box (r.getX(), r.getY() + 0.55f * r.getHeight(), r.getWidth(),
                        std::max (0.45f * r.getHeight() - 4.0f, 0.0f)),
                   Justification::centred);
    }

    void paintAlgoTile (Rect r, const algo::AlgoDesc& desc, const algo::AlgoDesc* shown)
    {
        // Compares addresses, not ids, so the palette entry and shownAlgo must refer to the same
        // descriptor object for the tile to be highlighted.
        const bool isShown = &desc == shown;
        paintRaisedTile (g, r, palette.panel2, isShown ? 0.9f : 0.4f);

        // The preview's height is what remains after 24 pixels for label and margins, but at least
        // 8. A 74 high tile gives 50: the dark box covers 5 to 55 and the label 57 to 73.
        const float p = std::max (r.getHeight() - 24.0f, 8.0f);
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        g.fillRoundedRectangle (box (r.getX() + 5.0f, r.getY() + 5.0f, r.getWidth() - 10.0f, p), 3.0f);
        // The drawing sits 2 pixels inside the dark box at the sides and 1.5 at top and bottom.
        drawPreview (desc, box (r.getX() + 7.0f, r.getY() + 6.5f, std::max (r.getWidth() - 14.0f, 0.0f),
                                std::max (p - 3.0f, 0.0f)));

        const auto label = tuneText (g, "algoPage.tileLabel", r, desc.caption, 11.0f, bold);
        g.setColour (strongOrText (palette, isShown));
        fitted (g, label,
                box (r.getX() + 3.0f, r.getY() + p + 7.0f, std::max (r.getWidth() - 6.0f, 0.0f),
                     std::max (r.getHeight() - p - 8.0f, 0.0f)),
                Justification::centred);

        if (isShown)
        {
            g.setColour (palette.accent2);
            g.drawRoundedRectangle (r.reduced (0.75f), 4.0f, 1.5f);
        }
        // The dot tells that the side holds this algorithm and is independent of the highlight,
        // which marks the one whose controls are shown.
        if (sideHolds (page.side(), desc))
        {
            g.setColour (palette.accent);
            g.fillEllipse (r.getRight() - 10.0f, r.getY() + 3.0f, 7.0f, 7.0f);
        }
    }

    void paintTiles()
    {
        const auto band = page.layout().paletteRect();
        const auto* shown = page.shownAlgo();
        // Tile 0 is None and tile n shows entry n - 1, hence the loop's upper limit includes the
        // number of entries.
        for (int n = 0; n <= static_cast<int> (page.paletteEntries.size()); ++n)
        {
            const auto r = page.layout().tileRect (n);
            if (outsideBand (r, band) || (page.dragging && n == page.dragTile))
                continue;
            if (n == 0)
            {
                paintNoneTile (r);
                continue;
            }
            const auto& entry = page.paletteEntries[static_cast<size_t> (n - 1)];
            // An entry without a descriptor is a category header.
            if (entry.desc == nullptr)
                paintHeaderRow (g, r, algo::categoryName (entry.category), palette);
            else
                paintAlgoTile (r, *entry.desc, shown);
        }
    }

    void paintBrowser()
    {
        // The callback is optional, so it is tested before it is called. A differing generation
        // means the rows are out of date, and they are rebuilt before any of them is measured or
        // drawn.
        if (page.partsGeneration && page.partsGeneration() != page.browserGeneration)
            page.rebuildBrowser();
        // The offset after the last row is the height of the content. It is stored before the
        // scroll bar is painted, and the wheel and the bar's drag use the same value for their
        // limits.
        page.paletteHeight = page.layout().browserOffset (static_cast<int> (page.browserItems.size()));

        const auto band = page.layout().paletteRect();
        for (int i = 0; i < static_cast<int> (page.browserItems.size()); ++i)
        {
            const auto r = page.layout().browserRowRect (i);
            if (outsideBand (r, band) || (page.dragging && i == page.pressedItem))
                continue;
            paintBrowserRow (i, r, page.browserItems[static_cast<size_t> (i)]);
        }
    }

    void paintBrowserRow (int index, Rect r, const AlgoPage::BrowserItem& item)
    {
        // Kinds 0 and 1, a header and a line of plain text, are drawn without a tile and return
        // early. The remaining kinds share the code below, which adds an arrow and a button where
        // the kind calls for them.
        if (item.kind == 0)
        {
            paintHeaderRow (g, r, item.text, palette);
            return;
        }
        if (item.kind == 1)
        {
            const auto text = tuneText (g, "algoPage.tileLabel", r, item.text, 10.5f, plain);
            g.setColour (palette.textDim);
            plainText (g, text, box (r.getX() + 10.0f, r.getY(), std::max (r.getWidth() - 20.0f, 0.0f), r.getHeight()),
                       Justification::centredLeft);
            return;
        }

        paintRaisedTile (g, r, item.kind == 4 ? palette.panel2.darker (0.15f) : palette.panel2, 0.4f);
        // l, e, t and u hold the left, top, width and height of the space still free for text. The
        // arrow takes its share from the left and the button from the right.
        float l = r.getX() + 10.0f;
        const float e = r.getY() + 1.0f;
        float t = std::max (r.getWidth() - 20.0f, 0.0f);
        const float u = std::max (r.getHeight() - 2.0f, 0.0f);

        if (item.kind == 5 || item.kind == 3)
        {
            // The arrow's column is at most 10 wide, which puts the 8 pixel figure 1 pixel in from
            // its left.
            const float v = std::min (t, 10.0f);
            const float ax = l + (v - 8.0f) / 2.0f;
            const float ay = e + (u - 8.0f) / 2.0f;
            g.setColour (palette.textDim);
            // Navigation points up to all pads, or across while another folder is shown; a
            // bank points down while it is expanded.
            if (item.kind == 5 && !page.showingOtherFolder)
                arrowUp (g, ax, ay);
            else if (item.kind == 3 && page.expandedBanks.contains (item.text))
                arrowDown (g, ax, ay);
            else
                arrowRight (g, ax, ay);
            // Column and gap together take up to 16 pixels. Both minimums are there so that t
            // cannot fall below zero in a narrow row: 200 becomes 184, while 12 becomes 0.
            const float step = v + std::min (t - v, 6.0f);
            l += step;
            t -= step;
        }
        if (item.kind == 3)
        {
            if (const auto button = page.layout().bankAllTileRect (index); !button.isEmpty())
            {
                paintWellTile (g, button, palette.accent, false);
                const auto all = tuneText (g, "algoPage.noneTile", button, "ALL 4", 10.0f, bold);
                g.setColour (palette.accent);
                plainText (g, all, button, Justification::centred);
                // Text has to end 6 pixels before the button. With l at 20 and the button at 180,
                // t is cut to 154, which also drops the detail text below.
                t = std::max (std::min (t, button.getX() - 6.0f - l), 0.0f);
            }
        }

        // The detail needs at least 160 pixels of free width. At 200 the label gets 110 and the
        // detail 84 after a gap of 6; below 160 the label takes the whole width.
        const bool withDetail = item.detail.isNotEmpty() && t >= 160.0f;
        const float labelWidth = withDetail ? 0.55f * t : t;
        const auto label = tuneText (g, "algoPage.tileLabel", r, item.text, 12.0f, bold);
        g.setColour (palette.text);
        fitted (g, label, box (l, e, labelWidth, u), Justification::centredLeft);
        if (withDetail)
        {
            const auto detail = tuneText (g, "algoPage.tileLabel", r, item.detail, 10.5f, plain);
            g.setColour (palette.textDim);
            fitted (g, detail, box (l + labelWidth + 6.0f, e, t - labelWidth - 6.0f, u), Justification::centredRight);
        }
    }

    void paintScrollBar()
    {
        const auto bar = page.layout().scrollBarRect();
        g.setColour (juce::Colours::black.withAlpha (0.4f));
        g.fillRoundedRectangle (bar, metrics.scrollW * 0.4f);
        // The thumb is empty when the content fits, and then only the groove is drawn.
        if (const auto thumb = page.layout().scrollThumbRect(); !thumb.isEmpty())
        {
            g.setColour (palette.accent.withAlpha (page.scrollDragging ? 0.9f : 0.55f));
            // The thumb is 2 pixels narrower than the bar, so its corner radius is worked out from
            // that smaller width.
            g.fillRoundedRectangle (thumb, (metrics.scrollW - 2.0f) * 0.4f);
        }
    }

    void paintChain()
    {
        // Wells light up only for drags that can change the chain from here, a tile or a chain
        // entry. Carrying a control or a set leaves them plain.
        const bool carrying = page.dragging && (page.dragTile >= 0 || page.dragChainEntry >= 0);
        // Wells are drawn for as many entries as the face allows, before any entry, so free places
        // show too and a dragged entry leaves its well visible.
        for (int i = 0; i < page.faceLimit(); ++i)
        {
            const auto r = page.layout().chainSlotRect (i);
            paintWellTile (g, r, palette.accent, carrying && r.contains (page.dragPoint));
        }

        const auto& instances = page.side().instances;
        for (int i = 0; i < instances.size(); ++i)
        {
            if (page.dragging && i == page.dragChainEntry)
                continue;
            const auto& instance = instances.getReference (i);
            const auto r = page.layout().chainSlotRect (i).reduced (2.0f);
            const bool chosen = instance.uid == page.selectedUid;
            paintRaisedTile (g, r, palette.bg.brighter (chosen ? 0.16f : 0.08f), chosen ? 1.0f : 0.4f);

            const auto* desc = instance.descriptor();
            // An instance whose algorithm has no descriptor still gets its place in the chain,
            // with its stored id as a dimmed label.
            const auto text = tuneText (g, "algoPage.chainLabel", r,
                                        desc != nullptr ? juce::String (desc->caption) : instance.algoId, 10.0f, bold);
            g.setColour (desc == nullptr ? palette.textDim.withAlpha (0.4f) : (chosen ? palette.accent : palette.text));
            fitted (g, text, r, Justification::centred, 0.6f);
        }
    }

    // The instance whose controls the rows show: the chosen one, else the first of the shown
    // algorithm on the side.
    const slot::AlgoInstance* controlsInstance (const algo::AlgoDesc& desc) const
    {
        const auto& instances = page.side().instances;
        // The selection is preferred so that with two copies of one algorithm the rows show the
        // axes of the chosen copy.
        if (const int chosen = page.selectedIndex(); chosen >= 0 && instances.getReference (chosen).uid != 0)
            return &instances.getReference (chosen);
        for (const auto& instance : instances)
            if (instance.algoId == desc.id)
                return &instance;
        // With no copy on the side, as for a pending pick, the rows are painted with uid 0 and so
        // without axis labels.
        return nullptr;
    }

    void paintControls()
    {
        const auto s = page.layout().subTilesRect();
        float top = s.getY();
        float height = s.getHeight();
        if (page.side().kind == slot::ringFace)
        {
            // On the ring face the chain uses the top of this area, with 6 pixels below it: in an
            // area 200 high, a chain of 40 leaves 154. The minimum keeps the remaining height from
            // going negative.
            const float chain = std::min (s.getHeight(), page.layout().chainRect().getHeight() + 6.0f);
            top += chain;
            height -= chain;
        }

        const auto* desc = page.shownAlgo();
        if (desc == nullptr)
        {
            const auto r =
                box (s.getX() + 4.0f, top + 4.0f, std::max (s.getWidth() - 8.0f, 0.0f), std::max (height - 8.0f, 0.0f));
            const auto hint = tuneText (g, "algoPage.controlsHint", r,
                                        "Click an algorithm tile\nto see its controls here.", 11.5f, plain);
            g.setColour (palette.textDim);
            // A scale of 1 means the hint is never squeezed; it wraps over at most three lines
            // instead.
            fitted (g, hint, r, Justification::topLeft, 1.0f, 3);
            return;
        }

        // The icon takes up to 38 pixels and the gap after it up to 8, each limited to what is
        // left, so the title's width ends at 0 and not below it. An area 300 wide leaves 254.
        const float b = std::min (s.getWidth(), 38.0f);
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        g.fillRoundedRectangle (box (s.getX(), top, b, 28.0f), 4.0f);
        drawPreview (*desc, box (s.getX() + 3.0f, top + 3.0f, std::max (b - 6.0f, 0.0f), 22.0f));

        const float gap = std::min (s.getWidth() - b, 8.0f);
        const auto titleArea = box (s.getX() + b + gap, top, s.getWidth() - b - gap, 28.0f);
        const auto titleText = tuneText (g, "algoPage.controlsTitle", titleArea, desc->caption, 15.0f, bold);
        g.setColour (palette.accent2);
        fitted (g, titleText, titleArea, Justification::centredLeft);

        // Two instances matter here. rowsInstance may be a fallback found by algorithm and only
        // supplies the axis labels. chosen is the real selection and supplies the ranges, so
        // without one the strips show the full range dimmed.
        const auto* rowsInstance = controlsInstance (*desc);
        const int chosenIndex = page.selectedIndex();
        const auto* chosen = chosenIndex >= 0 ? &page.side().instances.getReference (chosenIndex) : nullptr;
        for (int i = 0; i < desc->controlCount; ++i)
        {
            if (page.dragging && i == page.dragControl)
                continue;
            paintControlRow (i, desc->controls[static_cast<size_t> (i)],
                             rowsInstance != nullptr ? rowsInstance->uid : 0, chosen);
        }
    }

    void paintControlRow (int index, const algo::AlgoParam& control, int rowsUid, const slot::AlgoInstance* chosen)
    {
        const auto row = page.layout().controlRowRect (index);
        paintRaisedTile (g, row, palette.panel2.brighter (0.06f), 0.3f);
        g.setColour (palette.analyzer.withAlpha (0.85f));
        g.fillRoundedRectangle (box (row.getX() + 1.0f, row.getY() + 3.0f, 3.0f, row.getHeight() - 6.0f), 1.5f);

        const auto band = page.layout().rangeBandRect (index);
        // c is the height above the range strip, where name, axis label and readout share a line.
        const float c = band.getY() - row.getY();
        const float x0 = row.getX() + 10.0f;
        // a is the width left for text, after 10 pixels at the left and 4 at the right. A row 200
        // wide gives 186; an axis label takes 24 of that and leaves 162, split into 81 for the
        // name and 78 for the readout with a margin of 3.
        float a = std::max (row.getWidth() - 14.0f, 0.0f);

        if (const auto label = axisChipLabel (page.side(), rowsUid, index); label.isNotEmpty())
        {
            const float k = std::min (a, 24.0f);
            const float chipHeight = std::min (c - 2.0f, 16.0f);
            // The 22 wide chip is centred in its column, and its height follows the text line up
            // to 16.
            const auto chip =
                box (x0 + a - k + (k - 22.0f) / 2.0f, row.getY() + (c - chipHeight) / 2.0f, 22.0f, chipHeight);
            g.setColour (palette.accent.withAlpha (0.25f));
            g.fillRoundedRectangle (chip, 4.0f);
            g.setColour (palette.accent2);
            g.drawRoundedRectangle (chip.reduced (0.5f), 4.0f, 1.0f);
            const auto text = tuneText (g, "algoPage.paramAxis", chip, label, 10.0f, bold);
            plainText (g, text, chip, Justification::centred);
            a -= k;
        }

        const auto nameArea = box (x0, row.getY(), a / 2.0f, c);
        const auto name = tuneText (g, "algoPage.paramName", nameArea, control.name, 12.0f, bold);
        g.setColour (palette.text);
        fitted (g, name, nameArea, Justification::centredLeft);

        // Without a selection, or with the override off, the control runs over its full range, and
        // the readout shows the values at both ends.
        float lo = 0.0f, hi = 1.0f;
        // The overrides array can be shorter than the algorithm's list of controls, so the index
        // is checked against it separately.
        if (chosen != nullptr && index < chosen->overrides.size())
            if (const auto& range = chosen->overrides.getReference (index); range.on)
            {
                lo = range.lo;
                hi = range.hi;
            }
        const auto readoutArea = box (x0 + a / 2.0f, row.getY(), std::max (a / 2.0f - 3.0f, 0.0f), c);
        const auto readout = tuneText (
            g, "algoPage.rangeReadout", readoutArea,
            AlgoPage::controlValueText (control, lo) + " - " + AlgoPage::controlValueText (control, hi), 10.0f, plain);
        g.setColour (palette.textDim);
        fitted (g, readout, readoutArea, Justification::centredRight, 0.6f);

        // Strips respond to the mouse only with an instance selected; the paler fill shows the
        // same rule.
        const bool enabled = chosen != nullptr;
        zemra::RangeStripStyle style;
        style.trackThickness = 4.0f;
        style.handleWidth = 9.0f;
        style.handleLength = std::min (band.getHeight() - 2.0f, 13.0f);
        style.trackColour = juce::Colours::black.withAlpha (0.5f).getARGB();
        style.fillColour = palette.analyzer.withAlpha (enabled ? 0.9f : 0.45f).getARGB();
        style.handleColour = palette.analyzer.getARGB();
        style.outlineColour = palette.bg.withAlpha (0.85f).getARGB();
        // The last argument is the part of the strip being dragged. It applies to the one row
        // under adjustment, and the others get 0.
        zemra::paintControlRange (g, page.layout().rangeStripGeometry (index), lo, hi, style, enabled,
                                  index == page.rangeControl ? page.rangeDrag.mode : 0);
    }

    void paintSets()
    {
        const int count = page.setCardCount();
        if (count <= 0 || page.shownAlgo() == nullptr)
            return;
        const auto t = page.layout().setsRect();
        const auto header = box (t.getX() + 2.0f, t.getY(), t.getWidth() - 2.0f, 14.0f);
        g.setColour (palette.textDim.withAlpha (0.9f));
        // Title and hint share one strip, aligned to opposite sides.
        plainText (g, tuneText (g, "algoPage.setsHeader", header, "SETS", 10.0f, bold), header,
                   Justification::centredLeft);
        plainText (g, tuneText (g, "algoPage.setsSub", header, "drag onto the pad", 9.5f, plain), header,
                   Justification::centredRight);

        for (int i = 0; i < count; ++i)
        {
            const auto kind = page.setCardKind (i);
            // A dragged set is known by its kind and its number within that kind. Both must match,
            // since pair 0 and quad 0 can be shown together.
            if (!kind || (page.dragging && kind->k == page.dragSet && kind->quad == page.dragSetQuad))
                continue;
            // Hover, unlike the drag, is kept as the card's position in the row, as hoverHelp
            // counts it.
            paintSetCard (page.layout().setCardRect (i), *kind, i == page.hoverSet);
        }
    }

    void paintSetCard (Rect r, AlgoPage::SetKind kind, bool hovered)
    {
        // m is the number of cards behind the front one, so a pair looks like a stack of 2 and a
        // quad like a stack of 4, one for each control.
        const int m = kind.quad ? 3 : 1;
        const float shift = 2.5f * static_cast<float> (m);
        // The front card is made smaller and lowered by the full shift, so the stack stays inside
        // r: for a quad that is 7.5, and the rearmost card then touches the top and right edges.
        const auto front =
            box (r.getX(), r.getY() + shift, std::max (r.getWidth() - shift, 0.0f), r.getHeight() - shift);
        // Counts down so that the rearmost card is drawn first and the nearer ones cover it.
        for (int j = m; j >= 1; --j)
        {
            const float offset = 2.5f * static_cast<float> (j);
            const auto back = front.translated (offset, -offset);
            g.setColour (palette.panel.brighter (0.02f));
            g.fillRoundedRectangle (back, 5.0f);
            g.setColour (palette.analyzer.withAlpha (0.35f));
            g.drawRoundedRectangle (back.reduced (0.5f), 5.0f, 1.0f);
        }

        g.setColour (palette.panel.brighter (hovered ? 0.12f : 0.05f));
        g.fillRoundedRectangle (front, 5.0f);
        g.setColour (hovered ? palette.accent2.withAlpha (0.85f) : palette.line.brighter (0.3f));
        g.drawRoundedRectangle (front.reduced (0.5f), 5.0f, hovered ? 1.5f : 1.0f);

        const float x = front.getX() + 4.0f;
        const float w = front.getWidth() - 8.0f;
        // With a front card 40 high the name gets 16 pixels from 3 to 19, and the ranks take the
        // 21 below.
        const float upper = 0.55f * front.getHeight() - 6.0f;
        const auto nameArea = box (x, front.getY() + 3.0f, w, upper);
        const auto name = kind.quad ? tuneText (g, "algoPage.quadTile", nameArea, "QUAD", 12.0f, bold)
                                    : tuneText (g, "algoPage.pairTile", nameArea, "PAIR", 12.0f, bold);
        g.setColour (kind.quad ? palette.accent2 : palette.text);
        fitted (g, name, nameArea, Justification::centred);

        const auto ranks = AlgoPage::setRanksText (kind);
        const auto ranksArea = box (x, nameArea.getBottom(), w, front.getBottom() - nameArea.getBottom());
        const auto ranksText = tuneText (g, "algoPage.setRanks", ranksArea, ranks, 10.0f, plain);
        g.setColour (palette.textDim);
        fitted (g, ranksText, ranksArea, Justification::centred);
    }

    void paintFaceCards()
    {
        const auto f = page.layout().faceCardsRect();
        // The heading lies above the cards' rectangle: it starts 18 pixels higher and is 14 tall,
        // leaving 4 between them. The layout has to keep that strip free.
        const auto header = box (f.getX(), f.getY() - 18.0f, f.getWidth(), 14.0f);
        const auto headerText = tuneText (g, "algoPage.faceHeader", header, "FACE TYPE", 11.0f, bold);
        g.setColour (palette.dim.brighter (0.35f));
        plainText (g, headerText, header, Justification::centredLeft);
        const auto sub =
            tuneText (g, "algoPage.faceSub", header, "how the pad turns a position into values", 9.5f, plain);
        g.setColour (palette.textDim);
        plainText (g, sub, header, Justification::centredRight);

        for (int i = 0; i < static_cast<int> (slot::faceKinds.size()); ++i)
            paintFaceCard (i, page.layout().faceCardRect (i), slot::faceKinds[static_cast<size_t> (i)]);
    }

    void paintFaceCard (int index, Rect r, const slot::FaceKind& kind)
    {
        // Only an available face can be marked as the current one, so a placeholder keeps its
        // dashed outline in any case.
        const bool current = kind.available && kind.id == page.side().kind;
        if (current)
        {
            g.setColour (palette.accent.withAlpha (0.2f));
            g.fillRoundedRectangle (r, 8.0f);
            g.setColour (palette.accent2);
            g.drawRoundedRectangle (r.reduced (1.0f), 8.0f, 2.0f);
        }
        else if (kind.available)
        {
            paintRaisedTile (g, r, palette.panel2, index == page.pressedFaceCard ? 1.0f : 0.4f);
            g.setColour (palette.line.brighter (0.3f));
            g.drawRoundedRectangle (r.reduced (0.5f), 8.0f, 1.0f);
        }
        else
        {
            juce::Path outline;
            outline.addRoundedRectangle (r.reduced (0.5f), 8.0f);
            juce::Path dashed;
            const float dashes[] = { 4.0f, 4.0f };
            // The dashes come back as closed outlines in a path of their own, so they are filled
            // and not stroked.
            juce::PathStrokeType (1.0f).createDashedStroke (dashed, outline, dashes, 2);
            g.setColour (palette.textDim.withAlpha (0.5f));
            g.fillPath (dashed);
        }

        auto colour = current ? palette.accent2 : palette.text;
        if (!kind.available)
            colour = colour.withMultipliedAlpha (0.45f);
        // The icon is square, at most 44, and leaves 34 pixels for margins and text. A card 80
        // high gives 44 and one 60 high gives 26; at 34 or less no icon is drawn.
        const float z = std::min (r.getHeight() - 34.0f, 44.0f);
        if (const auto* drawer = faceDrawerFor (kind.key); drawer != nullptr && z > 0.0f)
            drawer->draw (g, box (r.getX() + (r.getWidth() - z) / 2.0f, r.getY() + 8.0f, z, z), colour);

        // Without an icon the height counts as 0, so the name moves up instead of being placed
        // from a negative size. A 60 high card puts the name at 38 to 53.
        const float iconHeight = std::max (z, 0.0f);
        const auto nameArea = box (r.getX() + 4.0f, r.getY() + iconHeight + 12.0f, std::max (r.getWidth() - 8.0f, 0.0f),
                                   std::min (std::max (r.getHeight() - iconHeight - 14.0f, 0.0f), 15.0f));
        const auto name = tuneText (g, "algoPage.faceCardName", nameArea, kind.name, 12.0f, bold);
        g.setColour (colour);
        fitted (g, name, nameArea, Justification::centred);

        if (!kind.available)
        {
            const auto rest = box (nameArea.getX(), nameArea.getBottom(), nameArea.getWidth(),
                                   std::max (r.getBottom() - nameArea.getBottom(), 0.0f));
            const auto soon = tuneText (g, "algoPage.faceCardSoon", rest, "PLACEHOLDER", 8.5f, bold);
            g.setColour (palette.textDim.withAlpha (0.7f));
            plainText (g, soon, rest, Justification::centredTop);
        }
    }

    void paintRingDropFeedback()
    {
        const auto point = page.dragPoint;
        // Shows in advance what mouseUp will do with the release: an outlined slot is replaced, a
        // line marks where the item goes in, and REMOVE means that a chain entry dropped here is
        // taken out.
        const int over = page.layout().chainSlotAt (point);
        const int insertAt = page.layout().chainInsertIndexAt (point);
        // The outline is for tiles only. A chain entry over a slot is moved, never swapped in, so
        // it goes on to the insertion line.
        if (over >= 0 && page.dragTile >= 0)
        {
            g.setColour (palette.accent.withAlpha (0.8f));
            g.drawRect (page.layout().chainSlotRect (over), 2.0f);
        }
        else if (insertAt >= 0)
        {
            const bool before = insertAt < page.side().instances.size();
            // The line goes in the middle of the gap left of the entry that will follow. For an
            // insert at the end there is none, so it goes right of the last entry: with 3 entries,
            // index 3 uses slot 2. The maximum keeps the slot index from becoming -1.
            const auto s = page.layout().chainSlotRect (before ? insertAt : std::max (insertAt - 1, 0));
            const float x = before ? s.getX() - metrics.cellGap / 2.0f : s.getRight() + metrics.cellGap / 2.0f;
            g.setColour (palette.accent);
            g.fillRect (box (x - 1.0f, s.getY(), 2.0f, s.getHeight()));
        }
        else if (page.dragChainEntry >= 0)
        {
            const auto r = box (point.x, point.y - 18.0f, 80.0f, 16.0f);
            const auto text = tuneText (g, "algoPage.removeHint", r, "REMOVE", 12.0f, plain);
            g.setColour (palette.accent2);
            plainText (g, text, r, Justification::centredLeft);
        }
    }

    // What the ghost under the pointer reads, first that applies; empty for none.
    juce::String ghostLabel (bool& forControl) const
    {
        // Cleared first, so it is true only when the last case below supplies the label.
        forControl = false;
        if (page.pressedItem >= 0 && page.pressedItem < static_cast<int> (page.browserItems.size()))
            return page.browserItems[static_cast<size_t> (page.pressedItem)].text;
        if (page.dragTile == 0)
            return "None";
        // dragTile is -1 when no tile is carried, and tileAlgo then gives null, so the drag falls
        // through to the next case.
        if (const auto* tile = page.layout().tileAlgo (page.dragTile); tile != nullptr && page.dragTile >= 1)
            return tile->caption;
        const auto& instances = page.side().instances;
        if (page.dragChainEntry >= 0 && page.dragChainEntry < instances.size())
            if (const auto* desc = instances.getReference (page.dragChainEntry).descriptor())
                return desc->caption;
        if (const auto* shown = page.shownAlgo();
            shown != nullptr && page.dragControl >= 0 && page.dragControl < shown->controlCount)
        {
            forControl = true;
            return shown->controls[static_cast<size_t> (page.dragControl)].name;
        }
        return {};
    }

    void paintDragGhost()
    {
        const auto point = page.dragPoint;
        bool forControl = false;
        const auto label = ghostLabel (forControl);
        if (label.isNotEmpty())
        {
            const float d = forControl ? 130.0f : metrics.tileW;
            const float e = forControl ? 36.0f : 30.0f;
            // The ghost starts 6 pixels right of the pointer and is centred on it vertically,
            // whichever of the two sizes it has.
            const auto ghost = box (point.x + 6.0f, point.y - e / 2.0f, d, e);
            g.setColour (juce::Colours::black.withAlpha (0.4f));
            g.fillRoundedRectangle (ghost.translated (2.0f, 3.0f), 6.0f);
            paintRaisedTile (g, ghost, palette.panel2.brighter (0.15f), 1.0f);
            g.setColour (palette.accent2);
            g.drawRoundedRectangle (ghost.reduced (0.75f), 5.0f, 1.5f);
            if (forControl)
            {
                g.setColour (palette.analyzer);
                g.fillRoundedRectangle (box (ghost.getX() + 2.0f, ghost.getY() + 5.0f, 3.0f, e - 10.0f), 1.5f);
            }
            const auto textArea = box (ghost.getX() + 10.0f, ghost.getY(), std::max (d - 20.0f, 0.0f), e);
            const auto text = tuneText (g, "algoPage.dragGhost", textArea, label, 13.0f, bold);
            g.setColour (palette.text);
            fitted (g, text, textArea, Justification::centredLeft);
        }
        else if (page.dragSet >= 0)
        {
            // A set has no label and gets a fan of cards instead. Its number becomes the index of
            // its first control: quad 1 starts at control 4, pair 1 at control 2.
            const int first = page.dragSetQuad ? 4 * page.dragSet : 2 * page.dragSet;
            paintSetFan (point.x + 34.0f, point.y + 4.0f, first, page.dragSetQuad ? 4 : 2);
        }
    }

    // A fan of cards, one per control of a dragged set, tilted round a pivot below them.
    void paintSetFan (float px, float py, int first, int count)
    {
        const auto* shown = page.shownAlgo();
        if (shown == nullptr)
            return;
        // Listed in the order in which the set's controls are dealt to the axes. A pair uses the
        // first two names, and a quad uses the four of them.
        static const char* const axisNames[] = { "X", "Y", "CMD X", "CMD Y" };
        // Stops at the algorithm's last control as well, so an index past the end is never read.
        for (int j = 0; j < count && first + j < shown->controlCount; ++j)
        {
            // o is the distance from the middle of the fan, in cards. Four cards give -1.5, -0.5,
            // 0.5 and 1.5, which tilts them by -9, -3, 3 and 9 degrees; two cards give -0.5 and
            // 0.5.
            const float o = static_cast<float> (j) - static_cast<float> (count - 1) / 2.0f;
            const float cx = px + 36.0f * o;
            // The outer cards hang a little lower, 2.25 pixels at 1.5 from the middle, so their
            // tops follow a slight arc.
            const float top = py + 1.5f * std::abs (o) - 15.0f;
            const auto turn =
                juce::AffineTransform::rotation (juce::degreesToRadians (6.0f * o), cx, py + 15.0f + 70.0f);
            const auto card = box (cx - 29.0f, top, 58.0f, 30.0f);
            juce::Path shape;
            shape.addRoundedRectangle (card, 4.0f);

            g.setColour (juce::Colours::black.withAlpha (0.35f));
            // The offset is applied after the rotation, so the shadows fall in the same direction
            // however their cards are tilted.
            g.fillPath (shape, turn.translated (1.5f, 2.0f));

            // The saved state is restored at the end of each pass. Without it the rotations would
            // add up from card to card.
            juce::Graphics::ScopedSaveState saved (g);
            g.addTransform (turn);
            g.setColour (palette.panel2.brighter (0.12f + 0.03f * static_cast<float> (j)));
            g.fillPath (shape);
            g.setColour (palette.line.brighter (0.6f));
            g.strokePath (shape, juce::PathStrokeType (1.0f));
            g.setColour (palette.analyzer.withAlpha (0.85f));
            g.fillRoundedRectangle (box (cx - 29.0f + 1.5f, top + 4.0f, 2.5f, 22.0f), 1.0f);

            const auto nameArea = box (cx - 23.0f, top, 49.0f, 0.58f * 30.0f);
            const auto name = tuneText (g, "algoPage.setCard", nameArea,
                                        shown->controls[static_cast<size_t> (first + j)].name, 10.5f, bold);
            g.setColour (palette.text);
            fitted (g, name, nameArea, Justification::centredLeft, 0.6f);
            const auto axisArea = box (cx - 23.0f, top + 0.55f * 30.0f, 52.0f, 0.45f * 30.0f);
            const auto axis = tuneText (g, "algoPage.setCardAxis", axisArea, axisNames[j], 9.0f, bold);
            g.setColour (palette.accent2);
            plainText (g, axis, axisArea, Justification::centredLeft);
        }
    }
};

juce::String AlgoPage::setRanksText (SetKind kind)
{
    // Controls are counted from 1 in the text, though from 0 in the code: quad 1 reads 5-8 and
    // pair 1 reads 3+4.
    const int first = kind.quad ? 4 * kind.k + 1 : 2 * kind.k + 1;
    const int last = kind.quad ? 4 * kind.k + 4 : 2 * kind.k + 2;
    return juce::String (first) + (kind.quad ? "-" : "+") + juce::String (last);
}

void AlgoPage::paint (juce::Graphics& g, juce::Rectangle<float> body, const skin::Palette& palette)
{
    // Must come first, as the layout's rectangles are worked out from this area. It stays set
    // after painting, and the mouse code uses it to find what was hit.
    area = body;
    g.setFont (makeFont (11.0f, plain));

    Painter painter{ *this, g, palette };
    painter.paintRail();
    {
        // The clip holds for this block only. Rows scrolled partly out of view are cut at the
        // palette's edge, while the scroll bar and everything after it are drawn unclipped.
        juce::Graphics::ScopedSaveState clipped (g);
        g.reduceClipRegion (layout().paletteRect().toNearestInt());
        if (browserOpen)
            painter.paintBrowser();
        else
            painter.paintTiles();
    }
    // Follows the browser step, which sets the content height that the thumb depends on.
    painter.paintScrollBar();
    const bool ring = side().kind == slot::ringFace;
    if (ring)
        painter.paintChain();
    painter.paintControls();
    painter.paintSets();
    painter.paintFaceCards();
    if (dragging && ring)
        painter.paintRingDropFeedback();
    // Comes last so that the ghost lies on top of everything else on the page.
    if (dragging)
        painter.paintDragGhost();
}

} // namespace shaper::ui
