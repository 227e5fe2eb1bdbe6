#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace shaper
{

// The delay line that lines the host-bypass dry signal up with the processed signal: it delays a
// buffer in place by the processor's reported latency. Owned by the processor, sized in
// prepareToPlay, used only on the audio thread.
class DryAlignmentRing
{
public:
    /** [message thread] Sizes the ring for (maximum block + ceil(rate)) samples and clears it. The
        storage is reallocated only when the size or channel count changes. */
    void prepare (int numChannels, int numSamples);

    /** [audio thread] Delays the first numSamples samples of the first channels of the buffer by
        latencySamples. Returns true when a latency change cleared the ring in this call. A latency
        of 0 (or one that does not fit the ring) leaves the buffer as it is. */
    bool align (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples, int latencySamples) noexcept;

    int size() const noexcept { return ring.getNumSamples(); }

private:
    juce::AudioBuffer<float> ring;
    int writeIndex = 0;
    int lastLatency = 0;
};

} // namespace shaper
