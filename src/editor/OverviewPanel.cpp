/*
 * Feeds the stage overview with the state of the grid and turns clicks, drops and send edits made
 * in it into changes of the processor and the editor. wireStageOverview connects the callbacks, so
 * it has to run before the view can ask for data or report input. Data flows out through
 * collectStageViews, which copies cells, links, levels, curves and sends into a snapshot; edits
 * flow back to the grid, the links or the send parameters, while selecting and deleting go through
 * the editor's hooks. Whether the view shows follows from its pinned and hovered states, combined
 * in updateStageOverview. Meter levels and link colours are kept between snapshots.
 */
#include "editor/OverviewPanel.h"

#include "editor/ResetCluster.h"

#include "engine/GridRoute.h"
#include "params/ChangeOrigin.h"
#include "params/ParamIds.h"
#include "params/ParameterWrites.h"
#include "processor/ShaperAudioProcessor.h"
#include "ui/DefaultStageColour.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace shaper::ui
{
namespace
{
    using Snapshot = StageOverview::Snapshot;

    // The link families' colours, given out in the order of their smallest stage.
    constexpr std::array<std::uint32_t, 12> linkFamilyColours{ 0xFFFFC857u, 0xFF57D6FFu, 0xFFFF7AA8u, 0xFF8BE86Au,
                                                               0xFFB48CFFu, 0xFFFF9A4Du, 0xFF4DE0C0u, 0xFFE86A6Au,
                                                               0xFFA8C8FFu, 0xFFD4E04Du, 0xFFE08CFFu, 0xFF9AA5B4u };

    // Levels show in 64 steps so that small meter movements repaint nothing.
    constexpr float levelSteps = 64.0f;
    // Applied once per full snapshot and not per unit of time, so the fall of a level gets faster
    // when snapshots are taken more often.
    constexpr float levelDecayPerFill = 0.8f;

    bool linkedWithOthers (const LinkState& links, int group, int stage)
    {
        // A set of one stage is not a link, so two members are the least that counts.
        return links.linkedStages (group, stage).size() >= 2;
    }

    float normalisedOrZero (const juce::RangedAudioParameter* parameter)
    {
        // A missing parameter reads as 0, which lets the send loops below ask for a combination
        // without checking first that it exists.
        return parameter != nullptr ? parameter->getValue() : 0.0f;
    }

    // The routing of the current cells, band counts and sends, as the views show it.
    GridRoute resolvedRoute (const GridTopology& grid)
    {
        std::array<int, numColumns> bands{};
        for (int column = 0; column < numColumns; ++column)
            bands[(size_t) column] = grid.requestedBandCount (column);
        GridTopology::CellFlags exists{};
        // The flags are indexed by column and row through cellIndex, not by stage number; readers
        // of the resolved route have to use the same mapping.
        for (int stage = 0; stage < numStages; ++stage)
            exists[(size_t) GridRoute::cellIndex (stageColumnIndex (stage), stageRowIndex (stage))] =
                grid.cellExists (stage);
        std::array<float, GridRoute::sendCount> sends{};
        grid.sendValuesInRoutingOrder (sends.data());
        GridRoute route;
        GridTopology::CellFlags routed{};
        GridRoute::resolve (route, routed, exists, bands.data(), sends.data());
        return route;
    }

    void fillCurve (std::array<float, StageOverview::curvePoints>& out, model::CurveModel& curve)
    {
        // Sampling at the overview's own x positions keeps point k of the curve at the place where
        // the view draws it.
        for (int k = 0; k < StageOverview::curvePoints; ++k)
            out[(size_t) k] = curve.evaluate (StageOverview::curveSampleX (k));
    }
} // namespace

OverviewPanel::OverviewPanel (ShaperAudioProcessor& owner, EditorState& state, ResetCluster& cluster, Hooks editorHooks)
    : processor (owner)
    , editorState (state)
    , resetCluster (cluster)
    , hooks (std::move (editorHooks))
    , stageOverview (owner)
    , stageGlyph (owner)
{
}

OverviewPanel::~OverviewPanel() = default;

// Without full, the cells' state, links, colours and names are filled, and levels, curves, sends
// and band counts stay as the caller passed them.
void OverviewPanel::collectStageViews (Snapshot& snapshot, bool full)
{
    auto& grid = processor.grid();
    const auto& links = processor.links().state();
    // Resolved once per call and shared by the silent flags and the band counts, so both judge the
    // same routing.
    const auto route = resolvedRoute (grid);
    auto routedCell = [&route] (int stage)
    { return route.live[(size_t) GridRoute::cellIndex (stageColumnIndex (stage), stageRowIndex (stage))]; };

    for (int stage = 0; stage < numStages; ++stage)
    {
        auto& cell = snapshot.cells[(size_t) stage];
        cell.usable = true;
        cell.exists = grid.cellExists (stage);
        cell.selected = stage == editorState.editedStage();
        // Silent means that the cell exists but the resolved route does not reach it as live; a
        // missing cell is not silent.
        cell.silent = cell.exists && !routedCell (stage);

        // 0 is unlinked, 1 linked and 2 linked but out of sync. One group out of sync is enough
        // for 2, and the loop then stops, so a later group that is in sync cannot lower it to 1.
        cell.linkState = 0;
        for (int group = 0; group < numLinkGroups && cell.linkState < 2; ++group)
            if (linkedWithOthers (links, group, stage))
                cell.linkState = (std::uint8_t) (1 + (processor.links().linkOutOfSync (group, stage) ? 1 : 0));
        cell.linkColour = cell.linkState != 0 ? stageLinkColour (stage) : 0u;

        cell.colour = hooks.stageColour (stage);
        cell.colourKey = "";
        cell.name = stageDisplayName (stage);

        if (!full)
            continue;
        // A missing cell counts as 0 instead of skipping the update, so its held level fades out
        // rather than freezing. The relaxed load is enough because the peak is read as a single
        // value, with no other data depending on its order.
        const float current =
            cell.exists ? processor.audioEngine().frameState().meters.stages[(size_t) stage].stageDrivenPeak.load (
                              std::memory_order_relaxed)
                        : 0.0f;
        auto& held = overviewLevels[(size_t) stage];
        // Rises at once and falls by a fifth per fill: from 1.0 with a current peak of 0.6 it goes
        // to 0.8, 0.64 and then rests at 0.6.
        held = std::max (held * levelDecayPerFill, current);
        // The limit to 1 applies to the shown level, not to the held one, so a peak of 2.0 still
        // shows full at 1.6, 1.28 and 1.024 and drops below full on the fourth fill. As for the
        // steps, 0.51 becomes 33/64.
        cell.level = std::round (std::min (held, 1.0f) * levelSteps) / levelSteps;
        if (cell.exists)
        {
            fillCurve (cell.curve, processor.model().curveForEdit (stage, 0));
            const auto* independent =
                processor.parameters().getRawParameterValue (stagePrefixString (stage) + "chanInd");
            cell.hasSecondCurve = independent != nullptr && independent->load() > 0.0f;
            if (cell.hasSecondCurve)
                fillCurve (cell.secondCurve, processor.model().curveForEdit (stage, 1));
        }
    }
    if (!full)
        return;

    grid.resolvedSendAmounts (snapshot.flows);
    // Source 3 has a single send per row, asked for with target -1 and stored at target 0; its
    // other targets are set to 0.
    for (int source = 0; source < 4; ++source)
        for (int row = 0; row < numRows; ++row)
            for (int target = 0; target < numRows; ++target)
                snapshot.sends[source][row][target] =
                    source == 3 && target != 0
                        ? 0.0f
                        : normalisedOrZero (grid.routingSendParam (source, row, source == 3 ? -1 : target));
    // Source 4 is the input. It has no row of its own, so row 0 is passed and the target picks the
    // row; target 3 below stands for the bus.
    for (int row = 0; row < numRows; ++row)
        snapshot.inputSends[row] = normalisedOrZero (grid.routingSendParam (4, 0, row));
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < numRows; ++row)
            snapshot.busSends[column][row] = normalisedOrZero (grid.routingSendParam (column, row, 3));
    snapshot.inputBusSend = normalisedOrZero (grid.routingSendParam (4, 0, 3));

    for (int column = 0; column < numColumns; ++column)
    {
        bool anyRouted = false;
        // stageAt and columnBandCount count columns from 1, the arrays from 0. A column without a
        // live cell reports one band, whatever its setting.
        for (int row = 0; row < numRows; ++row)
            anyRouted = anyRouted || routedCell (stageAt (column + 1, row + 1));
        snapshot.bandCounts[(size_t) column] = anyRouted ? hooks.columnBandCount (column + 1) : 1;
    }
}

