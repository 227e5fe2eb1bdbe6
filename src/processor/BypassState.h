#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace shaper
{

// Host-bypass crossfade state: the dry copy of the current block, the fade position (0 processed,
// 1 dry), the hand-over between the dry signal as the wet path carries it and the plain dry, and
// the counts that decide when the dry or processed path carries valid audio. The processed signal
// meets the dry one in its own phase: toward bypass the fade runs to the dry signal through the
// wet path's filters, which then hands over to the input delayed by the latency; back, the other
// way round. Owned by the processor; prepared on the message thread, used on the audio thread.
class BypassState
{
public:
    static constexpr int countLimit = 1 << 30;

    /** [message thread] 10 ms fade at this rate; dry buffer for blocks of up to maxBlock samples. */
    void prepare (double sampleRate, int maxBlock);

    /** [audio thread] Whether a block of this many samples fits the dry buffer. */
    bool fits (int numSamples) const noexcept { return numSamples <= dryBuffer.getNumSamples(); }

    /** [audio thread] Copies up to two input channels into the dry buffer (missing ones cleared). */
    void captureDry (const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept;

    /** [audio thread] Moves the fade one step per sample toward the target and blends the dry into
        the output channels that have a dry copy. With the dry signal as the wet path carries it
        (`phasedDry`, a channel per output channel), toward the dry side the position moves first and
        then the hand-over from that signal to the dry copy, back the other way round; without it
        the dry copy alone meets the output. */
    void crossfade (juce::AudioBuffer<float>& output, int numChannels, int numSamples, float target,
                    const float* const* phasedDry) noexcept;

    /** [audio thread] Replaces the output channels that have a dry copy with the dry copy. */
    void replaceWithDry (juce::AudioBuffer<float>& output, int numChannels, int numSamples) const noexcept;

    static int saturatingAdd (int count, int amount) noexcept;

    juce::AudioBuffer<float> dryBuffer;
    // Written on the audio thread, read from any thread (through getBypassState()); nothing else is
    // ordered by it, so every access is relaxed.
    std::atomic<float> fadePosition{ 0.0f };
    /** 0 while the dry side is the signal through the wet path's filters, 1 once it is the dry copy
        (audio thread only). */
    float dryHandOver = 0.0f;
    int fadeLength = 480;
    int alignedDryCount = 0;
    int processedCount = 0;
    bool primed = false;

    static_assert (std::atomic<float>::is_always_lock_free);
};

} // namespace shaper
