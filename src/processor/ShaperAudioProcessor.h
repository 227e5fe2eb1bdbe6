#pragma once

#include "curve/BakeScratch.h"
#include "engine/BlockFrame.h"
#include "engine/LinearRamp.h"
#include "engine/ThreadIdentity.h"
#include "eqkit/TapFeed.h"
#include "params/DeferredHostWrites.h"
#include "params/LaneRoute.h"
#include "params/LinkState.h"
#include "params/NodeBank.h"
#include "params/ParamIds.h"
#include "params/SlotPool.h"
#include "parts/StageSource.h"
#include "processor/AudioRunTracker.h"
#include "processor/BypassState.h"
#include "processor/ChangeFlags.h"
#include "processor/CurveEditState.h"
#include "processor/DryAlignmentRing.h"
#include "processor/EditGate.h"
#include "processor/IdleGate.h"
#include "processor/MorphCellSnapshot.h"
#include "processor/PendingIndexSet.h"
#include "processor/QualityPreset.h"
#include "processor/RelaxedValue.h"
#include "processor/RoutingSendSnapshot.h"
#include "processor/StagePadLanes.h"
#include "processor/StageRecord.h"
#include "processor/SyncScratch.h"
#include "processor/Telemetry.h"
#include "processor/ThreadRoles.h"
#include "processor/TickWitness.h"
#include "processor/TimedFrame.h"
#include "processor/audio/AudioEngine.h"
#include "processor/bridge/CurveBridge.h"
#include "processor/codec/StateCodec.h"
#include "processor/editorside/EditorSide.h"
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
#include "processor/parameters/ProcessorParameters.h"
#include "processor/pools/SlotPools.h"
#include "state/CurveSnapshot.h"
#include "state/MorphBlendState.h"
#include "state/SettingsReader.h"
#include "state/Slot.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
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
                                          public juce::VST3ClientExtensions,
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
    /** [any thread] The host stops the instance (and, in a VST3 host, tears it down next, with
        no lock against this instance's tick): a tick in flight is waited for, and until the next
        prepareToPlay the tick sends the host nothing (latency, parameter infos, values). */
    void releaseResources() override;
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

    // juce::VST3ClientExtensions
    /** [any thread] Answers a host asking the audio processor component for the tick witness. */
    std::int32_t queryIAudioProcessor (const Steinberg::TUID id, void** object) override
    {
        return tickCount.answerQuery (id, object);
    }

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

    /** [message thread] The parameter writes held back from the host: those the locked tick
        queued (`deferredHostWrites()`) and those that listeners running on another thread (a
        host's render thread applying automation) left to the message thread, link propagation and
        the hand-on reverts. The tick runs them once it has let the edit lock go, since they notify
        the host; while the host has stopped the instance they wait for its next prepare. */
    void serviceDeferredParameterWrites();

    /** [message thread] The host-notifying writes the tick queued while it held the edit lock. */
    DeferredHostWrites& deferredHostWrites() noexcept { return hostWrites; }

    /** [any thread, for tests] How often releaseResources or the destructor found a tick in
        flight and waited for it, over every instance of the process. */
    static int tickWaitCount() noexcept { return tickWaits.load(); }

    /** [any thread] The count of this instance's finished ticks, which a host that must wait for
        the tick can also reach through the VST3 component (`queryIAudioProcessor`). */
    const TickWitness& tickWitness() const noexcept { return tickCount; }

    /** [message thread] The editor drives the tick while it is open; the processor timer otherwise. */
    void setEditorDrivesTick (bool editorDrives);

    /** [message thread] The editor's frame pump: one tick with the elapsed time, while it drives. */
    void driveTick (double elapsedMilliseconds);

    /** [message thread] Applies the "quality" preset to the detail parameters, or turns "quality"
        into "Custom" when a detail parameter left the preset; run by the tick. */
    void applyQualityPreset() { qualityPresets.apply (processorParameters); }

    /** [message thread] Sets a choice parameter to an index (nothing when it already has it). */
    void setChoiceParameter (const juce::String& id, int index) { processorParameters.setChoiceParameter (id, index); }

    /** [message thread] Sets a bool parameter (nothing when it already has the value). */
    void setBoolParameter (const juce::String& id, bool value) { processorParameters.setBoolParameter (id, value); }

    /** [audio thread] The audio engine's EQ update (AudioEngine::updateEqs), for the tests and
        benches that drive it without a block. */
    void updateEqs (int baseSamples) noexcept { renderEngine.updateEqs (baseSamples); }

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

    /** [any thread] The edit lock behind EditLock: its handshake with the rendering side, whether
        the calling thread holds it, and the publications made outside it (processor/EditGate.h). */
    EditGate& editGate() noexcept { return modelEditGate; }
    const EditGate& editGate() const noexcept { return modelEditGate; }

    /** [message thread] Tells the host the parameter names changed; while the calling thread holds
        the edit lock the notice waits for the tick, which gives it after releasing the lock. On a
        thread of the plug-in's own it waits for a tick too until the host has started the instance. */
    void reportParameterInfoChanged();

    //==============================================================================
    // Parameters: the defaults, the morph cache, the cached addresses and their reader, lookups by
    // identifier, programmatic writes, construction switches and settings (processor/parameters/).

    /** [any thread; each function says] The processor's view of its parameter tree. */
    ProcessorParameters& parameterSet() noexcept { return processorParameters; }
    const ProcessorParameters& parameterSet() const noexcept { return processorParameters; }

    /** [any thread] The linear level under which every processor's idle gate treats input as
        silence (1e-5, -100 dB, until a setting says otherwise); shared by the whole process. */
    static float silenceGateThreshold() noexcept { return silenceGateLevel.load (std::memory_order_relaxed); }

    /** [message thread] Stores a linear level as the silence threshold as it is. */
    static void setSilenceGateThreshold (float linearLevel) noexcept { silenceGateLevel.store (linearLevel); }

    /** [message thread] Clamps to -160..0 dB and stores 10^(dB/20) as the silence threshold. */
    static void setSilenceGateDb (float decibels)
    {
        ProcessorParameters::storeSilenceGateDb (silenceGateLevel, decibels);
    }

    /** [message thread] Applies the stored "silenceGateDb" (default -100, positive counts as -100). */
    static void loadSilenceGateSetting (const SettingsReader& settings)
    {
        ProcessorParameters::loadSilenceGateSetting (silenceGateLevel, settings);
    }

    /** The EQ-node model: the banks, their parameters, field changes, edit marks and state. */
    EqNodes& eqNodes() noexcept { return eqNodeModel; }
    const EqNodes& eqNodes() const noexcept { return eqNodeModel; }

    /** The slot pools ("eq", "node", "seg") with their claims and slot operations. */
    SlotPools& pools() noexcept { return slotPools; }
    const SlotPools& pools() const noexcept { return slotPools; }

    //==============================================================================
    // The state tree and its bytes live on stateCodec() (processor/codec/StateCodec.h); the
    // interface properties, preferences and holds it writes are editorSide()'s, the per-stage lists
    // below stay here (message thread).

    StateCodec& stateCodec() noexcept { return codec; }
    const StateCodec& stateCodec() const noexcept { return codec; }

    // Per-stage lists that travel with the state.
    juce::ValueTree writeNoGlide() const;
    void readNoGlide (const juce::ValueTree& tree);
    juce::ValueTree writeOverhand() const;
    void readOverhand (const juce::ValueTree& tree);

    //==============================================================================
    // The undo history, its whole-state steps, preset-file loads and the factory default are
    // `history()`'s (processor/history/History.h).
    History& history() noexcept { return stateHistory; }
    const History& history() const noexcept { return stateHistory; }
    /** [message thread] Loads a grid bank as one undo step (`history().loadGridBankFile`). */
    bool loadGridBankFile (const juce::File& file) { return stateHistory.loadGridBankFile (file); }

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

    /** The stage model: curve edits and their bookkeeping (message thread; each function says). */
    StageModel& model() noexcept { return stageModel; }
    const StageModel& model() const noexcept { return stageModel; }

    /** Not offline, and a block was stamped within the last quarter second of wall time. */
    bool audioIsRunning();
    std::uint32_t getAudioBlockCounter() const noexcept { return audioBlockCounter.load(); }
    std::uint8_t getChangeFlags() const noexcept { return changeFlags.load(); }
    void clearChangeFlags() noexcept { changeFlags.clear(); }

    //==============================================================================
    // The level tools: message thread, from the editor; each sets its gain parameter as one gesture
    // (the stage's "drive" to minus the stage's held level, "inGain" to minus the input's) and
    // takes the hold. The level histogram is the audio engine's, the other stage utilities the
    // stage model's and the curve bridge's.
    void compensateStageDrive (int stage);
    void normalizeInput();

    //==============================================================================
    // Meters and stage resets as the editor uses them (ShaperAudioProcessorMeters.cpp)

    /** [any thread] The highest raw input peak (linear) since the hold was last cleared; the render
        path only raises it. */
    float peakHold() const noexcept;
    /** [message thread] Restarts the input peak hold from 0. */
    void clearPeakHold() noexcept;
    /** [any thread] How many dB the last metered block went over the input or output ceiling, 0
        when it stayed below. */
    float inputOverCeilingDb() const noexcept;
    float outputOverCeilingDb() const noexcept;
    /** [any thread] Some stage's dynamics are asymmetric, so the DC blocker has an offset to take
        out: the same test the render path makes when it switches the blocker. */
    bool dcBlockerEngaged() const noexcept;
    /** [message thread] After the editor reset a stage's parameters: asks the render path to forget
        the stage's frame-position glide, so the reset stage starts from its new position at once.
        Cells and bands stay. Stages outside 0-11 are ignored. */
    void resetStageState (int stage) noexcept;
    /** [message thread] While set, every block publishes its level peaks for the meters. */
    void setMetersWanted (bool wanted) noexcept;
    bool areMetersWanted() const noexcept;

    /** [any thread] The stage links: link state, tables, queue and operations (each says its thread). */
    LinkManager& links() noexcept { return linkManager; }
    const LinkManager& links() const noexcept { return linkManager; }

    /** The grid's topology: cells, sends, band commands, swaps (each function says its thread). */
    GridTopology& grid() noexcept { return gridTopology; }
    const GridTopology& grid() const noexcept { return gridTopology; }

    /** The frame grid: saved frames, frame banks, grid playback, ghosts and kept wavetable sources
        (processor/frames/FrameGrid.h; each function says its thread). */
    FrameGrid& frames() noexcept { return frameGrid; }
    const FrameGrid& frames() const noexcept { return frameGrid; }

    std::uint32_t getPendingClaimsMask() const noexcept { return pendingClaimsMask.load(); }

    /** The float behind a parameter identifier (processor/parameters/ProcessorParameters.h). */
    using RawValue = ProcessorParameters::RawValue;
    /** An EQ node identifier gives its EqNodeParam (made on first use); any other goes to the
        parameter tree and then, renamed by the legacy rename, to the tree again. */
    juce::RangedAudioParameter* findParameter (const juce::String& id)
    {
        return processorParameters.findParameter (id);
    }
    RawValue findRawParameterValue (const juce::String& id) { return processorParameters.findRawParameterValue (id); }

    // The pads' model (processor/pads/PadSystem.h): the pad routings and operations, the instance
    // controls, the live control tables, the pad lanes and their gestures, the segment lane bindings
    // and the hand-on lanes.
    PadSystem& pads() noexcept { return padSystem; }
    const PadSystem& pads() const noexcept { return padSystem; }

    /** [message thread] The glide of a stage's curves after a routing change (the part loads call it
        by this name): `curveBridge().glideStageCurves`, where the stage glides are. */
    void glideStageCurves (int stage);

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
    // What each subsystem asks of this processor: one narrow interface each, answered by one of
    // these nested classes (processor/ProcessorServices.h); through it a subsystem reaches nothing
    // else of the processor. `Services` owns one object of each and is made before any subsystem,
    // so each subsystem takes its object by reference at construction and uses it until the end.
    class MotionCaptureServices;
    class EqServices;
    class PoolServices;
    class UndoServices;
    class MorphCellServices;
    class ModelServices;
    class BridgeServices;
    class LinkManagerServices;
    class GridTopologyServices;
    class FrameServices;
    class PadServices;
    class LiveCurveBakerServices;
    class EngineServices;
    class CodecServices;
    struct Services;
    struct ServicesDeleter
    {
        void operator() (Services* services) const noexcept;
    };
    static std::unique_ptr<Services, ServicesDeleter> makeServices (ShaperAudioProcessor& processor);
    /** The object answering one subsystem's interface (ShaperAudioProcessorServices.cpp). */
    template <typename Interface>
    Interface& servicesFor() noexcept;
    const std::unique_ptr<Services, ServicesDeleter> services = makeServices (*this);

    /** The calling thread is the message thread, as `ThreadRoles` tells it. */
    bool onMessageThread() const noexcept { return threadRoleRecord.onMessageThread(); }

    MotionCapture motionCapture{ servicesFor<MotionServices>() };

    AudioRunTracker audioRun;

