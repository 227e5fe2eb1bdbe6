#pragma once

#include "processor/live/LiveBake.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace shaper
{

class CurveBridge;
class MotionCapture;
class PadSystem;
class StageArea;

namespace model
{
    class CurveModel;
}

/*  What the live curve update asks of the processor that owns it; it reaches nothing else of it.
    Each function says the thread that calls it. */
class LiveCurveServices
{
public:
    virtual ~LiveCurveServices() = default;

    /** [audio thread] The rate the block renders at. */
    virtual double blockSampleRate() const noexcept = 0;
    /** [audio thread] The block's oversampling factor (1 without oversampling). */
    virtual int oversamplingFactor() const noexcept = 0;
    /** [audio thread] An edit may be half way through the pad lanes. */
    virtual bool editInProgress() const noexcept = 0;
    /** [audio thread] A live control took a lane value: both sides synchronise. */
    virtual void requestModelAndAudioSync() noexcept = 0;
    /** [audio thread] The stage's cell exists. */
    virtual bool cellExists (int stage) const noexcept = 0;
    /** [audio thread] The stage's Curve Split ("chanInd"). */
    virtual float stageChanInd (int stage) const noexcept = 0;
    /** [audio thread] The stage plays its own curve (its stage flag), not a prepared table. */
    virtual bool stagePlaysOwnCurve (int stage) const noexcept = 0;
    /** [audio thread] The morph blend is active. */
    virtual bool morphBlending() const noexcept = 0;
    /** [audio thread] The live controls snap to their targets (the processor is being built). */
    virtual bool snapLiveControls() const noexcept = 0;
    /** [audio thread] The smoothing glide of the live controls in seconds. */
    virtual float liveGlideSeconds() const noexcept = 0;
    /** [audio thread] The processor's interpolation mode (negative before the first block). */
    virtual int interpolationMode() const noexcept = 0;
    /** [message thread] The stage's ghost curve while the grid sits on it, else null. */
    virtual const model::CurveModel* stageGhost (int stage) const noexcept = 0;
};

/*  The live curve update: once per block the audio thread gathers each stage layer's live controls
    (pad lanes, replayed hand moves, glides of the live control table), smooths them and hands the
    layer's curve player a request whose callbacks evaluate the audio-side copy of the curve per
    sample; once the values settle the copy is baked into a table and the player crossfades to it,
    within a per-block budget.
    Owned by the processor (reached as `liveCurves()`), which hands it its `LiveCurveServices`, the
    stage records, the curve bridge, the pads and the motion capture.
    Audio thread only, where nothing here allocates, locks or waits; the exceptions say so: the
    counters, which any thread may read, `warpLaneComposedLive` (any thread) and `curveStageLayer`
    (message thread). */
class LiveCurveBaker
{
public:
    static constexpr int numStages = 12;

    LiveCurveBaker (LiveCurveServices& owningServices, StageArea& stageRecords, CurveBridge& curveBridge,
                    PadSystem& padSystem, MotionCapture& motionCapture);

    struct LiveBakeCounters
    {
        std::atomic<std::int32_t> allowedPerBlock{ 2 };
        std::atomic<std::int32_t> runThisBlock{ 0 };
        std::atomic<std::int32_t> refused{ 0 };
        std::atomic<std::int32_t> refusedAllocating{ 0 };
        std::atomic<std::int32_t> peakPerBlock{ 0 };
        std::atomic<std::int32_t> staleChain{ 0 };
        std::atomic<std::int32_t> pending{ 0 };
        std::atomic<std::int32_t> totalRun{ 0 };
    };

    /** [any thread] Whether controls on warp lane 0-27 move live (false: they reach the audio as
        re-baked tables; also false for no lane). */
    static bool warpLaneComposedLive (int lane) noexcept;
    /** Once per block, after the motion events and the audio clock, before the stages render. */
    void updateLiveCurves (int numSamples) noexcept;
    /** Runs one pending bake now; false when refused (the budget, or a bake that would allocate). */
    bool runLiveBake (LiveBake& bake, float crossfadeSeconds, bool forced) noexcept;
    /** The audio side took over a published curve: a pending bake of a changed chain runs forced. */
    void flushLiveBakeOnChainChange (int stage, int layer, const model::CurveModel& copy) noexcept;
    /** [audio thread] The value a live control heads for in this block. */
    float liveControlTarget (int stage, int layer, const LiveControl& control) noexcept;
    LiveBake& liveBake (int stage, int layer) noexcept { return (*liveBakes)[(size_t) (stage * 2 + layer)]; }
    /** Pending bakes allowed at once: 12 without oversampling, fewer above. */
    int liveBakeBudget() const noexcept;
    bool liveLayerEligible (int stage, int layer) const noexcept;
    bool liveLayerQuiet (int stage, int layer) const noexcept;
    /** [any thread] The bake counters. */
    LiveBakeCounters& liveBakeCounters() noexcept { return bakeCounters; }
    const LiveBakeCounters& liveBakeCounters() const noexcept { return bakeCounters; }
    /** [message thread] The stage and layer of one of the stages' layer curves (a ghost stands for
        layer A); false (0) when the curve is none of them. */
    bool curveStageLayer (const model::CurveModel& curve, int& stage, int& layer) const noexcept;

private:
    void liveLayerStep (int stage, int layer, bool engineSync, float k, int budget, int engineSamples) noexcept;
    void gatherLiveControls (LiveBake& bake, const model::CurveModel& copy) noexcept;
    void advancePartialBake (LiveBake& bake, model::CurveModel& copy) noexcept;
    void armLiveRequest (LiveBake& bake, model::CurveModel& copy, int engineSamples) noexcept;
    void writeLiveValues (LiveBake& bake) noexcept;
    void retargetLiveRequest (LiveBake& bake, int engineSamples) noexcept;
    static float liveBakeValue (void* userData, float x);
    static void liveBakeAdvance (void* userData, float x);
    static void liveBakeInto (void* userData, float* points);
    static void liveBakeAfter (void* userData, CurveTable& table);

    LiveCurveServices& services;
    StageArea& stageArea;
    CurveBridge& bridge;
    PadSystem& padSystem;
    MotionCapture& motion;

    LiveBakeCounters bakeCounters;
    std::unique_ptr<std::array<LiveBake, 2 * numStages>> liveBakes =
        std::make_unique<std::array<LiveBake, 2 * numStages>>();
    std::uint64_t liveRequestCounter = 0;
    std::int64_t liveBlockCounter = 0;
};

} // namespace shaper
