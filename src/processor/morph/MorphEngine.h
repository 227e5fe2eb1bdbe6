#pragma once

#include "curve/CurveModel.h"
#include "engine/StageId.h"
#include "params/ParamIds.h"
#include "processor/MorphCellSnapshot.h"
#include "state/MorphBlendState.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace shaper
{

class ShaperAudioProcessor;

// What the morph cells ask of the rest of the instance beyond its public side: the publication
// guard, which thread is rendering and whether offline, the cells' preparation for an audio-side
// blend, and what the blend writes outside the engine (the morph cache's holds, the change flags,
// the EQ dirty flag and engines, the moved sends). The processor implements it.
class MorphServices
{
public:
    virtual ~MorphServices() = default;

    /** [any thread] Counts (and asserts on) a publication made outside the edit lock and the
        offline handshake. */
    virtual void checkPublicationGuarded() noexcept = 0;
    /** [any thread] No block renders right now. */
    virtual bool renderingIdle() const noexcept = 0;
    /** [any thread] The calling thread is the one rendering a block right now; for checks only:
        every call the two threads share is told its side by its caller. */
    virtual bool onRenderingThread() const noexcept = 0;
    /** [message thread, under the edit lock] While audio blocks flow and two or more cells are
        filled, prepares the changed cells and bakes every filled cell, so that the audio side,
        which can blend only prepared and baked cells, finds them ready. */
    virtual void prepareCellsForAudioBlend() = 0;
    /** [any thread] The host renders offline (its non-realtime flag). */
    virtual bool renderingOffline() const noexcept = 0;
    /** [the blend's claim holder] Holds a morph-class parameter (by its index in the flat list) at
        the blended plain value, or lets the hold go; atomics only. */
    virtual void holdMorphedValue (int index, float plainValue) noexcept = 0;
    virtual void releaseMorphedValue (int index) noexcept = 0;
    /** [any thread] A blended value moved: both sides' engine model synchronisation must run. */
    virtual void requestModelAndAudioSync() noexcept = 0;
    /** [any thread] A channel-angle or EQ-node value moved: the stage EQs are to be updated. */
    virtual void markEqDirty() noexcept = 0;
    /** [audio thread] The side's EQ engine is wanted: asked for through the engine request mask,
        which the tick serves. */
    virtual void requestStageEqEngine (int side) noexcept = 0;
    /** [any thread] Routing sends the blend moved (bits of routing-send positions): they jump to
        their new values in the next block. */
    virtual void noteMovedSends (std::uint64_t sendBits) noexcept = 0;
    /** [any thread] Stages the blend made present that open a fresh column: their mix fades in
        from silence in the next block (bit per stage). */
    virtual void fadeInStages (std::uint32_t stageBits) noexcept = 0;
    /** [any thread] The blend moved a column's band count: the column's splits crossfade. */
    virtual void requestBandFade (int column) noexcept = 0;
};

// The morph cells of an instance and their blend: the sixteen cells' states, table sets and
// prepared values, the snapshots that carry them across with their exchange, the table sets retired
// until no block can read them, the cells' bookkeeping (selection, gesture, generation), the blend
// rows with the override marks, the blend of the parameters, the EQ nodes and (offline) the curve
// tables at the morph position, the flush of blended values into the host parameters, and the
// morph step, which bakes the cells into table sets and plays their blend on the stage curves. Owned by
// ShaperAudioProcessor (one per instance, made with it, configured with its parameters) and reached
// as `morph()`. Message thread under the edit lock (or the rendering thread inside the offline
// handshake, which never allocates here), except where marked: the audio side reads the exchange's
// front slot, writes `morphSeenSequence` and runs `applyMorphBlend` at its engine steps.
// The hand-over point between the threads is `applyMorphBlend`: the tick and the engine step both
// call it and one atomic claim (`morph::BlendState::tryClaim`) lets only one of them blend at a
// time; the caller names its side (`MorphEngine::Side`), and the audio-thread call leaves what needs
// the message thread (stage presence, EQ claims, host parameters) to `flushMorphedParameters`.
// The engine also runs the cell operations (store, fill from bytes or files, clear, swap, read back)
// and the morph position with its gestures. The blend, the step and the cell operations reach the
// parameters, state tree, stage records, stage model, EQ-node model, frame grid and curve publication
// through the processor's public side (the reference it was made with) and everything else
// through `MorphServices`.
class MorphEngine
{
public:
    MorphEngine (MorphServices& services, ShaperAudioProcessor& processor) noexcept;

    MorphEngine (const MorphEngine&) = delete;
    MorphEngine& operator= (const MorphEngine&) = delete;

    /** The side a call that both threads reach runs on, as its caller names it (never read from
        the calling thread): the message thread (the tick, the gestures, the cell operations) or the
        audio thread (its engine step; for the morph step and its helpers that is the offline
        engine step's model work, which must neither allocate nor free). */
    enum class Side
    {
        messageThread,
        audioThread
    };

    /** The cells as far as their publication needs them, with the snapshot exchange. */
    MorphCells& cells() noexcept { return cellSet; }
    const MorphCells& cells() const noexcept { return cellSet; }

    /** [message thread] Publishes the morph-cell snapshot when the cell set changed; frees retired
        table sets that no block can read any more. */
    void publishMorphCells();

    /** [message thread] Moves a cell's table set to the retired list, stamped with the sequence of
        the last published snapshot. */
    void retireCellTables (int cell);

    /** The newest published cell set, as the morph tick blends it; null before the first. */
    const MorphCellSnapshot* newestMorphCellSet() const noexcept { return newestSet; }

    struct Bookkeeping
    {
        bool cellsChanged = false;
        std::uint64_t cellGeneration = 0;
        /** The cell whose whole state an exact hit applied last, the cell with the largest
            weight, and the cell whose node lanes and op values were pushed last (-1: none). */
        int exactCell = -1;
        int nearestCell = -1;
        int lanePushedCell = -1;
        bool gestureActive = false;
        int storedBlendCount = -1;
        std::uint32_t selectionAppliedCount = 0;
    };
    /** [message thread] The cells' selection, gesture and change bookkeeping. */
    Bookkeeping& bookkeeping() noexcept { return book; }
    const Bookkeeping& bookkeeping() const noexcept { return book; }

    //==============================================================================
    // The cell operations and the morph position (MorphEngineCells.cpp). Message thread; cell
    // storage changes run under the edit lock.

    /** [message thread] The cells' state blobs and filled flags (the cell operations and a load
        fill them). */
    struct CellBlobs
    {
        std::array<juce::MemoryBlock, morphCellCount> bytes;
        std::array<bool, morphCellCount> filled{};
    };
    CellBlobs& cellBlobs() noexcept { return morphCellBlobs; }
    const CellBlobs& cellBlobs() const noexcept { return morphCellBlobs; }

    /** [message thread] Stores the current state (no cells, editor preferences, pools or sources)
        into a cell 0-15. */
    bool storeMorphCell (int cell);
    /** [message thread] Fills a cell from state bytes; false, with nothing changed, unless they hold
        a "ZEMRA" tree whose parameter block is accepted. The bytes' own "MORPH" child is dropped. */
    bool setMorphCellFromBytes (int cell, const void* bytes, std::size_t size);
    /** [message thread] The same from a regular file under the preset read cap. */
    bool loadMorphCellFromFile (int cell, const juce::File& file);
    void clearMorphCell (int cell);
    void clearAllMorphCells();
    /** [message thread] Swaps two different cells; a position resting on one moves to the other. */
    bool swapMorphCells (int a, int b);
    int countMorphCells() const noexcept;
    /** [message thread] Drops everything built from the cells: blend rows and curve sets. */
    void invalidateMorphCells();
    /** [message thread] The cell's state tree and its "PARAMS" child; false (both cleared) for an
        empty cell or one that no longer reads as a "ZEMRA" tree. */
    bool readMorphCell (int cell, juce::ValueTree& outState, juce::ValueTree& outParams) const;
    /** The first "CURVE" child with the stage (absent: -1) and layer (absent "second": A). */
    static juce::ValueTree findStageCurveTree (const juce::ValueTree& state, int stageId, int layer);
    /** Resets the curve and loads a cell's stage layer into it, with the cell's symmetry amounts. */
    void loadCellCurve (const juce::ValueTree& state, const juce::ValueTree& params, int stageKey, int stage, int layer,
                        model::CurveModel& curve) const;
    /** A parameter's plain value as a cell's parameter tree stores it, else its default; 0 for an
        identifier the processor lacks. */
    float cellParamValue (const juce::ValueTree& params, const juce::String& parameterId) const;

    /** [message thread] The position in grid coordinates (column, row from the top), clamped 0-3. */
    void setMorphPosition (float x, float y);
    juce::Point<float> morphPosition() const;
    /** [message thread] Starts (true) or ends a morph gesture; the end applies the selected cell. */
    void setMorphActive (bool on);
    /** [message thread] Moves the position onto a cell as one gesture. */
    void selectMorphCell (int cell);
    /** [message thread] Applies the selected cell's per-stage values once. */
    void applySelectedCell();
    /** [message thread] Clears the paused flag and republishes the set without it. */
    void resumeMorph();

    //==============================================================================
    // The cells' part of the state tree (MorphEngineState.cpp), written and read by the state code.

    /** The "MORPH" tree of the filled, non-empty cells in index order; invalid when none is. */
    juce::ValueTree writeMorphTree() const;
    /** [message thread, under the edit lock] The cells from a "MORPH" tree; an invalid tree empties
        them. A cell whose bytes or filled state change marks the cells changed by a load. */
    void readStateMorphCells (const juce::ValueTree& morphTree);

    //==============================================================================
    // Set-up

    /** [message thread] Sizes the rows and blend state and attaches the override listener. */
    void configureMorph();
    void releaseMorph();

    //==============================================================================
    // The blend rows and cell presence

    /** [message thread, under the edit lock] Rebuilds the blend rows, presence masks, band counts
        and the routing of stages that cells lack from the stored cells. */
    void prepareMorphCells();
    /** [message thread, under the edit lock] prepareMorphCells when the cells are marked changed
        (a load's change first drops everything built from them). */
    void prepareChangedMorphCells();
    bool morphCellsMarkedChanged() const noexcept;
    /** [any thread] The morph weights over the processor's own filled cells. */
    int cellWeights (float x, float y, std::array<int, 4>& cells, std::array<float, 4>& weights) const noexcept;
    /** The stage is present in the cell, or a band row of its column there. */
    bool stageActiveInCell (int cell, int stage) const noexcept;

    /** The blend row of each morphable parameter, by identifier. */
    const std::map<juce::String, int>& rowById() const noexcept { return morphRowById; }

    //==============================================================================
    // The blend

    /** [audio thread at each engine step, or message thread from the morph tick; the caller names
        its side] Blends the set at the current position; the curve tables only on the audio
        thread while offline. A caller that finds the blend claimed by the other skips its turn and
        gets false. */
    bool applyMorphBlend (const MorphCellSnapshot* set, Side side) noexcept;
    /** [message thread] Pushes blended values whose counter moved into the host parameters. */
    void flushMorphedParameters();

    /** The blend's state (claim, rows, hand-over, the test hook inside the claim). */
    morph::BlendState& blendState() noexcept { return morphBlend; }
    const morph::BlendState& blendState() const noexcept { return morphBlend; }

    /** The curve-table blend's results, table 2s + l (null until a morph cell first has baked
        tables), and which of them changed since taken. */
    StageCurveTables& curveTables() noexcept { return morphCurveTables; }
    std::array<std::atomic<std::uint8_t>, stageCurveTableCount>& curveChanged() noexcept { return morphCurveChanged; }

    //==============================================================================
    // User overrides of morphable parameters

    /** [any thread] The user changed some morphable parameter by hand while morphing. */
    bool overridesPresent() const noexcept { return morphOverridesPresent.load(); }
    /** [message thread] Calls visit with every parameter the user changed by hand. */
    template <typename Visit>
    void forEachOverriddenParameter (Visit&& visit) const
    {
        for (std::size_t index = 0; index < morphParameters.size(); ++index)
            if (morphParameters[index] != nullptr && morphOverrideMarks[index].load() != 0)
                visit (*morphParameters[index]);
    }
    void clearMorphOverrideMarks() noexcept;

    //==============================================================================
    // EQ nodes in morph cells: each prepared cell's flat EQ-node tables travel in the cell set
    // (cellFloats: 5472 values, cellBytes: 24 has-nodes bytes); the blend writes the live banks.

    /** [message thread, under the edit lock] Reads every filled cell's EQ nodes into its prepared
        tables and clears the edit marks. */
    void prepareMorphCellEqNodes();
    /** [the morph blend's claim holder, on the side its caller names] Blends the EQ nodes of the
        count cells into the live banks; on the audio thread without allocation (claims re-sent by
        the next message-thread flush). */
    void blendEqNodes (const MorphCellSnapshot& set, const int* cells, const float* weights, int count, bool force,
                       Side side) noexcept;
    /** [message thread] Re-sends the EQ claims of stages the audio-side blend changed. */
    void flushMorphedEqClaims();

    //==============================================================================
    // The morph step (MorphEngineStep.cpp): every filled cell has a baked table set (24 tables,
    // stage 2s + layer), the cells in use a curve set; while blending, each stage curve is a
    // neutral line whose base table is the weighted sum of the cells' tables. Message thread under
    // the edit lock, or the rendering thread inside the offline handshake, which bakes only in
    // place and never allocates or frees. The step's two entries name their thread and hand their
    // side down to the helpers both threads reach (`selectActiveCells`, `blendCellTables`); the
    // other callers of those (the pads' gesture end, the benches) are on the message thread.
    using CellCurveSet = std::array<std::unique_ptr<model::CurveModel>, stageCurveTableCount>;
    /** [message thread] The tick's step, with force (an exact hit applies the cell's whole state):
        it prepares and bakes the changed cells, blends the parameters itself while no audio runs,
        and flushes the morphed parameters. */
    void morphStep (bool force);
    /** [audio thread, inside the offline engine step] The step without force, which parses and
        bakes nothing: it waits while a cell is marked changed or lacks its table set. */
    void morphStepOffline();
    /** Ends morph blending once fewer than two cells are filled, restoring the saved symmetry. */
    void leaveMorphIfEmpty();
    /** [message thread] Builds a cell's table set; bakeAllMorphCells for every filled cell without. */
    void bakeMorphCell (int cell);
    void bakeAllMorphCells();
    /** [message thread, or audio thread inside the offline engine step; the caller names its side]
        The first four cells get curve sets; the others give theirs up (parked while offline). The
        audio thread builds and frees no curve set: it takes a parked one or leaves the cell
        without, and parks a set only where no older one is parked. */
    void selectActiveCells (const int* cells, int count, Side side);
    /** [message thread, or audio thread inside the offline engine step; the caller names its side]
        Blends the cells' tables into morphTables and applies them; false when the inputs match the
        last blend. */
    bool blendCellTables (const int* cells, const float* weights, int count, Side side);
    /** [message thread] Builds what offline rendering needs before it starts: tables and spare
        curve sets. */
    void prepareMorphCellsOffline();
    /** [message thread] Back to realtime: the spare curve sets are freed and the offline
        preparation is to be done again. */
    void releaseOfflineCurveSets() noexcept;
    /** A cell's table pair for a stage (layer A, then B), baking the cell first; null for none. */
    const CurveTable* cellTablesFor (int cell, int stage);
    /** [audio thread] Hands the audio-side curve-table blend of a stage to its players: each
        changed layer's table becomes the audio curve's base table and a pending rebake. */
    void republishStageBlend (int stage, float glideA, float glideB) noexcept;

    /** [any thread] The stage curves are the morph's neutral lines. */
    bool morphBlendingActive() const noexcept { return morphBlending.load(); }
    /** [any thread] Morph blending is active and its blend workspace holds a blend of the cells:
        the blend owns the stages' base tables. */
    bool morphBlendLive() const noexcept { return morphBlending.load() && blendHeld.load (std::memory_order_acquire); }
    /** [message thread] Sets the flag alone (a load clears it: the loaded curves are the stages'
        own again; tests raise it to stand for a running blend). */
    void setMorphBlending (bool on) noexcept { morphBlending.store (on); }
    /** The message side's blended tables (2s + layer). */
    const StageCurveTables& morphTables() const noexcept { return blendedTables; }
    /** The cell the last table blend rested on alone, -1 when it blended several or none. */
    int restingTableCell() const noexcept { return blendCache.count == 1 ? blendCache.cells[0] : -1; }
    /** [message thread] A load starts the next table blend afresh. */
    void forgetTableBlend() noexcept;

    /** [message thread] The cell's curve set while it is in use; null otherwise. */
    const CellCurveSet* cellCurveSet (int cell) const noexcept;
    /** [message thread] Frees the cell's curve set and spare (its bytes changed). */
    void dropCellCurveSets (int cell) noexcept;
    /** [message thread] Frees every cell's curve sets and the offline preparation; a running table
        blend of the cells that are gone is republished by the next morph step. */
    void dropAllCellCurveSets() noexcept;
    /** [message thread] Whether the offline preparation ran, and whether a cell has a parked
        offline curve set; for tests. */
    bool isOfflinePrepared() const noexcept { return offlinePrepared.load(); }
    bool hasSpareCellSet (int cell) const noexcept
    {
        return cell >= 0 && cell < morphCellCount && spareCellModels[(size_t) cell] != nullptr;
    }

    /** [message thread] A load changed some cell's bytes or filled state: the next preparation
        drops everything built from the cells first. */
    void noteCellsChangedByLoad() noexcept { morphCellsChangedByLoad = true; }
    /** [any thread] The morph step is blending the parameters on the message thread right now; the
        engine step leaves its own blend out meanwhile. */
    bool messageBlendBusy() const noexcept { return msgBlendBusy.load() != 0; }

private:
    // The cell operations' own steps.
    /** The selected cell becomes the one with the largest weight at the position (-1 for none). */
    void selectLargestWeightCell();
    /** [message thread] The curves of a cell stored while the morph is engaged: resting untouched
        on one cell, that cell's prepared curves; otherwise each layer a fresh curve over its live
        bake, the stages' symmetry and collapse amounts 0. */
    void rewriteEngagedCellCurves (juce::ValueTree& tree);
    /** True when the blend rests on exactly one cell (given back in `cell`) and every live layer
        still bakes to exactly the table the blend gave it. */
    bool restsOnOneUnchangedCell (int& cell);

    /** [message thread, under the edit lock] The routing part of prepareMorphCells. */
    void prepareMissingStageRouting();
    // The blend's steps, run by the claim holder.
    void blendMorphRows (const MorphCellSnapshot& set, int n, const std::array<int, 4>& cells,
                         const std::array<float, 4>& weights) noexcept;
    void showMorphStages (std::uint32_t newStages, Side side) noexcept;
    void blendMorphCurveTables (const MorphCellSnapshot& set, int n, const std::array<int, 4>& cells,
                                const std::array<float, 4>& weights) noexcept;
    // The morph step's own steps.
    /** The step of both halves, on the side the entry names (the audio thread: inside the
        offline engine step). */
    void runMorphStep (bool force, Side side);
    /** [message thread] Bakes the cell's curve set into a fresh table set, handed over unless it
        matches the published one (the audio side may still read that). */
    void rebakeCellFromModels (int cell);
    /** [message thread] Makes the curve-table blend's 24 result tables when they do not exist yet. */
    void ensureCurveBlendTables();
    /** [audio thread, inside the offline engine step] Bakes the cell's curve set into its table
        set in place (the rendering thread is the only reader while offline), skipping a curve
        whose bake could allocate. */
    void rebakeCellInPlace (int cell);
    /** [message thread] The cell's 24 curves, loaded and preallocated; null when it does not parse. */
    std::unique_ptr<CellCurveSet> buildCellModels (int cell);
    /** [the side blendCellTables names] Turns the stage curves into neutral lines over
        morphTables (entering blending first); the audio thread assigns the base tables in place. */
    void applyMorphTables (Side side);

    /** Marks user changes of morphable parameters (any thread: atomics only). */
    struct OverrideListener : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int parameterIndex, float) override;
        void parameterGestureChanged (int, bool) override {}
        MorphEngine* owner = nullptr;
    };

    MorphServices& services;
    ShaperAudioProcessor& processor;
    MorphCells cellSet;
    Bookkeeping book;
    CellBlobs morphCellBlobs;
    /** The snapshot published last (message thread; the exchange never hands it back to be
        refilled before the next publication). */
    const MorphCellSnapshot* newestSet = nullptr;

    morph::BlendState morphBlend;
    /** The blend workspace holds a blend (morphBlend.active, for readers without the claim). */
    std::atomic<bool> blendHeld{ false };
    /** Per parameter of the flat list: its morph row (-1 for none); per row its parameter. */
    std::vector<int> morphRowOfParameter;
    std::vector<MorphParamItem> morphRowTemplate;
    /** Set by the listener when the user (not the system) changes a morphable parameter. */
    std::unique_ptr<std::atomic<std::uint8_t>[]> morphOverrideMarks;
    std::atomic<bool> morphOverridesPresent{ false };
    /** Stages an audio-thread blend made present, turned on by the next message-thread pass. */
    std::atomic<std::uint32_t> morphPresenceRequests{ 0 };
    StageCurveTables morphCurveTables;
    std::array<std::atomic<std::uint8_t>, stageCurveTableCount> morphCurveChanged{};
    /** The routing-send parameters in the routing-send snapshot's order (null when absent). */
    std::array<juce::RangedAudioParameter*, numSends> routingSendParameters{};
    /** Per parameter of the flat list, its ranged form (null for others). */
    std::vector<juce::RangedAudioParameter*> morphParameters;
    std::map<juce::String, int> morphRowById;
    OverrideListener morphOverrideListener;
    /** Stages whose EQ claims an audio-side blend left to re-send (bit per stage). */
    std::atomic<std::uint32_t> eqClaimResendMask{ 0 };

    // The morph step's state.
    struct MorphTableCache
    {
        int count = -1;
        std::array<int, 4> cells{};
        std::array<float, 4> weights{};
        bool blended = false;
    };
    std::array<std::unique_ptr<CellCurveSet>, morphCellCount> cellModels;
    /** Curve sets parked while offline, for cells the pad may reach without the rendering thread
        building one. */
    std::array<std::unique_ptr<CellCurveSet>, morphCellCount> spareCellModels;
    std::atomic<bool> offlinePrepared{ false };
    std::atomic<bool> morphBlending{ false };
    bool morphReapply = false;
    MorphTableCache blendCache;
    /** The message side's blended tables (morphTables) and the symmetry saved on entering
        blending: symW and qcColl of layer A, then of layer B. */
    StageCurveTables blendedTables;
    std::array<std::array<float, 4>, numStages> savedSymmetry{};
    /** Some load changed a morph cell's bytes or filled state since the cells were prepared. */
    bool morphCellsChangedByLoad = false;
    /** Raised by the morph step around its own message-thread blend. */
    std::atomic<std::uint8_t> msgBlendBusy{ 0 };
    /** Set while a cell swap moves the position after its cell, so the morph step leaves the
        selection to the swap. */
    bool movingMorph = false;
};

} // namespace shaper
