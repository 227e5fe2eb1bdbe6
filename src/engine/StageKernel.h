#pragma once

#include "engine/DynamicsCoefficientCache.h"
#include "engine/GridWalk.h"
#include "engine/LookaheadLines.h"
#include "engine/MeterAccumulators.h"
#include "engine/SplitWalk.h"
#include "engine/StageDynamics.h"
#include "engine/StageEqEngine.h"
#include "engine/StageId.h"
#include "engine/StageProbe.h"
#include "engine/StageRamps.h"
#include "engine/StereoBasis.h"
#include "engine/StereoGlide.h"

#include <array>
#include <cstdint>

namespace shaper
{

class CurvePlayer;

// The render kernel of one oversampled block through the stage grid, in the variants for grids
// whose signal runs along the middle row: a block driver (stage snapshots, stereo glides and
// matrices, column lookaheads), a sample loop (the EQ update per 32 base-rate samples, the stage
// smoothers in 16-sample steps, the transparency pass, glides and the sidechain ring) and the walk.
// Made by the processor for each block; it borrows everything and keeps nothing between blocks.
// Audio thread only: no allocation, no lock.
class StageKernel
{
public:
    // What the kernel asks of its owner once per sub-block.
    struct Host
    {
        /** Brings the stage EQs up to date for the coming base-rate samples; writes which main EQs
            are active. */
        virtual void updateEqs (int baseSamples, std::array<bool, numStages>& mainEqActive) noexcept = 0;
        /** The pre-EQ stage mask, which an EQ update may change. */
        virtual std::uint32_t preEqMask() const noexcept = 0;

    protected:
        ~Host() = default;
    };

    // One stage as the kernel sees it for the block; filled by the audio engine.
    struct Stage
    {
        std::array<CurvePlayer*, 2> players{ nullptr, nullptr };
        bool curveActive = false;
        bool curveActiveSecond = false;
        bool independent = false;
        bool cellExists = false;
        /** The stage would leave every sample unchanged (for the stereo boundaries). */
        bool neutral = true;
        /** An audio-rate algorithm plays in one of the stage's layers. */
        bool audioRateActive = false;
        StageEqEngine* mainEq = nullptr;
        StageEqEngine* preEq = nullptr;
        StageRamps* ramps = nullptr;
        StereoGlide* angle = nullptr;
        StereoGlide* separation = nullptr;
        LookaheadLines lookahead;
        StageDynamics::Envelopes envelopes;
        DynamicsCoefficientCache* coefficients = nullptr;

        // Parameter values of the block, finite (the processor substitutes defaults).
        float releaseMs = 0.0f;
        float attackMs = 0.0f;
        float asymmetryPercent = 0.0f;
        bool sidechainSource = false;
        float angleTarget = 0.0f;
        float separationTarget = 0.5f;
        /** The stage's lookahead in base-rate samples, 0 while its column has no rings. */
        int baseLookahead = 0;
        /** Bits 2 (angle) and 3 (separation): this stage's stereo values take the shortest glide. */
        std::uint8_t noGlideBits = 0;
    };

    // The block and what the owner decided for it.
    struct Block
    {
        float* const* channels = nullptr;
        int numChannels = 1;
        int numSamples = 0;
        int baseBlockLength = 0;
        int factor = 1;
        double baseRate = 48000.0;
        bool metering = false;
        bool histogramOn = false;
        /** The base-rate sidechain samples of the block, or null without a sidechain. */
        const float* sidechain = nullptr;
        SidechainRing sidechainRing;
        /** The stereo glides have been primed since prepare (the kernel sets it). */
        bool* glidesPrimed = nullptr;
        /** The glide length of "smoothMs"/"smoothSync" in seconds. */
        float glideSeconds = 0.01f;
        bool anyNoGlide = false;
        bool legacySign = false;
        /** Which cells (column x 3 + row) the routing reaches this block. */
        std::array<bool, numColumns * numRows> reached{};
    };

    // A custom audio-rate hook: the shaped sample after the audio-rate algorithms of the layer.
    using AudioRateCall = float (*) (void* owner, int stage, int channel, bool layerB, float dry, float shaped,
                                     bool dynamicsOff) noexcept;

