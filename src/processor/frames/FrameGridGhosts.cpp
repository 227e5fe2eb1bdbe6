// Ghost curves of FrameGrid: capturing an edit made while a stage has saved frames as its
// ghost, dropping and disposing of ghosts, their "GHOST" trees, and the reset of a stage layer.
// A detached curve is destroyed only on the message thread; elsewhere it is parked in one of the
// stage's two retired slots or kept as the stage's spare frame-morph curve.

#include "processor/frames/FrameGrid.h"
#include "processor/frames/LayerLinks.h"

#include "processor/ShaperAudioProcessor.h"

#include "chain/TreeValues.h"
#include "params/ChangeOrigin.h"
#include "processor/CurveLayers.h"
#include "state/StateTreeKeys.h"

#include <algorithm>
#include <cmath>

namespace shaper
{

namespace
{
    using namespace statekeys;

    // Cells are numbered row by row: cell = column + gridSide * row.
    constexpr int gridSide = frameGridSide;
    const juce::Identifier ghostColumnKey{ "au" };
    const juce::Identifier ghostRowKey{ "av" };
    const juce::Identifier ghostTrumpKey{ "trump" };

    // The test is exact, without a tolerance: 2.0 is whole, 2.00001 is not.
    bool isWhole (float value) noexcept
    {
        return value == std::floor (value);
    }

