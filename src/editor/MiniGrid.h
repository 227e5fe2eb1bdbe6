#pragma once

#include "editor/PadServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

namespace shaper::ui
{
class GridPad;
class MorphPad;
class PadBase;

// A small 4 x 4 map of the edited stage's frame grid (the accent colour) or, while Alt is held, of
// the morph grid (teal). Closed it moves the marker and saves, clears and swaps cells in place; a
// right click opens one of the big pads, and while a pad is open it is that pad's panel (SAVE, DEL,
// the mode switch and an OPACITY strip). While the frame grid editor is open it offers LOAD and
// IMPORT instead. It drives the two big pads it is handed, which outlive it. Owned by the editor;
// message thread.
class MiniGrid final : public juce::Component, public juce::TooltipClient
{
public:
    MiniGrid (PadServices services, GridPad& framePad, MorphPad& morphPad);
    ~MiniGrid() override;

    /** Opens the big pad of the shown mode at the mini grid's opacity. */
    void open();
    /** Hides both big pads; nothing while closed. */
    void close();
    /** Follows Alt and repaints when anything it shows has changed. */
    void tick();

    bool isOpen() const noexcept { return opened; }
    /** True for the morph grid. */
    bool shownMode() const noexcept { return opened ? openedMode : altHeld; }
    float getOpacity() const noexcept { return opacity; }
    int getMoveSource() const noexcept { return moveSource; }

    juce::Rectangle<float> chipRect (int chip) const noexcept;
    juce::Rectangle<float> opacityStrip() const noexcept;
    juce::Rectangle<float> wavetableChipRect (int chip) const noexcept;
    int cellAt (juce::Point<float> point) const noexcept;

    // juce::Component
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void mouseMove (const juce::MouseEvent& event) override;

    // juce::TooltipClient
    juce::String getTooltip() override;

private:
    juce::Point<float> modePosition (bool morphMode) const;
    juce::Point<float> markerCentre (juce::Point<float> grid) const noexcept;
    bool holdsContent (bool morphMode, int cell) const;
    juce::Colour modeColour (bool morphMode) const;
    void dragMarker (juce::Point<float> point);
    void dragOpacity (float x);
    void refreshDockedControl();
    std::uint64_t currentSignature() const;
    void paintWavetableLook (juce::Graphics& g);
    void paintPanel (juce::Graphics& g);
    void paintMap (juce::Graphics& g);
    /** The big pad of a mode: the morph pad for the morph grid, else the frame grid pad. */
    PadBase& bigPad (bool morphMode) const noexcept;

    PadServices services;
    GridPad& framePad;
    MorphPad& morphPad;
    bool altHeld = false;
    bool openedMode = false;
    bool opened = false;
    bool markerDrag = false;
    bool gestureMode = false;
    bool opacityDrag = false;
    int moveSource = -1;
    int moveTarget = -1;
    float opacity = 0.5f;
    std::uint64_t signature = 0;

    JUCE_DECLARE_NON_COPYABLE (MiniGrid)
};

} // namespace shaper::ui
