#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace shaper
{

// One step of the processor's undo history: a curve step or a whole-state step, each a pair of
// functions that restore the state before or after it. The step is recorded after its change was
// made, so the undo manager's first perform does nothing. Sequence numbers come from one counter
// for the whole process (the first action made has 1). Message thread.
class StateUndoAction : public juce::UndoableAction
{
public:
    StateUndoAction (std::function<void()> undoFunction, std::function<void()> redoFunction, int sizeInUnits);

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return units; }

    std::uint64_t getSequence() const noexcept { return sequence; }

    /** Shared objects the stored state refers to, kept alive with the step. */
    std::vector<std::shared_ptr<const void>> keepAlive;

private:
    std::function<void()> undoFunction;
    std::function<void()> redoFunction;
    int units = 0;
    bool skipNextPerform = true;
    std::uint64_t sequence = 0;
};

} // namespace shaper
