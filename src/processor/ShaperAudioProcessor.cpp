#include "processor/ShaperAudioProcessor.h"

#include "curve/BakeScratch.h"
#include "params/EnvSwitches.h"
#include "params/EqFields.h"
#include "params/PoolKind.h"

#include <algorithm>
#include <cmath>

namespace shaper
{

namespace
{
    constexpr int undoUnitsLimit = 16'777'216;
    constexpr int undoTransactionsKept = 64;
    constexpr int maxRenderedChannels = 2;
    constexpr int stateVersion = 4;
    const juce::Identifier stateRootType { "ZEMRA" };
    const juce::Identifier stateVersionKey { "version" };

    bool isMonoOrStereo (const juce::AudioChannelSet& set)
    {
        return set == juce::AudioChannelSet::mono() || set == juce::AudioChannelSet::stereo();
    }
} // namespace

ShaperAudioProcessor::ShaperAudioProcessor()
    : juce::AudioProcessor (declaredBuses()),
      parameters (*this, nullptr, "PARAMS", createLayout()),
      eqPool (pool::eqKind(), nullptr, eqfields::makeFieldSpecs()),
      nodePool (pool::nodeKind(), nullptr, pool::nodeLaneDescs()),
      segmentPool (pool::segKind(), nullptr, pool::segmentLaneDescs())
{
    stageArea.assignIdentities();
    configureParameters();

    startTimer (tickPeriodMs);
    undoManager.setMaxNumberOfStoredUnits (undoUnitsLimit, undoTransactionsKept);

    for (int stage = 0; stage < numStages; ++stage)
        stageArea.stage (stage).curveDirty = { true, true };

    applyConstructionSettings (SettingsFileReader());
}

ShaperAudioProcessor::~ShaperAudioProcessor()
{
    stopTimer();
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

    if (! isMonoOrStereo (mainOutput) || layouts.getMainInputChannelSet() != mainOutput)
        return false;

    if (layouts.inputBuses.size() >= 2)
    {
        const auto sidechain = layouts.getChannelSet (true, 1);
        if (! sidechain.isDisabled() && ! isMonoOrStereo (sidechain))
            return false;
    }

    return true;
}

juce::AudioProcessorEditor* ShaperAudioProcessor::createEditor()
{
    return nullptr;
}

bool ShaperAudioProcessor::hasEditor() const
{
    // The editor window is not part of this build yet; hosts and the stand-alone shell fall back to
    // their generic parameter views.
    return false;
}

//==============================================================================
void ShaperAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    baseSampleRate.store (sampleRate);
    internalRate = sampleRate > 0.0 ? sampleRate : 48000.0;
    setRateAndBufferSizeDetails (sampleRate, maximumExpectedSamplesPerBlock);
    maximumBlockSize = std::max (0, maximumExpectedSamplesPerBlock);

    renderedSincePrepare = false;

    reportedLatency.store (computeLatency (-1, false, false, 0, 0, nullptr));
    reportLatencyIfChanged();

    // One second beyond the largest block lets the dry path carry any latency the chain reports.
    const double rate = sampleRate > 0.0 ? sampleRate : internalRate;
    dryAlignment.prepare (maxRenderedChannels, maximumBlockSize + (int) std::ceil (rate));
    bypass.prepare (rate, maximumBlockSize);
}

int ShaperAudioProcessor::computeLatency (int factorIndex, bool highQuality, bool ceilingOn, int clampMode,
                                          int clampLimit, const int* bandCounts) const noexcept
{
    // No oversampler, output clamp or lookahead stage contributes latency yet; the parameters keep
    // the one formula that prepare, the renderer and the tick share.
    juce::ignoreUnused (factorIndex, highQuality, ceilingOn, clampMode, clampLimit, bandCounts);
    const float chainLatency = 0.0f;
    const float managerLatency = 0.0f;
    const float gridLookahead = 0.0f;

    const int latency = (int) std::ceil (managerLatency + chainLatency + gridLookahead);
    return latency + std::max (0, additionalLatencyForTesting.load());
}

void ShaperAudioProcessor::reportLatencyIfChanged()
{
    const int latency = reportedLatency.load();

    // The framework's setter tells the host only when the figure actually changed.
    if (latency != getLatencySamples())
        setLatencySamples (latency);
}

//==============================================================================
void ShaperAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    if (bypass.fadePosition.load (std::memory_order_relaxed) != 0.0f)
    {
        if (! legacySmoothing && bypass.primed && bypass.fits (buffer.getNumSamples()))
        {
            renderWithBypassFade (buffer, midi, 0.0f);
            return;
        }

        bypass.fadePosition.store (0.0f, std::memory_order_relaxed);
    }

    bypass.primed = true;
    bypass.alignedDryCount = 0;
    renderBlock (buffer, midi);
}

void ShaperAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const int numSamples = buffer.getNumSamples();

    if (bypass.fadePosition.load (std::memory_order_relaxed) != 1.0f && bypass.primed && !legacySmoothing &&
        bypass.fits (numSamples))
    {
        renderWithBypassFade (buffer, midi, 1.0f);
        return;
    }

    // Immediate switch: the output is the input delayed by the reported latency.
    bypass.fadePosition.store (1.0f, std::memory_order_relaxed);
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
    const bool cleared = dryAlignment.align (bypass.dryBuffer, maxRenderedChannels, numSamples, reportedLatency.load());
    bypass.alignedDryCount = cleared ? numSamples : BypassState::saturatingAdd (bypass.alignedDryCount, numSamples);

    renderBlock (buffer, midi);
    bypass.processedCount = BypassState::saturatingAdd (bypass.processedCount, numSamples);

    const int latency = reportedLatency.load();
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

    bypass.crossfade (buffer, channels, numSamples, target);
}

