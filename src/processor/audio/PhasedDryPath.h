#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

namespace shaper
{

// The dry signal where it meets the wet one (the global mix, delta listen, the host-bypass
// crossfade): the block's input taken through the wet path's own linear filters (the
// oversampler's round trip, the anti-aliased clips' averages, the ceiling's oversampler) by a
// `Route` the audio engine implements, then delayed by the whole samples the rest of the path
// adds (grid lookahead, the ceiling's look-ahead). Dry and wet then carry one phase, so a blend
// has no notch and delta listen of a chain that changes nothing is silent. Owned by the engine.
//
// The route runs only while some consumer needs the dry signal. Otherwise only the input is kept,
// in a ring; when a consumer comes back, the route's filters are cleared and the input kept since
// their last clear (at most the delay and a settling stretch) runs through them again, so they and
// the delayed dry stand as if the route had run all along. The mix's dry and wet gains glide over
// 50 ms as the framework's mixer's do (linear rule).
//
// Prepared on the message thread; everything else runs on the audio thread and allocates nothing.
class PhasedDryPath
{
public:
    // The wet path's linear filters applied to a dry block; implemented by the audio engine, run
    // on the audio thread.
    class Route
    {
    public:
        /** Clears every filter state of the route. */
        virtual void clearRoute() noexcept = 0;

        /** Runs up to two channels of at most the prepared block in place through the route;
            `replaying` when the samples are kept input of earlier blocks. */
        virtual void runRoute (float* const* channels, int numChannels, int numSamples, bool replaying) noexcept = 0;

    protected:
        ~Route() = default;
    };

    /** [message thread, prepare] The rings for the largest delay, the settling stretch and a
        block, the block scratch, and the gains' glide at the rate (allocates). The gains sit at
        full wet; nothing is kept. */
    void prepare (double sampleRate, int block, int maximumDelay);

    /** [audio thread] The mix's wet proportion (clamped to 0..1): the gains glide to it. */
    void setWetProportion (float wet) noexcept;

    /** [audio thread] The gains jump to their targets and everything kept is forgotten. */
    void resetMix() noexcept;

    /** [audio thread] Whether the gains have settled at full wet, where the mix changes nothing. */
    bool mixSettledAtFullWet() const noexcept;

    /** [audio thread] Keeps the block's input (up to two channels, at most the prepared block) as
        the block the next render takes. A change of the channel count forgets what was kept. */
    void keep (const juce::AudioBuffer<float>& input, int numChannels, int numSamples) noexcept;

    /** [audio thread] Forgets the kept input and stops the route (a block that was not kept, a
        reset of the mix); what is older than the next kept block counts as silence. */
    void forget() noexcept;

    /** [audio thread] The wet path's filters were cleared (an oversampling switch): the route is
        cleared before its next run, and a replay starts no earlier than here. */
    void noteRouteCleared() noexcept;

    /** [audio thread] Runs the kept block through the route (after a replay when the route sat
        out the block before) and aligns it: the dry the block meets, `delay` samples late. */
    void render (Route& route, int delay) noexcept;

    /** [audio thread] The route sits out this block: the aligned dry is not made. */
    void sitOut() noexcept;

    /** [audio thread] Whether the last render made the aligned dry of the last kept block, and its
        channels (channel 1 of a mono block repeats channel 0). */
    bool hasAligned() const noexcept { return alignedReady; }
    const float* aligned (int channel) const noexcept
    {
        return alignedBlock.getReadPointer (keptChannels >= 2 ? juce::jlimit (0, 1, channel) : 0);
    }

    /** [audio thread] The mix of the aligned dry into the wet block, sample by sample with the
        gliding gains: wet x wet gain + dry x dry gain. */
    void mixInto (float* const* wet, int numChannels, int numSamples) noexcept;

    /** [audio thread] Whether the route ran for the last block. */
    bool isRunning() const noexcept { return running; }

    /** Kept input a replay runs through the route beyond the delay, so that its recursive filters
        settle to the states they would hold had they run all along. */
    static constexpr int settleSamples = 2048;

private:
    void copyFromRing (const std::array<std::vector<float>, 2>& ring, int start, int length,
                       juce::AudioBuffer<float>& into) const noexcept;
    void copyToRing (const juce::AudioBuffer<float>& from, int start, int length,
                     std::array<std::vector<float>, 2>& ring) noexcept;
    void replay (Route& route, int length) noexcept;
    void align (int delay) noexcept;

    static constexpr int channels = 2;
    std::array<std::vector<float>, channels> input, phased;
    int capacity = 0;
    int blockCapacity = 0;
    int writePosition = 0;
    int keptCount = 0;       // input samples kept, ending at the write position
    int sinceRouteClear = 0; // of those, kept since the route's filters were last cleared
    int phasedCount = 0;     // routed samples valid, ending at the write position
    int blockStart = 0;
    int blockLength = 0;
    int keptChannels = 0;
    bool running = false;
    bool clearPending = false;
    bool alignedReady = false;
    juce::AudioBuffer<float> work, alignedBlock;

    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> wetGain, dryGain;
};

} // namespace shaper
