// The audio engine's checks on the host's buffer: non-finite input zeroed with the input's peaks and
// their hold, the sidechain's peaks and the detector block its stages follow, and the output check
// that clears a block carrying a non-finite sample. Audio thread only (the detector block's sizing:
// prepare); nothing the audio thread runs here allocates, locks or waits.

#include "processor/audio/AudioEngine.h"

#include "processor/FiniteSamples.h"
#include "processor/Telemetry.h"

#include <algorithm>
#include <cmath>

namespace shaper
{

namespace
{
    constexpr int maxRenderedChannels = 2;
} // namespace

void AudioEngine::prepareSidechain (int block)
{
    // At least one element is kept even for a block size of 0. This size is also the longest
    // stretch feedSidechain accepts, since it never grows the buffer.
    detectorBuffer.assign ((size_t) std::max (1, block), 0.0f);
}

// The peaks written here are reused by enterIdleGateForBlock when the chunk is the whole block.
// Each channel indexes inputPeaks directly, so numChannels must not exceed its size.
bool AudioEngine::zeroNonFiniteInput (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    bool foundNonFinite = false;

    for (int channel = 0; channel < numChannels; ++channel)
    {
        float* samples = buffer.getWritePointer (channel);
        if (allSamplesFinite (samples, numSamples))
        {
            inputPeaks[(size_t) channel] = peakOfFiniteSamples (samples, numSamples);
            continue;
        }
        float peak = 0.0f;

        for (int i = 0; i < numSamples; ++i)
        {
            if (!std::isfinite (samples[i]))
            {
                samples[i] = 0.0f;
                foundNonFinite = true;
            }

            // Taken after the replacement, so an infinity cannot become the peak: 0.5, inf, -0.8
            // turns into 0.5, 0, -0.8 with a peak of 0.8.
            peak = std::max (peak, std::abs (samples[i]));
        }

        inputPeaks[(size_t) channel] = peak;
    }

    if (numChannels == 1)
        inputPeaks[1] = inputPeaks[0];

    const float blockPeak = std::max (inputPeaks[0], inputPeaks[1]);
    float held = peakHold.load();
    // A failed exchange reloads held with the current value, so the loop ends once this peak is
    // stored or another thread's value is at least as high.
    while (blockPeak > held && !peakHold.compare_exchange_weak (held, blockPeak))
    {
    }

    return foundNonFinite;
}

bool AudioEngine::zeroNonFiniteOutput (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    for (int channel = 0; channel < numChannels; ++channel)
    {
        const float* samples = buffer.getReadPointer (channel);
        for (int i = 0; i < numSamples; ++i)
            if (!std::isfinite (samples[i]))
            {
                // One bad sample silences all the channels, including those already checked. The
                // engine's state is left alone; recoverFromNonFinite resets that.
                for (int clear = 0; clear < numChannels; ++clear)
                    buffer.clear (clear, 0, numSamples);
                return true;
            }
    }
    return false;
}

void AudioEngine::recoverFromNonFinite() noexcept
{
    resetAudioState();
    telemetry.nonFiniteEvents.fetch_add (1);
}

void AudioEngine::measureSidechain (const juce::AudioBuffer<float>& buffer, int inputChannels, int numSamples) noexcept
{
    const int sidechainChannels = services.sidechainChannels();
    // The sidechain's channels lie after the input's: with 2 input and 1 sidechain channel the
    // buffer needs at least 3.
    sidechainPresent = sidechainChannels > 0 && buffer.getNumChannels() >= inputChannels + sidechainChannels;
    // Cleared before the early return, so that a missing sidechain counts as silent in the idle
    // gate instead of leaving old peaks there.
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
        float peak = 0.0f;
        // The buffer is const here, so bad samples are skipped, not zeroed; feedSidechain replaces
        // them in its own copy.
        for (int i = 0; i < numSamples; ++i)
            if (std::isfinite (samples[i]))
                peak = std::max (peak, std::abs (samples[i]));
        sidechainPeaks[(size_t) channel] = peak;
    }
    if (sidechainChannels == 1)
        sidechainPeaks[1] = sidechainPeaks[0];
}

void AudioEngine::feedSidechain (const juce::AudioBuffer<float>& buffer, int inputChannels, int start,
                                 int length) noexcept
{
    // The stages' detectors follow the first sidechain channel; a non-finite sample counts as 0.
    stageKernel.sidechainBlock = nullptr;
    // Relies on measureSidechain having run on this buffer first. On either refusal the kernel
    // keeps the null pointer set above, not the previous block's samples.
    if (!sidechainPresent || length > (int) detectorBuffer.size())
        return;
    // Only the read is offset by start; the detector block is filled from index 0, so the next
    // call overwrites it.
    const float* samples = buffer.getReadPointer (inputChannels) + start;
    for (int i = 0; i < length; ++i)
        detectorBuffer[(size_t) i] = std::isfinite (samples[i]) ? samples[i] : 0.0f;
    stageKernel.sidechainBlock = detectorBuffer.data();
}

} // namespace shaper
