/*
 * Tests the numeric kernels that work on sampled curves: the low-pass filter, the rotation with
 * its lookup, and the plain run-table lookup. Inputs are mostly tables sampled over -1 to 1, which
 * the kernels then filter, rotate or read. Results are compared with closed-form values, with the
 * untouched input, or with a slow reference computed in the test itself. The filter tests share a
 * fixture whose work buffers are reserved before each test.
 */
#include "curve/CurveKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace shaper::model
{
namespace
{
    constexpr double pi = 3.14159265358979323846;

    // Index k stands for x = k / 1024 - 1, so 0 is -1, 1024 is 0 and 2048 is 1. The fixed indices
    // in the tests below rely on this mapping.
    std::vector<float> sampled (float (*f) (float))
    {
        std::vector<float> table (runTableSize);
        for (int k = 0; k < runTableSize; ++k)
            table[(size_t) k] = f ((float) k / 1024.0f - 1.0f);
        return table;
    }

    struct CurveLowPassFilter : ::testing::Test
    {
        void SetUp() override { work.reserve(); }
        LowPassWork work;
    };

    TEST (CurveLowPass, SpanAndHalfWidthAtTheEnds)
    {
        EXPECT_FLOAT_EQ (lowPassSpan (0.0f), 512.0f);
        EXPECT_NEAR (lowPassSpan (1.0f), 3.0f, 1.0e-4f);
        // The tolerance check above would also accept a value just under 3; this one makes 3 a
        // hard lower bound.
        EXPECT_GE (lowPassSpan (1.0f), 3.0f);
        EXPECT_DOUBLE_EQ (lowPassHalfWidth (runTableSize, 0.0f), 8.0);
        EXPECT_DOUBLE_EQ (lowPassHalfWidth (runTableSize, 1.0f), 1024.0);
        // A NaN amount must act like amount 0 instead of spreading NaN into the kernel width.
        EXPECT_FLOAT_EQ (lowPassSpan (std::nanf ("")), 512.0f);

        const auto& shared = sharedSincWindow();
        // The taps run from -32 to 32 and are stored from index 0, which puts the centre tap at
        // 32.
        EXPECT_FLOAT_EQ (shared[32], 1.0f);
        EXPECT_NEAR (shared[0], 0.0f, 1.0e-6f) << "the Blackman window closes at the outer taps";
    }

    TEST_F (CurveLowPassFilter, StraightLinesStayStraightAndEndsStayPut)
    {
        for (float amount : { 0.0f, 0.3f, 0.7f, 1.0f })
        {
            auto line = sampled ([] (float x) { return 0.8f * x + 0.1f; });
            // lowPassCurve overwrites its table, so the original is kept for comparison.
            const auto input = line;
            const float controls[8] = { amount };
            lowPassCurve (line.data(), runTableSize, controls, work);

            // Both end samples must survive bit for bit, while inner samples may drift by up to
            // 2e-5.
            EXPECT_EQ (line.front(), input.front());
            EXPECT_EQ (line.back(), input.back());
            for (int k = 0; k < runTableSize; ++k)
                ASSERT_NEAR (line[(size_t) k], input[(size_t) k], 2.0e-5f) << "amount " << amount << " k " << k;
        }
    }

    TEST_F (CurveLowPassFilter, PassesSlowShapesAndRemovesDetailAboveTheCutoff)
    {
        // 2 cycles over the range pass at amount 0; 300 cycles lie above the B = 3 cutoff of amount 1.
        auto slow = sampled ([] (float x) { return 0.5f * std::sin (2.0f * (float) pi * x); });
        std::vector<double> out (runTableSize);
        lowPassFilter (slow.data(), runTableSize, 0.0f, work, out.data());
        for (int k = 100; k < runTableSize - 100; ++k)
            ASSERT_NEAR (out[(size_t) k], slow[(size_t) k], 1.0e-3);

        auto fast = sampled ([] (float x) { return 0.5f * std::sin (300.0f * (float) pi * x); });
        lowPassFilter (fast.data(), runTableSize, 1.0f, work, out.data());
        double peak = 0.0;
        // The input swings to 0.5, so a peak below 0.01 means less than a fiftieth of it is left.
        // The 200 samples next to each end are not judged.
        for (int k = 200; k < runTableSize - 200; ++k)
            peak = std::max (peak, std::abs (out[(size_t) k]));
        EXPECT_LT (peak, 0.01);
    }

    // The wide-kernel path must equal the plain definition: each tap weighs the mean of the
    // linearly interpolated input over its own interval.
    TEST_F (CurveLowPassFilter, IntegratedTapsMatchADirectAverage)
    {
        // The fixed seed gives the same noise on each run, so a failure can be reproduced.
        std::mt19937 random (7);
        std::uniform_real_distribution<float> value (-1.0f, 1.0f);
        constexpr int n = 257;
        std::vector<float> input (n);
        for (auto& v : input)
            v = value (random);

        const float amount = 0.9f;
        std::vector<double> fast (n);
        lowPassFilter (input.data(), n, amount, work, fast.data());

        const double a = lowPassHalfWidth (n, amount);
        // The taps lie a / 32 samples apart. Only a spacing above one sample exercises the
        // averaging over intervals that this test is about.
        ASSERT_GT (a / 32.0, 1.0);
        SincTable w{};
        const float span = lowPassSpan (amount);
        // The reference needs the same weights as the filter: below a span of 4 the window is
        // computed for that span, otherwise the shared one applies.
        if (span < 4.0f)
            fillSincWindow (w.data(), span);
        else
            w = sharedSincWindow();

        auto extended = [&] (double position)
        {
            // odd reflection about both ends, applied until inside
            double offset = 0.0, sign = 1.0;
            // Each pass mirrors the position about one end and flips the sign. With n = 257,
            // position -3 becomes 2 * input[0] - input[3], and 260 becomes 2 * input[256] -
            // input[252]. It loops because a reflection can land beyond the opposite end.
            for (;;)
            {
                if (position < 0.0)
                {
                    offset += sign * 2.0 * input[0];
                    sign = -sign;
                    position = -position;
                }
                else if (position > n - 1)
                {
                    offset += sign * 2.0 * input[n - 1];
                    sign = -sign;
                    position = 2.0 * (n - 1) - position;
                }
                else
                    break;
            }
            // At exactly n - 1 the cap gives k = n - 2 and f = 1, which reads the last sample
            // without going past the array.
            const int k = std::min ((int) position, n - 2);
            const double f = position - k;
            return offset + sign * (input[(size_t) k] + (input[(size_t) k + 1] - input[(size_t) k]) * f);
        };

        for (int j : { 0, 1, 40, 128, 200, n - 1 })
        {
            double acc = 0.0;
            constexpr int sub = 400;
            for (int i = -32; i <= 32; ++i)
            {
                double mean = 0.0;
                // Midpoint sum over 400 slices of the tap's interval, which reaches from (i - 0.5)
                // to (i + 0.5) times a / 32 samples around j.
                for (int s = 0; s < sub; ++s)
                    mean += extended (j + (i - 0.5 + (s + 0.5) / sub) * a / 32.0);
                acc += w[(size_t) (i + 32)] * mean / sub;
            }
            // Entry 65 follows the 65 taps and holds the divisor that normalises the weighted sum.
            EXPECT_NEAR (fast[(size_t) j], acc / w[65], 2.0e-4) << "sample " << j;
        }
    }

    TEST_F (CurveLowPassFilter, ResponseFallsWithFrequency)
    {
        EXPECT_EQ (lowPassResponse (0.0f, 100.0f), 1.0f);
        EXPECT_NEAR (lowPassResponse (0.5f, 0.0f), 1.0f, 1.0e-5f);
        EXPECT_GT (lowPassResponse (0.5f, 2.0f), lowPassResponse (0.5f, 40.0f));
        EXPECT_NEAR (lowPassGaussianResponse (0.0f, 10.0f), 1.0f, 1.0e-6f);
        EXPECT_LT (lowPassGaussianResponse (1.0f, 4.0f), lowPassGaussianResponse (0.5f, 4.0f));
    }

    TEST (CurveRotation, AnglesFollowTheSlopeLimits)
    {
        std::vector<float> xs (runTableSize);
        auto identity = sampled ([] (float x) { return x; });
        EXPECT_TRUE (rotateCurve (xs.data(), identity.data(), 1.0f));
        // The end point (1, 1) starts at an angle of pi / 4, so subtracting that leaves the turn
        // alone. rotateCurve writes the new x values to xs and the new y values over its input.
        const double angle = std::atan2 (identity[2048], xs[2048]) - pi / 4.0;
        EXPECT_NEAR (angle, 0.98 * pi / 4.0, 1.0e-5);

        auto flat = sampled ([] (float) { return 0.0f; });
        EXPECT_TRUE (rotateCurve (xs.data(), flat.data(), -1.0f));
        // A flat curve starts at angle 0, so nothing is subtracted. The full turn is about 1.368
        // rad, short of the vertical at pi / 2.
        EXPECT_NEAR (std::atan2 (flat[2048], xs[2048]), -0.98 * 1.3962634, 1.0e-5);
        EXPECT_NEAR (xs[1024], 0.0f, 1.0e-7f) << "the origin stays put";
    }

    TEST (CurveRotation, LookupFindsTheSameBracketWithAndWithoutHint)
    {
        std::vector<float> xs (runTableSize);
        auto curve = sampled ([] (float x) { return std::tanh (3.0f * x); });
        const bool monotonic = rotateCurve (xs.data(), curve.data(), 0.6f);
        // The loop below passes true for a monotonic array, which is valid only if rotateCurve
        // reported one.
        ASSERT_TRUE (monotonic);

        RotationHint hint;
        RotationHint unused;
        // The sweep runs 0.2 past both ends to cover inputs outside the curve. One hint is carried
        // from step to step, and its results must match the search without it exactly.
        for (float x = -1.2f; x <= 1.2f; x += 0.0137f)
            ASSERT_EQ (rotatedLookup (xs.data(), curve.data(), runTableSize, true, x, hint),
                       rotatedLookup (xs.data(), curve.data(), runTableSize, false, x, unused))
                << x;
        EXPECT_EQ (hint.xs, xs.data());

        // A turning-back x array is read by bisection; the result stays defined and clamped.
        const float turning[] = { -1.0f, 0.5f, 0.2f, 1.0f };
        const float values[] = { -2.0f, 0.5f, 0.2f, 2.0f };
        RotationHint none;
        const float y = rotatedLookup (turning, values, 4, false, 0.3f, none);
        EXPECT_GE (y, -1.0f);
        EXPECT_LE (y, 1.0f);
        // A single point forms no bracket, so the input comes back unchanged.
        EXPECT_EQ (rotatedLookup (turning, values, 1, false, 0.3f, none), 0.3f);
    }

    TEST (CurveRunTable, LookupAtTheEndsAndBetween)
    {
        auto table = sampled ([] (float x) { return x * x; });
        EXPECT_EQ (lookupRunTable (table.data(), 1.0f), table[2048]);
        EXPECT_EQ (lookupRunTable (table.data(), -1.0f), table[0]);
        EXPECT_EQ (lookupRunTable (table.data(), 5.0f), table[2048]);
        EXPECT_EQ (lookupRunTable (table.data(), std::nanf ("")), table[0]);
        // The input lies half a step past index 1536, since (0.5 + 1) * 1024 = 1536, so the result
        // is the mean of that entry and the next.
        EXPECT_NEAR (lookupRunTable (table.data(), 0.5f + 0.5f / 1024.0f), 0.5f * (table[1536] + table[1537]), 1.0e-6f);
    }

} // namespace
} // namespace shaper::model
