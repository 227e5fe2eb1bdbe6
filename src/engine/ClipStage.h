#pragma once

#include "engine/ClipStageAddresses.h"
#include "engine/ClipStageState.h"
#include "engine/LinearRamp.h"

#include <algorithm>
#include <array>
#include <atomic>

namespace shaper
{

// One clip stage (input or output): limits the signal to a ceiling with an optional soft knee and
// optional anti-aliasing, and can capture a detail signal, a normalised high-passed measure of
// what the clipper removed, with per-sample weights for the renderer's detail restoration. Every
// setting reaches the audio through 20 ms ramps; the stage fades in and out when switched.
//
// Threads: bind on the message thread at construction; prepare, process and isIdle on the audio
// thread (prepare also inside the processor's prepare while audio is stopped); overCeilingDb from
// any thread. Nothing here allocates, locks or logs.
class ClipStage
{
public:
    ClipStage() noexcept;

    /** The anti-aliased clip at rest takes its AVX2 form, the same samples eight at a time, where
        the CPU has AVX2. Tests clear and set it to hold the two forms against each other. */
    bool wideGroups = wideGroupsAvailable();

    /** The CPU runs the clip's AVX2 form. */
    static bool wideGroupsAvailable() noexcept;

    /** [message thread] Binds the stage's parameter addresses; the detail-restore flag of the record
        becomes the detail gate (the output stage's detail switch keeps the stage active). */
    void bind (const ClipStageAddresses& addresses) noexcept;

    /** Per-rate set-up: filter coefficients, 20 ms fades, cleared filter and history. Follow it
        with the state's reset for the same rate. */
    void prepare (double sampleRate) noexcept;

    /** Stores a new detail cutoff and recomputes the low-pass coefficient, unless it is the stored
        one and not forced. */
    void setDetailCutoff (float hz, bool force) noexcept;

    /** Processes one block of one or two channels in place. The detail channels (two, at least
        numSamples long) and the weights array receive the detail outputs; returns true when they
        were written for this block. */
    bool process (float* const* channels, float* const* detail, float* weights, int numChannels, int numSamples,
                  ClipStageState& state, bool antiAliasing) noexcept;

    bool process (juce::AudioBuffer<float>& buffer, juce::AudioBuffer<float>& detail, float* weights, int numChannels,
                  int numSamples, ClipStageState& state, bool antiAliasing) noexcept
    {
        return process (buffer.getArrayOfWritePointers(), detail.getArrayOfWritePointers(), weights,
                        std::min (numChannels, buffer.getNumChannels()), numSamples, state, antiAliasing);
    }

    /** True when the stage is switched off and nothing of it is still fading. */
    bool isIdle (const ClipStageState& state) const noexcept;

    /** Whether the next blocks are metered; set by the renderer before each block. */
    void setMetering (bool shouldMeter) noexcept { metering = shouldMeter; }

    /** dB by which the last metered block's peak exceeded the ceiling; 0 when it did not. */
    float overCeilingDb() const noexcept { return overCeiling.load (std::memory_order_relaxed); }

    /** The target of the character ramp (0..1), for the detail restoration. */
    float characterTarget() const noexcept { return character; }

    double sampleRate() const noexcept { return rate; }
    float detailCutoff() const noexcept { return storedCutoff; }
    float lowpassCoefficient() const noexcept { return lowpass; }
    float releaseCoefficient() const noexcept { return release; }
    bool hasDetailGate() const noexcept { return detailGate; }

    // The stage's defaults, which also stand in for a missing or non-finite parameter value.
    static constexpr float defaultOn = 1.0f, defaultCeilingDb = 0.0f, defaultKnee = 0.0f;
    static constexpr float defaultDetailOn = 0.0f, defaultDetailCutoff = 1000.0f, defaultDetailDb = -6.0f;
    static constexpr float defaultCharacter = 0.0f;

private:
    struct DetailFilter
    {
        float positiveLowpass = 0.0f, positivePeak = 0.0f, negativeLowpass = 0.0f, negativePeak = 0.0f;
    };

    template <bool antiAliased, bool withDetail>
    void runSamples (float* const* channels, float* const* detail, float* weights, int numChannels, int numSamples,
                     ClipStageState& state) noexcept;
    template <bool antiAliased>
    void runAtRest (float* const* channels, int numChannels, int numSamples, float threshold) noexcept;
    void updateDetailSettings (ClipStageState& state) noexcept;
    void computeLowpass() noexcept;

    ClipStageAddresses params;
    bool detailGate = false;
    std::array<DetailFilter, 2> filters{};
    double rate = 44100.0;
    float storedCutoff = 2500.0f;
    float lowpass = 0.0f;
    float release = 0.999f;
    LinearRamp detailFade;
    bool detailLatch = false;
    LinearRamp ceiling;
    bool ceilingPrimed = false;
    float character = 0.0f;
    std::atomic<float> overCeiling{ 0.0f };
    bool metering = false;
    std::array<float, 2> previousInput{};
    bool previousPrimed = false;
    bool lastAntiAliasing = false;
};

} // namespace shaper
