// Frame-grid playback of FrameGrid: whether a stage plays its saved frames as a grid
// (player A blends a set of sixteen frame tables by position) or blends the frames around the
// position into layer A's base table, on the message side from the model and on the audio side
// from the published bank; the audio side's per-step upkeep that bakes the frame set and hands it
// to the player.

#include "processor/CurveLayers.h"
#include "processor/GridCorners.h"
#include "processor/frames/FrameGrid.h"

#include "processor/ShaperAudioProcessor.h"

#include <algorithm>
#include <cmath>

namespace shaper
{

namespace
{
    // Measured in cells; keeps rounding noise in the position from triggering a new blend.
    constexpr float positionTolerance = 1.0e-5f;
    // One bit per cell, bit n for cell n, all sixteen set.
    constexpr std::uint16_t allFrames = 0xffff;
    /** Engine steps after a bank change during which only the frames around the position bake. */
    constexpr int nearFramesSteps = 10;
    /** Ticks a grid-mode stage keeps republishing while the audio side has not completed its set
        (no audio may be running at all). */
    constexpr int handoverTicks = 90;

    bool near (float a, float b) noexcept
    {
        return std::abs (a - b) <= positionTolerance;
    }

    /** Sizes the base table to one table's points (within its reserved room on the audio thread)
        and gives its coarse and fine runs; false when that would allocate where it must not. */
    bool baseRuns (model::CurveModel& curve, bool mayAllocate, float*& coarse, float*& fine)
    {
        // The capacity test makes the resize below free of allocation for callers that pass false.
        // Coarse points come first and fine points follow directly in the same vector, so both
        // pointers become invalid if the table is resized again.
        constexpr auto size = (size_t) model::CurveModel::baseTableSize;
        if (!mayAllocate && curve.baseTable.capacity() < size)
            return false;
        curve.baseTable.resize (size);
        coarse = curve.baseTable.data();
        fine = coarse + CurveTable::coarsePointCount;
        return true;
    }

    // Must follow every write to the base table: the raised revision and the dirty flag are what
    // tell a later bake that the points changed.
    void finishBase (model::CurveModel& curve) noexcept
    {
        ++curve.baseRevision;
        curve.dirty = true;
    }

    /** Bakes the curve as if its base table held the table's points; the stored base is kept. The
        spare base table's reserved room (needsPreallocation) keeps this free of allocation. */
    void bakeWithBaseTable (model::CurveModel& curve, const CurveTable& base, CurveTable& target,
                            model::BakeScratch* scratch) noexcept
    {
        // The swap parks the stored base without copying it, and the second swap brings it back.
        // finishBase runs after each one, since the contents of baseTable change both times and
        // the curve must not go on with a bake made from the temporary points.
        std::swap (curve.baseTable, curve.spareBaseTable);
        curve.baseTable.resize ((size_t) model::CurveModel::baseTableSize);
        std::copy (base.coarse, base.coarse + CurveTable::coarsePointCount, curve.baseTable.data());
        std::copy (base.fine, base.fine + CurveTable::finePointCount,
                   curve.baseTable.data() + CurveTable::coarsePointCount);
        finishBase (curve);
        CurveTable::makeBlank (target);
        curve.bake (target, scratch);
        std::swap (curve.baseTable, curve.spareBaseTable);
        finishBase (curve);
    }

