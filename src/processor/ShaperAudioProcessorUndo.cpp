/*
 * Keeps the undo history of curve edits as pairs of snapshots, each holding the curves with their
 * EQ nodes, routing, sources, slot pools and stage parameters. A commit captures the present
 * state, compares it with undoBaseline and pushes an action that can restore either side. Undo and
 * redo run that action, which applies a snapshot and makes it the new baseline, so the next commit
 * is measured from what was restored. Coalesced commits rewrite the after-snapshot of the newest
 * action instead of pushing another. While a whole-state step is open, both kinds of commit record
 * nothing.
 */
#include "processor/ShaperAudioProcessor.h"

#include "params/ChangeOrigin.h"
#include "state/StateTreeKeys.h"
#include "state/StateUndoAction.h"

#include <cmath>

namespace shaper
{

namespace
{
    using namespace statekeys;

    const juce::Identifier snapshotType{ "SHAPERCURVES" };
    constexpr std::uint32_t coalesceWindowMs = 450;
} // namespace

void ShaperAudioProcessor::captureCurveSnapshot (CurveSnapshot& snapshot)
{
    // An offline render writes the model on the rendering thread inside its handshake; the lock
    // keeps a capture from reading curves halfway through that.
    const EditLock lock (*this);
    captureCurveSnapshotUnlocked (snapshot);
}

// Takes no lock itself, so the caller has to hold the edit lock for the whole capture.
void ShaperAudioProcessor::captureCurveSnapshotUnlocked (CurveSnapshot& snapshot)
{
    juce::ValueTree tree (snapshotType);
    for (int stage = 0; stage < numStages; ++stage)
        for (int layer = 0; layer < 2; ++layer)
        {
            const auto& curve = *codec.stageCurve (stage, layer);
            const bool live = codec.isLayerLive (stage, layer);
            // A layer that is not live is left out only if its curve is at reset and no pool slot
            // is claimed for it; a live layer is written even at reset.
            if (!live && StateCodec::isCurveAtReset (curve) && !codec.hasPoolClaim (stage, layer))
                continue;
            if (!live)
            {
                tree.appendChild (StateCodec::writeStageCurveTree (curve, stage, layer), nullptr);
                continue;
            }
            // What the lanes hold right now is what the layer sounds like.
            model::CurveModel settled;
            settled.copyFrom (curve);
            codec.settleLaneValues (stage, layer, settled);
            tree.appendChild (StateCodec::writeStageCurveTree (settled, stage, layer), nullptr);
        }

    for (int side = 0; side < eqnode::numSides; ++side)
        eqNodeModel.writeStageEqNodes (tree, side);
    for (int stage = 0; stage < numStages; ++stage)
    {
        const auto ghost = frames().writeGhost (stage);
        if (ghost.isValid())
            tree.appendChild (ghost, nullptr);
    }
    for (int stage = 0; stage < numStages; ++stage)
    {
        const auto header = wt::writeSourceHeader (stage, frameGrid.stageSources[(size_t) stage]);
        if (header.isValid())
            tree.appendChild (header, nullptr);
        // The source object travels beside the tree, because the bytes carry just its header;
        // applyCurveSnapshot hands both to readWavetableSources.
        snapshot.sources[(size_t) stage] = frameGrid.stageSources[(size_t) stage].source;
    }
    if (slotRoutingTree.isValid())
        tree.appendChild (slotRoutingTree.createCopy(), nullptr);
    for (const auto& list : { writeNoGlide(), writeOverhand() })
        if (list.isValid())
            tree.appendChild (list, nullptr);

    snapshot.treeBytes.reset();
    juce::MemoryOutputStream stream (snapshot.treeBytes, false);
    tree.writeToStream (stream);
    stream.flush();
    // The stream may grow its block beyond what was written. Trimming to the data size keeps spare
    // bytes out of the snapshot and out of the undo units counted from it.
    snapshot.treeBytes.setSize (stream.getDataSize());

    // Keeps the low numStages bits; applyCurveSnapshot masks the live value the same way before
    // comparing.
    snapshot.stageMask = uiProperties.cellMask & ((1u << numStages) - 1u);
    snapshot.pools = slotPools.writeSlotPools();

    snapshot.parameters.clear();
    static const auto ids = allStageParamIds();
    snapshot.parameters.reserve ((std::size_t) ids.size());
    for (const auto& id : ids)
        if (auto* parameter = parameters.getParameter (id))
            snapshot.parameters.emplace_back (id, parameter->getValue());
}

// Returns false before anything is changed if the bytes do not hold a tree of the snapshot type.
// Otherwise parameters and cells go in first, then the models, and the publication comes last,
// when the whole set is in place.
bool ShaperAudioProcessor::applyCurveSnapshot (const CurveSnapshot& snapshot)
{
    const EditLock lock (*this);
    const ChangeOrigin origin (ChangeOrigin::stateRestore);

    const auto tree = juce::ValueTree::readFromData (snapshot.treeBytes.getData(), snapshot.treeBytes.getSize());
    if (!tree.hasType (snapshotType))
        return false;

    for (const auto& [id, value] : snapshot.parameters)
    {
        auto* parameter = parameters.getParameter (id);
        // Only parameters that differ are sent to the host: 0.5 against 0.5000005 is within the
        // tolerance and is skipped. The negated comparison also skips a difference that is not a
        // number.
        if (parameter == nullptr || !(std::abs (parameter->getValue() - value) > 1.0e-6f))
            continue;
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (value);
        parameter->endChangeGesture();
    }

    // A created or deleted cell is an edit of its own, undone with the step that recorded it.
    if (snapshot.stageMask != (uiProperties.cellMask & ((1u << numStages) - 1u)))
    {
        gridTopology.applyCellMask (snapshot.stageMask);
        changeFlags.set (ChangeFlag::modelSync, ChangeFlag::audioSync);
    }

    codec.applyCurveSnapshotCurves (tree);

    const auto slots = tree.getChildWithName (slotsType);
    // A capture leaves the routing child out when there is none, so a missing child clears the
    // routing here.
    slotRoutingTree = slots.isValid() ? slots.createCopy() : juce::ValueTree();
    pads().applyAllPadRoutings();
    readNoGlide (tree.getChildWithName (noGlideType));
    readOverhand (tree.getChildWithName (overhandType));
    eqNodeModel.readEqNodes (tree, false);
    // readSlotPools looks for the pools beneath a parent tree. The parent stays empty when the
    // snapshot holds no pools.
    juce::ValueTree pools (snapshotType);
    if (snapshot.pools.isValid())
        pools.appendChild (snapshot.pools.createCopy(), nullptr);
    slotPools.readSlotPools (pools, true);
    frames().readGhosts (tree);
    frames().readWavetableSources (tree, &snapshot.sources);

    pushNodeCountsAllStages();
    for (int stage = 0; stage < numStages; ++stage)
        captureChainOpValues (stage, -1);
    pushSymWarpAndCollapse();
    // The restored base tables stand until a grid position moves.
    frames().syncGridPositions();
    markAllStagesDirty();
    publishCurves (-1.0f);
    return true;
}

// Makes the present state the starting point of the next commit without recording a step, as is
// needed after changes the curve history does not hold itself.
void ShaperAudioProcessor::recaptureBaseline()
{
    captureCurveSnapshot (undoBaseline);
    undoBaselineValid = true;
}

void ShaperAudioProcessor::commitUndoTransaction (const juce::String& name)
{
    // The history is message-thread data: hosts call setState and getState there too.
    JUCE_ASSERT_MESSAGE_THREAD
    if (!undoBaselineValid)
    {
        // With no earlier state to go back to, the first call takes a baseline and records no
        // step.
        recaptureBaseline();
        return;
    }
    if (wholeStateStepDepth > 0)
        return;

    CurveSnapshot now;
    captureCurveSnapshot (now);
    // An edit that changed nothing leaves no empty step in the history.
    if (now == undoBaseline)
        return;

    auto before = std::make_shared<CurveSnapshot> (undoBaseline);
    auto after = std::make_shared<CurveSnapshot> (now);
    // The sum is capped at half the int range before the cast, so large snapshots cannot turn the
    // size negative.
    const auto units = (int) std::min<std::size_t> ((std::size_t) std::numeric_limits<int>::max() / 2,
                                                    before->treeBytes.getSize() + now.treeBytes.getSize());

    auto restore = [this] (const std::shared_ptr<CurveSnapshot>& snapshot)
    {
        lastAfterState.reset();
        if (!applyCurveSnapshot (*snapshot))
            return;
        // The baseline follows only a snapshot that was applied; after a refused one it stays as
        // it was.
        undoBaseline = *snapshot;
        undoBaselineValid = true;
        notifyStateRestored();
    };
    auto* action =
        new StateUndoAction ([restore, before] { restore (before); }, [restore, after] { restore (after); }, units);
    // The sequence is read before perform, which hands the action over to the undo manager.
    lastPushedSequence = action->getSequence();
    undoManager.beginNewTransaction (name);
    undoManager.perform (action);
    // Assigned after perform because restore clears it. The action shares this object, so a
    // coalesced commit that writes through it changes what redo restores.
    lastAfterState = after;
    undoBaseline = std::move (now);
    undoBaselineValid = true;
}

void ShaperAudioProcessor::commitUndoTransactionCoalesced (const juce::String& name, int key)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (wholeStateStepDepth > 0)
        return;

