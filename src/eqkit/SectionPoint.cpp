/*
 * Converts a section's coefficients to gains, cutoff and damping and back, so that a blend can
 * decode two sections, interpolate the points and encode the result.
 */
#include "eqkit/SectionPoint.h"

#include <cmath>

namespace eqkit
{

bool decodeSection (const SectionCoefficients& section, SectionPoint& point) noexcept
{
    const double c0 = section.c0;
    const double c1 = section.c1;
    // Written as a negated test so that NaN fails too, and placed before the divisions by c0 and
    // g.
    if (!(c0 > 0.0 && c1 > 0.0))
        return false;
    // Inverts c0 = 1 / (1 + g (g + k)) and c1 = g c0: with c0 = c1 = 1/3, g is 1 and k is (2 - 1)
    // / 1 = 1.
    const double g = c1 / c0;
    const double k = ((1.0 - c0) / c0 - g * g) / g;
    if (!(g > 0.0 && k > 0.0 && std::isfinite (g) && std::isfinite (k)))
        return false;
    const double high = section.c3;
    const double centre = high + section.c4 / k;
    const double low = high + section.c5;
    if (!(std::isfinite (centre) && std::isfinite (low)))
        return false;
    point = { high, centre, low, g, k };
    return true;
}

SectionCoefficients encodeSection (const SectionPoint& point) noexcept
{
    const double v = 1.0 / ((point.k + point.g) * point.g + 1.0);
    SectionCoefficients c;
    c.c0 = (float) v;
    c.c1 = (float) (point.g * v);
    c.c2 = (float) (point.g * point.g * v);
    c.c3 = (float) point.high;
    c.c4 = (float) ((point.centre - point.high) * point.k);
    c.c5 = (float) (point.low - point.high);
    return c;
}

SectionPoint lerpSectionPoint (const SectionPoint& a, const SectionPoint& b, double t) noexcept
{
    // Logarithms need positive g and k, which decodeSection guarantees for its points; from 1 to 4
    // at t = 0.5 this gives 2.
    const auto geometric = [t] (double from, double to)
    { return std::exp ((std::log (to) - std::log (from)) * t + std::log (from)); };
    return { a.high + (b.high - a.high) * t, a.centre + (b.centre - a.centre) * t, a.low + (b.low - a.low) * t,
             geometric (a.g, b.g), geometric (a.k, b.k) };
}

} // namespace eqkit
