#pragma once

#include "chain/algo/AlgoDesc.h"
#include "zemra/RangeStrip.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace shaper::ui
{

// What an algorithm page holds between events: its category rail and palette, the selection and
// the pending pick, the press and drag of each gesture, the browser's rows and the body rectangle
// of the last paint. A plain record the page keeps privately; its hosts and the tests read it
// through AlgoPage::state(). Message thread.
struct AlgoPageState
{
    /** A palette element: a tile of an algorithm, or a category header (null descriptor). y is
        relative to the palette's top before scrolling. */
    struct PaletteEntry
    {
        const algo::AlgoDesc* desc = nullptr;
        int category = 0;
        float y = 0.0f;
        float height = 0.0f;
        int column = 0;
        bool header = false;
    };

    /** A browser row. Kinds: 0 header, 1 placeholder, 2 saved pad, 3 bank, 4 pad of a bank,
        5 navigation. */
    struct BrowserItem
    {
        int kind = 0;
        int index = -1;
        int sub = -1;
        juce::String text;
        juce::String detail;
    };

    // Category rail and palette.
    std::vector<int> categories;
    int selectedCategory = 0;
    int pressedCategoryRow = -1;
    int pressedFaceCard = -1;
    mutable int hoverSet = -1; // set by hoverHelp
    bool altSideShown = false;
    std::vector<PaletteEntry> paletteEntries;
    float paletteHeight = 0.0f;
    float paletteScroll = 0.0f;

    // Drag state: dragTile -1 none, 0 the None tile, n >= 1 palette entry n - 1.
    int dragTile = -1;
    int dragChainEntry = -1;
    int dragControl = -1;
    int dragSet = -1;
    bool dragSetQuad = false;
    int rangeControl = -1;
    zemra::RangeDrag rangeDrag;
    bool scrollDragging = false;
    float scrollLastY = 0.0f;
    juce::Point<float> dragPoint;
    /** The pointer moved more than 3 pixels since the press. */
    bool dragging = false;

    int selectedUid = 0;
    /** The palette pick that is shown but not placed. */
    const algo::AlgoDesc* pendingAlgo = nullptr;
    /** The body rectangle of the last paint; every hit test works in it. */
    juce::Rectangle<float> area;
    const algo::AlgoDesc* notifiedAlgo = nullptr;
    /** 0 every category; the TAME page offers 3 only. */
    int categoryFilter = 0;
    bool segmentMode = false;

    // Browser state
    bool browserOpen = false;
    int pressedItem = -1;
    bool pressedItemButton = false;
    std::vector<BrowserItem> browserItems;
    juce::StringArray expandedBanks;
    bool showingOtherFolder = false;
    int browserGeneration = -1;
};

} // namespace shaper::ui
