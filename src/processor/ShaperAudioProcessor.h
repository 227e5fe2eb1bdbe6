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
#include "processor/MorphCellSnapshot.h"
#include "processor/PendingIndexSet.h"
#include "processor/RelaxedValue.h"
#include "processor/RoutingSendSnapshot.h"
#include "processor/StagePadLanes.h"
#include "processor/StageRecord.h"
#include "processor/SyncScratch.h"
#include "processor/Telemetry.h"
#include "processor/ThreadRoles.h"
#include "processor/TimedFrame.h"
#include "processor/UiProperties.h"
#include "processor/audio/AudioEngine.h"
#include "processor/bridge/CurveBridge.h"
#include "processor/codec/StateCodec.h"
#include "processor/eqnodes/EqNodes.h"
#include "processor/frames/FrameGrid.h"
#include "processor/grid/GridTopology.h"
#include "processor/history/History.h"
#include "processor/links/LinkManager.h"
#include "processor/live/LiveCurveBaker.h"
#include "processor/model/StageModel.h"
#include "processor/morph/MorphEngine.h"
#include "processor/motion/MotionCapture.h"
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
#include <memory>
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

    /** [message thread] Applies the "quality" preset to the detail parameters, or turns "quality"
        into "Custom" when a detail parameter left the preset; run by the tick. */
    void applyQualityPreset();

    /** [message thread] Sets a choice parameter to an index (nothing when it already has it). */
    void setChoiceParameter (const juce::String& id, int index);

    /** [message thread] Sets a bool parameter (nothing when it already has the value). */
    void setBoolParameter (const juce::String& id, bool value);

    /** [audio thread] The audio engine's EQ update (AudioEngine::updateEqs), for the tests and
        benches that drive it without a block. */
    void updateEqs (int baseSamples) noexcept { renderEngine.updateEqs (baseSamples); }

    // The stage EQ engines are two halves: the model half (making and publishing an engine, the
    // request mask the tick serves) is `eqNodes()`'s, the audio half (preparing, activity, the
    // request bit, the EQ dirty flag) `audioEngine().stageEqEngines()`.

    /** [any thread] The audio engine: the render path and the audio-only state it keeps; prepare,
        the tick, the latency queries and tests reach that state here. */
    AudioEngine& audioEngine() noexcept { return renderEngine; }
    const AudioEngine& audioEngine() const noexcept { return renderEngine; }

    /** [any thread] Read-only views of the audio-side members, for tests and the editor. */
    const DryAlignmentRing& getDryAlignmentRing() const noexcept { return dryAlignment; }
    const BypassState& getBypassState() const noexcept { return bypass; }
    /** [message thread for the choice fields; tests] The analysis feed's probe state. */
    analysis::TapFeed& getTapFeed() noexcept { return tapFeed; }

    /** [any thread] The figures, counters and meters the processor and its engine leave for the
        editor, tests and benches (processor/Telemetry.h; each field says who writes it). The
        render path's own figures (the global mix skip, pass-through, transport restarts, host
        tempo) are audioEngine()'s. */
    const Telemetry& telemetry() const noexcept { return telemetryState; }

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
    // The morph cells as the audio side reads them, their publication, bookkeeping and blend are
    // the morph engine's (processor/morph/).
    MorphEngine& morph() noexcept { return morphEngine; }
    const MorphEngine& morph() const noexcept { return morphEngine; }

    //==============================================================================
    // The curve bridge: the curve publication, the take-over, the audio clock with its engine
    // steps, the audio side's rebakes and timed frames, the release ring (processor/bridge/).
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

    /** [any thread] The linear level under which every processor's idle gate treats input as
        silence (1e-5, -100 dB, until a setting says otherwise); shared by the whole process. */
    static float silenceGateThreshold() noexcept { return silenceGateLevel.load (std::memory_order_relaxed); }

    /** [message thread] Stores a linear level as the silence threshold as it is. */
    static void setSilenceGateThreshold (float linearLevel) noexcept { silenceGateLevel.store (linearLevel); }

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

    //==============================================================================
    // The state tree and its bytes live on stateCodec() (processor/codec/StateCodec.h); the
    // interface properties, preferences, routings and holds it writes stay here (message thread).

    StateCodec& stateCodec() noexcept { return codec; }
    const StateCodec& stateCodec() const noexcept { return codec; }

    // Per-stage lists that travel with the state.
    juce::ValueTree writeNoGlide() const;
    void readNoGlide (const juce::ValueTree& tree);
    juce::ValueTree writeOverhand() const;
    void readOverhand (const juce::ValueTree& tree);

    /** [message thread] The interface properties the state carries (editor size, scopes, colours, cells). */
    UiProperties& uiProperties() noexcept { return interfaceProperties; }
    const UiProperties& uiProperties() const noexcept { return interfaceProperties; }
    /** The main display's available area, where a state without an editor size takes its size;
        empty when no display is known. Tests replace the function that asks for it. */
    juce::Rectangle<int> mainDisplayArea() const { return displayArea ? displayArea() : juce::Rectangle<int>(); }
    void setMainDisplayArea (std::function<juce::Rectangle<int>()> area) { displayArea = std::move (area); }

    /** [message thread] The editor's preferences as the state carries them; invalid until they are
        set (the pad routings are the stage model's, `model().slotRoutingTree()`). */
    juce::ValueTree& uiPreferencesTree() noexcept { return uiPreferences; }
    /** [message thread] The randomizer's holds on curves and pads. */
    Randomizer& randomizer() noexcept { return curveRandomizer; }

    //==============================================================================
    // The undo history, its whole-state steps, preset-file loads and the factory default are
    // `history()`'s (processor/history/History.h).
    History& history() noexcept { return stateHistory; }
    const History& history() const noexcept { return stateHistory; }

    // Preset loads that keep pads: the pad dialog's last choice, which every preset load of the
    // editor passes on (bits 0-3 the warp pads whose routing, and whose values, come from the
    // preset). Not saved with the state; message thread.
    unsigned lastLayoutPads() const noexcept { return layoutPadsChoice; }
    unsigned lastValuePads() const noexcept { return valuePadsChoice; }
    void setLastPadChoice (unsigned layoutPads, unsigned valuePads) noexcept
    {
        layoutPadsChoice = layoutPads;
        valuePadsChoice = valuePads;
    }

    //==============================================================================
    // The curve edits (commits, node and segment drags, the host lanes of nodes and segments) and
    // their bookkeeping live on model() (processor/model/StageModel.h).

    /** The stage model: curve edits and their bookkeeping (message thread; each function says). */
    StageModel& model() noexcept { return stageModel; }
    const StageModel& model() const noexcept { return stageModel; }

    /** Not offline, and a block was stamped within the last quarter second of wall time. */
    bool audioIsRunning();
    std::uint32_t getAudioBlockCounter() const noexcept { return audioBlockCounter.load(); }
    std::uint8_t getChangeFlags() const noexcept { return changeFlags.load(); }
    void clearChangeFlags() noexcept { changeFlags.clear(); }

    //==============================================================================
    // Engine model synchronisation, the model side's half (ShaperAudioProcessorModelSync.cpp). The
    // audio side's half (the engine step's), the curve steps both run and the hand-back between
    // them are the curve bridge's: `curveBridge().syncAudioSide`, `prepareAudioSplit`,
    // `handBackAudioResults`, `adoptAudioResults`.

    /** Where the model side's half runs: once at construction (full, no glides), from the tick on
        the message thread, or offline inside the engine step's model work on the rendering thread. */
    enum class ModelSyncPass
    {
        construction,
        tick,
        offline
    };
    /** [message thread; offline the rendering thread] The model side's half; true when it changed
        a curve. */
    bool syncModelSide (float timeStepSeconds, float glideHintSeconds, ModelSyncPass pass = ModelSyncPass::tick);
    /** [message thread; offline the rendering thread] Whether each stage plays its own curve. */
    void updateStageFlags() noexcept;
    /** [message thread] Starts layer B once per Curve Split switch-on; true when it seeded B from A. */
    bool initSplitLayer (int stage);
    /** [message thread] Gives layer B the copy of layer A's frames the offline adoption asked for. */
    void copyFramesToLayerB();
    /** [message thread, construction] The full synchronisation, then the audio side reseeded. */
    void engineModelSyncOnce();
    // The slot lanes applied to the curves inside the synchronisation are the stage model's
    // (`model().syncStageNodeLanes`, ...).

    //==============================================================================
    // Small stage utilities (the no-glide marks and the symmetry and collapse setters are model()'s).

    bool anyStageUsesChanInd() const noexcept { return stageModel.layersSplit(); }
    bool slideReadEnabled() const noexcept { return slideRead; }
    /** [audio thread] */
    void recordStageHistogram (int stage, float x) noexcept;
    /** [audio thread] */
    void updateHistogramDisplay (bool enabled, int numSamples, double sampleRate) noexcept;
    void compensateStageDrive (int stage);
    void normalizeInput();
    /** Seconds of a stage's glide from its time parameter and sync choice. */
    float stageGlideSeconds (int stage) const noexcept;

    //==============================================================================
    // Stage links live on links() (processor/links/LinkManager.h).

    /** [any thread] The stage links: link state, tables, queue and operations (each says its thread). */
    LinkManager& links() noexcept { return linkManager; }
    const LinkManager& links() const noexcept { return linkManager; }

    /** The stage's layer-A curve has a saved frame in use. */
    bool holdsSavedFrame (int stage) const noexcept;
    using ChainSignature = std::vector<chain::ChainPtr>;
    ChainSignature captureChainSignature() const;
    bool chainSignatureUnchanged (const ChainSignature& signature) const;
    int countStaleFrames (const ChainSignature& signature) const;

    //==============================================================================
    // The EQ-node model is `eqNodes()`'s, the slot pools' claims and slot operations `pools()`'s.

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
        parameter tree and then, renamed by the legacy rename, to the tree again. */
    juce::RangedAudioParameter* findParameter (const juce::String& id);
    RawValue findRawParameterValue (const juce::String& id);
    /** Maps an old parameter identifier to its current one; may be empty. */
    void setLegacyRename (std::function<juce::String (const juce::String&)> rename)
    {
        legacyRenaming = std::move (rename);
    }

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

    /** The motion capture: hand moves stamped on the motion clock, sent per stage through an event
        ring and replayed on both sides a few milliseconds behind, with the readers of the replay
        (processor/motion/MotionCapture.h; each function says its thread). */
    MotionCapture& motion() noexcept { return motionCapture; }
    const MotionCapture& motion() const noexcept { return motionCapture; }

    /** The live curve update: per block the audio thread gathers each stage layer's live controls,
        smooths them, lets the layer's player evaluate them per sample and bakes a table once they
        settle, within a per-block budget (processor/live/LiveCurveBaker.h; audio thread only,
        except what says otherwise). */
    LiveCurveBaker& liveCurves() noexcept { return liveCurveBaker; }
    const LiveCurveBaker& liveCurves() const noexcept { return liveCurveBaker; }

