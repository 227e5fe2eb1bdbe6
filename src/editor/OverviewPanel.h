#pragma once

#include "editor/EditorState.h"
#include "engine/StageId.h"
#include "scope/RenderClock.h"
#include "ui/StageGlyph.h"
#include "ui/StageOverview.h"
#include "ui/StageSendLayer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>

namespace shaper
{
class ShaperAudioProcessor;
}

namespace shaper::ui
{
class ResetCluster;

// The stage overview with its send layer and the stage glyph that opens it: filling their
// snapshots, the link-family colours, showing the overview, and turning its gestures (drops, link
// toggles, send drags) into processor operations. Owned by the stage panel; the editor adds the
// three components to its content and places them. Message thread only.
class OverviewPanel final
{
public:
    /** What the overview asks of the rest of the editor. */
    struct Hooks
    {
        /** Makes a stage the edited one, every view following. */
        std::function<void (int)> selectStage;
        /** The stage's contents reset and its cell deleted as one step. */
        std::function<void (int)> deleteStage;
        /** A column's band count 1-3. */
        std::function<int (int)> columnBandCount;
        /** The stage's own colour (ARGB), else its grid place's. */
        std::function<std::uint32_t (int)> stageColour;
        /** The pop-ups that would close a full-size view give way to the overview. */
        std::function<void()> closeTransientPopups;
        /** The scopes follow the overview's showing (it covers them). */
        std::function<void()> updateScopeVisuals;
    };

    /** The reset cluster takes drops on its delete part. */
    OverviewPanel (ShaperAudioProcessor& processor, EditorState& state, ResetCluster& resetCluster, Hooks hooks);
    ~OverviewPanel();

    /** The overview's callbacks, its send layer following it and its render clock. */
    void wireStageOverview (scope::kit::RenderClock& renderClock);

    /** Fills a default snapshot for the stage views: the cells' flags, colours and names; with
        `full` (the overview's) also levels, curves, band counts and sends. */
    void collectStageViews (StageOverview::Snapshot& snapshot, bool full);
    /** The stage's link-family colour (ARGB), 0 when it is linked in no group or is no stage. */
    std::uint32_t stageLinkColour (int stage);
    /** Shows the overview while pinned or while the glyph is dragged, at the matching opacity. */
    void updateStageOverview();
    void setOverviewPinned (bool on);
    /** A glyph drag shows the overview without pinning it. */
    void setOverviewHovered (bool on);
    bool isOverviewShown() const noexcept { return editorState.overviewShown(); }
    /** A cell dragged out of the overview and released at position (overview coordinates). */
    void onOverviewDrop (int stage, juce::Point<float> position, bool copy);
    void linkStageWithEdited (int stage);
    void setSendFromOverview (int source, int row, int target, float value);
    void sendGestureFromOverview (int source, int row, int target, bool starting);

    StageOverview& getStageOverview() noexcept { return stageOverview; }
    StageSendLayer& getStageSendLayer() noexcept { return stageSendLayer; }
    StageGlyph& getStageGlyph() noexcept { return stageGlyph; }

private:
    ShaperAudioProcessor& processor;
    EditorState& editorState;
    ResetCluster& resetCluster;
    Hooks hooks;

    StageOverview stageOverview;
    StageSendLayer stageSendLayer{ stageOverview };
    StageGlyph stageGlyph;

    // Decaying levels and the link-colour cache, keyed by the five groups' link ids.
    std::array<float, numStages> overviewLevels{};
    std::array<std::uint8_t, 5 * numStages> linkColourKey{};
    bool linkColoursValid = false;
    std::array<std::uint32_t, numStages> linkColours{};

    JUCE_DECLARE_NON_COPYABLE (OverviewPanel)
};

} // namespace shaper::ui
