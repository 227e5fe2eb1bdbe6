#pragma once

#include "state/CurveSnapshot.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace shaper
{

class RoutingSendSnapshot;

// What the history asks of the rest of the instance: the edit lock, the model parts a curve
// snapshot carries, the state codec's whole-state bytes and the open editor. The processor
// implements it; every function runs on the message thread.
class HistoryServices
{
public:
    virtual ~HistoryServices() = default;

    /** Runs work inside the instance's edit lock (a nested hold is fine). */
    virtual void withEditLock (const std::function<void()>& work) = 0;

    /** Appends the snapshot's model children to tree (curves as the lanes settle them, EQ nodes,
        ghosts, wavetable headers, pad routings, per-stage lists); sources receive the stages' kept
        wavetable sources. */
    virtual void writeSnapshotModel (juce::ValueTree& tree, decltype (CurveSnapshot::sources)& sources) = 0;
    /** Writes a snapshot tree's model children back (the cell mask and parameters already set),
        with the pools of poolsState (a tree holding the "SLOTPOOLS" child) and the snapshot's
        sources, and publishes the curves. */
    virtual void readSnapshotModel (const juce::ValueTree& tree, const juce::ValueTree& poolsState,
                                    const decltype (CurveSnapshot::sources)& sources) = 0;
    /** The created cells, one bit per stage. */
    virtual std::uint32_t createdCellMask() const = 0;
    /** Creates and deletes cells to match mask and asks for a model synchronisation. */
    virtual void applyCellMask (std::uint32_t mask) = 0;
    /** The "SLOTPOOLS" part of the state. */
    virtual juce::ValueTree writeSlotPools() = 0;
    virtual juce::AudioProcessorValueTreeState& parameterTree() = 0;

    /** The state codec's whole-state bytes (sources by reference). */
    virtual void captureWholeState (juce::MemoryBlock& out) = 0;
    /** The state codec's load in a mode of applyStateTree; false, with nothing changed, for
        refused bytes. */
    virtual bool applyStateTree (const void* bytes, std::size_t size, int mode) = 0;
    /** Asks both sides for a model synchronisation after a load. */
    virtual void markModelReplaced() = 0;

    /** The editor open right now, or null. */
    virtual juce::AudioProcessorEditor* activeEditor() = 0;
    /** ORs sends that stage operations moved into the instance's routing change mask. */
    virtual void noteMovedSends (std::uint64_t sendBits) = 0;
};

// The undo history of an instance: the undo manager, the curve baseline with its snapshots, the
// curve steps (plain and coalesced), the whole-state steps that loads and larger operations record,
// preset-file and grid-bank loads, the factory default and the state-restored notice. Owned by
// ShaperAudioProcessor (one per instance, made with it) and reached as `history()`. Message thread
// only: hosts call getState and setState there too, and the steps' restores run there; no function
// here asks which thread it is on.
class History
{
public:
    explicit History (HistoryServices& services);

    History (const History&) = delete;
    History& operator= (const History&) = delete;

    juce::UndoManager& undoManager() noexcept { return manager; }
    const juce::UndoManager& undoManager() const noexcept { return manager; }

    //==============================================================================
    // Curve steps.

    /** Fills the snapshot from the live model (under the edit lock). */
    void captureCurveSnapshot (CurveSnapshot& snapshot);
    /** The capture itself, for the constructor, where no lock is needed and its release's
        republication must not run yet. */
    void captureCurveSnapshotUnlocked (CurveSnapshot& snapshot);
    /** Writes a snapshot back; false, with nothing changed, when its bytes hold no snapshot tree. */
    bool applyCurveSnapshot (const CurveSnapshot& snapshot);
    /** The baseline becomes the live state. */
    void recaptureBaseline();
    /** The same without the edit lock, for the processor's constructor. */
    void recaptureBaselineUnlocked();
    /** A baseline was captured (the processor's constructor captures the first). */
    bool hasBaseline() const noexcept { return baselineValid; }
    const CurveSnapshot& baseline() const noexcept { return undoBaseline; }
    /** Records one step named name when the editable state differs from the baseline. */
    void commitUndoTransaction (const juce::String& name);
    /** The same, but a commit with the previous commit's key within 450 ms extends its step. */
    void commitUndoTransactionCoalesced (const juce::String& name, int key);
    /** Writes the live state into the newest curve step's after-state and the baseline, so that the
        step also holds a change made on its behalf; false when no step may be amended. */
    bool amendNewestCurveStep();
    bool undo();
    bool redo();
    /** The coalescing clock in milliseconds; empty for the framework's counter. Tests replace it. */
    void setUndoClock (std::function<std::uint32_t()> clock) { undoClock = std::move (clock); }

    //==============================================================================
    // Whole-state steps: loads and larger operations recorded as one step that restores the
    // whole state bytes (inside the edit lock).

    // One open whole-state step: it keeps the bytes from before its operation and, when pushed,
    // records one step if the state changed. Steps nest; only the outermost one records.
    class WholeStateStep
    {
    public:
        explicit WholeStateStep (History& owner);
        ~WholeStateStep();

        /** Records the step named name when the state changed; true when one was recorded. The
            creator then recaptures the curve baseline and sends the state-restored notice. */
        bool push (const juce::String& name);

        /** Called after every undo and redo of the recorded step; may stay empty. */
        std::function<void()> afterCallback;

        WholeStateStep (const WholeStateStep&) = delete;
        WholeStateStep& operator= (const WholeStateStep&) = delete;

    private:
        void end();

        History& history;
        juce::MemoryBlock before;
        bool active = true;
    };

    /** How many whole-state steps are open. */
    int wholeStateStepDepth() const noexcept { return stepDepth; }
    /** Runs edit as one whole-state step named name; returns the edit's result. */
    bool runWholeStateStep (const juce::String& name, const std::function<bool()>& edit);
    /** Loads state bytes in a mode of applyStateTree as one step; afterApply (may be empty) runs
        once the bytes are applied. False, with nothing changed or recorded, for refused bytes. */
    bool applyStateBlobUndoable (const void* bytes, std::size_t size, const juce::String& name, int mode,
                                 const std::function<void()>& afterApply);
    /** Replaces the whole state by whole-state bytes without recording a step. */
    void restoreWholeState (const juce::MemoryBlock& bytes);
    /** Loads a preset file (cells kept) as the step "Load preset <name>"; false, with nothing
        changed, for a file that is absent, no regular file, empty, too large or unreadable. */
    bool loadPresetFile (const juce::File& file);
    /** The "Grids" folder inside the preset folder, where grid banks are kept. */
    static juce::File gridBankFolder();
    /** Loads a grid bank (its cells with it), keeping the current pad routings, as the step
        "Load grid <name>"; false, with nothing changed, for a file that cannot be read, is empty or
        holds no readable state. */
    bool loadGridBankFile (const juce::File& file);
    /** The state bytes of a freshly made processor, made once per process (any thread). */
    static const juce::MemoryBlock& factoryDefaultState();
    /** Loads the factory default state as the step "Initialize". */
    bool resetToFactoryDefault();

    /** Keeps a wavetable source the bytes of an open whole-state step name until a step takes it
        (once per source). */
    void keepSourceAlive (const std::shared_ptr<const void>& source);
    /** How many sources wait for a step to take them. */
    std::size_t keptSourceCount() const noexcept { return pendingKeepAlive.size(); }

    /** ORs the sends that differ from those recorded into the instance's routing change mask. */
    void markChangedRoutingSends (const RoutingSendSnapshot& recorded);

    //==============================================================================
    // The state-restored notice.

    /** Tells the open editor, on the message thread, that the state was replaced: the callback
        runs once per call, when the editor still exists then. */
    void notifyStateRestored();
    /** The open editor's handler of the notice; the editor sets it and clears it (empty). */
    void setStateRestoredCallback (std::function<void()> callback) { stateRestored = std::move (callback); }
    bool hasStateRestoredCallback() const noexcept { return (bool) stateRestored; }

private:
    struct CoalescingRecord
    {
        int key = 0;
        std::uint32_t time = 0;
        std::uint64_t sequence = 0; // 0: empty
        std::shared_ptr<CurveSnapshot> after;
    };

    /** The parameters a curve snapshot holds, in its order (made on first need). */
    const std::vector<std::pair<juce::String, juce::RangedAudioParameter*>>& snapshotParameters();

    HistoryServices& services;
    std::vector<std::pair<juce::String, juce::RangedAudioParameter*>> trackedParameters;
    juce::UndoManager manager;
    CurveSnapshot undoBaseline;
    bool baselineValid = false;
    std::shared_ptr<CurveSnapshot> lastAfterState;
    std::uint64_t lastPushedSequence = 0;
    CoalescingRecord coalescing;
    std::function<std::uint32_t()> undoClock;
    int stepDepth = 0;
    /** Wavetable sources the bytes of open whole-state steps name, kept until a step takes them. */
    std::vector<std::shared_ptr<const void>> pendingKeepAlive;
    std::function<void()> stateRestored;
};

} // namespace shaper
