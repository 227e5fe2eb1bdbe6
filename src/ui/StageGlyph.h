#pragma once

#include "editor/CursorLock.h"
#include "ui/StageOverview.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace shaper
{
class ShaperAudioProcessor;
}

namespace shaper::ui
{

// The miniature of the stage grid that always sits in the editor: twelve small squares in the
// stages' colours with the edited stage marked. A click pins the overview open or closes it, a drag
// walks the edited stage from slot to slot (64 pixels a slot, the overview shown meanwhile), a right
// click opens the stage menu. It draws from a Snapshot it pulls through `snapshotSource`, like the
// overview, and never reads the processor. Owned by the editor; message thread only.
class StageGlyph final : public juce::Component, public juce::TooltipClient
{
public:
    using Snapshot = StageOverview::Snapshot;

    /** A drag walks one slot per this many pixels, and starts after this many. */
    static constexpr float slotPixels = 64.0f;
    static constexpr float dragThreshold = 32.0f;

    explicit StageGlyph (::shaper::ShaperAudioProcessor& owner);
    ~StageGlyph() override;

    // Set by the editor; empty ones are skipped.
    std::function<void (Snapshot&)> snapshotSource;
    std::function<void()> onClick;
    std::function<void (int)> onWalk;
    std::function<void (bool)> onDragActive;
    std::function<void()> onStageMenu;

    /** Fills a fresh snapshot; stores it and repaints only when none was stored or it differs. */
    void pullSnapshot();
    /** Set by the editor while the overview shows; repaints on a change. */
    void setOverviewOpen (bool open);
    bool isOverviewOpen() const noexcept { return overviewOpen; }
    bool isDragging() const noexcept { return dragging; }
    bool hasPulled() const noexcept { return hasSnapshot; }
    const Snapshot& getSnapshot() const noexcept { return snapshot; }

    /** The cell of column 1-4 and row 1-3 in a glyph of this size (c, the side, at least 2). */
    static juce::Rectangle<float> miniCell (float width, float height, int column, int row) noexcept;
    /** The plate's colour moved a fifth of the way to white on every channel (alpha kept). */
    static juce::Colour lifted (juce::Colour colour) noexcept;

    juce::String getTooltip() override;
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

private:
    /** The last selected cell in StageId order, or -1. */
    int selectedStage() const noexcept;

    ::shaper::ShaperAudioProcessor& processor;
    Snapshot snapshot;
    bool hasSnapshot = false;
    bool overviewOpen = false;
    bool dragging = false;
    CursorLock cursorLock;
    bool armed = false;
    bool doubleClick = false;
    int startStage = -1;

    JUCE_DECLARE_NON_COPYABLE (StageGlyph)
};

} // namespace shaper::ui
