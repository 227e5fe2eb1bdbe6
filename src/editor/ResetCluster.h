#pragma once

#include "ui/HoverComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace shaper::ui
{

// The reset button of the glyph row, split in three: the left third resets the edited stage's
// curve, the middle the whole stage, the right its EQ (Ctrl+Shift: every present stage). A press
// flashes its part; the editor's frame tick fades the flash. What a press does comes in as actions at
// construction. Owned by the glyph row (`GlyphRow`); message thread.
class ResetCluster final : public HoverComponent
{
public:
    /** The parts, which are also the editor's reset kinds; left to right: curve, stage, EQ. */
    enum Part
    {
        stagePart = 0,
        eqPart = 1,
        curvePart = 2
    };

    /** What the cluster asks of its owner: the right-click menu, and a part's reset (with
        everyStage, every present stage instead of the edited one). */
    struct Actions
    {
        std::function<void()> showMenu;
        std::function<void (int part, bool everyStage)> reset;
    };

    explicit ResetCluster (Actions actions);
    ~ResetCluster() override;

    /** The part whose rectangle holds the point (left and top edges inside), or -1. */
    int partAt (juce::Point<float> point) const noexcept;
    juce::Rectangle<float> partBounds (int part) const noexcept;
    /** The rectangle a pressed part flashes in (also its hover highlight). */
    juce::Rectangle<float> flashBounds (int part) const noexcept;

    /** The frame tick's step: fades the flash by 0.12 per 33.333 ms elapsed and repaints while it
        runs; when it is gone the pressed part is forgotten. */
    void tickFlash (double elapsedMs);

    float getFlash() const noexcept { return flash; }
    int getPressedPart() const noexcept { return pressedPart; }
    int getHoverPart() const noexcept { return hoverPart; }

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    juce::Rectangle<float> hoverBounds() const override;
    juce::String getTooltip() override;

private:
    float third() const noexcept;
    float partX (int part) const noexcept;

    int hoverPart = -1;
    Actions actions;
    float flash = 0.0f;
    int pressedPart = -1;

    JUCE_DECLARE_NON_COPYABLE (ResetCluster)
};

} // namespace shaper::ui
