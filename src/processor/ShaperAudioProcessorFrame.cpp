// The frame steps of ShaperAudioProcessor's stage grid at the oversampled rate that the audio
// engine runs on its state: the crossover glides, the DC blocker's fade and the detail-preserve
// stage. Audio thread only; in place on the block, nothing here allocates, locks or waits.

#include "processor/ShaperAudioProcessor.h"

#include <algorithm>

namespace shaper
{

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
                                renderEngine.frameState().detailNodes.data(),
                                renderEngine.frameState().detailNodeActive.data(),
                                &inputClipState.characterRamp,
                                inputClip.characterTarget(),
                                &renderEngine.frameState().inDetailWasActive };
    DetailPreserve::Side output{ outDetailActive,
                                 clipDetail.outputDetail.getArrayOfReadPointers(),
                                 clipDetail.outputWeights.data(),
                                 renderEngine.frameState().detailNodes.data() + perSide,
                                 renderEngine.frameState().detailNodeActive.data() + perSide,
                                 &outputClipState.characterRamp,
                                 outputClip.characterTarget(),
                                 &renderEngine.frameState().outDetailWasActive };
    DetailPreserve::process (channels, numChannels, numSamples, input, output);
}

} // namespace shaper
