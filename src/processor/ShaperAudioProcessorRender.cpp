// The block renderer of ShaperAudioProcessor: renderBlock's order of work and the wet path around
// the stage engine. Audio thread only; nothing here allocates, locks or waits.

#include "processor/ShaperAudioProcessor.h"

#include "curve/BakeScratch.h"
#include "processor/QualityPreset.h"

#include <algorithm>
#include <cmath>

namespace shaper
{

namespace
{
    constexpr int maxRenderedChannels = 2;
    constexpr double jumpToleranceSeconds = 0.01;
} // namespace

void ShaperAudioProcessor::renderBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ignoreUnused (midi);
    const juce::ScopedNoDenormals noDenormals;

    const bool firstBlock = !renderedSincePrepare;
    renderedSincePrepare = true;
    audioThreadId.store (currentThreadIdentity());
    // While it renders, this thread must never create a curve-evaluation workspace of its own.
    model::BakeScratch::setThreadRealtime (true);

    updateCellGridAndBands();

    const int inputChannels = mainInputChannels();
    const int channels = std::min (
        { buffer.getNumChannels(), inputChannels > 0 ? inputChannels : buffer.getNumChannels(), maxRenderedChannels });
    const int numSamples = buffer.getNumSamples();

    if (channels > 0 && numSamples > 0)
    {
        if (zeroNonFiniteInput (buffer, channels, numSamples))
        {
            resetAudioState();
            nonFiniteEvents.fetch_add (1);
        }

        measureSidechain (buffer, inputChannels, numSamples);
        renderedBlockCount.fetch_add (1);
        audioBlockCounter.fetch_add (1, std::memory_order_relaxed);

        // A host may hand over more samples than it announced in prepareToPlay; every chunk the
        // stage grid sees stays within the prepared block so no buffer is ever outgrown.
        const int chunkLength = maximumBlockSize > 0 ? maximumBlockSize : numSamples;
        for (int start = 0; start < numSamples; start += chunkLength)
        {
            const int length = std::min (chunkLength, numSamples - start);
            feedSidechain (buffer, inputChannels, start, length);
            juce::AudioBuffer<float> chunk (buffer.getArrayOfWritePointers(), channels, start, length);
            renderChunk (chunk, channels, length, firstBlock && start == 0);
        }
    }

    model::BakeScratch::setThreadRealtime (false);
    audioThreadId.store (noThread);
}

void ShaperAudioProcessor::renderChunk (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples,
                                        bool firstBlock)
{
    const auto& p = cachedParameters;
    passedThrough = false;
    metering = kernelState.metersWanted.load (std::memory_order_relaxed) != 0;

    enterIdleGateForBlock (buffer, numChannels, numSamples);
    readTransport (numSamples);

    // Mode change, model hand-over and the audio clock.
    const bool offline = isNonRealtime();
    if (offline != previousBlockNonRealtime)
    {
        offlineClock.store (0.0);
        resetAudioClock();
        previousBlockNonRealtime = offline;
    }
    lastBlockNonRealtime.store (offline, std::memory_order_relaxed);
    consumeMotionEvents (numSamples, offline);
    advanceAudioClock (numSamples, offline);
    updateLiveCurves (numSamples);
    if (!offline)
    {
        double clock = offlineClock.load (std::memory_order_relaxed);
        while (!offlineClock.compare_exchange_weak (clock, clock + numSamples, std::memory_order_relaxed))
        {
        }
    }

    updateFadeTime();
    chooseOversampling (numSamples);
    updateInterpolationAndGains();
    updateCrossovers();
    updateSendRamps();

    const int factor = OversamplerSet::factorOf (oversamplers.currentIndex);
    updateFramePositions (numSamples * factor);
    takeOverPlayerTables();
    updateAudioRateSettings();
    selectProbeStage();
    updateDcSwitch();
    updateStageSmoothing();

    const bool simpleGrid = isSimpleGrid (frameState.splitColumn, frameState.splitBands);
    generalKernel = KernelSelection::needsGeneralKernel (
        simpleGrid, bandFadeMask.load (std::memory_order_relaxed) != 0, tapFeed.probeStage,
        tapFeed.probeStage >= 0 ? stageRowDigit (tapFeed.probeStage) - 1 : -1, frameState.splitColumn);

    // Latency of this block: output manager, active oversampler, grid lookahead and the clip
    // stages' whole-sample delay; the host hears of a change from the next tick.
    internalRate = baseSampleRate.load() * factor;
    const float chainLatency = oversamplers.latencyOf (oversamplers.currentIndex, oversamplers.currentHighQuality);
    processingLatency = oversamplingManager.latencySamples (ceilingOn(), clampMode(), clampLimit()) + chainLatency +
                        (float) gridLookaheadSamples (stageArea.columnBandCounts.data()) +
                        (float) clipStageDelaySamples (oversamplers.currentIndex);
    reportedLatency.store (computeLatency (oversamplers.currentIndex, oversamplers.currentHighQuality, ceilingOn(),
                                           clampMode(), clampLimit(), stageArea.columnBandCounts.data()));

    updateGlobalMixInput (buffer, numChannels, numSamples);

    deltaOn = parameterReader.readSwitch (p.deltaOn, false);
    if (firstBlock || legacySmoothing)
        deltaMix = deltaOn ? 1.0f : 0.0f;
    captureDeltaInput (buffer, numChannels, numSamples);
    decideAnalysisFeed (numSamples);

    if (idleGate.isSuspended())
    {
        // The kernel is skipped; EQ edits still reach the engines.
        if (eqDirty.load (std::memory_order_relaxed) != 0)
            updateEqs (numSamples);
        for (int channel = 0; channel < numChannels; ++channel)
            buffer.clear (channel, 0, numSamples);
        inputPeaks = { 0.0f, 0.0f };
        advanceSendRamps (numSamples);
        return;
    }

    passedThrough = canPassThrough();
    if (passedThrough)
    {
        advanceSendRamps (numSamples);
        runIdleGate (buffer, numChannels, numSamples, idleOptionOn, idleInputSilent, 0);
        return;
    }

    processWet (buffer, numChannels, numSamples);
}

