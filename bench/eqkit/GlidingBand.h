#pragma once

#include <cmath>

namespace shaper::bench
{

// A band is redesigned once per control interval while its settings glide.
constexpr int controlInterval = 16;

// Cutoffs that move a little every redesign, as a gliding band's do.
inline double glidingFrequency (double baseHz, int step)
{
    return baseHz * std::pow (2.0, 0.001 * (step % 1000));
}

} // namespace shaper::bench
