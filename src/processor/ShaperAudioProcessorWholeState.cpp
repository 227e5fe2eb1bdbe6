/*
 * Records edits that reach beyond the curves as single undo steps holding the complete serialized
 * state before and after. A WholeStateStep captures the state when it is made, the edit runs, and
 * push captures again and adds an action if the bytes differ. Steps may nest: the depth counter
 * leaves the recording to the outermost one and silences curve commits in the meantime. Afterwards
 * the curve baseline is taken anew, so the next curve commit does not include the whole-state
 * change. Presets and the factory reset go through the same path.
 */
#include "processor/ShaperAudioProcessor.h"

#include "params/ChangeOrigin.h"
#include "state/PresetFiles.h"
#include "state/RegularFile.h"
#include "state/StateUndoAction.h"

#include <limits>

namespace shaper
{

namespace
{

    int unitsOf (std::size_t beforeBytes, std::size_t afterBytes) noexcept
    {
        constexpr auto cap = (std::size_t) std::numeric_limits<int>::max() / 2;
        return (int) std::min (cap, beforeBytes + afterBytes);
    }
} // namespace

// The depth goes up before the capture, so curve commits are already held back while the earlier
// state is being read.
ShaperAudioProcessor::WholeStateStep::WholeStateStep (ShaperAudioProcessor& owner)
    : processor (owner)
{
    ++processor.wholeStateStepDepth;
    processor.stateCodec().captureWholeState (before);
}

// A step that was never pushed, as after a refused blob, ends here and leaves no history.
ShaperAudioProcessor::WholeStateStep::~WholeStateStep()
{
    if (active)
        end();
}

void ShaperAudioProcessor::WholeStateStep::end()
{
    active = false;
    // Objects waiting to be kept alive are dropped only with the outermost step; an inner one
    // leaves them for the step around it.
    if (--processor.wholeStateStepDepth == 0)
        processor.pendingKeepAlive.clear();
}

// Returns true only if an action was recorded. Either way the step is closed afterwards, and a
// second call does nothing.
bool ShaperAudioProcessor::WholeStateStep::push (const juce::String& name)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (!active)
        return false;

    // An enclosing step sees this one's change in its own after-state and records it there.
    if (processor.wholeStateStepDepth >= 2)
    {
        active = false;
        // The depth falls from 2 to 1 at the least, so the objects in pendingKeepAlive stay for
        // the enclosing step.
        --processor.wholeStateStepDepth;
        return false;
    }

    juce::MemoryBlock after;
    processor.stateCodec().captureWholeState (after);
    if (after == before)
    {
        end();
        return false;
    }

    // The action outlives this step object, so its lambdas hold the processor, a copy of the
    // callback and shared bytes, and nothing that belongs to the step.
    auto& owner = processor;
    const auto beforeBytes = std::make_shared<const juce::MemoryBlock> (std::move (before));
    const auto afterBytes = std::make_shared<const juce::MemoryBlock> (std::move (after));
    const auto callback = afterCallback;
    auto restore = [&owner, callback] (const juce::MemoryBlock& bytes)
    {
        // The newest curve step is no longer the one an amend could reach.
        owner.lastAfterState.reset();
        owner.restoreWholeState (bytes);
        if (callback)
            callback();
    };

    auto* action = new StateUndoAction ([restore, beforeBytes] { restore (*beforeBytes); },
                                        [restore, afterBytes] { restore (*afterBytes); },
                                        unitsOf (beforeBytes->getSize(), afterBytes->getSize()));
    action->keepAlive = std::move (owner.pendingKeepAlive);
    // Moving from a container does not promise to empty it; clearing keeps the next step from
    // inheriting these objects.
    owner.pendingKeepAlive.clear();

    // A coalesced run of curve commits must not extend its step across this one.
    owner.lastPushedSequence = action->getSequence();
    owner.lastAfterState.reset();

    owner.undoManager.beginNewTransaction (name);
    owner.undoManager.perform (action);

    active = false;
    // Lowered only after perform, so a curve commit made while the action is being added still
    // records nothing.
    --owner.wholeStateStepDepth;
    return true;
}

