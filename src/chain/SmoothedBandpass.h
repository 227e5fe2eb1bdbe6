#pragma once

#include "chain/SignalPrimitives.h"

#include <cstdint>

namespace shaper
{

/*  A state-variable band-pass whose coefficients glide linearly to each new design, so that a
    parameter change is seen at most one check interval late and never clicks. A plain record owned
    by a stage's sample state (the jitter noise), updated and run once per sample on the audio
    thread; a new record is zeroed and designs itself on its first update. */
struct SmoothedBandpass
{
    /** One coefficient-glide step: designs, glides, and checks for changes every checkInterval
        samples (at least 1). */
    void update (float log2FrequencyHz, float bandwidthOctaves, double sampleRate, int checkInterval) noexcept;

    /** Runs the filter on one input with the current coefficients; returns the band-pass output. */
    float processSample (float input) noexcept;

    float z1 = 0.0f, z2 = 0.0f;
    BandpassCoefficients current{};
    BandpassCoefficients target{};
    BandpassCoefficients increment{};
    std::int32_t remainingSteps = 0;
    std::int32_t samplesUntilCheck = 0;
    float lastLog2Frequency = 0.0f;
    float lastBandwidth = 0.0f;
    double lastSampleRate = 0.0;
    bool initialised = false;
};

} // namespace shaper
