/*
 * Delays a buffer in place through a circular store per channel, with one write position shared by
 * the channels and carried from block to block. Preparation has to come first, since an empty ring
 * makes the alignment return without touching the buffer.
 */
#include "processor/DryAlignmentRing.h"

#include <algorithm>

namespace shaper
{

void DryAlignmentRing::prepare (int numChannels, int numSamples)
{
    numSamples = std::max (1, numSamples);

    if (ring.getNumChannels() != numChannels || ring.getNumSamples() != numSamples)
        ring.setSize (numChannels, numSamples);

    ring.clear();
    writeIndex = 0;
    lastLatency = 0;
}

bool DryAlignmentRing::align (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples,
                              int latencySamples) noexcept
{
    const int ringSize = ring.getNumSamples();

    if (ringSize == 0 || ring.getNumChannels() == 0)
        return false;

    // Staying below the ring size keeps the read and write positions apart: a ring of 8 delays by
    // at most 7.
    const int latency = std::min (latencySamples, ringSize - 1);

    if (latency <= 0)
    {
        // The ring is not fed meanwhile, so forgetting the latency makes the next non-zero one
        // clear the stale samples.
        lastLatency = 0;
        return false;
    }

    bool cleared = false;

    if (latency != lastLatency)
    {
        ring.clear();
        lastLatency = latency;
        cleared = true;
    }

    const int channels = std::min ({ numChannels, ring.getNumChannels(), buffer.getNumChannels() });
    numSamples = std::min (numSamples, buffer.getNumSamples());
    int endIndex = writeIndex;

    for (int channel = 0; channel < channels; ++channel)
    {
        float* samples = buffer.getWritePointer (channel);
        float* delay = ring.getWritePointer (channel);
        int index = writeIndex;
        // Adding the size keeps the remainder non-negative: index 1, latency 3 and size 8 give 6.
        int readIndex = (index - latency + ringSize) % ringSize;

        for (int i = 0; i < numSamples; ++i)
        {
            const float input = samples[i];
            samples[i] = delay[readIndex];
            delay[index] = input;

            if (++index == ringSize)
                index = 0;
            if (++readIndex == ringSize)
                readIndex = 0;
        }

        endIndex = index;
    }

    writeIndex = endIndex;
    return cleared;
}

} // namespace shaper
