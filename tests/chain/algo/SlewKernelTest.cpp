/*
 * Checks the slew smoothing of a whole run of samples, which works in place and borrows its
 * working memory from a KernelScratch. The tests cover the full kernel, then its Gaussian
 * smoothing step, computed once by FFT and once as a direct sum, and last the step that brings the
 * middle sample back after smoothing.
 */
#include "KernelTestRuns.h"

#include "chain/algo/KernelScratch.h"
#include "chain/algo/SlewKernel.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace shaper::algo
{
namespace
{
    using namespace test;
    using Controls = std::array<float, 8>;

    // Googletest builds a new fixture for each test, so scratch contents carry over between calls
    // inside one test but not from test to test.
    class SlewKernel : public ::testing::Test
    {
    protected:
        std::unique_ptr<KernelScratch> scratch = std::make_unique<KernelScratch>();
    };

    TEST_F (SlewKernel, ZeroSlewChangesNothing)
    {
        auto run = wobblyRun (2049);
        // The kernel overwrites the run, so the input has to be copied first.
        const auto input = run;
        const Controls controls{ 0.0f };
        tameSlewKernel (run.data(), 2049, controls.data(), *scratch);
        EXPECT_EQ (run, input);
    }

    TEST_F (SlewKernel, FftPathEqualsTheDirectSum)
    {
        // The lengths go down and then up on one scratch, so data left by a longer run would show
        // in a shorter one.
        for (const int n : { 2049, 65, 3, 4097 })
        {
            for (const float slew : { 0.2f, 0.6f, 1.0f })
            {
                const auto input = randomRun (n, (unsigned) n);
                const Controls controls{ slew };
                std::vector<double> viaFft ((std::size_t) n);
                std::vector<double> direct ((std::size_t) n);
                // The last argument picks the method: true for the FFT, false for the direct sum.
                // Both write doubles, which is what makes the 1e-9 tolerance reachable.
                ASSERT_TRUE (gaussianSineSmooth (input.data(), viaFft.data(), n, controls.data(), *scratch, true));
                ASSERT_TRUE (gaussianSineSmooth (input.data(), direct.data(), n, controls.data(), *scratch, false));

                for (int i = 0; i < n; ++i)
                    ASSERT_NEAR (viaFft[(std::size_t) i], direct[(std::size_t) i], 1e-9)
                        << "n " << n << " slew " << slew << " at " << i;
            }
        }
    }

    TEST_F (SlewKernel, SmoothsTheResidualAndKeepsEndsAndMiddle)
    {
        for (const int n : { 2049, 1001 })
        {
            auto run = makeRun (n, [] (double x) { return 0.7 * x + 0.2 * std::sin (40.0 * x); });
            const auto input = run;
            const Controls controls{ 0.8f };
            tameSlewKernel (run.data(), n, controls.data(), *scratch);

            EXPECT_EQ (run.front(), input.front());
            EXPECT_EQ (run.back(), input.back());
            EXPECT_NEAR (run[(std::size_t) n / 2], input[(std::size_t) n / 2], 1e-6) << "odd runs keep their middle";

            double wiggleBefore = 0.0;
            double wiggleAfter = 0.0;

            for (int i = 1; i < n - 1; ++i)
            {
                // Sums absolute second differences. The straight part 0.7x cancels in them, so the
                // measure sees just the sine ripple.
                wiggleBefore +=
                    std::abs (input[(std::size_t) i + 1] - 2.0f * input[(std::size_t) i] + input[(std::size_t) i - 1]);
                wiggleAfter +=
                    std::abs (run[(std::size_t) i + 1] - 2.0f * run[(std::size_t) i] + run[(std::size_t) i - 1]);
            }

            EXPECT_LT (wiggleAfter, 0.5 * wiggleBefore) << n;
        }
    }

    TEST (RestoreMiddle, MovesTheMiddleBackWithinTheEnds)
    {
        constexpr int n = 101;
        const auto input = makeRun (n, [] (double x) { return 0.8 * x; });
        std::vector<double> smoothed ((std::size_t) n);

        // The added bump is 0.1 at the middle and 0 at both ends, and the run still rises.
        // Resetting the middle sample alone would break that: its left neighbour at x = -0.02 is
        // about 0.084, above the restored 0.
        for (int i = 0; i < n; ++i)
            smoothed[(std::size_t) i] = input[(std::size_t) i] + 0.1 * (1.0 - positionOf (i, n) * positionOf (i, n));

        restoreMiddle (input.data(), smoothed.data(), n);
        EXPECT_NEAR (smoothed[n / 2], input[n / 2], 1e-9);

        for (int i = 1; i < n; ++i)
            EXPECT_GE (smoothed[(std::size_t) i], smoothed[(std::size_t) i - 1]) << "still rising at " << i;
    }
} // namespace
} // namespace shaper::algo
