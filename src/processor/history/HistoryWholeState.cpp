/*
 * Records loads and larger operations as undo steps that hold the complete state bytes from before
 * and after. The functions here open a step inside the edit lock, let the edit or load run, then
 * push compares the two captures and hands both blocks to the undo manager. Undo and redo come
 * back through restoreWholeState, which applies one block and records nothing. Preset, grid bank
 * and default loads share applyStateBlobUndoable and differ in the mode number, the source of the
 * bytes and the step name.
 */
#include "processor/history/History.h"

#include "params/ChangeOrigin.h"
#include "processor/RoutingSendSnapshot.h"
#include "state/PresetFiles.h"
#include "state/RegularFile.h"
#include "state/Settings.h"
#include "state/StateUndoAction.h"

#include <algorithm>
#include <limits>

namespace shaper
{

namespace
{

    int unitsOf (std::size_t beforeBytes, std::size_t afterBytes) noexcept
    {
        // Half the int range keeps the cast below from overflowing: blocks of 3000 and 5000 bytes
        // cost 8000 units, while two of 1 GB each are charged 1073741823.
        constexpr auto cap = (std::size_t) std::numeric_limits<int>::max() / 2;
        return (int) std::min (cap, beforeBytes + afterBytes);
    }
} // namespace

History::WholeStateStep::WholeStateStep (History& owner)
    : history (owner)
{
    ++history.stepDepth;
    // The step must be constructed before the edit starts, because the bytes taken here are what
    // undo brings back.
    history.services.captureWholeState (before);
}

// Closes a step that was left without push, such as a refused load. push clears active itself, so
// the depth drops once per step.
History::WholeStateStep::~WholeStateStep()
{
    if (active)
        end();
}

void History::WholeStateStep::end()
{
    active = false;
    if (--history.stepDepth == 0)
        history.pendingKeepAlive.clear();
}

bool History::WholeStateStep::push (const juce::String& name)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (!active)
        return false;

    // An enclosing step sees this one's change in its own after-state and records it there.
    if (history.stepDepth >= 2)
    {
        // Going from depth 2 to 1 leaves the pending wavetable sources in place for the outer step
        // to take.
        active = false;
        --history.stepDepth;
        return false;
    }

    juce::MemoryBlock after;
    history.services.captureWholeState (after);
    if (after == before)
    {
        end();
        return false;
    }

    // The restore function outlives this step, so it holds the History itself and a copy of the
    // callback, not members of the step.
    auto& owner = history;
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
    // The recorded bytes name these sources only by reference, so the action holds them from here
    // on. The clear is needed because a moved-from vector has no guaranteed content.
    action->keepAlive = std::move (owner.pendingKeepAlive);
    owner.pendingKeepAlive.clear();

    // A coalesced run of curve commits must not extend its step across this one.
    owner.lastPushedSequence = action->getSequence();
    // With no after-state to write into, amendNewestCurveStep returns false instead of altering a
    // curve step that lies behind this one.
    owner.lastAfterState.reset();

    owner.manager.beginNewTransaction (name);
    owner.manager.perform (action);

    active = false;
    --owner.stepDepth;
    return true;
}

bool History::runWholeStateStep (const juce::String& name, const std::function<bool()>& edit)
{
    bool ok = false;
    services.withEditLock (
        [this, &name, &edit, &ok]
        {
            const ChangeOrigin origin (ChangeOrigin::userEdit);

            WholeStateStep step (*this);
            ok = edit ? edit() : false;
            // push runs even when edit returned false, so whatever the edit did change can still
            // be undone. Inside another step it returns false, and the baseline and notice are
            // left to the outer step's creator.
            if (step.push (name))
            {
                recaptureBaseline();
                notifyStateRestored();
            }
        });
    return ok;
}

bool History::applyStateBlobUndoable (const void* bytes, std::size_t size, const juce::String& name, int mode,
                                      const std::function<void()>& afterApply)
{
    bool applied = false;
    services.withEditLock (
        [&]
        {
            WholeStateStep step (*this);
            if (!services.applyStateTree (bytes, size, mode))
                return;

            // Runs before push, so that what it changes belongs to the after-state and redo brings
            // it back.
            if (afterApply)
                afterApply();
            services.markModelReplaced();
            step.push (name);
            // Needed even when push recorded nothing, as in a nested load, because the model was
            // replaced all the same.
            recaptureBaseline();
            notifyStateRestored();
            applied = true;
        });
    return applied;
}

void History::restoreWholeState (const juce::MemoryBlock& bytes)
{
    services.withEditLock (
        [this, &bytes]
        {
            if (!services.applyStateTree (bytes.getData(), bytes.getSize(), 0))
                return;
            services.markModelReplaced();
            // With the old baseline, the next curve commit would see the restored state as a
            // difference and record it as a new edit.
            recaptureBaseline();
            notifyStateRestored();
        });
}

bool History::loadPresetFile (const juce::File& file)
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

juce::File History::gridBankFolder()
{
    return settings::presetFolder().getChildFile ("Grids");
}

bool History::loadGridBankFile (const juce::File& file)
{
    const auto bytes = RegularFile::readWhole (file, presets::maxGridFileBytes);
    if (!bytes.has_value() || bytes->isEmpty())
        return false;

    // One whole-state step, so that undoing it brings back the cells the bank replaced.
    return applyStateBlobUndoable (bytes->getData(), bytes->getSize(),
                                   "Load grid " + file.getFileNameWithoutExtension(), 2, {});
}

bool History::resetToFactoryDefault()
{
    const auto& state = factoryDefaultState();
    return applyStateBlobUndoable (state.getData(), state.getSize(), "Initialize", 0, {});
}

void History::keepSourceAlive (const std::shared_ptr<const void>& source)
{
    if (source == nullptr)
        return;
    const bool listed = std::any_of (pendingKeepAlive.begin(), pendingKeepAlive.end(),
                                     [&source] (const auto& held) { return held.get() == source.get(); });
    if (!listed)
        pendingKeepAlive.push_back (source);
}

void History::markChangedRoutingSends (const RoutingSendSnapshot& recorded)
{
    services.noteMovedSends (recorded.changedSends (services.parameterTree()));
}

void History::notifyStateRestored()
{
    // With no editor open there is nobody to tell; the editor reads the state when it opens.
    auto* editor = services.activeEditor();
    if (editor == nullptr)
        return;

    // The call runs later from the message loop. The safe pointer turns null if the editor is
    // deleted in between, and the callback is tested then, not now.
    juce::Component::SafePointer<juce::AudioProcessorEditor> openEditor (editor);
    juce::MessageManager::callAsync (
        [this, openEditor]
        {
            if (openEditor != nullptr && stateRestored)
                stateRestored();
        });
}

} // namespace shaper
