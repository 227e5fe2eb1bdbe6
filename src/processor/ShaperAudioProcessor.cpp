#include "processor/ProcessorServices.h"

#include "chain/CurveTable.h"
#include "chain/TreeValues.h"
#include "chain/algo/AlgoRegistry.h"
#include "params/EnvSwitches.h"
#include "params/EqFields.h"
#include "params/PoolKind.h"
#include "processor/FiniteSamples.h"
#include "state/StateTreeKeys.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace shaper
{

namespace
{
    constexpr int maxRenderedChannels = 2;

    bool isMonoOrStereo (const juce::AudioChannelSet& set)
    {
        return set == juce::AudioChannelSet::mono() || set == juce::AudioChannelSet::stereo();
    }

} // namespace

ShaperAudioProcessor::ShaperAudioProcessor()
    : juce::AudioProcessor (declaredBuses())
    , parameterTree (*this, nullptr, statekeys::parameterTreeType, createLayout())
{
    // The wrapper, the stand-alone holder and the tests make the processor on the message thread;
    // from here on no code of the processor asks the framework which thread it runs on.
    if (juce::MessageManager::existsAndIsCurrentThread())
        threadRoleRecord.recordMessageThread();
    stageRecords.assignIdentities();
    editorSideState.setMainDisplayArea (
        [this]
        {
            if (!threadRoleRecord.onMessageThread()) // Thread guard: refused off the message thread.
                return juce::Rectangle<int>();
            const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
            return display != nullptr ? display->userArea : juce::Rectangle<int>();
        });
    configureParameters();
    pads().bindLaneParameters();
    pads().handOnLanes().attach (getParameters(), &threadRoleRecord);
    pads().findGrainDescriptor();
    morph().configureMorph();
    processorParameters.buildReader();
    renderEngine.bindClipStages (processorParameters.cached().inputClip, processorParameters.cached().outputClip);

    // The interpolation weights are built here, never on the first lookup of an audio block.
    juce::ignoreUnused (lanczos3Weights());

    for (int stage = 0; stage < numStages; ++stage)
        stageRecords.stage (stage).curveDirty = { true, true };
    createAudioSide();

    // The stages' chains come from their pad banks; no block renders yet, so the audio side is
    // taken again from the routed model. The first commit compares against the state the processor
    // starts in: the undo baseline, captured once here (nothing before this point reads it).
    pads().applyAllPadRoutings();
    bridge.resetAudioStages();
    bridge.drainReleaseRing();
    stateHistory.recaptureBaselineUnlocked();
    processorParameters.applyConstructionSettings (SettingsFileReader());
    // The first tick applies the quality's row unless a host moves a detail parameter first.
    qualityPresets.forgetApplied (processorParameters);
    // The tick starts last: where it runs on a thread of the plug-in's own (the Linux VST3 wrapper),
    // it would otherwise meet the rest of this construction.
    startTimer (tickPeriodMs);
}

void ShaperAudioProcessor::createAudioSide()
{
    bridge.createStorage();

    // Every audio-side curve gets its storage here, so that no audio-side bake ever grows it.
    for (int stage = 0; stage < numStages; ++stage)
    {
        auto& record = stageRecords.stage (stage);
        for (auto& player : record.players)
            player.setAudioThreadId (&renderingThread);
        for (size_t layer = 0; layer < 2; ++layer)
        {
            auto& model = record.audio.audioModels[layer];
            model.reserveStorage();
            model.preallocate();
            record.audio.runRecordCount[layer].store ((int) model.runCaches.size());
        }
    }
    // The curve publication records need nothing here: only the message thread fills them, and it
    // reserves a record's storage as it first fills it, so a stage that is never published holds none.

    // No block renders yet, so the audio side is seeded directly.
    bridge.resetAudioStages();
}

ShaperAudioProcessor::~ShaperAudioProcessor()
{
    // A tick in flight on the plug-in's own message thread finishes before anything goes.
    stopTimer();
    closeHostReports();
    pads().handOnLanes().detach();
    pads().unbindLaneParameters();
    morph().releaseMorph();
    releaseParameters();
}

juce::AudioProcessor::BusesProperties ShaperAudioProcessor::declaredBuses()
{
    return BusesProperties()
        .withInput ("Input", juce::AudioChannelSet::stereo(), true)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true)
        .withInput ("Sidechain", juce::AudioChannelSet::stereo(), true);
}

//==============================================================================
bool ShaperAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto mainOutput = layouts.getMainOutputChannelSet();

    if (!isMonoOrStereo (mainOutput) || layouts.getMainInputChannelSet() != mainOutput)
        return false;

    if (layouts.inputBuses.size() >= 2)
    {
        const auto sidechain = layouts.getChannelSet (true, 1);
        if (!sidechain.isDisabled() && !isMonoOrStereo (sidechain))
            return false;
    }

    return true;
}

