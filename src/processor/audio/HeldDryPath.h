#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

namespace shaper
{

// The global mix's dry side while the mix stays fully wet behind a processing latency. The
// framework mixer would then delay the dry input sample by sample only to add it at a dry gain of
// exactly 0, which leaves every wet sample as it is. Once the mixer's gains have settled at full
// wet, the mixer is held: nothing is pushed into it or mixed, and the dry input goes into a plain
// ring instead. When the mix leaves full wet, the mixer is reset and refilled from the ring with
// the input it would have delayed (the delay, its interpolation state and its gains as they would
// be), so the blocks after the hold sound as without it.
//
// The ring follows every push and every reset of the mixer, held or not. Prepared on the message
// thread; everything else runs on the audio thread and allocates nothing.
class HeldDryPath
{
public:
    using Mixer = juce::dsp::DryWetMixer<float>;

    /** [message thread, prepare] The ring for the largest dry delay plus the refill margin, the
        refill scratch for the block, and the mixer's gain glide in samples at the rate
        (allocates). The mixer is taken as just prepared: reset, settled at full wet. */
    void prepare (double sampleRate, int block, int maximumDelay);

    /** [audio thread] The mixer was reset: the ring forgets its input, the mixer's gains sit at
        their target. */
    void mixerReset() noexcept;

    /** [audio thread] One block's dry step in place of the mixer's own: decides whether the mixer
        is held for the block (wet exactly 1, gains settled, holding allowed), releases a held mixer
        otherwise (reset and refilled for the block's latency), then either only keeps the input in
        the ring or sets the mixer's proportion and latency and pushes the input. */
    void pushDry (Mixer& mixer, const juce::dsp::AudioBlock<float>& dry, float wet, float latency) noexcept;

    /** [audio thread] The wet side of the block: mixes unless the mixer is held. */
    void mixWet (Mixer& mixer, juce::dsp::AudioBlock<float>& wet) noexcept;

    /** [any thread, for tests and benches] Whether the last block held the mixer; whether holding
        is allowed (on by default; off renders every block through the mixer). */
    bool isHeld() const noexcept { return held; }
    void allowHolding (bool allowed) noexcept { holdingAllowed = allowed; }

    /** Samples of input the refill pushes beyond the delay's whole samples, so that the delay's
        fractional interpolation state has settled to the bits it would hold. */
    static constexpr int refillMargin = 128;

private:
    void keep (const juce::dsp::AudioBlock<float>& dry) noexcept;
    void release (Mixer& mixer, int numChannels, float latency) noexcept;
    void noteProportion (float wet) noexcept;

    static constexpr int channels = 2;
    std::array<std::vector<float>, channels> ring;
    int capacity = 0;
    int writePosition = 0;
    int filled = 0;
    juce::AudioBuffer<float> refill;

    // The mixer's gain glide as the framework steps it: its target and the samples left.
    int glideSamples = 0;
    float target = 1.0f;
    int glideLeft = 0;

    bool held = false;
    bool holdingAllowed = true;
};

} // namespace shaper
