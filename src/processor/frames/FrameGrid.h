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
    bank reads run on the audio thread only and allocate nothing. The hand-over points that ask
    which thread calls them: `frameGridTables`, `captureGhost` and `ghostTable` (on the audio
    thread they refuse whatever would allocate and count a miss), `refreshGridCell` (allocates a
    base table only off the audio thread), and `dropGhost`/`disposeCurve` (off the message thread a
    detached curve is parked, never freed). The frame banks' publication has a half per thread:
    `publishStageFrames` off the rendering thread, `publishStageFramesOffline` inside the offline
    engine step, which never creates a bank. `syncGridCells` also runs on the rendering thread in
    offline rendering, inside the engine step's handshake. */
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
    /** [any thread] The ghost's baked table, baked again when its revision moved (on the audio
        thread only when that cannot allocate; then the stale table); null without a ghost. */
    const CurveTable* ghostTable (int stage) noexcept;
    /** The ghost's revision as frame banks and the grid cache compare it (0 without a ghost). */
    std::int32_t ghostRevisionOf (int stage) const noexcept;
    bool bumpGhostRevision (int stage) noexcept;
    int ghostCellIndex (int stage) const noexcept;
    bool ghostPosition (int stage, float& x, float& y) const noexcept;
    bool hasGhost (int stage) const noexcept;
    float ghostWeight (int stage) const noexcept { return gridCellWeight (stage); }
    model::CurveModel* layerCurve (int stage, int layer) noexcept;
    /** [message thread; offline also the rendering thread] The per-tick grid and ghost upkeep. */
    void syncGridCells();
    /** One stage's part of syncGridCells; true when layer A was reset. */
    bool syncStageGrid (int stage);

    //==============================================================================
    // Frame grid, ghosts and kept wavetable sources (message thread inside the edit lock unless
    // noted; in offline rendering frameGridTables, captureGhost and capturePendingGhost also run on
    // the rendering thread, where they neither allocate nor free).

    void frameGesture (int stage, bool begin);
    void setFramePosition (int stage, float x, float y);
    void selectFrameCell (int stage, int cell);
    /** Points a stage's frame position at a frame cell inside one change gesture of its two
        position parameters. */
    void selectFrameCellAsGesture (int stage, int cell);
    /** [message thread; audio thread offline] The filled tables of the empty cells (null for set
        cells, and all null when nothing is filled). */
    void frameGridTables (model::CurveModel& curve, int stage, FrameTableRefs& out) noexcept;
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
    void captureGhost (int stage, int layer);
    void capturePendingGhost (int stage);
    void deleteGhost (int stage);
    void dropGhost (int stage);
    void disposeCurve (int stage, std::unique_ptr<model::CurveModel> curve);
    void disposeParkedCurves();
    /** [tick] The ghost step: parked curves disposed, pending captures resolved, ghosts of stages
        without saved frames dropped. */
    void serviceGhosts();
    juce::ValueTree writeGhost (int stage) const;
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
    void finishFrameEdit (int stage, int layer, const juce::String& stepName);
    void setGhostCurve (int stage, std::unique_ptr<model::CurveModel> curve);
    bool canParkCurve (int stage) const noexcept;
    bool onMessageThread() const noexcept;
    /** The frame bank publication of both halves; the caller says whether it is the rendering
        thread inside the offline engine step, where nothing may be allocated. */
    void publishFrames (int stage, bool onAudioThread);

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