    StageKernel (Host& host, std::array<Stage, numStages>& stages, const Block& block) noexcept;

    // Variants for the middle row.
    void renderPlain() noexcept;
    void renderPreEq() noexcept;
    void renderMetered() noexcept;

    /** The split variants: the walk of `split` (its column, bands and sections set by the owner)
        with the kernel's stage calls; c2r2's pre EQ untested in `renderSplit`. */
    void renderSplit() noexcept;
    void renderSplitPreEq() noexcept;

    /** The metered middle-row variant with the stage probe of `probe` (its feed set by the owner). */
    void renderMeteredProbe() noexcept;

    /** Any grid through the walk of `grid` (its columns, bus pairs and send smoothers set by the
        owner), with the probe of `probe` when one is set. */
    void renderGeneral() noexcept;

    /** As renderGeneral, with each column whose transition flag the owner raised in `grid` fed a
        crossfade of its previous and its new band layout; the positions move on in `grid`. */
    void renderBandTransition() noexcept;

    using RouteGains = shaper::RouteGains;
    using ColumnTransition = shaper::ColumnTransition;
    using BusSplitter = shaper::BusSplitter;

    /** One frame of renderGeneral and renderBandTransition, and the routing gains' step. */
    void generalSamplePath (float& left, float& right) noexcept;
    void transitionSamplePath (float& left, float& right) noexcept;
    void advanceRouteGains() noexcept;

    /** One channel's band n of a bus sample through a bus pair (see BusSplitter). */
    static float busBandOfRow (BusFilterPair& pair, int bands, int n, int channel, float x) noexcept
    {
        return BusSplitter::busBandOfRow (pair, bands, n, channel, x);
    }

    /** The sample step of one stage and channel (drive, lookahead, detector, shape, audio rate,
        mix). A negative stage shapes nothing and returns x. */
    float stageStep (int stage, float x, int channel, bool layerB, int columnLookahead) noexcept;

    /** One stage on one frame: both channels' steps, then unless transparent its main EQ and output
        gain. A non-null `shaped` takes the pair right after the steps. */
    void runStage (int stage, float& left, float& right, bool stereo, float* shaped = nullptr) noexcept;

    /** `runStage` on `count` (up to GridWalk::chunkFrames) frames side by side, one stage
        step at a time over all of them: the steps, then the main EQ, then the output gain, each in
        one loop with its branches decided once. The same samples as a `runStage` call per frame,
        provided nothing the calls read between frames changes (ramps, glides, sidechain, audio-rate
        hook and histogram at rest; the owner's chunk rules). */
    void runStageSpan (int stage, GridWalk::Frame* frames, int count) noexcept;

    /** The stage's pre EQ on one frame, when it has an engine. */
    void runPreEq (int stage, float& left, float& right, bool stereo) noexcept;

    /** The stage's pre EQ (when its mask bit is set), then `runStage`. */
    void runStageWithPreEq (int stage, float& left, float& right, bool stereo) noexcept;

    /** As `runStageWithPreEq`, unless the stage's pass-by flag is raised: then nothing at all. */
    void runStageIfActive (int stage, float& left, float& right, bool stereo) noexcept;

    /** One frame of `renderPlain`, `renderPreEq` and `renderMetered`. */
    void centrePath (float& left, float& right) noexcept;
    void preEqCentrePath (float& left, float& right) noexcept;
    void meteredSamplePath (float& left, float& right) noexcept;

    /** The stages' bases from their current angle and spread, the two middle-row boundaries, and
        with a split walk its path and entry records, with a probe its probe matrix. */
    void refreshStereoMatrices() noexcept;

