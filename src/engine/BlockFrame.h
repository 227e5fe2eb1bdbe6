#pragma once

#include "engine/LinearRamp.h"

#include <algorithm>
#include <cmath>

namespace shaper
{

// The per-block steps that frame the stage grid at the oversampled rate: the peak meters, the DC
// blocker (plain and with its switch fade), the output gain ramp and the detail restoration of one
// sample. Free functions on caller-owned channel pointers; audio thread, in place, no allocation.
// A NaN sample passes through and never raises a peak (the comparisons skip it).

// One channel of the DC blocker: its pole and the previous input and output.
struct DcBlockerChannel
{
    float coefficient = 1.0f;
    float x1 = 0.0f;
    float y1 = 0.0f;
};

/** Raises left to the largest magnitude of channel 0 and right to that of channel 1 (channel 0
    again when mono); the caller starts both at 0. */
void channelPeaks (const float* const* channels, int numChannels, int numSamples, float& left, float& right) noexcept;

/** The largest magnitude over all channels and samples; 0 for no channels. */
float blockPeak (const float* const* channels, int numChannels, int numSamples) noexcept;

/** The blocker's pole for a 3 Hz corner at the rate it runs at: 1 - 6 pi / rate, the quotient
    rounded to float before the subtraction. A rate that is not positive gives 1 (no blocking). */
float dcBlockerPole (double rate) noexcept;

/** y = x - x1 + R y1 per channel (entry c for channel c), at full strength. */
void dcBlock (float* const* channels, int numChannels, int numSamples, DcBlockerChannel* entries) noexcept;

/** The blocker mixed in by m, which moves one step per sample toward the target; every channel
    starts from the same mix and follows the same ramp. Returns the mix after the block. */
float dcBlockWithFade (float* const* channels, int numChannels, int numSamples, DcBlockerChannel* entries, float mix,
                       float target, float step) noexcept;

/** Multiplies each sample by the ramp's next value; leaves the block bit-identical (and skips the
    loop) when the ramp rests at exactly 1. */
void applyGainRamp (float* const* channels, int numChannels, int numSamples, LinearRamp& ramp) noexcept;

/** One sample of the detail restoration: with the detail d, character k and weight w, the sample
    y loses the share of the detail that points its way (a NaN y counts as negative). */
inline float restoreDetail (float y, float detail, float character, float weight) noexcept
{
    const float sign = y >= 0.0f ? 1.0f : -1.0f;
    const float magnitude = std::min (1.0f, std::abs (detail));
    const float along = std::clamp (sign * detail, 0.0f, 1.0f);
    const float blend = std::clamp (magnitude + (along - magnitude) * character, 0.0f, 1.0f);
    return y * (1.0f - blend * weight);
}

} // namespace shaper
