// The frame grid's model operations (FrameGrid): pointing the frame position at the grid, saving, deleting
// and arranging frames, bouncing a curve into its base table, and the tables of the empty cells,
// filled from the saved ones.

#include "processor/frames/FrameGrid.h"
#include "processor/CurveLayers.h"
#include "processor/IdentityCurveTable.h"
#include "processor/frames/LayerLinks.h"

#include "processor/ShaperAudioProcessor.h"

#include "chain/algo/AlgoRegistry.h"
#include "params/ChangeOrigin.h"
#include "params/DeferredHostWrites.h"
#include "params/ParameterWrites.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace shaper
{

namespace
{
    // The highest position on either axis, so it has to stay equal to gridSide - 1. Rows are also
    // flipped by subtracting from it.
    constexpr float highestCell = 3.0f;
    constexpr int gridSide = frameGridSide;

    CurveTable makeIdentityTable() noexcept
    {
        CurveTable table;
        CurveTable::makeBlank (table);
        CurveTable::makeIdentity (table);
        return table;
    }

    // True only for a position exactly on a cell line. arrangeGrid needs both coordinates whole
    // before it treats the position as standing on a cell.
    bool isWhole (float value) noexcept
    {
        return value == std::floor (value);
    }

    void bakeInto (model::CurveModel& curve, CurveTable& table)
    {
        CurveTable::makeBlank (table);
        curve.bake (table, nullptr);
    }

    /** The control values of one op that a warp pad or TAME carries, by its op slot. */
    struct PadOpValues
    {
        int slot = 0;
        std::array<float, 8> values{};
    };

    // Keeps the op slot with each set of values, because writePadOpValues puts them back by slot
    // index. The op order must not change between the two calls.
    std::vector<PadOpValues> padOpValues (const model::CurveModel& curve)
    {
        std::vector<PadOpValues> kept;
        if (curve.chain == nullptr)
            return kept;
        // The chain and the slot array can differ in length, so only slots present in both are
        // visited.
        const int count = std::min (curve.opSlotCount, (int) curve.chain->ops.size());
        for (int slot = 0; slot < count; ++slot)
            if (curve.chain->ops[(size_t) slot].padSlot != chain::Op::noPad)
            {
                PadOpValues op;
                op.slot = slot;
                std::copy (std::begin (curve.opSlots[(size_t) slot].values),
                           std::end (curve.opSlots[(size_t) slot].values), op.values.begin());
                kept.push_back (op);
            }
        return kept;
    }

    /** Writes the kept values back into the pad ops, or each op's defaults instead. */
    void writePadOpValues (model::CurveModel& curve, const std::vector<PadOpValues>& kept, bool defaults)
    {
        // An empty list is also what a curve without a chain gives, so the chain is dereferenced
        // below only when there is one.
        if (kept.empty())
            return;
        for (const auto& op : kept)
        {
            // Works on a copy, so the caller's kept values survive a defaults pass and can be
            // written back by a second call.
            auto values = op.values;
            if (defaults)
                algo::defaultControlValues (curve.chain->ops[(size_t) op.slot].algoId, values.data());
            std::copy (values.begin(), values.end(), std::begin (curve.opSlots[(size_t) op.slot].values));
        }
        curve.refreshDerived();
    }
} // namespace

// The straight table that frameGridTables hands to fillFrameGrid, and towards which empty cells
// fade as they lie farther from the saved frames.
const CurveTable identityCurveTable = makeIdentityTable();

//==================================================================================================
// Position

bool FrameGrid::gridPosition (int stage, float& x, float& row) const noexcept
{
    // The row counts from the top while framePosY counts from the bottom: framePosY 3 is row 0,
    // framePosY 1 is row 2. On false both outputs are left as the caller set them, which is why
    // callers start them at zero.
    const auto& addresses = processor.parameterSet().cached().stages[(size_t) stage];
    if (addresses.framePos == nullptr || addresses.framePosY == nullptr)
        return false;
    x = std::clamp (services.parameterValue (addresses.framePos, 0.0f), 0.0f, highestCell);
    row = highestCell - std::clamp (services.parameterValue (addresses.framePosY, 0.0f), 0.0f, highestCell);
    return true;
}

// Takes the value in the parameter's own units, so the flip of framePosY must already be done. An
// identifier with no ranged parameter behind it is ignored.
void FrameGrid::writeFrameParameter (int stage, const char* name, float plainValue)
{
    const auto id = juce::String (processor.stageArea().stage (stage).prefix) + name;
    if (auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processor.parameters().getParameter (id)))
        setParameterProgrammatically (*parameter, plainValue);
}