public:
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
    static std::atomic<float> silenceGateLevel;
    unsigned layoutPadsChoice = 15;
    unsigned valuePadsChoice = 15;

public:
    //==============================================================================
    // The editor's side (the open flag, the analysis taps and display stage it switches, the view a
    // closed editor hands to the next one, the model-replaced callback, the interface properties,
    // preferences and randomizer holds the state carries) is `editorSide()`'s
    // (processor/editorside/EditorSide.h). The tick the editor drives stays here.
    using EditorViewState = ::shaper::EditorViewState;

    EditorSide& editorSide() noexcept { return editorSideState; }
    const EditorSide& editorSide() const noexcept { return editorSideState; }

    /** [message thread] Whether the editor drives the tick (the processor timer is then stopped). */
    bool isTickDrivenByEditor() const noexcept { return editorDrivesTick; }
    /** [message thread] Whether the processor's own 11 ms timer runs. */
    bool isProcessorTimerRunning() const noexcept { return isTimerRunning(); }

private:
    static_assert (std::atomic<int>::is_always_lock_free);

    /** Whether the tick may send the host its presets, lanes and reports now: set up, not stopped. */
    bool hostReportsOpen() const noexcept
    {
        return hostSetUp.load (std::memory_order_relaxed) && !hostReportsClosed.load();
    }
    /** Whether the notice of changed parameter names may go to the host from this thread now. The
        notice has the host's controller walk all its parameters. On a thread of the plug-in's own
        (JUCE's Linux plug-in message thread while no host run loop serves it) the host's calls come
        from another thread, and a host tears down the controller of an instance it never started
        without calling the processor first: the walk could meet a controller half gone. A started
        instance is stopped first, and the stop waits for the tick. On the host's own threads its
        calls and the notice never overlap. */
    bool parameterInfoNoticeSafeHere() const noexcept
    {
        return juce::Thread::getCurrentThread() == nullptr ||
               (hostStarted.load (std::memory_order_relaxed) && !hostReportsClosed.load());
    }
    /** Closes the tick's reports and waits for a tick in flight (unless called from inside it). */
    void closeHostReports();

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

    float read (const std::atomic<float>* address, float absent) const noexcept
    {
        return processorParameters.reader().read (address, absent);
    }

    // The defaults, the morph cache, the cached addresses and their reader; the EQ-node model is
    // only referred to here.
    ProcessorParameters processorParameters{ parameterTree, eqNodeModel, silenceGateLevel };

    // The banks are bound when the parameters are configured; the pools are only referred to here.
    EqNodes eqNodeModel{ servicesFor<EqNodeServices>(), slotPools };

    ChangeFlags changeFlags;
    SlotPools slotPools{ servicesFor<SlotPoolServices>() };

    History stateHistory{ servicesFor<HistoryServices>() };

    MorphEngine morphEngine{ servicesFor<MorphServices>(), *this };
    std::atomic<std::uint32_t> audioBlockCounter{ 0 };

    // The edit lock; its outermost release republishes the model to the audio side.
    EditGate modelEditGate{ renderingThread, [this] { postEditRefresh(); } };

    // Prepared audio configuration
    int maximumBlockSize = 0;
    std::atomic<int> additionalLatencyForTesting{ 0 };
    // The prepared figures, the reported latency, the block meters and the stage EQ engines' rate,
    // block and counts, written where their work is done and read by others through telemetry().
    Telemetry telemetryState;

    // Quality presets (the oversamplers, the clip stages, the output ceiling and the DC blocker are
    // the audio engine's)
    QualityPresetSync qualityPresets;

    CtcRingListener ctcRingListener{ *this };

    // Rendering mode and the audio rendered since the tick last synchronised the model (the
    // sidechain and the idle gate are the audio engine's)
    std::atomic<bool> lastBlockNonRealtime{ false };
    // Set once the host has prepared the instance, written a parameter or opened its editor: the
    // host has finished setting it up (a state load may still be part of that setup). Until then
    // the tick sends the host no quality-preset writes, lane values, parameter infos or latency.
    std::atomic<bool> hostSetUp{ false };
    // Raised by releaseResources and the destructor, lowered by prepareToPlay: the host stopped the
    // instance and may be tearing it down, so the tick sends it nothing, its parameter writes held.
    // The tick holds the running mutex for its whole length; closing waits on it unless the
    // ticking thread closes.
    std::atomic<bool> hostReportsClosed{ false };
    // Set by the first prepareToPlay: from then on the host stops the instance before tearing it down.
    std::atomic<bool> hostStarted{ false };
    std::mutex tickRunning;
    std::atomic<ThreadIdentity> tickingThread{ noThread };
    static inline std::atomic<int> tickWaits{ 0 };
    TickWitness tickCount;
    // The tick's host-notifying writes, held while it holds the edit lock.
    DeferredHostWrites hostWrites;
    std::atomic<double> offlineClock{ 0.0 };
    float syncStepSeconds = 0.0f;

    // The curve edits and their bookkeeping
    StageModel stageModel{ servicesFor<StageModelServices>(), *this };

    // Blocks rendered (the per-block renderer state is the audio engine's)
    std::atomic<int> renderedBlockCount{ 0 };

    // Host bypass
    DryAlignmentRing dryAlignment;
    BypassState bypass;

    bool editorDrivesTick = false;

    // Audio clock and engine steps
    std::atomic<bool> nonRealtime{ false };
    std::atomic<bool> modeChangePending{ false };
    std::atomic<int> modeChangeFailures{ 0 };

    // Analysis feed (the stage probe's part)
    analysis::TapFeed tapFeed;

    // The audio clock, the take-over, the rebakes and the timed frames
    CurveBridge bridge{ servicesFor<CurveBridgeServices>(), stageRecords };

    std::atomic<std::uint32_t> pendingClaimsMask{ 0 };
    // Stage links
    LinkManager linkManager{ servicesFor<LinkServices>(),
                             { parameterTree, processorParameters.morphCache(), stageRecords, stateHistory, stageModel,
                               gridTopology, eqNodeModel, padSystem } };

    // The grid's topology
    GridTopology gridTopology{ servicesFor<GridServices>(),
                               { stageRecords, parameterTree, processorParameters.cached(),
                                 processorParameters.reader(), telemetryState, renderEngine, stateHistory, stageModel,
                                 linkManager, eqNodeModel, frameGrid, padSystem, morphEngine, bridge, slotPools,
                                 editorSideState } };
    // The frame grid
    FrameGrid frameGrid{ servicesFor<FrameGridServices>(), *this };
    // The pads' model
    PadSystem padSystem{ servicesFor<PadSystemServices>(), *this };

    // The live curve update
    LiveCurveBaker liveCurveBaker{ servicesFor<LiveCurveServices>(), stageRecords, bridge, padSystem, motionCapture };

    static_assert (std::atomic<double>::is_always_lock_free);
    static_assert (std::atomic<float>::is_always_lock_free);
    static_assert (std::atomic<std::int64_t>::is_always_lock_free);

    // The render path of every block (processBlock and the bypass fade).
    AudioEngine renderEngine{ servicesFor<AudioEngineServices>(),
                              { processorParameters.cached(), processorParameters.reader(), telemetryState, tapFeed,
                                stageRecords, bridge, stageModel, motionCapture, liveCurveBaker } };

    // The editor's side; its open flag stays the idle gate's, which reads it per block.
    EditorSide editorSideState{ renderEngine.idleGate().editorOpen, *this };

    // The state tree's save and load
    StateCodec codec{ servicesFor<StateCodecServices>(), *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ShaperAudioProcessor)
};

namespace wt
{
    /** The summary of a stage's kept source and layer-A frames; empty outside 0..11. */
    StageSourceInfo stageSourceInfo (ShaperAudioProcessor& processor, int stage);
} // namespace wt

} // namespace shaper
