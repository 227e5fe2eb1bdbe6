// The frame-grid position of FrameGrid: the cell arithmetic every part of the grid
// uses, the nearest saved frame, the ghost's baked table and revision, and the per-tick
// synchronisation that keeps the ghost, the pushed node counts and the captured control values in
// step with the grid position.

#include "processor/frames/FrameGrid.h"

#include "processor/ShaperAudioProcessor.h"

#include "params/ChangeOrigin.h"
#include "processor/CurveLayers.h"

#include <algorithm>
#include <cmath>

namespace shaper
{

namespace
{
    // Turns a stage's two position parameters into a cell, finds the saved frame that stands for
    // it, and bakes the ghost curve into a table on demand. A tick enters through syncGridCells or
    // syncGridCellsOffline; both run syncStageGrid for the stages under the edit lock and, if one
    // reports a reset, publish the curves once after the lock is released. Per-stage bookkeeping
    // remembers what the last pass saw, so node counts are pushed and values captured only when
    // something changed. The two entries differ in the GridSide they pass on, which governs how a
    // ghost may be baked.
    constexpr int gridSide = frameGridSide;
    constexpr int lastCell = gridSide - 1;
    constexpr int forcedPush = 0;

    bool savedWithCurve (const model::CurveModel& curve, int n) noexcept
    {
        return curve.hasFrame (n) && curve.frames[(size_t) n].curve != nullptr;
    }
} // namespace

//==================================================================================================
// Cells

int FrameGrid::gridCellIndex (float x, float y) noexcept
{
    // Non-finite input counts as 0, because a clamp would let NaN through to the integer cast. The
    // result is row times side plus column: x 1.4 and y 1.6 give 2 * gridSide + 1 in a grid of at
    // least three cells a side.
    const float roundedX = std::isfinite (x) ? std::round (x) : 0.0f;
    const float roundedY = std::isfinite (y) ? std::round (y) : 0.0f;
    const int column = (int) std::clamp (roundedX, 0.0f, (float) lastCell);
    if (roundedY < 0.0f)
        return column;
    return (int) std::min (roundedY, (float) lastCell) * gridSide + column;
}

int FrameGrid::stageCellIndex (int stage) const noexcept
{
    if (!isStageId (stage))
        return -1;
    const auto& addresses = processor.parameterSet().cached().stages[(size_t) stage];
    if (addresses.framePos == nullptr || addresses.framePosY == nullptr)
        return -1;
    // Rows run against the vertical parameter: a value of 0 selects row lastCell and a value of
    // lastCell selects row 0.
    const float row =
        (float) lastCell - std::clamp (services.parameterValue (addresses.framePosY, 0.0f), 0.0f, (float) lastCell);
    return gridCellIndex (services.parameterValue (addresses.framePos, 0.0f), row);
}

// Searches from the current cell down to 0 first and only then upwards, so a lower index wins even
// when a higher one is closer: at cell 5 with frames saved in 2 and 6 the answer is 2. A frame
// without a curve is passed over, so -1 is possible although the layer reports frames.
int FrameGrid::nearestSavedFrame (int stage) const noexcept
{
    if (!isStageId (stage))
        return -1;
    const auto& curve = processor.stageArea().stage (stage).layers[layerA];
    const int cell = stageCellIndex (stage);
    if (cell < 0 || !curve.hasFrames())
        return -1;
    const int last = (int) curve.frames.size() - 1;
    const int start = std::min (cell, last);
    for (int n = start; n >= 0; --n)
        if (savedWithCurve (curve, n))
            return n;
    for (int n = start + 1; n <= last; ++n)
        if (savedWithCurve (curve, n))
            return n;
    return -1;
}

bool FrameGrid::hasSavedFrames (int stage) const noexcept
{
    return isStageId (stage) && processor.stageArea().stage (stage).layers[layerA].hasFrames();
}

//==================================================================================================
// Ghost

std::int32_t FrameGrid::ghostRevisionOf (int stage) const noexcept
{
    if (!isStageId (stage))
        return 0;
    const auto& ghost = processor.stageArea().stage (stage).frames.ghost;
    if (ghost.curve == nullptr)
        return 0;
    // A step in any one of the three counters changes the sum; ghostTable compares it with
    // bakedStamp to decide whether to bake again.
    return ghost.editRevision + ghost.stamp + processor.model().edits().stages[(size_t) stage].ghostRevision;
}

const CurveTable* FrameGrid::ghostTable (int stage) noexcept
{
    return ghostTable (stage, GridSide::message);
}

const CurveTable* FrameGrid::ghostTableOffline (int stage) noexcept
{
    return ghostTable (stage, GridSide::offline);
}

const CurveTable* FrameGrid::ghostTable (int stage, GridSide side) noexcept
{
    if (!isStageId (stage))
        return nullptr;
    auto& ghost = processor.stageArea().stage (stage).frames.ghost;
    if (ghost.curve == nullptr)
        return nullptr;
    const std::int32_t revision = ghostRevisionOf (stage);
    if (ghost.bakedStamp == revision)
        return &ghost.table;

    const bool offline = !mayAllocate (side);
    if (offline && ghost.curve->needsPreallocation())
    {
        // Its bake could allocate: the stale table serves until the message thread bakes it.
        ghostMisses.fetch_add (1);
        // bakedStamp is left as it was, so the next call finds the mismatch again and retries.
        return &ghost.table;
    }
    // The bake starts from a blanked table. Offline it borrows the bridge's scratch space.
    CurveTable::makeBlank (ghost.table);
    ghost.curve->bake (ghost.table, offline ? processor.curveBridge().bakeScratch() : nullptr);
    ghost.bakedStamp = revision;
    return &ghost.table;
}

// Refused while a morph is blending or when the stage has no ghost. Otherwise the raised counter
// makes the next ghostTable call see a new revision.
bool FrameGrid::bumpGhostRevision (int stage) noexcept
{
    if (processor.morph().morphBlendingActive() || !hasGhost (stage))
        return false;
    ++processor.model().edits().stages[(size_t) stage].ghostRevision;
    return true;
}

int FrameGrid::ghostCellIndex (int stage) const noexcept
{
    return hasGhost (stage) ? processor.stageArea().stage (stage).frames.ghost.cell : -1;
}

bool FrameGrid::ghostPosition (int stage, float& x, float& y) const noexcept
{
    // On false x and y are left untouched, so the caller must not read them unless it set them
    // itself.
    if (!hasGhost (stage))
        return false;
    const auto& ghost = processor.stageArea().stage (stage).frames.ghost;
    x = ghost.gridX;
    y = ghost.gridY;
    return true;
}

bool FrameGrid::hasGhost (int stage) const noexcept
{
    return isStageId (stage) && processor.stageArea().stage (stage).frames.ghost.curve != nullptr;
}

model::CurveModel* FrameGrid::layerCurve (int stage, int layer) noexcept
{
    if (!isStageId (stage) || (layer != 0 && layer != 1))
        return nullptr;
    return &processor.stageArea().stage (stage).layers[(size_t) layer];
}

//==================================================================================================
// Synchronisation

void FrameGrid::syncGridCells()
{
    jassert (!services.onRenderingThread());
    syncGridCells (GridSide::message);
}

void FrameGrid::syncGridCellsOffline()
{
    syncGridCells (GridSide::offline);
}

void FrameGrid::syncGridCells (GridSide side)
{
    bool changed = false;
    {
        const ShaperAudioProcessor::EditLock lock (processor);
        // The call stands left of the || so that it runs for each stage; the other way round, the
        // first reset would skip the stages after it.
        for (int stage = 0; stage < numStages; ++stage)
            changed = syncStageGrid (stage, side) || changed;
    }
    if (changed)
        processor.curveBridge().publishCurves (-1.0f);
}

bool FrameGrid::syncStageGrid (int stage, GridSide side)
{
    auto& record = processor.stageArea().stage (stage);
    auto& book = record.gridBookkeeping;
    auto& layer = record.layers[layerA];

    // 1-2. What the grid shows now; the editor redraws when it moved.
    const int nearest = nearestSavedFrame (stage);
    const bool has = nearest >= 0;
    // Must be worked out before hadSavedFrame is overwritten below, or the first saved frame would
    // go unnoticed.
    const bool fresh = has && !book.hadSavedFrame;
    const bool onGhost = gridCellWeight (stage) >= 1.0f;
    const bool ghostSideChanged = onGhost != book.lastOnGhost;
    if (has != book.hadSavedFrame || nearest != book.lastNearest || ghostSideChanged)
    {
        book.hadSavedFrame = has;
        book.lastNearest = nearest;
        book.lastOnGhost = onGhost;
        ghostRevision.fetch_add (1);
    }

    // 3. A ghost lives only while layer A has saved frames; a capture waits for its cell.
    if (!layer.hasFrames())
        dropGhost (stage, side);
    else
        capturePendingGhost (stage, side);

    if (!has)
    {
        // Forgetting the applied frame makes the next saved one count as new, even if it has the
        // same index.
        book.lastApplied = -1;
        return false;
    }

    // 5. Writes made here are the grid's own, not the user's.
    const ChangeOrigin origin (ChangeOrigin::frameCapture);
    bool reset = false;
    if (ghostSideChanged && !fresh)
    {
        // Crossing onto or off the ghost changes the shown curve while the nearest frame may stay
        // the same, so the lastApplied test below would miss it.
        processor.model().pushNodeCounts (stage, forcedPush);
        processor.model().captureChainOpValues (stage, -1);
    }
    if (fresh)
    {
        // From the first saved frame on, the frames supply the curve through the base table; the
        // pads and TAME go on acting on them where the user left them.
        resetShapeKeepingPads (layer);
        record.curveDirty[layerA] = true;
        book.lastApplied = -1;
        reset = true;
    }
    // Between cells the push waits: lastApplied keeps its old value until the position rests on a
    // whole cell. After a fresh start it is -1, so the first frame passes this test.
    if (nearest != book.lastApplied && services.onWholeCell (stage))
    {
        book.lastApplied = nearest;
        processor.model().pushNodeCounts (stage, forcedPush);
        processor.model().captureChainOpValues (stage, -1);
    }
    return reset;
}

} // namespace shaper