// The integer division drops the column before the cast. With four cells a side, cell 6 is column
// 2 of row 1, so framePos becomes 2 and framePosY becomes 3 - 1 = 2.
void FrameGrid::moveFramePositionTo (int stage, int cell)
{
    writeFrameParameter (stage, "framePos", (float) (cell % gridSide));
    writeFrameParameter (stage, "framePosY", highestCell - (float) (cell / gridSide));
}

// Opens or closes a gesture on both axes. Each begin needs a matching end, and a missing parameter
// is skipped without holding back the other axis.
void FrameGrid::frameGesture (int stage, bool begin)
{
    if (!isStageId (stage))
        return;
    for (const char* name : { "framePos", "framePosY" })
    {
        auto* parameter =
            processor.parameters().getParameter (juce::String (processor.stageArea().stage (stage).prefix) + name);
        if (parameter == nullptr)
            continue;
        changeGestureOrDefer (*parameter, begin);
    }
}

// Here y is a row counted from the top, as in gridPosition, so y 0 writes framePosY 3. Finite
// values outside the grid are clamped, but NaN and infinities are refused first because clamping
// cannot repair a NaN.
void FrameGrid::setFramePosition (int stage, float x, float y)
{
    if (!isStageId (stage) || !std::isfinite (x) || !std::isfinite (y))
        return;
    const ShaperAudioProcessor::EditLock lock (processor);
    writeFrameParameter (stage, "framePos", std::clamp (x, 0.0f, highestCell));
    writeFrameParameter (stage, "framePosY", highestCell - std::clamp (y, 0.0f, highestCell));
}

void FrameGrid::selectFrameCell (int stage, int cell)
{
    if (!isStageId (stage) || cell < 0 || cell >= framesPerSet)
        return;
    const ShaperAudioProcessor::EditLock lock (processor);
    moveFramePositionTo (stage, cell);
}

// The writes have to fall between the two gesture calls. A cell that selectFrameCell refuses still
// gives a balanced, empty gesture.
void FrameGrid::selectFrameCellAsGesture (int stage, int cell)
{
    frameGesture (stage, true);
    selectFrameCell (stage, cell);
    frameGesture (stage, false);
}

// Takes no lock and only leaves the position for applyFramePositionRequests. The flag is raised
// last, so whoever sees it also sees both coordinates. A newer request overwrites one not yet
// applied.
void FrameGrid::requestFramePosition (int stage, float x, float y) noexcept
{
    if (!isStageId (stage) || !std::isfinite (x) || !std::isfinite (y))
        return;
    auto& request = framePositionRequests[(size_t) stage];
    request.x.store (x);
    request.y.store (y);
    request.pending.store (true);
}

void FrameGrid::applyFramePositionRequests()
{
    for (int stage = 0; stage < numStages; ++stage)
    {
        auto& request = framePositionRequests[(size_t) stage];
        if (!request.pending.load())
            continue;
        const ShaperAudioProcessor::EditLock lock (processor);
        // Cleared before the coordinates are read: a request arriving in between raises the flag
        // again and is applied on the next pass, whereas clearing afterwards would lose it.
        // setFramePosition takes the edit lock again, so the lock must allow nesting on one
        // thread.
        request.pending.store (false);
        setFramePosition (stage, request.x.load(), request.y.load());
    }
}

// A later list replaces one not yet taken. The list is stored first, then the stage flag, then the
// shared flag; raising the shared flag earlier could let takePendingFrames clear it before the
// stage flag is up and leave the list stranded.
void FrameGrid::queuePendingFrames (int stage, std::vector<model::CurveFrame> frameList)
{
    if (!isStageId (stage))
        return;
    const ShaperAudioProcessor::EditLock lock (processor);
    pendingFrameLists[(size_t) stage] = std::move (frameList);
    pendingFramesFlags[(size_t) stage].store (true);
    anyPendingFrames.store (true);
}