void ShaperAudioProcessor::processWet (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    applyInputGain (buffer, numChannels, numSamples);
    if (feedRing2 || feedRing4)
    {
        const float* input[2] = { buffer.getReadPointer (0), buffer.getReadPointer (numChannels >= 2 ? 1 : 0) };
        tapFeed.copyEngineInput (input, numChannels, numSamples);
    }

    juce::dsp::AudioBlock<float> block = juce::dsp::AudioBlock<float> (buffer)
                                             .getSubsetChannelBlock (0, (size_t) numChannels)
                                             .getSubBlock (0, (size_t) numSamples);

    if (auto* oversampler = oversamplers.get (oversamplers.currentIndex, oversamplers.currentHighQuality))
    {
        // The oversampler's block carries all of its channels; a mono bus renders only its own.
        auto upsampled = oversampler->processSamplesUp (block).getSubsetChannelBlock (0, (size_t) numChannels);
        renderOversampled (upsampled);
        oversampler->processSamplesDown (block);
    }
    else
        renderOversampled (block);

    oversamplingManager.process (buffer, numChannels, numSamples, ceilingOn(), clampMode(), clampLimit());
    // "Soft" keeps the oversampled clip's rounded edges and leaves out the limit stage after it, so
    // the band-limited return can overshoot full scale: the ceiling still never lets that through.
    if (parameterReader.readChoice (cachedParameters.ceilLevel, choice::ceilingOff, choice::ceilingHard) ==
        choice::ceilingSoft)
        OversamplingManager::boundAtFullScale (buffer.getArrayOfWritePointers(),
                                               std::min (numChannels, buffer.getNumChannels()), numSamples);

    if (!globalMixSkipped)
        globalMixer.mixWetSamples (block);

    subtractDeltaInput (buffer, numChannels, numSamples);
    feedAnalysis (buffer, numChannels, numSamples);

    runIdleGate (buffer, numChannels, numSamples, idleOptionOn, idleInputSilent, (int) std::ceil (processingLatency));

    if (zeroNonFiniteOutput (buffer, numChannels, numSamples))
    {
        resetAudioState();
        nonFiniteEvents.fetch_add (1);
    }
}

void ShaperAudioProcessor::advanceBandFades (int numSamples) noexcept
{
    // A band-count crossfade takes 10 ms at the grid's rate.
    const float step = (float) (1.0 / (0.01 * internalRate));
    std::uint32_t mask = 0;

    for (int column = 0; column < numColumns; ++column)
    {
        auto& split = stageArea.columns[(size_t) column].split;
        if (!split.fading)
            continue;

        split.fadePosition = std::min (1.0f, split.fadePosition + step * (float) numSamples);
        if (split.fadePosition >= 1.0f)
            split.fading = false;
        else
            mask |= 1u << column;
    }
    bandFadeMask.store (mask, std::memory_order_relaxed);
}

bool ShaperAudioProcessor::canPassThrough() const noexcept
{
    if (oversamplers.currentIndex >= 0 || bandFadeMask.load (std::memory_order_relaxed) != 0)
        return false;
    for (int column = 0; column < numColumns; ++column)
        if (stageArea.columnBandCounts[(size_t) column] > 1)
            return false;
    if (!stereoNeutral || !inputClip.isIdle (inputClipState) || !outputClip.isIdle (outputClipState))
        return false;
    if (inputGainRamp.isRamping() || inputGainRamp.target != 1.0f || outputGainRamp.isRamping() ||
        outputGainRamp.target != 1.0f)
        return false;

    for (int stage = 0; stage < numStages; ++stage)
    {
        const auto& smoothing = stageArea.stage (stage).smoothing;
        if (smoothing.driveChanged || smoothing.outputChanged || smoothing.overSlopeChanged ||
            !smoothing.ramps.atRest() || !isStageNeutral (stage))
            return false;
    }

    return !generalKernel && !dcWanted && !dcFading && !deltaOn && deltaMix <= 0.0f && pureWet && previousPureWet &&
           !metering && !ceilingOn();
}

