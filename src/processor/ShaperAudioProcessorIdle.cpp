// Idle suspension and the full audio reset of ShaperAudioProcessor. Audio thread only.

#include "processor/ShaperAudioProcessor.h"

#include <algorithm>

namespace shaper
{

namespace
{
    constexpr float legacyThreshold = 1.0e-6f;
} // namespace

void ShaperAudioProcessor::enterIdleGateForBlock (const juce::AudioBuffer<float>& buffer, int numChannels,
                                                  int numSamples) noexcept
{
    idleOptionOn = read (cachedParameters.idleSuspend, 1.0f) > 0.5f &&
                   !(legacyIdleGate && idleGate.editorOpen.load (std::memory_order_relaxed));
    idleGate.threshold = legacyIdleGate ? legacyThreshold : silenceGateThreshold.load (std::memory_order_relaxed);

    // The chunk's own peaks: a block longer than the prepared maximum is gated chunk by chunk.
    chunkInputPeaks = { 0.0f, 0.0f };
    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto range = juce::FloatVectorOperations::findMinAndMax (buffer.getReadPointer (channel), numSamples);
        chunkInputPeaks[(size_t) channel] = std::max (std::abs (range.getStart()), std::abs (range.getEnd()));
    }

    const float threshold = idleGate.threshold;
    idleInputSilent = threshold > std::max (chunkInputPeaks[0], chunkInputPeaks[1]) &&
                      (legacyIdleGate || threshold > std::max (sidechainPeaks[0], sidechainPeaks[1]));
    idleGate.enterBlock (buffer, numChannels, numSamples, idleOptionOn, idleInputSilent, legacyIdleGate);
}

void ShaperAudioProcessor::runIdleGate (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples,
                                        bool optionOn, bool inputSilent, int latency) noexcept
{
    if (legacyIdleGate)
    {
        const bool silent = inputSilent && blockPeak (buffer, numChannels, numSamples) < legacyThreshold;
        if (idleGate.countLegacy (optionOn, silent, numSamples))
            enterIdle();
        return;
    }

    if (idleGate.account (buffer, numChannels, numSamples, optionOn, inputSilent, latency))
        enterIdle();
}

void ShaperAudioProcessor::enterIdle() noexcept
{
    idleGate.suspend();
    resetAudioState();
    inputPeaks = { 0.0f, 0.0f };
    chunkInputPeaks = { 0.0f, 0.0f };
    sidechainPeaks = { 0.0f, 0.0f };
}

void ShaperAudioProcessor::resetAudioState() noexcept
{
    // Everything that feeds back on itself is cleared, so that a non-finite value left anywhere
    // cannot outlive the reset.
    renderEngine.resetGlobalMix();

    renderEngine.resetClipping (internalRate);
    oversamplers.resetIfReady (oversamplers.currentIndex, false);
    oversamplers.resetIfReady (oversamplers.currentIndex, true);
    renderEngine.clearDcBlocker();

    for (auto& column : stageArea.columns)
        column.split.resetFilters();
    clearLookaheadRings (OversamplerSet::factorOf (oversamplers.currentIndex), true);
    resetAudioRateProcessors();
    for (int stage = 0; stage < numStages; ++stage)
        stageArea.stage (stage).smoothing.clearEnvelopes();
    for (int stage = 0; stage < numStages; ++stage)
        refreshStageEqActivity (stage);
    for (auto& node : renderEngine.frameState().detailNodes)
        node.resetDesign();

    inputPeaks = { 0.0f, 0.0f };
}

} // namespace shaper