void FrameGrid::takePendingFrames (bool offline)
{
    // Clearing the shared flag before the scan means a list queued during the scan raises it again
    // for the next call.
    if (!anyPendingFrames.exchange (false))
        return;
    // The optional keeps the lock alive to the end of the function instead of the end of the if.
    std::optional<ShaperAudioProcessor::EditLock> lock;
    if (offline)
        lock.emplace (processor);
    for (int stage = 0; stage < numStages; ++stage)
    {
        if (!pendingFramesFlags[(size_t) stage].exchange (false))
            continue;
        auto& layer = processor.stageArea().stage (stage).layers[layerA];
        auto& list = pendingFrameLists[(size_t) stage];
        // Frames the layer already has win: the queued list is then dropped by the clear below.
        if (layer.frames.empty())
        {
            // Moved, not copied: the tick is the list's last reader.
            layer.frames = std::move (list);
            if (layer.frames.size() > (size_t) model::CurveModel::maxFrames)
                layer.frames.resize ((size_t) model::CurveModel::maxFrames);
            layer.trimFrames();
            // frameGridTables compares this revision, so without the increment it would keep
            // serving tables blended from the earlier frames.
            ++layer.framesRevision;
        }
        list.clear();
    }
}

//==================================================================================================
// Filled tables

void FrameGrid::fillFrameGrid (const std::array<bool, framesPerSet>& set,
                               const std::array<const float*, framesPerSet>& saved, const CurveTable& identity,
                               FrameSet& storage, std::array<bool, framesPerSet>& filled) noexcept
{
    filled.fill (false);
    // Bounding box of the saved cells, started inside out. If no cell is saved, rowMax stays -1
    // and the function returns with nothing filled.
    int rowMin = gridSide, rowMax = -1, colMin = gridSide, colMax = -1;
    for (int k = 0; k < framesPerSet; ++k)
        if (set[(size_t) k])
        {
            rowMin = std::min (rowMin, k / gridSide);
            rowMax = std::max (rowMax, k / gridSide);
            colMin = std::min (colMin, k % gridSide);
            colMax = std::max (colMax, k % gridSide);
        }
    if (rowMax < 0)
        return;

    // weights[k][w] is the share of saved frame w in cell k. A saved cell is wholly its own frame,
    // and the sweeps skip it, so it stays a fixed boundary for the empty cells around it.
    double weights[framesPerSet][framesPerSet] = {};
    for (int k = 0; k < framesPerSet; ++k)
        if (set[(size_t) k])
            weights[k][k] = 1.0;

    // Each empty cell is replaced by the mean of its direct neighbours until the values settle,
    // which spreads the saved frames smoothly over the gaps. Updates are made in place, so later
    // cells in a sweep already use the new values. The sweep limit bounds the time if the
    // tolerance is not reached.
    for (int sweep = 0; sweep < 1024; ++sweep)
    {
        double largest = 0.0;
        for (int k = 0; k < framesPerSet; ++k)
        {
            if (set[(size_t) k])
                continue;
            const int r = k / gridSide, c = k % gridSide;
            int neighbours[4];
            int count = 0;
            if (r > 0)
                neighbours[count++] = k - gridSide;
            if (r < gridSide - 1)
                neighbours[count++] = k + gridSide;
            if (c > 0)
                neighbours[count++] = k - 1;
            if (c < gridSide - 1)
                neighbours[count++] = k + 1;
            for (int w = 0; w < framesPerSet; ++w)
            {
                double sum = 0.0;
                for (int n = 0; n < count; ++n)
                    sum += weights[neighbours[n]][w];
                // Divides by the neighbours that exist, not by four, so the grid edge does not
                // pull weights down: a corner between weights 1 and 0 gets 0.5.
                const double mean = sum / count;
                largest = std::max (largest, std::abs (mean - weights[k][w]));
                weights[k][w] = mean;
            }
        }
        if (largest <= 1.0e-8)
            break;
    }

    for (int k = 0; k < framesPerSet; ++k)
    {
        if (set[(size_t) k])
            continue;
        const int r = k / gridSide, c = k % gridSide;
        // Dividing by this total makes the portions add up to the fade exactly, even where the
        // sweeps stopped slightly short of a sum of 1.
        double total = 0.0;
        for (int w = 0; w < framesPerSet; ++w)
            total += weights[k][w];
        // The fade reaches zero one cell beyond the grid edge.
        double fade = 1.0;
        // With rowMin 2, row 1 keeps 1 - 1/3 = 2/3 of the blend and row 0 keeps 1/3. Inside the
        // box no factor applies.
        if (r < rowMin)
            fade *= 1.0 - (double) (rowMin - r) / (rowMin + 1);
        if (r > rowMax)
            fade *= 1.0 - (double) (r - rowMax) / (gridSide - rowMax);
        // The column factor multiplies the row factor, so a cell outside the box on both axes is
        // fainter: 2/3 each way leaves 4/9.
        if (c < colMin)
            fade *= 1.0 - (double) (colMin - c) / (colMin + 1);
        if (c > colMax)
            fade *= 1.0 - (double) (c - colMax) / (gridSide - colMax);
        const double a = total > 0.0 ? fade : 0.0;

        // Every point is overwritten with the identity share before the frames are added, so what
        // the cached storage held before does not matter.
        auto& target = storage[(size_t) k];
        for (int i = 0; i < CurveTable::totalPointCount; ++i)
            target.point (i) = (float) ((1.0 - a) * identity.point (i));
        for (int w = 0; w < framesPerSet; ++w)
        {
            const double portion = total > 0.0 ? a * weights[k][w] / total : 0.0;
            if (portion == 0.0 || !set[(size_t) w] || saved[(size_t) w] == nullptr)
                continue;
            // The saved run is coarse points then fine points; walking the two arrays apiece keeps
            // each loop inside one of them.
            const float* source = saved[(size_t) w];
            for (int i = 0; i < CurveTable::coarsePointCount; ++i)
                target.coarse[i] += (float) (portion * source[i]);
            for (int i = 0; i < CurveTable::finePointCount; ++i)
                target.fine[i] += (float) (portion * source[CurveTable::coarsePointCount + i]);
        }
        target.setFlagWord (CurveTable::flagFineValid);
        target.identity = false;
        filled[(size_t) k] = true;
    }
}

