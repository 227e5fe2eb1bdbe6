#pragma once

#include "curve/BakeScratch.h"
#include "engine/BlockFrame.h"
#include "engine/LinearRamp.h"
#include "engine/ThreadIdentity.h"
#include "eqkit/TapFeed.h"
#include "params/CachedParameters.h"
#include "params/LaneRoute.h"
#include "params/LinkState.h"
#include "params/MorphCache.h"
#include "params/NodeBank.h"
#include "params/ParamIds.h"
#include "params/ParameterDefaults.h"
#include "params/SlotPool.h"
#include "parts/StageSource.h"
#include "processor/AudioRunTracker.h"
#include "processor/BypassState.h"
#include "processor/ChangeFlags.h"
#include "processor/CurveEditState.h"
#include "processor/DryAlignmentRing.h"
#include "processor/EditorViewState.h"
#include "processor/FiniteParameterReader.h"
#include "processor/IdleGate.h"
#include "processor/LiveBake.h"
#include "processor/MorphCellSnapshot.h"
#include "processor/MotionCapture.h"
#include "processor/PendingIndexSet.h"
#include "processor/RelaxedValue.h"
#include "processor/RoutingSendSnapshot.h"
#include "processor/StagePadLanes.h"
#include "processor/StageRecord.h"
#include "processor/SyncScratch.h"
#include "processor/ThreadRoles.h"
#include "processor/TimedFrame.h"
#include "processor/UiProperties.h"
#include "processor/audio/AudioEngine.h"
#include "processor/bridge/CurveBridge.h"
#include "processor/eqnodes/EqNodes.h"
#include "processor/frames/FrameGrid.h"
#include "processor/grid/GridTopology.h"
#include "processor/history/History.h"
#include "processor/links/LinkManager.h"
#include "processor/morph/MorphEngine.h"
#include "processor/pads/PadSystem.h"
#include "processor/pools/SlotPools.h"
#include "state/CurveSnapshot.h"
#include "state/MorphBlendState.h"
#include "state/PresetInfo.h"
#include "state/SettingsReader.h"
#include "state/Slot.h"
#include "ui/Randomizer.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace shaper
{

// The audio processor: one per plug-in instance, created by createPluginFilter and owned by the
// host wrapper (or the stand-alone holder). It declares the buses, owns the parameter tree and the
// stage area, prepares and renders audio blocks with host bypass, reports latency and runs the
// processor tick. Construction, editing and the tick run on the message thread; processBlock and
// processBlockBypassed on the host's audio thread.
class alignas (64) ShaperAudioProcessor : public juce::AudioProcessor,
                                          public juce::AudioProcessorValueTreeState::Listener,
                                          private juce::Timer
{
public:
    static constexpr int tickPeriodMs = 11;
    static constexpr float tickSeconds = 1.0f / 90.0f;

    ShaperAudioProcessor();
    ~ShaperAudioProcessor() override;

    // juce::AudioProcessor
    const juce::String getName() const override { return "SHAPER"; }
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;
    /** [any thread] The longest the output can go on after the input stops, in seconds, from the
        current parameter values: latency and lookahead, the longest release of a stage's dynamics,
        enabled stage EQ bands and the DC blocker until each has fallen by 90 dB, the oversamplers'
        filter ring and the output-side fades. Reads atomics only. */
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // juce::AudioProcessorValueTreeState::Listener
    void parameterChanged (const juce::String& parameterId, float newValue) override;

    /** [audio thread] Renders and crossfades toward the dry signal: target 1 fades to dry, 0 back. */
    void renderWithBypassFade (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, float target);

    /** [audio thread] Delays the buffer in place by the reported latency; true when the alignment
        ring was cleared by a latency change in this call. */
    bool alignDryToLatency (juce::AudioBuffer<float>& buffer, int numSamples);

    /** [any thread] Latency in samples of the chain with these settings: oversampler, output
        manager and stage-grid lookahead, summed and taken up to the next whole sample, plus the
        clip stages' whole-sample delay under the current clip settings. factorIndex is -1 for no
        oversampling or 0..5 for 2x..64x; bandCounts may be null. */
    int computeLatency (int factorIndex, bool highQuality, bool ceilingOn, int clampMode, int clampLimit,
                        const int* bandCounts) const noexcept;

    /** [any thread] The latency the renderer last computed. */
    int getReportedLatency() const noexcept { return reportedLatency.load(); }

    /** [message thread] One processor tick: republishes model data and reports a changed latency. */
    void tick (float timeStepSeconds);

    /** [message thread] The parameter writes that listeners running on another thread (a host's
        render thread applying automation) left to the message thread: link propagation and the
        hand-on reverts. The tick runs them once it has let the edit lock go, since they notify the
        host. */
    void serviceDeferredParameterWrites();

    /** [message thread] The editor drives the tick while it is open; the processor timer otherwise. */
    void setEditorDrivesTick (bool editorDrives);

    /** [message thread] The editor's frame pump: one tick with the elapsed time, while it drives. */
    void driveTick (double elapsedMilliseconds);

    /** [audio thread] Clears every recursive audio-side state (mixer, oversamplers, clip stages,
        DC blocker, band splitters and bus pairs, stage envelopes, EQs, lookahead rings, audio-rate
        state): the recovery step after non-finite audio and part of suspension. */
    void resetAudioState() noexcept;

    /** [message thread] Applies the "quality" preset to the detail parameters, or turns "quality"
        into "Custom" when a detail parameter left the preset; run by the tick. */
    void applyQualityPreset();

    /** [message thread] Sets a choice parameter to an index (nothing when it already has it). */
    void setChoiceParameter (const juce::String& id, int index);

    /** [message thread] Sets a bool parameter (nothing when it already has the value). */
    void setBoolParameter (const juce::String& id, bool value);

    /** [audio thread, or prepare] Every stage's ramps and smoothing coefficients for the rate; a
        stage seen for the first time also takes its gains from its parameters. */
    void prepareStageSmoothers (double sampleRate) noexcept;

    /** [any thread] Grid lookahead latency in samples for these band counts (may be null), or
        for the cells a resolution routed. The lookahead rings arrive later; until then no column
        delays its signal. */
    int gridLookaheadSamples (const int* bandCounts) const noexcept;
    int gridLookaheadSamples (const std::array<bool, numColumns * numRows>& routed) const noexcept;

    /** [audio thread] Whether the grid carries signal only along simple paths this block, with
        the one split column and its band count (-1 and 1 when none). */
    bool isSimpleGrid (int& splitColumn, int& splitBands) const noexcept;

    /** [audio thread] Whether the stage would leave every sample unchanged this block. False
        outside 0..11. */
    bool isStageNeutral (int stage) const noexcept;

    /** [any thread] Routing queries on the current parameters: the cells a resolution routes
        (forced column -1 for none; band counts and existence flags from the processor when null),
        one stage's routing, the row carrying a column's output, a stage's lookahead and a bus
        send's value. Out-of-range arguments give false, -1 or 0. */
    void resolveGrid (std::array<bool, numColumns * numRows>& routed, int forcedColumn, const int* bandCounts,
                      const std::array<bool, numColumns * numRows>* exists) const noexcept;
    bool isStageRouted (int stage) const noexcept;
    int activeRowOfColumn (int column) const noexcept;
    int stageLookaheadSamples (int stage) const noexcept;
    float busSendGain (int sourceColumn, int row) const noexcept;

    /** [audio thread] The audio engine's EQ update (AudioEngine::updateEqs), for the tests and
        benches that drive it without a block. */
    void updateEqs (int baseSamples) noexcept { renderEngine.updateEqs (baseSamples); }

    //==============================================================================
    // Stage EQ engines (ShaperAudioProcessorEqEngines.cpp). Sides 0-11 are the main EQs of stages
    // 0-11, sides 12-23 their pre EQs. An engine is made on the message thread or in prepare,
    // published once complete and kept for the processor's life; the audio thread asks for one
    // through the engine request mask, which the tick serves.

    /** [message thread, prepare] The side's engine, made when the side has a node on or when
        forced; prepared for the processor's EQ rate and block when a rate is known. Null for a
        side outside 0-23 and for a side without an engine and without a node on. */
    StageEqEngine* ensureEqEngine (int side, bool forced);
    /** [any thread] On the message thread ensureEqEngine without forcing; elsewhere (the audio
        thread, a worker) only raises the side's bit in the request mask when a node is on. */
    void ensureStageEqEngine (int side);
    /** [audio thread, prepare] Stores the processor's EQ rate and block, prepares the stage's
        present engines for them, and clears the stage's EQ flags and its pre-EQ mask bit. */
    void prepareStageEqEngines (int stage, double rate, int block) noexcept;
    /** [audio thread, prepare] Raises the EQ revision, resets both engines of the stage and takes
        their activity afresh (with the pre-EQ mask bit). */
    void refreshStageEqActivity (int stage) noexcept;
    /** [audio thread] The stage's pre-EQ activity and its bit in the pre-EQ mask. */
    void setStagePreEqActive (int stage, bool active) noexcept;
    bool hasStageEqEngine (int side) const noexcept;
    /** [any thread] Bit s: side s waits for its engine. */
    std::uint32_t getPendingEngineMask() const noexcept
    {
        return renderEngine.kernelState().eqEngineRequestMask.load();
    }
    /** [any thread] The rate and block size new engines are prepared for (0 before prepare). */
    double getEqRate() const noexcept { return eqRate.load(); }
    int getEqBlockSize() const noexcept { return eqBlockSize.load(); }
    /** [any thread] Engines made so far, and the count of stage EQ resets. */
    int getEqEngineCount() const noexcept { return eqEngineCount.load(); }
    int getEqRevision() const noexcept { return eqRevision.load(); }

    /** [any thread] The audio engine: the render path and the audio-only state it keeps; prepare,
        the tick, the latency queries and tests reach that state here. */
    AudioEngine& audioEngine() noexcept { return renderEngine; }
    const AudioEngine& audioEngine() const noexcept { return renderEngine; }

    /** [any thread] Read-only views of the audio-side members, for tests and the editor. */
    const DryAlignmentRing& getDryAlignmentRing() const noexcept { return dryAlignment; }
    const BypassState& getBypassState() const noexcept { return bypass; }
    /** [message thread for the choice fields; tests] The analysis feed's probe state. */
    analysis::TapFeed& getTapFeed() noexcept { return tapFeed; }

    /** [any thread] Prepared figures. */
    double getBaseRate() const noexcept { return baseSampleRate.load(); }
    double getInternalRate() const noexcept { return internalRate; }
    int getLookaheadCapacity() const noexcept { return lookaheadCapacity; }
    float getFadeTimeSeconds() const noexcept { return fadeTimeSeconds; }
    int getInterpolationMode() const noexcept { return interpolationMode; }

    /** [any thread] The renderer's state of the last block, for tests and meters. */
    bool wasGlobalMixSkipped() const noexcept { return renderEngine.wasGlobalMixSkipped(); }
    bool didPassThrough() const noexcept { return renderEngine.didPassThrough(); }
    std::array<bool, numColumns * numRows> getCellGrid() const noexcept
    {
        std::array<bool, numColumns * numRows> grid{};
        const auto bits = cellGridBits.load (std::memory_order_relaxed);
        for (size_t i = 0; i < grid.size(); ++i)
            grid[i] = ((bits >> i) & 1u) != 0;
        return grid;
    }
    int getTransportRestartCount() const noexcept { return renderEngine.transportRestartCount(); }
    float getHostTempo() const noexcept { return renderEngine.hostTempo(); }

    /** [any thread] Raised by grid operations: bit i makes send i (its send index) jump. */
    std::atomic<std::uint64_t> sendChangeMask{ 0 };
    /** [any thread] Raised by grid operations: bit s makes stage s's mix fade in from silence. */
    std::atomic<std::uint32_t> mixSnapMask{ 0 };

    /** [any thread] Host-bypass fade position: 0 processed, 1 dry. */
    float getBypassFadePosition() const noexcept { return bypass.fadePosition.load (std::memory_order_relaxed); }

    /** [any thread] Number of blocks whose input or output held non-finite samples. */
    std::int64_t getNonFiniteEventCount() const noexcept { return nonFiniteEvents.load(); }

    /** [message thread] Extra latency added to the computed figure, so that the latency-aligned
        paths can be exercised before any latency-bearing stage is active. For tests only. */
    void setAdditionalLatencyForTesting (int samples) noexcept { additionalLatencyForTesting.store (samples); }

    // Re-entrant guard for every model edit made off the audio thread. On the thread that is
    // rendering a block it holds nothing.
    class EditLock
    {
    public:
        explicit EditLock (ShaperAudioProcessor& processor);
        ~EditLock();

        EditLock (const EditLock&) = delete;
        EditLock& operator= (const EditLock&) = delete;

    private:
        ShaperAudioProcessor* locked = nullptr;
    };

    //==============================================================================
    // Curve publication: each stage's curves cross to the audio side as records through the
    // stage's record exchange; replaced chain references come back through the release ring.

    /** [message thread; audio thread offline] Publishes every stage whose curves changed, with a
        crossfade of glideSeconds (-1 for none); always true. */
    bool publishCurves (float glideSeconds);

    /** [message thread] The per-stage step of publishCurves. */
    void publishStageCurves (int stage, float glideSeconds);

    /** [message thread] Sets both dirty flags of every stage, before a full republication. */
    void markAllStagesDirty() noexcept;

    /** [message thread] Publishes every stage with a reset mark: the next take-over copies the
        models outright and rebuilds both tables. For reseeding while blocks may render. */
    void publishAudioReset();

    /** [message thread, while no block renders] Reseeds the audio side of every stage from the model. */
    void resetAudioStages();

    /** [audio thread; offline publication] Applies a stage's model straight to the audio side;
        clears allApplied when it had to refuse the stage. */
    void applyStageOnAudioThread (int stage, float glideSeconds, bool& allApplied, bool keepSym) noexcept;

    /** [audio thread] Merges a source curve into a scratch curve; true when replaced outright. */
    bool mergeIntoScratch (int stage, int layer, const model::CurveModel& source, model::CurveModel& target,
                           bool keepSym, float symW, float qcColl) noexcept;

    int getCurvesRevision() const noexcept { return curvesRevision.load(); }
    bool isPublishRetryPending() const noexcept { return publishRetry.load() != 0; }

    //==============================================================================
    // The morph cells as the audio side reads them, their publication, bookkeeping and blend are
    // the morph engine's (processor/morph/).
    MorphEngine& morph() noexcept { return morphEngine; }
    const MorphEngine& morph() const noexcept { return morphEngine; }

    //==============================================================================
    // The curve bridge: the audio clock with its engine steps, the audio side's rebakes and timed
    // frames, the release ring (processor/bridge/).
    CurveBridge& curveBridge() noexcept { return bridge; }
    const CurveBridge& curveBridge() const noexcept { return bridge; }

    /** [any thread] The host's non-realtime flag. The VST3 wrapper calls this on the rendering
        thread before every block: an unchanged mode only stores the flag. A changed mode asks for
        the mode's model work (the morph cells' offline curve sets on, freeing them off), done here
        on the message thread and by the next tick when the call came from any other thread. */
    void setNonRealtime (bool isNonRealtime) noexcept override;

    /** [message thread] Does the model work a mode change asked for, under the edit lock: on
        builds the morph cells' offline curve sets and publishes the cells, off frees the parked
        sets. Returns false when the work failed; the request then stays for the next tick. */
    bool serviceModeChange() noexcept;

    /** [any thread] A mode change whose model work has not been done yet. */
    bool isModeChangePending() const noexcept { return modeChangePending.load(); }

    /** [any thread] How often the mode change's model work failed (and was left for a retry). */
    int getModeChangeFailureCount() const noexcept { return modeChangeFailures.load(); }

    /** [audio thread] The audio side's snapshot take-over at the start of the clock step. */
    void takeOverSnapshots() noexcept;

    /** [audio thread] The audio side of the edit handshake, for model work done while rendering. */
    void enterRender() noexcept;
    void leaveRender() noexcept;

    /** [any thread] Whether the calling thread holds the edit lock (the mutex, not the rendering
        thread's empty guard). */
    bool holdsEditLock() const noexcept { return editOwner.load() == currentThreadIdentity(); }

    /** [message thread] Tells the host the parameter names changed; while the calling thread holds
        the edit lock the notice waits for the tick, which gives it after releasing the lock. */
    void reportParameterInfoChanged();

    /** [any thread] Model publications (frame banks, morph cell snapshots) made by a thread that
        held neither the edit lock nor the rendering side of the handshake. Each exchange has one
        producer at a time only because every producer is inside one of the two; an unguarded
        publication could run beside another producer. */
    int getUnguardedPublicationCount() const noexcept { return unguardedPublications.load(); }

    //==============================================================================
    // Parameters: construction-time configuration, raw values, EQ-node parameters, settings.

    /** The linear level under which every processor's idle gate treats input as silence (1e-5,
        -100 dB, until a setting says otherwise); shared by the whole process. */
    static std::atomic<float> silenceGateThreshold;

    /** [message thread] Clamps to -160..0 dB and stores 10^(dB/20) as the silence threshold. */
    static void setSilenceGateDb (float decibels);

    /** [message thread] Applies the stored "silenceGateDb" (default -100, positive counts as -100). */
    static void loadSilenceGateSetting (const SettingsReader& settings);

    /** [message thread] The settings read at the end of construction: "silenceGateDb" (applied only
        when stored at 0 or less) and "defaultQuality" (0-7 selects that quality). */
    void applyConstructionSettings (const SettingsReader& settings);

    /** [any thread] The float that always holds the parameter's current plain value (the morph cache
        for morph-class parameters, else the tree's raw value); null when the layout has none. */
    std::atomic<float>* rawParameterValue (const juce::String& id) const;

    /** The EQ-node model: the banks, their parameters, field changes, edit marks and state. */
    EqNodes& eqNodes() noexcept { return eqNodeModel; }
    const EqNodes& eqNodes() const noexcept { return eqNodeModel; }

    const CachedParameters& getCachedParameters() const noexcept { return cachedParameters; }
    const ParameterDefaults& getParameterDefaults() const noexcept { return parameterDefaults; }
    const MorphCache& getMorphCache() const noexcept { return morphCache; }

    /** The slot pools ("eq", "node", "seg") with their claims and slot operations. */
    SlotPools& pools() noexcept { return slotPools; }
    const SlotPools& pools() const noexcept { return slotPools; }

    /** [any thread] Switches read at construction. */
    bool isTickGridOn() const noexcept { return tickGridOn; }
    bool usesLegacyIdleGate() const noexcept { return legacyIdleGate; }
    bool usesLegacySmoothing() const noexcept { return legacySmoothing; }
    bool isSlideReadOn() const noexcept { return slideRead; }

    /** [any thread] Some detail-EQ or channel-angle parameter changed since the flag was cleared. */
    bool isEqDirty() const noexcept { return eqDirty.load() != 0; }
    void clearEqDirtyForTesting() noexcept { eqDirty.store (0); }

    //==============================================================================
    // The state tree and its bytes (message thread unless noted).

    /** The whole state as one tree, its parameter child still the plain "PARAMS" copy; the flags
        choose the optional children. */
    juce::ValueTree buildStateTree (bool withMorphAndPrefs, bool withPoolsAndSources, bool sourcesByReference);

    /** Builds the tree, packs its parameters and writes its bytes over out's previous content. */
    void writeStateBlob (juce::MemoryBlock& out, bool withMorphAndPrefs, bool withPoolsAndSources,
                         bool sourcesByReference);

    /** Saves the current state in its preset form (no morph cells or editor preferences; pools
        and sources copied) as a preset file, creating its folder first. False when the folder
        cannot be created or the file cannot be written; an old file then stays as it was. */
    bool savePresetFile (const juce::File& target, const std::optional<presets::PresetInfo>& info);

    /** The state that whole-state steps keep: sources referred to rather than copied. */
    void captureWholeState (juce::MemoryBlock& out);

    /** A layer's curve as the state tree carries it: with uids, "stage" and "second". */
    static juce::ValueTree writeStageCurveTree (const model::CurveModel& curve, int stage, int layer);
    /** The curve equals a fully reset one; never for a chain naming an algorithm unknown here. */
    static bool isCurveAtReset (const model::CurveModel& curve);
    /** A node- or segment-pool slot is claimed by a node or segment of this stage layer. */
    bool hasPoolClaim (int stage, int layer) const noexcept;
    /** A slot or pad lane is moving this layer's curve just now, so its saved form is settled. */
    bool isLayerLive (int stage, int layer) const noexcept;
    /** Writes the values the claimed pool slots hold for the layer into a copy of its curve. */
    void settleLaneValues (int stage, int layer, model::CurveModel& copy) const;

    // Per-stage lists that travel with the state.
    juce::ValueTree writeNoGlide() const;
    void readNoGlide (const juce::ValueTree& tree);
    juce::ValueTree writeOverhand() const;
    void readOverhand (const juce::ValueTree& tree);
    /** One stage's parameters of a state tree as a "PARAMS" list of "P" {"f", "v"}, by name. */
    static juce::ValueTree stageParamsTree (const juce::ValueTree& state, int stage);
    /** The stage's layer-A (0) or layer-B (1) curve; null for any other layer or stage. */
    const model::CurveModel* stageCurve (int stage, int layer) const noexcept;

    /** Writes the editor's size, scope look, stage colours, grid cells, split origins and frame-read
        mode onto a state root (the optional ones only when they differ from their defaults). */
    void writeUiProperties (juce::ValueTree& root) const;
    /** Reads them back from a state root: absent ones take their defaults, the rest is clamped. */
    void readUiProperties (const juce::ValueTree& root);
    /** Keeps the scope look within what the scopes can draw. */
    void clampScopeLook() noexcept;
    UiProperties uiProperties;
    /** The main display's available area, where a state without an editor size takes its size;
        empty when no display is known. Tests replace it. */
    std::function<juce::Rectangle<int>()> mainDisplayArea;

    /** [message thread] The editor's preferences and the pad routings as the state carries them;
        invalid until they are set. */
    juce::ValueTree uiPreferencesTree;
    juce::ValueTree slotRoutingTree;
    Randomizer randomizer;

    /** Replaces the "PARAMS" child of a state tree by its packed "PARAMSX" form, in place. */
    void addPackedParameters (juce::ValueTree& state) const;

    /** [any thread] Reads outside bytes as a state tree with its parameters unpacked; an invalid
        tree when the bytes are no whole, sane value tree or their parameter block is refused. */
    juce::ValueTree readStateBlob (const void* bytes, std::size_t size) const;

    //==============================================================================
    // Loading a state (message thread, inside the edit lock).

    /** Loads state bytes into the model. mode 0 takes everything; 1 keeps the running morph cells;
        2 keeps the running routings (as does morphRecall). False, with nothing changed, when the
        bytes hold no readable state; loadedTree then receives nothing. */
    bool applyStateTree (const void* bytes, std::size_t size, int mode, bool morphRecall, juce::ValueTree* loadedTree);
    /** Resets every stage layer, then loads the "CURVE" children of tree into their layers. */
    void applyCurveSnapshotCurves (const juce::ValueTree& tree);
    /** Sets on a loaded root the running values of the interface properties that do not travel
        with presets (those the running state writes). */
    void keepInstanceUiProperties (juce::ValueTree& root) const;
    /** Sets or adds, in a loaded "PARAMS" tree, every instance parameter at its running value;
        with keepOverridden also every parameter the user changed by hand while morphing. */
    void keepInstanceParameters (juce::ValueTree& state, bool keepOverridden) const;

    //==============================================================================
    // The undo history, its whole-state steps, preset-file loads and the factory default are
    // `history()`'s (processor/history/History.h).
    History& history() noexcept { return stateHistory; }
    const History& history() const noexcept { return stateHistory; }

    /** Sends that stage operations moved (bits of RoutingSendSnapshot positions), ORed in. */
    std::atomic<std::uint64_t> routingChangeMask{ 0 };

    // Preset loads that keep pads: the pad dialog's last choice, which every preset load of the
    // editor passes on (bits 0-3 the warp pads whose routing, and whose values, come from the
    // preset). Not saved with the state.
    unsigned lastLayoutPads = 15;
    unsigned lastValuePads = 15;

    //==============================================================================
    // Curve commits, node drags and the host lanes of nodes and segments (message thread; inside
    // the offline engine step also on the rendering thread, where the edit lock holds nothing).

    /** Couples the layers, pushes the curve's host lanes, marks and publishes the change and asks
        for an engine model synchronisation. glideSeconds -1 for none. */
    void commitCurveEdit (int stage, int layer, float glideSeconds);
    /** For each linked node of source, the first node of target with its link id takes its fields
        (keeping its uid); true when target changed. */
    bool mirrorLinkedNodes (const model::CurveModel& source, model::CurveModel& target);
    void markStageUserEdited (int stage);
    /** layer 0, 1 or negative for both. */
    void captureChainOpValues (int stage, int layer);
    void bindNodeSlot (int stage, int nodeIndex, int layer);
    void unbindNodeSlot (int stage, int nodeIndex, int layer);
    void bindSegmentLanes (int stage, int nodeIndex, int layer);
    void endSegmentGestures();
    void beginNodeDrag();
    int endNodeDrag();
    /** mode 1 incremental, anything else forced. */
    void pushNodeCounts (int stage, int mode);
    void pushNodeCountsAllStages();
    void pushNodeLanes (int stage, int mode);
    void pushOverSlope (int stage);
    void setOverSlopeManual (int stage, bool manual);
    void setNodeLayerLink (int stage, int nodeIndex, bool link, int layer);
    void removeLinkedPartnerNode (int stage, int layer, int nodeIndex);
    /** The curve a layer's edits go to: the stage's ghost while the grid sits on it, else the layer. */
    model::CurveModel& curveForEdit (int stage, int layer);
    /** Records one point of a node, segment or pad-control motion (see the motion capture block). */
    void recordMotion (const MotionPoint& point);
    const MotionPoint& getLastMotion() const noexcept { return curveEdits.lastMotion; }
    int getMotionCount() const noexcept { return curveEdits.motionCount; }
    /** Not offline, and a block was stamped within the last quarter second of wall time. */
    bool audioIsRunning();
    /** A segment's ten lane values (Ctrl X and Ctrl Y: NaN without a pad axis). */
    static std::array<float, pool::segmentLaneCount> segmentLaneValues (const model::CurveNode& node) noexcept;
    const std::vector<NodeBinding>& getNodeBindings() const noexcept { return curveEdits.bindings; }
    const StageEditState& stageEditState (int stage) const noexcept { return curveEdits.stages[(size_t) stage]; }
    StageEditState& stageEditState (int stage) noexcept { return curveEdits.stages[(size_t) stage]; }
    /** [any thread] Curve Split changed, for the model side (0) or the audio side (1). */
    bool isCurveSplitChanged (int side) const noexcept { return curveEdits.curveSplitChanged[(size_t) side].load(); }
    std::uint32_t getAudioBlockCounter() const noexcept { return audioBlockCounter.load(); }
    std::uint8_t getChangeFlags() const noexcept { return changeFlags.load(); }
    void clearChangeFlags() noexcept { changeFlags.clear(); }

    //==============================================================================
    // Engine model synchronisation: mode 0 full (construction), 1 model side, 2 audio side.

    bool engineModelSync (int mode, float timeStepSeconds, float glideHintSeconds);
    void updateStageFlags() noexcept;
    /** Starts layer B once per Curve Split switch-on; true when it seeded B from A. */
    bool initSplitLayer (int stage);
    bool adoptAudioResults();
    /** [audio thread] */
    std::uint8_t prepareAudioSplit() noexcept;
    /** [audio thread] */
    void handBackAudioResults() noexcept;
    void copyFramesToLayerB();
    void engineModelSyncOnce();
    /** Some stage's Curve Split ("chanInd") is above 0. */
    bool layersSplit() const noexcept;

    // Slot lanes applied to the curves (inside the synchronisation).
    bool shouldApplyLanes (int stage, bool engineSide) const noexcept;
    /** replayMotions: the audio side's pass, where a node or segment with a recorded motion in flight
        follows the motion instead of its lanes; the message side never reads the audio side's motions. */
    bool applyNodeLanes (int stage, int layer, model::CurveModel& curve, bool updateLastValues, bool onlyHostHeld,
                         bool& moved, bool replayMotions = false);
    bool applySegmentLanes (int stage, int layer, model::CurveModel& curve, bool updateLastValues, bool onlyHostHeld,
                            bool gate, bool applyPadAxes, bool replayMotions = false);
    /** A Fold Shape lane value wrapped into a fold ring of that many shapes (at least 1). */
    static float foldShapeInRing (float value, int ringSize) noexcept;

    //==============================================================================
    // No-glide marks, symmetry and collapse, stage EQ engines and small stage utilities.

    bool setNoGlide (const juce::String& parameterId, bool on);
    void setNoGlideMask (int stage, std::uint8_t mask);
    static bool parseNoGlideId (const juce::String& parameterId, int& stage, int& bit);
    std::uint8_t noGlideMask (int stage) const noexcept { return noGlideBits[(size_t) stage].load(); }
    bool isAnyNoGlide() const noexcept { return anyNoGlide.load(); }
    void setSymWarp (int stage, float amount, int mode);
    void setQcCollapse (int stage, float amount, int mode);
    void pushSymWarpAndCollapse();
    void syncStageSymWarp (int stage);
    void invalidateStageSymmetry() noexcept;
    static bool canDisableGlide (const juce::String& parameterId);
    bool isGlideDisabled (const juce::String& parameterId) const;
    bool anyStageUsesChanInd() const noexcept { return layersSplit(); }
    bool slideReadEnabled() const noexcept { return slideRead; }
    bool stampIsRecent (bool flag, std::uint32_t stamp) const noexcept;
    bool slotStampIsRecent (const pool::SlotPool& slotPool, int slot) const noexcept;
    static int bandCountFromParameter (const std::atomic<float>* bands) noexcept;
    /** [audio thread] */
    void recordStageHistogram (int stage, float x) noexcept;
    /** [audio thread] */
    void updateHistogramDisplay (bool enabled, int numSamples, double sampleRate) noexcept;
    void compensateStageDrive (int stage);
    void normalizeInput();
    LevelMeters& getLevelMeters() noexcept { return curveEdits.levels; }
    /** Seconds of a stage's glide from its time parameter and sync choice. */
    float stageGlideSeconds (int stage) const noexcept;

    //==============================================================================
    // Stage links live on links() (processor/links/LinkManager.h).

    /** [any thread] The stage links: link state, tables, queue and operations (each says its thread). */
    LinkManager& links() noexcept { return linkManager; }
    const LinkManager& links() const noexcept { return linkManager; }

    /** [tick] Lookahead rings, EQ engines and EQ node claims asked for from other threads. */
    void servicePendingEq();
    /** The stage's layer-A curve has a saved frame in use. */
    bool holdsSavedFrame (int stage) const noexcept;
    using ChainSignature = std::vector<chain::ChainPtr>;
    ChainSignature captureChainSignature() const;
    bool chainSignatureUnchanged (const ChainSignature& signature) const;
    int countStaleFrames (const ChainSignature& signature) const;

    //==============================================================================
    // The EQ-node model is `eqNodes()`'s, the slot pools' claims and slot operations `pools()`'s.
    /** A node's values in the node pool's lane order (x, y, smooth, hardness, tilt, bypass, skew,
        squeeze), positions mapped onto 0..1. */
    static std::array<float, pool::nodeLaneCount> nodeLaneValues (const model::CurveNode& node) noexcept;
    /** EQ node motions recorded (for tests). */
    int getEqMotionCount() const noexcept { return eqMotionCount; }

    /** The no-glide mark as the step "No glide"; false when not a mark or already as wanted. */
    bool setNoGlideWithUndo (const juce::String& parameterId, bool on);

    // The grid's topology (cells, sends, bands, swaps and moves) lives on grid()
    // (processor/grid/GridTopology.h).

    /** The grid's topology: cells, sends, band commands, swaps (each function says its thread). */
    GridTopology& grid() noexcept { return gridTopology; }
    const GridTopology& grid() const noexcept { return gridTopology; }

    /** The frame grid: saved frames, frame banks, grid playback, ghosts and kept wavetable sources
        (processor/frames/FrameGrid.h; each function says its thread). */
    FrameGrid& frames() noexcept { return frameGrid; }
    const FrameGrid& frames() const noexcept { return frameGrid; }

    std::uint32_t getPendingClaimsMask() const noexcept { return pendingClaimsMask.load(); }

    /** The float behind a parameter identifier: an EQ node's field in its node table (plain), any
        other parameter's raw value (atomic); both null when there is none. */
    struct RawValue
    {
        std::atomic<float>* atomicValue = nullptr;
        float* plainValue = nullptr;

        bool exists() const noexcept { return atomicValue != nullptr || plainValue != nullptr; }
        float get() const noexcept { return atomicValue != nullptr ? atomicValue->load() : *plainValue; }
    };
    /** An EQ node identifier gives its EqNodeParam (made on first use); any other goes to the
        parameter tree and then, renamed by legacyRename, to the tree again. */
    juce::RangedAudioParameter* findParameter (const juce::String& id);
    RawValue findRawParameterValue (const juce::String& id);
    /** Maps an old parameter identifier to its current one; may be empty. */
    std::function<juce::String (const juce::String&)> legacyRename;

    // The pads' model (processor/pads/PadSystem.h): the pad routings and operations, the instance
    // controls, the live control tables, the pad lanes and their gestures, the segment lane bindings
    // and the hand-on lanes.
    PadSystem& pads() noexcept { return padSystem; }
    const PadSystem& pads() const noexcept { return padSystem; }

    // The stage glides (message thread).
    void glideStageCurves (int stage);
    void setStageGlideTime (int stage, float seconds);

    /** Whether audio blocks have rendered recently (the audio-running tracker). */
    bool audioBlocksFlowing();
    /** The tracker audioBlocksFlowing asks (tests hand it their wall clock). */
    AudioRunTracker& getAudioRunTracker() noexcept { return audioRun; }

    // Motion capture: hand moves stamped on the motion clock, sent per stage through an event ring
    // and replayed on both sides a few milliseconds behind (bodies in ShaperAudioProcessorMotion.cpp).
    using MotionEvent = ::shaper::MotionEvent;
    using MotionSlot = ::shaper::MotionSlot;
    double motionClockNow() const noexcept;
    bool padHeldWhileRunning (int stage, int side) noexcept;
    void recordMotion (int stage, int layer, int kind, int control, std::uint32_t uid, float oldValue, float newValue,
                       float rawOld, float rawTarget);
    void recordNodeMotion (int stage, int layer, std::uint32_t uid, int axis, float oldValue, float newValue);
    void recordSegmentMotion (int stage, int layer, std::uint32_t uid, int lane, float oldValue, float newValue);
    void recordEqNodeMotion (int side, int node, int field, float oldValue, float newValue);
    void cancelMotion (int stage, int layer, int kind, int control);
    bool advanceMotions();
    bool anyMotionActive() const noexcept { return motion.anyActive(); }
    float motionValue (int stage, int layer, int liveSlot, int control, float fallback) const noexcept;
    float instanceControlValue (int stage, int layer, std::uint32_t uid, int control);
    int findMotionSlot (int stage, int layer, int kind, int control, std::uint32_t uid) const noexcept;
    bool audioMotionActive (int stage, int layer, int liveSlot, int control) const noexcept;
    void dropAudioMotion (int stage, int layer, int liveSlot, int control) noexcept;
    /** [audio thread] Once per block before the stages render: takes the rings, replays the slots. */
    void consumeMotionEvents (int numSamples, bool offline) noexcept;
    MotionCapture& getMotionCapture() noexcept { return motion; }
    /** [audio thread; elsewhere the fallback] A node's replayed position on one axis (0 x, 1 y, in
        -1..1). cancel ends its motion; outTarget (may be null) receives the raw target once the
        motion sits on its last point. */
    float nodeMotionValue (int stage, int layer, std::uint32_t uid, int axis, float fallback, bool cancel,
                           float* outTarget) noexcept;
    /** [audio thread] The node's lanes already hold its motion's targets and no newer point is
        queued: its slots are dropped. */
    bool nodeMotionSettled (int stage, int layer, std::uint32_t uid) noexcept;
    /** [audio thread; elsewhere the fallback] A segment lane's replayed value. */
    float segmentMotionValue (int stage, int layer, int control, std::uint32_t uid, float fallback,
                              bool cancel) noexcept;
    struct NodePairMotion
    {
        float x = 0.0f, y = 0.0f;
        bool inFlight = false;
    };
    /** [message thread] A node's replayed x and y (NaN where none is in flight). */
    NodePairMotion nodePairMotion (int stage, int layer, std::uint32_t uid) noexcept;
    /** [audio thread] The in-flight value of field `field` of EQ node `node` on side 0-23, or value. */
    float motionValueOf (int side, int node, int field, float value) noexcept;
    /** [audio thread] The stage has a motion replaying or queued on the audio side. */
    bool motionInFlight (int stage) noexcept;
    /** [audio thread] The value gain, frequency or Q (field 0-2) of node 0-11 of a stage's main
        (side 0) or pre (side 1) EQ takes for this sub-block: its replayed motion, else value. The
        EQ push calls it with the processor as owner. */
    static float eqNodeMotionValue (void* owner, int stage, int side, int node, int field, float value) noexcept;
    /** [message thread] The nodes of a stage layer that a node motion holds, with the position
        each glides toward instead of its own (at most 8); the count. */
    int heldNodePins (int stage, int layer, const model::CurveModel& curve,
                      std::array<model::GlideTarget, MotionCapture::slotsPerSide>& pins) noexcept;
    /** The stage and layer of one of the stages' layer curves (a ghost stands for layer A);
        false (0) when the curve is none of them. */
    bool curveStageLayer (const model::CurveModel& curve, int& stage, int& layer) const noexcept;

    // Live curve update: per block the audio thread gathers each stage layer's live controls,
    // smooths them, lets the layer's player evaluate them per sample and bakes a table once they
    // settle, within a per-block budget (bodies in ShaperAudioProcessorLiveCurves.cpp). Audio
    // thread only, except the counters, which any thread may read.
    using LiveBake = ::shaper::LiveBake;
    using LiveControl = ::shaper::LiveControl;
    /** [any thread] Whether controls on warp lane 0-27 move live (false: they reach the audio as
        re-baked tables; also false for no lane). */
    static bool warpLaneComposedLive (int lane) noexcept;
    /** Once per block, after the motion events and the audio clock, before the stages render. */
    void updateLiveCurves (int numSamples) noexcept;
    /** Runs one pending bake now; false when refused (the budget, or a bake that would allocate). */
    bool runLiveBake (LiveBake& bake, float crossfadeSeconds, bool forced) noexcept;
    /** The audio side took over a published curve: a pending bake of a changed chain runs forced. */
    void flushLiveBakeOnChainChange (int stage, int layer, const model::CurveModel& copy) noexcept;
    /** The value a live control heads for in this block. */
    float liveControlTarget (int stage, int layer, const LiveControl& control) noexcept;
    LiveBake& liveBake (int stage, int layer) noexcept { return (*liveBakes)[(size_t) (stage * 2 + layer)]; }
    /** [audio thread] Pending bakes allowed at once: 12 without oversampling, fewer above. */
    int liveBakeBudget() const noexcept;
    bool liveLayerEligible (int stage, int layer) const noexcept;
    bool liveLayerQuiet (int stage, int layer) const noexcept;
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
    LiveBakeCounters liveBakeCounters;

private:
    /** The calling thread is the message thread, as `ThreadRoles` tells it. */
    bool onMessageThread() const noexcept { return threadRoles.onMessageThread(); }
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
    std::unique_ptr<std::array<LiveBake, 2 * numStages>> liveBakes =
        std::make_unique<std::array<LiveBake, 2 * numStages>>();
    std::uint64_t liveRequestCounter = 0;
    std::int64_t liveBlockCounter = 0;

public:
    AudioRunTracker audioRun;
    // Motion capture; message-side readers evaluate their slots, hence mutable.
    mutable MotionCapture motion;
    // Grid-bank files and a frame cell chosen as one gesture (ShaperAudioProcessorMorph.cpp); the
    // cell operations and the morph position are `morph()`'s.
    /** The "Grids" folder inside the preset folder. */
    static juce::File gridBankFolder();
    /** [message thread] Writes the state with all sixteen cells and its "META" as a grid bank. */
    bool saveGridBankFile (const juce::File& file, const std::optional<presets::PresetInfo>& meta);
    /** [message thread] Loads a grid bank (its cells with it), keeping the current pad routings, as
        one undo step "Load grid <name>"; false, with nothing changed, for a refused file. */
    bool loadGridBankFile (const juce::File& file);
    /** [message thread] Points a stage's frame position at a frame cell inside one change gesture. */
    void selectFrameCellAsGesture (int stage, int frameCell);

    juce::AudioProcessorValueTreeState parameters;

    /** Identity of the thread rendering a block right now, noThread outside blocks. */
    std::atomic<ThreadIdentity> audioThreadId{ noThread };
    /** Which thread is the message thread, asked without the framework's locking check. */
    ThreadRoles threadRoles{ audioThreadId };

    StageArea stageArea;

    //==============================================================================
    // The editor's side: the open flag, the analysis taps and display stage it switches, the view a
    // closed editor hands to the next one and the two callbacks an open editor installs. The flags
    // are read by the audio side per block, hence relaxed atomics; the rest is message thread.
    using EditorViewState = ::shaper::EditorViewState;

    /** [message thread] Set by the editor's constructor, cleared by its destructor; the flag is the
        audio engine's idle gate's (the legacy gate stays awake while an editor is open). */
    void setEditorOpen (bool open) noexcept
    {
        renderEngine.idleGate().editorOpen.store (open, std::memory_order_relaxed);
    }
    /** [any thread] */
    bool isEditorOpen() const noexcept { return renderEngine.idleGate().editorOpen.load (std::memory_order_relaxed); }

    /** [message thread] While set, the spectrum and the vectorscope streams are fed. */
    std::atomic<bool> spectrumTapOn{ false };
    std::atomic<bool> vectorTapOn{ false };

    /** [message thread] The stage whose analysis the processor reports; negative values are ignored. */
    void setDisplayStage (int stage) noexcept;
    /** [any thread] */
    int getDisplayStage() const noexcept { return displayStage.load (std::memory_order_relaxed); }

    /** [message thread] Whether the editor drives the tick (the processor timer is then stopped). */
    bool isTickDrivenByEditor() const noexcept { return editorDrivesTick; }
    /** [message thread] Whether the processor's own 11 ms timer runs. */
    bool isProcessorTimerRunning() const noexcept { return isTimerRunning(); }

    EditorViewState editorViewState;

    using ModelReplacedCallback = std::function<void (model::CurveModel&, int)>;
    /** [message thread] Replaces the callback told about a retired stage model (empty removes it). */
    void setModelReplacedCallback (ModelReplacedCallback callback) { modelReplaced = std::move (callback); }
    /** [message thread] Tells the callback, if set, before the old model is freed. */
    void notifyModelReplaced (model::CurveModel& retired, int stage)
    {
        if (modelReplaced)
            modelReplaced (retired, stage);
    }
    bool hasModelReplacedCallback() const noexcept { return (bool) modelReplaced; }

private:
    // The render path reaches the audio state that has not moved into it yet.
    friend class AudioEngine;
    friend class FrameGrid;
    friend class GridTopology;
    friend class LinkManager;
    friend class MorphEngine;
    friend class PadSystem;

    std::atomic<int> displayStage{ c2r2 };
    ModelReplacedCallback modelReplaced;
    static_assert (std::atomic<int>::is_always_lock_free);

    enum class CurveShapeAmount
    {
        symmetry,
        collapse
    };
    // setSymWarp and setQcCollapse: the same steps on their two fields.
    void setCurveShapeAmount (int stage, float amount, int mode, CurveShapeAmount which);
    // Marks the EQ dirty on any change of the parameters it listens to; allocation- and lock-free.
    class EqDirtyListener : public juce::AudioProcessorParameter::Listener
    {
    public:
        explicit EqDirtyListener (std::atomic<std::uint8_t>& dirtyFlag)
            : flag (dirtyFlag)
        {
        }
        void parameterValueChanged (int, float) override { flag.store (1); }
        void parameterGestureChanged (int, bool) override {}

    private:
        std::atomic<std::uint8_t>& flag;
    };

    // Makes the lookahead rings when a stage's "look" or "scSrc" changes off the audio thread.
    class CtcRingListener : public juce::AudioProcessorValueTreeState::Listener
    {
    public:
        explicit CtcRingListener (ShaperAudioProcessor& owner)
            : processor (owner)
        {
        }
        void parameterChanged (const juce::String& parameterID, float newValue) override;

    private:
        ShaperAudioProcessor& processor;
    };

    /** Builds the host parameter layout; reads no member. */
    juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    /** Construction steps on the parameter tree: default table and seeding, morph cache, cached
        addresses, listeners, switches, EQ field table and banks, pool binding. */
    void configureParameters();

    /** Destruction: detaches every listener construction attached. */
    void releaseParameters();

    juce::StringArray processorListenedIds() const;
    std::vector<juce::AudioProcessorParameter*> eqDirtyListenedParameters() const;

    static BusesProperties declaredBuses();
    void timerCallback() override;
    void reportLatencyIfChanged();
    void postEditRefresh();
    void createAudioSide();
    int mainInputChannels() const noexcept;
    bool zeroNonFiniteInput (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept;
    void measureSidechain (const juce::AudioBuffer<float>& buffer, int inputChannels, int numSamples) noexcept;
    void feedSidechain (const juce::AudioBuffer<float>& buffer, int inputChannels, int start, int length) noexcept;
    void updateFadeTime() noexcept;
    // The block's reading of the global settings: the curve tables' interpolation, and whether
    // every stage leaves the two channels alike (no split channels, no channel angle), with the
    // split stages marked. The gain targets are the audio engine's.
    void updateInterpolationMode() noexcept;
    void updateStereoNeutral() noexcept;
    void updateFramePositions (int numSamples) noexcept;
    void updateStageSmoothing() noexcept;
    void sendValuesInRoutingOrder (float* values) const noexcept;
    bool zeroNonFiniteOutput (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept;
    float smoothingSeconds() const noexcept;
    float syncedParameterSeconds (const std::atomic<float>* milliseconds, float absentMs,
                                  const std::atomic<float>* sync) const noexcept;
    int requestedBandCount (int column) const noexcept;
    // Steps whose work belongs to the curve model, the audio clock, the link state, the lookahead
    // rings and the audio-rate algorithms; they keep their places in the tick and the renderer.
    bool advanceMotions (float timeStepSeconds);
    void syncSlotPoolNodes();
    void syncEngineModel (float timeStepSeconds);
    // Curve commits, lanes and the engine model synchronisation.
    void pushNodeSlotLanes (int stage, int layer, const model::CurveModel& curve, bool incremental, bool nodeMotion);
    void pushSegmentSlotLanes (int stage, int layer, const model::CurveModel& curve, bool incremental);
    void pushLane (pool::SlotPool& slotPool, int slot, int lane, float value, bool incremental);
    bool addNodeBinding (int stage, int layer, int node, std::uint32_t uid, int partnerLayer, int partnerNode);
    bool syncStageNodeLanes (int stage, int mode, bool mayEdit, std::uint32_t& changeMask);
    bool syncStageSegmentLanes (int stage, int mode, std::uint32_t& changeMask);
    bool glideStageSymmetry (int stage, int mode, float f1, bool& stillGliding);
    void inheritEqSide (int sourceSide, int targetSide);
    int collectClaims (const pool::SlotPool& slotPool, int stage, int layer, const model::CurveModel& curve,
                       bool onlyHostHeld, bool needSegment, std::array<int, pool::maxSlots>& slots) const noexcept;
    bool onWholeCell (int stage) const noexcept;
    bool hostHoldsSlot (const pool::SlotPool& slotPool, int slot) const noexcept;
    // Model work that the engine step runs and that other parts of the processor own.
    void runOfflineModelWork();
    void runEngineStepAudioWork() noexcept;
    float stageChanInd (int stage) const noexcept;
    void applyStageRecord (int stage, StageCurveRecord& record) noexcept;
    void rebuildPlayerTables (int stage, const StageCurveRecord* record, bool tableA, bool tableB, float glideA,
                              float glideB, bool recordTableA, bool recordTableB) noexcept;
    void bakeLayerTable (int stage, int layer, CurveTable& target) noexcept;
    // What a merge into a running glide keeps of the audio model (see mergeIntoScratch).
    static bool glideRunning (const model::CurveModel& curve) noexcept;
    int laneDrivenUids (const pool::SlotPool& slotPool, int stage, int layer, const model::CurveModel& curve,
                        bool needSegment, std::array<std::uint32_t, pool::maxSlots>& uids) const noexcept;
    void markLaneBoundControls (int stage, int layer, const model::CurveModel& curve,
                                std::array<std::uint32_t, model::CurveModel::maxOpSlots>& masks) const noexcept;
    int keepMotionNodes (int stage, int layer, const model::CurveModel& audioModel, model::CurveModel& target,
                         std::array<std::uint32_t, MotionCapture::slotsPerSide>& settled) noexcept;
    void realignAudioRateProcessors() noexcept;
    void updateAudioRateSettings() noexcept;
    void bumpAudioRateRevisions (int stage, const std::array<AudioRateSettings, 2>& oldSettings) noexcept;
    void resetAudioRateProcessors() noexcept;
    void resetSubTrackers() noexcept;

    float read (const std::atomic<float>* address, float absent) const noexcept
    {
        return parameterReader.read (address, absent);
    }

    // Parameter configuration
    ParameterDefaults parameterDefaults;
    MorphCache morphCache;
    CachedParameters cachedParameters;

    // What the EQ-node model asks of this processor; it reaches nothing else of it.
    class EqServices : public EqNodeServices
    {
    public:
        explicit EqServices (ShaperAudioProcessor& owningProcessor) noexcept
            : processor (owningProcessor)
        {
        }
        void eqChanged() noexcept override;
        void ensureEqEngine (int side) override;
        void requestClaims (int stage) noexcept override;
        bool onMessageThread() const noexcept override;
        bool audioIsRunning() override;
        void markStageUserEdited (int stage) override;
        int filledMorphCells() const noexcept override;
        void recordMotion (int side, int node, int field, float oldValue, float newValue) override;
        bool linksActive() const noexcept override;
        void propagateEdit (int side, int node, int field, float value) override;
        void propagateHostValue (int side, int node, int field, float value) noexcept override;

    private:
        ShaperAudioProcessor& processor;
    };
    EqServices eqServices{ *this };
    // The banks are bound when the parameters are configured; the pools are only referred to here.
    EqNodes eqNodeModel{ eqServices, slotPools };

    // What the slot pools ask of this processor; the pools reach nothing else of it.
    class PoolServices : public SlotPoolServices
    {
    public:
        explicit PoolServices (ShaperAudioProcessor& owningProcessor) noexcept
            : processor (owningProcessor)
        {
        }
        void eqLaneChanged() noexcept override;
        void curveLaneChanged() noexcept override;
        void claimedLaneEdited (int stage) override;
        void hostEqValue (int side, int node, int field, float value) noexcept override;
        model::CurveModel& claimedCurve (int stage, int layer) override;
        bool curveHasNode (int stage, int layer, std::uint32_t uid) override;
        float eqNodeValue (int side, int node, int field) override;
        std::array<float, pool::nodeLaneCount> nodeSlotValues (const model::CurveNode& node) override;
        std::array<float, pool::segmentLaneCount>
        segmentSlotValues (int slot, int stage, int layer, const model::CurveModel& curve, int index) override;
        juce::String boundLaneName (int key, int lane, const juce::String& defaultName) override;
        void parameterInfoChanged() override;

    private:
        ShaperAudioProcessor& processor;
    };

    int eqMotionCount = 0;
    ChangeFlags changeFlags;
    std::atomic<std::uint8_t> eqDirty{ 1 };
    PoolServices poolServices{ *this };
    SlotPools slotPools{ poolServices };

    // What the history asks of this processor; it reaches nothing else of it.
    class UndoServices : public HistoryServices
    {
    public:
        explicit UndoServices (ShaperAudioProcessor& owningProcessor) noexcept
            : processor (owningProcessor)
        {
        }
        void withEditLock (const std::function<void()>& work) override;
        void writeSnapshotModel (juce::ValueTree& tree, decltype (CurveSnapshot::sources)& sources) override;
        void readSnapshotModel (const juce::ValueTree& tree, const juce::ValueTree& poolsState,
                                const decltype (CurveSnapshot::sources)& sources) override;
        std::uint32_t createdCellMask() const override;
        void applyCellMask (std::uint32_t mask) override;
        juce::ValueTree writeSlotPools() override;
        juce::AudioProcessorValueTreeState& parameterTree() override;
        void captureWholeState (juce::MemoryBlock& out) override;
        bool applyStateTree (const void* bytes, std::size_t size, int mode) override;
        void markModelReplaced() override;
        juce::AudioProcessorEditor* activeEditor() override;
        void noteMovedSends (std::uint64_t sendBits) override;

    private:
        ShaperAudioProcessor& processor;
    };
    UndoServices undoServices{ *this };
    History stateHistory{ undoServices };

    // What the morph cells ask of this processor; they reach nothing else of it.
    class MorphCellServices : public MorphServices
    {
    public:
        explicit MorphCellServices (ShaperAudioProcessor& owningProcessor) noexcept
            : processor (owningProcessor)
        {
        }
        void checkPublicationGuarded() noexcept override;
        bool renderingIdle() const noexcept override;
        bool onRenderingThread() const noexcept override;
        void prepareCellsForAudioBlend() override;

    private:
        ShaperAudioProcessor& processor;
    };
    MorphCellServices morphServices{ *this };
    MorphEngine morphEngine{ morphServices, *this };
    std::atomic<std::uint32_t> audioBlockCounter{ 0 };
    EqDirtyListener eqDirtyListener{ eqDirty };
    bool tickGridOn = true;
    bool legacyIdleGate = false;
    // Read by the audio side's rebakes; a state restore sets it from the interface properties.
    RelaxedValue<bool> slideRead{ false };

    // Edit lock
    std::atomic<int> editing{ 0 };
    std::atomic<std::uint8_t> inRender{ 0 };
    std::recursive_mutex editMutex;
    int editNesting = 0;
    std::atomic<ThreadIdentity> editOwner{ noThread }; // the outermost holder's identity
    std::atomic<int> unguardedPublications{ 0 };
    std::atomic<bool> parameterInfoPending{ false };
    /** Counts (and asserts on) a model publication made outside the edit lock and the handshake. */
    void checkPublicationGuarded() noexcept;

    // Prepared audio configuration
    FiniteParameterReader parameterReader;
    std::atomic<double> baseSampleRate{ 44100.0 };
    RelaxedValue<double> internalRate{ 48000.0 };
    int maximumBlockSize = 0;
    std::atomic<int> reportedLatency{ 0 };
    std::atomic<int> additionalLatencyForTesting{ 0 };
    float fadeTimeSeconds = -1.0f;
    int lookaheadCapacity = 0;
    int interpolationMode = -1;

    // Stage EQ engines: the rate and block new engines are prepared for, written by prepare and by
    // the renderer's oversampling change and read by whoever makes an engine; the mutex keeps two
    // makers from building one side twice. Never taken on the audio thread.
    std::atomic<double> eqRate{ 0.0 };
    std::atomic<int> eqBlockSize{ 0 };
    std::atomic<int> eqEngineCount{ 0 };
    std::atomic<int> eqRevision{ 0 };
    std::mutex eqEngineMutex;

    // Quality presets (the oversamplers, the clip stages, the output ceiling and the DC blocker are
    // the audio engine's)
    int lastAppliedQuality = -2;
    int lastAppliedCeiling = -2;
    int requestedCeiling = -2;

    // The stereo test (the band splits, the gain and send ramps are the audio engine's)
    std::array<bool, numStages> layerBInUse{};
    bool stereoNeutral = true;
    std::atomic<bool> anyNoGlide{ false };
    std::array<std::atomic<std::uint8_t>, numStages> noGlideBits{};

    CtcRingListener ctcRingListener{ *this };

    // Sidechain (the idle gate is the audio engine's)
    std::array<float, 2> sidechainPeaks{ 0.0f, 0.0f };
    std::vector<float> detectorBuffer;
    bool detectorActive = false;
    bool detectorWasActive = false;

    // Rendering mode and the audio rendered since the tick last synchronised the model
    std::atomic<bool> lastBlockNonRealtime{ false };
    bool previousBlockNonRealtime = false;
    std::atomic<double> offlineClock{ 0.0 };
    float syncStepSeconds = 0.0f;
    CurveEditState curveEdits;

    // Per-block renderer state
    std::array<float, 2> inputPeaks{ 0.0f, 0.0f };
    std::atomic<float> peakHold{ 0.0f };
    bool sidechainPresent = false;
    std::array<bool, numColumns * numRows> cellGrid{};
    /** The cell grid as the last block left it, bit (column x 3 + row), for other threads. */
    std::atomic<std::uint16_t> cellGridBits{ 0 };
    std::atomic<std::int64_t> nonFiniteEvents{ 0 };
    std::atomic<int> renderedBlockCount{ 0 };

    // Host bypass
    DryAlignmentRing dryAlignment;
    BypassState bypass;
    bool legacySmoothing = false;

    bool editorDrivesTick = false;

    // Audio clock and engine steps
    std::atomic<bool> nonRealtime{ false };
    float gridGlide = -1.0f;
    std::uint8_t gridGlidePending = 0;
    std::atomic<bool> modeChangePending{ false };
    std::atomic<int> modeChangeFailures{ 0 };

    // Analysis feed (the stage probe's part)
    analysis::TapFeed tapFeed;

    // Audio-rate algorithms: the revision counter every layer's settings draw from
    std::uint32_t audioRateRevisionCounter = 0;

    // What the curve bridge asks of this processor; it reaches nothing else of it.
    class BridgeServices : public CurveBridgeServices
    {
    public:
        explicit BridgeServices (ShaperAudioProcessor& owningProcessor) noexcept
            : processor (owningProcessor)
        {
        }
        bool markRenderingThread() noexcept override;
        void forgetRenderingThread() noexcept override;
        float stageChanInd (int stage) const noexcept override { return processor.stageChanInd (stage); }
        bool layerBInUse (int stage) const noexcept override { return processor.layerBInUse[(size_t) stage]; }
        bool tickGridOn() const noexcept override { return processor.tickGridOn; }
        bool slideRead() const noexcept override { return processor.slideRead; }
        void takeOverSnapshots() noexcept override { processor.takeOverSnapshots(); }
        void runOfflineModelStep() override;
        void runEngineStepAudioWork() noexcept override { processor.runEngineStepAudioWork(); }

    private:
        ShaperAudioProcessor& processor;
    };
    BridgeServices bridgeServices{ *this };
    // The audio clock, the rebakes and the timed frames
    CurveBridge bridge{ bridgeServices, stageArea };

    std::atomic<std::uint32_t> pendingClaimsMask{ 0 };
    // Stage links
    LinkManager linkManager{ *this };
    // The grid's topology
    GridTopology gridTopology{ *this };
    // The frame grid
    FrameGrid frameGrid{ *this };
    // The pads' model
    PadSystem padSystem{ *this };

    // Curve publication
    std::atomic<int> curvesRevision{ 0 };
    std::atomic<std::uint8_t> stageCurvesPending{ 0 };
    std::atomic<std::uint8_t> publishRetry{ 0 };
    bool morphOffAtLastApplication = true;
    bool publishingReset = false;
    std::unique_ptr<std::array<CurveTable, 2>> publishMixTables;

    static_assert (std::atomic<double>::is_always_lock_free);
    static_assert (std::atomic<float>::is_always_lock_free);
    static_assert (std::atomic<std::int64_t>::is_always_lock_free);

    // The render path of every block (processBlock and the bypass fade).
    AudioEngine renderEngine{ *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ShaperAudioProcessor)
};

namespace wt
{
    /** The summary of a stage's kept source and layer-A frames; empty outside 0..11. */
    StageSourceInfo stageSourceInfo (ShaperAudioProcessor& processor, int stage);
} // namespace wt

} // namespace shaper