// The colours are cached for all stages and rebuilt when a link id changes in some group, since
// collectStageViews asks for them stage by stage.
std::uint32_t OverviewPanel::stageLinkColour (int stage)
{
    const auto& links = processor.links().state();
    // Holds the ids of at most five link groups; with a larger numLinkGroups the copy below would
    // run past the end.
    std::array<std::uint8_t, 5 * numStages> key{};
    for (int group = 0; group < numLinkGroups; ++group)
        std::copy (links.linkIds[(size_t) group].begin(), links.linkIds[(size_t) group].end(),
                   key.begin() + group * numStages);
    if (!linkColoursValid || key != linkColourKey)
    {
        linkColourKey = key;
        linkColoursValid = true;
        std::array<int, numStages> representative;
        representative.fill (-1);
        std::set<int> representatives;
        for (int group = 0; group < numLinkGroups; ++group)
            for (int j = 0; j < numStages; ++j)
            {
                // Id 0 marks a stage as unlinked in this group.
                if (links.linkIdOf (group, j) == 0)
                    continue;
                const auto family = links.linkedStages (group, j);
                if (family.size() < 2)
                    continue;
                const int smallest = *std::min_element (family.begin(), family.end());
                representatives.insert (smallest);
                // The first group with a real family decides a stage's colour. With {2, 5} in
                // group 0 and {1, 5} in group 1, stage 5 keeps 2 as its representative.
                if (representative[(size_t) j] < 0)
                    representative[(size_t) j] = smallest;
            }
        for (int j = 0; j < numStages; ++j)
        {
            const int r = representative[(size_t) j];
            // The colour index is the representative's rank in the sorted set. In the example
            // above the set is {1, 2}, so stage 1 gets the first colour and stages 2 and 5 the
            // second. The remainder makes a thirteenth family start again at the first colour.
            linkColours[(size_t) j] =
                r < 0 ? 0u
                      : linkFamilyColours[(size_t) std::distance (representatives.begin(), representatives.find (r)) %
                                          linkFamilyColours.size()];
        }
    }
    return isStageId (stage) ? linkColours[(size_t) stage] : 0u;
}