void FrameGrid::frameGridTables (model::CurveModel& curve, int stage, FrameTableRefs& out) noexcept
{
    frameGridTables (curve, stage, out, GridSide::message);
}

// Gives the same tables as the message-side call, but where memory would be needed the step is
// refused and counted, and every entry stays null.
void FrameGrid::frameGridTablesOffline (model::CurveModel& curve, int stage, FrameTableRefs& out) noexcept
{
    frameGridTables (curve, stage, out, GridSide::offline);
}

void FrameGrid::frameGridTables (model::CurveModel& curve, int stage, FrameTableRefs& out, GridSide side) noexcept
{
    // Entries stay null for saved cells and after any early return. The others point into the
    // stage's cache, so their contents change when that cache is refilled.
    out.fill (nullptr);
    if (!isStageId (stage))
        return;

    std::array<bool, framesPerSet> set{};
    std::array<const float*, framesPerSet> saved{};
    int setCount = 0;
    for (int k = 0; k < framesPerSet; ++k)
    {
        if (!curve.hasFrame (k))
            continue;
        // A frame not baked yet would be baked into a new table: not inside the offline step.
        if (!mayAllocate (side) && !curve.frames[(size_t) k].baked)
        {
            refusedAllocations.fetch_add (1);
            frameGridMisses.fetch_add (1);
            return;
        }
        // This can bake the frame and allocate, hence the check just above.
        saved[(size_t) k] = curve.frameTable (k);
        set[(size_t) k] = true;
        ++setCount;
    }
    // With no saved frame there is nothing to blend from, and with all cells saved there is
    // nothing to fill.
    if (setCount == 0 || setCount == framesPerSet)
        return;

    auto& cache = frameGridCaches[(size_t) stage];
    if (cache.tables == nullptr)
    {
        if (!mayAllocate (side))
        {
            refusedAllocations.fetch_add (1);
            frameGridMisses.fetch_add (1);
            return;
        }
        cache.tables = std::make_unique<FrameSet>();
        cache.valid = false;
    }
    // The curve's address is part of the key because two curves can carry the same revision. Any
    // change to a curve's frames has to raise framesRevision, or the old blend stays in use.
    if (!cache.valid || cache.curve != &curve || cache.framesRevision != curve.framesRevision)
    {
        fillFrameGrid (set, saved, identityCurveTable, *cache.tables, cache.filled);
        cache.curve = &curve;
        cache.framesRevision = curve.framesRevision;
        cache.valid = true;
    }
    for (int k = 0; k < framesPerSet; ++k)
        if (cache.filled[(size_t) k])
            out[(size_t) k] = &(*cache.tables)[(size_t) k];
}

