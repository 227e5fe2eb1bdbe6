/*
 * Checks the smoothing of a sampled curve and the filling of a complete lookup table. The
 * smoothing tests sample a simple function, then compare the smoothed value at one x with a result
 * that is easy to work out: a plain sample, a step out of reach, or a straight line. The table
 * test fills a coarse and a fine range from a function and looks at clamping, at partial filling
 * and at NaN.
 */
#include "curve/GaussianSmoothing.h"
#include "curve/TableFill.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace shaper::model
{
namespace
{
    // Samples f at x = i / 1024 - 1. It takes a plain function pointer, so the lambdas passed to
    // it cannot capture anything.
    std::vector<float> sampled (float (*f) (float))
    {
        std::vector<float> values (smoothedTableSize);
        for (int i = 0; i < smoothedTableSize; ++i)
            values[static_cast<size_t> (i)] = f (static_cast<float> (i) / 1024.0f - 1.0f);
        return values;
    }

    TEST (GaussianSmoothingTest, EndsAndZeroWidthReadThePlainSample)
    {
        const auto values = sampled ([] (float x) { return x * x * x; });
        GaussianKernelCache cache;
        const GaussianSmoothParams params{ 1.0f, 4.0f, 1.0f, 2.0f };
        // Despite the width of 0.3, both ends must return their own sample exactly, so smoothing
        // never moves the end points.
        EXPECT_EQ (gaussianSmoothAt (1.0f, 0.3f, params, values.data(), smoothedTableSize, cache), 1.0f);
        EXPECT_EQ (gaussianSmoothAt (-1.0f, 0.3f, params, values.data(), smoothedTableSize, cache), -1.0f);
        const float plain = gaussianSmoothAt (0.4f, 0.0f, params, values.data(), smoothedTableSize, cache);
        // x = 0.4 falls at position 1433.6 of the table, between two samples, so the cube is met
        // only within a small tolerance.
        EXPECT_NEAR (plain, 0.4f * 0.4f * 0.4f, 1.0e-6f);
        // Only the third parameter differs from the set above, and at zero width it must have no
        // effect.
        const GaussianSmoothParams powered{ 1.0f, 4.0f, 2.0f, 2.0f };
        EXPECT_FLOAT_EQ (gaussianSmoothAt (0.4f, 0.0f, powered, values.data(), smoothedTableSize, cache), plain);
    }

    TEST (GaussianSmoothingTest, CentreLimitsTheReach)
    {
        // A step at x = 0.025: a point at 0.01 smoothed over at most +-0.01 never sees it.
        const auto values = sampled ([] (float x) { return x > 0.025f ? 1.0f : 0.0f; });
        GaussianKernelCache cache;
        // With 0 as the last parameter, the reach ends at the distance from x to the centre; with
        // 2, as below, the same width gets past the step.
        const GaussianSmoothParams centred{ 1.0f, 2.0f, 1.0f, 0.0f };
        EXPECT_EQ (gaussianSmoothAt (0.01f, 0.5f, centred, values.data(), smoothedTableSize, cache), 0.0f);
        const GaussianSmoothParams free{ 1.0f, 2.0f, 1.0f, 2.0f };
        EXPECT_GT (gaussianSmoothAt (0.01f, 0.5f, free, values.data(), smoothedTableSize, cache), 0.0f);
    }

    TEST (GaussianSmoothingTest, SmoothingKeepsLinesAndMixes)
    {
        const auto values = sampled ([] (float x) { return 0.5f * x; });
        GaussianKernelCache cache;
        const float block[5] = { 0.2f, 1.0f, 3.0f, 1.0f, 2.0f };
        // Averaging evenly to both sides of a point leaves a straight line where it was, so 0.3
        // still reads 0.5 * 0.3 = 0.15.
        EXPECT_NEAR (smoothTableAt (values.data(), 0.3f, block, cache), 0.15f, 1.0e-5f);
        const auto bumps = sampled ([] (float x) { return std::sin (40.0f * x); });
        // The first parameter is the share of the smoothed value: 0.5 lies halfway between the
        // plain and the smoothed result.
        const GaussianSmoothParams half{ 0.5f, 1.0f, 1.0f, 2.0f };
        const GaussianSmoothParams full{ 1.0f, 1.0f, 1.0f, 2.0f };
        const float plain = std::sin (40.0f * 0.1f);
        const float smooth = gaussianSmoothAt (0.1f, 0.2f, full, bumps.data(), smoothedTableSize, cache);
        // The plain value comes from the sine itself and not from the table, and x = 0.1 lies
        // between two samples, so the tolerance is wider.
        EXPECT_NEAR (gaussianSmoothAt (0.1f, 0.2f, half, bumps.data(), smoothedTableSize, cache),
                     0.5f * (plain + smooth), 1.0e-3f);
        EXPECT_LT (std::abs (smooth), std::abs (plain));
    }

    TEST (TableFillTest, FillsTheWholeTableOrTheRightHalf)
    {
        // Marks entries that were not written. The fill limits its values to -1..1, so 7 cannot be
        // a result.
        constexpr float untouched = 7.0f;
        std::vector<float> table (4102, untouched);
        // Doubling x leaves the range over half of the table, which makes the clamp visible: entry
        // 0 would be -2 and must read -1.
        fillTableEvaluated (table.data(), 0, [] (float x) { return 2.0f * x; });
        for (float v : table)
            EXPECT_LE (std::abs (v), 1.0f);
        EXPECT_EQ (table[0], -1.0f);
        // Entry 1100 is x = 76 / 1024, small enough that its double is stored without clamping.
        EXPECT_EQ (table[1100], 2.0f * (1100.0f / 1024.0f - 1.0f));
        // The fine range has its x = 0 at entry 3075, and three entries further on x is 3 /
        // 131072.
        EXPECT_EQ (table[3075 + 3], 2.0f * 3.0f / 131072.0f);

        std::vector<float> half (4102, untouched);
        // Starting at 1024 means starting at x = 0, in both ranges.
        fillTableEvaluated (half.data(), 1024, [] (float x) { return x; });
        for (int i = 0; i < 4102; ++i)
        {
            // The negative halves stay as they were: 0..1023 in the coarse range and 2049..3074 in
            // the fine one.
            const bool expectUntouched = i < 1024 || (i >= 2049 && i < 3075);
            EXPECT_EQ (half[static_cast<size_t> (i)] == untouched, expectUntouched) << i;
        }

        std::vector<float> withNan (4102, 0.0f);
        fillTableEvaluated (withNan.data(), 0, [] (float) { return NAN; });
        // The clamp lets NaN through, so a caller can still see that the function failed.
        EXPECT_TRUE (std::isnan (withNan[5]));
    }
} // namespace
} // namespace shaper::model