//==============================================================================
//==============================================================================
void ShaperAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    if (bypass.fadePosition.load (std::memory_order_relaxed) != 0.0f)
    {
        if (!processorParameters.usesLegacySmoothing() && bypass.primed && bypass.fits (buffer.getNumSamples()))
        {
            renderWithBypassFade (buffer, midi, 0.0f);
            return;
        }

        bypass.fadePosition.store (0.0f, std::memory_order_relaxed);
        bypass.dryHandOver = 0.0f;
    }

    bypass.primed = true;
    bypass.alignedDryCount = 0;
    juce::ignoreUnused (midi);
    renderEngine.process (buffer);
}

void ShaperAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const int numSamples = buffer.getNumSamples();

    if ((bypass.fadePosition.load (std::memory_order_relaxed) != 1.0f || bypass.dryHandOver != 1.0f) && bypass.primed &&
        !processorParameters.usesLegacySmoothing() && bypass.fits (numSamples))
    {
        renderWithBypassFade (buffer, midi, 1.0f);
        return;
    }

    // Immediate switch: the output is the input delayed by the reported latency; the renderer
    // does not see these blocks.
    bypass.fadePosition.store (1.0f, std::memory_order_relaxed);
    bypass.dryHandOver = 1.0f;
    renderEngine.forgetDryPath();
    bypass.primed = true;
    bypass.processedCount = 0;
    const bool cleared = alignDryToLatency (buffer, numSamples);
    bypass.alignedDryCount = cleared ? numSamples : BypassState::saturatingAdd (bypass.alignedDryCount, numSamples);
}

void ShaperAudioProcessor::renderWithBypassFade (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, float target)
{
    const int numSamples = buffer.getNumSamples();
    const int channels = std::min ({ mainInputChannels(), buffer.getNumChannels(), maxRenderedChannels });
    const int alignedBefore = bypass.alignedDryCount;
    const int processedBefore = bypass.processedCount;

    bypass.captureDry (buffer, channels, numSamples);
    const bool cleared =
        dryAlignment.align (bypass.dryBuffer, maxRenderedChannels, numSamples, telemetryState.reportedLatency.load());
    bypass.alignedDryCount = cleared ? numSamples : BypassState::saturatingAdd (bypass.alignedDryCount, numSamples);

    juce::ignoreUnused (midi);
    renderEngine.wantAlignedDry (true);
    renderEngine.process (buffer);
    renderEngine.wantAlignedDry (false);
    bypass.processedCount = BypassState::saturatingAdd (bypass.processedCount, numSamples);

    // The dry signal as the wet path carries it meets the processed one, unless it is the plain
    // delayed input anyway.
    const float* phased[maxRenderedChannels] = { renderEngine.alignedDry (0), renderEngine.alignedDry (1) };
    const bool usePhased = renderEngine.hasAlignedDry() && !renderEngine.alignedDryIsPlain();

    const int latency = telemetryState.reportedLatency.load();
    const float position = bypass.fadePosition.load (std::memory_order_relaxed);

    // Until the ring has carried a full latency of fresh input the dry signal is not valid yet.
    if (target == 1.0f && position == 0.0f && alignedBefore < latency)
        return;

    // Until the renderer has flushed its latency the processed signal is not valid yet.
    if (target == 0.0f && position == 1.0f && processedBefore < latency)
    {
        bypass.replaceWithDry (buffer, channels, numSamples);
        return;
    }

    bypass.crossfade (buffer, channels, numSamples, target, usePhased ? phased : nullptr);
}

bool ShaperAudioProcessor::alignDryToLatency (juce::AudioBuffer<float>& buffer, int numSamples)
{
    const int channels = std::min (mainInputChannels(), buffer.getNumChannels());
    return dryAlignment.align (buffer, channels, numSamples, telemetryState.reportedLatency.load());
}

//==============================================================================
int ShaperAudioProcessor::mainInputChannels() const noexcept
{
    return getMainBusNumInputChannels();
}

//==============================================================================
int ShaperAudioProcessor::EngineServices::sidechainChannels() const noexcept
{
    auto* sidechain = processor.getBusCount (true) > 1 ? processor.getBus (true, 1) : nullptr;
    return sidechain != nullptr && sidechain->isEnabled() ? sidechain->getNumberOfChannels() : 0;
}

void ShaperAudioProcessor::EngineServices::noteRenderingMode (bool offline, bool modeChanged) noexcept
{
    if (modeChanged)
        processor.offlineClock.store (0.0);
    processor.lastBlockNonRealtime.store (offline, std::memory_order_relaxed);
}

void ShaperAudioProcessor::EngineServices::advanceOfflineClock (int numSamples) noexcept
{
    auto& clock = processor.offlineClock;
    double value = clock.load (std::memory_order_relaxed);
    while (!clock.compare_exchange_weak (value, value + numSamples, std::memory_order_relaxed))
    {
    }
}

void ShaperAudioProcessor::EngineServices::blockRendered() noexcept
{
    processor.renderedBlockCount.fetch_add (1);
    processor.audioBlockCounter.fetch_add (1, std::memory_order_relaxed);
}

float ShaperAudioProcessor::EngineServices::silenceThreshold() const noexcept
{
    return silenceGateLevel.load (std::memory_order_relaxed);
}

} // namespace shaper