void OverviewPanel::updateStageOverview()
{
    const bool pinned = stageOverview.isPinned();
    const bool shown = pinned || editorState.overviewHovered();
    if (shown)
        hooks.closeTransientPopups();
    // The drag-only opacity applies while the overview is hovered and not pinned; pinning wins
    // when both hold.
    stageOverview.setOpacity (pinned || !editorState.overviewHovered() ? StageOverview::pinnedOpacity
                                                                       : StageOverview::dragOnlyOpacity);
    if (shown != editorState.overviewShown())
    {
        editorState.setOverviewShown (shown);
        stageGlyph.repaint();
    }
    if (shown != stageOverview.isVisible())
    {
        // Visibility changes before the hook runs, so the scope visuals are updated against the
        // new state.
        stageOverview.setVisible (shown);
        hooks.updateScopeVisuals();
        // Keeps the glyph in front of the overview that has just appeared; both need the same
        // parent for this.
        if (shown)
            stageOverview.toBehind (&stageGlyph);
    }
}

void OverviewPanel::setOverviewPinned (bool on)
{
    stageOverview.setPinned (on);
    updateStageOverview();
}

void OverviewPanel::setOverviewHovered (bool on)
{
    editorState.setOverviewHovered (on);
    updateStageOverview();
}

void OverviewPanel::onOverviewDrop (int stage, juce::Point<float> position, bool copy)
{
    // The delete target is tested before the cells, so a drop on it deletes even where it overlaps
    // a cell. The position arrives in the overview's coordinates and has to be converted first.
    if (resetCluster.isVisible())
    {
        const auto local = resetCluster.getLocalPoint (&stageOverview, position);
        if (resetCluster.partAt (local) == 0)
        {
            hooks.deleteStage (stage);
            return;
        }
    }
    int target = stageOverview.stageAt (position);
    if (target < 0 || target == stage)
        return;
    // Refreshes the snapshot so that the target's usable and exists flags are current when the
    // drop is decided.
    stageOverview.pullSnapshot();
    const auto& cell = stageOverview.getSnapshot().cells[(size_t) target];
    if (!cell.usable)
        return;
    if (copy)
    {
        processor.links().copyStage (stage, target, -1, true);
    }
    else
    {
        // Read before the swap, because the edited stage may change with it. Dragging the edited
        // stage 4 to 6 selects 6; dragging 2 to 6 while 4 is edited selects whatever the editor
        // state names as edited after the swap.
        const int edited = editorState.editedStage();
        processor.grid().swapStages (stage, target, cell.exists ? "Swap stages" : "Move stage");
        if (stage != edited)
            target = editorState.editedStage();
    }
    hooks.selectStage (target);
    // Pulled again so that the view shows the result of the drop.
    stageOverview.pullSnapshot();
}