    /** The ghost takes over layer A's node-morph state: raised load revision and flag when set. */
    void takeNodeMorphFlag (model::CurveModel& ghost, const model::CurveModel& layer)
    {
        // The flag is cleared first and then raised by hand, so a ghost reused from the spare
        // curve cannot keep the morph state of its earlier use. The revision goes up only when the
        // layer is morphing.
        ghost.setMorphing (false);
        if (layer.morphing)
        {
            ++ghost.loadRevision;
            ghost.morphing = true;
        }
    }
} // namespace

const FrameGrid::Ghost& FrameGrid::ghostOf (int stage) const noexcept
{
    return processor.stageArea().stage (stage).frames.ghost;
}

// Bilinear falloff around the ghost's place: 1 exactly on it, 0 from one cell away in either
// direction. A ghost at column 1, row 2 seen from column 1.25, row 2.5 weighs 0.75 * 0.5 = 0.375.
// Without a ghost or a position the weight is 0.
float FrameGrid::gridCellWeight (int stage) const noexcept
{
    if (!isStageId (stage))
        return 0.0f;
    const auto& ghost = processor.stageArea().stage (stage).frames.ghost;
    float x = 0.0f, row = 0.0f;
    if (ghost.curve == nullptr || !gridPosition (stage, x, row))
        return 0.0f;
    return std::max (0.0f, 1.0f - std::abs (x - ghost.gridX)) * std::max (0.0f, 1.0f - std::abs (row - ghost.gridY));
}

// The one place that sets the ghost pointer together with the raw copy in the model's edit state.
// The two must change together, or the edit state would keep pointing at a curve that has moved on
// or been freed.
void FrameGrid::setGhostCurve (int stage, std::unique_ptr<model::CurveModel> curve)
{
    auto& ghost = processor.stageArea().stage (stage).frames.ghost;
    ghost.curve = std::move (curve);
    processor.model().edits().stages[(size_t) stage].ghost = ghost.curve.get();
}

// Mirrors the places disposeCurve tries when it may not free: the retired slots, then the spare
// frame-morph curve. Both must list the same places for dropGhost's check to hold.
bool FrameGrid::canParkCurve (int stage) const noexcept
{
    for (const auto& slot : retiredCurves[(size_t) stage])
        if (slot == nullptr)
            return true;
    return processor.stageArea().stage (stage).frames.frameMorphScratch == nullptr;
}

//==================================================================================================
// Capture

void FrameGrid::captureGhostIfChanged (int stage, int layer)
{
    // Without a baseline there is nothing to compare the edit with, so no ghost is made.
    if (layer != layerA || !processor.history().hasBaseline() || !isStageId (stage))
        return;
    // A ghost exists only beside saved frames; with none, the edit simply stays in layer A.
    if (processor.stageArea().stage (stage).layers[layerA].frameCount() == 0)
        return;
    CurveSnapshot now;
    processor.history().captureCurveSnapshot (now);
    // The snapshot comparison keeps a gesture that ended where it began from leaving a ghost.
    if (now != processor.history().baseline())
        captureGhost (stage, layerA);
}

void FrameGrid::captureGhost (int stage, int layer)
{
    captureGhost (stage, layer, GridSide::message);
}

void FrameGrid::captureGhostOffline (int stage, int layer)
{
    captureGhost (stage, layer, GridSide::offline);
}

// Moves layer A's edited shape into the ghost, resets layer A's shape and ties the ghost to the
// present grid position. If a ghost is already held exactly at this position, its curve is kept
// and only its placement and stamp are renewed.
void FrameGrid::captureGhost (int stage, int layer, GridSide side)
{
    const ShaperAudioProcessor::EditLock lock (processor);
    if (layer != layerA || !isStageId (stage) || processor.morph().morphBlendingActive())
        return;
    auto& record = processor.stageArea().stage (stage);
    auto& curve = record.layers[layerA];
    float x = 0.0f, row = 0.0f;
    if (!gridPosition (stage, x, row) || curve.frameCount() == 0)
        return;

    auto& ghost = record.frames.ghost;
    // A weight below 1 means the held ghost belongs to another position, so it is dropped before a
    // new one is taken. This has to come before the null test below, which decides whether a curve
    // is captured.
    if (ghost.curve != nullptr && gridCellWeight (stage) < 1.0f)
        dropGhost (stage, side);

    if (ghost.curve == nullptr)
    {
        // The spare curve is used first because it needs no allocation. Only when there is none
        // does the side decide: one that may not allocate counts the refusal and leaves layer A's
        // edit untouched, as nothing has been changed yet.
        auto taken = std::move (record.frames.frameMorphScratch);
        if (taken == nullptr)
        {
            if (!mayAllocate (side))
            {
                refusedAllocations.fetch_add (1);
                ghostMisses.fetch_add (1);
                return;
            }
            taken = std::make_unique<model::CurveModel>();
            // Storage is reserved up front, so the curve can later serve as the spare on a side
            // that must not allocate.
            taken->reserveStorage();
            taken->reserveBaseTable();
        }

        model::CurveModel::HandBack handBack;
        taken->copyFromRealtime (curve, handBack);
        if (!mayAllocate (side) && !handBack.empty() && !processor.curveBridge().handBack (handBack))
            refusedAllocations.fetch_add (1); // the references stay here until this call returns
        takeNodeMorphFlag (*taken, curve);
        {
            // The braces limit the capture origin to the reset of layer A. The reset must follow
            // the copy above, since it wipes the shape the ghost has just taken over.
            const ChangeOrigin capture (ChangeOrigin::frameCapture);
            curve.resetShape();
            ghostRevision.fetch_add (1);
        }
        setGhostCurve (stage, std::move (taken));
    }

    ghost.gridX = x;
    ghost.gridY = row;
    // Column 2, row 1 on a grid four cells wide gives cell 2 + 4 * 1 = 6. The rounded value
    // matters only when both coordinates are whole and that cell holds a saved frame; otherwise
    // the ghost is free and its cell is -1.
    const int cell = (int) std::lround (x) + gridSide * (int) std::lround (row);
    ghost.snapped = isWhole (x) && isWhole (row) && curve.hasFrame (cell);
    ghost.cell = ghost.snapped ? cell : -1;
    // Raised on each capture, also when the curve was kept, so that it moves away from bakedStamp.
    ++ghost.stamp;
    processor.model().edits().stages[(size_t) stage].ghostCaptureRequest = false;
    record.curveDirty[layerA] = true;
    // Publishing follows unconditionally, because refreshGridCells publishes only when it found a
    // change itself.
    refreshGridCells (side);
    processor.curveBridge().publishCurves (-1.0f);
}

void FrameGrid::capturePendingGhost (int stage, GridSide side)
{
    if (!isStageId (stage))
        return;
    auto& state = processor.model().edits().stages[(size_t) stage];
    if (!state.ghostCaptureRequest)
        return;
    // The edit already has its ghost, so the request is settled and must not linger to fire after
    // that ghost is gone.
    if (processor.stageArea().stage (stage).frames.ghost.curve != nullptr)
    {
        state.ghostCaptureRequest = false;
        return;
    }
    // During a node drag the request stays set and is tried again on a later call.
    if (processor.model().edits().nodeDragDepth > 0)
        return;
    float x = 0.0f, row = 0.0f;
    const auto& key = frameMorphKeys[(size_t) stage];
    // The capture waits until the frame-morph key matches the present position. A negative key.x
    // marks a key without a valid position, as dropGhost leaves it; the request then stays
    // pending.
    if (gridPosition (stage, x, row) && key.x >= 0.0f && std::abs (x - key.x) <= 1.0e-5f &&
        std::abs (row - key.y) <= 1.0e-5f)
        captureGhost (stage, layerA, side);
}

//==================================================================================================
// Drop and dispose

void FrameGrid::dropGhost (int stage)
{
    dropGhost (stage, GridSide::message);
}

void FrameGrid::dropGhostOffline (int stage)
{
    dropGhost (stage, GridSide::offline);
}

// Detaches the ghost, returns its record to the empty state and disposes of the curve last. By
// then neither the stage nor the edit state refers to it, so whoever is told about the retired
// curve finds the new situation in place.
void FrameGrid::dropGhost (int stage, GridSide side)
{
    const ShaperAudioProcessor::EditLock lock (processor);
    if (!isStageId (stage))
        return;
    auto& record = processor.stageArea().stage (stage);
    auto& ghost = record.frames.ghost;
    if (ghost.curve == nullptr)
        return;
    // Off the message thread the detached curve must find a slot; without one the ghost stays.
    if (!mayFree (side) && !canParkCurve (stage))
    {
        disposeMisses.fetch_add (1);
        return;
    }

    auto detached = std::move (ghost.curve);
    setGhostCurve (stage, nullptr);
    ghost.gridX = 0.0f;
    ghost.gridY = 0.0f;
    ghost.snapped = false;
    ghost.cell = -1;
    ghost.stamp = 0;
    // Stamp and bakedStamp both return to 0, the resting state of a stage without a ghost.
    ghost.bakedStamp = 0;
    // The blank table is then marked as identity, so a reader of the ghost table finds no leftover
    // of the dropped shape.
    CurveTable::makeBlank (ghost.table);
    ghost.table.identity = true;
    processor.model().edits().stages[(size_t) stage].ghostCaptureRequest = false;
    ghostRevision.fetch_add (1);
    record.curveDirty[layerA] = true;
    // Invalidates the frame-morph key, which also holds back capturePendingGhost until a position
    // is entered again.
    frameMorphKeys[(size_t) stage].x = -1.0f;
    disposeCurve (stage, std::move (detached), side);
}

// The user-facing delete: unlike dropGhost it commits an undo step, and it returns early without a
// ghost so that no empty step is recorded.
void FrameGrid::deleteGhost (int stage)
{
    const ShaperAudioProcessor::EditLock lock (processor);
    if (!isStageId (stage) || processor.stageArea().stage (stage).frames.ghost.curve == nullptr)
        return;
    dropGhost (stage);
    processor.history().commitUndoTransaction ("Delete ghost");
}

void FrameGrid::disposeCurve (int stage, std::unique_ptr<model::CurveModel> curve, GridSide side)
{
    if (curve == nullptr || !isStageId (stage))
        return;
    if (mayFree (side))
    {
        // The open editor may show this curve (a ghost is the edited curve while the position sits
        // on it): it moves to the curve that stands for it now before this one is freed.
        processor.editorSide().notifyModelReplaced (*curve, stage);
        if (curveRetired)
            curveRetired (curve.get(), stage);
        curve.reset();
        return;
    }
    for (auto& slot : retiredCurves[(size_t) stage])
        if (slot == nullptr)
        {
            slot = std::move (curve);
            return;
        }
    auto& spare = processor.stageArea().stage (stage).frames.frameMorphScratch;
    if (spare == nullptr)
    {
        spare = std::move (curve);
        return;
    }
    // Callers check for a free slot first (dropGhost keeps its ghost otherwise), so this is never
    // reached from them; freeing here could pull the curve from under the editor, so it is kept.
    disposeMisses.fetch_add (1);
    curve.release();
}

void FrameGrid::disposeParkedCurves()
{
    // The slot is emptied before disposal on the message side, which frees the curve and so never
    // puts it back into a slot. The lock is taken per curve, and not at all when nothing is
    // parked.
    for (int stage = 0; stage < numStages; ++stage)
        for (auto& slot : retiredCurves[(size_t) stage])
        {
            if (slot == nullptr)
                continue;
            const ShaperAudioProcessor::EditLock lock (processor);
            auto curve = std::move (slot);
            disposeCurve (stage, std::move (curve), GridSide::message);
        }
}

void FrameGrid::serviceGhosts()
{
    // Parked curves go first, which frees the slots that a later drop off the message thread
    // depends on.
    disposeParkedCurves();
    for (int stage = 0; stage < numStages; ++stage)
    {
        capturePendingGhost (stage, GridSide::message);
        // Catches ghosts whose saved frames have all been removed since the capture.
        if (processor.stageArea().stage (stage).frames.ghost.curve != nullptr &&
            processor.stageArea().stage (stage).layers[layerA].frameCount() == 0)
            dropGhost (stage);
    }
}

//==================================================================================================
// Trees and reset

juce::ValueTree FrameGrid::writeGhost (int stage) const
{
    // An invalid tree stands for "no ghost", so a caller must check it before adding it to a
    // state.
    if (!isStageId (stage))
        return {};
    const auto& ghost = processor.stageArea().stage (stage).frames.ghost;
    if (ghost.curve == nullptr)
        return {};
    juce::ValueTree tree (ghostType);
    tree.setProperty (ghostStageKey, stage, nullptr);
    tree.setProperty (ghostColumnKey, (double) ghost.gridX, nullptr);
    tree.setProperty (ghostRowKey, (double) ghost.gridY, nullptr);
    // Holds the cell number of a snapped ghost, or -1 for a free one; readGhosts derives the
    // snapped flag from it.
    tree.setProperty (ghostTrumpKey, ghost.cell, nullptr);
    juce::ValueTree curve;
    ghost.curve->toTree (curve, true);
    tree.appendChild (curve, nullptr);
    return tree;
}

void FrameGrid::readGhosts (const juce::ValueTree& state)
{
    const ShaperAudioProcessor::EditLock lock (processor);
    // A host may load a state on a thread of its own, where a replaced curve (which the editor may
    // still show) is parked for the tick rather than freed.
    const auto side = services.onMessageThread() ? GridSide::message : GridSide::stateLoad;
    // All ghosts go before any is read, so a stage the state does not mention ends up without one
    // instead of keeping the ghost of the earlier state.
    for (int stage = 0; stage < numStages; ++stage)
        dropGhost (stage, side);

    for (const auto& child : state)
    {
        if (!child.hasType (ghostType))
            continue;
        // A missing stage reads as -1 and one too high is clamped to numStages; both lie outside
        // the valid range and are skipped below, rather than landing on a real stage.
        const int stage = chain::readClampedInt (child[ghostStageKey], -1, -1, numStages);
        const auto curveTree = child.getChildWithName (curveType);
        if (!isStageId (stage) || !curveTree.isValid())
            continue;

        auto& record = processor.stageArea().stage (stage);
        auto& ghost = record.frames.ghost;
        auto curve = std::make_unique<model::CurveModel>();
        curve->fromTree (curveTree);
        // A ghost is a single shape: frames stored in its tree are discarded, and the revision is
        // raised because the list changed.
        if (!curve->frames.empty())
        {
            curve->frames.clear();
            ++curve->framesRevision;
        }
        takeNodeMorphFlag (*curve, record.layers[layerA]);
        // Another ghost can still be here when the tree holds two entries for one stage; the last
        // one wins. The new curve is installed before the earlier one is disposed of, so the edit
        // state never points at a retired curve.
        auto earlier = std::move (ghost.curve);
        setGhostCurve (stage, std::move (curve));
        disposeCurve (stage, std::move (earlier), side);

        // Positions are grid coordinates and the trump a cell: out-of-range values are clamped.
        ghost.gridX = std::clamp (chain::readFiniteFloat (child[ghostColumnKey], 0.0f), 0.0f, 3.0f);
        ghost.gridY = std::clamp (chain::readFiniteFloat (child[ghostRowKey], 0.0f), 0.0f, 3.0f);
        ghost.cell = chain::readClampedInt (child[ghostTrumpKey], -1, -1, framesPerSet - 1);
        ghost.snapped = ghost.cell >= 0;
        // Stamp 1 against bakedStamp 0 marks the loaded curve as newer than any baked table.
        ghost.stamp = 1;
        ghost.bakedStamp = 0;
        record.curveDirty[layerA] = true;
        ghostRevision.fetch_add (1);
    }
}

void FrameGrid::clearStageFrames (int stage, int layer)
{
    const ShaperAudioProcessor::EditLock lock (processor);
    if (!isStageId (stage) || (layer != 0 && layer != 1))
        return;
    const ChangeOrigin origin (ChangeOrigin::userEdit);
    // Ghosts belong to layer A's frames, so clearing layer B leaves the ghost alone.
    if (layer == layerA)
        dropGhost (stage);

    auto& record = processor.stageArea().stage (stage);
    auto& curve = record.layers[(size_t) layer];
    // The partner of layer 0 is 1 and the other way round, hence 1 - layer. The links are undone
    // while both layers still hold their contents, before the reset.
    unlinkAcrossLayers (curve, record.layers[(size_t) (1 - layer)]);
    curve.reset (true);
    processor.model().captureChainOpValues (stage, layer);

    if (layer == layerA)
    {
        writeFrameParameter (stage, "framePos", 0.0f);
        writeFrameParameter (stage, "framePosY", 3.0f);
        // framesRevision is read after the reset, so the key carries the revision of the emptied
        // layer and no ghost.
        frameMorphKeys[(size_t) stage] = { 0.0f, 0.0f, curve.framesRevision, 0, 0.0f, 0.0f };
    }
    processor.model().commitCurveEdit (stage, layer, -1.0f);
}

} // namespace shaper
