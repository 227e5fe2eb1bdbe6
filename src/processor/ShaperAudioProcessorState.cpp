/*
 * Saves and restores the processor's state for the host, and turns two kinds of per-stage marks
 * into small trees and back. The marks are stored as space-separated names built from the stage
 * prefix, and a tree is written only if at least one mark is set. Both readers therefore treat an
 * invalid tree as "no marks" and clear what the stages held. The host's save and restore run under
 * the edit lock, and a successful restore is followed by steps that drop whatever still refers to
 * the replaced state.
 */
#include "processor/ShaperAudioProcessor.h"

#include "engine/NoGlideBit.h"
#include "state/StateTreeKeys.h"

namespace shaper
{

namespace
{
    using namespace statekeys;

    const juce::Identifier noGlideIdsKey{ "ids" };
    const juce::Identifier overhandStagesKey{ "stages" };
} // namespace

juce::ValueTree ShaperAudioProcessor::writeNoGlide() const
{
    juce::StringArray ids;
    for (int stage = 0; stage < numStages; ++stage)
    {
        const auto mask = stageModel.noGlideMask (stage);
        for (int index = 0; index < noGlideBitCount; ++index)
            if (hasNoGlideBit (mask, noGlideBitAt (index)))
                ids.add (stagePrefixString (stage) + noGlideSuffix (noGlideBitAt (index)));
    }
    if (ids.isEmpty())
        return {};
    juce::ValueTree tree (noGlideType);
    tree.setProperty (noGlideIdsKey, ids.joinIntoString (" "), nullptr);
    return tree;
}

void ShaperAudioProcessor::readNoGlide (const juce::ValueTree& tree)
{
    // Cleared first because the tokens below only switch marks on; marks set before the load would
    // otherwise survive it.
    for (int stage = 0; stage < numStages; ++stage)
        stageModel.setNoGlideMask (stage, 0);
    if (!tree.isValid())
        return;
    for (const auto& id : juce::StringArray::fromTokens (tree[noGlideIdsKey].toString(), " ", ""))
        stageModel.setNoGlide (id, true);
}

juce::ValueTree ShaperAudioProcessor::writeOverhand() const
{
    juce::StringArray stages;
    for (int stage = 0; stage < numStages; ++stage)
        if (stageModel.edits().stages[(size_t) stage].overSlopeManual)
            stages.add (stagePrefixString (stage));
    if (stages.isEmpty())
        return {};
    juce::ValueTree tree (overhandType);
    tree.setProperty (overhandStagesKey, stages.joinIntoString (" "), nullptr);
    return tree;
}

// An invalid tree leaves the token list empty, so the loop then clears the manual mark of every
// stage.
void ShaperAudioProcessor::readOverhand (const juce::ValueTree& tree)
{
    juce::StringArray tokens;
    if (tree.isValid())
        tokens = juce::StringArray::fromTokens (tree[overhandStagesKey].toString(), " ", "");
    for (int stage = 0; stage < numStages; ++stage)
    {
        auto& state = stageModel.edits().stages[(size_t) stage];
        // Compares whole tokens, so the prefix has to be spelled exactly as writeOverhand wrote
        // it.
        state.overSlopeManual = tokens.contains (stagePrefixString (stage));
        state.overSlopeFromCurve = false;
    }
}

void ShaperAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // Hosts ask from their own threads while an offline render may be writing the model inside
    // the render handshake; the lock waits for the block to finish.
    const EditLock lock (*this);
    codec.writeStateBlob (destData, true, true, false);
}

void ShaperAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const EditLock lock (*this);
    // The size is tested before the cast, which would turn a negative value into a huge one. If
    // the restore fails, pending host writes, flags and undo history stay as they are.
    if (sizeInBytes <= 0 || !codec.restoreHostState (data, (std::size_t) sizeInBytes))
        return;

    // What a tick queued for the host before the restore came from the state it replaces.
    hostWrites.supersede();
    // Flags alone are set here; the engine model is synchronised later by whoever takes them.
    changeFlags.set (ChangeFlag::modelSync, ChangeFlag::audioSync);
    history().undoManager().clearUndoHistory();
    history().recaptureBaseline();
    history().notifyStateRestored();
    qualityPresets.forgetApplied (processorParameters);
}

} // namespace shaper
