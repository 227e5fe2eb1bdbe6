// The grid's structure operations: the presence of cells, the send levels read and written as
// effective levels (direct send plus bus send), cell creation and deletion, the re-routing of a
// column's input sends when it starts or stops splitting, the band reconciliation, the band
// commands and the stage swap. Message thread; only the request bits and masks are touched from
// other threads.

#include "processor/grid/GridTopology.h"

#include "processor/FiniteParameterReader.h"
#include "processor/RoutingSendSnapshot.h"
#include "processor/ServicesEditLock.h"
#include "processor/StageRecord.h"
#include "processor/ValueFunctions.h"
#include "processor/bridge/CurveBridge.h"
#include "processor/editorside/EditorSide.h"
#include "processor/eqnodes/EqNodes.h"
#include "processor/frames/FrameGrid.h"
#include "processor/history/History.h"
#include "processor/links/LinkManager.h"
#include "processor/model/StageModel.h"
#include "processor/morph/MorphEngine.h"
#include "processor/pads/PadSystem.h"
#include "processor/pools/SlotPools.h"

#include "engine/GridQueries.h"
#include "params/CachedParameters.h"
#include "params/ChangeOrigin.h"
#include "params/DeferredHostWrites.h"
#include "params/EqFields.h"
#include "params/NodeBank.h"
#include "params/ParamIds.h"
#include "params/ParameterWrites.h"
#include "params/ProgrammaticChange.h"
#include "state/SlotSections.h"
#include "state/StateTreeKeys.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace shaper
{

namespace
{
    // Keeps three things in agreement: which cells exist, what levels the sends between them
    // carry, and how many bands a column has. The larger edits take the edit lock and read the
    // presence flags and levels they depend on before altering them, because presence steers the
    // routing. In an empty column the sends of the middle row stand for the path through it. A
    // band change leaves a bit in rerouteRequests; serveRerouteRequests takes it up and calls
    // rerouteForSplitChange, which relies on syncColumnBands to reconcile the cells. Band commands
    // and swaps are wrapped in one whole-state history step.
    constexpr int inputKind = 4;
    // Any other kind handed to routingSendParam is the zero-based index of the column the send
    // leaves.
    constexpr int outputKind = 3;
    // The bus is a target beyond rows 0 to 2: one send that the band rows of the target column
    // receive on top of their direct sends.
    constexpr int busTarget = 3;
    constexpr int middleRow = 1;
    constexpr int lastColumn = numColumns - 1;
    constexpr int modeUser = 0;
    constexpr int modeAutomatic = 1;
    constexpr int modeBandRow = 2;

    // Two bands occupy rows 1 and 2, three occupy rows 0 to 2, and an unsplit column has no band
    // rows. With bands = 2 the first row is 3 - 2 = 1, so row 0 stays an ordinary cell.
    bool isBandRow (int bands, int row) noexcept
    {
        return bands >= 2 && row >= 3 - bands && row <= 2;
    }

    float plainOf (const juce::RangedAudioParameter* parameter) noexcept
    {
        return plainValueOf (parameter);
    }

    // A system write: only a value that differs, inside a programmatic change.
    void systemWrite (juce::RangedAudioParameter* parameter, float plain)
    {
        setParameterProgrammaticallyIfChanged (parameter, plain);
    }
} // namespace

GridTopology::GridTopology (GridServices& owningServices, const Subsystems& subsystems) noexcept
    : services (owningServices)
    , stageArea (subsystems.stageArea)
    , parameters (subsystems.parameters)
    , cachedParameters (subsystems.cachedParameters)
    , parameterReader (subsystems.parameterReader)
    , telemetry (subsystems.telemetry)
    , audioEngine (subsystems.audioEngine)
    , history (subsystems.history)
    , model (subsystems.model)
    , links (subsystems.links)
    , eqNodes (subsystems.eqNodes)
    , frames (subsystems.frames)
    , pads (subsystems.pads)
    , morph (subsystems.morph)
    , bridge (subsystems.bridge)
    , pools (subsystems.pools)
    , editorSide (subsystems.editorSide)
{
}

float GridTopology::read (const std::atomic<float>* address, float absent) const noexcept
{
    return parameterReader.read (address, absent);
}

//==============================================================================
// Presence

int GridTopology::columnBandCount (int column) const noexcept
{
    // The column is zero-based. One that is out of range answers 1, the unsplit count, which lets
    // callers ask before they have checked the index.
    if (column < 0 || column >= numColumns)
        return 1;
    return bandCountFromParameter (cachedParameters.columns[(size_t) column].bands);
}

// A band row exists for as long as the split lasts, whatever its own flag says. Code that needs to
// know whether a cell was really created reads the record's cellExists instead.
bool GridTopology::cellExists (int stage) const noexcept
{
    if (stage < 0 || stage >= numStages)
        return false;
    return stageArea.stage (stage).cellExists ||
           isBandRow (columnBandCount (stageColumnIndex (stage)), stageRowIndex (stage));
}

bool GridTopology::cellExistsAt (int column, int row) const noexcept
{
    // stageAt counts columns and rows from 1, while this query counts both from 0.
    return cellExists (stageAt (column + 1, row + 1));
}

bool GridTopology::columnHasLiveCell (int column) const noexcept
{
    for (int row = 0; row < numRows; ++row)
        if (cellExistsAt (column, row))
            return true;
    return false;
}

// Decides whether syncColumnBands may remove a leftover band row and whether addBand may fill a
// row with a copy. A parameter without an address reads as its neutral value. The second EQ bank
// of a stage lies numStages further on and has to be at its defaults too.
bool GridTopology::stageIsNeutral (int stage) const
{
    if (stage < 0 || stage >= numStages)
        return false;
    const auto& addresses = cachedParameters.stages[(size_t) stage];
    const auto& record = stageArea.stage (stage);
    return read (addresses.drive, 0.0f) == 0.0f && read (addresses.outGain, 0.0f) == 0.0f &&
           read (addresses.mix, 100.0f) == 100.0f && !(read (addresses.look, 0.0f) > 0.0f) &&
           record.layers[0].isNeutral() && record.layers[1].isNeutral() &&
           eqnode::allAtDefaults (eqNodes.eqNodeBank (stage).values, eqNodes.getEqFieldTable()) &&
           eqnode::allAtDefaults (eqNodes.eqNodeBank (stage + numStages).values, eqNodes.getEqFieldTable());
}

void GridTopology::setCellCreated (int stage, bool created)
{
    if (stage < 0 || stage >= numStages)
        return;
    stageArea.stage (stage).cellExists = created;
    // The editor's mask mirrors the flags bit by bit, so both must change together: creating stage
    // 5 sets bit 5, value 32.
    auto& cellMask = editorSide.uiProperties().cellMask;
    cellMask = created ? cellMask | (1u << stage) : cellMask & ~(1u << stage);
}

void GridTopology::applyCellMask (std::uint32_t mask)
{
    for (int stage = 0; stage < numStages; ++stage)
        setCellCreated (stage, ((mask >> stage) & 1u) != 0);
}

//==============================================================================
// Sends and levels

juce::RangedAudioParameter* GridTopology::routingSendParam (int kind, int from, int to) const
{
    char id[16]{};
    // No identifier means no such send, and callers get nullptr; setSendPercent accepts that and
    // does nothing.
    if (routingParamId (kind, from, to, id) <= 0)
        return nullptr;
    return shaper::findParameter (parameters, id);
}

float GridTopology::sendPercent (int kind, int from, int to) const
{
    return plainOf (routingSendParam (kind, from, to));
}

void GridTopology::setSendPercent (juce::RangedAudioParameter* parameter, float value)
{
    if (parameter == nullptr)
        return;
    const float v = juce::jlimit (0.0f, 100.0f, value);
    // Compares with the value the parameter will have once deferred writes have landed, so a write
    // still waiting is neither repeated nor overlooked. The comparison is made in normalised
    // units.
    if (std::abs (valueAfterDeferredWrites (*parameter) - normalisedFromPlain (*parameter, v)) <=
        normalisedWriteTolerance)
        return;
    // The gesture begin and end must stay paired around the write.
    changeGestureOrDefer (*parameter, true);
    systemWrite (parameter, v);
    changeGestureOrDefer (*parameter, false);
}

// The column counts from 1 here, the rows from 0. A band row hears its direct send plus the bus,
// so 20 direct and 50 on the bus read as 70; the sum is not capped and can pass 100. The first
// column has a single input and ignores sourceRow.
float GridTopology::incomingLevel (int column, int row, int sourceRow) const
{
    const int c = column - 1;
    const bool band = isBandRow (columnBandCount (c), row);
    if (c == 0)
        return sendPercent (inputKind, -1, row) + (band ? sendPercent (inputKind, -1, busTarget) : 0.0f);
    return sendPercent (c - 1, sourceRow, row) + (band ? sendPercent (c - 1, sourceRow, busTarget) : 0.0f);
}

// The counterpart of incomingLevel, also with a column counted from 1. Whether the bus counts
// depends on the split of the next column, since that is where the target row lies. The last
// column has one output send and ignores targetRow.
float GridTopology::outgoingLevel (int column, int row, int targetRow) const
{
    const int c = column - 1;
    if (c == lastColumn)
        return sendPercent (outputKind, row, -1);
    const bool band = isBandRow (columnBandCount (c + 1), targetRow);
    return sendPercent (c, row, targetRow) + (band ? sendPercent (c, row, busTarget) : 0.0f);
}

bool GridTopology::hasIncoming (int column, int row) const
{
    const int c = column - 1;
    // With no live cell to the left, the middle row of that empty column is the source to look at.
    // Otherwise only sources that exist count, so a level left on a dead cell's send is not taken
    // for a connection.
    if (c == 0 || !columnHasLiveCell (c - 1))
        return incomingLevel (column, row, middleRow) > 0.0f;
    for (int source = 0; source < numRows; ++source)
        if (cellExistsAt (c - 1, source) && incomingLevel (column, row, source) > 0.0f)
            return true;
    return false;
}

bool GridTopology::hasOutgoing (int column, int row) const
{
    const int c = column - 1;
    if (c == lastColumn)
        return sendPercent (outputKind, row, -1) > 0.0f;
    // An empty next column counts as connected whatever the send values are; captureSwapRouting
    // makes the same assumption when it records a peak of 100.
    if (!columnHasLiveCell (c + 1))
        return true;
    for (int target = 0; target < numRows; ++target)
        if (cellExistsAt (c + 1, target) && outgoingLevel (column, row, target) > 0.0f)
            return true;
    return false;
}

// Sets the effective level of one row and keeps the other band rows where they were. An index out
// of range is ignored.
void GridTopology::setIncomingLevel (int column, int row, int sourceRow, float value)
{
    const int c = column - 1;
    if (c < 0 || c >= numColumns || row < 0 || row >= numRows)
        return;
    const int kind = c == 0 ? inputKind : c - 1;
    const int from = c == 0 ? -1 : sourceRow;
    const int bands = columnBandCount (c);
    if (isBandRow (bands, row))
    {
        const float bus = sendPercent (kind, from, busTarget);
        // The bus alone does not exceed the wanted level, so the direct send supplies the rest:
        // bus 30 and value 75 give a direct send of 45.
        if (bus <= value)
        {
            setSendPercent (routingSendParam (kind, from, row), value - bus);
            return;
        }
        // The bus is too loud for this row, so it is lowered and the difference moves into the
        // direct sends of the other band rows. With three bands, bus 60 and value 25, another
        // row's direct 10 becomes 45 and its total stays 70. Direct sends are capped at 100, so a
        // row already near the top can lose some level.
        const float excess = bus - value;
        for (int other = 3 - bands; other < numRows; ++other)
            if (other != row)
                setSendPercent (routingSendParam (kind, from, other), sendPercent (kind, from, other) + excess);
        setSendPercent (routingSendParam (kind, from, busTarget), value);
        setSendPercent (routingSendParam (kind, from, row), 0.0f);
        return;
    }
    setSendPercent (routingSendParam (kind, from, row), value);
}

// Splits effective levels into one bus send and the direct remainders. The last column has a
// single output and uses levels[0] only.
void GridTopology::setOutgoingLevels (int column, int row, const std::array<float, 3>& levels)
{
    const int c = column - 1;
    if (c < 0 || c >= numColumns || row < 0 || row >= numRows)
        return;
    if (c == lastColumn)
    {
        setSendPercent (routingSendParam (outputKind, row, -1), levels[0]);
        return;
    }
    const int bands = columnBandCount (c + 1);
    float common = 0.0f;
    if (bands >= 2)
    {
        // The bus takes the smallest level among the band rows, so no direct remainder goes
        // negative. With two bands and levels 80, 50, 70 the bus becomes 50 and the direct sends
        // 80, 0, 20; row 0 is not a band row and keeps its full level.
        common = 100.0f;
        for (int r = 3 - bands; r < numRows; ++r)
            common = std::min (common, levels[(size_t) r]);
    }
    // For an unsplit target column common is 0, which clears a bus level left from an earlier
    // split.
    setSendPercent (routingSendParam (c, row, busTarget), common);
    for (int target = 0; target < numRows; ++target)
        setSendPercent (routingSendParam (c, row, target),
                        levels[(size_t) target] - (isBandRow (bands, target) ? common : 0.0f));
}

// Gives the middle row of an emptied column the levels its last cell had, so the path goes on
// through it. The column counts from 1, so the same number is the zero-based index of the next
// column in columnHasLiveCell. If that column is empty as well, no send is written.
void GridTopology::routeThroughEmptyColumn (int column, const std::array<float, 3>& levels)
{
    if (column == numColumns)
        setSendPercent (routingSendParam (outputKind, middleRow, -1), levels[0]);
    else if (columnHasLiveCell (column))
        setOutgoingLevels (column, middleRow, levels);
}

// The starting column itself is not examined. The step must not be 0, or the search could go on
// without end.
int GridTopology::nearestLiveColumn (int column, int step) const
{
    for (int c = column + step; c >= 0 && c < numColumns; c += step)
        if (columnHasLiveCell (c))
            return c;
    return -1;
}

// Connects the first cell of an empty column. The column is zero-based here, unlike in
// setIncomingLevel, and the new cell's own flag plays no part.
void GridTopology::wireIntoEmptyColumn (int column, int row, float level)
{
    if (column < 0 || column >= numColumns || row < 0 || row >= numRows)
        return;
    const int left = nearestLiveColumn (column, -1);
    const int right = column <= 2 ? nearestLiveColumn (column, 1) : -1;
    // Sound comes from the input, from the live cells of the neighbouring column, or, if that
    // column is empty, from its middle row.
    if (column == 0)
        systemWrite (routingSendParam (inputKind, -1, row), level);
    else if (left == column - 1)
    {
        for (int i = 0; i < numRows; ++i)
            if (cellExistsAt (left, i))
                systemWrite (routingSendParam (left, i, row), level);
    }
    else
        systemWrite (routingSendParam (column - 1, middleRow, row), level);

    // The middle row already carries the outgoing sends of the empty column. Another row has to
    // copy them, or the path would break at the new cell.
    if (row == middleRow)
        return;
    if (right == column + 1)
    {
        for (int i = 0; i < numRows; ++i)
            if (cellExistsAt (right, i))
                systemWrite (routingSendParam (column, row, i), sendPercent (column, middleRow, i));
        // A split target column also hears the bus, so copying only the direct sends would lose
        // that share.
        if (columnBandCount (right) >= 2)
            systemWrite (routingSendParam (column, row, busTarget), sendPercent (column, middleRow, busTarget));
    }
    else if (right == -1 && column == lastColumn)
        systemWrite (routingSendParam (outputKind, row, -1), sendPercent (outputKind, middleRow, -1));
}

//==============================================================================
// Cells

bool GridTopology::createCell (int stage)
{
    // Tests the created flag, not cellExists(), so a row that lives only through a split can still
    // be created in its own right.
    if (stage < 0 || stage >= numStages || stageArea.stage (stage).cellExists)
        return false;
    createCells ({ stage }, modeUser, -1);
    return true;
}

// Writes the sends for a batch of new cells first and sets their flags afterwards. The mode
// selects the wiring: a band row copies the row it was split from, a cell joining others starts
// without input, and the first cells of an empty column share the path through it.
void GridTopology::createCells (std::vector<int> stages, int mode, int origin)
{
    // Invalid stages and cells already created drop out first; an empty remainder ends the call
    // before a lock or history step is taken.
    stages.erase (std::remove_if (stages.begin(), stages.end(),
                                  [this] (int s) { return s < 0 || s >= numStages || stageArea.stage (s).cellExists; }),
                  stages.end());
    if (stages.empty())
        return;
    const ServicesEditLock<GridServices> lock (services);
    // A cell made by the user or for band rows outside a band command is one whole-state step, so
    // that undo brings back the presence flags with the sends.
    std::optional<History::WholeStateStep> step;
    if (mode != modeAutomatic && bandChangeNesting == 0)
        step.emplace (history);

    CurveSnapshot before;
    history.captureCurveSnapshot (before);
    // Must be determined before anything is written. It tells the automatic mode below whether the
    // curves still matched the history's baseline.
    const bool inSync = history.hasBaseline() && before == history.baseline();
    RoutingSendSnapshot sends;
    sends.capture (parameters);

    {
        const ChangeOrigin scope (ChangeOrigin::userEdit);
        for (size_t index = 0; index < stages.size(); ++index)
        {
            const int stage = stages[index];
            const int c = stageColumnIndex (stage);
            const int r = stageRowIndex (stage);
            const int right = c <= 2 ? nearestLiveColumn (c, 1) : -1;
            // The flags of this batch are not set yet, so all its cells in one column see that
            // column as it was before the call.
            const bool empty = !columnHasLiveCell (c);
            int stageMode = mode;
            int stageOrigin = origin;
            // An ordinary request for a row inside a split is treated as a band row, so it takes
            // its sends from the row the split started from.
            if (mode != modeBandRow && isBandRow (columnBandCount (c), r))
            {
                stageMode = modeBandRow;
                stageOrigin = stageArea.columns[(size_t) c].splitOriginRow;
            }

            int n = 1, k = 0;
            if (empty && stageMode != modeBandRow)
            {
                n = 0;
                // n counts the batch's cells in this column and k those before this one. The cell
                // itself is among them, so n is at least 1 and the division below is sound.
                for (size_t j = 0; j < stages.size(); ++j)
                    if (stageColumnIndex (stages[j]) == c)
                    {
                        k += j < index ? 1 : 0;
                        ++n;
                    }
            }
            // Splits 100 percent in hundredths and gives the remainder to the first cells, so the
            // shares add up exactly: three cells get 33.34, 33.33 and 33.33. In the other cases n
            // stays 1 and the share is 100.
            const float share = (float) (10000 / n + (k < 10000 % n ? 1 : 0)) * 0.01f;

            // The origin must be a valid other row whose cell was really created. Without one, the
            // row falls through to wireIntoEmptyColumn with a share of 100.
            if (stageMode == modeBandRow && stageOrigin >= 0 && stageOrigin <= 2 && stageOrigin != r &&
                stageArea.stage (stageAt (c + 1, stageOrigin + 1)).cellExists)
            {
                // The incoming bus is not copied, because a band row of this column receives it
                // anyway. Only the direct part belongs to the row.
                if (c == 0)
                    systemWrite (routingSendParam (inputKind, -1, r), sendPercent (inputKind, -1, stageOrigin));
                else
                    for (int i = 0; i < numRows; ++i)
                        systemWrite (routingSendParam (c - 1, i, r), sendPercent (c - 1, i, stageOrigin));
                if (c <= 2)
                {
                    for (int i = 0; i < numRows; ++i)
                        systemWrite (routingSendParam (c, r, i), sendPercent (c, stageOrigin, i));
                    // The outgoing bus belongs to the sending row, so here it has to be copied
                    // along with the direct sends.
                    systemWrite (routingSendParam (c, r, busTarget), sendPercent (c, stageOrigin, busTarget));
                }
                else
                    systemWrite (routingSendParam (outputKind, r, -1), sendPercent (outputKind, stageOrigin, -1));
            }
            else if (!empty && stageMode != modeBandRow)
            {
                // A cell joining a live column starts with its direct incoming sends at 0 and
                // leaves what the others receive unchanged.
                if (c == 0)
                    systemWrite (routingSendParam (inputKind, -1, r), 0.0f);
                else if (nearestLiveColumn (c, -1) == c - 1)
                    for (int i = 0; i < numRows; ++i)
                        systemWrite (routingSendParam (c - 1, i, r), 0.0f);
                else
                    systemWrite (routingSendParam (c - 1, middleRow, r), 0.0f);

                if (right == c + 1)
                {
                    const int rightBands = columnBandCount (right);
                    // For band rows the 100 percent travels on the bus and their direct sends are
                    // 0; setting both would give an effective level of 200.
                    for (int i = 0; i < numRows; ++i)
                        if (cellExistsAt (right, i))
                            systemWrite (routingSendParam (c, r, i), isBandRow (rightBands, i) ? 0.0f : 100.0f);
                    if (rightBands >= 2)
                        systemWrite (routingSendParam (c, r, busTarget), 100.0f);
                }
                else if (right == -1 && c == lastColumn)
                    systemWrite (routingSendParam (outputKind, r, -1), 100.0f);
            }
            else
                wireIntoEmptyColumn (c, r, share);
        }
    }
    // The snapshot was taken before the loop, so this picks up the sends that really differ now.
    // Bits are added with fetch_or because the mask may still hold changes not yet collected.
    sendChangeMask.fetch_or (sends.changedSends (parameters));

    std::uint32_t fadeIn = 0;
    for (int stage : stages)
    {
        const int c = stageColumnIndex (stage);
        bool anyCreated = false;
        for (int row = 0; row < numRows; ++row)
            anyCreated = anyCreated || stageArea.stage (stageAt (c + 1, row + 1)).cellExists;
        // Marks cells whose column had no created cell and no split until now. This has to run
        // before the flags are set below, or no cell would qualify.
        if (!anyCreated && columnBandCount (c) <= 1)
            fadeIn |= 1u << stage;
    }
    mixSnapMask.fetch_or (fadeIn);
    for (int stage : stages)
        setCellCreated (stage, true);

    if (mode == modeAutomatic)
    {
        // Amended only if the curves matched the baseline before the call; otherwise pending curve
        // changes would be drawn into the newest step.
        if (inSync)
            history.amendNewestCurveStep();
    }
    services.requestModelAndAudioSync();
    if (step.has_value())
    {
        if (step->push ("Create cell"))
            history.notifyStateRestored();
        // The new state becomes the baseline, so the created cell is not seen as a further
        // difference at the next comparison.
        history.recaptureBaseline();
    }
}

// Removes a cell and, if its column is now empty, hands its outgoing levels to the middle row. A
// row still inside a split only loses its flag: it stays live, and so does the column, so nothing
// is routed again.
void GridTopology::deleteCell (int stage)
{
    if (stage < 0 || stage >= numStages)
        return;
    const ServicesEditLock<GridServices> lock (services);
    const int column = stageColumnDigit (stage);
    const int row = stageRowIndex (stage);
    std::array<float, 3> levels{};
    if (column == numColumns)
        levels[0] = outgoingLevel (column, row, 0);
    else
        for (int target = 0; target < numRows; ++target)
            levels[(size_t) target] = outgoingLevel (column, row, target);
    // Read before the flag is cleared. Without it, deleting a cell that did not exist would
    // overwrite the middle row's sends in an empty column.
    const bool wasLive = cellExists (stage);

    setCellCreated (stage, false);
    // The column digit counts from 1 and the presence query from 0, hence the subtraction.
    if (wasLive && !columnHasLiveCell (column - 1))
    {
        const ChangeOrigin scope (ChangeOrigin::userEdit);
        routeThroughEmptyColumn (column, levels);
    }
    // A deleted cell is no longer an edit waiting for its cell: it must not come back by itself.
    model.edits().stages[(size_t) stage].userEdited = false;
    markStageSeen (stage);
    editorSide.randomizer().clearStage (stage);
    model.setNoGlideMask (stage, 0);
    services.requestModelAndAudioSync();
}

//==============================================================================
// Band-count changes of a column

void GridTopology::rerouteForSplitChange (int column, int oldCount, int newCount)
{
    if (column < 0 || column >= numColumns)
        return;
    auto& block = stageArea.columns[(size_t) column];
    const int kind = column == 0 ? inputKind : column - 1;
    const int sources = column == 0 ? 1 : numRows;
    const auto from = [column] (int source) { return column == 0 ? -1 : source; };

    RoutingSendSnapshot sends;
    sends.capture (parameters);
    if (newCount >= 2)
    {
        if (oldCount < 2)
        {
            // The origin is stored before syncColumnBands, which passes it to createCells as the
            // row to copy from and later spares it when the split ends.
            const int origin = activeRowOfColumn (column);
            if (origin >= 0)
                block.splitOriginRow = origin;
        }
        syncColumnBands();
        if (oldCount < 2)
        {
            const ChangeOrigin scope (ChangeOrigin::userEdit);
            const int firstRow = 3 - newCount;
            for (int source = 0; source < sources; ++source)
            {
                // Picks the direct send that becomes the bus level: the row of the source itself,
                // or the middle row for the input. A row outside the split falls back to the first
                // band row; with two bands, source row 0 uses row 1.
                int row = column == 0 ? middleRow : source;
                if (row < firstRow || row > 2)
                    row = firstRow;
                systemWrite (routingSendParam (kind, from (source), busTarget), sendPercent (kind, from (source), row));
                // The level now reaches the band rows over the bus, so the direct sends must go to
                // 0 or it would count twice. A source that sent 80 to its row ends with bus 80 and
                // direct 0. The bus has to be written first, since it is read from one of these
                // sends.
                for (int r = firstRow; r < numRows; ++r)
                    systemWrite (routingSendParam (kind, from (source), r), 0.0f);
            }
            sendChangeMask.fetch_or (sends.changedSends (parameters));
            routingRevision.fetch_add (1);
        }
        // Going from two bands to three moves no sends: the bus already reaches the added band
        // row.
        return;
    }
    if (oldCount >= 2)
    {
        {
            const ChangeOrigin scope (ChangeOrigin::userEdit);
            for (int source = 0; source < sources; ++source)
            {
                const float bus = sendPercent (kind, from (source), busTarget);
                if (!(bus > 0.0f))
                    continue;
                // Folds the bus back into the direct sends of the former band rows, counted with
                // oldCount because the parameter already holds the new count. Bus 60 and direct 50
                // give 100, not 110.
                for (int r = 3 - oldCount; r < numRows; ++r)
                    systemWrite (routingSendParam (kind, from (source), r),
                                 std::min (bus + sendPercent (kind, from (source), r), 100.0f));
                systemWrite (routingSendParam (kind, from (source), busTarget), 0.0f);
            }
        }
        sendChangeMask.fetch_or (sends.changedSends (parameters));
        routingRevision.fetch_add (1);
    }
    // Comes after the fold, because it may set the incoming sends of leftover rows to 0. In the
    // other order the bus level would be added to them again.
    syncColumnBands();
}

void GridTopology::serveRerouteRequests()
{
    // The bits are taken before the work starts, because syncColumnBands passes over a column
    // whose bit is set. A request that arrives meanwhile sets its bit again and waits for the next
    // call.
    const std::uint32_t requests = rerouteRequests.exchange (0);
    for (int column = 0; column < numColumns; ++column)
        if (((requests >> column) & 1u) != 0)
        {
            const ServicesEditLock<GridServices> lock (services);
            // The parameter already shows the new count, so the old one has to come from what
            // syncColumnBands last applied.
            rerouteForSplitChange (column, stageArea.columns[(size_t) column].lastAppliedBandCount,
                                   columnBandCount (column));
        }
}

void GridTopology::noteBandCountChange (int column) noexcept
{
    if (column < 0 || column >= numColumns)
        return;
    // The flag is stored before the request bit, so whoever sees the request also finds the flag.
    // Only atomics are touched and no lock is taken.
    bandChangeFlags[(size_t) column].store (true);
    rerouteRequests.fetch_or (1u << column);
}

void GridTopology::syncColumnBands()
{
    for (int column = 0; column < numColumns; ++column)
    {
        // A host's band change that landed after this tick served its re-route requests is left
        // whole to the next tick's re-route, which moves the sends from the count they were routed
        // for: taken here, that count would already be the new one and the sends would stay put.
        if (((rerouteRequests.load() >> column) & 1u) != 0)
            continue;
        auto& block = stageArea.columns[(size_t) column];
        const int n = columnBandCount (column);
        if (n >= 2)
        {
            std::vector<int> rows;
            // Looks at the created flag, because cellExists() would already answer true for a band
            // row that has no cell of its own.
            for (int row = 3 - n; row < numRows; ++row)
                if (!stageArea.stage (stageAt (column + 1, row + 1)).cellExists)
                    rows.push_back (stageAt (column + 1, row + 1));
            if (!rows.empty())
                createCells (rows, modeBandRow, block.splitOriginRow);
        }
        // The flag is consumed on each pass that reaches this column, even when the branch below
        // does not run.
        const bool changed = bandChangeFlags[(size_t) column].exchange (false);
        const int previous = block.lastAppliedBandCount;
        if (previous >= 2 && n < previous && changed)
        {
            const ChangeOrigin scope (ChangeOrigin::userEdit);
            for (int row = 3 - previous; row < numRows; ++row)
            {
                // The row the split came from keeps its cell and sends, as do rows that are still
                // bands.
                if (row == block.splitOriginRow || isBandRow (n, row))
                    continue;
                const int stage = stageAt (column + 1, row + 1);
                // An unchanged cell disappears. One the user has shaped stays, with its content,
                // but its direct incoming sends go to 0.
                if (stageIsNeutral (stage))
                    setCellCreated (stage, false);
                else if (column == 0)
                    systemWrite (routingSendParam (inputKind, -1, row), 0.0f);
                else
                    for (int source = 0; source < numRows; ++source)
                        systemWrite (routingSendParam (column - 1, source, row), 0.0f);
            }
        }
        // Stored last, since the code above compares the new count with the previous one.
        block.lastAppliedBandCount = n;
    }
    autoCreateEditedCells();
}

//==============================================================================
// Stage swap

GridTopology::SwapRouting GridTopology::captureSwapRouting (int a, int b) const
{
    // Records effective levels and presence while both positions still have their own flags and
    // sends. applySwapRouting and swapExistenceFixUps work from this record, so later writes
    // cannot disturb it.
    SwapRouting routing;
    for (int i = 0; i < 2; ++i)
    {
        const int stage = i == 0 ? a : b;
        const int column = stageColumnDigit (stage);
        const int row = stageRowIndex (stage);
        routing.column[(size_t) i] = column;
        routing.row[(size_t) i] = row;
        routing.live[(size_t) i] = cellExists (stage);
        const int bands = columnBandCount (column - 1);
        // Holds the column number for a band row and 0 otherwise. Two positions match if neither
        // is a band row or if both are band rows of the same column, which means they hear the
        // same bus.
        routing.status[(size_t) i] = isBandRow (bands, row) ? column : 0;
        // The digit counts from 1, so used as an index it names the next column, whose split
        // decides how the outgoing levels divide into bus and direct sends.
        routing.bandsAfter[(size_t) i] = column == numColumns ? 1 : columnBandCount (column);
        for (int m = 0; m < numRows; ++m)
        {
            // The last column has one output, kept in slot 0, and the first column one input, kept
            // in the slot of the middle row. The unused slots stay 0.
            if (column == numColumns)
                routing.out[(size_t) i][(size_t) m] = m == 0 ? outgoingLevel (column, row, 0) : 0.0f;
            else
                routing.out[(size_t) i][(size_t) m] = outgoingLevel (column, row, m);
            if (column == 1)
                routing.in[(size_t) i][(size_t) m] = m == middleRow ? incomingLevel (column, row, m) : 0.0f;
            else
                routing.in[(size_t) i][(size_t) m] = incomingLevel (column, row, m);
        }
    }
    const auto& col = routing.column;
    const auto& row = routing.row;
    const bool oneInLast = (col[0] == numColumns) != (col[1] == numColumns);
    // With exactly one position in the last column the outgoing sends are of different kinds.
    // Counting that as compatible makes applySwapRouting leave them where they are.
    routing.compatible = oneInLast || routing.bandsAfter[0] == routing.bandsAfter[1];
    routing.equalStatus = routing.status[0] == routing.status[1];

    // Exactly one position is live, so the swap amounts to a move: p is where the cell leaves and
    // q where it arrives.
    if (routing.live[0] != routing.live[1])
    {
        const int p = routing.live[0] ? 0 : 1;
        const int q = 1 - p;
        routing.moved = p;
        routing.targetColumnWasEmpty = !columnHasLiveCell (col[(size_t) q] - 1);
        const int c = col[(size_t) p] - 1;
        const bool leftLive = c > 0 && columnHasLiveCell (c - 1);
        // The peaks consider only connections that count: live neighbours, or the middle row of an
        // empty left column. They tell swapExistenceFixUps how loud the cell was connected before
        // it moved.
        for (int m = 0; m < numRows; ++m)
            if (leftLive ? cellExistsAt (c - 1, m) : m == middleRow)
                routing.incomingPeak = std::max (routing.incomingPeak, routing.in[(size_t) p][(size_t) m]);
        if (c == lastColumn)
            routing.outgoingPeak = routing.out[(size_t) p][0];
        else if (!columnHasLiveCell (c + 1))
            routing.outgoingPeak = 100.0f;
        else
            for (int m = 0; m < numRows; ++m)
                if (cellExistsAt (c + 1, m))
                    routing.outgoingPeak = std::max (routing.outgoingPeak, routing.out[(size_t) p][(size_t) m]);
    }

    const bool bRightOfA = col[1] == col[0] + 1;
    const bool aRightOfB = col[0] == col[1] + 1;
    const bool anyLast = col[0] == numColumns || col[1] == numColumns;
    const bool anyFirst = col[0] == 1 || col[1] == 1;
    for (int m = 0; m < numRows; ++m)
    {
        // Finds the send that joins the two positions when they are neighbours. With a in column
        // 2, row 0 and b in column 3, row 1, outTaken[1] and inTaken[0] become false: taking over
        // that level would connect a position to itself.
        const bool adjacentOut = (bRightOfA && row[1] == m) || (aRightOfB && row[0] == m);
        const bool adjacentIn = (aRightOfB && row[1] == m) || (bRightOfA && row[0] == m);
        routing.outTaken[(size_t) m] = !(adjacentOut || (m != 0 && anyLast));
        routing.inTaken[(size_t) m] = !(adjacentIn || (m != middleRow && anyFirst));
    }
    return routing;
}

// Moves the sends with the content. Where both positions divide levels the same way, raw
// parameters are exchanged; where they do not, the recorded effective levels are set anew, because
// the same bus value would mean something else.
void GridTopology::applySwapRouting (const SwapRouting& routing)
{
    const auto& col = routing.column;
    const auto& row = routing.row;
    // The send of position i to row m, and whether it is the send between the two positions.
    const auto outSend = [&] (int i, int m) -> juce::RangedAudioParameter*
    {
        if (col[(size_t) i] == numColumns)
            return m == 0 ? routingSendParam (outputKind, row[(size_t) i], -1) : nullptr;
        return routingSendParam (col[(size_t) i] - 1, row[(size_t) i], m);
    };
    const auto inSend = [&] (int i, int m) -> juce::RangedAudioParameter*
    {
        if (col[(size_t) i] == 1)
            return m == middleRow ? routingSendParam (inputKind, -1, row[(size_t) i]) : nullptr;
        return routingSendParam (col[(size_t) i] - 2, m, row[(size_t) i]);
    };
    const auto between = [&] (int i, int m, bool outgoing)
    {
        const int o = 1 - i;
        if (outgoing)
            return col[(size_t) o] == col[(size_t) i] + 1 && row[(size_t) o] == m;
        return col[(size_t) i] == col[(size_t) o] + 1 && row[(size_t) o] == m;
    };

    // The pairs are collected with their current values and written only afterwards, so no
    // exchange reads a value another one has just set.
    std::vector<std::pair<juce::RangedAudioParameter*, float>> writes;
    const auto exchange = [&] (juce::RangedAudioParameter* x, juce::RangedAudioParameter* y)
    {
        // A position without a send for this row yields nullptr, and the pair is left alone.
        if (x == nullptr || y == nullptr)
            return;
        writes.emplace_back (x, plainOf (y));
        writes.emplace_back (y, plainOf (x));
    };
    const bool sameOutKind = (col[0] == numColumns) == (col[1] == numColumns);
    for (int m = 0; m < numRows; ++m)
    {
        if (routing.compatible && sameOutKind && !between (0, m, true) && !between (1, m, true))
            exchange (outSend (0, m), outSend (1, m));
        if (routing.equalStatus && !between (0, m, false) && !between (1, m, false))
            exchange (inSend (0, m), inSend (1, m));
    }
    // The outgoing bus is exchanged too, since the direct sends above are only the part that comes
    // on top of it.
    if (routing.compatible && col[0] != numColumns && col[1] != numColumns)
        exchange (routingSendParam (col[0] - 1, row[0], busTarget), routingSendParam (col[1] - 1, row[1], busTarget));
    for (const auto& [parameter, value] : writes)
        setSendPercent (parameter, value);

    if (!routing.compatible)
        for (int i = 0; i < 2; ++i)
        {
            std::array<float, 3> levels{};
            // Rows that are not taken over keep the position's own level, because
            // setOutgoingLevels writes the full set and would otherwise clear them.
            for (int m = 0; m < numRows; ++m)
                levels[(size_t) m] = routing.out[(size_t) (routing.outTaken[(size_t) m] ? 1 - i : i)][(size_t) m];
            setOutgoingLevels (col[(size_t) i], row[(size_t) i], levels);
        }
    if (!routing.equalStatus)
        for (int i = 0; i < 2; ++i)
            for (int m = 0; m < numRows; ++m)
                if (routing.inTaken[(size_t) m])
                    setIncomingLevel (col[(size_t) i], row[(size_t) i], m, routing.in[(size_t) (1 - i)][(size_t) m]);
}

// Puts back the levels position i had before the swap. The first column has a single input, so it
// is written once, for the middle row.
void GridTopology::restoreSwapLevels (const SwapRouting& routing, int i, bool incoming, bool outgoing)
{
    const int column = routing.column[(size_t) i];
    const int row = routing.row[(size_t) i];
    if (incoming)
        for (int m = 0; m < numRows; ++m)
            if (column != 1 || m == middleRow)
                setIncomingLevel (column, row, m, routing.in[(size_t) i][(size_t) m]);
    if (outgoing)
        setOutgoingLevels (column, row, routing.out[(size_t) i]);
}

// Repairs connections after the flags have changed hands; the presence queries below must already
// see the new state. Without it a swap could leave a cell without input or output, or an empty
// column with no path through it.
void GridTopology::swapExistenceFixUps (const SwapRouting& routing)
{
    const auto& col = routing.column;
    const auto& row = routing.row;
    if (routing.moved < 0)
    {
        // Both positions were live, or neither was. One that has ended up with no input or no
        // output gets its former levels back on that side.
        for (int i = 0; i < 2; ++i)
            restoreSwapLevels (routing, i, !hasIncoming (col[(size_t) i], row[(size_t) i]),
                               !hasOutgoing (col[(size_t) i], row[(size_t) i]));
        return;
    }
    const int p = routing.moved;
    const int q = 1 - p;
    const int pColumn = col[(size_t) p];
    // A band row cannot become empty while its split lasts. Its flag is set again and its former
    // levels return, so the band stays connected.
    if (routing.status[(size_t) p] != 0)
    {
        setCellCreated (stageAt (pColumn, row[(size_t) p] + 1), true);
        restoreSwapLevels (routing, p, true, true);
    }
    // The move emptied the column it left, so the middle row takes over the moved cell's former
    // outgoing levels.
    if (!columnHasLiveCell (pColumn - 1))
        routeThroughEmptyColumn (pColumn, routing.out[(size_t) p]);

    const int qColumn = col[(size_t) q];
    const int qRow = row[(size_t) q];
    if (routing.targetColumnWasEmpty)
        wireIntoEmptyColumn (qColumn - 1, qRow, 100.0f);
    // The cell had input before the move and has none now, so the former peak is applied from each
    // live cell on the left, or from the middle row if that column is empty. A cell that was
    // silent before stays silent.
    if (!hasIncoming (qColumn, qRow) && routing.incomingPeak > 0.0f)
    {
        const bool leftLive = qColumn > 1 && columnHasLiveCell (qColumn - 2);
        for (int m = 0; m < numRows; ++m)
            if (leftLive ? cellExistsAt (qColumn - 2, m) : m == middleRow)
                setIncomingLevel (qColumn, qRow, m, routing.incomingPeak);
    }
    if (!hasOutgoing (qColumn, qRow) && routing.outgoingPeak > 0.0f)
    {
        std::array<float, 3> levels{};
        if (qColumn == numColumns)
            levels[0] = routing.outgoingPeak;
        else
            for (int m = 0; m < numRows; ++m)
                levels[(size_t) m] =
                    cellExistsAt (qColumn, m) ? routing.outgoingPeak : outgoingLevel (qColumn, qRow, m);
        setOutgoingLevels (qColumn, qRow, levels);
    }
}

// Exchanges everything that belongs to two positions as one history step. Equal or invalid stages
// are refused. The content goes first, then the routing is recorded and applied, then the flags
// change hands, and the repairs come last because they depend on those flags.
void GridTopology::swapStages (int a, int b, const juce::String& name)
{
    if (a == b || a < 0 || a >= numStages || b < 0 || b >= numStages)
        return;
    const ServicesEditLock<GridServices> lock (services);
    History::WholeStateStep step (history);

    // Links follow the content.
    links.swapStageLinks (a, b);

    // Held until the end of the method, so that half-exchanged curves are not passed on to linked
    // stages. It must be given back through resumeCurvePropagation.
    const auto guard = links.holdCurvePropagation();
    stageSwapInProgress.store (true);
    {
        const ChangeOrigin scope (ChangeOrigin::userEdit);

        // Both curves are copied into trees before either is overwritten: slots 0 and 1 hold the
        // layers of a, slots 2 and 3 those of b.
        std::array<juce::ValueTree, 4> curves;
        for (int layer = 0; layer < 2; ++layer)
        {
            curves[(size_t) layer] = juce::ValueTree (statekeys::curveType);
            curves[(size_t) (2 + layer)] = juce::ValueTree (statekeys::curveType);
            stageArea.stage (a).layers[(size_t) layer].toTree (curves[(size_t) layer], true);
            stageArea.stage (b).layers[(size_t) layer].toTree (curves[(size_t) (2 + layer)], true);
        }

        // Stage parameters; node and segment lanes follow the curves.
        const auto prefixA = stagePrefixString (a);
        const auto prefixB = stagePrefixString (b);
        for (auto* base : parameters.processor.getParameters())
        {
            auto* first = dynamic_cast<juce::RangedAudioParameter*> (base);
            if (first == nullptr || !first->paramID.startsWith (prefixA))
                continue;
            const auto suffix = first->paramID.substring (prefixA.length());
            if (suffix.startsWith ("node") || suffix.startsWith ("seg"))
                continue;
            auto* second = shaper::findParameter (parameters, prefixB + suffix);
            if (second == nullptr)
                continue;
            // Both values are read before the first write; otherwise the second write would hand
            // the new value back.
            const float plainA = plainOf (first);
            const float plainB = plainOf (second);
            if (std::abs (first->getValue() - second->getValue()) <= 0.0f)
                continue;
            changeGestureOrDefer (*first, true);
            changeGestureOrDefer (*second, true);
            setParameterProgrammatically (*first, plainB);
            setParameterProgrammatically (*second, plainA);
            changeGestureOrDefer (*first, false);
            changeGestureOrDefer (*second, false);
        }

        for (int layer = 0; layer < 2; ++layer)
        {
            stageArea.stage (a).layers[(size_t) layer].fromTree (curves[(size_t) (2 + layer)]);
            stageArea.stage (b).layers[(size_t) layer].fromTree (curves[(size_t) layer]);
            stageArea.stage (a).curveDirty[(size_t) layer] = true;
            stageArea.stage (b).curveDirty[(size_t) layer] = true;
        }

        const auto masks = std::make_pair (model.noGlideMask (a), model.noGlideMask (b));
        model.setNoGlideMask (a, masks.second);
        model.setNoGlideMask (b, masks.first);

        // A stage has two EQ banks, the second one numStages after the first, and both have to
        // move.
        for (int offset : { 0, (int) numStages })
        {
            // Node values are atomics: exchanged field by field (the audio thread reads each whole).
            auto& first = eqNodes.eqNodeBank (a + offset).values;
            auto& second = eqNodes.eqNodeBank (b + offset).values;
            for (size_t i = 0; i < first.size(); ++i)
                second[i].store (first[i].exchange (second[i].load()));
            eqNodes.ensureStageEqEngine (a + offset);
            eqNodes.ensureStageEqEngine (b + offset);
        }
        services.markEqDirty();

        pools.swapStageKeys (a, b);

        // Must come before the flags are exchanged below, because the record needs to show which
        // position was live until now.
        auto routing = captureSwapRouting (a, b);
        applySwapRouting (routing);

        std::swap (editorSide.uiProperties().stageColours[(size_t) a],
                   editorSide.uiProperties().stageColours[(size_t) b]);
        std::swap (frames.stageSources[(size_t) a], frames.stageSources[(size_t) b]);
        const bool createdA = stageArea.stage (a).cellExists;
        setCellCreated (a, stageArea.stage (b).cellExists);
        setCellCreated (b, createdA);

        // Both sections are read before the first replacement, which would otherwise destroy the
        // section of a. The second replacement then starts from the tree that already holds the
        // first.
        const auto sectionA = slot::stageSection (model.slotRoutingTree(), a);
        const auto sectionB = slot::stageSection (model.slotRoutingTree(), b);
        model.setSlotRoutingTree (slot::replaceStageSection (model.slotRoutingTree(), a, sectionB));
        model.setSlotRoutingTree (slot::replaceStageSection (model.slotRoutingTree(), b, sectionA));
        pads.reapplyStageRouting (a, false, 0);
        pads.reapplyStageRouting (b, false, 0);

        editorSide.randomizer().swapStages (a, b);
        // Swapping the same pair twice restores it, so the callback can repeat the very same call.
        step.afterCallback = [this, a, b] { editorSide.randomizer().swapStages (a, b); };

        std::swap (model.edits().stages[(size_t) a].userEdited, model.edits().stages[(size_t) b].userEdited);
        std::swap (seenFrameRevisions[(size_t) a], seenFrameRevisions[(size_t) b]);

        swapExistenceFixUps (routing);
    }

    for (int stage : { a, b })
    {
        // Commits both layers of both stages once all exchanges and repairs are done, while
        // propagation is still held.
        model.commitCurveEdit (stage, 0, -1.0f);
        model.commitCurveEdit (stage, 1, -1.0f);
    }
    if (step.push (name))
        history.notifyStateRestored();
    history.recaptureBaseline();
    stageSwapInProgress.store (false);
    links.resumeCurvePropagation (guard);
}

} // namespace shaper

