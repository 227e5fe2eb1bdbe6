// What the history asks of ShaperAudioProcessor: the edit lock, the model parts a curve snapshot
// carries, the state codec's whole-state bytes and the open editor.

#include "processor/ProcessorServices.h"

#include "state/StateTreeKeys.h"

namespace shaper
{

namespace
{
    using namespace statekeys;
} // namespace

void ShaperAudioProcessor::UndoServices::withEditLock (const std::function<void()>& work)
{
    const EditLock lock (processor);
    work();
}

void ShaperAudioProcessor::UndoServices::writeSnapshotModel (juce::ValueTree& tree,
                                                             decltype (CurveSnapshot::sources)& sources)
{
    auto& p = processor;
    for (int stage = 0; stage < numStages; ++stage)
        for (int layer = 0; layer < 2; ++layer)
        {
            const auto& curve = *p.codec.stageCurve (stage, layer);
            const bool live = p.codec.isLayerLive (stage, layer);
            // A control an edit moved is recorded at the value the edit gave it, not where the
            // curve's glide towards it has got to, so a redo lands exactly where the edit left.
            const bool carried = p.pads().hasLiveControlsToCarry (stage, layer, curve);
            if (!live && !carried)
            {
                if (!StateCodec::isCurveAtReset (curve) || p.codec.hasPoolClaim (stage, layer))
                    tree.appendChild (StateCodec::writeStageCurveTree (curve, stage, layer), nullptr);
                continue;
            }
            // What the lanes hold right now is what the layer sounds like.
            model::CurveModel settled;
            settled.copyFrom (curve);
            if (live)
                p.codec.settleLaneValues (stage, layer, settled);
            p.pads().carryLiveControls (stage, layer, settled);
            tree.appendChild (StateCodec::writeStageCurveTree (settled, stage, layer), nullptr);
        }

    for (int side = 0; side < eqnode::numSides; ++side)
        p.eqNodeModel.writeStageEqNodes (tree, side);
    for (int stage = 0; stage < numStages; ++stage)
    {
        const auto ghost = p.frames().writeGhost (stage);
        if (ghost.isValid())
            tree.appendChild (ghost, nullptr);
    }
    for (int stage = 0; stage < numStages; ++stage)
    {
        const auto header = wt::writeSourceHeader (stage, p.frameGrid.stageSources[(size_t) stage]);
        if (header.isValid())
            tree.appendChild (header, nullptr);
        sources[(size_t) stage] = p.frameGrid.stageSources[(size_t) stage].source;
    }
    if (p.model().slotRoutingTree().isValid())
        tree.appendChild (p.model().slotRoutingTree().createCopy(), nullptr);
    for (const auto& list : { p.writeNoGlide(), p.writeOverhand() })
        if (list.isValid())
            tree.appendChild (list, nullptr);
}

void ShaperAudioProcessor::UndoServices::readSnapshotModel (const juce::ValueTree& tree,
                                                            const juce::ValueTree& poolsState,
                                                            const decltype (CurveSnapshot::sources)& sources)
{
    auto& p = processor;
    p.codec.applyCurveSnapshotCurves (tree);

    const auto slots = tree.getChildWithName (slotsType);
    p.model().setSlotRoutingTree (slots.isValid() ? slots.createCopy() : juce::ValueTree());
    p.pads().applyAllPadRoutings();
    p.readNoGlide (tree.getChildWithName (noGlideType));
    p.readOverhand (tree.getChildWithName (overhandType));
    p.eqNodeModel.readEqNodes (tree, false);
    p.slotPools.readSlotPools (poolsState, true);
    p.frames().readGhosts (tree);
    p.frames().readWavetableSources (tree, &sources);

    p.stageModel.pushNodeCountsAllStages();
    for (int stage = 0; stage < numStages; ++stage)
        p.stageModel.captureChainOpValues (stage, -1);
    p.stageModel.pushSymWarpAndCollapse();
    // The restored base tables stand until a grid position moves.
    p.frames().syncGridPositions();
    p.bridge.markAllStagesDirty();
    p.bridge.publishCurves (-1.0f);
    // What the synchronisation derives from the restored curves and parameters (a symmetry's mirror,
    // the lanes) is derived again, as after any load.
    p.changeFlags.set (ChangeFlag::modelSync, ChangeFlag::audioSync);
}

std::uint32_t ShaperAudioProcessor::UndoServices::createdCellMask() const
{
    return processor.editorSide().uiProperties().cellMask;
}

void ShaperAudioProcessor::UndoServices::applyCellMask (std::uint32_t mask)
{
    processor.gridTopology.applyCellMask (mask);
    processor.changeFlags.set (ChangeFlag::modelSync, ChangeFlag::audioSync);
}

juce::ValueTree ShaperAudioProcessor::UndoServices::writeSlotPools()
{
    return processor.slotPools.writeSlotPools();
}

juce::AudioProcessorValueTreeState& ShaperAudioProcessor::UndoServices::parameterTree()
{
    return processor.parameters();
}

void ShaperAudioProcessor::UndoServices::captureWholeState (juce::MemoryBlock& out)
{
    processor.codec.captureWholeState (out);
}

bool ShaperAudioProcessor::UndoServices::applyStateTree (const void* bytes, std::size_t size, int mode)
{
    if (!processor.codec.applyStateTree (bytes, size, mode, false, nullptr))
        return false;
    // As after a host restore, the loaded quality and detail parameters are the new reference: a
    // state written before any tick (the factory default) gets its preset's details, not "Custom".
    processor.qualityPresets.forgetApplied (processor.processorParameters);
    return true;
}

void ShaperAudioProcessor::UndoServices::markModelReplaced()
{
    processor.changeFlags.set (ChangeFlag::modelSync, ChangeFlag::audioSync);
}

juce::AudioProcessorEditor* ShaperAudioProcessor::UndoServices::activeEditor()
{
    return processor.getActiveEditor();
}

void ShaperAudioProcessor::UndoServices::noteMovedSends (std::uint64_t sendBits)
{
    processor.grid().sendChangeMask.fetch_or (sendBits);
}

} // namespace shaper