private:
    // What each subsystem asks of this processor: one narrow interface each, implemented in
    // processor/ProcessorServices.h; through it a subsystem reaches nothing else of the processor.
    class MotionCaptureServices;
    static std::unique_ptr<MotionServices> makeMotionCaptureServices (ShaperAudioProcessor& processor);
    class EqServices;
    static std::unique_ptr<EqNodeServices> makeEqServices (ShaperAudioProcessor& processor);
    class PoolServices;
    static std::unique_ptr<SlotPoolServices> makePoolServices (ShaperAudioProcessor& processor);
    class UndoServices;
    static std::unique_ptr<HistoryServices> makeUndoServices (ShaperAudioProcessor& processor);
    class MorphCellServices;
    static std::unique_ptr<MorphServices> makeMorphCellServices (ShaperAudioProcessor& processor);
    class ModelServices;
    static std::unique_ptr<StageModelServices> makeModelServices (ShaperAudioProcessor& processor);
    class BridgeServices;
    static std::unique_ptr<CurveBridgeServices> makeBridgeServices (ShaperAudioProcessor& processor);
    class LinkManagerServices;
    static std::unique_ptr<LinkServices> makeLinkManagerServices (ShaperAudioProcessor& processor);
    class GridTopologyServices;
    static std::unique_ptr<GridServices> makeGridTopologyServices (ShaperAudioProcessor& processor);
    class FrameServices;
    static std::unique_ptr<FrameGridServices> makeFrameServices (ShaperAudioProcessor& processor);
    class PadServices;
    static std::unique_ptr<PadSystemServices> makePadServices (ShaperAudioProcessor& processor);
    class LiveCurveBakerServices;
    static std::unique_ptr<LiveCurveServices> makeLiveCurveBakerServices (ShaperAudioProcessor& processor);
    class EngineServices;
    static std::unique_ptr<AudioEngineServices> makeEngineServices (ShaperAudioProcessor& processor);
    class CodecServices;
    static std::unique_ptr<StateCodecServices> makeCodecServices (ShaperAudioProcessor& processor);

    /** The calling thread is the message thread, as `ThreadRoles` tells it. */
    bool onMessageThread() const noexcept { return threadRoleRecord.onMessageThread(); }

    std::unique_ptr<MotionServices> motionServices = makeMotionCaptureServices (*this);
    MotionCapture motionCapture{ *motionServices };

    AudioRunTracker audioRun;