void ShaperAudioProcessor::applyInputGain (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    if (!inputGainRamp.isRamping())
    {
        if (inputGainRamp.target != 1.0f)
            for (int channel = 0; channel < numChannels; ++channel)
                buffer.applyGain (channel, 0, numSamples, inputGainRamp.target);
        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        const float gain = inputGainRamp.next();
        for (int channel = 0; channel < numChannels; ++channel)
            buffer.getWritePointer (channel)[i] *= gain;
    }
}

void ShaperAudioProcessor::updateGlobalMixInput (juce::AudioBuffer<float>& buffer, int numChannels,
                                                 int numSamples) noexcept
{
    const float wet = read (cachedParameters.mix, 100.0f) / 100.0f;
    pureWet = wet == 1.0f && processingLatency == 0.0f;
    globalMixSkipped = pureWet && previousPureWet;

    if (!globalMixSkipped && !idleGate.isSuspended())
    {
        if (previousPureWet)
            globalMixer.reset();
        globalMixer.setWetMixProportion (juce::jlimit (0.0f, 1.0f, wet));
        globalMixer.setWetLatency (processingLatency);
        const auto block = juce::dsp::AudioBlock<float> (buffer)
                               .getSubsetChannelBlock (0, (size_t) numChannels)
                               .getSubBlock (0, (size_t) numSamples);
        globalMixer.pushDrySamples (block);
    }

    previousPureWet = pureWet;
}

bool ShaperAudioProcessor::zeroNonFiniteOutput (juce::AudioBuffer<float>& buffer, int numChannels,
                                                int numSamples) noexcept
{
    for (int channel = 0; channel < numChannels; ++channel)
    {
        const float* samples = buffer.getReadPointer (channel);
        for (int i = 0; i < numSamples; ++i)
            if (!std::isfinite (samples[i]))
            {
                for (int clear = 0; clear < numChannels; ++clear)
                    buffer.clear (clear, 0, numSamples);
                return true;
            }
    }
    return false;
}

//==============================================================================
void ShaperAudioProcessor::measureSidechain (const juce::AudioBuffer<float>& buffer, int inputChannels,
                                             int numSamples) noexcept
{
    const int sidechainChannels =
        getBusCount (true) > 1 && getBus (true, 1)->isEnabled() ? getBus (true, 1)->getNumberOfChannels() : 0;
    sidechainPresent = sidechainChannels > 0 && buffer.getNumChannels() >= inputChannels + sidechainChannels;
    sidechainPeaks = { 0.0f, 0.0f };

    if (!sidechainPresent)
        return;

    for (int channel = 0; channel < std::min (sidechainChannels, maxRenderedChannels); ++channel)
    {
        const float* samples = buffer.getReadPointer (inputChannels + channel);
        float peak = 0.0f;
        for (int i = 0; i < numSamples; ++i)
            if (std::isfinite (samples[i]))
                peak = std::max (peak, std::abs (samples[i]));
        sidechainPeaks[(size_t) channel] = peak;
    }
    if (sidechainChannels == 1)
        sidechainPeaks[1] = sidechainPeaks[0];
}

void ShaperAudioProcessor::feedSidechain (const juce::AudioBuffer<float>& buffer, int inputChannels, int start,
                                          int length) noexcept
{
    // The stages' detectors follow the first sidechain channel; a non-finite sample counts as 0.
    kernelState.sidechainBlock = nullptr;
    if (!sidechainPresent || length > (int) detectorBuffer.size())
        return;
    const float* samples = buffer.getReadPointer (inputChannels) + start;
    for (int i = 0; i < length; ++i)
        detectorBuffer[(size_t) i] = std::isfinite (samples[i]) ? samples[i] : 0.0f;
    kernelState.sidechainBlock = detectorBuffer.data();
}

void ShaperAudioProcessor::readTransport (int numSamples) noexcept
{
    std::int64_t position = -1;
    float tempo = 120.0f;
    bool playing = wasPlaying;
    bool isRecording = false;

    if (auto* head = getPlayHead())
        if (const auto info = head->getPosition())
        {
            if (const auto samples = info->getTimeInSamples())
                position = *samples;
            if (const auto bpm = info->getBpm(); bpm && std::isfinite (*bpm) && *bpm > 0.0)
                tempo = (float) *bpm;
            playing = info->getIsPlaying();
            isRecording = info->getIsRecording();
        }

    if (playing)
    {
        const double tolerance = std::max ((double) numSamples, jumpToleranceSeconds * baseSampleRate.load());
        const bool jumped = wasPlaying && position >= 0 && lastPosition >= 0 && expectedPosition >= 0 &&
                            (position < lastPosition || (double) std::llabs (position - expectedPosition) > tolerance);
        // A start or a jump restarts the audio-rate algorithms.
        if (!wasPlaying || jumped)
        {
            realignAudioRateProcessors();
            ++transportRestarts;
        }
    }

    wasPlaying = playing;
    lastPosition = position;
    expectedPosition = position >= 0 ? position + numSamples : -1;
    hostTempo = tempo;
    recording = isRecording;
}

} // namespace shaper
