/*
 * Tests the scalar building blocks of the shaper: powers about a pivot, paired scalings and
 * transforms, the sync curve, quantisers, value warps and table lookup. Most cases compare with
 * values worked out by hand, while the quantisers are also held bit for bit to a std::round
 * reference and to their own run version. Inputs at the ends of the range, huge step counts and
 * non-numbers recur because they lead to zero spans, overflow or bad indices.
 */
#include "curve/ShapingPrimitives.h"
#include "curve/NodeShaping.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace shaper::model
{
namespace
{
    TEST (ShapingPrimitivesTest, PivotPower)
    {
        // Exponent 1 is the identity wherever the pivot lies.
        for (float x : { -1.0f, -0.3f, 0.2f, 1.0f })
            EXPECT_FLOAT_EQ (pivotPower (x, 0.3f, 1.0f), x);
        EXPECT_FLOAT_EQ (pivotPower (0.5f, 0.0f, 2.0f), 0.25f);
        // The power acts on the distance from the pivot and keeps its sign, so -0.5 gives -0.25
        // and not 0.25.
        EXPECT_FLOAT_EQ (pivotPower (-0.5f, 0.0f, 2.0f), -0.25f);
        EXPECT_FLOAT_EQ (pivotPower (0.4f, 0.4f, 3.0f), 0.4f);
        // A pivot on an end of the range stays finite.
        EXPECT_FLOAT_EQ (pivotPower (1.0f, 1.0f, 2.0f), 1.0f);
        EXPECT_FLOAT_EQ (pivotPower (-1.0f, -1.0f, 2.0f), -1.0f);
    }

    TEST (ShapingPrimitivesTest, ScaleAndUnscaleAreInverse)
    {
        struct Case
        {
            float e1, e2, c1, c2;
        };
        const Case cases[] = { { 0.5f, -0.25f, 0.1f, 0.1f }, { 1.0f, 0.7f, -0.3f, 0.4f }, { -2.0f, 1.5f, 0.0f, 0.9f } };
        for (const auto& c : cases)
            for (float v : { -0.8f, 0.0f, 0.33f })
                EXPECT_NEAR (unscaleAboutExp2 (scaleAboutExp2 (v, c.e1, c.e2, c.c1, c.c2), c.e1, c.e2, c.c1, c.c2), v,
                             1.0e-5f);
        // An exponent of 1 doubles the value: 0.5 * 2^1 = 1.
        EXPECT_FLOAT_EQ (scaleAboutExp2 (0.5f, 1.0f, 0.0f, 0.0f, 0.0f), 1.0f);
    }

    TEST (ShapingPrimitivesTest, TransformForwardAndInverse)
    {
        // Value initialisation zeroes the parameters that are not set below.
        XformParams p{};
        p[static_cast<size_t> (XformParam::yExponent)] = 0.5f;
        p[static_cast<size_t> (XformParam::xExponent)] = 0.5f;
        p[static_cast<size_t> (XformParam::xSkewExponent)] = 0.7f;
        p[static_cast<size_t> (XformParam::ySkewExponent)] = 0.7f;
        p[static_cast<size_t> (XformParam::skewPivot)] = 0.1f;
        // With the same exponents on both sides, x mapped back and forth returns to itself.
        for (float x : { -0.5f, 0.0f, 0.3f })
            EXPECT_NEAR (xformForwardY (xformInverseX (x, p), p), x, 1.0e-5f);
        EXPECT_FLOAT_EQ (xformInverseX (0.99f, p), xformInverseX (0.99f, p));
        EXPECT_LE (std::abs (xformInverseX (-1.0f, p)), 1.0f);
    }

    TEST (ShapingPrimitivesTest, SyncWarp)
    {
        struct Case
        {
            float x, cycles, fold, expected;
        };
        // With 4 cycles and fold 0 the results agree with the fraction of 2x: 0.25 gives 0.5, and
        // 0.5 wraps to 0. The end x = 1 must read 1 instead of wrapping. With fold 1 the second
        // half runs back down, so 0.75, at 1.5 before folding, gives 0.5.
        const Case cases[] = {
            { 0.25f, 4.0f, 0.0f, 0.5f }, { 0.5f, 4.0f, 0.0f, 0.0f },
            { 1.0f, 4.0f, 0.0f, 1.0f },  { 0.25f, 2.0f, 0.0f, 0.25f * (1.0f + 0.5f * 0.25f / 0.75f) },
            { 0.25f, 4.0f, 1.0f, 0.5f }, { 0.75f, 4.0f, 1.0f, 0.5f }
        };
        for (const auto& c : cases)
            EXPECT_NEAR (tensionCurve (c.x, c.cycles, 0.0f, 0.0f, c.fold), c.expected, 1.0e-4f)
                << "x " << c.x << " cycles " << c.cycles;

        // Fold 1 is a triangle: it never jumps, whatever the skew.
        for (float skew : { 0.0f, 0.6f, -0.8f })
        {
            // Neighbouring samples are 2 / 4000 = 0.0005 apart, so the limit of 0.05 allows slopes
            // up to 100 and still catches a wrap, which would jump by far more.
            float previous = tensionCurve (-1.0f, 5.0f, 0.2f, skew, 1.0f);
            for (int i = 1; i <= 4000; ++i)
            {
                const float x = -1.0f + 2.0f * static_cast<float> (i) / 4000.0f;
                const float v = tensionCurve (x, 5.0f, 0.2f, skew, 1.0f);
                EXPECT_LT (std::abs (v - previous), 0.05f) << "x " << x << " skew " << skew;
                previous = v;
            }
        }
        // An anchor on an end stays finite.
        EXPECT_TRUE (std::isfinite (tensionCurve (1.0f, 3.0f, 1.0f, 0.0f, 0.0f)));
    }

    TEST (ShapingPrimitivesTest, Quantisers)
    {
        // Three steps give the levels -1, 0 and 1. The input 0.2 maps to (0.2 + 1) / 2 * 2 = 1.2,
        // which rounds to level 1, the value 0.
        EXPECT_FLOAT_EQ (quantizeBlend (0.2f, 3.0f, 0.0f, 0.0f), 0.0f);
        EXPECT_FLOAT_EQ (quantizeBlend (0.6f, 3.0f, 0.0f, 0.0f), 1.0f);
        // One step leaves no interval to round in, so the input passes through unchanged.
        EXPECT_FLOAT_EQ (quantizeBlend (0.37f, 1.0f, 0.0f, 0.0f), 0.37f);
        EXPECT_FLOAT_EQ (quantizeBlend (0.6f, 3.0f, 2.0f, 0.5f), 1.0f);
        // The blend mixes two quantised results. For -0.3, three steps give 0 and five steps give
        // -0.5, so a blend of 0.5 returns -0.25.
        EXPECT_FLOAT_EQ (quantizeWarp (-0.3f, 3.0f, 5.0f, 0.5f), 0.5f * (0.0f + -0.5f));
        EXPECT_TRUE (std::isfinite (quantizeWarp (0.3f, 1.0e30f, 0.0f, 0.0f)));
    }

    // The level of an input rounds half away from zero, bit for bit as std::round does, also on
    // the exact halves between two levels and on the floats next to them.
    TEST (ShapingPrimitivesTest, QuantiserLevelsRoundAsStdRound)
    {
        // The reference needs at least two whole steps, since levels - 1 is the divisor. Fractions
        // are cut off first, so 18.5 steps act as 18.
        const auto expected = [] (float v, float steps)
        {
            const float levels = std::trunc (steps);
            const float u = std::min (std::max ((v + 1.0f) * 0.5f, 0.0f), 1.0f);
            return std::round ((levels - 1.0f) * u) / (levels - 1.0f) * 2.0f - 1.0f;
        };
        for (float steps : { 2.0f, 3.0f, 17.0f, 18.5f, 1000.0f, 3.0e7f })
        {
            const float span = std::trunc (steps) - 1.0f;
            std::vector<float> inputs{ -1.0f, 1.0f, 0.0f };
            for (int level = 0; level < 40; ++level)
            {
                // The input whose level index is level + 1/2, and its neighbours.
                const float half = (float (level) + 0.5f) / span * 2.0f - 1.0f;
                // For 3 steps the span is 2, and level 0 gives 0.5 / 2 * 2 - 1 = -0.5, the exact
                // tie between the levels -1 and 0. With few steps the later ties lie above 1 and
                // exercise the clamp.
                inputs.push_back (half);
                inputs.push_back (std::nextafter (half, -2.0f));
                inputs.push_back (std::nextafter (half, 2.0f));
            }
            // Steps of 1/2048 are exact in binary, so this grid adds no rounding of its own.
            for (int i = 0; i <= 4096; ++i)
                inputs.push_back (float (i - 2048) / 2048.0f);
            for (float v : inputs)
            {
                const float want = expected (v, steps);
                const float got = quantizeWarp (v, steps, 0.0f, 0.0f);
                // Comparing bytes tells -0 from +0, which a float comparison would treat as equal.
                ASSERT_EQ (std::memcmp (&want, &got, sizeof (float)), 0) << "v " << v << " steps " << steps;
            }
        }
    }

    // The quantiser over a run of values gives, value by value, the bits the single call gives,
    // blended or not, for fractional, huge and degenerate step counts and for a non-number.
    TEST (ShapingPrimitivesTest, QuantiserRunMatchesTheQuantiserValueByValue)
    {
        struct Controls
        {
            float stepsA, stepsB, blend;
        };
        // Step counts of 0 and 1 leave nothing to quantise, 1e30 does not fit an int, and the
        // blends include one below 0 and a NaN.
        const Controls cases[]{ { 17.0f, 0.0f, 0.0f },   { 9.3f, 4.0f, 0.35f },
                                { 2.0f, 1000.0f, 1.0f }, { 1.0f, 5.5f, 0.5f },
                                { 0.0f, 0.0f, 0.0f },    { 3.0e7f, 7.0f, 0.25f },
                                { 1.0e30f, 3.0f, 0.6f }, { 18.5f, 2.0f, -0.5f },
                                { 5.0e6f, 3.0f, 0.6f },  { 9.3f, 4.0f, std::numeric_limits<float>::quiet_NaN() } };
        std::vector<float> inputs;
        // The grid runs two steps past -1 and 1 on either side, so the clamp is covered as well.
        for (int i = 0; i <= 4100; ++i)
            inputs.push_back (float (i - 2050) / 2048.0f);
        inputs.push_back (std::numeric_limits<float>::quiet_NaN());
        inputs.push_back (-std::numeric_limits<float>::infinity());
        inputs.push_back (std::numeric_limits<float>::infinity());
        for (const auto& c : cases)
        {
            // The run version overwrites its buffer, so it works on a copy and the inputs stay
            // intact for the single calls.
            auto run = inputs;
            quantizeWarpRun (run.data(), (int) run.size(), c.stepsA, c.stepsB, c.blend);
            for (size_t i = 0; i < inputs.size(); ++i)
            {
                const float want = quantizeWarp (inputs[i], c.stepsA, c.stepsB, c.blend);
                // A NaN is unequal to itself under a float comparison, so matching NaN results can
                // pass only as bytes.
                ASSERT_EQ (std::memcmp (&want, &run[i], sizeof (float)), 0)
                    << "v " << inputs[i] << " steps " << c.stepsA << " / " << c.stepsB << " blend " << c.blend;
            }
        }
    }

    TEST (ShapingPrimitivesTest, ValueWarps)
    {
        // The limit is 1 - 0.25 = 0.75. The input exceeds it by 0.15 and is reflected to 0.75 -
        // 0.15 = 0.6; inputs within the limit, such as 0.5, are untouched.
        EXPECT_FLOAT_EQ (bounceWarp (0.9f, 0.25f), 0.6f);
        EXPECT_FLOAT_EQ (bounceWarp (-0.9f, 0.25f), -0.6f);
        EXPECT_FLOAT_EQ (bounceWarp (0.5f, 0.25f), 0.5f);
        EXPECT_FLOAT_EQ (gammaWarp (0.5f, 1.0f / 3.0f, 0.0f), 0.25f);
        EXPECT_NEAR (wiggleWarp (-1.0f, 0.2f, 3.0f, 1.0f), 0.2f, 1.0e-6f);
        // The result is -1.2, so this warp does not clamp its output to the range -1 to 1.
        EXPECT_NEAR (wiggleWarp (1.0f, 0.2f, 3.0f, 1.0f), 0.2f - 1.4f, 1.0e-5f);
        EXPECT_NEAR (rippleWarp (-1.0f, 2.0f, 0.5f), -1.0f, 1.0e-6f);
        // The value fits one sine cycle over -1 to 1: -0.5 is a quarter of the way, where the sine
        // peaks and adds the full depth of 0.5.
        EXPECT_NEAR (rippleWarp (-0.5f, 1.0f, 0.5f), -0.5f + 0.5f, 1.0e-6f);
        for (float y : { -1.0f, 1.0f })
            EXPECT_NEAR (harmonicWarp (y, 0.7f, -0.4f), y, 1.0e-6f);
        EXPECT_FLOAT_EQ (harmonicWarp (0.3f, 0.0f, 0.0f), 0.3f);
        EXPECT_FLOAT_EQ (combWarp (0.5f, 0.8f, 1.0f, 1.0f), 0.0f);
        EXPECT_FLOAT_EQ (combWarp (0.3f, 0.8f, 2.0f, 0.0f), 0.8f);
    }

    TEST (ShapingPrimitivesTest, LinearSampling)
    {
        std::vector<float> table (2049);
        for (size_t i = 0; i < table.size(); ++i)
            table[i] = static_cast<float> (i);
        EXPECT_EQ (sampleTableLinear (table.data(), 2049, 0.0f), 1024.0f);
        EXPECT_EQ (sampleTableLinear (table.data(), 2049, 1.0f), 2048.0f);
        EXPECT_EQ (sampleTableLinear (table.data(), 2049, 7.0f), 2048.0f);
        EXPECT_EQ (sampleTableLinear (table.data(), 2049, -3.0f), 0.0f);
        // A NaN fails ordinary range comparisons and needs its own route to a valid index.
        EXPECT_EQ (sampleTableLinear (table.data(), 2049, NAN), 0.0f);
        EXPECT_EQ (sampleTableLinear (nullptr, 0, 0.5f), 0.0f);
    }

    TEST (ShapingPrimitivesTest, DefaultFoldBank)
    {
        // A fatal check is needed because the loop runs to defaultFoldBankSize, and a larger bank
        // would read past the five expected entries.
        ASSERT_EQ (defaultFoldBankSize, 5);
        const std::uint8_t expected[] = { 1, 2, 3, 4, 0 };
        for (int i = 0; i < defaultFoldBankSize; ++i)
            EXPECT_EQ (defaultFoldBank[i], expected[i]);
    }
} // namespace
} // namespace shaper::model
