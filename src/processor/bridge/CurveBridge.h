#pragma once

#include "chain/CurveTable.h"
#include "curve/BakeScratch.h"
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
// parameters its rebakes read, the switches read at construction or restore, and the model work
// an engine step runs. The processor implements it.
class CurveBridgeServices
{
public:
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
    /** [audio thread] The slide-read switch: frames carry the curve's breakpoints. */
    virtual bool slideRead() const noexcept = 0;
    /** [audio thread] The audio side's snapshot take-over at the start of the clock step. */
    virtual void takeOverSnapshots() noexcept = 0;
    /** [audio thread, offline] The tick's model work, inside the rendering side of the edit handshake. */
    virtual void runOfflineModelStep() = 0;
    /** [audio thread] The engine step's own work: grid rebuild marks, the morph blend, the audio
        side's model sync and the grid step. */
    virtual void runEngineStepAudioWork() noexcept = 0;
};

// The curve bridge: the one part of an instance that sees both threads. This step holds the audio
// clock with its engine steps (one per 1/90 s of rendered audio), the audio side's rebakes of
// changed stage curves into timed frames and their dispatch to the curve players in due order, the
// audio side's bake scratch and mix tables, the summary of which stages play asymmetric tables, and
// the release ring, which carries what the audio side replaces back to the message thread.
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
    CurveBridgeServices& services;
    StageArea& stageArea;

    std::atomic<double> clockRate{ 0.0 };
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

    static_assert (std::atomic<double>::is_always_lock_free);
};

} // namespace shaper