public:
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

    /** The host parameter tree: parameters by identifier, their listeners and the tree's state
        (message thread; raw values and the host's own calls from any thread). */
    juce::AudioProcessorValueTreeState& parameters() noexcept { return parameterTree; }
    const juce::AudioProcessorValueTreeState& parameters() const noexcept { return parameterTree; }

    /** [any thread] Identity of the thread rendering a block right now, noThread outside blocks;
        the edit lock and the thread checks compare against it. */
    ThreadIdentity audioThreadId() const noexcept { return renderingThread.load(); }
    /** [any thread] Marks a thread as the one rendering a block (noThread: none). The audio clock
        marks the host's thread around every block; tests and benchmarks that stand in for a host
        render from their own thread mark it here. */
    void setAudioThreadId (ThreadIdentity thread) noexcept { renderingThread.store (thread); }
    /** [any thread] Which thread is the message thread and which one renders. */
    const ThreadRoles& threadRoles() const noexcept { return threadRoleRecord; }

    /** The stage area: the four columns of stage records and the lookup from StageId to record. */
    StageArea& stageArea() noexcept { return stageRecords; }
    const StageArea& stageArea() const noexcept { return stageRecords; }

private:
    // Their place in the declaration order is kept: members declared below are handed them.
    juce::AudioProcessorValueTreeState parameterTree;
    /** Identity of the thread rendering a block right now, noThread outside blocks. */
    std::atomic<ThreadIdentity> renderingThread{ noThread };
    /** Which thread is the message thread, asked without the framework's locking check. */
    ThreadRoles threadRoleRecord{ renderingThread };
    StageArea stageRecords;