    // Read after a render (tests, the owner's write-back).
    StageDynamics dynamics;
    MeterAccumulators meters;
    std::array<StageBasis, numStages> bases{};
    StereoBoundary entryBoundary, exitBoundary;
    std::array<int, numColumns> columnLookahead{};
    std::array<bool, numStages> transparent{};
    /** Stages the walks leave out entirely; the middle-row variants never raise one. */
    std::array<bool, numStages> passBy{};
    std::array<bool, numStages> mainEqActive{};
    std::array<float, numStages> drive{}, mix{}, outputGain{}, overSlope{};
    /** Sub-block EQ updates of the last render: the oversampled index and base-rate length. */
    static constexpr int maxUpdatesLogged = 64;
    std::array<int, maxUpdatesLogged> updateAt{}, updateLength{};
    int updateCount = 0;
    bool gridIdle = false;
    bool glideRunning = false;

    AudioRateCall audioRate = nullptr;
    void* audioRateOwner = nullptr;

    // The walks of the split and probe variants, borrowed from the owner for the block.
    SplitWalk* split = nullptr;
    StageProbe* probe = nullptr;
    GridWalk* grid = nullptr;
    std::array<StereoBoundary, numColumns * numRows> splitPaths{}, splitEntries{};
    std::array<bool, numColumns * numRows> cellCreated{};

private:
    // Some of the stages, by index.
    struct StageList
    {
        std::array<int, numStages> stages{};
        int count = 0;
    };

    // One stage's values frame by frame over a run of frames while its smoothers move; its
    // transparency and over-slope hold over the run.
    struct SpanRamps
    {
        std::array<float, GridWalk::chunkFrames> drive, mix, outputGain;
        float overSlope = 0.0f;
        bool transparent = false;
    };

    enum class Walk
    {
        plain,
        preEq,
        metered,
        split,
        splitPreEq,
        meteredProbe,
        general,
        transition
    };

    struct ProbeCalls
    {
        StageKernel& kernel;
        void preEq (int stage, float& left, float& right) noexcept
        {
            kernel.runPreEq (stage, left, right, kernel.stereo);
        }
        void runStage (int stage, int, int, float& left, float& right, float* shaped) noexcept
        {
            kernel.runStage (stage, left, right, kernel.stereo, shaped);
        }
    };

    /** Both channels of a stage that reads one layer-A curve with plain dynamics (see
        `findStereoPairs`): the same samples as two `stageStep` calls, with the channels' envelope
        and ratio arithmetic done side by side. */
    void stereoPairStep (int stage, float& left, float& right, int columnLookahead) noexcept;
    void findStereoPairs() noexcept;
    /** `stereoPairStep` on a span of frames (see runStageSpan) of each of up to numRows stages
        that share nothing, stage i's frames from firstFrames[i], then each one's main EQ and output
        gain: the stages' curves are read in one `StageDynamics::shapePairSpans` call. With values
        (one stage only), its drive, mix and output gain frame by frame and its transparency and
        over-slope from there rather than from the block values. */
    void stereoPairSpans (const int* stageList, GridWalk::Frame* const* firstFrames, int stageCount, int count,
                          const SpanRamps* values = nullptr) noexcept;
    /** Whether stageStep on the stage (not transparent) would only drive each sample and mix it
        with itself: neither layer shapes, nothing delays, meters, records or runs at audio rate. */
    bool drivesOnly (int stage, int lookaheadOfColumn) const noexcept;
    /** What runStageSpan does after the steps: unless transparent, the main EQ and output gain. */
    void finishStageSpan (int stage, GridWalk::Frame* frames, int count, const SpanRamps* values = nullptr) noexcept;
    /** The plain walk's c2r2 on `count` frames of the block's channels (right null for mono),
        through the stereo boundaries: runStageSpan, or with values stereoPairSpans with them. */
    void centreSpan (float* left, float* right, int count, const SpanRamps* values) noexcept;
    /** The plain walk's frames from i (its smoothers stepped) on while c2r2's smoothers move: a run
        of up to GridWalk::chunkFrames frames, short of `end`, each with its own values (see
        stereoPairSpans; without dynamics centreRunWithoutDynamics first), the smoothers of the
        `moving` stages stepped frame by frame as the sample loop steps them. Returns the last
        frame done. */
    int movingSpan (int i, int end, float* left, float* right, const StageList& moving, bool withoutDynamics) noexcept;
    /** movingSpan's run where only c2r2's drive moves and the stage runs without dynamics, main EQ
        or over-slope: up to maxDrivenRun frames short of `end` in one
        StageDynamics::shapeChannelsWithoutDynamics call, the drive stepped frame by frame and the
        mix and output gain held, the frames that call leaves taken by centreSpan. The same samples
        as runs of GridWalk::chunkFrames frames. Returns the last frame done. */
    int drivenRun (int i, int end, float* left, float* right) noexcept;
    static constexpr int maxDrivenRun = 256;
    /** Whether the plain walk's c2r2 runs without dynamics for the whole block as
        StageDynamics::shapeChannelsWithoutDynamics takes it (stereo pair, no metering, lookahead
        or stereo boundary). */
    bool centreWithoutDynamics() const noexcept;
    /** That run on `count` frames of the channels, with the block values or `values` frame by
        frame: the frames done (none while c2r2's main EQ is on, with over-slope, or where the
        player needs another path). */
    int centreRunWithoutDynamics (float* left, float* right, int count, const SpanRamps* values) noexcept;

