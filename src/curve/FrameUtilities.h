#pragma once

#include <vector>

namespace shaper::wt
{

// Numeric helpers for the 2049-point frame tables the wavetable operations build from imported
// samples. Point i of a frame lies at x(i) = i/1024 - 1. Pure functions for the message thread.

constexpr int framePointCount = 2049;
constexpr int frameSampleCount = 2048;

/** The largest scale s in [0, 1] that keeps skew*x(i) + s*v(i) inside [-1, 1] at every point; 0
    when the frame does not hold exactly 2049 values. */
float skewScaleLimit (const std::vector<float>& frame, float skew) noexcept;

/** 1 for 45 degrees or more, 0 for 0 or less, else angle/45. */
float skewFromAngle (float degrees) noexcept;

/** Scales the values to a peak magnitude of 1 and returns the peak before scaling; 0 (values
    unchanged) when they are empty or all zero. */
float normalisePeak (std::vector<float>& values) noexcept;

/** sin(pi u)/(pi u), and 1 for |u| < 1e-12: the factor of the resampling kernel. */
double sincPi (double u) noexcept;

/** out becomes 2049 zeros holding the first min(source size, 2048) source values, with the end
    value as point 2048. */
void frameFromSamples (const std::vector<float>& source, float endValue, std::vector<float>& out);

} // namespace shaper::wt
