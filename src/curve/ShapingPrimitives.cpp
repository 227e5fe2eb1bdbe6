#include "curve/ShapingPrimitives.h"

#include <algorithm>
#include <cmath>

namespace shaper::model
{
namespace
{
    constexpr float twoPi = 6.2831855f;
    constexpr float pi = 3.1415927f;
    constexpr float halfPi = 1.5707964f;

    // Steepness of the skewed sync position, indexed by 4 x |skew|.
    constexpr int steepnessSteps = 4;
    constexpr double steepnessPositive[steepnessSteps + 1] = { 0.0, 1.53, 2.49, 3.45, 4.43 };
    constexpr double steepnessNegative[steepnessSteps + 1] = { 0.0, 1.43, 2.21, 2.95, 3.7 };

    constexpr float minSideCycles = 1.25f; // below this a side is stretched to at least one cycle
    constexpr float shortCycleShare = 0.25f;
    constexpr float wiggleScale = 0.7f;
    constexpr float gammaRange = 3.0f; // gamma g raises to 2^(3 g)

    float clampUnit (float v, float lo, float hi)
    {
        return std::min (std::max (v, lo), hi);
    }

    /** std::round for the level index of a bake, where it runs for every table point: below 2^23
        the whole part is exact as an int and the fraction exact as a float, so halves round away
        from zero as std::round rounds them (zero comes back unsigned, which the level arithmetic
        drops); anything else (NaN, huge, negative) goes to std::round. */
    inline float roundLevel (float z) noexcept
    {
        constexpr float exactWholeLimit = 8388608.0f; // 2^23: every float above is whole
        if (!(z >= 0.0f && z < exactWholeLimit))
            return std::round (z);
        const float whole = float (int (z));
        return z - whole >= 0.5f ? whole + 1.0f : whole;
    }

    inline float quantizeTo (float v, float steps)
    {
        // Truncate in floating point so that huge step counts never overflow an int.
        const float levels = std::trunc (steps);
        if (!(levels > 1.0f))
            return v;
        const float u = clampUnit ((v + 1.0f) * 0.5f, 0.0f, 1.0f);
        return roundLevel ((levels - 1.0f) * u) / (levels - 1.0f) * 2.0f - 1.0f;
    }

    inline float quantizeBlended (float v, float stepsA, float stepsB, float blend)
    {
        const float a = quantizeTo (v, stepsA);
        if (blend <= 0.0f)
            return a;
        return a + (quantizeTo (v, stepsB) - a) * blend;
    }

