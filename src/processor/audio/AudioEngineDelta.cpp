// The audio engine's delta listen and analysis feed, both at the host rate around the wet path: the delta unit keeps
// the block's input and, after the global mix, subtracts it delayed by the whole processing latency (oversampling,
// high-quality filter, grid lookahead and the output manager), so that only what the processing changes is heard; the
// analysis feed then hands the chosen taps to the editor's rings. Audio thread only; nothing here allocates, locks or
// waits.

#include "processor/audio/AudioEngine.h"

#include "eqkit/TapFeed.h"

#include <algorithm>
#include <cmath>

namespace shaper
{

namespace
{
    constexpr int maxDeltaChannels = 2;
    constexpr int deltaCountLimit = 1 << 30;
    constexpr double deltaFadeSeconds = 0.02;
} // namespace

void AudioEngine::prepareDelta (int block)
{
    for (auto& ring : deltaRings)
        ring.assign ((size_t) deltaRingLength, 0.0f);
    deltaWritePos = 0;
    deltaMix = 0.0f;
    deltaCount = 0;
    if (deltaDry.getNumChannels() != maxDeltaChannels || deltaDry.getNumSamples() != block)
        deltaDry.setSize (maxDeltaChannels, block);
}

void AudioEngine::captureDelta (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples,
                                bool firstBlock) noexcept
{
    deltaOn = reader.readSwitch (parameters.deltaOn, false);
    if (firstBlock || services.legacySmoothing())
        deltaMix = deltaOn ? 1.0f : 0.0f;
    captureDeltaInput (buffer, numChannels, numSamples);
    decideAnalysisFeed (numSamples);
}

void AudioEngine::captureDeltaInput (const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    if (!deltaOn && !(deltaMix > 0.0f))
    {
        deltaCount = 0;
        return;
    }
    const int channels = std::min ({ numChannels, deltaDry.getNumChannels(), 2 });
    const int samples = std::min (numSamples, deltaDry.getNumSamples());
    // copyFrom carries a cleared channel over as cleared, without writing it again.
    for (int channel = 0; channel < channels; ++channel)
        deltaDry.copyFrom (channel, 0, buffer, channel, 0, samples);
}

void AudioEngine::subtractDeltaInput (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    if (!deltaOn && !(deltaMix > 0.0f))
        return;
    if (deltaRings[0].size() != (size_t) deltaRingLength || deltaRings[1].size() != (size_t) deltaRingLength)
        return;
    const int channels = std::min ({ numChannels, deltaDry.getNumChannels(), 2 });
    const int samples = std::min (numSamples, deltaDry.getNumSamples());

    constexpr int mask = deltaRingLength - 1;
    const float delay = std::clamp (std::isfinite (plan.processingLatency) ? plan.processingLatency : 0.0f, 0.0f,
                                    (float) (deltaRingLength - 2));
    const int b = (int) delay;
    const float c = delay - (float) b;

    if (!deltaOn || deltaMix != 1.0f)
    {
        applyDeltaListen (buffer, channels, samples, deltaOn ? 1.0f : 0.0f, b, c, mask);
        return;
    }

    int w = deltaWritePos;
    for (int i = 0; i < samples; ++i)
    {
        for (int channel = 0; channel < channels; ++channel)
        {
            auto& ring = deltaRings[(size_t) channel];
            ring[(size_t) w] = deltaDry.getReadPointer (channel)[i];
            buffer.getWritePointer (channel)[i] -=
                (1.0f - c) * ring[(size_t) ((w - b) & mask)] + c * ring[(size_t) ((w - b - 1) & mask)];
        }
        w = (w + 1) & mask;
    }
    deltaWritePos = w;
}

void AudioEngine::applyDeltaListen (juce::AudioBuffer<float>& buffer, int channels, int samples, float target, int b,
                                    float c, int mask) noexcept
{
    const float step = (float) (1.0 / (deltaFadeSeconds * telemetry.baseSampleRate.load()));
    float mix = deltaMix;
    int count = deltaCount;
    int w = deltaWritePos;
    for (int i = 0; i < samples; ++i)
    {
        // The fade-in waits until the delayed read reaches input written since the unit went live.
        if (count > b + 1 || mix > 0.0f)
            mix = target > mix ? std::min (mix + step, target) : std::max (mix - step, target);
        for (int channel = 0; channel < channels; ++channel)
        {
            auto& ring = deltaRings[(size_t) channel];
            ring[(size_t) w] = deltaDry.getReadPointer (channel)[i];
            buffer.getWritePointer (channel)[i] -=
                (c * ring[(size_t) ((w - b - 1) & mask)] + (1.0f - c) * ring[(size_t) ((w - b) & mask)]) * mix;
        }
        w = (w + 1) & mask;
        count = std::min (count + 1, deltaCountLimit);
    }
    deltaMix = mix;
    deltaCount = count;
    deltaWritePos = w;
}

void AudioEngine::decideAnalysisFeed (int numSamples) noexcept
{
    // A ring is fed while the editor wants it and the block fits its staging arrays.
    const int capacity = tapFeed.stagingCapacity();
    feedRing2 = tapFeed.feedWanted2.load (std::memory_order_relaxed) && numSamples <= capacity;
    feedRing4 = tapFeed.feedWanted4.load (std::memory_order_relaxed) && numSamples <= capacity;
}

void AudioEngine::feedAnalysis (const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    if (!feedRing2 && !feedRing4)
        return;
    const float* channels[2] = { buffer.getReadPointer (0), buffer.getReadPointer (numChannels >= 2 ? 1 : 0) };
    analysis::feedBlock (tapFeed, channels, numChannels, numSamples, plan.processingLatency, feedRing2, feedRing4);
}

} // namespace shaper
