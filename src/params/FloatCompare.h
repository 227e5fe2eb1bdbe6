#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace shaper
{

// The one float comparison the system uses to decide whether a value "really" changed (parameter
// smoothing targets, the morph cache). Two values match when they are equal, when they differ by no
// more than the smallest normal float, or when they differ by no more than the float epsilon times
// the larger of their magnitudes. NaN matches nothing, not even itself. Pure; safe on any thread,
// the audio thread included.
inline bool approximatelyEqualFloat (float a, float b) noexcept
{
    if (a == b)
        return true;

    if (!std::isfinite (a) || !std::isfinite (b))
        return false;

    const float difference = std::abs (a - b);

    if (difference <= std::numeric_limits<float>::min())
        return true;

    return difference <= std::numeric_limits<float>::epsilon() * std::max (std::abs (a), std::abs (b));
}

} // namespace shaper