    float param (const XformParams& p, XformParam which)
    {
        return p[static_cast<std::size_t> (which)];
    }
} // namespace

float pivotPower (float x, float b, float p) noexcept
{
    // A pivot on an end of the range leaves that side without width: it collapses onto the pivot.
    if (x >= b)
    {
        const float width = 1.0f - b;
        const float u = width > 0.0f ? clampUnit ((x - b) / width, 0.0f, 1.0f) : 0.0f;
        return b + width * std::pow (u, p);
    }
    const float width = b + 1.0f;
    const float u = width > 0.0f ? clampUnit ((b - x) / width, 0.0f, 1.0f) : 0.0f;
    return b - width * std::pow (u, p);
}

float scaleAboutExp2 (float v, float e1, float e2, float c1, float c2) noexcept
{
    if (c1 == c2)
        return std::exp2 (e1 + e2) * (v - c1) + c1;
    return (std::exp2 (e1) * (v - c1) + c1 - c2) * std::exp2 (e2) + c2;
}

float unscaleAboutExp2 (float v, float e1, float e2, float c1, float c2) noexcept
{
    if (c1 == c2)
        return (v - c1) / std::exp2 (e1 + e2) + c1;
    return ((v - c2) / std::exp2 (e2) + c2 - c1) / std::exp2 (e1) + c1;
}

float xformForwardY (float y, const XformParams& p) noexcept
{
    const float scaled = scaleAboutExp2 (y, param (p, XformParam::yExponent), param (p, XformParam::sharedExponent),
                                         param (p, XformParam::firstCentre), param (p, XformParam::secondCentre));
    return pivotPower (scaled, param (p, XformParam::skewPivot), std::exp2 (param (p, XformParam::ySkewExponent)));
}

float xformInverseX (float x, const XformParams& p) noexcept
{
    const float skewed =
        pivotPower (x, param (p, XformParam::skewPivot), 1.0f / std::exp2 (param (p, XformParam::xSkewExponent)));
    const float unscaled =
        unscaleAboutExp2 (skewed, param (p, XformParam::xExponent), param (p, XformParam::sharedExponent),
                          param (p, XformParam::firstCentre), param (p, XformParam::secondCentre));
    return clampUnit (unscaled, -1.0f, 1.0f);
}

float syncSaw (float phase, float cycles, float position) noexcept
{
    if (position >= 1.0f)
        return 1.0f;
    float frac = phase - std::floor (phase);
    const float wholeCycles = std::floor (cycles);
    const float c = cycles - wholeCycles;
    if (c < shortCycleShare && phase >= wholeCycles)
        frac += (1.0f - (3.0f - 8.0f * c) * 16.0f * c * c) * (1.0f - c);
    return frac;
}

float tensionCurve (float x, float cycles, float anchor, float skew, float fold) noexcept
{
    const bool leftSide = x < anchor;
    const float span = leftSide ? anchor + 1.0f : 1.0f - anchor;
    // An anchor on an end leaves that side without width; it then holds the anchor.
    float f = 0.0f;
    if (span > 0.0f)
        f = clampUnit ((leftSide ? anchor - x : x - anchor) / span, 0.0f, 1.0f);

    float h = span * cycles * 0.5f;
    const float halfSpan = span * 0.5f;
    if (halfSpan < 1.0f && h < minSideCycles)
        h = (h - halfSpan) * shortCycleShare / (minSideCycles - halfSpan) + 1.0f;

    float l = f;
    if (skew != 0.0f)
    {
        const double index = steepnessSteps * std::min (std::abs (static_cast<double> (skew)), 1.0);
        const int lower = std::min (static_cast<int> (index), steepnessSteps - 1);
        const double frac = index - lower;
        const double* table = skew > 0.0f ? steepnessPositive : steepnessNegative;
        const double m = table[lower] + (table[lower + 1] - table[lower]) * frac;
        const double fm = static_cast<double> (f) * m;
        const double skewed =
            skew < 0.0f ? std::sinh (fm) / std::sinh (m) : std::atan (std::sinh (fm)) / std::atan (std::sinh (m));
        l = clampUnit (static_cast<float> (skewed), 0.0f, 1.0f);
        if (cycles < 2.0f)
        {
            const float k = clampUnit (cycles - 1.0f, 0.0f, 1.0f);
            l = f + (l - f) * (3.0f - 2.0f * k) * k * k;
        }
    }

    const float phase = h * l;
    const float wrapped = std::fmod (phase, 2.0f);
    const float triangle = wrapped <= 1.0f ? wrapped : 2.0f - wrapped;
    float r = triangle;
    if (fold < 1.0f)
    {
        r = syncSaw (phase, h, f);
        if (fold > 0.0f)
            r += (triangle - r) * fold;
    }
    return leftSide ? anchor - span * r : anchor + span * r;
}

float quantizeBlend (float x, float stepsA, float stepsB, float blend) noexcept
{
    return quantizeBlended (x, stepsA, stepsB, blend);
}

float quantizeWarp (float y, float stepsA, float stepsB, float blend) noexcept
{
    return quantizeBlended (y, stepsA, stepsB, blend);
}

namespace
{
    constexpr float wholeIndexLimit = 8388608.0f; // 2^23: every float above is whole