void OverviewPanel::linkStageWithEdited (int stage)
{
    const int edited = editorState.editedStage();
    if (stage == edited || !isStageId (stage))
        return;
    const auto& links = processor.links().state();
    bool both = false;
    for (int group = 0; group < numLinkGroups && !both; ++group)
        both = linkedWithOthers (links, group, stage) && linkedWithOthers (links, group, edited);
    for (int group = 0; group < numLinkGroups; ++group)
        processor.links().linkStages (group, edited, stage, !both);
}

void OverviewPanel::setSendFromOverview (int source, int row, int target, float value)
{
    auto* parameter = processor.grid().routingSendParam (source, row, source == 3 ? -1 : target);
    if (parameter == nullptr)
        return;
    const auto& range = parameter->getNormalisableRange();
    // The view sends a 0 to 1 value; it is limited to that range, turned into the parameter's own
    // units and snapped to a legal step before the write.
    const float plain = range.snapToLegalValue (range.convertFrom0to1 (std::clamp (value, 0.0f, 1.0f)));
    // Has to stay a named local: it marks the write below as a user edit for as long as it lives.
    const ChangeOrigin scope (ChangeOrigin::userEdit);
    setParameterProgrammaticallyIfChanged (parameter, plain);
}

void OverviewPanel::sendGestureFromOverview (int source, int row, int target, bool starting)
{
    auto* parameter = processor.grid().routingSendParam (source, row, source == 3 ? -1 : target);
    if (parameter != nullptr)
    {
        // The host expects begin and end in pairs, so a start has to be followed by an end for the
        // same source, row and target.
        if (starting)
            parameter->beginChangeGesture();
        else
            parameter->endChangeGesture();
    }
    // The undo step is committed when the gesture ends, after the parameter's own end call, and
    // not at each value sent during the drag.
    if (!starting)
        processor.history().commitUndoTransaction ("Adjust send");
}

void OverviewPanel::wireStageOverview (scope::kit::RenderClock& renderClock)
{
    auto& overview = stageOverview;
    overview.snapshotSource = [this] (Snapshot& snapshot) { collectStageViews (snapshot, true); };
    overview.onStageClicked = [this] (int stage) { hooks.selectStage (stage); };
    overview.onStageDoubleClicked = [this] (int stage)
    {
        hooks.selectStage (stage);
        // A double click selects the stage and unpins the overview, but leaves the pin alone while
        // the overview is hovered.
        if (!editorState.overviewHovered())
            setOverviewPinned (false);
    };
    overview.onDeleteStage = [this] (int stage) { hooks.deleteStage (stage); };
    overview.onCreateStage = [this] (int stage) { processor.grid().createCells ({ stage }, 0, -1); };
    overview.onLinkStage = [this] (int stage) { linkStageWithEdited (stage); };
    overview.onSendValue = [this] (int source, int row, int target, float value)
    { setSendFromOverview (source, row, target, value); };
    overview.onSendGesture = [this] (int source, int row, int target, bool starting)
    { sendGestureFromOverview (source, row, target, starting); };
    overview.onStageDropped = [this] (int stage, juce::Point<float> position, bool copy)
    { onOverviewDrop (stage, position, copy); };
    stageSendLayer.followOverview();
    overview.setRenderClock (&renderClock);
}

} // namespace shaper::ui
