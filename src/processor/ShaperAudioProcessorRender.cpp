// The block steps of ShaperAudioProcessor that the audio engine runs on its state: the output check
// and the sidechain. Audio thread only; nothing here allocates, locks or waits.

#include "processor/ShaperAudioProcessor.h"

#include "processor/FiniteSamples.h"
#include "processor/QualityPreset.h"

#include <algorithm>
#include <cmath>

namespace shaper
{

namespace
{
    constexpr int maxRenderedChannels = 2;
} // namespace

// Returns true when the block was silenced. One NaN or infinity in a single channel clears all
// numChannels channels over numSamples, so no channel plays on alone.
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
    // The count is checked first because getBus gives null for a bus that does not exist.
    const int sidechainChannels =
        getBusCount (true) > 1 && getBus (true, 1)->isEnabled() ? getBus (true, 1)->getNumberOfChannels() : 0;
    // Sidechain channels follow the main input: with inputChannels = 2 and a mono sidechain the
    // buffer needs 3 channels, and the sidechain is channel 2. feedSidechain relies on this flag,
    // so this step has to run before it.
    sidechainPresent = sidechainChannels > 0 && buffer.getNumChannels() >= inputChannels + sidechainChannels;
    // Reset before the early return, so a missing sidechain reads as silence and not as the
    // previous block's peaks.
    sidechainPeaks = { 0.0f, 0.0f };

    if (!sidechainPresent)
        return;

    for (int channel = 0; channel < std::min (sidechainChannels, maxRenderedChannels); ++channel)
    {
        const float* samples = buffer.getReadPointer (inputChannels + channel);
        if (allSamplesFinite (samples, numSamples))
        {
            sidechainPeaks[(size_t) channel] = peakOfFiniteSamples (samples, numSamples);
            continue;
        }
        // The finite samples of a damaged block still count; without a single one the peak is 0.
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
    renderEngine.kernelState().sidechainBlock = nullptr;
    // On this exit sidechainBlock stays null, which is how the kernels are told that there is no
    // detector signal.
    if (!sidechainPresent || length > (int) detectorBuffer.size())
        return;
    const float* samples = buffer.getReadPointer (inputChannels) + start;
    // The copy starts at index 0 whatever start is, so sidechainBlock[0] is buffer sample start.
    // The next call that gets this far overwrites it.
    for (int i = 0; i < length; ++i)
        detectorBuffer[(size_t) i] = std::isfinite (samples[i]) ? samples[i] : 0.0f;
    renderEngine.kernelState().sidechainBlock = detectorBuffer.data();
}

} // namespace shaper
