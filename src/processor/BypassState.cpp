/*
 * Blends processed audio with a stored copy of the input when bypass is switched. After prepare,
 * captureDry has to take a block's input before crossfade or replaceWithDry reads it back for that
 * block. Fade position and dry hand-over carry on from block to block, so a fade can span several.
 */
#include "processor/BypassState.h"

#include <algorithm>
#include <cmath>

namespace shaper
{

namespace
{
    constexpr int dryChannels = 2;
    constexpr double fadeSeconds = 0.01;
} // namespace

void BypassState::prepare (double sampleRate, int maxBlock)
{
    // 480 samples at 48000 Hz; at least 1, so the step stays finite.
    fadeLength = std::max (1, (int) std::lround (sampleRate * fadeSeconds));

    if (dryBuffer.getNumChannels() != dryChannels || dryBuffer.getNumSamples() != std::max (0, maxBlock))
        dryBuffer.setSize (dryChannels, std::max (0, maxBlock));

    dryBuffer.clear();
    fadePosition.store (0.0f, std::memory_order_relaxed);
    dryHandOver = 0.0f;
    alignedDryCount = 0;
    processedCount = 0;
    primed = false;
}

void BypassState::captureDry (const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    for (int channel = 0; channel < dryBuffer.getNumChannels(); ++channel)
    {
        if (channel < numChannels && channel < buffer.getNumChannels())
            dryBuffer.copyFrom (channel, 0, buffer, channel, 0, numSamples);
        else
            dryBuffer.clear (channel, 0, numSamples);
    }
}

// Position 0 is the processed output and 1 the dry signal. Without phasedDry a single ramp moves
// towards the target. With it, entering bypass first fades to the phased dry and then hands over
// to the plain one; leaving runs the two ramps in reverse order, so a full change takes two fade
// lengths.
void BypassState::crossfade (juce::AudioBuffer<float>& output, int numChannels, int numSamples, float target,
                             const float* const* phasedDry) noexcept
{
    const float step = 1.0f / (float) std::max (1, fadeLength);
    const int channels = std::min ({ numChannels, output.getNumChannels(), dryBuffer.getNumChannels() });
    float position = fadePosition.load (std::memory_order_relaxed);
    float handOver = dryHandOver;

    for (int i = 0; i < numSamples; ++i)
    {
        if (phasedDry == nullptr)
        {
            position = target > position ? std::min (target, position + step) : std::max (target, position - step);
            // Keeps the hand-over consistent with the position, in case a later block does supply
            // phasedDry.
            handOver = position >= 1.0f ? 1.0f : 0.0f;
        }
        else if (target >= 1.0f)
        {
            if (position < 1.0f)
                position = std::min (1.0f, position + step);
            else
                handOver = std::min (1.0f, handOver + step);
        }
        else if (handOver > 0.0f)
            handOver = std::max (0.0f, handOver - step);
        else
            position = std::max (0.0f, position - step);

        for (int channel = 0; channel < channels; ++channel)
        {
            float* out = output.getWritePointer (channel);
            const float plain = dryBuffer.getSample (channel, i);
            float dry = plain;
            if (phasedDry != nullptr && handOver < 1.0f)
            {
                const float phased = phasedDry[channel][i];
                dry = handOver > 0.0f ? phased + (plain - phased) * handOver : phased;
            }
            out[i] = out[i] + (dry - out[i]) * position;
        }
    }

    fadePosition.store (position, std::memory_order_relaxed);
    dryHandOver = handOver;
}

void BypassState::replaceWithDry (juce::AudioBuffer<float>& output, int numChannels, int numSamples) const noexcept
{
    const int channels = std::min ({ numChannels, output.getNumChannels(), dryBuffer.getNumChannels() });

    for (int channel = 0; channel < channels; ++channel)
        output.copyFrom (channel, 0, dryBuffer, channel, 0, numSamples);
}

int BypassState::saturatingAdd (int count, int amount) noexcept
{
    // Adds in 64 bits, so the sum cannot overflow before it is capped.
    return (int) std::min<long long> ((long long) count + amount, countLimit);
}

} // namespace shaper
