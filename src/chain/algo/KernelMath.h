#pragma once

#include <cmath>
#include <cstdint>

namespace shaper::algo::kernelmath
{

// Small numeric helpers shared by the curve kernels. Pure functions, safe on any thread.

constexpr double pi = 3.14159265358979323846264338327950288;

/** Clamps a control value; NaN becomes `low`, so a kernel never feeds NaN into a loop bound or an
    integer conversion. */
inline float clampControl (float value, float low, float high) noexcept
{
    if (!(value >= low))
        return low;

    return value <= high ? value : high;
}

inline double clampDouble (double value, double low, double high) noexcept
{
    if (!(value >= low))
        return low;

    return value <= high ? value : high;
}

/** Nearest integer with halves to even, independent of the floating-point rounding mode; NaN gives
    0 and the result is limited to +-2^30 so that it always converts to int. */
inline double roundHalfEven (double value) noexcept
{
    constexpr double limit = 1073741824.0;

    if (value != value)
        return 0.0;

    value = clampDouble (value, -limit, limit);
    const double lower = std::floor (value);
    const double fraction = value - lower;

    if (fraction > 0.5)
        return lower + 1.0;

    if (fraction < 0.5)
        return lower;

    return std::fmod (lower, 2.0) == 0.0 ? lower : lower + 1.0;
}

/** Sample position of index i in a run of n samples: x = 2i/(n - 1) - 1. */
inline double runPosition (int index, int count) noexcept
{
    return 2.0 * (double) index / (double) (count - 1) - 1.0;
}

/** Chebyshev polynomials T_0..T_order at z, written to out[0..order]. */
inline void chebyshevSeries (double z, int order, double* out) noexcept
{
    out[0] = 1.0;

    if (order >= 1)
        out[1] = z;

    for (int k = 2; k <= order; ++k)
        out[k] = 2.0 * z * out[k - 1] - out[k - 2];
}

/** T_k(0): 0 for odd k, (-1)^(k/2) for even k. */
inline double chebyshevAtZero (int k) noexcept
{
    if ((k & 1) != 0)
        return 0.0;

    return ((k / 2) & 1) != 0 ? -1.0 : 1.0;
}

/** T_k'(0): k (-1)^((k-1)/2) for odd k, 0 for even k. */
inline double chebyshevSlopeAtZero (int k) noexcept
{
    if ((k & 1) == 0)
        return 0.0;

    return (((k - 1) / 2) & 1) != 0 ? -(double) k : (double) k;
}

} // namespace shaper::algo::kernelmath
