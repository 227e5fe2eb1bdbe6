#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace shaper
{

/** Whether every one of the samples is finite. The test is branch-free over the block, so the
    compiler runs it several samples at a time; a block that fails it takes the careful path. */
inline bool allSamplesFinite (const float* samples, int numSamples) noexcept
{
    std::uint32_t carry = 0;
    for (int i = 0; i < numSamples; ++i)
    {
        std::uint32_t bits;
        std::memcpy (&bits, samples + i, sizeof bits);
        // Only an all-ones exponent (an infinity or a NaN) carries into the sign bit.
        carry |= (bits & 0x7f800000u) + 0x00800000u;
    }
    return (carry & 0x80000000u) == 0;
}

/** The largest absolute sample of a block whose samples are all finite (0 for an empty block):
    the same figure as a running maximum of the absolute values. */
inline float peakOfFiniteSamples (const float* samples, int numSamples) noexcept
{
    if (numSamples <= 0)
        return 0.0f;
    const auto range = juce::FloatVectorOperations::findMinAndMax (samples, numSamples);
    return std::max (std::abs (range.getStart()), std::abs (range.getEnd()));
}

} // namespace shaper
