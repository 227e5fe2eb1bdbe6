/*
 * Checks the kernels that tame a whole run in place (squeeze, round, iron and Taylor) and the two
 * that act on a single node (pull and gravity). A run test builds samples from a formula, keeps a
 * copy, calls the kernel with controls and the fixture's scratch, then compares the result with
 * the copy or with a known curve. The scratch can also carry a reference curve into the squeeze
 * kernel, so supplying and clearing it must happen in the right order around the calls.
 */
#include "KernelTestRuns.h"

#include "chain/algo/KernelScratch.h"
#include "chain/algo/TameKernels.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>

namespace shaper::algo
{
namespace
{
    using namespace test;
    using Controls = std::array<float, 8>;

    // Each test owns its scratch, so a reference supplied in one test cannot reach the squeeze
    // calls of another.
    class TameKernels : public ::testing::Test
    {
    protected:
        std::unique_ptr<KernelScratch> scratch = std::make_unique<KernelScratch>();
    };

    TEST_F (TameKernels, SqueezeWithoutFitGivesTheBentReference)
    {
        constexpr int n = 2049;
        // Two straight lines meet at (0, 0.4) and run to (-1, -1) and (1, 1). The ripple added
        // below has zeros at x = -1, 0 and 1, so the end and middle samples still lie on these
        // lines, up to rounding, and the reference built from them can be compared with the
        // skeleton.
        const auto skeleton = [] (double x) { return x < 0.0 ? 0.4 + 1.4 * x : 0.4 + 0.6 * x; };
        auto run = makeRun (n, [&] (double x) { return skeleton (x) + 0.05 * std::sin (3.14159265358979 * x * 6.0); });
        const auto input = run;
        const Controls controls{ 1.0f, 0.0f, 3.0f };

        tameSqueezeKernel (run.data(), n, controls.data(), *scratch);

        std::vector<double> reference (n);
        // A true result means that the three points form a bend. The in-line case returns false
        // and has its own test below.
        EXPECT_TRUE (squeezeReference (input.front(), input[n / 2], input.back(), n, reference.data()));
        EXPECT_EQ (run.front(), input.front());
        EXPECT_EQ (run.back(), input.back());
        EXPECT_EQ (run[n / 2], input[n / 2]) << "the middle sample keeps its value";

        for (int i = 1; i < n - 1; ++i)
        {
            // The middle sample keeps the input's value instead of taking the reference's, and was
            // compared exactly above.
            if (i == n / 2)
                continue;

            EXPECT_NEAR (run[(std::size_t) i], reference[(std::size_t) i], 1e-6) << i;

            const double x = positionOf (i, n);
            // The reference rounds its corner near x = 0, so the comparison with the sharp
            // skeleton starts at a distance of 0.1.
            if (std::abs (x) >= 0.1)
            {
                EXPECT_NEAR (run[(std::size_t) i], skeleton (x), 1e-5) << "straight away from the corner at " << x;
            }
        }

        // The corner is smooth: no kink between neighbouring slopes inside |x| < 0.1.
        for (int i = n / 2 - 100; i < n / 2 + 100; ++i)
        {
            // An unrounded corner would change slope from 1.4 to 0.6 within one sample of width
            // 2/2048, a jump of about 0.00078 in these differences. The 1e-4 limit therefore tells
            // a rounded corner from a sharp one.
            const double slopeLeft = run[(std::size_t) i] - run[(std::size_t) i - 1];
            const double slopeRight = run[(std::size_t) i + 1] - run[(std::size_t) i];
            EXPECT_LT (std::abs (slopeRight - slopeLeft), 1e-4) << i;
        }
    }

    TEST_F (TameKernels, SqueezeStraightReferenceWhenThePointsAreInLine)
    {
        std::vector<double> reference (9);
        // The middle height 0 is the mean of the ends, so there is no bend to round. The function
        // returns false but still fills the array with the straight line.
        EXPECT_FALSE (squeezeReference (-0.5, 0.0, 0.5, 9, reference.data()));

        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR (reference[(std::size_t) i], 0.5 * positionOf (i, 9), 1e-15);
    }

