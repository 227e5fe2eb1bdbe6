#pragma once

#include "zemra/DualXYPopup.h"

#include <vector>

namespace zemra
{

// The rectangles of an XY control's pop-up for its form, size, chips and tune keys as they are
// now: the surface and its range bars, the controls, config and help areas, the chip strip and its
// pager, the MORE CONTROLS rows, the panel and its buttons. Made by Popup::layout() and used at
// once (it holds the pop-up by reference); in pop-up coordinates. Message thread.
class DualXYControl::Popup::Layout
{
public:
    explicit Layout (const Popup& shown) noexcept
        : popup (shown)
    {
    }

    juce::Rectangle<float> surfaceRect() const;
    /** The surface scaled by the opening zoom about its centre. */
    juce::Rectangle<float> zoomedSurfaceRect() const;
    juce::Rectangle<float> rangeXRect() const;
    juce::Rectangle<float> rangeYRect() const;
    juce::Rectangle<float> controlsRect() const;
    juce::Rectangle<float> configRect() const;
    juce::Rectangle<float> helpRect() const;
    juce::Rectangle<float> chipStripRect() const;
    juce::Rectangle<float> actionRowRect() const;
    juce::Rectangle<float> readoutsRect() const;
    juce::Rectangle<float> faceTabsRect() const;
    juce::Rectangle<float> closeButtonRect() const;
    juce::Rectangle<float> schemeRect() const;
    /** Side of the full-size surface square plus 14. */
    float fullSizeSide() const;
    /** Top of the full-size lower area. */
    float lowerAreaTop() const;
    /** Left of the full-size side column. */
    float sideColumnLeft() const;
    /** Index of the face tab under the point, or -1. */
    int faceTabAt (juce::Point<float> point) const;

    juce::Rectangle<float> toggleRowRect() const;
    std::vector<juce::Rectangle<float>> chipRects (int count) const;
    int pageCount (int count) const;
    juce::Rectangle<float> pagerRect (int count) const;
    int chipAt (juce::Point<float> point, int count) const;
    float listScrollLimit() const;
    juce::Rectangle<float> listRowRect (int index) const;
    /** A MORE CONTROLS row where the list's own layout puts it, before any tune key moves it. */
    juce::Rectangle<float> untunedListRow (int index) const;
    std::vector<juce::Rectangle<float>> actionChipRects() const;
    juce::Rectangle<float> launcherRect() const;

    juce::Rectangle<float> panelRect() const;
    /** Where the panel takes presses, wheel and hover: its region full-size, else the config one. */
    juce::Rectangle<float> panelInputRect() const;
    juce::Rectangle<float> presetButtonsRect() const;
    /** 0 SAVE, 1 LOAD or -1. */
    int presetButtonAt (juce::Point<float> point) const;

private:
    const Popup& popup;

    // The region under its tune key in the expanded and full-size forms; the compact one is fixed.
    juce::Rectangle<float> tuned (const char* key, juce::Rectangle<float> area) const;
    /** 26 per chip row with chips, else 0. */
    float chipBand() const;
    /** 26 with action chips, else 0. */
    float actionBand() const;
    /** 40 in the expanded form of a control with a scheme caption, else 0. */
    float schemeBand() const;
};

inline DualXYControl::Popup::Layout DualXYControl::Popup::layout() const
{
    return Layout (*this);
}

} // namespace zemra
