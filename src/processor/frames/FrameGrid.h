#pragma once

#include "chain/FrameSet.h"
#include "curve/CurveModel.h"
#include "engine/StageId.h"
#include "parts/StageSource.h"
#include "parts/WavetableSource.h"
#include "processor/StageFrames.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace shaper
{

class ShaperAudioProcessor;

// What the frame grid asks of the rest of the instance beyond its public side: which thread is
// calling, whether rendering is offline, the publication guard, the finite reading of a parameter
// value, a stage's Curve Split amount and whether its frame position rests on a whole cell. The
// processor implements it.
class FrameGridServices
{
public:
    virtual ~FrameGridServices() = default;

    /** [any thread] The calling thread is the one rendering a block right now. */
    virtual bool onRenderingThread() const noexcept = 0;
    /** [any thread] The calling thread is the message thread, as the processor's thread roles tell it. */
    virtual bool onMessageThread() const noexcept = 0;
    /** [any thread] The host renders offline, or the last block was rendered offline. */
    virtual bool offlineRenderingSeen() const noexcept = 0;
    /** [any thread] Counts (and asserts on) a publication made outside the edit lock and the
        offline handshake. */
    virtual void checkPublicationGuarded() noexcept = 0;
    /** [any thread] The value at a parameter's address, `absent` for a null address, the
        parameter's default for a value that is not finite. */
    virtual float parameterValue (const std::atomic<float>* address, float absent) const noexcept = 0;
    /** [any thread] The stage's Curve Split ("chanInd") amount, 0-1. */
    virtual float stageChanInd (int stage) const noexcept = 0;
    /** [any thread] The stage's frame position rests on a whole cell of the grid. */
    virtual bool onWholeCell (int stage) const noexcept = 0;
};

/** The frame grid of every stage: the model operations on saved frames (save, save to a cell,
    delete, arrange, bounce), the frame position with its tick requests and the pending frame lists,
    the filled tables of the empty cells (`frameGridTables`, `fillFrameGrid`, one `FrameGridCache`
    per stage), the frame banks handed to the audio side, frame-grid playback and grid blending
    with the grid position, the ghosts, the kept wavetable sources and the wavetable cell edits.

    Owned by ShaperAudioProcessor, which makes it in its constructor and hands it out as frames().
    It reaches the rest of the processor (edit lock, parameters, stage records, curve publication
    and commits, undo steps, the morph flag) through the processor's public side (the reference it
    was made with) and what is not public through `FrameGridServices`.
    Message-thread functions run under the edit lock unless marked otherwise; the grid* steps and
    bank reads run on the audio thread only and allocate nothing. The grid refresh, the grid
    synchronisation, the ghost capture and drop, the frame-grid tables, the ghost table and the
    frame banks' publication have a half per side: the plain name on the message thread, the
    `...Offline` name on the rendering thread inside the offline engine step, where whatever would
    allocate is refused and counted as a miss and a detached curve is parked, never freed. Both
    halves share one body, told its side (`GridSide`) by the half it was entered through.
    `readGhosts` alone asks which thread calls it: a host may load a state on a thread of its own. */
class FrameGrid
{
public:
    FrameGrid (FrameGridServices& frameServices, ShaperAudioProcessor& owner) noexcept
        : services (frameServices)
        , processor (owner)
    {
    }
    FrameGrid (const FrameGrid&) = delete;
    FrameGrid& operator= (const FrameGrid&) = delete;

    /** Where a stage's frame morph was last rebuilt for; x below 0 means none. */
    struct FrameMorphKey
    {
        float x = -1.0f;
        float y = 0.0f;
        std::int32_t framesRevision = 0;
        std::int32_t ghostStamp = 0;
        float ghostX = 0.0f;
        float ghostY = 0.0f;
    };
    /** The filled tables of a stage's empty frame-grid cells, for one curve and frames revision.
        Its storage is allocated once, off the audio thread, and kept for the processor's life. */
    struct FrameGridCache
    {
        const model::CurveModel* curve = nullptr;
        std::int32_t framesRevision = 0;
        bool valid = false;
        std::unique_ptr<FrameSet> tables;
        std::array<bool, framesPerSet> filled{};
    };
    using Ghost = StageGhost;
    /** Where a frame-grid step runs, as the caller that entered it knows it. */
    enum class GridSide
    {
        /** The message thread (the tick and the edits): allocates what it needs and frees the
            curves it detaches. */
        message,
        /** The rendering thread inside the offline engine step: refuses whatever would allocate
            and parks the curves it detaches for the tick. */
        offline,
        /** A state load on a host's thread that is not the message thread: allocates, and parks
            the curves it detaches for the tick. */
        stateLoad
    };
    using FrameTableRefs = std::array<const CurveTable*, framesPerSet>;
    using PinnedSources = std::array<wt::SourcePtr, numStages>;
    static constexpr int retiredSlotsPerStage = 2;

    //==============================================================================
    // Frame banks: each stage's frame grid handed to the audio side through its bank exchange
    // (the exchange itself stays in the stage record's frames, beside the curve publication).

    /** [message thread] Publishes the stage's frame bank when its frame signature changed, making
        a bank for the back slot when it holds none. Out-of-range stages are ignored. */
    void publishStageFrames (int stage);

    /** [audio thread, inside the offline engine step] The same publication, which never creates a
        bank: a frame whose bake would allocate, or a back slot without a bank, counts a miss and
        leaves the signature unstored for the next publication. */
    void publishStageFramesOffline (int stage);

    /** [message thread] Allocates the frame storage needsFrameStorage asks for, under the edit lock. */
    void ensureFrameBanks();

    /** [message thread] Sets flag (never clears it) when a stage lacks storage that its next frame
        publication or frame-grid playback needs. */
    void needsFrameStorage (bool& flag) const;

    /** [message thread] The stage's frame-grid tables (empty cells filled from the saved frames), or
        null while the stage has none. */
    const FrameSet* frameGridTables (int stage) const noexcept;

    //==============================================================================
    // Frame-grid playback, grid blending and the grid position. A stage with several saved frames
    // (no ghost, no Curve Split, no morph blending) is in grid mode: its player A blends a set of
    // sixteen frame tables by position. Otherwise its saved frames are blended around the position
    // into layer A's base table, on the message side from the model and on the audio side from
    // the published bank. Message-thread members run under the edit lock (offline also on the
    // rendering thread inside the handshake); the grid* steps run on the audio thread only and
    // allocate nothing.

    /** Where a stage's frames were last blended for (x below 0: blend again). */
    FrameMorphKey& gridCache (int stage) noexcept { return frameMorphKeys[(size_t) stage]; }
    /** [message thread] The per-tick grid-mode decision and grid blend of every stage. */
    void refreshGridCells();
    /** [audio thread, inside the offline engine step] The same refresh, which allocates no base
        table, fills no missing cache and bakes the ghost only where that cannot allocate. */
    void refreshGridCellsOffline();
    /** [message thread] One stage's part of refreshGridCells; true when anything changed. */
    bool refreshGridCell (int stage);
    /** [message thread] After a restore or an undo step: the current positions become the cached
        ones, so that no blend runs until a position moves. */
    void syncGridPositions();
    /** [audio thread] The per-step grid upkeep. */
    void gridStep() noexcept;
    /** [audio thread] Bakes bank frames into the stage's frame set and hands it to player A; false
        when storage or a staging set was missing (nothing changed, the next step retries). */
    bool gridRebake (int stage, bool restart, float glide) noexcept;
    /** [audio thread] Writes the blend of the bank's frames at the position into audio model A's
        base table; false when there is nothing to blend or no storage to write into. */
    bool gridBlend (int stage) noexcept;
    /** [audio thread] The current bank has a saved frame; its nearest saved frame holding a curve
        (-1: none). */
    bool bankHasSavedFrames (int stage) const noexcept;
    int bankNearestSavedFrame (int stage) const noexcept;
    /** [audio thread] Layer A is one definite curve rather than a blend (from the current bank). */
    bool playsExactCurve (int stage) const noexcept;

    /** Column round (x) clamped to 0..3; a negative round (y) gives the column alone, otherwise
        min (round (y), 3) x 4 + column. */
    static int gridCellIndex (float x, float y) noexcept;
    /** The cell at the stage's grid position; -1 for a bad stage or absent grid parameters. */
    int stageCellIndex (int stage) const noexcept;
    /** The saved frame nearest the position (downward first); -1 when none. */
    int nearestSavedFrame (int stage) const noexcept;
    bool hasSavedFrames (int stage) const noexcept;
    /** [any thread] The stage's layer-A curve has a saved frame in use; false outside 0..11. */
    bool holdsSavedFrame (int stage) const noexcept;

    // The chain signature behind the editor's stale-frame warning (frames/FrameGridChainSignature.cpp;
    // message thread, under the edit lock): the 24 chain references of the stage layers, by identity.
    using ChainSignature = std::vector<chain::ChainPtr>;
    ChainSignature captureChainSignature() const;
    /** 24 entries, each the current chain of its stage layer (the same object). */
    bool chainSignatureUnchanged (const ChainSignature& signature) const;
    /** The in-use saved frames built on a signature chain whose arrangement has since changed
        (0 for a signature without 24 entries). */
    int countStaleFrames (const ChainSignature& signature) const;
    /** [message thread] The ghost's baked table, baked again when its revision moved; null without
        a ghost. */
    const CurveTable* ghostTable (int stage) noexcept;
    /** [audio thread, inside the offline engine step] The same, baked again only when that cannot
        allocate (else the stale table, counting a ghost miss). */
    const CurveTable* ghostTableOffline (int stage) noexcept;
    /** The ghost's revision as frame banks and the grid cache compare it (0 without a ghost). */
    std::int32_t ghostRevisionOf (int stage) const noexcept;
    bool bumpGhostRevision (int stage) noexcept;
    int ghostCellIndex (int stage) const noexcept;
    bool ghostPosition (int stage, float& x, float& y) const noexcept;
    bool hasGhost (int stage) const noexcept;
    float ghostWeight (int stage) const noexcept { return gridCellWeight (stage); }
    model::CurveModel* layerCurve (int stage, int layer) noexcept;
    /** [message thread] The per-tick grid and ghost upkeep. */
    void syncGridCells();
    /** [audio thread, inside the offline engine step] The same upkeep, whose ghost captures and
        drops neither allocate nor free. */
    void syncGridCellsOffline();

    //==============================================================================
    // Frame grid, ghosts and kept wavetable sources (message thread inside the edit lock unless
    // noted; the ...Offline halves run on the rendering thread inside the offline engine step,
    // where they neither allocate nor free).

    void frameGesture (int stage, bool begin);
    void setFramePosition (int stage, float x, float y);
    void selectFrameCell (int stage, int cell);
    /** Points a stage's frame position at a frame cell inside one change gesture of its two
        position parameters. */
    void selectFrameCellAsGesture (int stage, int cell);
    /** [message thread] The filled tables of the empty cells (null for set cells, and all null
        when nothing is filled). */
    void frameGridTables (model::CurveModel& curve, int stage, FrameTableRefs& out) noexcept;
    /** [audio thread, inside the offline engine step] The same tables, all null (counting a
        frame-grid miss) while a saved frame is unbaked or the stage has no cache storage yet. */
    void frameGridTablesOffline (model::CurveModel& curve, int stage, FrameTableRefs& out) noexcept;
    /** A grid cell's table: a table, or a saved frame's 4102 values in table order. */
    struct CellSource
    {
        const CurveTable* table = nullptr;
        const float* values = nullptr;
    };
    /** Cell 4 row + column: the ghost's table (the identity when it has none) on the ghost's cell,
        else the saved frame's table, else the filled table, else the identity. */
    static CellSource frameCellSource (model::CurveModel& curve, int row, int column, int ghostCell,
                                       const CurveTable* ghostTable, const CurveTable& identity,
                                       const FrameTableRefs& filled) noexcept;
    /** Fills every empty cell from the set ones by relaxation, fading toward the identity outside
        their bounding box. */
    static void fillFrameGrid (const std::array<bool, framesPerSet>& set,
                               const std::array<const float*, framesPerSet>& saved, const CurveTable& identity,
                               FrameSet& storage, std::array<bool, framesPerSet>& filled) noexcept;
    bool saveFrame (int stage);
    bool saveFrameToCell (int stage, int cell);
    void deleteFrame (int stage, int cell);
    bool arrangeGrid (int stage, int from, int to);
    bool bounceCurve (int stage, int layer);
    /** [any thread] Asks the tick to move the stage's frame position (the latest request wins). */
    void requestFramePosition (int stage, float x, float y) noexcept;
    /** [tick] Serves the frame position requests. */
    void applyFramePositionRequests();
    /** Hands the tick a frame list for the stage's layer A, taken while that layer has none. */
    void queuePendingFrames (int stage, std::vector<model::CurveFrame> frameList);
    /** [tick; offline the rendering thread's model work, under the edit lock] Moves each queued
        frame list into its stage's layer A while that layer has none. */
    void takePendingFrames (bool offline);

    void captureGhostIfChanged (int stage, int layer);
    /** [message thread] Captures layer A's edit as the stage's ghost, taking a new curve when no
        spare one is kept. */
    void captureGhost (int stage, int layer);
    /** [audio thread, inside the offline engine step] The same capture, which takes only the
        spare curve (without one it counts a ghost miss) and frees nothing. */
    void captureGhostOffline (int stage, int layer);
    void deleteGhost (int stage);
    /** [message thread] Drops the stage's ghost and frees its curve. */
    void dropGhost (int stage);
    /** [audio thread, inside the offline engine step] Drops the stage's ghost, parking its curve
        for the tick; without a free slot the ghost stays (counting a dispose miss). */
    void dropGhostOffline (int stage);
    /** [tick] Frees the curves parked off the message thread. */
    void disposeParkedCurves();
    /** [tick] The ghost step: parked curves disposed, pending captures resolved, ghosts of stages
        without saved frames dropped. */
    void serviceGhosts();
    juce::ValueTree writeGhost (int stage) const;
    /** [message thread, or a host's thread loading a state; under the edit lock] Replaces every
        ghost by the state's; asks which thread calls it, since it may free replaced curves only on
        the message thread. */
    void readGhosts (const juce::ValueTree& state);
    void clearStageFrames (int stage, int layer);
    /** With a ghost, the product over both axes of max (0, 1 - |position - ghost position|). */
    float gridCellWeight (int stage) const noexcept;
    const Ghost& ghostOf (int stage) const noexcept;

    void readWavetableSources (const juce::ValueTree& state, const PinnedSources* pinned);
    /** The frames' part of a state tree, appended to root: each stage's ghost, then (withSources)
        each stage's kept wavetable source, named by fingerprint only when byReference. */
    void writeFrameState (juce::ValueTree& root, bool withSources, bool byReference) const;
    const wt::StageSource& stageSource (int stage) const noexcept { return stageSources[(size_t) stage]; }
    wt::StageSource& stageSource (int stage) noexcept { return stageSources[(size_t) stage]; }

    //==============================================================================
    // Wavetable cell operations.

    /** [message thread] Marks the stage's layer A dirty, publishes the curves, refreshes the grid
        cells and, for a non-empty name, commits one undo step. */
    void finishWavetableCellEdit (int stage, const juce::String& stepName);

    std::array<FrameMorphKey, numStages> frameMorphKeys{};
    /** Detached curves waiting for the tick to destroy them on the message thread. */
    std::array<std::array<std::unique_ptr<model::CurveModel>, retiredSlotsPerStage>, numStages> retiredCurves;
    /** Told (curve, stage) just before a detached curve is destroyed; may be empty. */
    std::function<void (model::CurveModel*, int)> curveRetired;
    /** [any thread] Audio-thread allocations refused, and the frame-grid, ghost and dispose misses. */
    std::atomic<int> refusedAllocations{ 0 };
    std::atomic<int> frameGridMisses{ 0 };
    std::atomic<int> ghostMisses{ 0 };
    std::atomic<int> disposeMisses{ 0 };
    /** [any thread] Raised whenever a ghost is captured, dropped or loaded. */
    std::atomic<int> ghostRevision{ 0 };

private:
    struct FramePositionRequest
    {
        std::atomic<bool> pending{ false };
        std::atomic<float> x{ 0.0f };
        std::atomic<float> y{ 0.0f };
    };

    /** Frame and ghost helpers: the grid position, a parameter write told to its listeners, the
        bounce of a live curve, and the shared tail of the frame operations. */
    bool gridPosition (int stage, float& x, float& row) const noexcept;
    void writeFrameParameter (int stage, const char* name, float plainValue);
    void moveFramePositionTo (int stage, int cell);
    void bounceLiveCurve (model::CurveModel& curve, const CurveTable& table);
    /** Stores the live curve as a frame (appended for a cell below 0) and bounces it, the pads'
        and TAME's values kept live; false when the frame could not be stored. */
    bool storeLiveCurve (model::CurveModel& curve, int cell);
    /** The live curve back to its default shape, the pads' and TAME's values kept live. */
    void resetShapeKeepingPads (model::CurveModel& curve);
    void finishFrameEdit (int stage, int layer, const juce::String& stepName);
    void setGhostCurve (int stage, std::unique_ptr<model::CurveModel> curve);
    bool canParkCurve (int stage) const noexcept;

    // The shared bodies of the message-thread and offline halves, each run on the thread its
    // `side` names: the half it was entered through tells it (the ghost drop also the state load).

    /** [the thread side names] The frame bank publication of both halves. */
    void publishFrames (int stage, GridSide side);
    /** [the thread side names] The grid refresh of both halves. */
    void refreshGridCells (GridSide side);
    /** [the thread side names] One stage's part of refreshGridCells; true when anything changed. */
    bool refreshGridCell (int stage, GridSide side);
    /** [the thread side names] The grid and ghost upkeep of both halves. */
    void syncGridCells (GridSide side);
    /** [the thread side names] One stage's part of syncGridCells; true when layer A was reset. */
    bool syncStageGrid (int stage, GridSide side);
    /** [the thread side names] The frame-grid tables of both halves. */
    void frameGridTables (model::CurveModel& curve, int stage, FrameTableRefs& out, GridSide side) noexcept;
    /** [the thread side names] The ghost table of both halves. */
    const CurveTable* ghostTable (int stage, GridSide side) noexcept;
    /** [the thread side names] The ghost capture of both halves. */
    void captureGhost (int stage, int layer, GridSide side);
    /** [the thread side names] Captures the ghost the stage asked for once its position rests on
        the cell it was asked at. */
    void capturePendingGhost (int stage, GridSide side);
    /** [the thread side names] The ghost drop of both halves and of the state load. */
    void dropGhost (int stage, GridSide side);
    /** [the thread side names] Frees a detached curve on the message side; elsewhere parks it in a
        retired slot or as the spare frame-morph curve. */
    void disposeCurve (int stage, std::unique_ptr<model::CurveModel> curve, GridSide side);
    /** [any thread] What a side may do: allocate (all but the offline engine step), free a
        detached curve (the message thread only). */
    static bool mayAllocate (GridSide side) noexcept { return side != GridSide::offline; }
    static bool mayFree (GridSide side) noexcept { return side == GridSide::message; }

    FrameGridServices& services;
    ShaperAudioProcessor& processor;
    std::array<FrameGridCache, numStages> frameGridCaches;
    std::array<wt::StageSource, numStages> stageSources;
    std::array<FramePositionRequest, numStages> framePositionRequests;
    std::array<std::vector<model::CurveFrame>, numStages> pendingFrameLists;
    std::array<std::atomic<bool>, numStages> pendingFramesFlags{};
    std::atomic<bool> anyPendingFrames{ false };

    friend class GridTopology;         // the stage swap exchanges the kept sources
    friend class ShaperAudioProcessor; // the undo snapshot reads the kept sources
};

} // namespace shaper
