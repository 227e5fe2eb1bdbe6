// The frame of ShaperAudioProcessor's stage grid at the oversampled rate: the input clip stage,
// the pre-grid meters, the kernel variant, the DC blocker, the output gain ramp, the post meter,
// the output clip stage and the detail-preserve stage. Audio thread only; in place on the block,
// nothing here allocates, locks or waits.

#include "processor/ShaperAudioProcessor.h"

#include <algorithm>

namespace shaper
{

namespace
{
    constexpr int maxFrameChannels = 2;
} // namespace

void ShaperAudioProcessor::renderOversampled (juce::dsp::AudioBlock<float>& block) noexcept
{
    const int numChannels = (int) std::min<size_t> (block.getNumChannels(), maxFrameChannels);
    const int numSamples = (int) block.getNumSamples();
    std::array<float*, maxFrameChannels> channels{};
    for (int channel = 0; channel < numChannels; ++channel)
        channels[(size_t) channel] = block.getChannelPointer ((size_t) channel);
    const bool antiAliasing = parameterReader.readSwitch (cachedParameters.clipAdaa, false);

    inputClip.setMetering (metering);
    outputClip.setMetering (metering);
    const bool inDetailActive =
        inputClip.process (channels.data(), clipDetail.inputDetail.getArrayOfWritePointers(),
                           clipDetail.inputWeights.data(), numChannels, numSamples, inputClipState, antiAliasing);

    if (metering)
    {
        float left = 0.0f, right = 0.0f;
        channelPeaks (channels.data(), numChannels, numSamples, left, right);
        frameState.preGridPeakLeft.store (left, std::memory_order_relaxed);
        frameState.preGridPeakRight.store (right, std::memory_order_relaxed);
    }

    renderStageGrid (channels.data(), numChannels, numSamples);

    if (dcWanted && !dcFading)
        dcBlock (channels.data(), numChannels, numSamples, dcBlocker.data());
    else if (dcFading)
        dcBlockWithFade (channels.data(), numChannels, numSamples, dcWanted ? 1.0f : 0.0f, dcFadeStep);

    applyGainRamp (channels.data(), numChannels, numSamples, outputGainRamp);

    if (metering)
        frameState.postPeak.store (blockPeak (channels.data(), numChannels, numSamples), std::memory_order_relaxed);

    const bool outDetailActive =
        outputClip.process (channels.data(), clipDetail.outputDetail.getArrayOfWritePointers(),
                            clipDetail.outputWeights.data(), numChannels, numSamples, outputClipState, antiAliasing);

    runDetailPreserve (channels.data(), numChannels, numSamples, inDetailActive, outDetailActive);
}

void ShaperAudioProcessor::renderStageGrid (float* const* channels, int numChannels, int numSamples) noexcept
{
    const bool bandTransition = bandFadeMask.load (std::memory_order_relaxed) != 0;
    frameState.variant = KernelSelection::choose (bandTransition, generalKernel, frameState.splitColumn, metering,
                                                  tapFeed.probeStage, frameState.preEqMask);

    glideCrossovers (numSamples);
    // The transition kernel moves the band-count fades on itself, sample by sample.
    if (frameState.variant != KernelVariant::bandTransition)
        advanceBandFades (numSamples);
    if (frameState.variant != KernelVariant::general && frameState.variant != KernelVariant::bandTransition)
        advanceSendRamps (numSamples);

    renderKernel (frameState.variant, channels, numChannels, numSamples);
}

void ShaperAudioProcessor::glideCrossovers (int numSamples) noexcept
{
    // One glide step at every sample index of the block that is a multiple of the interval, the
    // first one included, for every split column.
    const int steps = (numSamples + ColumnSplit::glideInterval - 1) / ColumnSplit::glideInterval;
    for (int column = 0; column < numColumns; ++column)
    {
        const int bands = stageArea.columnBandCounts[(size_t) column];
        if (bands < 2)
            continue;
        auto& split = stageArea.columns[(size_t) column].split;
        for (int step = 0; step < steps; ++step)
            split.glideCrossovers (bands, crossoverSmoothing);
    }
}

void ShaperAudioProcessor::dcBlockWithFade (float* const* channels, int numChannels, int numSamples, float target,
                                            float step) noexcept
{
    dcFadePosition =
        shaper::dcBlockWithFade (channels, numChannels, numSamples, dcBlocker.data(), dcFadePosition, target, step);
}

void ShaperAudioProcessor::runDetailPreserve (float* const* channels, int numChannels, int numSamples,
                                              bool inDetailActive, bool outDetailActive) noexcept
{
    constexpr int perSide = DetailPreserve::nodesPerSide;
    DetailPreserve::Side input{ inDetailActive,
                                clipDetail.inputDetail.getArrayOfReadPointers(),
                                clipDetail.inputWeights.data(),
                                frameState.detailNodes.data(),
                                frameState.detailNodeActive.data(),
                                &inputClipState.characterRamp,
                                inputClip.characterTarget(),
                                &frameState.inDetailWasActive };
    DetailPreserve::Side output{ outDetailActive,
                                 clipDetail.outputDetail.getArrayOfReadPointers(),
                                 clipDetail.outputWeights.data(),
                                 frameState.detailNodes.data() + perSide,
                                 frameState.detailNodeActive.data() + perSide,
                                 &outputClipState.characterRamp,
                                 outputClip.characterTarget(),
                                 &frameState.outDetailWasActive };
    DetailPreserve::process (channels, numChannels, numSamples, input, output);
}

void ShaperAudioProcessor::dynamicsCoefficients (int stage, float timeMs, float atkMs, double rate, double& releaseMul,
                                                 double& attackCoef) noexcept
{
    if (stage < 0 || stage >= numStages)
    {
        releaseMul = attackCoef = 0.0;
        return;
    }
    frameState.dynamicsCaches[(size_t) stage].coefficients (timeMs, atkMs, rate, releaseMul, attackCoef);
}

} // namespace shaper