    void prepareWalks() noexcept;
    void prepareGrid() noexcept;
    void visitCell (int column, int row, float& left, float& right) noexcept;
    /** visitCell on a span of frames of each live cell of a column (row r's frame k at
        frames[r x GridWalk::chunkFrames + k]), each stage's checks made once. */
    void visitColumnSpan (int column, const std::array<bool, numRows>& live, GridWalk::Frame* frames,
                          int count) noexcept;
    /** Whether the frames of a run up to the next sub-block boundary may be taken stage by stage:
        nothing a stage reads moves from frame to frame. */
    bool spansHold (bool rampsAtRest) const noexcept;

    template <Walk walk>
    void render() noexcept;
    template <Walk walk>
    void sampleLoop() noexcept;

    // What the sample loop settles once per block: the stages to step on the first frame and on
    // the others, and which runs of frames it may take at once.
    struct LoopPlan
    {
        StageList everyStage, moving;
        bool rampsAtRest = false;
        bool chunked = false;
        bool withoutDynamics = false;
        bool movingChunks = false;
    };
    template <Walk walk>
    LoopPlan planLoop() const noexcept;
    /** The EQ update at a sub-block boundary, over up to 32 of the base-rate samples left. */
    void updateEqsAt (int frame, int& baseLeft) noexcept;
    void advanceGlidesOneFrame() noexcept;
    void pushSidechainFrame (int frame) noexcept;
    /** The walk's run of frames from i, short of end, taken at once (plan.chunked); returns the
        last frame done. */
    template <Walk walk>
    int chunkFrom (int i, int end, float* left, float* right, bool withoutDynamics) noexcept;
    /** One frame through the walk's sample path. */
    template <Walk walk>
    void walkFrame (float& l, float& r) noexcept;

    void driveBlock() noexcept;
    void snapshotStages() noexcept;
    void moveGlides() noexcept;
    void findColumnLookaheads() noexcept;
    /** One sample's step of the smoothers of the stages in `which`, and their block values. */
    void stepStageRamps (const StageList& which) noexcept;
    /** The transparency of the stages in `which` from their present values; after an EQ update
        (which may change the pre-EQ mask) with the mask read again. */
    void transparencyPass (const StageList& which, bool eqUpdated) noexcept;
    void updatePassBy() noexcept;
    void writeMeters() noexcept;
    int middleStage (int column) const noexcept;

    Host& host;
    std::array<Stage, numStages>& stages;
    Block block;
    bool stereo = false;
    int log2Factor = 0;
    double rate = 48000.0;
    int sidechainReadBase = 0;
    std::uint32_t preEqMaskNow = 0;
    /** Stages whose two channels take `stereoPairStep` this block. */
    std::array<bool, numStages> stereoPair{};
    /** The runs of one `stereoPairSpans` call. Kept with the kernel rather than made per call:
        setting up a fresh array of them per column of frames showed in profiles. */
    std::array<StageDynamics::PairRun, StageDynamics::maxRuns> pairRuns{};
};

} // namespace shaper