public:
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
    void setSpectrumTapOn (bool on) noexcept { spectrumTap.store (on, std::memory_order_relaxed); }
    void setVectorTapOn (bool on) noexcept { vectorTap.store (on, std::memory_order_relaxed); }
    bool isSpectrumTapOn() const noexcept { return spectrumTap.load (std::memory_order_relaxed); }
    bool isVectorTapOn() const noexcept { return vectorTap.load (std::memory_order_relaxed); }

    /** [message thread] The stage whose analysis the processor reports; negative values are ignored. */
    void setDisplayStage (int stage) noexcept;
    /** [any thread] */
    int getDisplayStage() const noexcept { return displayStage.load (std::memory_order_relaxed); }

    /** [message thread] Whether the editor drives the tick (the processor timer is then stopped). */
    bool isTickDrivenByEditor() const noexcept { return editorDrivesTick; }
    /** [message thread] Whether the processor's own 11 ms timer runs. */
    bool isProcessorTimerRunning() const noexcept { return isTimerRunning(); }

    /** [message thread] The view a closed editor hands to the next one. */
    EditorViewState& editorViewState() noexcept { return editorView; }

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
    std::atomic<int> displayStage{ c2r2 };
    std::atomic<bool> spectrumTap{ false };
    std::atomic<bool> vectorTap{ false };
    EditorViewState editorView;
    UiProperties interfaceProperties;
    std::function<juce::Rectangle<int>()> displayArea;
    juce::ValueTree uiPreferences;
    Randomizer curveRandomizer;
    std::function<juce::String (const juce::String&)> legacyRenaming;
    ModelReplacedCallback modelReplaced;
    static std::atomic<float> silenceGateLevel;
    unsigned layoutPadsChoice = 15;
    unsigned valuePadsChoice = 15;
    static_assert (std::atomic<int>::is_always_lock_free);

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
    // The edit lock's two halves (EditLock and the curve bridge's publication take it): true when
    // taken, which nothing is on the rendering thread; unlockEdits lets go of a lock taken.
    bool lockEdits();
    void unlockEdits();
    void createAudioSide();
    int mainInputChannels() const noexcept;
    float syncedParameterSeconds (const std::atomic<float>* milliseconds, float absentMs,
                                  const std::atomic<float>* sync) const noexcept;
    // Steps whose work belongs to the curve model, the audio clock, the link state, the lookahead
    // rings and the audio-rate algorithms; they keep their places in the tick and the renderer.
    void syncEngineModel (float timeStepSeconds, ModelSyncPass pass);
    // The engine model synchronisation.
    bool glideStageSymmetry (int stage, int mode, float f1, bool& stillGliding);
    bool curveSplitOn (int stage) const noexcept;
    bool symmetryBelowFull (int stage) const noexcept;
    bool onWholeCell (int stage) const noexcept;
    // Model work that the engine step runs and that other parts of the processor own.
    void runOfflineModelWork();
    void runEngineStepAudioWork() noexcept;
    float stageChanInd (int stage) const noexcept;

    float read (const std::atomic<float>* address, float absent) const noexcept
    {
        return parameterReader.read (address, absent);
    }

    // Parameter configuration
    ParameterDefaults parameterDefaults;
    MorphCache morphCache;
    CachedParameters cachedParameters;

    std::unique_ptr<EqNodeServices> eqServices = makeEqServices (*this);
    // The banks are bound when the parameters are configured; the pools are only referred to here.
    EqNodes eqNodeModel{ *eqServices, slotPools };

    ChangeFlags changeFlags;
    std::unique_ptr<SlotPoolServices> poolServices = makePoolServices (*this);
    SlotPools slotPools{ *poolServices };

    std::unique_ptr<HistoryServices> undoServices = makeUndoServices (*this);
    History stateHistory{ *undoServices };

    std::unique_ptr<MorphServices> morphServices = makeMorphCellServices (*this);
    MorphEngine morphEngine{ *morphServices, *this };
    std::atomic<std::uint32_t> audioBlockCounter{ 0 };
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
    int maximumBlockSize = 0;
    std::atomic<int> additionalLatencyForTesting{ 0 };
    // The prepared figures, the reported latency, the block meters and the stage EQ engines' rate,
    // block and counts, written where their work is done and read by others through telemetry().
    Telemetry telemetryState;

    // Quality presets (the oversamplers, the clip stages, the output ceiling and the DC blocker are
    // the audio engine's)
    int lastAppliedQuality = -2;
    int lastAppliedCeiling = -2;
    int requestedCeiling = -2;

    CtcRingListener ctcRingListener{ *this };

    // Rendering mode and the audio rendered since the tick last synchronised the model (the
    // sidechain and the idle gate are the audio engine's)
    std::atomic<bool> lastBlockNonRealtime{ false };
    std::atomic<double> offlineClock{ 0.0 };
    float syncStepSeconds = 0.0f;

    std::unique_ptr<StageModelServices> modelServices = makeModelServices (*this);
    // The curve edits and their bookkeeping
    StageModel stageModel{ *modelServices, *this };

    // Blocks rendered (the per-block renderer state is the audio engine's)
    std::atomic<int> renderedBlockCount{ 0 };

    // Host bypass
    DryAlignmentRing dryAlignment;
    BypassState bypass;
    bool legacySmoothing = false;

    bool editorDrivesTick = false;

    // Audio clock and engine steps
    std::atomic<bool> nonRealtime{ false };
    std::atomic<bool> modeChangePending{ false };
    std::atomic<int> modeChangeFailures{ 0 };

    // Analysis feed (the stage probe's part)
    analysis::TapFeed tapFeed;

    std::unique_ptr<CurveBridgeServices> bridgeServices = makeBridgeServices (*this);
    // The audio clock, the take-over, the rebakes and the timed frames
    CurveBridge bridge{ *bridgeServices, stageRecords };

    std::atomic<std::uint32_t> pendingClaimsMask{ 0 };
    std::unique_ptr<LinkServices> linkServices = makeLinkManagerServices (*this);
    // Stage links
    LinkManager linkManager{ *linkServices,
                             { parameterTree, morphCache, stageRecords, stateHistory, stageModel, gridTopology,
                               eqNodeModel, padSystem } };

    std::unique_ptr<GridServices> gridServices = makeGridTopologyServices (*this);
    // The grid's topology
    GridTopology gridTopology{ *gridServices,
                               { stageRecords, parameterTree, cachedParameters, parameterReader, telemetryState,
                                 renderEngine, stateHistory, stageModel, linkManager, eqNodeModel, frameGrid, padSystem,
                                 morphEngine, bridge, slotPools, interfaceProperties, curveRandomizer } };
    std::unique_ptr<FrameGridServices> frameServices = makeFrameServices (*this);
    // The frame grid
    FrameGrid frameGrid{ *frameServices, *this };
    std::unique_ptr<PadSystemServices> padServices = makePadServices (*this);
    // The pads' model
    PadSystem padSystem{ *padServices, *this };

    std::unique_ptr<LiveCurveServices> liveCurveServices = makeLiveCurveBakerServices (*this);
    // The live curve update
    LiveCurveBaker liveCurveBaker{ *liveCurveServices, stageRecords, bridge, padSystem, motionCapture };

    static_assert (std::atomic<double>::is_always_lock_free);
    static_assert (std::atomic<float>::is_always_lock_free);
    static_assert (std::atomic<std::int64_t>::is_always_lock_free);

    std::unique_ptr<AudioEngineServices> engineServices = makeEngineServices (*this);
    // The render path of every block (processBlock and the bypass fade).
    AudioEngine renderEngine{ *engineServices,
                              { cachedParameters, parameterReader, telemetryState, tapFeed, stageRecords, bridge,
                                stageModel, motionCapture, liveCurveBaker } };

    std::unique_ptr<StateCodecServices> codecServices = makeCodecServices (*this);
    // The state tree's save and load
    StateCodec codec{ *codecServices, *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ShaperAudioProcessor)
};

namespace wt
{
    /** The summary of a stage's kept source and layer-A frames; empty outside 0..11. */
    StageSourceInfo stageSourceInfo (ShaperAudioProcessor& processor, int stage);
} // namespace wt

} // namespace shaper
