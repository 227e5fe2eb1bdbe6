#pragma once

#include "engine/ThreadIdentity.h"
#include "params/CachedParameters.h"
#include "params/EqFieldTable.h"
#include "params/MorphCache.h"
#include "params/NodeBank.h"
#include "params/ParameterDefaults.h"
#include "params/SlotPool.h"
#include "state/SettingsReader.h"
#include "processor/BypassState.h"
#include "processor/DryAlignmentRing.h"
#include "processor/StageRecord.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <mutex>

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
    double getTailLengthSeconds() const override { return 0.0; }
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

    /** [audio thread] Renders a block in place through the stage grid. */
    void renderBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);

    /** [audio thread] Renders and crossfades toward the dry signal: target 1 fades to dry, 0 back. */
    void renderWithBypassFade (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, float target);

    /** [audio thread] Delays the buffer in place by the reported latency; true when the alignment
        ring was cleared by a latency change in this call. */
    bool alignDryToLatency (juce::AudioBuffer<float>& buffer, int numSamples);

    /** [any thread] Latency in samples of the chain with these settings: oversampler, output
        manager and stage-grid lookahead, summed and taken up to the next whole sample. factorIndex
        is -1 for no oversampling or 0..5 for 2x..64x; bandCounts may be null. */
    int computeLatency (int factorIndex, bool highQuality, bool ceilingOn, int clampMode, int clampLimit,
                        const int* bandCounts) const noexcept;

    /** [any thread] The latency the renderer last computed. */
    int getReportedLatency() const noexcept { return reportedLatency.load(); }

    /** [message thread] One processor tick: republishes model data and reports a changed latency. */
    void tick (float timeStepSeconds);

    /** [message thread] The editor drives the tick while it is open; the processor timer otherwise. */
    void setEditorDrivesTick (bool editorDrives);

    /** [message thread] The editor's frame pump: one tick with the elapsed time, while it drives. */
    void driveTick (double elapsedMilliseconds);

    /** [audio thread] Resets every audio-side state after non-finite audio. */
    void resetAudioState() noexcept;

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

    /** [audio thread] The audio side of the edit handshake, for model work done while rendering. */
    void enterRender() noexcept;
    void leaveRender() noexcept;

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

    /** [message thread] The EQ-node parameter an identifier names ("c2r1_pre_eqNode4Type"),
        creating its side's 228 parameters on first use; null for any other identifier. */
    eqnode::EqNodeParam* findEqNodeParameter (const juce::String& id);

    /** The EQ node bank of a side: 0-11 the stages' main EQs, 12-23 their pre EQs. */
    eqnode::NodeBank& eqNodeBank (int side) noexcept { return eqBanks[(size_t) side]; }
    const eqnode::EqFieldTable& getEqFieldTable() const noexcept { return eqFieldTable; }

    const CachedParameters& getCachedParameters() const noexcept { return cachedParameters; }
    const ParameterDefaults& getParameterDefaults() const noexcept { return parameterDefaults; }
    const MorphCache& getMorphCache() const noexcept { return morphCache; }

    pool::SlotPool& getEqPool() noexcept { return eqPool; }
    pool::SlotPool& getNodePool() noexcept { return nodePool; }
    pool::SlotPool& getSegmentPool() noexcept { return segmentPool; }

    /** [any thread] Switches read at construction. */
    bool isTickGridOn() const noexcept { return tickGridOn; }
    bool usesLegacyIdleGate() const noexcept { return legacyIdleGate; }
    bool usesLegacySmoothing() const noexcept { return legacySmoothing; }
    bool isSlideReadOn() const noexcept { return slideRead; }

    /** [any thread] Some detail-EQ or channel-angle parameter changed since the flag was cleared. */
    bool isEqDirty() const noexcept { return eqDirty.load() != 0; }
    void clearEqDirtyForTesting() noexcept { eqDirty.store (0); }

    juce::AudioProcessorValueTreeState parameters;
    juce::UndoManager undoManager;

    /** Identity of the thread rendering a block right now, noThread outside blocks. */
    std::atomic<ThreadIdentity> audioThreadId { noThread };

    StageArea stageArea;

private:
    // Marks the EQ dirty on any change of the parameters it listens to; allocation- and lock-free.
    class EqDirtyListener : public juce::AudioProcessorParameter::Listener
    {
    public:
        explicit EqDirtyListener (std::atomic<std::uint8_t>& dirtyFlag) : flag (dirtyFlag) {}
        void parameterValueChanged (int, float) override { flag.store (1); }
        void parameterGestureChanged (int, bool) override {}

    private:
        std::atomic<std::uint8_t>& flag;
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
    void renderChunk (juce::AudioBuffer<float>& buffer, int startSample, int numSamples, int numChannels);
    int mainInputChannels() const noexcept;
    bool zeroNonFiniteInput (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept;

    // Parameter configuration
    ParameterDefaults parameterDefaults;
    MorphCache morphCache;
    CachedParameters cachedParameters;
    eqnode::EqFieldTable eqFieldTable;
    std::array<eqnode::NodeBank, eqnode::numSides> eqBanks;
    pool::SlotPool eqPool;
    pool::SlotPool nodePool;
    pool::SlotPool segmentPool;
    std::atomic<std::uint32_t> audioBlockCounter { 0 };
    std::atomic<std::uint8_t> eqDirty { 1 };
    EqDirtyListener eqDirtyListener { eqDirty };
    bool tickGridOn = true;
    bool legacyIdleGate = false;
    bool slideRead = false;

    // Edit lock
    std::atomic<int> editing { 0 };
    std::atomic<std::uint8_t> inRender { 0 };
    std::recursive_mutex editMutex;
    int editNesting = 0;

    // Prepared audio configuration
    std::atomic<double> baseSampleRate { 44100.0 };
    double internalRate = 48000.0;
    int maximumBlockSize = 0;
    std::atomic<int> reportedLatency { 0 };
    std::atomic<int> additionalLatencyForTesting { 0 };

    // Per-block renderer state
    bool renderedSincePrepare = false;
    std::array<float, 2> inputPeaks { 0.0f, 0.0f };
    std::atomic<float> peakHold { 0.0f };
    bool sidechainPresent = false;
    std::array<bool, numColumns * numRows> cellGrid {};
    std::atomic<std::int64_t> nonFiniteEvents { 0 };
    std::atomic<int> renderedBlockCount { 0 };

    // Host bypass
    DryAlignmentRing dryAlignment;
    BypassState bypass;
    bool legacySmoothing = false;

    bool editorDrivesTick = false;

    static_assert (std::atomic<double>::is_always_lock_free);
    static_assert (std::atomic<float>::is_always_lock_free);
    static_assert (std::atomic<std::int64_t>::is_always_lock_free);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ShaperAudioProcessor)
};

} // namespace shaper