    // The age of a record is an unsigned difference, which stays right when the counter wraps: a
    // record at 4294967196 and a clock at 100 are 200 ms apart, inside the window.
    const std::uint32_t now = undoClock ? undoClock() : juce::Time::getMillisecondCounter();
    auto& record = coalescing;

    // JUCE keeps its new-transaction flag private: the current transaction reports no actions once
    // an undo, a redo or beginNewTransaction ran, and canRedo tells whether one follows it.
    const bool extend = undoBaselineValid && record.sequence != 0 && record.key == key &&
                        (std::uint32_t) (now - record.time) <= coalesceWindowMs &&
                        record.sequence == lastPushedSequence && record.after != nullptr &&
                        undoManager.getNumActionsInCurrentTransaction() == 1 && undoManager.canUndo() &&
                        !undoManager.canRedo();
    if (extend)
    {
        CurveSnapshot fresh;
        captureCurveSnapshot (fresh);
        *record.after = fresh;
        undoBaseline = std::move (fresh);
        // Each amended commit restarts the window, so edits at 0, 400 and 800 ms become one step
        // although they span more than 450 ms.
        record.time = now;
        return;
    }

    // commitUndoTransaction can return without pushing. Zeroing the sequence first makes a nonzero
    // value afterwards proof of a new step; otherwise the record stays empty and the next call
    // cannot extend.
    lastPushedSequence = 0;
    commitUndoTransaction (name);
    record = {};
    if (lastPushedSequence != 0)
        record = { key, now, lastPushedSequence, lastAfterState };
}

bool ShaperAudioProcessor::undo()
{
    JUCE_ASSERT_MESSAGE_THREAD
    return undoManager.undo();
}

bool ShaperAudioProcessor::redo()
{
    JUCE_ASSERT_MESSAGE_THREAD
    return undoManager.redo();
}

} // namespace shaper