// The result is the edit's own answer, not whether a step was recorded: an edit that returns false
// after changing the state is still undoable. The edit lock is taken again by the baseline capture
// inside, so it has to allow nesting on one thread.
bool ShaperAudioProcessor::runWholeStateStep (const juce::String& name, const std::function<bool()>& edit)
{
    const EditLock lock (*this);
    const ChangeOrigin origin (ChangeOrigin::userEdit);

    WholeStateStep step (*this);
    const bool ok = edit ? edit() : false;
    if (step.push (name))
    {
        recaptureBaseline();
        notifyStateRestored();
    }
    return ok;
}

bool ShaperAudioProcessor::applyStateBlobUndoable (const void* bytes, std::size_t size, const juce::String& name,
                                                   int mode, const std::function<void()>& afterApply)
{
    const EditLock lock (*this);
    WholeStateStep step (*this);
    if (!codec.applyStateTree (bytes, size, mode, false, nullptr))
        return false;

    // Runs before push, so whatever it changes belongs to the after-state of the same step.
    if (afterApply)
        afterApply();
    changeFlags.set (ChangeFlag::modelSync, ChangeFlag::audioSync);
    step.push (name);
    // Done whatever push returned, since the blob has been applied even when no step was added.
    recaptureBaseline();
    notifyStateRestored();
    return true;
}

// Undo and redo of a whole-state step end up here. If the bytes are refused, the baseline stays
// and the editor is not told.
void ShaperAudioProcessor::restoreWholeState (const juce::MemoryBlock& bytes)
{
    const EditLock lock (*this);
    if (!codec.applyStateTree (bytes.getData(), bytes.getSize(), 0, false, nullptr))
        return;
    changeFlags.set (ChangeFlag::modelSync, ChangeFlag::audioSync);
    recaptureBaseline();
    notifyStateRestored();
}

bool ShaperAudioProcessor::loadPresetFile (const juce::File& file)
{
    const auto bytes = RegularFile::readWhole (file, presets::maxPresetFileBytes);
    if (!bytes.has_value() || bytes->isEmpty())
    {
        juce::Logger::writeToLog ("QUORVANEL preset: cannot read " + file.getFullPathName());
        return false;
    }

    if (applyStateBlobUndoable (bytes->getData(), bytes->getSize(), "Load preset " + file.getFileNameWithoutExtension(),
                                1, {}))
        return true;
    juce::Logger::writeToLog ("QUORVANEL preset: not a readable preset, nothing loaded -- " + file.getFullPathName());
    return false;
}

// The first call builds a temporary processor and serializes it; later calls return the same
// block, which lives as long as the process.
const juce::MemoryBlock& ShaperAudioProcessor::factoryDefaultState()
{
    // A function-local static is made once even when two threads ask first at the same time.
    static const juce::MemoryBlock state = []
    {
        // The type is over-aligned, so new allocates it as the creation function does.
        const auto fresh = std::make_unique<ShaperAudioProcessor>();
        juce::MemoryBlock bytes;
        fresh->getStateInformation (bytes);
        return bytes;
    }();
    return state;
}

bool ShaperAudioProcessor::resetToFactoryDefault()
{
    const auto& state = factoryDefaultState();
    return applyStateBlobUndoable (state.getData(), state.getSize(), "Initialize", 0, {});
}

void ShaperAudioProcessor::markChangedRoutingSends (const RoutingSendSnapshot& recorded)
{
    // Adds its bits to those still waiting, so changes marked earlier are not lost.
    routingChangeMask.fetch_or (recorded.changedSends (parameters));
}

void ShaperAudioProcessor::notifyStateRestored()
{
    // With no editor open there is nobody to tell; the editor reads the state when it opens.
    auto* editor = getActiveEditor();
    if (editor == nullptr)
        return;

    juce::Component::SafePointer<juce::AudioProcessorEditor> openEditor (editor);
    juce::MessageManager::callAsync (
        [this, openEditor]
        {
            // The editor may close before the message arrives, which empties the safe pointer. It
            // is tested first, so the processor's callback is reached only while that editor
            // exists.
            if (openEditor != nullptr && stateRestoredCallback)
                stateRestoredCallback();
        });
}

} // namespace shaper
