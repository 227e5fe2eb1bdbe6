#pragma once

#include "engine/AudioRateSettings.h"
#include "engine/BlockFrame.h"
#include "engine/ClipStage.h"
#include "engine/ClipStageState.h"
#include "engine/KernelSelection.h"
#include "engine/LinearRamp.h"
#include "engine/OversamplingManager.h"
#include "engine/StageId.h"
#include "engine/StageKernel.h"
#include "params/CachedParameters.h"
#include "params/ParamIds.h"
#include "processor/ClipDetailScratch.h"
#include "processor/ColumnSplit.h"
#include "processor/FiniteParameterReader.h"
#include "processor/IdleGate.h"
#include "processor/OversamplerSet.h"
#include "processor/RelaxedValue.h"
#include "processor/StageFrameState.h"
#include "processor/StageKernelState.h"
#include "processor/Telemetry.h"
#include "processor/audio/AudioEngineServices.h"
#include "processor/audio/PhasedDryPath.h"
#include "processor/audio/StageEqEngines.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace shaper
{

struct GridWalk;

// The audio engine: owned by ShaperAudioProcessor (one per instance, made with it) and run by
// the host's audio thread only, from processBlock and the bypass fade, once prepare has sized
// everything. `process` is the whole render path of a block, as a list of named steps in signal
// order; what a block depends on (the oversampling factor, the routed cells, the latency, the
// kernel variant) is decided once, in `planBlock`, and every later step reads that plan. The
// stage kernel reaches the EQ updates through this engine (the kernel's Host), never through the
// processor. The engine keeps the state only the render path uses (the input checks with the
// input peaks, the sidechain with its peaks and detector block, the block's cell grid, transport,
// the rendering mode, the per-block settings: fade time, interpolation, the stereo test, frame
// positions, the stage smoothing and the audio-rate settings; global mix, delta listen with the
// analysis feed's choices, the input and output gain ramps and the routing-send ramps, the idle
// gate with the full audio reset, the oversamplers with the oversampling switch, the columns' band
// splits with the general walk's bus pairs, the lookahead and sidechain rings with the rest of the
// stage kernel's state, the clip stages, the output ceiling, the DC blocker, the block's flags).
// What it needs of the rest of the instance it works on through the parts bound at construction
// (`AudioEngineParts`) and asks through `AudioEngineServices`; it never calls the processor.
// Nothing the audio thread runs here allocates, locks or waits; `prepare` and the other set-up
// entry points (the clip binding at construction, the tick's ceiling request) say their thread.
class AudioEngine final : private StageKernel::Host
{
public:
    using CellFlags = std::array<bool, numColumns * numRows>;

    AudioEngine (AudioEngineServices& services, const AudioEngineParts& parts) noexcept;

    /** [audio thread] Renders a block in place: input checks and the sidechain, then the block
        in chunks of at most the prepared size. */
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    /** [message thread, prepare] The dry path for the rate and block (allocates) and delta listen
        at rest; the next block is the first since prepare. */
    void prepare (double sampleRate, int block);

    /** [audio thread, prepare] Forgets the play head's last position: the next playing block
        counts as a start. */
    void forgetTransportPosition() noexcept;

    /** [audio thread] The global mix's gains jump to their targets and the dry path forgets what
        it kept (part of the full audio reset). */
    void resetGlobalMix() noexcept { dryPath.resetMix(); }

    /** [any thread] The tempo the last block read (120 until a host gives one), read by the model
        side's synced times; transport starts and jumps counted; whether the last block skipped the
        global mix and whether it passed through untouched. */
    float hostTempo() const noexcept { return transport.tempo.load(); }

    /** [any thread] How many dB the last metered block went over the input or the output clip
        stage's ceiling (0 below it). */
    float inputOverCeilingDb() const noexcept { return inputClip.overCeilingDb(); }
    float outputOverCeilingDb() const noexcept { return outputClip.overCeilingDb(); }

    /** [any thread] Whether some stage's dynamics are asymmetric (the shared flag, or a stage with
        "asym" above 0 and "time" or "atk" above 0): the source of DC the blocker takes out. */
    bool asymmetricSourcePresent() const noexcept;

    /** [any thread] Asks the next block to forget the stage's frame-position glide (0-11; others
        are ignored). */
    void requestStageReset (int stage) noexcept;
    int transportRestartCount() const noexcept { return transport.restarts; }
    bool wasGlobalMixSkipped() const noexcept { return globalMixSkipped; }

    /** [audio thread, for tests and benches] The dry path sitting out at a settled full wet behind
        a latency (only its input kept): whether the last block held it so, and whether holding is
        allowed (on by default; off routes and mixes the dry in every block the mix is not skipped). */
    bool wasDryPathHeld() const noexcept { return dryHeld; }
    void allowDryPathHolding (bool allowed) noexcept { holdingAllowed = allowed; }

    /** [any thread] The longest delay the dry path can be asked for at a host rate: the grid's
        lookahead with the longest look on every column and the ceiling's longest look-ahead (at
        most maximumWetLatency). Its rings are sized for it in prepare. */
    static int longestDryDelay (double sampleRate) noexcept;
    /** [audio thread, for tests] The delay the last block asked of the dry path. */
    int dryDelaySamples() const noexcept { return plan.dryDelay; }

    /** [audio thread, the host-bypass crossfade] Asks the next blocks for the dry signal as the
        wet path carries it (aligned with the processed output). After a block: whether it was
        made, whether its route changed nothing (the input, only delayed), and its channels (as
        many as the block rendered, a block at most the prepared size). */
    void wantAlignedDry (bool wanted) noexcept { crossfadeWantsDry = wanted; }
    bool hasAlignedDry() const noexcept { return dryPath.hasAligned(); }
    bool alignedDryIsPlain() const noexcept { return dryRoutePlain; }
    const float* alignedDry (int channel) const noexcept { return dryPath.aligned (channel); }

    /** [audio thread] The host let blocks go by without rendering them (bypassed): the input the
        dry path kept no longer leads up to the next block. */
    void forgetDryPath() noexcept { dryPath.forget(); }
    bool didPassThrough() const noexcept { return passedThrough; }

    /** [audio thread] Brings the stage EQs and the detail nodes up to date for the coming
        base-rate samples: the fast path when nothing changed, else every side's sync and, on a
        full refresh, a commit of every present engine. */
    void updateEqs (int baseSamples) noexcept;

    /** [audio thread] The stage's release and attack coefficients for the dynamics, cached per
        stage; zero for a stage outside 0..11. */
    void dynamicsCoefficients (int stage, float timeMs, float atkMs, double rate, double& releaseMul,
                               double& attackCoef) noexcept;

    /** [any thread] The idle gate: prepared with the engine (message thread), run by the engine's
        steps on the audio thread; its suspend notice and the editor-open flag are the values the
        message thread shares, the rest is for tests and meters. */
    IdleGate& idleGate() noexcept { return gate; }
    const IdleGate& idleGate() const noexcept { return gate; }

    /** [any thread] The oversamplers: built on the message thread (prepare, the tick's builds),
        chosen and run by the render path; prepare, the latency and tail queries and tests read
        them here. The factor of the current choice (1 with none). */
    OversamplerSet& oversamplers() noexcept { return oversamplerSet; }
    const OversamplerSet& oversamplers() const noexcept { return oversamplerSet; }
    int oversamplingFactor() const noexcept { return OversamplerSet::factorOf (oversamplerSet.currentIndex); }

    /** [message thread, prepare] Frees every oversampler, request and work-buffer set, then makes
        the work buffers for workFactor x the prepared block. */
    void clearOversamplers (int workFactor);

    /** [message thread, prepare] Builds 2x to 16x for the block, the chosen 32x or 64x and the
        chosen high-quality oversampler; the first block then takes the oversampling switch. */
    void buildPreparedOversamplers (int block);

    /** [message thread, the tick] Serves the oversampler builds the render path asked for. */
    void applyPendingOversamplerBuilds();

    /** [audio thread] Clears the filter state of the current choice's oversamplers (part of the
        full audio reset). */
    void resetCurrentOversamplers() noexcept;

    /** [message thread, prepare; audio thread, the oversampling switch] Every column's crossover
        sections for (rate, block), band fades stopped at one band, splitters not primed. */
    void prepareBandSplitters (double sampleRate, int splitterBlock);

    /** [audio thread] Clears every column's filter state (part of the full audio reset). */
    void resetBandSplitters() noexcept;

    /** [any thread] A column's band split (0..3): the audio thread moves it; the fade request is
        the one field other threads raise, the rest is for tests and the routing queries. The
        crossover glide's coefficient, the count of band-count fades started and the columns
        whose band-count fade runs (bit c), as the last block left them. */
    ColumnSplit& columnSplit (int column) noexcept { return splits[(size_t) column]; }
    const ColumnSplit& columnSplit (int column) const noexcept { return splits[(size_t) column]; }
    float crossoverSmoothing() const noexcept { return crossoverCoefficient; }
    int bandLayoutRevision() const noexcept { return bandLayoutCount.load(); }
    std::uint32_t bandFadeMask() const noexcept { return bandFadeBits.load(); }

    /** [message thread, prepare] The input and output gain ramps get 20 ms at the rate and jump to
        their parameters (at -100 dB or below, silence). */
    void prepareGainRamps (double sampleRate) noexcept;

    /** [audio thread, the oversampling switch] The output gain ramp for the new rate, at its
        parameter. */
    void resetOutputGainRamp (double sampleRate) noexcept;

    /** [message thread, prepare; audio thread, the oversampling switch] Every send ramp gets 20 ms
        at the rate and jumps to its parameter. */
    void prepareSendRamps (double sampleRate) noexcept;

    /** [any thread, for tests and meters] The input and output gain ramps; the ramp of a send by
        its index (the bit of the send-change mask); every send ramp in routing order (27 row
        sends, 9 bus sends, the four input sends, the three output sends), which the routing
        queries read. The audio thread moves them. */
    const LinearRamp& inputGainRamp() const noexcept { return inputGain; }
    const LinearRamp& outputGainRamp() const noexcept { return outputGain; }
    const LinearRamp& sendRamp (int sendIndex) const noexcept;
    const LinearRamp* sendRamps() const noexcept { return sendGains.data(); }

    /** [message thread, construction] Binds the input and output clip stages to their parameters. */
    void bindClipStages (const CachedParameters::ClipStage& input, const CachedParameters::ClipStage& output) noexcept;

    /** [message thread, prepare] The clip stages and the output ceiling for the rate and block. The
        clip stages' detail scratch is the oversamplers' work-buffer set (clearOversamplers). */
    void prepareClipping (double sampleRate, int block);

    /** [audio thread, prepare] The clip stages for the rate they run at, their state cleared. */
    void prepareClipStages (double sampleRate) noexcept;

    /** [audio thread] Clears the output ceiling and the clip stages at this rate (part of the full
        audio reset). */
    void resetClipping (double sampleRate) noexcept;

    /** [message thread, the tick] Builds the oversampler the output ceiling asked for; the
        oversampler index built, or -1. */
    int serveCeilingRequest() { return oversamplingManager.serveRequest(); }

    /** [any thread] The output ceiling's settings as the parameters ask for them: on, the clamp
        mode and the clamp limit; and its latency under such settings. */
    bool ceilingOn() const noexcept;
    int clampMode() const noexcept;
    int clampLimit() const noexcept;
    float ceilingLatency (bool enabled, int mode, int limit) const noexcept
    {
        return oversamplingManager.latencySamples (enabled, mode, limit);
    }

    /** [any thread] Whether the ceiling bounds what leaves the plug-in at full scale: whenever it
        is on, except "Hard" with the limit "Bypass", which lets the oversampled clip's band-limited
        return through as it comes. */
    bool ceilingBounds() const noexcept;

    /** [any thread] The whole host samples by which the anti-aliased clip stages delay the signal
        at this oversampling factor index (-1 for none): each active stage lags half a sample at
        the rate it runs at, and the sum is rounded to the nearest host sample, a half rounding
        down, so only two stages at the host rate count (one sample). */
    int clipStageDelaySamples (int factorIndex) const noexcept;

    /** [message thread, prepare] The DC blocker's pole for the rate, its state cleared and its
        fade at rest (off). */
    void prepareDcBlocker (double sampleRate) noexcept;

    /** [audio thread] The DC blocker's pole for a new rate, its state cleared (the oversampling
        switch). */
    void setDcBlockerRate (double sampleRate) noexcept;

    /** [audio thread] Clears the DC blocker's state, keeping its pole (part of the full reset). */
    void clearDcBlocker() noexcept;

    /** [any thread] The DC blocker as the last block left it: whether it is wanted, its dry/wet
        fade position (0 off, 1 full effect) and the fade's step per oversampled sample. */
    bool isDcWanted() const noexcept { return dc.wanted; }
    float dcFadePosition() const noexcept { return dc.fadePosition; }
    float dcFadeStep() const noexcept { return dc.fadeStep; }

    /** [any thread] What the stage kernel keeps between blocks beyond the stage records: the EQ
        sides with their request and refresh flags, the lookahead and sidechain rings, the meter
        and histogram switches. The audio thread runs it; prepare, the EQ engines' makers, the
        routing queries and tests reach it here (each field says its thread). */
    StageKernelState& kernelState() noexcept { return stageKernel; }
    const StageKernelState& kernelState() const noexcept { return stageKernel; }

    /** [message thread, prepare] Makes the lookahead rings of every column whose stages ask for
        lookahead (all four when asked) and the sidechain ring when a stage follows the sidechain.
        A new capacity (after prepare) replaces every ring. */
    void ensureLookaheadRings (bool allColumns);

    /** [audio thread, prepare] Zeroes the samples a 10 ms read behind the start reaches in each
        ring of a ready column (when asked) and in the sidechain ring, and rewinds them. */
    void clearLookaheadRings (int factor, bool stageRings) noexcept;

    /** [any thread] The frame around the stage grid: detail nodes, the frame's meters and the stage
        meter figures, the dynamics caches, the pre-EQ mask, the last kernel choice and the
        lookahead-ready mask. The audio thread writes it; prepare, the parameter setup, the
        lookahead rings and the latency queries reach it here. */
    StageFrameState& frameState() noexcept { return stageFrame; }
    const StageFrameState& frameState() const noexcept { return stageFrame; }

    /** [message thread, prepare] The sidechain's detector block for the prepared block size
        (allocates). */
    void prepareSidechain (int block);

    /** [audio thread] Clears every recursive audio-side state (mixer, oversamplers, clip stages,
        DC blocker, band splitters and bus pairs, stage envelopes, EQs, lookahead rings, audio-rate
        state): the recovery step after non-finite audio and part of suspension. */
    void resetAudioState() noexcept;

    /** [any thread] The cells present this block (a band-count fade keeps the rows of the layout
        it leaves), as the last block left them; the routing resolutions read it. */
    const CellFlags& cellGrid() const noexcept { return blockCells; }

    /** [any thread] The highest input peak since the reader last lowered it: the render path only
        raises it, the input normaliser (message thread) reads and lowers it. */
    std::atomic<float>& inputPeakHold() noexcept { return peakHold; }
    const std::atomic<float>& inputPeakHold() const noexcept { return peakHold; }

    /** [audio thread] Counts a sample of the selected stage (finite, at least 1e-4 in magnitude)
        into its raw level-histogram bin; other stages are ignored. */
    void recordStageHistogram (int stage, float x) noexcept;
    /** [audio thread] Once per block: off clears the histogram's active flag; on (re)builds the
        display for the selected stage, then decays it and its peak over the block and raises them
        from the raw bins, which it empties. */
    void updateHistogramDisplay (bool enabled, int numSamples, double sampleRate) noexcept;

    /** [audio thread] Whether stage s's layer B is heard this block (channel-independent stages),
        as the block's stereo test marked it; whether every stage leaves the two channels alike. */
    bool layerBInUse (int stage) const noexcept { return splitLayers[(size_t) stage]; }
    bool isStereoNeutral() const noexcept { return stereoNeutral; }

    /** [any thread] A time parameter in seconds: milliseconds, or with a sync choice, note lengths
        at the tempo the last block read. */
    float syncedParameterSeconds (const std::atomic<float>* milliseconds, float absentMs,
                                  const std::atomic<float>* sync) const noexcept;

    /** [audio thread, or prepare] Every stage's ramps and smoothing coefficients for the rate; a
        stage seen for the first time also takes its gains from its parameters. */
    void prepareStageSmoothers (double sampleRate) noexcept;

    /** [audio thread, prepare] The audio-rate algorithms of every stage layer reseeded, and the
        transport forgotten (prepare and the full reset). */
    void resetAudioRateProcessors() noexcept;
    /** [audio thread] The stage's audio-rate revisions raised for settings that changed from
        these. */
    void bumpAudioRateRevisions (int stage, const std::array<AudioRateSettings, 2>& oldSettings) noexcept;
    /** [audio thread] Every stage layer's sub-trackers restarted. */
    void resetSubTrackers() noexcept;

    /** [any thread] The stage EQ engines' audio half (each function says its thread). */
    StageEqEngines& stageEqEngines() noexcept { return stageEqs; }
    const StageEqEngines& stageEqEngines() const noexcept { return stageEqs; }

private:
    // What one chunk depends on, decided once after the per-block settings are read.
    struct BlockPlan
    {
        int factorIndex = -1;
        bool highQuality = false;
        int factor = 1;
        /** The cells the parameters route this block (with the current band counts). */
        CellFlags routed{};
        bool generalKernel = false;
        KernelVariant variant = KernelVariant::plain;
        /** Oversampler, output manager, grid lookahead and clip delay with their fractions: the
            delay of the analysis taps and the idle accounting. */
        float processingLatency = 0.0f;
        /** The whole samples the dry path adds after its route: grid lookahead and the ceiling's
            look-ahead. */
        int dryDelay = 0;
    };

    // The wet path's linear filters as the dry path's route, as the block's plan and the clip
    // stages' and the ceiling's records say: the twin of the block's oversampler around the
    // anti-aliased clip stages' averages (weighted by their enable ramps), then the ceiling's twin.
    // A block that did not render the wet path routes nothing. Audio thread only.
    class DryRoute final : public PhasedDryPath::Route
    {
    public:
        explicit DryRoute (AudioEngine& owner) noexcept
            : engine (owner)
        {
        }

        void clearRoute() noexcept override;
        void runRoute (float* const* channels, int numChannels, int numSamples, bool replaying) noexcept override;

        /** Whether the route changed nothing in the last block. */
        bool isEmpty() const noexcept;

    private:
        struct ClipAverage
        {
            std::array<float, 2> previous{};
            bool primed = false;
            LinearRamp enable;
        };

        void averageClips (float* const* channels, int numChannels, int numSamples, bool replaying) noexcept;
        static void average (float* const* channels, int numChannels, int numSamples, const ClipStageState& stage,
                             ClipAverage& state, bool replaying) noexcept;

        AudioEngine& engine;
        std::array<ClipAverage, 2> clips;
    };

    // The play head as the last block read it.
    struct Transport
    {
        bool wasPlaying = false;
        std::int64_t expectedPosition = -1;
        std::int64_t lastPosition = -1;
        bool recording = false;
        RelaxedValue<int> restarts{ 0 };
        std::atomic<float> tempo{ 120.0f };
    };

    // The block's input checks: non-finite input zeroed (with the input peaks and their hold), the
    // sidechain's peaks and its detector block per chunk, and the non-finite output check.
    bool zeroNonFiniteInput (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept;
    void measureSidechain (const juce::AudioBuffer<float>& buffer, int inputChannels, int numSamples) noexcept;
    void feedSidechain (const juce::AudioBuffer<float>& buffer, int inputChannels, int start, int length) noexcept;
    bool zeroNonFiniteOutput (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept;
    void recoverFromNonFinite() noexcept;

    // The per-block settings: the curve players' fade time, the curve tables' interpolation, the
    // stereo test (no split channels, no channel angle) with the split stages marked, the frame
    // positions' glides, the stage smoothing and the audio-rate settings; the audio-rate
    // algorithms' realignment on a transport start or jump.
    void updateFadeTime() noexcept;
    void updateInterpolationMode() noexcept;
    void updateStereoNeutral() noexcept;
    void updateFramePositions (int numSamples) noexcept;
    /** Serves the stage resets asked for since the last block. */
    void serveStageResets() noexcept;
    float smoothingSeconds() const noexcept;
    void updateStageSmoothing() noexcept;
    void updateAudioRateSettings() noexcept;
    void realignAudioRateProcessors() noexcept;

    float read (const std::atomic<float>* address, float absent) const noexcept
    {
        return reader.read (address, absent);
    }

    // The steps of a chunk, in signal order.
    void processChunk (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples, bool firstBlock) noexcept;
    void followRenderingMode (int numSamples) noexcept;
    void readBlockSettings (int numSamples) noexcept;
    void planBlock() noexcept;
    // The band splits of the block: the cell grid with the band counts (and their fades), the
    // crossover targets, the glides and fades at the oversampled rate, and what the general walk
    // borrows of the columns and hands back.
    void updateCellGridAndBands() noexcept;
    void updateCrossovers() noexcept;
    void glideCrossovers (int numSamples) noexcept;
    void advanceBandFades (int numSamples) noexcept;
    void prepareGridWalk (GridWalk& walk, bool transition) noexcept;
    void finishGridWalk (const GridWalk& walk, bool transition) noexcept;
    // The oversampling choice of the block and the switch to a new factor or filter kind, which
    // re-prepares everything that runs at the oversampled rate.
    void chooseOversampling (int numSamples) noexcept;
    void switchOversampling (int index, bool highQuality, int numSamples) noexcept;
    // The message thread's builds: a normal 32x or 64x, a high-quality one of the asked filter type.
    void buildOversampler (int index);
    void buildHqOversampler (int index);

    void decideLatency() noexcept;
    void readTransport (int numSamples) noexcept;
    void selectProbeStage() noexcept;
    void updateGlobalMixInput (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept;
    // The dry path of the block: whether the mix, delta listen or the bypass crossfade needs it,
    // the input kept, then (after the ceiling) the route run and the dry aligned.
    void keepDryInput (const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept;
    void renderDryPath() noexcept;
    void captureDelta (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples, bool firstBlock) noexcept;
    void updateGainTargets() noexcept;
    // The idle gate around the chunk: the entry test (the chunk's input and the sidechain against
    // the silence threshold), the accounting on the output and the suspension it decides.
    void enterIdleGateForBlock (const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept;
    void runIdleGate (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples, int latency) noexcept;
    void enterIdle() noexcept;
    void updateSendRamps() noexcept;
    void advanceSendRamps (int numSamples) noexcept;
    void applyInputGain (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept;
    bool canPassThrough() const noexcept;
    void holdSuspended (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept;
    void processWet (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept;
    /** The buffer's left and right peaks (a mono block's into both), stored for the meters. */
    static void publishPeaks (const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples,
                              std::atomic<float>& left, std::atomic<float>& right) noexcept;
    void clearPublishedPeaks() noexcept;
    void renderOversampled (juce::dsp::AudioBlock<float>& block) noexcept;
    void applyOutputCeiling (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept;
    /** The ceiling's bound at full scale on what leaves the plug-in, after the mix and delta. */
    void boundOutput (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept;
    void updateDcSwitch() noexcept;
    void applyDcBlocker (float* const* channels, int numChannels, int numSamples) noexcept;
    void runDetailPreserve (float* const* channels, int numChannels, int numSamples, const ClipDetailScratch& detail,
                            bool inDetailActive, bool outDetailActive) noexcept;
    void renderStageGrid (float* const* channels, int numChannels, int numSamples) noexcept;
    void renderKernel (float* const* channels, int numChannels, int numSamples) noexcept;
    void fillStageViews (std::array<StageKernel::Stage, numStages>& stages) noexcept;
    void fillBlockFigures (StageKernel::Block& block, float* const* channels, int numChannels, int numSamples) noexcept;

    // Delta listen and the analysis feed at the host rate: the dry path's aligned dry subtracted
    // after the global mix, then the taps.
    void prepareDelta();
    void subtractDeltaInput (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept;
    /** The ramping form of delta listen: the aligned dry subtracted at the delta mix, which moves
        toward the target by 20 ms per unit, held at 0 until the dry path has carried `delay` + 1
        samples since the unit went live. */
    void applyDeltaListen (juce::AudioBuffer<float>& buffer, int channels, int samples, float target,
                           int delay) noexcept;
    void decideAnalysisFeed (int numSamples) noexcept;
    void feedAnalysis (const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept;

    // StageKernel::Host
    void updateEqs (int baseSamples, std::array<bool, numStages>& mainEqActive) noexcept override;
    std::uint32_t preEqMask() const noexcept override;

    AudioEngineServices& services;
    const CachedParameters& parameters;
    const FiniteParameterReader& reader;
    Telemetry& telemetry;
    analysis::TapFeed& tapFeed;
    StageArea& stageArea;
    CurveBridge& bridge;
    StageModel& stageModel;
    MotionCapture& motion;
    LiveCurveBaker& liveCurves;

    StageFrameState stageFrame;
    StageKernelState stageKernel;
    StageEqEngines stageEqs;
    BlockPlan plan;
    Transport transport;
    bool renderedSincePrepare = false;
    bool metering = false;
    bool previousBlockOffline = false;

    // The block's input: the input's peaks (non-finite samples zeroed) with their hold, the
    // sidechain's peaks and whether the bus carries one, the detector block the stages follow.
    std::array<float, 2> inputPeaks{ 0.0f, 0.0f };
    std::atomic<float> peakHold{ 0.0f };
    /** Bit per stage whose own state the message thread asked to reset. */
    std::atomic<std::uint32_t> stageResetRequests{ 0 };
    bool sidechainPresent = false;
    std::array<float, 2> sidechainPeaks{ 0.0f, 0.0f };
    std::vector<float> detectorBuffer;

    // The cells present this block, the stereo test and the stages whose layer B is heard.
    CellFlags blockCells{};
    bool stereoNeutral = true;
    std::array<bool, numStages> splitLayers{};

    // Audio-rate algorithms: the revision counter every layer's settings draw from.
    std::uint32_t audioRateRevisionCounter = 0;

    // The idle gate with the block's entry decision and the chunk's input peaks; the block's input
    // peaks stand for the chunk's when the chunk is the whole block and its input was all finite.
    IdleGate gate;
    bool idleOptionOn = false;
    bool idleInputSilent = false;
    bool chunkIsCheckedBlock = false;
    std::array<float, 2> chunkInputPeaks{ 0.0f, 0.0f };

    // Gains around the wet path (auto gain makes the output the input's inverse) and the routing
    // sends, in routing order, with the parameter each send ramp follows (by send index).
    LinearRamp inputGain, outputGain;
    std::array<LinearRamp, numSends> sendGains{};
    std::array<const std::atomic<float>*, numSends> sendAddresses{};

    // The oversamplers with the current choice and the render path's build requests.
    OversamplerSet oversamplerSet;

    // Band splits of the four columns, whether they have been primed by a block since prepare, the
    // band-count fades started and running, the crossover glide's coefficient and the general
    // walk's tail-hold counters by cell (kept in the columns between blocks).
    std::array<ColumnSplit, numColumns> splits;
    bool bandSplittersPrimed = false;
    std::atomic<int> bandLayoutCount{ 0 };
    std::atomic<std::uint32_t> bandFadeBits{ 0 };
    RelaxedValue<float> crossoverCoefficient{ 0.0f };
    std::array<int, numColumns * numRows> gridHoldCounters{};

    // Clip stages around the stage grid (the detail their clipping removed goes to the current
    // work-buffer set of the oversamplers) and the output ceiling after the oversampler's way down.
    ClipStage inputClip, outputClip;
    ClipStageState inputClipState, outputClipState;
    ClipDetailScratch unpreparedDetail; // empty: what a block before the first prepare is given
    OversamplingManager oversamplingManager;

    // DC blocker after the stage grid, with its dry/wet fade toward the wanted state.
    struct DcBlocker
    {
        std::array<DcBlockerChannel, 2> channels{};
        RelaxedValue<float> fadePosition{ 0.0f };
        RelaxedValue<float> fadeStep{ 0.0f };
        RelaxedValue<bool> wanted{ false };
        bool fading = false;
    };
    DcBlocker dc;

    // Global mix, delta listen and the bypass crossfade take the dry path, delayed after its route
    // by the whole-sample delay the chain adds: never more than this at any rate, and no more than
    // longestDryDelay at the prepared one.
    static constexpr int maximumWetLatency = 16384;
    PhasedDryPath dryPath;
    DryRoute dryRoute{ *this };
    bool previousPureWet = false;
    bool pureWet = false;
    bool holdingAllowed = true;
    bool crossfadeWantsDry = false;
    bool dryWanted = false;
    bool mixRuns = false;
    bool wetRendered = false;
    RelaxedValue<bool> dryHeld{ false };
    RelaxedValue<bool> dryRoutePlain{ true };
    RelaxedValue<bool> globalMixSkipped{ false };
    RelaxedValue<bool> passedThrough{ false };

    // Delta listen and the analysis rings fed this block
    float deltaMix = 0.0f;
    int deltaCount = 0;
    bool deltaOn = false;
    bool feedRing2 = false;
    bool feedRing4 = false;
};

} // namespace shaper
