/*
 * Checks the corner helpers against hand-worked numbers: the mappings from knob values to handle
 * lengths, rounding shares and slope angles, then the tilt term added to a corner's Bezier height.
 * The tests share no state; the last one measures a slope numerically and compares it with what
 * rotateSlope predicts.
 */
#include "curve/CornerGeometry.h"
#include "curve/NodeShaping.h"

#include <gtest/gtest.h>

#include <cmath>

namespace shaper::model
{
namespace
{
    // The expected values lie on two straight pieces that meet at 0.5: 0.35 rises to 2/3, then 2/3
    // to 1. So 0.25 gives 0.35 + 0.5 * 0.3166667 = 0.5083333, and -0.5 and 3 land on the end
    // values.
    TEST (CornerGeometryTest, HardnessHandle)
    {
        const float hardness[] = { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f, -0.5f, 3.0f };
        const float expected[] = { 0.35f, 0.5083333f, 0.6666667f, 0.8333333f, 1.0f, 0.35f, 1.0f };
        for (size_t i = 0; i < std::size (hardness); ++i)
            EXPECT_NEAR (hardnessHandle (hardness[i]), expected[i], 1.0e-6f) << hardness[i];
    }

    TEST (CornerGeometryTest, RotateSlope)
    {
        EXPECT_NEAR (rotateSlope (0.0f, 1.0f), 0.57735f, 1.0e-5f);
        EXPECT_NEAR (rotateSlope (0.0f, 0.0f), -0.57735f, 1.0e-5f);
        // Tilt 0.5 is neutral and must hand the slope back bit for bit.
        EXPECT_EQ (rotateSlope (0.37f, 0.5f), 0.37f);
        EXPECT_NEAR (tiltAngle (1.0f), 3.14159265f / 6.0f, 1.0e-6f);
        EXPECT_EQ (tiltAngle (0.5f), 0.0f);
        // A steep slope is never turned past the vertical.
        EXPECT_TRUE (std::isfinite (rotateSlope (1.0e6f, 1.0f)));
    }

    TEST (CornerGeometryTest, RoundingAmountsAndSignedKnob)
    {
        EXPECT_EQ (roundAmount (0.0f, 0.5f), 0.0f);
        EXPECT_NEAR (roundAmount (0.0f, 1.0f), 0.15f, 1.0e-7f);
        EXPECT_EQ (roundAmount (0.9f, 0.5f), 1.0f);
        EXPECT_NEAR (smoothAmount (0.375f), 0.5f, 1.0e-7f);
        EXPECT_NEAR (knobToSigned (1.0f), 0.9f, 1.0e-7f);
        EXPECT_EQ (knobToSigned (-0.2f), -0.9f);
        EXPECT_EQ (knobToSigned (0.5f), 0.0f);
        // Skew 1 with full rounding: right share 1, left share 0.1.
        const float a = roundAmount (0.75f, 0.5f);
        const float s = knobToSigned (1.0f);
        EXPECT_NEAR (std::min (1.0f, (1.0f + s) * a), 1.0f, 1.0e-6f);
        EXPECT_NEAR (std::min (1.0f, (1.0f - s) * a), 0.1f, 1.0e-6f);
    }

    TEST (CornerGeometryTest, TiltTermTurnsTheMiddleSlope)
    {
        const CornerBezier corner{ -0.2f, -0.1f, -0.05f, 0.0f, 0.05f, 0.05f, 0.2f, 0.3f };
        const float tilt = 0.8f;
        const float amplitude = cornerTiltTerm (corner, tilt);
        auto height = [&] (float x)
        {
            float t = 0.0f;
            const float y = bezierHeightAtX (corner, x, &t);
            // The added term and its t derivative are zero at both ends, which therefore stay put.
            // At t = 0.5 it is zero as well but rises by amplitude / 8 per unit of t, so it turns
            // the middle without lifting it.
            return y + amplitude * t * t * (1.0f - t) * (1.0f - t) * (2.0f * t - 1.0f);
        };
        // The middle of the curve in t sits at x = the mean of the four x values.
        const float middleX = 0.125f * (corner.p0x + 3.0f * corner.p1x + 3.0f * corner.p2x + corner.p3x);
        const float h = 1.0e-3f;
        const float slope = (height (middleX + h) - height (middleX - h)) / (2.0f * h);
        // A cubic's derivative at t = 0.5 is 0.75 * ((p3 - p0) + (p2 - p1)); y over x gives the
        // slope.
        const float plainSlope = 0.75f * ((corner.p3y - corner.p0y) + (corner.p2y - corner.p1y)) /
                                 (0.75f * ((corner.p3x - corner.p0x) + (corner.p2x - corner.p1x)));
        EXPECT_NEAR (slope, rotateSlope (plainSlope, tilt), 2.0e-3f);
        EXPECT_EQ (cornerTiltTerm (corner, 0.5f), 0.0f);
        EXPECT_NEAR (height (corner.p0x), corner.p0y, 1.0e-6f);
        EXPECT_NEAR (height (corner.p3x), corner.p3y, 1.0e-6f);
    }
} // namespace
} // namespace shaper::model
