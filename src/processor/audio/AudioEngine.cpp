// The audio engine's block: the order of work from the host's buffer to the output, each step
// named. Audio thread only; nothing here allocates, locks or waits.

#include "processor/audio/AudioEngine.h"

#include "curve/BakeScratch.h"
#include "engine/GridQueries.h"
#include "eqkit/TapFeed.h"
#include "processor/QualityPreset.h"
#include "processor/StageRecord.h"
#include "processor/audio/BlockLatency.h"
#include "processor/bridge/CurveBridge.h"
#include "processor/live/LiveCurveBaker.h"
#include "processor/motion/MotionCapture.h"

#include <algorithm>
#include <cmath>

namespace shaper
{

namespace
{
    // Upper bound of every per-channel array here; a wider buffer has only its first two channels
    // rendered.
    constexpr int maxRenderedChannels = 2;
} // namespace

// Most parts are kept as references, so they must outlive the engine. stageEqs takes stageKernel
// and stageFrame, which therefore have to stay declared before it in the class.
AudioEngine::AudioEngine (AudioEngineServices& engineServices, const AudioEngineParts& parts) noexcept
    : services (engineServices)
    , parameters (parts.parameters)
    , reader (parts.reader)
    , telemetry (parts.telemetry)
    , tapFeed (parts.tapFeed)
    , stageArea (parts.stageArea)
    , bridge (parts.bridge)
    , stageModel (parts.model)
    , motion (parts.motion)
    , liveCurves (parts.liveCurves)
    , stageEqs (stageKernel, stageFrame, parts.telemetry)
{
}

int AudioEngine::longestDryDelay (double sampleRate) noexcept
{
    // The same two terms that decideLatency adds up for the plan's dry delay, each at its worst
    // case, so a ring of this length holds whatever a block asks for.
    const int longest = GridQueries::longestGridLookaheadSamples (sampleRate) + OversamplingManager::maxLookahead;
    return std::clamp (longest, 0, maximumWetLatency);
}

void AudioEngine::prepare (double sampleRate, int block)
{
    // Rings for the longest delay this rate allows rather than for the longest at any rate: a
    // fifth of the size at 48 kHz.
    dryPath.prepare (sampleRate, block, longestDryDelay (sampleRate));
    previousPureWet = false;
    prepareDelta();
    // Makes the next process call pass firstBlock to its first chunk.
    renderedSincePrepare = false;
}

void AudioEngine::forgetTransportPosition() noexcept
{
    // Both go back to the -1 they start with; the playing flag, the tempo and the restart count
    // stay as they are.
    transport.expectedPosition = -1;
    transport.lastPosition = -1;
}

// Does the whole-block work once (cell grid, input check, sidechain peaks), then renders chunk by
// chunk. There is no early return, so beginRendering and the realtime mark are undone for an empty
// block too.
void AudioEngine::process (juce::AudioBuffer<float>& buffer) noexcept
{
    // Recursive filters decaying into silence reach denormal numbers, which many processors
    // compute far more slowly.
    const juce::ScopedNoDenormals noDenormals;

    const bool firstBlock = !renderedSincePrepare;
    renderedSincePrepare = true;
    services.beginRendering();
    // While it renders, this thread must never create a curve-evaluation workspace of its own.
    model::BakeScratch::setThreadRealtime (true);

    // Runs before the chunk loop so that every chunk of the block works on the same cell grid.
    updateCellGridAndBands();

    const int inputChannels = services.mainInputChannels();
    // JUCE lays the buses out one after another in the buffer, so channels past the main input can
    // be the sidechain's. A stereo main input in a four-channel buffer gives 2; without a main
    // input the buffer's own count decides, up to the maximum.
    const int channels = std::min (
        { buffer.getNumChannels(), inputChannels > 0 ? inputChannels : buffer.getNumChannels(), maxRenderedChannels });
    const int numSamples = buffer.getNumSamples();

    if (channels > 0 && numSamples > 0)
    {
        const bool nonFiniteInput = zeroNonFiniteInput (buffer, channels, numSamples);
        // Comes before the first chunk, so that chunk already starts from the recovered state.
        if (nonFiniteInput)
            recoverFromNonFinite();

        // Peaks cover the whole block, while feedSidechain below hands over the detector samples
        // chunk by chunk.
        measureSidechain (buffer, inputChannels, numSamples);
        services.blockRendered();

        // A host may hand over more samples than it announced in prepareToPlay; every chunk the
        // stage grid sees stays within the prepared block so no buffer is ever outgrown.
        const int preparedBlock = services.maximumBlockSize();
        // With 512 samples prepared, a block of 1200 is rendered as 512, 512 and 176. An unknown
        // prepared size (0 or less) gives one chunk of the whole block, which also keeps the
        // loop's step above zero.
        const int chunkLength = preparedBlock > 0 ? preparedBlock : numSamples;
        for (int start = 0; start < numSamples; start += chunkLength)
        {
            const int length = std::min (chunkLength, numSamples - start);
            // The block's input peaks may stand in for the chunk's only under these conditions; a
            // shorter chunk has peaks of its own.
            chunkIsCheckedBlock = !nonFiniteInput && start == 0 && length == numSamples;
            feedSidechain (buffer, inputChannels, start, length);
            // Refers to the host's memory from start onwards without copying, so rendering the
            // chunk in place writes straight into the host's buffer.
            juce::AudioBuffer<float> chunk (buffer.getArrayOfWritePointers(), channels, start, length);
            processChunk (chunk, channels, length, firstBlock && start == 0);
        }
    }

    // The mark belongs to the thread, not the block: the same thread may do other work afterwards,
    // such as a message thread that drives an offline render.
    model::BakeScratch::setThreadRealtime (false);
    services.endRendering();
}

// Settings, plan and latency are decided first, then the chunk leaves by one of three ways:
// silence while suspended, untouched when nothing would change it, or through the wet path.
void AudioEngine::processChunk (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples,
                                bool firstBlock) noexcept
{
    // Cleared per chunk, so after a block of several chunks both flags describe the last one. A
    // suspended chunk leaves both false.
    passedThrough = false;
    wetRendered = false;
    // Read once, so the kernel variant and all the peak stores of this chunk agree even if the
    // switch moves meanwhile.
    metering = stageKernel.metersWanted.load (std::memory_order_relaxed) != 0;

    enterIdleGateForBlock (buffer, numChannels, numSamples);
    readTransport (numSamples);
    followRenderingMode (numSamples);
    readBlockSettings (numSamples);
    // Needs the oversampling factor and band settings just read; decideLatency in turn needs the
    // plan's factor and routed cells.
    planBlock();
    decideLatency();

    updateGlobalMixInput (buffer, numChannels, numSamples);
    captureDelta (buffer, numChannels, numSamples, firstBlock);
    // The input has to be kept here, because processWet overwrites the buffer in place, beginning
    // with the input gain.
    keepDryInput (buffer, numChannels, numSamples);

    if (gate.isSuspended())
    {
        holdSuspended (buffer, numChannels, numSamples);
        return;
    }

    passedThrough = canPassThrough();
    if (passedThrough)
    {
        // wetRendered is still false, so the dry path's route applies none of the wet path's
        // filters.
        renderDryPath();
        // No kernel runs in this chunk, so the send ramps are moved on here.
        advanceSendRamps (numSamples);
        // The wet chain did not run, so its latency must not enter the idle accounting: 0 instead
        // of the plan's figure.
        runIdleGate (buffer, numChannels, numSamples, 0);
        return;
    }

    processWet (buffer, numChannels, numSamples);
}

void AudioEngine::followRenderingMode (int numSamples) noexcept
{
    // Mode change, model hand-over and the audio clock.
    const bool offline = services.renderingOffline();
    // previousBlockOffline starts false, so a first block rendered offline counts as a change.
    const bool modeChanged = offline != previousBlockOffline;
    services.noteRenderingMode (offline, modeChanged);
    if (modeChanged)
    {
        // The reset comes before advanceAudioClock below, so this chunk's samples are counted on
        // the new mode's clock.
        bridge.resetAudioClock();
        previousBlockOffline = offline;
    }
    motion.consumeMotionEvents (numSamples, offline);
    bridge.advanceAudioClock (numSamples, offline);
    liveCurves.updateLiveCurves (numSamples);
    if (!offline)
        services.advanceOfflineClock (numSamples);
}

void AudioEngine::readBlockSettings (int numSamples) noexcept
{
    updateFadeTime();
    // May switch the factor, so it runs before the plan copies the choice and before any step that
    // counts oversampled samples.
    chooseOversampling (numSamples);
    plan.factorIndex = oversamplerSet.currentIndex;
    plan.highQuality = oversamplerSet.currentHighQuality;
    plan.factor = OversamplerSet::factorOf (plan.factorIndex);

    updateInterpolationMode();
    updateGainTargets();
    updateStereoNeutral();
    updateCrossovers();
    updateSendRamps();

    // Resets are served before the frame positions move, so a glide that is to be forgotten does
    // not travel through this chunk first.
    serveStageResets();
    // Glides run at the oversampled rate: 512 host samples at factor 4 advance them by 2048.
    updateFramePositions (numSamples * plan.factor);
    bridge.takeOverPlayerTables();
    updateAudioRateSettings();
    selectProbeStage();
    updateDcSwitch();
    updateStageSmoothing();
}

void AudioEngine::planBlock() noexcept
{
    auto& frame = stageFrame;
    const bool simpleGrid = services.isSimpleGrid (frame.splitColumn, frame.splitBands);
    // Each bit stands for one column, so a single fading column (mask 4 for column 2) is enough to
    // make this true.
    const bool bandTransition = bandFadeBits.load (std::memory_order_relaxed) != 0;
    const int probeStage = tapFeed.probeStage;
    // The probed stage's row digit counts from 1 and is passed counting from 0, so digit 3 becomes
    // row 2; -1 means no stage is probed.
    plan.generalKernel =
        KernelSelection::needsGeneralKernel (simpleGrid, bandTransition, probeStage,
                                             probeStage >= 0 ? stageRowDigit (probeStage) - 1 : -1, frame.splitColumn);
    plan.variant = KernelSelection::choose (bandTransition, plan.generalKernel, frame.splitColumn, metering, probeStage,
                                            frame.preEqMask);

    // One routing resolution serves the latency and the kernel's reached cells.
    services.resolveGrid (plan.routed, stageArea.columnBandCounts.data());
}

void AudioEngine::decideLatency() noexcept
{
    // Latency of this block: output manager, active oversampler, grid lookahead and the clip
    // stages' whole-sample delay; the host hears of a change from the next tick.
    telemetry.internalRate = telemetry.baseSampleRate.load() * plan.factor;
    const bool ceiling = ceilingOn();
    const BlockLatency latency{ ceilingLatency (ceiling, clampMode(), clampLimit()),
                                oversamplerSet.latencyOf (plan.factorIndex, plan.highQuality),
                                services.gridLookaheadSamples (plan.routed), clipStageDelaySamples (plan.factorIndex) };
    // Keeps its fractions for the analysis taps and the idle gate, unlike the dry delay, which is
    // in whole samples.
    plan.processingLatency = latency.processing();
    // Leaves out the oversampler and the clip stages: DryRoute already runs the dry signal through
    // twins of those filters, and counting their delay again would put the dry behind the wet.
    plan.dryDelay = latency.gridLookahead + oversamplingManager.lookaheadSamples (ceiling, clampMode(), clampLimit());
    // The additional latency enters only this reported figure, not the plan's two delays.
    telemetry.reportedLatency.store (latency.reported (services.additionalLatency()));
}

void AudioEngine::holdSuspended (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    // The kernel is skipped; EQ edits still reach the engines.
    if (stageEqs.eqDirtyPending())
        updateEqs (numSamples);
    for (int channel = 0; channel < numChannels; ++channel)
        buffer.clear (channel, 0, numSamples);
    inputPeaks = { 0.0f, 0.0f };
    // Silence while the gate holds the grid: the meters fall instead of freezing on the last block.
    clearPublishedPeaks();
    // Keeps the sends moving toward their parameters while the kernel is skipped.
    advanceSendRamps (numSamples);
}

// Runs the gain, the oversampled frame and the ceiling, then mix, delta listen and the final
// bound. The order matters, since each step rewrites the same buffer.
void AudioEngine::processWet (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    if (metering)
        publishPeaks (buffer, numChannels, numSamples, stageFrame.rawInputPeakLeft, stageFrame.rawInputPeakRight);
    applyInputGain (buffer, numChannels, numSamples);
    if (metering)
        publishPeaks (buffer, numChannels, numSamples, stageFrame.postGainPeakLeft, stageFrame.postGainPeakRight);
    if (feedRing2 || feedRing4)
    {
        // A mono chunk offers its only channel as both left and right, so the second pointer is
        // valid too.
        const float* input[2] = { buffer.getReadPointer (0), buffer.getReadPointer (numChannels >= 2 ? 1 : 0) };
        tapFeed.copyEngineInput (input, numChannels, numSamples);
    }

    juce::dsp::AudioBlock<float> block = juce::dsp::AudioBlock<float> (buffer)
                                             .getSubsetChannelBlock (0, (size_t) numChannels)
                                             .getSubBlock (0, (size_t) numSamples);

    // No oversampler for the choice means the frame runs at the host rate, directly on the buffer.
    if (auto* oversampler = oversamplerSet.get (plan.factorIndex, plan.highQuality))
    {
        // The oversampler's block carries all of its channels; a mono bus renders only its own.
        auto upsampled = oversampler->processSamplesUp (block).getSubsetChannelBlock (0, (size_t) numChannels);
        // Must work in place: the samples lie in the oversampler's own memory, and
        // processSamplesDown reads them back from there.
        renderOversampled (upsampled);
        oversampler->processSamplesDown (block);
    }
    else
        renderOversampled (block);

    // Applied after the way down, because the downsampling filter can push peaks above what the
    // output clip left.
    applyOutputCeiling (buffer, numChannels, numSamples);

    // Set before renderDryPath, which routes the dry through the wet path's twin filters only when
    // the wet was rendered.
    wetRendered = true;
    renderDryPath();
    if (mixRuns)
        dryPath.mixInto (buffer.getArrayOfWritePointers(), numChannels, numSamples);

    subtractDeltaInput (buffer, numChannels, numSamples);
    // Follows the mix and the delta subtraction, as either can raise a signal the ceiling had
    // already limited.
    boundOutput (buffer, numChannels, numSamples);
    feedAnalysis (buffer, numChannels, numSamples);

    // Rounded up so that a fractional latency is covered in full: 37.4 samples count as 38.
    runIdleGate (buffer, numChannels, numSamples, (int) std::ceil (plan.processingLatency));

    if (zeroNonFiniteOutput (buffer, numChannels, numSamples))
        recoverFromNonFinite();
    // Measured after the non-finite check, so the meter shows what actually leaves.
    if (metering)
        stageFrame.outputPeak.store (blockPeak (buffer.getArrayOfReadPointers(), numChannels, numSamples),
                                     std::memory_order_relaxed);
}

void AudioEngine::publishPeaks (const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples,
                                std::atomic<float>& left, std::atomic<float>& right) noexcept
{
    float leftPeak = 0.0f, rightPeak = 0.0f;
    channelPeaks (buffer.getArrayOfReadPointers(), numChannels, numSamples, leftPeak, rightPeak);
    // Two separate relaxed stores: a reader may briefly pair this chunk's left with the previous
    // chunk's right, which a meter tolerates.
    left.store (leftPeak, std::memory_order_relaxed);
    right.store (rightPeak, std::memory_order_relaxed);
}

void AudioEngine::clearPublishedPeaks() noexcept
{
    // Holds each peak that processWet and renderOversampled publish; one added there and not here
    // would keep its last value during suspension.
    for (auto* peak : { &stageFrame.rawInputPeakLeft, &stageFrame.rawInputPeakRight, &stageFrame.postGainPeakLeft,
                        &stageFrame.postGainPeakRight, &stageFrame.preGridPeakLeft, &stageFrame.preGridPeakRight,
                        &stageFrame.postPeak, &stageFrame.outputPeak })
        peak->store (0.0f, std::memory_order_relaxed);
}

void AudioEngine::renderOversampled (juce::dsp::AudioBlock<float>& block) noexcept
{
    // The frame around the stage grid at the oversampled rate, in place on the block.
    const int numChannels = (int) std::min<size_t> (block.getNumChannels(), maxRenderedChannels);
    // Counts oversampled samples, so every step below works at the higher rate.
    const int numSamples = (int) block.getNumSamples();
    std::array<float*, maxRenderedChannels> channels{};
    for (int channel = 0; channel < numChannels; ++channel)
        channels[(size_t) channel] = block.getChannelPointer ((size_t) channel);
    const bool antiAliasing = reader.readSwitch (parameters.clipAdaa, false);
    // Read once: a build on the message thread may make a larger set while this block runs.
    auto* workBuffers = oversamplerSet.currentWorkBuffers();
    auto& detail = workBuffers != nullptr ? *workBuffers : unpreparedDetail;
    jassert (workBuffers == nullptr || detail.capacity() >= numSamples);

    inputClip.setMetering (metering);
    outputClip.setMetering (metering);
    const bool inDetailActive =
        inputClip.process (channels.data(), detail.inputDetail.getArrayOfWritePointers(), detail.inputWeights.data(),
                           numChannels, numSamples, inputClipState, antiAliasing);

    if (metering)
    {
        float left = 0.0f, right = 0.0f;
        channelPeaks (channels.data(), numChannels, numSamples, left, right);
        stageFrame.preGridPeakLeft.store (left, std::memory_order_relaxed);
        stageFrame.preGridPeakRight.store (right, std::memory_order_relaxed);
    }

    renderStageGrid (channels.data(), numChannels, numSamples);

    // Removing the offset before the output clip keeps that stage from cutting one side of the
    // wave sooner than the other.
    applyDcBlocker (channels.data(), numChannels, numSamples);

    // The output gain comes ahead of the output clip, so raising it drives the signal further into
    // that stage's ceiling.
    applyGainRamp (channels.data(), numChannels, numSamples, outputGain);

    if (metering)
        stageFrame.postPeak.store (blockPeak (channels.data(), numChannels, numSamples), std::memory_order_relaxed);

    const bool outDetailActive =
        outputClip.process (channels.data(), detail.outputDetail.getArrayOfWritePointers(), detail.outputWeights.data(),
                            numChannels, numSamples, outputClipState, antiAliasing);

    // Last, because it needs the detail both clip stages have written; the two flags tell which of
    // them was active.
    runDetailPreserve (channels.data(), numChannels, numSamples, detail, inDetailActive, outDetailActive);
}

void AudioEngine::renderStageGrid (float* const* channels, int numChannels, int numSamples) noexcept
{
    stageFrame.variant = plan.variant;

    glideCrossovers (numSamples);
    // The transition kernel moves the band-count fades on itself, sample by sample.
    if (plan.variant != KernelVariant::bandTransition)
        advanceBandFades (numSamples);
    // The general and transition kernels are left to move the send ramps themselves; advancing
    // them here as well would make the ramps arrive early.
    if (plan.variant != KernelVariant::general && plan.variant != KernelVariant::bandTransition)
        advanceSendRamps (numSamples);

    renderKernel (channels, numChannels, numSamples);
}

} // namespace shaper
