#pragma once

#include <cmath>

namespace eqkit
{

constexpr double fallbackSampleRate = 48000.0;

/** The rate the designs, plans and responses work at: the given one, or 48000 when it is below 1,
    NaN or infinite. Pure; any thread. */
inline double designSampleRate (double sampleRate) noexcept
{
    return std::isfinite (sampleRate) && sampleRate >= 1.0 ? sampleRate : fallbackSampleRate;
}

} // namespace eqkit
