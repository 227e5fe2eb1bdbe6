#pragma once

#include "chain/CurveTable.h"
#include "curve/BakeScratch.h"
#include "params/SlotPool.h"
#include "processor/ChangeFlags.h"
#include "processor/CurveEditState.h"
#include "processor/RelaxedValue.h"
#include "processor/StageRecord.h"
#include "processor/SyncScratch.h"
#include "processor/TimedFrame.h"
#include "processor/bridge/ReleaseRing.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace shaper
{

// What the curve bridge asks of the rest of the instance: the rendering-thread mark, the stage
// parameters its rebakes read, the switches read at construction or restore, the model work an
// engine step runs, the edit lock and frames a publication needs, what the take-over asks of the
// morph cells, frame grid, live curves, lanes, pads and motion replay, and what the engine model
// synchronisation's steps ask of the curve edits, lanes, pads, symmetry glide and motion replay.
// The processor implements it.
class CurveBridgeServices
{
public:
    /** The motion slots a stage side replays (at most this many nodes settle at once). */
    static constexpr int motionSlots = 8;

    virtual ~CurveBridgeServices() = default;

    /** [audio thread] Marks the calling thread as the one rendering unless it already is; true when
        it marked it (the caller then clears the mark with `forgetRenderingThread`). */
    virtual bool markRenderingThread() noexcept = 0;
    /** [audio thread] Clears the mark `markRenderingThread` made. */
    virtual void forgetRenderingThread() noexcept = 0;
    /** [audio thread] The stage's channel-independence amount, 0..1 (0 for a non-finite value). */
    virtual float stageChanInd (int stage) const noexcept = 0;
    /** [audio thread] The stage's layer B is heard this block. */
    virtual bool layerBInUse (int stage) const noexcept = 0;
    /** [audio thread] The tick-grid switch read at construction: glides end on the step grid. */
    virtual bool tickGridOn() const noexcept = 0;
    /** [message thread; nothing on the rendering thread] Takes the edit lock (re-entrant) for a
        publication; true when it took it, and `releaseEditLock` then lets go of it. */
    virtual bool takeEditLock() = 0;
    /** [message thread] Lets go of the lock `takeEditLock` took; the outermost release runs the
        post-edit refresh. */
    virtual void releaseEditLock() = 0;
    /** [any thread] The calling thread renders: a publication made there (offline, inside the
        engine step) goes straight to the audio side. */
    virtual bool onRenderingThread() const noexcept = 0;
    /** [message thread, under the edit lock] Publishes the stage's frame bank for its take-over. */
    virtual void publishStageFrames (int stage) = 0;
    /** [audio thread] The take-over's first step, once per block: the morph cells' exchange. */
    virtual void takeOverMorphCells() noexcept = 0;
    /** [audio thread] The morph blend plays this block. */
    virtual bool morphBlendingActive() const noexcept = 0;
    /** [audio thread] The morph blend plays and holds a blend: it owns the stages' base tables. */
    virtual bool morphBlendLive() const noexcept = 0;
    /** [audio thread] The audio side took over a published curve: a pending live bake of a changed
        chain runs forced. */
    virtual void flushLiveBakeOnChainChange (int stage, int layer, const model::CurveModel& copy) noexcept = 0;
    /** [audio thread] Blends the stage's frame bank into its layer A; true when it changed it. */
    virtual bool gridBlend (int stage) noexcept = 0;
    /** [audio thread] Bakes a grid-mode stage's frames again, with this glide. */
    virtual void gridRebake (int stage, bool rebuild, float glideSeconds) noexcept = 0;
    /** [audio thread] The uids of the stage layer's nodes (or, with segments, segments) that lanes
        of the node (segment) pool drive; the count. */
    virtual int laneDrivenUids (int stage, int layer, const model::CurveModel& curve, bool segments,
                                std::array<std::uint32_t, pool::maxSlots>& uids) const noexcept = 0;
    /** [audio thread] Marks, per op slot of the curve, the op controls that pad or pool lanes carry. */
    virtual void
    markLaneBoundControls (int stage, int layer, const model::CurveModel& curve,
                           std::array<std::uint32_t, model::CurveModel::maxOpSlots>& masks) const noexcept = 0;
    /** [audio thread] Keeps in target what the motion replay moves of audioModel; receives the
        uids of the nodes whose motion settled; their count. */
    virtual int keepMotionNodes (int stage, int layer, const model::CurveModel& audioModel, model::CurveModel& target,
                                 std::array<std::uint32_t, motionSlots>& settled) noexcept = 0;
    /** [audio thread, offline] The tick's model work, inside the rendering side of the edit handshake. */
    virtual void runOfflineModelStep() = 0;
    /** [audio thread] The engine step's own work: grid rebuild marks, the morph blend, the audio
        side's model sync and the grid step. */
    virtual void runEngineStepAudioWork() noexcept = 0;

    // The engine model synchronisation's steps. Each half asks these on its own thread (the model
    // side on the message thread, offline on the rendering thread; the audio side on the audio
    // thread), with its mode (0 full, 1 model side, 2 audio side) where the answer depends on it.

    /** The per-processor and per-stage bookkeeping of the curve edits both halves share. */
    virtual CurveEditState& curveEdits() noexcept = 0;
    /** [any thread] Some stage's Curve Split is on. */
    virtual bool layersSplit() const noexcept = 0;
    /** [any thread] The stage's Curve Split amount is above 0. */
    virtual bool curveSplitOn (int stage) const noexcept = 0;
    /** [any thread] The stage's symmetry warp is below 100 %: the right half mirrors the left. */
    virtual bool symmetryBelowFull (int stage) const noexcept = 0;
    /** [any thread] The smoothing time the lanes, live controls and symmetry glide with, in seconds. */
    virtual float syncSmoothSeconds() const noexcept = 0;
    /** [any thread] The crossfade time of a glide-hinted rebake, in seconds. */
    virtual float syncFadeSeconds() const noexcept = 0;
    /** The stage's "node" lanes applied to the side's curves; true when something moved. */
    virtual bool syncStageNodeLanes (int stage, int mode, bool mayEdit, std::uint32_t& changeMask) = 0;
    /** The stage's "seg" lanes applied to the side's curves; true when something moved. */
    virtual bool syncStageSegmentLanes (int stage, int mode, std::uint32_t& changeMask) = 0;
    /** [any thread] Lanes reach the stage's layer A on this side. */
    virtual bool shouldApplyLanes (int stage, bool engineSide) const noexcept = 0;
    /** The pad lanes' poll for the stage; moved says a pad lane moved. */
    virtual bool pollLaneValues (int stage, bool layerAWritable, bool& moved, int mode) noexcept = 0;
    /** Glides the stage layer's live controls into the curve's op slots. */
    virtual bool applyLiveControls (int stage, int layer, model::CurveModel& curve, float factor,
                                    bool& steppedChange) noexcept = 0;
    /** Glides the side's symmetry warp and collapse of the stage toward their parameters. */
    virtual bool glideStageSymmetry (int stage, int mode, float factor, bool& stillGliding) = 0;
    /** [model side] The curve an edit of the stage layer changes (layer A's ghost while it has one). */
    virtual model::CurveModel& curveForEdit (int stage, int layer) = 0;
    /** [model side] The nodes of the stage layer that a hand move holds, with where each glides; the count. */
    virtual int heldNodePins (int stage, int layer, const model::CurveModel& curve,
                              std::array<model::GlideTarget, motionSlots>& pins) noexcept = 0;
    /** [audio side] The stage layer's live controls take the values its new curve carries. */
    virtual void seedLiveControls (int stage, int layer, const model::CurveModel& curve) noexcept = 0;
    /** [any thread] Asks for a synchronisation pass (the model side's or the audio side's). */
    virtual void requestSync (ChangeFlag flag) noexcept = 0;
};

// The curve bridge: the one part of an instance that sees both threads. It holds the curve
// publication and its take-over, the audio clock with its engine steps (one per 1/90 s of rendered
// audio), the audio side's rebakes of changed stage curves into timed frames and their dispatch to
// the players in due order, the bake scratch and mix tables, the asymmetry summary, and the
// release ring, which carries what the audio side replaces back to the message thread, and the
// engine model synchronisation's audio half with the steps both halves share and the hand-back
// of the audio side's split layers and mirrored halves to the model side.
// Owned by ShaperAudioProcessor (one per instance, made with it; its storage is made once by
// `createStorage` during construction) and reached as `curveBridge()`. Each member function says
// the one thread it runs on; the audio thread's functions also run on the message thread while no
// block renders (construction and the audio-side resets), which stands in for it there. The clock
// figures are relaxed atomics, so tests and the editor may read them from any thread. Nothing
// the audio thread runs here allocates, frees, takes a lock or waits.
class CurveBridge
{
public:
    static constexpr int maxStepsPerBlock = 4096;
    static constexpr float stepsPerSecond = 90.0f;

    CurveBridge (CurveBridgeServices& services, StageArea& stages) noexcept;

    CurveBridge (const CurveBridge&) = delete;
    CurveBridge& operator= (const CurveBridge&) = delete;

    /** [message thread, construction] Makes the sync scratch, the bake scratch, the mix tables and
        the timed frames; the audio side never grows them. */
    void createStorage();
    /** [message thread, construction and prepare] The rate the clock counts at. */
    void setClockRate (double sampleRate) noexcept { clockRate.store (sampleRate); }

    //==============================================================================
    // Audio clock and engine steps.

    /** [audio thread] Takes over published snapshots, runs the engine steps that n samples cross
        (at most 4096; the rest carries to the next call), the budgeted rebakes and the dispatch of
        due frames. Does nothing while the clock rate is not positive. */
    void advanceAudioClock (int numSamples, bool offline) noexcept;

    /** [audio thread] The mode changed: rebakes what is pending, hands every pending frame over at
        once and restarts the clock at 0. */
    void resetAudioClock() noexcept;

    //==============================================================================
    // Curve publication: each stage's curves cross to the audio side as records through the
    // stage's record exchange; replaced chain references come back through the release ring.

    /** [message thread; offline the rendering thread: the hand-over point] Under the edit lock,
        publishes every stage whose curves changed with a crossfade of glideSeconds (-1 for none):
        on the message thread through `publishToAudio`, on the rendering thread (offline, inside
        the engine step) through `applyCurvesOffline`. Bumps the curves revision; always true. */
    bool publishCurves (float glideSeconds);
    /** [message thread, under the edit lock] The message half of publishCurves: drains the release
        ring, publishes every stage's frames and curves and the asymmetry summary. */
    void publishToAudio (float glideSeconds);
    /** [audio thread, offline, inside the engine step] The audio half of publishCurves: applies
        every stage's model straight to the audio side; a refused stage sets the publish retry. */
    void applyCurvesOffline (float glideSeconds) noexcept;
    /** [message thread, under the edit lock] The per-stage step of publishCurves. */
    void publishStageCurves (int stage, float glideSeconds);
    /** [any thread] The slide-read switch: the audio side's rebakes give their frames the
        curve's breakpoints. */
    bool slideReadEnabled() const noexcept { return slideRead; }
    /** [message thread] Set at construction and by a state restore. */
    void setSlideRead (bool on) noexcept { slideRead = on; }
    /** [message thread] Sets both dirty flags of every stage, before a full republication. */
    void markAllStagesDirty() noexcept;
    /** [message thread] After a routing change: marks both layers of a stage 0-11 dirty, hands
        them the smoothing time as their glide when it is at least 30 ms, and publishes with it. */
    void glideStageCurves (int stage);
    /** [message thread] Hands both layers of a stage 0-11 a glide of that many seconds (ignored
        below 30 ms): stores it and bumps each layer's glide counter. */
    void setStageGlideTime (int stage, float seconds);
    /** [message thread] Publishes every stage with a reset mark: the next take-over copies the
        models outright and rebuilds both tables. For reseeding while blocks may render. */
    void publishAudioReset();
    /** [message thread, while no block renders] Reseeds the audio side of every stage from the model. */
    void resetAudioStages();
    /** [any thread] Bumped by every publishCurves; the editor polls it to redraw curves. */
    int getCurvesRevision() const noexcept { return curvesRevision.load(); }
    /** [any thread] A publication made on the rendering thread could not be applied to every stage. */
    bool isPublishRetryPending() const noexcept { return publishRetry.load() != 0; }
    /** [message thread] Takes the publish retry: true when publishCurves must run again. */
    bool takePublishRetry() noexcept { return publishRetry.exchange (0) != 0; }

    //==============================================================================
    // Take-over: once per block, at the start of the clock, the audio side takes what the message
    // thread published (morph cells, frame banks, stage curve records), merges each record into
    // its own curves and hands the players new tables. Replaced references go to the release ring.

    /** [audio thread] Takes over the published morph cells, frame banks and stage curve records. */
    void takeOverSnapshots() noexcept;
    /** [audio thread] Applies a taken stage record to the stage's audio side. */
    void applyStageRecord (int stage, StageCurveRecord& taken) noexcept;
    /** [audio thread; offline publication] Applies a stage's model straight to the audio side;
        clears allApplied when it had to refuse the stage. */
    void applyStageOnAudioThread (int stage, float glideSeconds, bool& allApplied, bool keepSym) noexcept;
    /** [audio thread] Merges a source curve into a scratch curve; true when replaced outright. */
    bool mergeIntoScratch (int stage, int layer, const model::CurveModel& source, model::CurveModel& target,
                           bool keepSym, float symW, float qcColl) noexcept;
    /** [audio thread] Bakes the layer's table from the stage's audio models (layer B blends by the
        stage's channel independence). */
    void bakeLayerTable (int stage, int layer, CurveTable& target) noexcept;
    /** [message thread] A stage record was published; the next take-over looks at the exchanges. */
    void noteStageCurvesPublished() noexcept { stageCurvesPending.store (1); }
    /** [audio thread] The glide the grid's rebakes of this engine step use (-1 for none). */
    float getGridGlide() const noexcept { return gridGlide; }
    void setGridGlide (float glideSeconds) noexcept { gridGlide = glideSeconds; }
    /** [audio thread] The grid's frames all bake again in this engine step. */
    bool isGridGlidePending() const noexcept { return gridGlidePending != 0; }
    void setGridGlidePending (bool pending) noexcept { gridGlidePending = pending ? 1 : 0; }

    //==============================================================================
    // Engine model synchronisation: the stage curves follow the lanes, pads, live controls,
    // symmetry and glides. The model side's half (the processor's `syncModelSide`) works on the
    // model's curves, the audio side's half (`syncAudioSide`, from the engine step) on the audio
    // side's copies; both run the same curve steps. What the audio side's copies start on their
    // own (a seeded layer B, a mirrored half) goes back to the model side through each stage's
    // result record.

    static constexpr int fullSyncMode = 0;
    static constexpr int modelSyncMode = 1;
    static constexpr int audioSyncMode = 2;

    /** What a pass of the curve steps did; glide is the crossfade its rebakes or publication use. */
    struct CurveSyncResult
    {
        bool changed = false;
        bool nodeMoving = false;
        bool stillGliding = false;
        bool padLanesMoved = false;
        float smoothSeconds = 0.0f;
        float glide = -1.0f;
    };

    /** [message thread; offline the rendering thread, in the engine step's model work] The curve
        steps on the model's curves (mode 0 full or 1): lanes, pad lanes, symmetry glide, live
        controls and node glides. changedBefore carries what the half changed before them. */
    CurveSyncResult syncModelCurves (int mode, bool split, float timeStepSeconds, float glideHintSeconds, bool mayEdit,
                                     bool pinHeldNodes, bool changedBefore);
    /** [audio thread] The audio half: splits and mirrors the audio side's copies and hands them
        back, runs the curve steps on the copies and schedules the rebakes; true when it changed one. */
    bool syncAudioSide (float timeStepSeconds, float glideHintSeconds) noexcept;
    /** [audio thread] Seeds layer B of a newly split stage from layer A and mirrors the right half
        below full symmetry on the audio side's copies; the result bits it marked for hand-back. */
    std::uint8_t prepareAudioSplit() noexcept;
    /** [audio thread] Copies the marked stages' audio models into their result records for the
        model side; stops while the release ring lacks room. */
    void handBackAudioResults() noexcept;
    /** [message thread] The model side adopts the results the audio side handed back, giving layer
        B layer A's frames at once; true when it adopted one. */
    bool adoptAudioResults();
    /** [rendering thread, offline model work] adoptAudioResults on the rendering thread: replaced
        references go to the release ring and layer B's frames wait for the tick's copy. */
    bool adoptAudioResultsOffline();
    /** [pure; either thread] A layer still at its start: no stored base table, the plain identity
        line and no audio-rate algorithm. Only such a layer takes another's curve. */
    static bool isUntouched (const model::CurveModel& curve) noexcept;

    //==============================================================================
    // Rebakes and timed frames.

    /** [audio thread] Bakes the stage's pending layers into timed frames due at the step time. */
    void rebakeStage (int stage) noexcept;
    /** [audio thread] rebakeStage for every stage with a pending layer, in StageId order. */
    void rebakePendingStages() noexcept;
    /** [audio thread] Rebakes as many pending stages as spread them over the blocks before they are due. */
    void rebakeWithinBudget (int numSamples) noexcept;
    /** [audio thread] A frame of the stage layer to fill; the fourth forces the earliest out. */
    TimedFrame& claimTimedFrame (int stage, int layer) noexcept;
    /** [audio thread] Stamps a filled frame and marks it waiting. */
    void finishTimedFrame (TimedFrame& frame, double dueTime, float glideSeconds, bool asymmetric) noexcept;
    /** [audio thread] Drops every waiting frame of the stage layer. */
    void cancelTimedFrames (int stage, int layer) noexcept;
    /** [audio thread] Hands the frames due by clock time x (every one when flushing) to the players
        in due order; stops when a player has no free staging table. */
    void dispatchTimedFrames (double clockTime, bool flush) noexcept;
    /** [audio thread] Turns the stage's rebake requests into scheduled rebakes with these glides. */
    void scheduleStageRebake (int stage, float glideA, float glideB) noexcept;
    /** [audio thread] scheduleStageRebake for every stage, both layers with this glide. */
    void scheduleAllRebakes (float glideSeconds) noexcept;
    /** [audio thread] Bakes the stage's two audio-side layers into the mix tables and blends them
        into target with weight w on layer B. */
    void bakeMixed (int stage, float w, CurveTable& target) noexcept;
    /** [audio thread] Hands the players their published tables for the block: layer A always,
        layer B with its fade when in use, else settled at once. */
    void takeOverPlayerTables() noexcept;

    /** [audio thread] Whether any stage's players now play a table that is not point-symmetric. */
    void updateAnyStageAsymmetric() noexcept;
    /** [message thread, under the edit lock] The publication's own summary of the model's
        asymmetric layers, which the audio side's next update replaces. */
    void publishAnyStageAsymmetric (bool any) noexcept { anyStageAsymmetric.store (any); }

    //==============================================================================
    // The release ring: what the audio side replaces goes back to the message thread to be freed.

    /** [audio thread] Hands the references back for the message thread to release; nothing when
        both are empty. False (the references stay with the caller) when the ring is full. */
    bool handBack (model::CurveModel::HandBack& references) noexcept { return ring.push (references); }
    /** [audio thread] Whether a stage update must wait for a drain (57 or more entries wait). */
    bool releaseRingUnderPressure() const noexcept { return ring.underPressure(); }
    /** [audio thread] Entries handed back and not yet released. */
    int releaseRingWaiting() const noexcept { return ring.waiting(); }
    /** [message thread] Releases what the audio side handed back. */
    void drainReleaseRing() { ring.drain(); }

    /** [pure; either thread] Some i in 0..1024 has |t[i] + t[2048 - i]| above 0.005. */
    static bool isAsymmetric (const CurveTable& table) noexcept;
    /** [pure; either thread] target = (1 - w) a + w b over all points; no jump records, not the identity. */
    static void blendTables (const CurveTable& a, const CurveTable& b, float w, CurveTable& target) noexcept;

    //==============================================================================
    // Storage the audio side's other bakes share (audio thread, after `createStorage`).

    /** [audio thread] The take-over's merge target and the current step's due time; null before
        `createStorage`. */
    SyncScratch* syncScratch() noexcept { return sync.get(); }
    /** [audio thread] The scratch every audio-side bake uses; null before `createStorage`. */
    model::BakeScratch* bakeScratch() noexcept { return audioBakeScratch.get(); }
    /** [audio thread] The first of the two mix tables, free between bakes. */
    CurveTable& mixTable() noexcept { return (*mixTables)[0]; }

    //==============================================================================
    // Figures for tests, meters and the editor (any thread: relaxed atomics).

    double getClockTotal() const noexcept { return clockTotal; }
    double getClockAccumulator() const noexcept { return clockAccumulator; }
    double getStepTime() const noexcept { return stepTime; }
    double getStepLength() const noexcept { return stepLength; }
    float getStepSeconds() const noexcept { return stepSeconds; }
    std::uint64_t getStepCount() const noexcept { return stepCount; }
    double getClockRate() const noexcept { return clockRate.load(); }
    bool isAnyStageAsymmetric() const noexcept { return anyStageAsymmetric.load(); }
    /** [audio thread, or tests while no block renders] Frame k of the stage layer. */
    const TimedFrame& timedFrame (int stage, int layer, int k) const noexcept
    {
        return (*timedFrames)[(size_t) TimedFrame::indexOf (stage, layer, k)];
    }

private:
    // The curve steps both synchronisation halves run, on the copies the mode names.
    CurveSyncResult syncCurves (int mode, bool split, float timeStepSeconds, float glideHintSeconds, bool mayEdit,
                                bool pinHeldNodes, bool changedBefore);
    // The shared part of adopting a stage's handed-back split: layer B takes the audio side's copy
    // (what it replaced goes to handBack); true when layer B still needs layer A's frames.
    bool adoptSplitLayer (int stage, model::CurveModel::HandBack& handBack);
    // The shared close of adopting a stage's result: the mirrored halves, the write-back mark.
    void finishAdoption (int stage);

    void rebuildPlayerTables (int stage, const StageCurveRecord* taken, bool tableA, bool tableB, float glideA,
                              float glideB, bool recordTableA, bool recordTableB) noexcept;
    // What a merge into a running glide keeps of the audio model (see mergeIntoScratch).
    static bool glideRunning (const model::CurveModel& curve) noexcept;

    CurveBridgeServices& services;
    StageArea& stageArea;

    std::atomic<double> clockRate{ 0.0 };
    // Set at construction from the environment and by a state restore from the interface
    // properties; read by the audio side's rebakes.
    RelaxedValue<bool> slideRead{ false };
    RelaxedValue<double> clockAccumulator{ 0.0 };
    RelaxedValue<double> clockTotal{ 0.0 };
    RelaxedValue<double> stepLength{ 0.0 };
    RelaxedValue<float> stepSeconds{ -1.0f };
    RelaxedValue<double> stepTime{ 0.0 };
    double lastStepBlockStart = 0.0;
    RelaxedValue<std::uint64_t> stepCount{ 0 };

    std::unique_ptr<SyncScratch> sync;
    std::unique_ptr<model::BakeScratch> audioBakeScratch;
    std::unique_ptr<std::array<CurveTable, 2>> mixTables;
    std::unique_ptr<std::array<TimedFrame, TimedFrame::total>> timedFrames;
    std::uint64_t frameCounter = 0;
    std::atomic<bool> anyStageAsymmetric{ false };
    ReleaseRing ring;

    // The publication's state: the revision, the retry the offline path asks for, the morph state
    // of the last offline application, the reset mark of publishAudioReset and the message side's
    // mix tables.
    std::atomic<int> curvesRevision{ 0 };
    std::atomic<std::uint8_t> publishRetry{ 0 };
    bool morphOffAtLastApplication = true;
    bool publishingReset = false;
    std::unique_ptr<std::array<CurveTable, 2>> publishMixTables;

    // The take-over's state: whether any stage record waits, and the grid glide of the engine step.
    std::atomic<std::uint8_t> stageCurvesPending{ 0 };
    float gridGlide = -1.0f;
    std::uint8_t gridGlidePending = 0;

    static_assert (std::atomic<double>::is_always_lock_free);
};

} // namespace shaper