namespace shaper
{

//==============================================================================
// Band commands and the rows of a split column

void GridTopology::setColumnSplitParam (int column, int which, float value)
{
    if (column < 0 || column >= numColumns)
        return;
    char id[16]{};
    // Index 0 is the split itself, with one less than the number of bands as its value: 0, 1 or 2.
    // Indices 1 and 2 are the crossover frequencies. The parameter counts columns from 1.
    crossoverParamId (column + 1, which, id);
    if (auto* parameter = shaper::findParameter (parameters, id))
        setParameterProgrammatically (*parameter, value);
}

// Moves the solo and mute state of a row to another and clears it at the source, so that it does
// not act on two bands. A negative from only clears the target.
void GridTopology::moveBandListen (int column, int to, int from)
{
    for (const bool mute : { false, true })
    {
        char toId[16]{}, fromId[16]{};
        // The identifiers number columns from 1.
        bandMuteSoloParamId (column + 1, mute, to, toId);
        auto* target = shaper::findParameter (parameters, toId);
        juce::RangedAudioParameter* source = nullptr;
        if (from >= 0)
        {
            bandMuteSoloParamId (column + 1, mute, from, fromId);
            source = shaper::findParameter (parameters, fromId);
        }
        systemWrite (target, source != nullptr ? plainOf (source) : 0.0f);
        if (source != nullptr && plainOf (source) != 0.0f)
            systemWrite (source, 0.0f);
    }
}

// Returns a row to its starting state: links, listening state, frames of both layers, EQ nodes,
// the listed parameters and the glide mask. The cell's flag is not touched; removeBand deletes the
// cell later.
void GridTopology::resetBandRow (int column, int row)
{
    const int stage = stageAt (column + 1, row + 1);
    if (stage < 0)
        return;
    links.moveStageLinks (stage, -1);
    moveBandListen (column, row, -1);
    frames.clearStageFrames (stage, 0);
    frames.clearStageFrames (stage, 1);
    eqNodes.resetEqNodes (stage);
    for (const char* name : { "drive", "mix", "outGain", "invLink", "look", "overSlope" })
        if (auto* parameter = shaper::findParameter (parameters, stagePrefixString (stage) + name))
            setNormalisedProgrammaticallyIfChanged (parameter, parameter->getDefaultValue());
    model.setNoGlideMask (stage, 0);
}

// Links and listening state go along with the content. The content itself is copied, so the source
// row keeps it until the caller overwrites or resets that row. The order of the row arguments is
// from, to, the reverse of copyBandRow.
void GridTopology::moveBandRow (int column, int from, int to)
{
    const int fromStage = stageAt (column + 1, from + 1);
    const int toStage = stageAt (column + 1, to + 1);
    links.moveStageLinks (toStage, fromStage);
    moveBandListen (column, to, from);
    links.copyStage (fromStage, toStage, -1, false);
}

// The target gets the content but no links and no solo or mute, which stay with the source row.
// The arguments are to, then from; confusing them with moveBandRow would overwrite the wrong band.
void GridTopology::copyBandRow (int column, int to, int from)
{
    const int fromStage = stageAt (column + 1, from + 1);
    const int toStage = stageAt (column + 1, to + 1);
    links.moveStageLinks (toStage, -1);
    moveBandListen (column, to, -1);
    links.copyStage (fromStage, toStage, -1, false);
}

// Closes what addBand and removeBand open by raising bandChangeNesting, so it has to run exactly
// once per command. All curves are marked dirty here because the callers publish them right
// afterwards.
void GridTopology::finishBandCommand (int column)
{
    stageArea.columns[(size_t) column].lastSyncedBandCount = columnBandCount (column);
    --bandChangeNesting;
    links.refreshLinkTables();
    for (int stage = 0; stage < numStages; ++stage)
        stageArea.stage (stage).curveDirty = { true, true };
}

// Splits the band that contains the given frequency; the new band starts as a copy of the one it
// was cut from. Row 2 is the lowest band and higher bands have smaller row numbers. A third split
// or a non-finite frequency is refused.
void GridTopology::addBand (int column, float frequency)
{
    const int n = columnBandCount (column);
    if (column < 0 || column >= numColumns || n >= 3 || !std::isfinite (frequency))
        return;
    const float f = juce::jlimit (30.0f, 18000.0f, frequency);
    const ServicesEditLock<GridServices> lock (services);
    History::WholeStateStep step (history);
    {
        const ChangeOrigin scope (ChangeOrigin::userEdit);
        ++bandChangeNesting;
        auto& block = stageArea.columns[(size_t) column];
        if (n == 1)
        {
            // The crossover is set before the band count, so the split opens at the wanted
            // frequency and not at an old one.
            setColumnSplitParam (column, 1, f);
            const int origin = activeRowOfColumn (column);
            if (origin >= 0)
                block.splitOriginRow = origin;
            setColumnSplitParam (column, 0, 1.0f);
            syncColumnBands();
            // Only neutral rows are filled, so a cell the user has already shaped in this column
            // keeps its content.
            for (int row : { 1, 2 })
                if (origin >= 0 && origin != row && stageIsNeutral (stageAt (column + 1, row + 1)))
                    copyBandRow (column, row, origin);
        }
        else
        {
            char id[16]{};
            crossoverParamId (column + 1, 1, id);
            auto* first = shaper::findParameter (parameters, id);
            const float e = first != nullptr ? plainOf (first) : 250.0f;
            // Above the existing crossover the upper band is cut, so row 0 becomes a copy of row
            // 1. The new crossover keeps at least 5 percent distance: with e at 1000, a click at
            // 1020 gives 1050.
            if (f > e)
            {
                setColumnSplitParam (column, 2, std::max (e * 1.05f, f));
                setColumnSplitParam (column, 0, 2.0f);
                syncColumnBands();
                copyBandRow (column, 0, 1);
            }
            else
            {
                // The lower band is cut. The old crossover becomes the second one, the upper band
                // moves from row 1 to row 0, and row 1 is then filled from row 2; the move has to
                // come first or the upper band would be lost. With e at 1000, a click at 980 gives
                // 950.
                setColumnSplitParam (column, 2, e);
                setColumnSplitParam (column, 1, std::min (e * 0.95f, f));
                setColumnSplitParam (column, 0, 2.0f);
                syncColumnBands();
                moveBandRow (column, 1, 0);
                copyBandRow (column, 1, 2);
            }
        }
    }
    finishBandCommand (column);
    if (step.push ("Change bands"))
        history.notifyStateRestored();
    history.recaptureBaseline();
    bridge.publishCurves (-1.0f);
}

// Removes one band: going from two to one keeps the row the split came from, and going from three
// to two drops either the top band or the middle one.
void GridTopology::removeBand (int column, bool dropTop)
{
    const int n = columnBandCount (column);
    if (column < 0 || column >= numColumns || n < 2)
        return;
    const ServicesEditLock<GridServices> lock (services);
    History::WholeStateStep step (history);
    {
        const ChangeOrigin scope (ChangeOrigin::userEdit);
        ++bandChangeNesting;
        auto& block = stageArea.columns[(size_t) column];
        std::vector<int> gone;
        float newValue = 0.0f;
        if (n == 2)
        {
            // If the split came from row 0, neither row is spared and both are reset.
            for (int row : { 1, 2 })
                if (row != block.splitOriginRow)
                {
                    resetBandRow (column, row);
                    gone.push_back (row);
                }
            for (int row = 0; row < numRows; ++row)
                moveBandListen (column, row, -1);
        }
        else
        {
            // The middle band goes: the top band moves down into row 1, and the upper crossover
            // becomes the only one. Crossovers of 200 and 2000 leave 2000. Row 0 is reset
            // afterwards in both cases.
            if (!dropTop)
            {
                char id[16]{};
                crossoverParamId (column + 1, 2, id);
                if (auto* second = shaper::findParameter (parameters, id))
                    setColumnSplitParam (column, 1, plainOf (second));
                moveBandRow (column, 0, 1);
            }
            resetBandRow (column, 0);
            gone.push_back (0);
            newValue = 1.0f;
        }
        setColumnSplitParam (column, 0, newValue);
        syncColumnBands();
        // Deleted only after the count has been lowered. While a row still belongs to the split,
        // clearing its flag would not make it disappear.
        for (int row : gone)
            deleteCell (stageAt (column + 1, row + 1));
    }
    finishBandCommand (column);
    if (step.push ("Change bands"))
        history.notifyStateRestored();
    history.recaptureBaseline();
    bridge.publishCurves (-1.0f);
}

} // namespace shaper
