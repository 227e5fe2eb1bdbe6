/*
 * Turns a position along a segment into a normalised height by evaluating the segment's recipe
 * inside its window and dividing out the window's offset and scale. The same point is evaluated in
 * float and in double, and where the two differ too much the float result is held within bounds
 * probed around the double one. A blend of both forms a target that the reported position may miss
 * by no more than the tolerance. Recipe, offsets and scales must be filled in before mapping.
 */
#include "curve/SegmentWarp.h"

#include "curve/RecipeEvaluation.h"

#include <algorithm>
#include <cmath>

namespace shaper::model
{
namespace
{
    constexpr double flatScale = 1.0e-9;             // a window normalisation below this is flat
    constexpr double atEndFrom = 0.999999;           // positions from here count as the segment's end
    constexpr double floatEpsilon = 1.0 / 8388608.0; // 2^-23
    constexpr double wideProbe = 4.0 * floatEpsilon; // 2^-21
    constexpr int probeUlps = 4;
    constexpr double spreadScale = 0.001; // spreads below this shrink the allowed widening

    float stepFloats (float v, float toward, int steps)
    {
        for (int i = 0; i < steps; ++i)
            v = std::nextafter (v, toward);
        return v;
    }

    // Zero and NaN both give 0, so neither pushes a result in a direction.
    double signOf (double v)
    {
        return v > 0.0 ? 1.0 : (v < 0.0 ? -1.0 : 0.0);
    }
} // namespace

// From 0.999999 on the recipe is told that t is the end, so a float that rounding left just short
// of 1 is still flagged as the end.
double SegmentWarp::evaluateSingle (float t) const noexcept
{
    return evaluateRecipe (*recipe, state.smoothLeft, state.smoothRight, y0, y1, t, t >= atEndFrom, state.bank);
}

double SegmentWarp::evaluateDouble (double t) const noexcept
{
    return evaluateRecipePrecise (*recipe, state.smoothLeft, state.smoothRight, y0, y1, t, t >= atEndFrom, state.bank);
}

SegmentWarp::Result SegmentWarp::map (double x, bool valueOnly) const noexcept
{
    Result result;
    const bool reversed = recipe->shapeRev != 0;
    const double w0 = recipe->shapeW0;
    const double w1 = recipe->shapeW1;
    // A reversed segment reads its window from the far end: x = 0.25 gives u = 0.75, and the
    // normalised height is flipped back as 1 - p.
    const double u = reversed ? 1.0 - x : x;
    const float fw0 = recipe->shapeW0;
    const float fw1 = recipe->shapeW1;
    const float windowF = fw0 + (fw1 - fw0) * static_cast<float> (u);

    double h = 0.0;
    // A flat window leaves nothing to divide by; the position then follows x, a straight line from
    // y0 to y1.
    if (std::abs (valueScale) < flatScale)
    {
        result.position = x;
    }
    else
    {
        h = evaluateSingle (windowF);
        const double p = (h - valueOffset) / valueScale;
        result.position = reversed ? 1.0 - p : p;
    }

    result.value = static_cast<float> (y0 + result.position * (static_cast<double> (y1) - y0));
    result.adjustedPosition = result.position;
    if (valueOnly)
        return result;

    const double base = w0 + (w1 - w0) * u;
    double m = 0.0;
    if (std::abs (rawScale) < flatScale)
        result.rawPosition = u;
    else
    {
        m = evaluateDouble (base);
        result.rawPosition = (m - rawOffset) / rawScale;
    }
    if (reversed)
        result.rawPosition = 1.0 - result.rawPosition;

    // Without a usable float scale the two positions are made equal, so the caller sees no
    // deviation.
    if (std::abs (valueScale) < flatScale)
    {
        result.rawPosition = result.position;
        return result;
    }
    if (std::abs (rawScale) < flatScale)
        return result;

    if (std::abs (h - m) > maximumStep)
    {
        // Near a discontinuity the single- and double-precision shapes may sit on opposite sides
        // of the jump; bound the single value by what the double shape reaches close by.
        const double e1 = std::abs (base) * floatEpsilon;
        const double t1 = evaluateDouble (std::max (base - e1, 0.0));
        const double u1 = evaluateDouble (std::min (base + e1, 1.0));
        const double wf = evaluateDouble (static_cast<double> (windowF));
        const double lo = std::min ({ t1, u1, m });
        const double hi = std::max ({ t1, u1, m });
        // Both bounds close in on m as blend grows; at blend 1 they coincide with it.
        double upper = m + (std::max (wf, hi) - m) * (1.0 - blend);
        double lower = m + (std::min (wf, lo) - m) * (1.0 - blend);

        if (std::max (h - upper, lower - h) > maximumStep)
        {
            // The step targets -1 and 2 lie outside the window range, so all four steps move even
            // at 0 or 1; the clamps below bring the probes back.
            const float fl = stepFloats (windowF, -1.0f, probeUlps);
            const float fh = stepFloats (windowF, 2.0f, probeUlps);
            const double f1 = evaluateSingle (std::max (fl, 0.0f));
            const double g1 = evaluateSingle (std::min (fh, 1.0f));
            const double e2 = std::abs (base) * wideProbe;
            const double k1 = evaluateDouble (std::max (base - e2, 0.0));
            const double m1 = evaluateDouble (std::min (base + e2, 1.0));
            const double floatSpread = std::max ({ f1, g1, h }) - std::min ({ f1, g1, h });
            const double doubleSpread = std::max ({ m, k1, m1, t1, u1 }) - std::min ({ m, k1, m1, t1, u1 });
            // Widening needs a jump in both precisions: spreads of 0.0005 each give 0.0005 x 0.5 x
            // 0.5 = 0.000125 at blend 0, and a zero spread gives none.
            const double widen = (1.0 - blend) * std::max (doubleSpread, floatSpread) *
                                 std::min (floatSpread / spreadScale, 1.0) * std::min (doubleSpread / spreadScale, 1.0);
            if (std::isfinite (widen) && slope != 0.0)
            {
                const double vs = valueScale;
                const double k = reversed ? -slope / vs : slope / vs;
                const double c0 = reversed ? vs : 0.0;
                // z1 and z2 are the shape values at which the output reaches -1 and 1. With y0 =
                // 0, slope 1, scale 0.5 and offset 0.25, k is 2 and they are -0.25 and 0.75.
                const double z1 = (-1.0 - y0) / k + c0 + valueOffset;
                const double z2 = (1.0 - y0) / k + c0 + valueOffset;
                // The bound on the side of the window's straight line where m lies is moved
                // outward, stopping at the output limit and never moving inward.
                if (m < vs * u + valueOffset)
                    lower = std::min (lower, std::max (std::min (z1, z2), lower - widen));
                else
                    upper = std::max (upper, std::min (std::max (z1, z2), upper + widen));
            }
        }

        const double bounded = std::min (std::max (h, lower), upper);
        const double gap = std::abs (h - bounded);
        // Up to one step outside the bounds h is kept. At 1.5 steps it lands 0.5 steps outside, so
        // the result does not jump where the folding begins.
        if (gap > maximumStep)
        {
            // A value further out than twice the step folds back onto the nearest bound.
            const double folded = bounded + signOf (h - bounded) * std::max (2.0 * maximumStep - gap, 0.0);
            if (std::isfinite (folded))
                h = folded;
        }
        // Afterwards lower holds h clamped to the bounds, and it replaces the raw position.
        if (!(lower > h))
            lower = std::min (upper, h);
        if (std::isfinite (lower))
        {
            const double r = (lower - rawOffset) / rawScale;
            result.rawPosition = reversed ? 1.0 - r : r;
        }
    }

    double q = (h - valueOffset) / valueScale;
    if (reversed)
        q = 1.0 - q;
    const double target = q + (result.rawPosition - q) * blend;
    const double difference = target - result.position;
    // With position 0.5, target 0.6 and tolerance 0.02 the adjusted position is 0.58. Position and
    // value stay as computed, and a non-finite target adjusts nothing.
    if (std::isfinite (difference) && std::abs (difference) > tolerance)
    {
        result.withinTolerance = false;
        result.adjustedPosition = target - tolerance * signOf (difference);
    }
    return result;
}

} // namespace shaper::model
