/*
 * Builds the flat list of rows shown in the palette area while the browser is open, and turns a
 * click on a row into a folder switch, an expanded or collapsed bank, or a load. rebuildBrowser()
 * writes `browserItems`, where each row keeps the indices that the folder's load callbacks take
 * back. Rows are addressed by their position in that list, so a row number holds only until the
 * next rebuild. Layout supplies the hit tests, and `partsGeneration` tells when the list has gone
 * stale.
 */
#include "ui/AlgoPage.h"

namespace shaper::ui
{

// The saved pads and banks browser: rows listed from the page's two folders, which the page's
// builder fills with callbacks that read the part files; the page itself never touches files.
// Opening starts at the own folder with the scroll at the top; expanded banks stay expanded while
// the page lives.

namespace
{
    // The layout code compares row kinds with the bare numbers 0, 1, 3 and 4, so these values must
    // not be renumbered on their own.
    enum BrowserKind
    {
        headerRow = 0,
        placeholderRow = 1,
        savedPadRow = 2,
        bankRow = 3,
        bankPadRow = 4,
        navigationRow = 5
    };
} // namespace

const AlgoPage::PresetFolder& AlgoPage::currentFolder() const noexcept
{
    return showingOtherFolder ? otherPresets : ownPresets;
}

void AlgoPage::showBrowser (bool on)
{
    // Without a pad list in the own folder the browser stays closed even when asked to open, and
    // the palette is rebuilt instead.
    browserOpen = on && static_cast<bool> (ownPresets.listPads);
    showingOtherFolder = false;
    paletteScroll = 0.0f;
    // A pressed row is an index into the list that is about to be replaced, so the press is
    // dropped.
    pressedItem = -1;
    pressedItemButton = false;
    if (browserOpen)
        rebuildBrowser();
    else
        rebuildPalette();
}

void AlgoPage::toggleBrowser()
{
    showBrowser (!browserOpen);
}

bool AlgoPage::canBrowse() const
{
    return static_cast<bool> (ownPresets.listPads) && !segmentMode;
}

void AlgoPage::showOtherFolder (bool on)
{
    // Asking for an other folder that cannot be listed counts as asking for the own one, which
    // changes nothing when the own one is already shown.
    on = on && static_cast<bool> (otherPresets.listPads);
    if (on == showingOtherFolder)
        return;
    showingOtherFolder = on;
    paletteScroll = 0.0f;
    pressedItem = -1;
    pressedItemButton = false;
    if (browserOpen)
        rebuildBrowser();
}

void AlgoPage::rebuildBrowser()
{
    // Read before the lists, so a count that moves while they are read still differs at the next
    // staleness check. Without the callback both sides of that check are 0 and the rows never go
    // stale.
    browserGeneration = partsGeneration ? partsGeneration() : 0;
    browserItems.clear();

    if (otherPresets.listPads)
    {
        if (showingOtherFolder)
            appendBrowserItem (navigationRow, -1, -1, ownPresets.label, "Back to " + ownPresets.label + " pads");
        else
            appendBrowserItem (navigationRow, -1, -1, "..", "Up to " + otherPresets.label.toLowerCase());
    }

    const auto& folder = currentFolder();
    const auto pads = folder.listPads ? folder.listPads() : std::vector<PresetItem>();
    appendBrowserItem (headerRow, -1, -1, folder.title, {});
    if (pads.empty())
        appendBrowserItem (placeholderRow, -1, -1, "No saved pads yet", {});
    for (size_t i = 0; i < pads.size(); ++i)
        appendBrowserItem (savedPadRow, (int) i, -1, pads[i].name, pads[i].detail);

    // A folder without a bank list gets no BANKS header either.
    if (!folder.listBanks)
        return;
    const auto banks = folder.listBanks();
    appendBrowserItem (headerRow, -1, -1, "BANKS", {});
    if (banks.empty())
        appendBrowserItem (placeholderRow, -1, -1, "No saved banks yet", {});
    for (size_t i = 0; i < banks.size(); ++i)
    {
        appendBrowserItem (bankRow, (int) i, -1, banks[i].name, banks[i].detail);
        // Expansion is remembered by bank name, so it survives a change in bank order, and banks
        // sharing a name open together.
        if (!expandedBanks.contains (banks[i].name) || !folder.listBankPads)
            continue;
        const auto bankPads = folder.listBankPads ((int) i);
        for (size_t j = 0; j < bankPads.size(); ++j)
            appendBrowserItem (bankPadRow, (int) i, (int) j, bankPads[j].name, bankPads[j].detail);
    }
}

void AlgoPage::appendBrowserItem (int kind, int index, int sub, const juce::String& text, const juce::String& detail)
{
    browserItems.push_back ({ kind, index, sub, text, detail });
}

// True means that a load callback was called, not that the load succeeded. Headers, banks and
// navigation rows give false.
bool AlgoPage::loadBrowserItem (int row)
{
    if (!juce::isPositiveAndBelow (row, (int) browserItems.size()))
        return false;
    const auto& item = browserItems[(size_t) row];
    const auto& folder = currentFolder();
    if (item.kind == savedPadRow && folder.loadPad)
    {
        folder.loadPad (item.index);
        return true;
    }
    if (item.kind == bankPadRow && folder.loadBankPad)
    {
        folder.loadBankPad (item.index, item.sub);
        return true;
    }
    return false;
}

void AlgoPage::refreshBrowserIfStale()
{
    if (browserOpen && (partsGeneration ? partsGeneration() : 0) != browserGeneration)
        rebuildBrowser();
}

void AlgoPage::releaseOnBrowserRow (juce::Point<float> point)
{
    // The press is copied out and cleared first, so it ends on every path below, the early return
    // included.
    const int pressed = pressedItem;
    const bool pressedOnButton = pressedItemButton;
    const bool wasDragging = dragging;
    pressedItem = -1;
    pressedItemButton = false;
    dragging = false;

    // Only a click counts: no drag, over the palette less its scroll bar, on the pressed row.
    if (wasDragging || !browserOpen || layout().browserRowAt (point) != pressed ||
        !juce::isPositiveAndBelow (pressed, (int) browserItems.size()))
        return;

    // A copy, so it stays valid when a branch or a load callback rebuilds the list.
    const auto item = browserItems[(size_t) pressed];
    const auto& folder = currentFolder();
    switch (item.kind)
    {
    case navigationRow:
        if (otherPresets.listPads || showingOtherFolder)
        {
            showingOtherFolder = !showingOtherFolder;
            paletteScroll = 0.0f;
            rebuildBrowser();
        }
        break;
    case bankRow:
        // Both the press and the release must be on the button to load the bank; a press elsewhere
        // on the row only toggles its expansion.
        if (pressedOnButton && layout().bankAllTileRect (pressed).contains (point) && folder.loadBank)
        {
            folder.loadBank (item.index);
            break;
        }
        if (expandedBanks.contains (item.text))
            expandedBanks.removeString (item.text);
        else
            expandedBanks.add (item.text);
        rebuildBrowser();
        break;
    case savedPadRow:
        if (folder.loadPad)
            folder.loadPad (item.index);
        break;
    case bankPadRow:
        if (folder.loadBankPad)
            folder.loadBankPad (item.index, item.sub);
        break;
    default:
        break;
    }
}

} // namespace shaper::ui
