#pragma once

#include "scope/RenderClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace shaper
{
class ShaperAudioProcessor;
}

namespace shaper::ui
{

class StageSendLayer;

// The map of the twelve stages: every cell with its curve, level, link mark and name, the wires of
// the sends between the columns and the band bus of each split column. It never reads the
// processor: it pulls a Snapshot through `snapshotSource` about fifteen times a second while it
// shows, and repaints only when the snapshot changed. Owned by the editor; message thread only.
class StageOverview final : public juce::Component,
                            public juce::TooltipClient,
                            private juce::Timer,
                            public scope::kit::RenderClock::Client
{
public:
    static constexpr int curvePoints = 49;
    static constexpr int fallbackTimerMs = 66;
    static constexpr float pinnedOpacity = 0.82f;
    static constexpr float dragOnlyOpacity = 0.68f;

    /** The x of curve sample k (0..48): -1 to +1 in 48 steps. */
    static constexpr float curveSampleX (int k) noexcept { return 2.0f * (float) k / 48.0f - 1.0f; }

    // One stage slot as the views draw it.
    struct Cell
    {
        bool exists = false;
        bool usable = false; // false marks a band slot that is not in use
        bool selected = false;
        std::uint32_t colour = 0xff8a9199u;
        const char* colourKey = "stage.cell.grid"; // tune key whose colour replaces `colour`; "" for none
        juce::String name;
        std::array<float, curvePoints> curve{};
        bool hasSecondCurve = false;
        std::array<float, curvePoints> secondCurve{};
        std::uint8_t linkState = 0; // 0 unlinked, 1 linked, 2 linked and drifted
        bool silent = false;        // present but left out by the resolved routing
        float level = 0.0f;         // 0..1 in steps of 1/64
        std::uint32_t linkColour = 0;
    };

    // One send: source 0-2 a stage of columns 1-3, 3 column 4's outputs, 4 the input; row the
    // source row (0 for the input); target the next column's row 0-2 or 3 for the band bus.
    struct SendKey
    {
        int source = -1;
        int row = -1;
        int target = -1;

        bool isValid() const noexcept { return source >= 0; }
        bool operator== (const SendKey& other) const noexcept
        {
            return source == other.source && row == other.row && target == other.target;
        }
        /** The send parameter's identifier (the target taken as -1 for column 4's outputs). */
        juce::String paramId() const;
    };

    // Everything the views draw: twelve cells by StageId, then the routing tables, indexed
    // [source column - 1][source row - 1][target row - 1] ([3][r][0] column 4's output of row r).
    struct Snapshot
    {
        std::array<Cell, 12> cells{};
        float flows[4][3][3]{};
        std::array<int, 4> bandCounts{ 1, 1, 1, 1 };
        float sends[4][3][3]{};
        float inputSends[3]{};
        float busSends[3][3]{}; // [column - 1][row - 1] to the bus of the next column
        float inputBusSend = 0.0f;

        void copyFrom (const Snapshot& other);
        bool sameAs (const Snapshot& other) const noexcept;
        /** Takes a fresh snapshot from the source when there is one; true when it differs from what
            was kept (or nothing was), which is then replaced. hasKept says whether one was kept. */
        bool pullFrom (const std::function<void (Snapshot&)>& source, bool& hasKept);
        /** The snapshot's value of a send (a valid key only). */
        float& sendValueSlot (const SendKey& key) noexcept;
        float sendValueSlot (const SendKey& key) const noexcept;
    };

    // What `hitTestSend` found: the key (invalid when nothing), the drag direction and the 1-based
    // column and row of the stage the hit belongs to.
    struct SendHit
    {
        SendKey key;
        int direction = 0;
        int column = 0;
        int row = 0;
    };

    explicit StageOverview (::shaper::ShaperAudioProcessor& owner);
    ~StageOverview() override;

    /** Pinned open: the overview stays up until Escape or a click unpins it. */
    void setPinned (bool on) noexcept { pinned = on; }
    bool isPinned() const noexcept { return pinned; }

    //==============================================================================
    // Callbacks, set by the editor; empty ones are skipped.
    std::function<void (Snapshot&)> snapshotSource;
    std::function<void (int)> onStageClicked;
    std::function<void (int)> onStageDoubleClicked;
    std::function<void (int)> onDeleteStage;
    std::function<void (int)> onStageMenu;
    std::function<void (int)> onCreateStage;
    std::function<void (int)> onLinkStage;
    std::function<void (int source, int row, int target, float value)> onSendValue;
    std::function<void (int source, int row, int target, bool starting)> onSendGesture;
    std::function<void (int stage, juce::Point<float> position, bool copy)> onStageDropped;

    //==============================================================================
    /** Pulls from the clock at 15 Hz instead of the own timer. */
    void setRenderClock (scope::kit::RenderClock* clock);
    void setOpacity (float newOpacity);
    float getOpacity() const noexcept { return opacity; }
    /** Fills a fresh snapshot; stores it and repaints only when it differs from the stored one. */
    void pullSnapshot();
    void repaintWithSendLayer();
    /** Ends every pending send gesture and clears the cell press and drag. */
    void flushPendingEdits();

    const Snapshot& getSnapshot() const noexcept { return snapshot; }
    Snapshot& snapshotForEdit() noexcept { return snapshot; }
    bool hasPulled() const noexcept { return hasSnapshot; }
    /** The stage under the pointer, -1 for none or while a button is held on the overview. */
    int hoveredStage() const { return isMouseButtonDown() ? -1 : hoverStage; }
    int hoverStageForPaint() const noexcept { return hoverStage; }
    int draggedStage() const noexcept { return dragStage; }
    bool isPulling() const noexcept { return showing; }

    /** The colour a stage cell draws in: its tune key's colour when the registry holds one. */
    static juce::Colour cellColour (const Cell& cell);

    //==============================================================================
    // Geometry shared by painting and hit tests (1-based columns and rows).
    juce::Rectangle<float> cellBounds (int column, int row) const;
    juce::Rectangle<float> plateBounds (int column, int row) const;
    juce::Rectangle<float> captionBounds (int column, int row) const;
    juce::Rectangle<float> bodyBounds (int column, int row) const;
    juce::Point<float> inputPort (int column, int row, int port) const;
    juce::Point<float> outputPort (int column, int row, int port) const;
    juce::Point<float> busKnobCentre (int column, int row) const; // column 0-3: the send into column + 1's bus
    float busKnobRadius (int column, int row) const;
    juce::Rectangle<float> bandGroupBounds (int column) const;
    juce::Rectangle<float> busBoxBounds (int column) const;
    juce::Rectangle<float> busStripBounds (int column, int strip) const;
    float cellSize() const;
    float rowGap() const;
    int stageAt (juce::Point<float> point) const;
    SendHit hitTestSend (juce::Point<float> point) const;
    bool stageShown (int column, int row) const;
    bool showsBusKnob (int column, int row) const;

    //==============================================================================
    juce::String getTooltip() override;
    /** The tooltip for a point in overview coordinates. */
    juce::String tooltipAt (juce::Point<float> point) const;
    void paint (juce::Graphics& g) override;
    void visibilityChanged() override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;

    void renderClockTick (double elapsedMs) override;
    double renderClockFps() override { return 15.0; }
    bool renderClockActive() override { return showing; }
    void renderClockGone() override;

    /** The own fallback timer runs (no clock, or the clock went). */
    bool isFallbackTimerRunning() const noexcept { return isTimerRunning(); }

private:
    friend class StageSendLayer;

    void timerCallback() override;
    void drawCellCurve (juce::Graphics& g, const Cell& cell, int column, int row) const;
    const Cell& cellAt (int column, int row) const;
    juce::Colour cellColourAt (int column, int row) const;
    float plateCentreY (int column, int row) const;

    // The layers of a paint, back to front.
    void paintWires (juce::Graphics& g) const;
    void paintBandBuses (juce::Graphics& g) const;
    void paintCells (juce::Graphics& g) const;
    void paintBandGroups (juce::Graphics& g) const;
    void paintMutedCells (juce::Graphics& g) const;
    void paintLinkMarks (juce::Graphics& g) const;
    void paintPointerMarks (juce::Graphics& g) const;

    ::shaper::ShaperAudioProcessor& processor;
    bool pinned = false;
    scope::kit::RenderClock* renderClock = nullptr;
    bool showing = false;
    Snapshot snapshot;
    bool hasSnapshot = false;
    float opacity = pinnedOpacity;
    int hoverStage = -1;
    int pressStage = -1;
    int dragStage = -1;
    std::vector<SendKey> pendingSends;
    std::vector<float> pendingStartValues;
    StageSendLayer* sendLayer = nullptr;

    JUCE_DECLARE_NON_COPYABLE (StageOverview)
};

} // namespace shaper::ui
