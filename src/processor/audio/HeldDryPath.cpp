#include "processor/audio/HeldDryPath.h"

#include <algorithm>
#include <cmath>

namespace shaper
{

namespace
{
    // The framework mixer glides its dry and wet gains over 50 ms of the rate it was prepared for.
    constexpr double mixerGlideSeconds = 0.05;
} // namespace

void HeldDryPath::prepare (double sampleRate, int block, int maximumDelay)
{
    const int blockSamples = std::max (1, block);
    capacity = std::max (0, maximumDelay) + refillMargin + blockSamples;
    for (auto& channel : ring)
        channel.assign ((size_t) capacity, 0.0f);
    refill.setSize (channels, blockSamples);
    writePosition = 0;
    filled = 0;
    glideSamples = (int) std::floor (mixerGlideSeconds * sampleRate);
    // Prepare resets the mixer: its gains sit at the proportion it was last given.
    glideLeft = 0;
    held = false;
}

void HeldDryPath::mixerReset() noexcept
{
    filled = 0;
    glideLeft = 0;
}

void HeldDryPath::pushDry (Mixer& mixer, const juce::dsp::AudioBlock<float>& dry, float wet, float latency) noexcept
{
    const float proportion = juce::jlimit (0.0f, 1.0f, wet);
    const int numChannels = (int) dry.getNumChannels();
    const int numSamples = (int) dry.getNumSamples();
    const bool fits = numChannels <= channels && numSamples <= capacity - refillMargin;

    // At a settled full wet the mixer adds its dry input at a gain of exactly 0.
    if (holdingAllowed && fits && proportion == 1.0f && target == 1.0f && glideLeft == 0)
    {
        held = true;
        keep (dry);
        return;
    }

    if (held)
    {
        held = false;
        release (mixer, numChannels, latency);
    }

    noteProportion (proportion);
    mixer.setWetMixProportion (proportion);
    mixer.setWetLatency (latency);
    mixer.pushDrySamples (dry);
    if (fits)
        keep (dry);
}

void HeldDryPath::mixWet (Mixer& mixer, juce::dsp::AudioBlock<float>& wet) noexcept
{
    if (held)
        return;
    mixer.mixWetSamples (wet);
    glideLeft = std::max (0, glideLeft - (int) wet.getNumSamples());
}

void HeldDryPath::keep (const juce::dsp::AudioBlock<float>& dry) noexcept
{
    const int numSamples = (int) dry.getNumSamples();
    const int first = std::min (numSamples, capacity - writePosition);
    for (int channel = 0; channel < (int) dry.getNumChannels(); ++channel)
    {
        const float* source = dry.getChannelPointer ((size_t) channel);
        float* destination = ring[(size_t) channel].data();
        std::copy (source, source + first, destination + writePosition);
        std::copy (source + first, source + numSamples, destination);
    }
    writePosition = (writePosition + numSamples) % capacity;
    filled = std::min (capacity, filled + numSamples);
}

void HeldDryPath::release (Mixer& mixer, int numChannels, float latency) noexcept
{
    // A reset mixer sits at its full-wet gains with an empty delay. The input the delay would
    // hold goes through it again (the whole samples it reaches and the margin that settles its
    // interpolation), and what comes out is drained, so the block's own push follows on as if the
    // mixer had never been held. Input older than the ring's last reset was zero to the delay too.
    mixer.reset();
    glideLeft = 0;
    const float delay = std::isfinite (latency) ? std::max (0.0f, latency) : 0.0f;
    mixer.setWetLatency (delay);
    const int wanted = std::min (capacity, (int) std::ceil (std::min (delay, (float) capacity)) + refillMargin);
    const int chunk = refill.getNumSamples();
    const int usedChannels = std::min (numChannels, channels);

    for (int done = 0; done < wanted;)
    {
        const int length = std::min (chunk, wanted - done);
        for (int channel = 0; channel < usedChannels; ++channel)
        {
            float* out = refill.getWritePointer (channel);
            const float* source = ring[(size_t) channel].data();
            for (int i = 0; i < length; ++i)
            {
                const int age = wanted - (done + i); // samples before the write position
                out[i] = age <= filled ? source[(size_t) ((writePosition - age + capacity) % capacity)] : 0.0f;
            }
        }
        auto block = juce::dsp::AudioBlock<float> (refill)
                         .getSubsetChannelBlock (0, (size_t) usedChannels)
                         .getSubBlock (0, (size_t) length);
        mixer.pushDrySamples (block);
        mixer.mixWetSamples (block);
        done += length;
    }
}

void HeldDryPath::noteProportion (float proportion) noexcept
{
    if (proportion != target)
    {
        target = proportion;
        glideLeft = glideSamples;
    }
}

} // namespace shaper