    TEST_F (TameKernels, SqueezeNeverBreaksARisingRun)
    {
        for (const int n : { 2049, 1000, 33 })
        {
            // Every set has a fit above 0, so the fitted part takes part and could overshoot near
            // the steep tanh or the step at x = 0.5. The 1e-6 slack in the check allows for float
            // rounding.
            for (const auto& controls :
                 { Controls{ 0.5f, 1.0f, 7.0f }, Controls{ 1.0f, 1.0f, 3.5f }, Controls{ 0.8f, 0.3f, 1.0f } })
            {
                auto run =
                    makeRun (n, [] (double x) { return std::tanh (6.0 * (x - 0.2)) * 0.9 + (x > 0.5 ? 0.05 : 0.0); });
                tameSqueezeKernel (run.data(), n, controls.data(), *scratch);

                for (int i = 1; i < n; ++i)
                    ASSERT_GE (run[(std::size_t) i], run[(std::size_t) i - 1] - 1e-6f) << "n " << n << " at " << i;
            }
        }
    }

    TEST_F (TameKernels, SqueezeUsesASuppliedReferenceOfTheRunLength)
    {
        constexpr int n = 2049;
        const auto reference = makeRun (n, [] (double x) { return 0.5 * x; });
        auto run = wobblyRun (n);
        const auto input = run;
        const Controls fullSqueeze{ 1.0f, 1.0f, 3.0f };

        // The stated length decides whether the reference is used: n - 2 does not match the run,
        // so the kernel must build its own.
        scratch->supplyReference (reference.data(), n - 2);
        tameSqueezeKernel (run.data(), n, fullSqueeze.data(), *scratch);
        EXPECT_NE (run, reference) << "a reference of another length is not used";

        // The first call has overwritten the run, so the second starts again from the saved input.
        run = input;
        scratch->supplyReference (reference.data(), n);
        tameSqueezeKernel (run.data(), n, fullSqueeze.data(), *scratch);

        for (int i = 0; i < n; ++i)
            EXPECT_NEAR (run[(std::size_t) i], reference[(std::size_t) i], 1e-6) << "squeeze 1 lands on the reference";

        // After clearing, a lookup gives null even for the length that matched a moment ago.
        scratch->clearSuppliedReference();
        EXPECT_EQ (scratch->suppliedReferenceFor (n), nullptr);
    }

    TEST_F (TameKernels, RoundLeavesTheRunWhenItHasNothingToDo)
    {
        // Each row has one reason to do nothing: a radius of 0, a radius too small to count, an
        // amount of 0, and a run of only 4 samples. The other control stays active, so no row
        // passes for a second reason.
        const std::array<std::pair<Controls, int>, 4> cases{ {
            { { 0.0f, 1.0f }, 2049 },
            { { 9e-13f, 1.0f }, 2049 },
            { { 0.3f, 0.0f }, 2049 },
            { { 0.3f, 1.0f }, 4 },
        } };

        for (const auto& [controls, n] : cases)
        {
            auto run = wobblyRun (n);
            const auto input = run;
            tameRoundKernel (run.data(), n, controls.data(), *scratch);
            EXPECT_EQ (run, input) << "radius " << controls[0] << " amount " << controls[1] << " n " << n;
        }
    }

