// The audio engine's delta listen and analysis feed, both at the host rate around the wet path: after the global mix,
// delta listen subtracts the dry path's aligned dry (the input through the wet path's own filters and delays), so that
// only what the processing changes is heard; the analysis feed then hands the chosen taps to the editor's rings. Audio
// thread only; nothing here allocates, locks or waits.

#include "processor/audio/AudioEngine.h"

#include "eqkit/TapFeed.h"

#include <algorithm>
#include <cmath>

namespace shaper
{

namespace
{
    constexpr int deltaCountLimit = 1 << 30;
    constexpr double deltaFadeSeconds = 0.02;
} // namespace

void AudioEngine::prepareDelta()
{
    deltaMix = 0.0f;
    deltaCount = 0;
}

void AudioEngine::captureDelta (juce::AudioBuffer<float>&, int, int numSamples, bool firstBlock) noexcept
{
    deltaOn = reader.readSwitch (parameters.deltaOn, false);
    if (firstBlock || services.legacySmoothing())
        deltaMix = deltaOn ? 1.0f : 0.0f;
    if (!deltaOn && !(deltaMix > 0.0f))
        deltaCount = 0;
    decideAnalysisFeed (numSamples);
}

void AudioEngine::subtractDeltaInput (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    if ((!deltaOn && !(deltaMix > 0.0f)) || !dryPath.hasAligned())
        return;
    const int channels = std::min (numChannels, 2);

    if (!deltaOn || deltaMix != 1.0f)
    {
        applyDeltaListen (buffer, channels, numSamples, deltaOn ? 1.0f : 0.0f, plan.dryDelay);
        return;
    }

    for (int channel = 0; channel < channels; ++channel)
        juce::FloatVectorOperations::subtract (buffer.getWritePointer (channel), dryPath.aligned (channel), numSamples);
}

void AudioEngine::applyDeltaListen (juce::AudioBuffer<float>& buffer, int channels, int samples, float target,
                                    int delay) noexcept
{
    const float step = (float) (1.0 / (deltaFadeSeconds * telemetry.baseSampleRate.load()));
    float mix = deltaMix;
    int count = deltaCount;
    for (int i = 0; i < samples; ++i)
    {
        // The fade-in waits until the delayed read reaches input kept since the unit went live.
        if (count > delay + 1 || mix > 0.0f)
            mix = target > mix ? std::min (mix + step, target) : std::max (mix - step, target);
        for (int channel = 0; channel < channels; ++channel)
            buffer.getWritePointer (channel)[i] -= dryPath.aligned (channel)[i] * mix;
        count = std::min (count + 1, deltaCountLimit);
    }
    deltaMix = mix;
    deltaCount = count;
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