    /** quantizeTo (in[k], levels) into out[k] for levels above 1 with fewer than 2^23 + 1 of
        them: the same arithmetic with its branches as selects, which the compiler runs over
        several values at once. Such a level index is never negative nor above 2^23, so only a
        non-number takes roundLevel's std::round, which gives it back unchanged. The selects
        work out both sides of each choice, which the compiler does only when it may take the
        arithmetic as raising no floating-point trap (none is enabled here): the values are the
        same either way. */
    __attribute__ ((optimize ("no-trapping-math"))) void quantizeRunTo (const float* in, float* out, int count,
                                                                        float levels) noexcept
    {
        const float span = levels - 1.0f;
        for (int k = 0; k < count; ++k)
        {
            // Every value is worked out before a select picks it, so that no branch is left.
            const float zero = 0.0f;
            const float one = 1.0f;
            const float scaled = (in[k] + 1.0f) * 0.5f;
            const float low = scaled < zero ? zero : scaled; // std::max (scaled, 0)
            const float u = one < low ? one : low;           // std::min (low, 1)
            const float z = span * u;
            const bool number = z == z;
            const float index = number ? z : zero;
            const float whole = float (int (index));
            const float above = whole + 1.0f;
            const float fraction = index - whole;
            const float rounded = fraction >= 0.5f ? above : whole;
            const float level = number ? rounded : z;
            out[k] = level / span * 2.0f - 1.0f;
        }
    }
} // namespace

QuantizeRunPlan planQuantizeRun (float stepsA, float stepsB, float blend) noexcept
{
    QuantizeRunPlan plan;
    plan.levelsA = std::trunc (stepsA);
    plan.levelsB = std::trunc (stepsB);
    plan.blend = blend;
    // A blend that is not at or below 0 (a non-number too) reads the second side, as quantizeBlended does.
    plan.blended = !(blend <= 0.0f);
    const auto runsWhole = [] (float levels) { return !(levels > 1.0f) || levels - 1.0f < wholeIndexLimit; };
    plan.bySides = runsWhole (plan.levelsA) && (!plan.blended || runsWhole (plan.levelsB));
    return plan;
}

void quantizeSideRun (const float* in, float* out, int count, float levels) noexcept
{
    if (levels > 1.0f)
        quantizeRunTo (in, out, count, levels);
    else
        std::copy (in, in + count, out);
}

void blendQuantizedSides (const float* a, const float* b, float* out, int count, float blend) noexcept
{
    for (int k = 0; k < count; ++k)
        out[k] = a[k] + (b[k] - a[k]) * blend;
}

void quantizeWarpRun (float* values, int count, float stepsA, float stepsB, float blend) noexcept
{
    const auto plan = planQuantizeRun (stepsA, stepsB, blend);
    if (!plan.bySides)
    {
        for (int k = 0; k < count; ++k)
            values[k] = quantizeBlended (values[k], stepsA, stepsB, blend);
        return;
    }

    constexpr int chunk = 64;
    float a[chunk];
    float b[chunk];
    for (int start = 0; start < count; start += chunk)
    {
        const int n = std::min (chunk, count - start);
        float* v = values + start;
        quantizeSideRun (v, a, n, plan.levelsA);
        if (!plan.blended)
        {
            std::copy (a, a + n, v);
            continue;
        }
        quantizeSideRun (v, b, n, plan.levelsB);
        blendQuantizedSides (a, b, v, n, blend);
    }
}

float gammaWarp (float y, float gamma, float anchor) noexcept
{
    return pivotPower (y, anchor, std::exp2 (gammaRange * gamma));
}

float wiggleWarp (float x, float y, float rate, float amount) noexcept
{
    const float u = clampUnit ((x + 1.0f) * 0.5f, 0.0f, 1.0f);
    return y + (std::sin (twoPi * u * rate - halfPi) + 1.0f - 2.0f * u) * wiggleScale * amount;
}

float rippleWarp (float y, float rate, float amount) noexcept
{
    return y + std::sin (twoPi * clampUnit ((y + 1.0f) * 0.5f, 0.0f, 1.0f) * rate) * amount;
}

float harmonicWarp (float y, float third, float fifth) noexcept
{
    const float z = clampUnit ((y + 1.0f) * 0.5f, 0.0f, 1.0f) * 2.0f - 1.0f;
    const float a = z * z;
    // Third and fifth Chebyshev polynomials, each scaled down by its order.
    const float chebyshev3 = (4.0f * a - 3.0f) * z / 3.0f;
    const float chebyshev5 = (16.0f * a * a - 20.0f * a + 5.0f) * z / 5.0f;
    const float v = (z + third * chebyshev3 + fifth * chebyshev5 + 1.0f) * 0.5f;
    return clampUnit (v, 0.0f, 1.0f) * 2.0f - 1.0f;
}

float bounceWarp (float y, float a) noexcept
{
    float v = y;
    if (y > 1.0f - a)
        v = 2.0f * (1.0f - a) - y;
    else if (y < a - 1.0f)
        v = 2.0f * (a - 1.0f) - y;
    return clampUnit (v, -1.0f, 1.0f);
}

float combWarp (float x, float y, float rate, float amount) noexcept
{
    return y * (1.0f - (std::sin (pi * x * rate) * 0.5f + 0.5f) * amount);
}

float sampleTableLinear (const float* values, int count, float x) noexcept
{
    if (values == nullptr || count <= 0)
        return 0.0f;
    const int last = count - 1;
    float p = (x + 1.0f) * 0.5f * static_cast<float> (last);
    p = p > 0.0f ? std::min (p, static_cast<float> (last)) : 0.0f; // a NaN reads entry 0
    const int i = static_cast<int> (p);
    return values[i] + (values[std::min (i + 1, last)] - values[i]) * (p - static_cast<float> (i));
}

} // namespace shaper::model
