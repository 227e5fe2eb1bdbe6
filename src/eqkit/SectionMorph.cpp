/*
 * Computes the coefficients of a section part of the way between two others. Blends run in decoded
 * point space (high, centre and low gains, cutoff g, damping k) and the result is encoded back, so
 * raw coefficients are not interpolated. fadeSection covers a section present at one end only;
 * morphSection walks a path whose inner points waypoint resolves and whose legs legLength
 * measures. Both return an end untouched when b lies at or beyond it, and neither keeps state
 * between calls.
 */
#include "eqkit/SectionMorph.h"

#include "eqkit/SectionPoint.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace eqkit
{
namespace
{
    constexpr double sqrt2 = 1.4142135623730951;

    SectionCoefficients switchAtHalf (const SectionCoefficients& start, const SectionCoefficients& end,
                                      double b) noexcept
    {
        return b < 0.5 ? start : end;
    }

    SectionPoint waypoint (const MorphPath::Waypoint& w, const SectionPoint& start, const SectionPoint& end,
                           bool startIsBell, bool endIsBell, const MorphMiddle& middle) noexcept
    {
        // The damping is settled before the shape because the band pass takes its centre gain from
        // 1 / k. For bellDamping the start's k wins when both ends are bells.
        double k = middle.k;
        if (w.damping == MorphPath::butterworthDamping)
            k = sqrt2;
        else if (w.damping == MorphPath::bellDamping)
            k = startIsBell ? start.k : (endIsBell ? end.k : middle.k);

        switch (w.kind)
        {
        case MorphPath::asStart:
        case MorphPath::asEnd:
        {
            const auto& e = w.kind == MorphPath::asStart ? start : end;
            // An end's own shape may be damped more than Butterworth but not less: an e.k of 0.5
            // becomes 1.414, an e.k of 2 stays.
            if (w.damping == MorphPath::butterworthDamping)
                k = std::max (e.k, sqrt2);
            return { e.high, e.centre, e.low, e.g, k };
        }
        case MorphPath::lowPassShape:
            return { 0.0, 0.0, 1.0, middle.g, k };
        case MorphPath::highPassShape:
            return { 1.0, 0.0, 0.0, middle.g, k };
        case MorphPath::bandPassShape:
            return { 0.0, 1.0 / k, 0.0, middle.g, k };
        case MorphPath::notchShape:
            return { 1.0, 0.0, 1.0, middle.g, k };
        case MorphPath::lowPassUnityCentre:
            return { 0.0, 1.0, 1.0, middle.g, k };
        case MorphPath::highPassUnityCentre:
            return { 1.0, 1.0, 0.0, middle.g, k };
        default:
            return { 1.0, 1.0, 1.0, middle.g, k };
        }
    }

    double legLength (const SectionPoint& a, const SectionPoint& b) noexcept
    {
        const double dh = b.high - a.high;
        const double dc = b.centre - a.centre;
        const double dl = b.low - a.low;
        // Logarithms count g and k by ratio, so 1 to 2 is as long as 2 to 4. A g or k of 0 makes
        // the length non-finite, which morphSection checks for.
        const double dg = std::log (b.g) - std::log (a.g);
        const double dk = std::log (b.k) - std::log (a.k);
        return std::sqrt (dh * dh + dc * dc + dl * dl + dg * dg + dk * dk);
    }
} // namespace

SectionCoefficients fadeSection (const SectionCoefficients& start, const SectionCoefficients& end, bool startExists,
                                 double b) noexcept
{
    // The negated test also sends a NaN amount to start.
    if (!(b > 0.0))
        return start;
    if (b >= 1.0)
        return end;
    SectionPoint p;
    if (!decodeSection (startExists ? start : end, p))
        return switchAtHalf (start, end, b);
    // A gain of 4 at b = 0.25 gives 3.25 when the start exists and 1.75 when the end does; g and k
    // are not faded.
    const auto fade = [b, startExists] (double gain)
    { return startExists ? gain + (1.0 - gain) * b : 1.0 + (gain - 1.0) * b; };
    p.high = fade (p.high);
    p.centre = fade (p.centre);
    p.low = fade (p.low);
    return encodeSection (p);
}

SectionCoefficients morphSection (const MorphPath& path, const SectionCoefficients& start,
                                  const SectionCoefficients& end, bool startIsBell, bool endIsBell,
                                  const MorphMiddle& middle, double b) noexcept
{
    if (!(b > 0.0))
        return start;
    if (b >= 1.0)
        return end;
    SectionPoint first, last;
    if (!decodeSection (start, first) || !decodeSection (end, last))
        return switchAtHalf (start, end, b);

    const int count = path.count >= 2 && path.count <= MorphPath::maxPoints ? path.count : 2;
    std::array<SectionPoint, MorphPath::maxPoints> points{};
    points[0] = first;
    for (int i = 1; i < count - 1; ++i)
        points[(size_t) i] = waypoint (path.inner[(size_t) (i - 1)], first, last, startIsBell, endIsBell, middle);
    points[(size_t) (count - 1)] = last;

    std::array<double, MorphPath::maxPoints - 1> lengths{};
    double total = 0.0;
    for (int i = 0; i < count - 1; ++i)
    {
        lengths[(size_t) i] = legLength (points[(size_t) i], points[(size_t) i + 1]);
        total += lengths[(size_t) i];
    }
    if (!(total > 0.0) || !std::isfinite (total))
        return start;

    const double target = b * total;
    double before = 0.0;
    // With leg lengths 1 and 3 and b = 0.5 the target is 2, so the point lies a third of the way
    // along the second leg. The positive total guarantees that leg gets set.
    int leg = -1;
    double fraction = 1.0;
    for (int i = 0; i < count - 1; ++i)
    {
        const double length = lengths[(size_t) i];
        if (!(length > 0.0))
            continue;
        leg = i;
        if (before + length >= target)
        {
            fraction = std::clamp ((target - before) / length, 0.0, 1.0);
            break;
        }
        before += length;
        // Should rounding leave the target just past the last leg, the walk ends on that leg's far
        // point.
        fraction = 1.0;
    }
    return encodeSection (lerpSectionPoint (points[(size_t) leg], points[(size_t) leg + 1], fraction));
}

} // namespace eqkit