FrameGrid::CellSource FrameGrid::frameCellSource (model::CurveModel& curve, int row, int column, int ghostCell,
                                                  const CurveTable* ghostTable, const CurveTable& identity,
                                                  const FrameTableRefs& filled) noexcept
{
    // Only the combined index is range checked, so the caller must keep the column within the
    // grid: a column one past the edge would read as the first cell of the next row.
    const int cell = gridSide * row + column;
    if (cell < 0 || cell >= framesPerSet)
        return { &identity, nullptr };
    // The ghost cell comes before a saved frame in the same cell. After it the order is saved
    // frame, filled table, identity, and exactly one of the two returned pointers is set. A
    // negative ghostCell matches nothing.
    if (cell == ghostCell)
        return { ghostTable != nullptr ? ghostTable : &identity, nullptr };
    if (const float* values = curve.frameTable (cell))
        return { nullptr, values };
    if (filled[(size_t) cell] != nullptr)
        return { filled[(size_t) cell], nullptr };
    return { &identity, nullptr };
}

//==================================================================================================
// Frame edits

void FrameGrid::bounceLiveCurve (model::CurveModel& curve, const CurveTable& table)
{
    curve.rebaseShape (table);
}

// The values go back by op slot, so this relies on resetShape leaving the same ops in the same
// slots.
void FrameGrid::resetShapeKeepingPads (model::CurveModel& curve)
{
    const auto pads = padOpValues (curve);
    curve.resetShape();
    writePadOpValues (curve, pads, false);
}

// A negative cell appends a frame, any other replaces that cell's frame. The caller holds the edit
// lock.
bool FrameGrid::storeLiveCurve (model::CurveModel& curve, int cell)
{
    // The frame and the new base hold the curve's shape without the pads and TAME, whose values
    // stay where the user left them and act on the frames from now on: the sound is unchanged and
    // no pad jumps to its default.
    const auto pads = padOpValues (curve);
    // Must come before the bake, or the pads' effect would be in the table and then be applied a
    // second time by the restored values.
    writePadOpValues (curve, pads, true);
    auto table = std::make_unique<CurveTable>();
    bakeInto (curve, *table);
    const bool stored = cell < 0 ? curve.appendFrame (curve, *table) : curve.setFrame (cell, curve, *table);
    if (stored)
        bounceLiveCurve (curve, *table);
    // Runs whether or not the frame was stored, so a refused save also gives the user's pad values
    // back.
    writePadOpValues (curve, pads, false);
    return stored;
}

void FrameGrid::finishFrameEdit (int stage, int layer, const juce::String& stepName)
{
    {
        // The inner braces end this origin before the curves are published and the undo step is
        // committed.
        const ChangeOrigin capture (ChangeOrigin::frameCapture);
        processor.model().pushNodeCounts (stage, 1);
        processor.model().pushNodeLanes (stage, 1);
        processor.model().captureChainOpValues (stage, -1);
    }
    // Marked before publishCurves, and the undo step is committed last so that it closes over the
    // whole edit.
    processor.stageArea().stage (stage).curveDirty[(size_t) layer] = true;
    processor.curveBridge().publishCurves (-1.0f);
    processor.history().commitUndoTransaction (stepName);
}

bool FrameGrid::saveFrame (int stage)
{
    const ShaperAudioProcessor::EditLock lock (processor);
    const ChangeOrigin origin (ChangeOrigin::userEdit);
    if (!isStageId (stage))
        return false;
    auto& curve = processor.stageArea().stage (stage).layers[layerA];
    if (curve.frames.size() >= (size_t) model::CurveModel::maxFrames)
        return false;

    if (!storeLiveCurve (curve, -1))
        return false;

    // An appended frame is the last one, so its index is also the cell the position moves to.
    const int last = (int) curve.frames.size() - 1;
    moveFramePositionTo (stage, last);
    // Holds the row counted from the top, not the flipped framePosY value, and the revision as it
    // stands after the store.
    frameMorphKeys[(size_t) stage] = {
        (float) (last % gridSide), (float) (last / gridSide), curve.framesRevision, 0, 0.0f, 0.0f
    };
    finishFrameEdit (stage, layerA, "Save frame");
    return true;
}

