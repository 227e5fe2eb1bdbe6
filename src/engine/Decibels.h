#pragma once

#include <cmath>

namespace shaper
{

/** The gain of a level in decibels; -100 dB and below (and NaN) is silence. Any thread. */
inline float gainOfDecibels (float decibels) noexcept
{
    constexpr float silentDb = -100.0f;
    return decibels > silentDb ? std::pow (10.0f, decibels / 20.0f) : 0.0f;
}

} // namespace shaper
