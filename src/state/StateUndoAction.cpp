/*
 * Wraps two callbacks as one undo step and numbers each step from a shared atomic counter.
 */
#include "state/StateUndoAction.h"

#include <atomic>

namespace shaper
{

namespace
{
    std::atomic<std::uint64_t> sequenceCounter{ 0 };
}

StateUndoAction::StateUndoAction (std::function<void()> undoFn, std::function<void()> redoFn, int sizeInUnits)
    : undoFunction (std::move (undoFn))
    , redoFunction (std::move (redoFn))
    , units (sizeInUnits)
    , sequence (sequenceCounter.fetch_add (1) + 1)
{
}

bool StateUndoAction::perform()
{
    // The first call only spends the flag, so perform, undo, perform runs nothing, undoFunction,
    // then redoFunction.
    if (skipNextPerform)
        skipNextPerform = false;
    else if (redoFunction)
        redoFunction();
    return true;
}

bool StateUndoAction::undo()
{
    if (undoFunction)
        undoFunction();
    return true;
}

} // namespace shaper