    TEST_F (TameKernels, RoundKeepsTheMiddleOfASharpSCurve)
    {
        constexpr int n = 2049;
        // The shift of 0.03 puts the middle at about 0.31. A curve symmetric about the origin
        // would keep its middle at 0 under any even smoothing and prove nothing.
        auto run = makeRun (n, [] (double x) { return 0.9 * std::tanh (12.0 * (x + 0.03)); });
        const auto input = run;
        const Controls controls{ 0.4f, 1.0f };

        tameRoundKernel (run.data(), n, controls.data(), *scratch);

        EXPECT_GT (maxDifference (run, input), 0.05) << "the curve is smoothed";
        EXPECT_NEAR (run[n / 2], input[n / 2], 2e-3) << "the middle keeps the input's value";
        EXPECT_EQ (run.front(), input.front());
        EXPECT_EQ (run.back(), input.back());
    }

    TEST_F (TameKernels, IronHardEdgeIsTheIdentityInsideTheReach)
    {
        constexpr int n = 2049;
        auto run = wobblyRun (n);
        const auto input = run;
        const Controls controls{ 0.5f, 0.0f };

        tameIronKernel (run.data(), n, controls.data(), *scratch);

        for (int i = 0; i < n; ++i)
        {
            const double x = positionOf (i, n);

            // The reach itself belongs to the ironed part. At 2049 samples x = 0.5 falls exactly
            // on a sample, so changing <= to < would show here.
            if (std::abs (x) <= 0.5)
            {
                EXPECT_EQ (run[(std::size_t) i], (float) x) << i;
            }
            else
            {
                EXPECT_EQ (run[(std::size_t) i], input[(std::size_t) i]) << i;
            }
        }
    }

    /** The largest change of slope between neighbouring samples: a kink shows as a jump of the
        order of the slope difference, smooth curvature as a small value. */
    double largestSlopeJump (const std::vector<float>& run)
    {
        // Dividing by the spacing turns sample differences into slopes per unit of x, so a kink
        // reads the same at any run length.
        const double spacing = 2.0 / ((double) run.size() - 1.0);
        double largest = 0.0;

        // Writing the bound as i + 1 < size avoids subtracting from an unsigned size. With fewer
        // than three samples the loop is skipped and the result is 0.
        for (std::size_t i = 1; i + 1 < run.size(); ++i)
        {
            const double slopeLeft = (run[i] - run[i - 1]) / spacing;
            const double slopeRight = (run[i + 1] - run[i]) / spacing;
            largest = std::max (largest, std::abs (slopeRight - slopeLeft));
        }

        return largest;
    }

    TEST_F (TameKernels, IronSoftEdgeJoinsSmoothly)
    {
        constexpr int n = 2049;
        auto soft = wobblyRun (n);
        auto hard = soft;
        const Controls softEdge{ 0.5f, 0.5f };
        const Controls hardEdge{ 0.5f, 0.0f };

        tameIronKernel (soft.data(), n, softEdge.data(), *scratch);
        tameIronKernel (hard.data(), n, hardEdge.data(), *scratch);

        EXPECT_EQ (soft[n / 2], 0.0f);
        // Index n / 2 + 256 lies at x = 256/1024 = 0.25, half way to the reach of 0.5.
        EXPECT_NEAR (soft[n / 2 + 256], 0.25f, 1e-6) << "identity inside the reach";
        EXPECT_GT (largestSlopeJump (hard), 0.5) << "the hard edge kinks where it meets the curve";
        EXPECT_LT (largestSlopeJump (soft), 0.2) << "the soft edge does not";
    }

    // An even run's left half ends short of x = 1, at (n-2)/(n-1); a reach beyond that leaves no
    // sample at or past the reach on that side. The whole half lies inside the reach and is ironed.
    TEST_F (TameKernels, IronEvenRunWithReachPastItsLeftHalfIsDefined)
    {
        for (const int n : { 4, 16, 2048 })
        {
            // The second reach falls between the last left position and 1. For n = 4 that position
            // is 2/3 and the reach is 1 - 0.5/3, about 0.83.
            for (const float reach : { 1.0f, 1.0f - 0.5f / (float) (n - 1) })
            {
                auto run = wobblyRun (n);
                const Controls controls{ reach, 0.5f };
                tameIronKernel (run.data(), n, controls.data(), *scratch);
                // An even run has no sample at its centre, so distances count from the left of the
                // two middle samples. For n = 4, mid is 1 and the loop expects 0 at index 1 and
                // -2/3 at index 0.
                const int mid = (n - 1) / 2;

                for (int m = 0; m <= mid; ++m)
                    EXPECT_NEAR (run[(std::size_t) (mid - m)], -2.0 * m / (n - 1), 1e-6) << "n " << n << " m " << m;

                for (const float v : run)
                {
                    EXPECT_TRUE (std::isfinite (v));
                    EXPECT_LE (std::abs (v), 1.0f + 1e-6f);
                }
            }
        }
    }

