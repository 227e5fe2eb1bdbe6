#include "curve/CornerGeometry.h"

#include <algorithm>
#include <cmath>

namespace shaper::model
{
namespace
{
    constexpr float fullRoundingSmooth = 0.75f; // smooth at which a corner takes its full share
    constexpr float tiltRoundingShare = 0.3f;   // a tilted node rounds by up to 0.3 x 0.5
    constexpr float softestHandle = 0.35f;
    constexpr float neutralHandle = 0.6666667f;
    constexpr float lowerHandleSpan = 0.3166667f;
    constexpr float upperHandleSpan = 0.3333333f;
    constexpr float maxTiltDegrees = 30.0f;
    constexpr float degreesToRadians = 3.14159265358979f / 180.0f;
    constexpr float minRotatedDivisor = 0.001f;
    constexpr float steepestTurnedSlope = 11.4300523f; // tan (maxTurnedAngle)
    constexpr float minSpeed = 1.0e-9f;
    constexpr float minWidth = 1.0e-6f;
    constexpr int maxNewtonSteps = 6;
    constexpr float bezierMiddleSpeed = 0.75f; // dB/dt at t = 0.5 is 0.75 (P3 - P0 + P2 - P1)
    constexpr float bumpSlopeInverse = 8.0f;   // the tilt bump has slope 1/8 at its middle
} // namespace

float smoothAmount (float smooth) noexcept
{
    return std::min (smooth, fullRoundingSmooth) / fullRoundingSmooth;
}

float roundAmount (float smooth, float tilt) noexcept
{
    const float amount = smoothAmount (smooth);
    if (tilt == 0.5f)
        return amount;
    return std::max (amount, tiltRoundingShare * std::abs (tilt - 0.5f));
}

float hardnessHandle (float hardness) noexcept
{
    if (hardness == 0.5f)
        return neutralHandle;
    if (!(hardness >= 0.0f)) // below 0, or not a number
        return softestHandle;
    const float h = std::min (hardness, 1.0f);
    if (h < 0.5f)
        return softestHandle + 2.0f * h * lowerHandleSpan;
    return neutralHandle + 2.0f * (h - 0.5f) * upperHandleSpan;
}

float tiltAngle (float tilt) noexcept
{
    if (tilt == 0.5f)
        return 0.0f;
    return (std::min (std::max (tilt, 0.0f), 1.0f) - 0.5f) * 2.0f * maxTiltDegrees * degreesToRadians;
}

float rotateSlope (float slope, float tilt) noexcept
{
    if (tilt == 0.5f)
        return slope;
    const float theta = tiltAngle (tilt);

    // A turn past the vertical would flip the slope's sign (the divisor floor below only turns
    // that into a slope of thousands), and the corner's tilt bump would leap from one end of the
    // range to the other. A turn toward the vertical stops at the limit angle instead, or where
    // the slope already is when it is steeper than that, so the turn stays continuous in both
    // slope and tilt; a turn away from the vertical is never limited.
    const float angle = std::atan (slope);
    const float turned = angle + theta;
    const float limit = std::max (maxTurnedAngle, std::abs (angle));
    if (std::abs (turned) > limit)
    {
        if (std::abs (angle) > maxTurnedAngle)
            return slope;
        return turned > 0.0f ? steepestTurnedSlope : -steepestTurnedSlope;
    }

    const float c = std::cos (theta);
    const float s = std::sin (theta);
    return (c * slope + s) / std::max (c - s * slope, minRotatedDivisor);
}

float tiltedCornerHeight (float height, float tiltAmplitude, float t) noexcept
{
    const float u = 1.0f - t;
    // The Bezier itself stays inside [-1, 1]; a steep corner's bump may not take it outside.
    return std::clamp (height + tiltAmplitude * t * t * u * u * (2.0f * t - 1.0f), -1.0f, 1.0f);
}

float cornerTiltTerm (const CornerBezier& b, float tilt) noexcept
{
    const float speed = bezierMiddleSpeed * ((b.p3x - b.p0x) + (b.p2x - b.p1x));
    if (tilt == 0.5f || speed <= minSpeed)
        return 0.0f;
    const float slope = bezierMiddleSpeed * ((b.p3y - b.p0y) + (b.p2y - b.p1y)) / speed;
    return (rotateSlope (slope, tilt) - slope) * bumpSlopeInverse * speed;
}

float bezierHeightAtX (const CornerBezier& b, float x, float* parameterOut) noexcept
{
    float t = std::min (std::max ((x - b.p0x) / std::max (minWidth, b.p3x - b.p0x), 0.0f), 1.0f);
    for (int step = 0; step < maxNewtonSteps; ++step)
    {
        const float u = 1.0f - t;
        const float derivative =
            3.0f * (u * u * (b.p1x - b.p0x) + 2.0f * t * u * (b.p2x - b.p1x) + t * t * (b.p3x - b.p2x));
        if (derivative <= minSpeed)
            break;
        const float bx = u * u * u * b.p0x + 3.0f * t * u * u * b.p1x + 3.0f * t * t * u * b.p2x + t * t * t * b.p3x;
        const float next = std::min (std::max (t - (bx - x) / derivative, 0.0f), 1.0f);
        if (next == t)
            break;
        t = next;
    }
    if (parameterOut != nullptr)
        *parameterOut = t;
    const float u = 1.0f - t;
    return u * u * u * b.p0y + 3.0f * t * u * u * b.p1y + 3.0f * t * t * u * b.p2y + t * t * t * b.p3y;
}

} // namespace shaper::model
