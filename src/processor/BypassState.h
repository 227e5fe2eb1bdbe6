#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace shaper
{

// Host-bypass crossfade state: the dry copy of the current block, the fade position (0 processed,
// 1 dry) and the counts that decide when the dry or processed path carries valid audio. Owned by
// the processor; prepared on the message thread, used on the audio thread.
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

    /** [audio thread] Moves the fade position one step per sample toward the target and blends the
        dry copy into the output channels that have one. */
    void crossfade (juce::AudioBuffer<float>& output, int numChannels, int numSamples, float target) noexcept;

    /** [audio thread] Replaces the output channels that have a dry copy with the dry copy. */
    void replaceWithDry (juce::AudioBuffer<float>& output, int numChannels, int numSamples) const noexcept;

    static int saturatingAdd (int count, int amount) noexcept;

    juce::AudioBuffer<float> dryBuffer;
    // Written on the audio thread, read from any thread (through getBypassState()); nothing else is
    // ordered by it, so every access is relaxed.
    std::atomic<float> fadePosition{ 0.0f };
    int fadeLength = 480;
    int alignedDryCount = 0;
    int processedCount = 0;
    bool primed = false;

    static_assert (std::atomic<float>::is_always_lock_free);
};

} // namespace shaper
