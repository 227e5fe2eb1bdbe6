/*
 * Delays the dry signal after passing it through a route, then crossfades it with the wet signal.
 * For a block, `keep` stores the input in one ring, `render` runs it through the route into a
 * second ring and reads that back `delay` samples late, and `mixInto` blends the result under two
 * gliding gains. Both rings share one index, so a position names the same moment in raw and routed
 * form. Because the raw input stays available, a route that sat out can be caught up by replaying
 * recent input before it renders again.
 */
#include "processor/audio/PhasedDryPath.h"

#include <algorithm>

namespace shaper
{

namespace
{
    // The framework mixer glides its dry and wet gains over 50 ms.
    constexpr double gainGlideSeconds = 0.05;
} // namespace

void PhasedDryPath::prepare (double sampleRate, int block, int maximumDelay)
{
    blockCapacity = std::max (1, block);
    // Room for the longest delay, the settling stretch and a full block together, so a replay
    // never reads input the current block has just overwritten. `render` subtracts the same terms
    // to get its delay limit.
    capacity = std::max (0, maximumDelay) + settleSamples + blockCapacity + 1;
    for (auto* ring : { &input, &phased })
        for (auto& channel : *ring)
            channel.assign ((size_t) capacity, 0.0f);
    work.setSize (channels, blockCapacity);
    alignedBlock.setSize (channels, blockCapacity);

    wetGain.reset (sampleRate, gainGlideSeconds);
    dryGain.reset (sampleRate, gainGlideSeconds);
    wetGain.setCurrentAndTargetValue (1.0f);
    dryGain.setCurrentAndTargetValue (0.0f);

    writePosition = 0;
    keptChannels = 0;
    clearPending = false;
    forget();
}

void PhasedDryPath::setWetProportion (float wet) noexcept
{
    const float proportion = juce::jlimit (0.0f, 1.0f, wet);
    wetGain.setTargetValue (proportion);
    dryGain.setTargetValue (1.0f - proportion);
}

// Ends a glide at once by jumping both gains to their targets, and drops the stored signal with
// it.
void PhasedDryPath::resetMix() noexcept
{
    wetGain.setCurrentAndTargetValue (wetGain.getTargetValue());
    dryGain.setCurrentAndTargetValue (dryGain.getTargetValue());
    forget();
}

bool PhasedDryPath::mixSettledAtFullWet() const noexcept
{
    // A target is reached only when its glide ends, so both the target and the smoothing state are
    // tested.
    return wetGain.getTargetValue() == 1.0f && !wetGain.isSmoothing() && dryGain.getTargetValue() == 0.0f &&
           !dryGain.isSmoothing();
}

void PhasedDryPath::keep (const juce::AudioBuffer<float>& block, int numChannels, int numSamples) noexcept
{
    const int usedChannels = std::clamp (std::min (numChannels, block.getNumChannels()), 0, channels);
    const int length = std::clamp (std::min (numSamples, block.getNumSamples()), 0, blockCapacity);
    if (capacity <= 0 || usedChannels == 0 || length == 0)
    {
        forget();
        return;
    }
    // The rings are filled only for the kept channels, so a changed channel count makes their
    // history unusable.
    if (usedChannels != keptChannels)
    {
        forget();
        keptChannels = usedChannels;
    }

    blockStart = writePosition;
    blockLength = length;
    copyToRing (block, writePosition, length, input);
    writePosition = (writePosition + length) % capacity;
    keptCount = std::min (capacity, keptCount + length);
    sinceRouteClear = std::min (capacity, sinceRouteClear + length);
    alignedReady = false;
}

// Only the counters go to zero; the old samples stay in the rings, and the counts keep them from
// being read.
void PhasedDryPath::forget() noexcept
{
    keptCount = 0;
    sinceRouteClear = 0;
    phasedCount = 0;
    blockLength = 0;
    running = false;
    alignedReady = false;
}

void PhasedDryPath::noteRouteCleared() noexcept
{
    // Input from before the clear must not be replayed, as the route's filters no longer remember
    // it.
    sinceRouteClear = 0;
    clearPending = true;
}

void PhasedDryPath::sitOut() noexcept
{
    // The routed ring gets a gap from here on, so the next `render` has to clear the route and
    // replay.
    running = false;
    alignedReady = false;
}

void PhasedDryPath::render (Route& route, int delay) noexcept
{
    alignedReady = false;
    if (blockLength <= 0 || keptChannels <= 0)
        return;
    delay = std::clamp (delay, 0, capacity - blockCapacity - settleSamples - 1);

    if (!running)
    {
        // The route comes back: cleared, then the input since its filters' last clear (no more
        // than the delay and the settling stretch) runs through it again.
        route.clearRoute();
        // Both counts already include the current block, which is routed below and must not be
        // replayed as well. With 192 samples kept and a block of 64, at most 128 are replayed.
        const int before = keptCount - blockLength;
        const int sinceClear = sinceRouteClear - blockLength;
        const int length = std::max (0, std::min ({ before, sinceClear, delay + settleSamples }));
        replay (route, length);
        // Overwrites the old count, since routed samples from before the pause no longer adjoin
        // the new ones.
        phasedCount = length;
        running = true;
    }
    else if (clearPending)
        route.clearRoute();
    clearPending = false;

    // The route works in place on a copy, which leaves the raw input intact for a later replay.
    copyFromRing (input, blockStart, blockLength, work);
    route.runRoute (work.getArrayOfWritePointers(), keptChannels, blockLength, false);
    copyToRing (work, blockStart, blockLength, phased);
    phasedCount = std::min (capacity, phasedCount + blockLength);

    align (delay);
    alignedReady = true;
}

void PhasedDryPath::replay (Route& route, int length) noexcept
{
    const int start = (blockStart - length + capacity) % capacity;
    for (int done = 0; done < length;)
    {
        // `work` holds one block, so 300 samples with a block of 128 go through as 128, 128 and
        // 44.
        const int chunk = std::min (blockCapacity, length - done);
        const int position = (start + done) % capacity;
        copyFromRing (input, position, chunk, work);
        route.runRoute (work.getArrayOfWritePointers(), keptChannels, chunk, true);
        copyToRing (work, position, chunk, phased);
        done += chunk;
    }
}

void PhasedDryPath::align (int delay) noexcept
{
    // Sample i reads the routed input `delay` samples before it; what is older than the routed
    // samples still valid counts as silence.
    const int oldestValid = blockLength - 1 + delay - phasedCount; // samples up to here are silent
    // With a block of 64, a delay of 100 and 128 routed samples, `oldestValid` is 35: samples 0 to
    // 35 are silent, and sample 36 reads the oldest routed one.
    const int firstValid = std::clamp (oldestValid + 1, 0, blockLength);
    for (int channel = 0; channel < keptChannels; ++channel)
    {
        float* out = alignedBlock.getWritePointer (channel);
        std::fill (out, out + firstValid, 0.0f);
        const float* ring = phased[(size_t) channel].data();
        int position = ((blockStart + firstValid - delay) % capacity + capacity) % capacity;
        for (int i = firstValid; i < blockLength;)
        {
            const int run = std::min (blockLength - i, capacity - position);
            std::copy (ring + position, ring + position + run, out + i);
            i += run;
            position = 0;
        }
    }
}

void PhasedDryPath::mixInto (float* const* wet, int numChannels, int numSamples) noexcept
{
    const int length = std::min (numSamples, blockLength);
    const int usedChannels = std::clamp (numChannels, 0, channels);
    for (int i = 0; i < length; ++i)
    {
        // The gains advance once per sample, outside the channel loop, so the channels share the
        // same glide.
        const float wetValue = wetGain.getNextValue();
        const float dryValue = dryGain.getNextValue();
        for (int channel = 0; channel < usedChannels; ++channel)
        {
            const float dry = alignedReady ? aligned (channel)[i] : 0.0f;
            wet[channel][i] = wet[channel][i] * wetValue + dry * dryValue;
        }
    }
}

void PhasedDryPath::copyFromRing (const std::array<std::vector<float>, 2>& ring, int start, int length,
                                  juce::AudioBuffer<float>& into) const noexcept
{
    // Splits the copy at the ring's end: with a capacity of 1000, a start of 990 and a length of
    // 64, 10 samples come from the end and 54 from the front.
    const int first = std::min (length, capacity - start);
    for (int channel = 0; channel < keptChannels; ++channel)
    {
        const float* source = ring[(size_t) channel].data();
        float* destination = into.getWritePointer (channel);
        std::copy (source + start, source + start + first, destination);
        std::copy (source, source + (length - first), destination + first);
    }
}

void PhasedDryPath::copyToRing (const juce::AudioBuffer<float>& from, int start, int length,
                                std::array<std::vector<float>, 2>& ring) noexcept
{
    const int first = std::min (length, capacity - start);
    for (int channel = 0; channel < keptChannels; ++channel)
    {
        const float* source = from.getReadPointer (channel);
        float* destination = ring[(size_t) channel].data();
        std::copy (source, source + first, destination + start);
        std::copy (source + first, source + length, destination);
    }
}

} // namespace shaper