bool FrameGrid::saveFrameToCell (int stage, int cell)
{
    const ShaperAudioProcessor::EditLock lock (processor);
    if (!isStageId (stage))
        return false;
    auto& curve = processor.stageArea().stage (stage).layers[layerA];
    // The first cell after the saved frames is an append: with three frames, cell 3 goes to
    // saveFrame while cell 1 is replaced below. saveFrame takes the edit lock again and makes its
    // own check for a full grid.
    if (cell == (int) curve.frames.size())
        return saveFrame (stage);
    if (cell < 0 || cell >= framesPerSet)
        return false;

    const ChangeOrigin origin (ChangeOrigin::userEdit);
    if (!storeLiveCurve (curve, cell))
        return false;

    moveFramePositionTo (stage, cell);
    frameMorphKeys[(size_t) stage] = {
        (float) (cell % gridSide), (float) (cell / gridSide), curve.framesRevision, 0, 0.0f, 0.0f
    };
    finishFrameEdit (stage, layerA, "Save frame to cell");
    return true;
}

void FrameGrid::deleteFrame (int stage, int cell)
{
    const ShaperAudioProcessor::EditLock lock (processor);
    if (!isStageId (stage))
        return;
    auto& curve = processor.stageArea().stage (stage).layers[layerA];
    if (!curve.hasFrame (cell))
        return;
    curve.clearFrame (cell);

    // The position stays where it is; only the key takes the new revision. Both values remain 0 if
    // the frame parameters are missing.
    float x = 0.0f, row = 0.0f;
    gridPosition (stage, x, row);
    frameMorphKeys[(size_t) stage] = { x, row, curve.framesRevision, 0, 0.0f, 0.0f };
    processor.history().commitUndoTransaction ("Delete frame");
}

bool FrameGrid::arrangeGrid (int stage, int from, int to)
{
    const ShaperAudioProcessor::EditLock lock (processor);
    if (!isStageId (stage))
        return false;
    auto& curve = processor.stageArea().stage (stage).layers[layerA];
    if (!curve.hasFrame (from) || to < 0 || to >= framesPerSet || to == from)
        return false;
    // Read before the swap, because afterwards the target cell holds the moved frame.
    const bool occupied = curve.hasFrame (to);

    const ChangeOrigin origin (ChangeOrigin::userEdit);
    if (!curve.swapFrames (from, to))
        return false;

    float x = 0.0f, row = 0.0f;
    gridPosition (stage, x, row);
    // The position follows the frame it stands on. Moving 2 to 5 takes a position on 2 to 5, and
    // one on 5 to 2 if 5 held a frame; if 5 was empty it stays there. A position between cells is
    // not moved.
    if (isWhole (x) && isWhole (row))
    {
        const int m = (int) x + gridSide * (int) row;
        int target = -1;
        if (m == from)
            target = to;
        else if (m == to && occupied)
            target = from;
        if (target >= 0)
        {
            moveFramePositionTo (stage, target);
            x = (float) (target % gridSide);
            row = (float) (target / gridSide);
        }
    }
    frameMorphKeys[(size_t) stage] = { x, row, curve.framesRevision, 0, 0.0f, 0.0f };
    processor.stageArea().stage (stage).curveDirty[layerA] = true;
    processor.curveBridge().publishCurves (-1.0f);
    processor.history().commitUndoTransaction ("Arrange grid");
    return true;
}

bool FrameGrid::bounceCurve (int stage, int layer)
{
    const ShaperAudioProcessor::EditLock lock (processor);
    if (!isStageId (stage) || (layer != layerA && layer != layerB))
        return false;
    const ChangeOrigin origin (ChangeOrigin::userEdit);
    auto& record = processor.stageArea().stage (stage);
    auto& curve = record.layers[(size_t) layer];

    auto table = std::make_unique<CurveTable>();
    // Baked before the unlink and the rebase change the curve. Unlike storeLiveCurve, this bakes
    // the pads and TAME in at their current values.
    bakeInto (curve, *table);
    // 1 - layer names the other layer, which holds only while the two layer ids are 0 and 1.
    unlinkAcrossLayers (curve, record.layers[(size_t) (1 - layer)]);
    bounceLiveCurve (curve, *table);

    if (layer == layerA)
    {
        float x = 0.0f, row = 0.0f;
        gridPosition (stage, x, row);
        frameMorphKeys[(size_t) stage] = { x, row, curve.framesRevision, 0, 0.0f, 0.0f };
    }
    finishFrameEdit (stage, layer, "Bounce curve");
    return true;
}

} // namespace shaper