    TEST_F (TameKernels, TaylorWithoutFitIsTheDiagonal)
    {
        for (const int n : { 2049, 100, 3 })
        {
            auto run = randomRun (n, 7u);
            // The second control, the fit, is 0, so nothing of the random input may remain,
            // whatever the run length.
            const Controls controls{ 1.0f, 0.0f, 3.0f, 0.25f };
            tameTaylorKernel (run.data(), n, controls.data(), *scratch);

            for (int i = 0; i < n; ++i)
                EXPECT_NEAR (run[(std::size_t) i], positionOf (i, n), 1e-6) << n;
        }
    }

    TEST_F (TameKernels, TaylorFitFollowsASmoothCurveAndAmountZeroOnlyClamps)
    {
        constexpr int n = 2049;
        auto run = makeRun (n, [] (double x) { return 0.6 * std::sin (3.14159265358979 * 0.125 * x) + 0.1 * x; });
        const auto input = run;
        // The last control, 0.125, equals the frequency of the sine in the input, which is what
        // puts the curve inside the basis. Changing one without the other would break the test.
        const Controls fit{ 1.0f, 1.0f, 5.0f, 0.125f };
        tameTaylorKernel (run.data(), n, fit.data(), *scratch);
        EXPECT_LT (maxDifference (run, input), 1e-5) << "a curve inside the basis is kept";

        auto loud = makeRun (n, [] (double x) { return 1.5 * x; });
        const Controls off{ 0.0f, 1.0f, 2.0f, 0.125f };
        tameTaylorKernel (loud.data(), n, off.data(), *scratch);

        // Exact equality works because positions at 2049 samples are multiples of 1/1024, so 1.5x
        // has no rounding error in float. Clamping sets in beyond |x| = 2/3.
        for (int i = 0; i < n; ++i)
            EXPECT_EQ (loud[(std::size_t) i], (float) std::clamp (1.5f * (float) positionOf (i, n), -1.0f, 1.0f));
    }

    // The node kernels change one field each: pull moves y toward x, gravity raises smooth, and
    // the other field must stay as it was.
    TEST (TameNodeKernels, PullAndGravity)
    {
        const Controls full{ 1.0f };

        for (const float x : { -1.0f, -0.3f, 0.0f, 0.7f, 1.0f })
        {
            NodeState pulled{ x, 0.9f, 0.2f };
            tamePullKernel (pulled, full.data());
            EXPECT_EQ (pulled.y, x);
            EXPECT_EQ (pulled.smooth, 0.2f);

            NodeState heavy{ x, 0.4f, 0.2f };
            tameGravityKernel (heavy, full.data());
            EXPECT_EQ (heavy.smooth, std::abs (x) < 1.0f ? 1.0f : 0.2f) << "end nodes are never smoothed";
            EXPECT_EQ (heavy.y, 0.4f);
        }

        const Controls half{ 0.5f };
        NodeState node{ 0.2f, 0.6f, 0.0f };
        tamePullKernel (node, half.data());
        // Half a pull covers half the distance from 0.6 to 0.2: 0.6 - 0.5 * 0.4 = 0.4.
        EXPECT_FLOAT_EQ (node.y, 0.4f);
    }
} // namespace
} // namespace shaper::algo
