#include "chain/GlideSegment.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace shaper
{

namespace
{
    // A slope of at most three times the smaller neighbouring step keeps the cubic from overshooting.
    constexpr double maxStepRatio = 3.0;
} // namespace

void GlideSegment::setRange (float low, float high, float smoothTolerance) noexcept
{
    lo = low;
    hi = high;
    span = high - low > 0.0f ? high - low : 1.0f;
    tolerance = smoothTolerance;
}

void GlideSegment::fill (float value) noexcept
{
    std::fill (window, window + windowLength, value);
}

void GlideSegment::shiftIn (float value) noexcept
{
    std::copy (window + 1, window + windowLength, window);
    window[windowLength - 1] = value;
}

double GlideSegment::slopeAt (int i) const noexcept
{
    i = std::min (std::max (i, 1), windowLength - 2);
    const double p = window[i - 1];
    const double q = window[i];
    const double r = window[i + 1];
    const double central = (r - p) * 0.5;

    if (std::abs (r - 2.0 * q + p) / double (span) <= double (tolerance))
        return central;

    if ((r - q) * (q - p) <= 0.0)
        return 0.0; // q is a local extreme or flat on one side

    const double limit = maxStepRatio * std::min (std::abs (r - q), std::abs (q - p));
    return std::abs (central) > limit ? std::copysign (limit, central) : central;
}

void GlideSegment::prepare (int n) noexcept
{
    const double ga = slopeAt (1);
    const double gb = slopeAt (2);
    const double ya = window[1];
    const double yb = window[2];

    c1 = ga;
    c0 = ya;
    c3 = 2.0 * ya + ga - 2.0 * yb + gb;
    c2 = -3.0 * ya - 2.0 * ga + 3.0 * yb - gb;
    phase = 0;
    step = n > 0 ? 1.0 / double (n) : 0.0;
}

float GlideSegment::nextValue() noexcept
{
    if (phase < std::numeric_limits<std::int32_t>::max())
        ++phase; // the value holds once u reaches 1; the counter only must not overflow
    const double u = std::min (double (phase) * step, 1.0);
    const double value = ((c3 * u + c2) * u + c1) * u + c0;
    return float (std::min (std::max (value, double (lo)), double (hi)));
}

} // namespace shaper
