#pragma once

#include <algorithm>
#include <cmath>

namespace shaper
{

// The soft-knee clipper shared by the clip stages and the output safety ceiling, and its
// first-order antiderivative (anti-aliased) form. Pure functions, allocation-free, safe on any
// thread.

/** Clips x to +-scale with a knee starting at threshold x scale: below it the signal passes
    exactly, above it the curve approaches the ceiling exponentially. A threshold of 1 is a hard
    clip; a scale at or below 0 gives 0. */
inline float kneeClip (float x, float threshold, float scale = 1.0f) noexcept
{
    if (!(scale > 0.0f))
        return 0.0f;

    const float magnitude = std::abs (x) / scale;
    if (magnitude <= threshold)
        return x;

    const float excess = 1.0f - threshold;
    if (excess <= 0.0f)
        return std::clamp (x, -scale, scale);

    const float shaped = threshold + excess * (1.0f - std::exp (-(magnitude - threshold) / excess));
    return std::copysign (shaped * scale, x);
}

/** The integral of the knee curve (above its threshold, positive side) over a straight piece from
    a to b, for a piece of the given length. */
inline float kneeSegmentIntegral (float a, float b, float length, float threshold) noexcept
{
    const float excess = 1.0f - threshold;
    if (excess <= 0.0f)
        return length;

    const float u = (a - threshold) / excess;
    const float w = (b - threshold) / excess;
    const float spread = std::abs (u - w);
    const float meanOfExp = spread > 0.0f ? -std::expm1 (-spread) / spread : 1.0f;
    return (1.0f - excess * std::exp (-std::min (u, w)) * meanOfExp) * length;
}

/** kneeClipAverage for any pair: the line from prev to x is cut where it crosses the knee and each
    piece is integrated on its own. */
inline float kneeClipAverageOfPieces (float x, float prev, float threshold) noexcept
{
    const float d = x - prev;
    float breaks[4];
    int numBreaks = 0;
    breaks[numBreaks++] = 0.0f;

    const float low = std::min (prev, x), high = std::max (prev, x);
    const auto addCrossing = [&] (float level)
    {
        if (level > low && level < high)
            breaks[numBreaks++] = (level - prev) / d;
    };
    if (d >= 0.0f)
    {
        addCrossing (-threshold);
        addCrossing (threshold);
    }
    else
    {
        addCrossing (threshold);
        addCrossing (-threshold);
    }
    breaks[numBreaks++] = 1.0f;

    float sum = 0.0f;
    for (int i = 0; i + 1 < numBreaks; ++i)
    {
        const float s0 = breaks[i], s1 = breaks[i + 1];
        if (!(s1 > s0))
            continue;

        const float length = s1 - s0;
        const float a0 = prev + s0 * d, a1 = prev + s1 * d;
        const float mid = 0.5f * (a0 + a1);
        if (std::abs (mid) <= threshold)
            sum += mid * length;
        else if (mid > 0.0f)
            sum += kneeSegmentIntegral (a0, a1, length, threshold);
        else
            sum -= kneeSegmentIntegral (-a0, -a1, length, threshold);
    }
    return sum;
}

/** The mean of kneeClip over the straight line from prev to x, which removes most of the clipper's
    aliasing at the cost of half a sample of delay. */
inline float kneeClipAverage (float x, float prev, float threshold) noexcept
{
    // Most pairs lie below the knee, where the line is one piece and its mean is its midpoint. The
    // same operations as the piecewise form, so the same bits, without the search for crossings.
    if (std::abs (prev) <= threshold && std::abs (x) <= threshold)
    {
        const float d = x - prev;
        const float a0 = prev + 0.0f * d, a1 = prev + 1.0f * d;
        const float mid = 0.5f * (a0 + a1);
        if (std::abs (mid) <= threshold)
            return 0.0f + mid * 1.0f;
    }
    return kneeClipAverageOfPieces (x, prev, threshold);
}

} // namespace shaper
