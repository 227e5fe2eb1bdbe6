// The audio engine's idle gate: the entry test before a chunk (the input's and the sidechain's
// peaks against the silence threshold) and the accounting after it, which suspends the render path
// once input and output have been silent long enough; and the full audio reset the suspension and
// the non-finite checks run. Audio thread only; nothing here allocates, locks or waits.

#include "processor/audio/AudioEngine.h"

#include "processor/StageRecord.h"
#include "processor/Telemetry.h"

#include <algorithm>
#include <cmath>

namespace shaper
{

namespace
{
    constexpr float legacyThreshold = 1.0e-6f;
} // namespace

void AudioEngine::enterIdleGateForBlock (const juce::AudioBuffer<float>& buffer, int numChannels,
                                         int numSamples) noexcept
{
    const bool legacy = services.legacyIdleGate();
    idleOptionOn =
        read (parameters.idleSuspend, 1.0f) > 0.5f && !(legacy && gate.editorOpen.load (std::memory_order_relaxed));
    gate.threshold = legacy ? legacyThreshold : services.silenceThreshold();

    // The chunk's own peaks: a block longer than the prepared maximum is gated chunk by chunk. A
    // chunk that is the whole block has them from the input check, which measured the same samples.
    chunkInputPeaks = { 0.0f, 0.0f };
    for (int channel = 0; channel < numChannels; ++channel)
    {
        if (chunkIsCheckedBlock)
        {
            chunkInputPeaks[(size_t) channel] = inputPeaks[(size_t) channel];
            continue;
        }
        const auto range = juce::FloatVectorOperations::findMinAndMax (buffer.getReadPointer (channel), numSamples);
        chunkInputPeaks[(size_t) channel] = std::max (std::abs (range.getStart()), std::abs (range.getEnd()));
    }

    const float threshold = gate.threshold;
    idleInputSilent = threshold > std::max (chunkInputPeaks[0], chunkInputPeaks[1]) &&
                      (legacy || threshold > std::max (sidechainPeaks[0], sidechainPeaks[1]));
    gate.enterBlock (buffer, numChannels, numSamples, idleOptionOn, idleInputSilent, legacy);
}

void AudioEngine::runIdleGate (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples, int latency) noexcept
{
    if (services.legacyIdleGate())
    {
        const bool silent = idleInputSilent && blockPeak (buffer, numChannels, numSamples) < legacyThreshold;
        if (gate.countLegacy (idleOptionOn, silent, numSamples))
            enterIdle();
        return;
    }

    if (gate.account (buffer, numChannels, numSamples, idleOptionOn, idleInputSilent, latency))
        enterIdle();
}

void AudioEngine::enterIdle() noexcept
{
    gate.suspend();
    resetAudioState();
    inputPeaks = { 0.0f, 0.0f };
    chunkInputPeaks = { 0.0f, 0.0f };
    sidechainPeaks = { 0.0f, 0.0f };
}

void AudioEngine::resetAudioState() noexcept
{
    // Everything that feeds back on itself is cleared, so that a non-finite value left anywhere
    // cannot outlive the reset.
    resetGlobalMix();

    resetClipping (telemetry.internalRate);
    resetCurrentOversamplers();
    clearDcBlocker();

    resetBandSplitters();
    clearLookaheadRings (oversamplingFactor(), true);
    resetAudioRateProcessors();
    for (int stage = 0; stage < numStages; ++stage)
        stageArea.stage (stage).smoothing.clearEnvelopes();
    for (int stage = 0; stage < numStages; ++stage)
        stageEqs.refreshStageEqActivity (stage);
    for (auto& node : stageFrame.detailNodes)
        node.resetDesign();

    inputPeaks = { 0.0f, 0.0f };
}

} // namespace shaper