    /** The frames of cells with a non-zero weight at the position. */
    std::uint16_t framesAround (float x, float y) noexcept
    {
        const auto corners = GridCorners::at (x, y);
        std::uint16_t mask = 0;
        // Corners with zero weight are left out, so a position exactly on a cell needs only that
        // one. Weighted cells 1 and 2 give the mask 0x0006.
        for (int k = 0; k < corners.count; ++k)
            if (corners.weights[(size_t) k] != 0.0f)
                mask = std::uint16_t (mask | (1u << corners.cells[(size_t) k]));
        return mask;
    }
} // namespace

//==================================================================================================
// Message side

void FrameGrid::refreshGridCells()
{
    jassert (!services.onRenderingThread());
    refreshGridCells (GridSide::message);
}

void FrameGrid::refreshGridCellsOffline()
{
    refreshGridCells (GridSide::offline);
}

void FrameGrid::refreshGridCells (GridSide side)
{
    const ShaperAudioProcessor::EditLock lock (processor);
    bool changed = false;
    // Morph blending and grid mode exclude each other: while blending is active each stage leaves
    // the grid, and the cached position is invalidated so that the frames are blended afresh
    // afterwards.
    if (processor.morph().morphBlendingActive())
    {
        for (int stage = 0; stage < numStages; ++stage)
        {
            auto& record = processor.stageArea().stage (stage);
            if (!record.gridMode)
                continue;
            record.gridMode = false;
            record.gridHandover = {};
            gridCache (stage).x = -1.0f;
            record.curveDirty[layerA] = true;
            changed = true;
        }
    }
    else
    {
        for (int stage = 0; stage < numStages; ++stage)
            changed = refreshGridCell (stage, side) || changed;
    }
    if (changed)
        processor.curveBridge().publishCurves (-1.0f);
}

bool FrameGrid::refreshGridCell (int stage)
{
    return refreshGridCell (stage, GridSide::message);
}

// Decides the stage's grid mode, then brings layer A's base table up to date with the position.
// Returns true when the curves need publishing; refreshGridCells publishes once for all stages.
bool FrameGrid::refreshGridCell (int stage, GridSide side)
{
    auto& record = processor.stageArea().stage (stage);
    auto& layer = record.layers[layerA];
    auto& handover = record.gridHandover;
    const auto& ghost = record.frames.ghost;
    const bool ghostHeld = ghost.curve != nullptr;
    float x = 0.0f, row = 0.0f;
    const bool positioned = gridPosition (stage, x, row);
    const int saved = layer.frameCount();
    bool changed = false;

    // 1. Grid mode: several saved frames, no ghost and no Curve Split.
    const bool wanted = positioned && saved > 1 && !ghostHeld && services.stageChanInd (stage) <= 0.0f;
    if (wanted && !record.gridMode)
    {
        record.gridMode = true;
        // Counter and mask start from zero, so each entry into grid mode gets its full number of
        // handover ticks.
        handover = {};
        handover.framesRevision = layer.framesRevision;
        record.curveDirty[layerA] = true;
        changed = true;
    }
    else if (wanted)
    {
        // Pairs with the release store in gridRebake. Until the audio side reports a complete set,
        // each tick returns true and so republishes, but no more than handoverTicks times.
        handover.mask = record.audio.gridHandedOver.load (std::memory_order_acquire);
        if (handover.mask != GridHandover::complete && handover.counter < handoverTicks)
        {
            ++handover.counter;
            changed = true;
        }
    }
    else if (record.gridMode)
    {
        record.gridMode = false;
        handover = {};
        gridCache (stage).x = -1.0f;
        record.curveDirty[layerA] = true;
        changed = true;
    }

    // 2. The blend of the frames around the position into layer A's base table.
    if (!positioned || saved == 0)
        return changed;
    auto& key = gridCache (stage);
    const std::int32_t ghostStamp = ghostRevisionOf (stage);
    const float ghostX = ghostHeld ? ghost.gridX : 0.0f;
    const float ghostY = ghostHeld ? ghost.gridY : 0.0f;
    // Nothing that feeds the blend has changed: position within the tolerance, same frames, same
    // ghost at the same place. The handover result from above is still returned.
    if (key.x >= 0.0f && near (x, key.x) && near (row, key.y) && key.framesRevision == layer.framesRevision &&
        key.ghostStamp == ghostStamp && key.ghostX == ghostX && key.ghostY == ghostY)
        return changed;

    FrameTableRefs filled;
    frameGridTables (layer, stage, filled, side);
    const CurveTable* ghostBaked = ghostHeld ? ghostTable (stage, side) : nullptr;
    // A snapped ghost enters through its cell as one of the blend sources; a free one has cell -1
    // and is mixed over the finished blend further down. It is never applied both ways.
    const int ghostCell = ghostHeld ? ghost.cell : -1;
    const auto corners = GridCorners::at (x, row);
    std::array<GridCorners::Points, 4> sources{};
    for (int k = 0; k < corners.count; ++k)
    {
        const int cell = corners.cells[(size_t) k];
        // Cell 6 on a grid four wide is row 6 / 4 = 1, column 6 % 4 = 2.
        const auto source = frameCellSource (layer, cell / frameGridSide, cell % frameGridSide, ghostCell, ghostBaked,
                                             CurveTable::identityTable(), filled);
        // A source is either a run of values or a table; the table is read only when there is no
        // run.
        sources[(size_t) k] = source.values != nullptr ? GridCorners::Points::ofRun (source.values)
                                                       : GridCorners::Points::of (*source.table);
    }
    float* coarse = nullptr;
    float* fine = nullptr;
    // Leaves before the key is written, so the blend is tried again on the next refresh.
    if (!baseRuns (layer, mayAllocate (side), coarse, fine))
        return changed;
    corners.blend (sources, coarse, fine);
    if (ghostBaked != nullptr && ghostCell < 0)
        GridCorners::mixIn (GridCorners::Points::of (*ghostBaked), gridCellWeight (stage), coarse, fine);
    finishBase (layer);

    // In grid mode the player blends the frame tables by position itself, so moving the position
    // does not require baking layer A again.
    if (!record.gridMode)
        record.curveDirty[layerA] = true;
    // Written last, once the base table really holds this blend.
    key = { x, row, layer.framesRevision, ghostStamp, ghostX, ghostY };
    return true;
}

// Marks the present positions as already blended, so the next refresh does not overwrite the base
// tables merely because a position differs from the old key.
void FrameGrid::syncGridPositions()
{
    const ShaperAudioProcessor::EditLock lock (processor);
    for (int stage = 0; stage < numStages; ++stage)
    {
        float x = 0.0f, row = 0.0f;
        auto& key = gridCache (stage);
        if (!gridPosition (stage, x, row))
        {
            // A stage without a position gets a default key, dropping whatever position it held
            // before.
            key = {};
            continue;
        }
        // The ghost fields are cleared: a restored ghost is blended in at the next refresh.
        key = { x, row, processor.stageArea().stage (stage).layers[layerA].framesRevision, 0, 0.0f, 0.0f };
    }
}

bool FrameGrid::playsExactCurve (int stage) const noexcept
{
    if (stage < 0 || stage >= numStages)
        return true;
    if (processor.morph().morphBlendingActive())
        return (processor.model().edits().stages[(size_t) stage].stageFlags.load() & 2u) == 0;
    // The audio side's view: the bank it plays, and the ghost as that bank carries it.
    const FrameBank* bank = processor.stageArea().stage (stage).frames.currentBank;
    float x = 0.0f, row = 0.0f;
    // The bank is read only past this test, since bankHasSavedFrames also rules out a null bank.
    if (!bankHasSavedFrames (stage) || !gridPosition (stage, x, row))
        return true;
    const float ghostWeight =
        bank->hasGhost != 0 ? GridCorners::ghostWeight (x, row, bank->ghostX, bank->ghostY) : 0.0f;
    // With saved frames the answer is true only on a whole cell where the ghost has less than full
    // weight.
    return !(ghostWeight >= 1.0f || !services.onWholeCell (stage));
}

//==================================================================================================
// Audio side

bool FrameGrid::bankHasSavedFrames (int stage) const noexcept
{
    if (stage < 0 || stage >= numStages)
        return false;
    const FrameBank* bank = processor.stageArea().stage (stage).frames.currentBank;
    return bank != nullptr && bank->anySaved != 0;
}

// Looks downwards from the position's cell first and upwards only if nothing lies below, so a
// lower frame wins even when a higher one is closer: at cell 5 with frames 0 and 6 saved the
// result is 0.
int FrameGrid::bankNearestSavedFrame (int stage) const noexcept
{
    if (!bankHasSavedFrames (stage))
        return -1;
    const int cell = stageCellIndex (stage);
    if (cell < 0)
        return -1;
    const FrameBank& bank = *processor.stageArea().stage (stage).frames.currentBank;
    // With a slot count of 0, last is -1, neither loop runs and the result is -1.
    const int last = std::min (bank.slotCount, framesPerSet) - 1;
    const auto saved = [&bank] (int n) { return (bank.savedMask & (1u << n)) != 0; };
    const int start = std::min (cell, last);
    for (int n = start; n >= 0; --n)
        if (saved (n))
            return n;
    for (int n = start + 1; n <= last; ++n)
        if (saved (n))
            return n;
    return -1;
}

// The audio side's counterpart of the blend in refreshGridCell: it reads ready tables from the
// published bank and writes into the audio model. False means nothing was written.
bool FrameGrid::gridBlend (int stage) noexcept
{
    auto& record = processor.stageArea().stage (stage);
    auto& audio = record.audio;
    const FrameBank* bank = record.frames.currentBank;
    float x = 0.0f, row = 0.0f;
    if (bank == nullptr || bank->anySaved == 0 || !gridPosition (stage, x, row))
        return false;

    auto& model = audio.audioModels[layerA];
    float* coarse = nullptr;
    float* fine = nullptr;
    // Passes false because this may run on the audio thread: without reserved room the blend is
    // skipped rather than allocated.
    if (!baseRuns (model, false, coarse, fine))
        return false;
    const auto corners = GridCorners::at (x, row);
    std::array<GridCorners::Points, 4> sources{};
    for (int k = 0; k < corners.count; ++k)
        sources[(size_t) k] = GridCorners::Points::of (bank->frames[(size_t) corners.cells[(size_t) k]]);
    corners.blend (sources, coarse, fine);
    // Only a free ghost is mixed in here; one with a cell is not weighted by distance.
    if (bank->hasGhost != 0 && bank->ghostCell < 0)
        GridCorners::mixIn (GridCorners::Points::of (bank->ghostTable),
                            GridCorners::ghostWeight (x, row, bank->ghostX, bank->ghostY), coarse, fine);
    finishBase (model);
    // Recorded only after a finished blend, so that gridStep asks again on its next run if this
    // one was refused.
    audio.gridPosition.x = x;
    audio.gridPosition.y = row;
    audio.gridPosition.bankRevision = bank->sequence;
    return true;
}

// Bakes the frames the stage still needs into its frame set and publishes a full copy to player A.
// False means that storage or a staging slot was not available; the applied mask then lacks the
// frames and a later step repeats the attempt.
bool FrameGrid::gridRebake (int stage, bool restart, float glide) noexcept
{
    auto& record = processor.stageArea().stage (stage);
    auto& audio = record.audio;
    const FrameBank* bank = record.frames.currentBank;
    if (audio.gridActive == 0 || bank == nullptr)
        return true;

    // Forgets which frames are applied when the set no longer matches the bank, when a restart is
    // asked for, or when no full set has been baked since the stage entered grid mode.
    if (restart || bank->sequence != audio.gridBankRevision || audio.gridComplete == 0)
    {
        audio.gridApplied = 0;
        audio.gridBankRevision = bank->sequence;
        audio.gridSteps = 0;
    }

    FrameSet* frameSet = audio.gridFrameSet.load (std::memory_order_acquire);
    auto& player = record.players[layerA];
    auto& model = audio.audioModels[layerA];
    // Everything the bake needs must already exist, because nothing may be allocated here.
    if (frameSet == nullptr || !player.ensureTables() || model.needsPreallocation())
        return false;

    std::uint16_t wanted = allFrames;
    // A complete set holds a usable table in every cell, so after a bank change it can be renewed
    // in parts: first the frames around the position, which are the ones heard, and after
    // nearFramesSteps the rest. With 0x0006 applied, the missing mask is 0xfff9. Before the first
    // complete set, all sixteen are baked at once.
    if (audio.gridComplete != 0)
    {
        std::uint16_t missing = std::uint16_t (allFrames & ~audio.gridApplied);
        if (audio.gridSteps < nearFramesSteps)
        {
            float x = 0.0f, row = 0.0f;
            // Without a position there are no near frames, so nothing is baked until the step
            // count opens the whole set.
            missing = gridPosition (stage, x, row) ? std::uint16_t (missing & framesAround (x, row)) : 0;
        }
        wanted = missing;
    }
    // A restart goes on even with nothing to bake, since the player must still receive the set
    // with the new glide.
    if (wanted == 0 && !restart)
        return true;

    // Claimed before baking, so that a refusal leaves the applied frames as they were.
    if (player.acquireStagingTable() == nullptr)
        return false;
    const int slot = player.getLastClaimedSlot();

    for (int cell = 0; cell < framesPerSet; ++cell)
        if ((wanted & (1u << cell)) != 0)
            bakeWithBaseTable (model, bank->frames[(size_t) cell], (*frameSet)[(size_t) cell],
                               processor.curveBridge().bakeScratch());
    audio.gridApplied = std::uint16_t (audio.gridApplied | wanted);
    // Stays set through later partial renewals; only leaving or re-entering grid mode clears it.
    if (audio.gridApplied == allFrames)
        audio.gridComplete = 1;
    // The release store publishes the progress to the message side, which stops republishing once
    // it reads the complete value.
    audio.gridHandedOver.store (audio.gridApplied == allFrames ? GridHandover::complete
                                                               : (std::int32_t) audio.gridApplied,
                                std::memory_order_release);

    auto& staging = player.getStagingFrames (slot);
    bool asymmetric = false;
    // All sixteen tables are copied, not only the fresh ones, because the claimed slot may hold an
    // older set. Asymmetry is likewise judged over the whole set.
    for (int cell = 0; cell < framesPerSet; ++cell)
    {
        staging[(size_t) cell] = (*frameSet)[(size_t) cell];
        asymmetric = asymmetric || CurveBridge::isAsymmetric (staging[(size_t) cell]);
    }
    player.getStagingBreakpoints (slot) = {};
    player.publish (slot, true, glide);
    // The published set replaces whatever layer A still had queued, so the pending rebake and the
    // timed frames are cancelled; otherwise they could overwrite it.
    audio.rebakePending[layerA] = 0;
    processor.curveBridge().cancelTimedFrames (stage, layerA);
    audio.audioAsymmetric[layerA] = asymmetric ? 1 : 0;
    processor.curveBridge().updateAnyStageAsymmetric();
    return true;
}

// Runs once per engine step in a fixed order: requested rebuilds, then mode and blend per stage,
// then the frame sets and rebakes that follow from them. The last part depends on the flags
// collected in the second.
void FrameGrid::gridStep() noexcept
{
    // 1. Rebuilds asked for in this step.
    if (processor.curveBridge().isGridGlidePending())
    {
        for (int stage = 0; stage < numStages; ++stage)
            if (processor.stageArea().stage (stage).audio.gridActive != 0)
                gridRebake (stage, true, -1.0f);
    }
    else
    {
        // One stage's request takes all active stages along with the same glide, but only the
        // stages that asked are restarted; the others merely continue with missing frames.
        bool asked = false;
        for (int stage = 0; stage < numStages; ++stage)
        {
            const auto& audio = processor.stageArea().stage (stage).audio;
            asked = asked || (audio.gridActive != 0 && audio.gridRebuild != 0);
        }
        if (asked)
            for (int stage = 0; stage < numStages; ++stage)
            {
                const auto& audio = processor.stageArea().stage (stage).audio;
                if (audio.gridActive != 0)
                    gridRebake (stage, audio.gridRebuild != 0, processor.curveBridge().getGridGlide());
            }
    }

    // 2. Grid mode and the grid blend of each stage.
    const bool blending = processor.morph().morphBlendingActive();
    std::array<bool, numStages> changed{};
    std::array<bool, numStages> unfinished{};
    bool anything = false;
    for (int stage = 0; stage < numStages; ++stage)
    {
        auto& audio = processor.stageArea().stage (stage).audio;
        // The negative x makes the next comparison count as a move, so the base table is blended
        // again after the stage has left grid mode.
        const auto leave = [&audio]
        {
            audio.gridActive = 0;
            audio.gridComplete = 0;
            audio.gridSteps = 0;
            audio.gridPosition.x = -1.0f;
        };
        if (blending)
        {
            // Only a stage that was in grid mode counts as changed; the others need no rebake
            // because of the blending.
            if (audio.gridActive != 0)
            {
                leave();
                changed[(size_t) stage] = true;
            }
            continue;
        }

        const FrameBank* bank = processor.stageArea().stage (stage).frames.currentBank;
        float x = 0.0f, row = 0.0f;
        const bool positioned = gridPosition (stage, x, row);
        // Judged from the bank the audio side plays, not from the model, so the mode switches only
        // when the matching tables have arrived.
        const bool wanted = positioned && bank != nullptr && bank->savedCount > 1 && bank->hasGhost == 0 &&
                            services.stageChanInd (stage) <= 0.0f;
        if (wanted && audio.gridActive == 0)
        {
            // gridComplete at 0 makes the first gridRebake bake the whole set, since the tables
            // may still hold frames from an earlier visit.
            audio.gridActive = 1;
            audio.gridComplete = 0;
            audio.gridApplied = 0;
            audio.gridSteps = 0;
            changed[(size_t) stage] = true;
        }
        else if (wanted)
        {
            // A set baked from an older bank is as unfinished as a partly baked one.
            if (audio.gridApplied != allFrames || (bank != nullptr && bank->sequence != audio.gridBankRevision))
            {
                // The count advances only while the set is unfinished; it is what moves gridRebake
                // from the near frames to the remaining ones.
                ++audio.gridSteps;
                unfinished[(size_t) stage] = true;
            }
        }
        else if (audio.gridActive != 0)
        {
            leave();
            audio.gridApplied = 0;
            changed[(size_t) stage] = true;
        }

        if (positioned && bank != nullptr && bank->anySaved != 0)
        {
            const auto& last = audio.gridPosition;
            const bool moved =
                last.x < 0.0f || !near (x, last.x) || !near (row, last.y) || last.bankRevision != bank->sequence;
            // The base table follows the position in grid mode too, but a rebake is requested only
            // outside it, where layer A is what plays.
            if (moved && gridBlend (stage) && audio.gridActive == 0)
                changed[(size_t) stage] = true;
        }
        anything = anything || changed[(size_t) stage];
    }

    // 3. Frame sets for the stages that entered or changed, the rest of an unfinished set, and
    // rebakes of both layers of every changed stage.
    for (int stage = 0; stage < numStages; ++stage)
    {
        const auto& audio = processor.stageArea().stage (stage).audio;
        // A changed stage restarts its set, while an unfinished one only continues; a stage that
        // left grid mode is skipped.
        if (audio.gridActive != 0 && ((anything && changed[(size_t) stage]) || unfinished[(size_t) stage]))
            gridRebake (stage, changed[(size_t) stage], -1.0f);
    }
    // Unfinished sets have been served by now, and without a changed stage no layer needs a
    // rebake.
    if (!anything)
        return;
    for (int stage = 0; stage < numStages; ++stage)
    {
        if (!changed[(size_t) stage])
            continue;
        auto& audio = processor.stageArea().stage (stage).audio;
        for (const int layer : { layerA, layerB })
        {
            // A rebake that is already waiting keeps the glide it was asked for; only a new one
            // gets -1.
            if (audio.rebakePending[(size_t) layer] == 0)
                audio.rebakeGlide[(size_t) layer] = -1.0f;
            audio.rebakePending[(size_t) layer] = 1;
            audio.rebakeRequested[(size_t) layer] = 0;
        }
        // Stored with the request, so the rebake works with the value this step has seen.
        audio.rebakeChanInd = services.stageChanInd (stage);
    }
}

} // namespace shaper
