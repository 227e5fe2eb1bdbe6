#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>

namespace shaper
{

/** The largest absolute sample of the first numChannels channels over the first numSamples. */
float blockPeak (const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept;

// The idle gate of the processor: counts silent blocks and suspends processing once the input has
// been silent and the processed output has stopped changing for 200 ms plus the latency, with a
// 10 ms fade-out before and a 5 ms fade-in, placed to end at the first loud input sample, after.
// Owned by the audio engine; prepared on the message thread, run on the audio thread. The suspend
// notice and the editor-open flag are the only values shared with the message thread.
class IdleGate
{
public:
    enum class Fade : std::uint8_t
    {
        none = 0,
        out = 1,
        in = 2
    };

    /** [message thread] Lengths for the rate; running, gain 1, nothing pending. */
    void prepare (double sampleRate) noexcept;

    /** [audio thread] The entry test before processing: wakes a suspended gate, or turns a
        fade-out into a fade-in, when the option is off or the input is no longer silent. The
        wake offset is found in the first numSamples input samples; the legacy gate wakes without
        a fade. */
    void enterBlock (const juce::AudioBuffer<float>& input, int numChannels, int numSamples, bool optionOn,
                     bool inputSilent, bool legacy) noexcept;

    /** [audio thread] The accounting after processing, on the processed output in place. Returns
        true when the engine must suspend now (the caller runs its enterIdle). */
    bool account (juce::AudioBuffer<float>& output, int numChannels, int numSamples, bool optionOn, bool inputSilent,
                  int latencySamples) noexcept;

    /** [audio thread] The legacy gate's count, used instead of account: true when it suspends. */
    bool countLegacy (bool optionOn, bool silent, int numSamples) noexcept;

    /** [audio thread] Suspends: silent count 0, notice raised. */
    void suspend() noexcept;

    bool isSuspended() const noexcept { return suspended; }
    bool isSuspendNoticeRaised() const noexcept { return suspendNotice.load (std::memory_order_relaxed); }
    Fade fadeState() const noexcept { return fade; }
    float fadeGain() const noexcept { return gain; }
    std::int64_t silentSampleCount() const noexcept { return silentCount; }
    int silenceDurationSamples() const noexcept { return silenceDuration; }
    int fadeOutLengthSamples() const noexcept { return fadeOutLength; }
    int fadeInLengthSamples() const noexcept { return fadeInLength; }

    /** Linear level under which samples count as silence; set each block. */
    float threshold = 1.0e-5f;

    /** Set by the editor while it exists; read only by the legacy gate. */
    std::atomic<bool> editorOpen{ false };

private:
    bool isSilentOutput (const juce::AudioBuffer<float>& output, int numChannels, int numSamples) const noexcept;
    void applyFade (juce::AudioBuffer<float>& output, int numChannels, int numSamples, int zeroBefore,
                    bool& enterIdleNow) noexcept;

    bool suspended = false;
    std::int64_t silentCount = 0;
    int silenceDuration = 8820;
    int fadeOutLength = 441;
    int fadeInLength = 221;
    float gain = 1.0f;
    Fade fade = Fade::none;
    bool wakePending = false;
    int wakeOffset = 0;
    int fadeOutOffset = 0;
    bool suspendedAfterFade = false;
    std::atomic<bool> suspendNotice{ false };

    static_assert (std::atomic<bool>::is_always_lock_free);
};

} // namespace shaper