bool ShaperAudioProcessor::alignDryToLatency (juce::AudioBuffer<float>& buffer, int numSamples)
{
    const int channels = std::min (mainInputChannels(), buffer.getNumChannels());
    return dryAlignment.align (buffer, channels, numSamples, reportedLatency.load());
}

//==============================================================================
void ShaperAudioProcessor::renderBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ignoreUnused (midi);
    const juce::ScopedNoDenormals noDenormals;

    renderedSincePrepare = true;
    audioThreadId.store (currentThreadIdentity());
    // While it renders, this thread must never create a curve-evaluation workspace of its own.
    model::BakeScratch::setThreadRealtime (true);

    for (int stage = 0; stage < numStages; ++stage)
    {
        const auto& record = stageArea.stage (stage);
        cellGrid[(size_t) (record.columnIndex * numRows + record.rowIndex)] = record.cellExists;
    }

    const int inputChannels = mainInputChannels();
    const int channels = std::min ({ buffer.getNumChannels(), inputChannels > 0 ? inputChannels : buffer.getNumChannels(),
                                     maxRenderedChannels });
    const int numSamples = buffer.getNumSamples();

    if (channels > 0 && numSamples > 0)
    {
        if (zeroNonFiniteInput (buffer, channels, numSamples))
        {
            resetAudioState();
            nonFiniteEvents.fetch_add (1);
        }

        const int sidechainChannels = getBusCount (true) > 1 && getBus (true, 1)->isEnabled()
                                          ? getBus (true, 1)->getNumberOfChannels()
                                          : 0;
        sidechainPresent = sidechainChannels > 0 && buffer.getNumChannels() >= inputChannels + sidechainChannels;

        renderedBlockCount.fetch_add (1);
        audioBlockCounter.fetch_add (1, std::memory_order_relaxed);
        reportedLatency.store (computeLatency (-1, false, false, 0, 0, stageArea.columnBandCounts.data()));

        // A host may hand over more samples than it announced in prepareToPlay; every chunk the
        // stage grid sees stays within the prepared block so no buffer is ever outgrown.
        const int chunkLength = maximumBlockSize > 0 ? maximumBlockSize : numSamples;
        for (int start = 0; start < numSamples; start += chunkLength)
            renderChunk (buffer, start, std::min (chunkLength, numSamples - start), channels);
    }

    model::BakeScratch::setThreadRealtime (false);
    audioThreadId.store (noThread);
}

void ShaperAudioProcessor::renderChunk (juce::AudioBuffer<float>& buffer, int startSample, int numSamples, int numChannels)
{
    // Every cell of the grid is an identity stage and no clip stage, gain ramp or oversampler is
    // active, so the pass-through path applies: the chunk leaves as it came in.
    juce::ignoreUnused (buffer, startSample, numSamples, numChannels);
}

bool ShaperAudioProcessor::zeroNonFiniteInput (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    bool foundNonFinite = false;

    for (int channel = 0; channel < numChannels; ++channel)
    {
        float* samples = buffer.getWritePointer (channel);
        float peak = 0.0f;

        for (int i = 0; i < numSamples; ++i)
        {
            if (! std::isfinite (samples[i]))
            {
                samples[i] = 0.0f;
                foundNonFinite = true;
            }

            peak = std::max (peak, std::abs (samples[i]));
        }

        inputPeaks[(size_t) channel] = peak;
    }

    if (numChannels == 1)
        inputPeaks[1] = inputPeaks[0];

    const float blockPeak = std::max (inputPeaks[0], inputPeaks[1]);
    float held = peakHold.load();
    while (blockPeak > held && ! peakHold.compare_exchange_weak (held, blockPeak))
    {
    }

    return foundNonFinite;
}

void ShaperAudioProcessor::resetAudioState() noexcept
{
    inputPeaks = { 0.0f, 0.0f };
}

int ShaperAudioProcessor::mainInputChannels() const noexcept
{
    return getMainBusNumInputChannels();
}

//==============================================================================
void ShaperAudioProcessor::tick (float timeStepSeconds)
{
    juce::ignoreUnused (timeStepSeconds);
    const EditLock lock (*this);
    reportLatencyIfChanged();
}

void ShaperAudioProcessor::timerCallback()
{
    tick (tickSeconds);
}

void ShaperAudioProcessor::setEditorDrivesTick (bool editorDrives)
{
    if (editorDrives == editorDrivesTick)
        return;

    editorDrivesTick = editorDrives;

    if (editorDrives)
        stopTimer();
    else
        startTimer (tickPeriodMs);
}

void ShaperAudioProcessor::driveTick (double elapsedMilliseconds)
{
    if (editorDrivesTick)
        tick ((float) (elapsedMilliseconds / 1000.0));
}

void ShaperAudioProcessor::parameterChanged (const juce::String& parameterId, float newValue)
{
    juce::ignoreUnused (parameterId, newValue);
}

//==============================================================================
void ShaperAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::ValueTree root (stateRootType);
    root.setProperty (stateVersionKey, stateVersion, nullptr);
    root.appendChild (parameters.copyState(), nullptr);

    juce::MemoryOutputStream stream (destData, false);
    root.writeToStream (stream);
}

void ShaperAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;

    const auto root = juce::ValueTree::readFromData (data, (size_t) sizeInBytes);
    if (! root.hasType (stateRootType))
        return;

    const auto params = root.getChildWithName (parameters.state.getType());
    if (! params.isValid())
        return;

    const EditLock lock (*this);
    parameters.replaceState (params.createCopy());
}

} // namespace shaper
