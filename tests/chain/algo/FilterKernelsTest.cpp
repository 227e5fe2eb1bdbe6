/*
 * Runs the highpass and morpho kernels in place on sampled curves, and the mirrored box blur from
 * one array to another, against results worked out by hand. Because the kernels overwrite their
 * run, each test keeps a copy of the input or starts from a shape simple enough to predict.
 */
#include "KernelTestRuns.h"

#include "chain/algo/FilterKernels.h"
#include "chain/algo/KernelScratch.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace shaper::algo
{
namespace
{
    using namespace test;
    using Controls = std::array<float, 8>;

    class FilterKernels : public ::testing::Test
    {
    protected:
        // Each TEST_F gets a fresh fixture and so a fresh scratch, which the kernel calls within
        // that test share.
        std::unique_ptr<KernelScratch> scratch = std::make_unique<KernelScratch>();
    };

    TEST_F (FilterKernels, HighpassAtFullCutIsTheShiftedDiagonal)
    {
        for (const int n : { 2049, 2048, 3 })
        {
            auto run = wobblyRun (n);
            const auto input = run;
            const Controls controls{ 1.0f };
            filterHighpassKernel (run.data(), n, controls.data(), *scratch);
            // An even run has no sample at x = 0, so this picks the lower of the two middle ones:
            // 1023 for n = 2048, at x of about -0.0005.
            const int mid = (n - 1) / 2;

            for (int i = 0; i < n; ++i)
            {
                // The line x is moved to pass through the middle input sample. For odd n that
                // sample is 0 and nothing moves; for 2048 the shift is about -0.0009, so the first
                // sample passes -1 and needs the clamp.
                const double expected =
                    std::clamp (positionOf (i, n) + input[(std::size_t) mid] - positionOf (mid, n), -1.0, 1.0);
                EXPECT_NEAR (run[(std::size_t) i], expected, 1e-6) << n << " at " << i;
            }
        }
    }

    TEST_F (FilterKernels, HighpassAtNoCutBarelyMovesASmoothCurve)
    {
        constexpr int n = 2049;
        auto run = makeRun (n, [] (double x) { return 0.5 * x + 0.2 * x * x * x; });
        const auto input = run;
        const Controls controls{ 0.0f };
        filterHighpassKernel (run.data(), n, controls.data(), *scratch);
        // Zero cut is not an exact bypass, so a small change is allowed everywhere but in the
        // middle.
        EXPECT_LT (maxDifference (run, input), 0.05);
        EXPECT_NEAR (run[n / 2], input[n / 2], 1e-6) << "the middle sample keeps its value";
    }

    TEST (BoxBlur, ReflectsAboutTheEndsAndWeighsFractionalEdges)
    {
        const std::array<double, 5> in{ 1.0, 2.0, 3.0, 4.0, 5.0 };
        std::array<double, 5> out{};
        // The mirror does not repeat the end sample: index 5 reads sample 3, which makes out[4] 13
        // / 3.
        boxBlurMirrored (in.data(), out.data(), 5, 1.0);
        EXPECT_NEAR (out[0], (2.0 + 1.0 + 2.0) / 3.0, 1e-12) << "index -1 reads sample 1";
        EXPECT_NEAR (out[2], 3.0, 1e-12);
        EXPECT_NEAR (out[4], (4.0 + 5.0 + 4.0) / 3.0, 1e-12);

        // A half width of 0.5 gives each neighbour a weight of 0.5, and the divisor is the total
        // weight, 1 + 2 * 0.5 = 2.
        boxBlurMirrored (in.data(), out.data(), 5, 0.5);
        EXPECT_NEAR (out[2], (3.0 + 0.5 * (2.0 + 4.0)) / 2.0, 1e-12);

        // A window far wider than the run wraps through the reflections and stays finite and flat
        // for a constant run.
        const std::array<double, 5> flat{ 0.3, 0.3, 0.3, 0.3, 0.3 };
        boxBlurMirrored (flat.data(), out.data(), 5, 40.7);
        for (const double v : out)
            EXPECT_NEAR (v, 0.3, 1e-12);
    }

    TEST_F (FilterKernels, MorphoWindowFollowsWidth)
    {
        constexpr int n = 2049;
        const auto countAbove = [] (const std::vector<float>& run, float level)
        {
            int count = 0;
            for (const float v : run)
                count += v > level ? 1 : 0;
            return count;
        };

        std::vector<float> spike ((std::size_t) n, 0.0f);
        spike[1024] = 1.0f;
        auto dilated = spike;
        // The reach on each side is the squared control times 2048 / 8: 0.25 * 256 = 64, and 2 *
        // 64 + 1 = 129.
        const Controls dilate{ 0.5f };
        filterMorphoKernel (dilated.data(), n, dilate.data(), *scratch);
        EXPECT_EQ (countAbove (dilated, 0.5f), 129) << "c = 64: a window of 129 samples";
        EXPECT_EQ (dilated[1024 - 64], 1.0f);
        EXPECT_EQ (dilated[1024 - 65], 0.0f);

        std::vector<float> dip ((std::size_t) n, 0.5f);
        dip[100] = -0.5f;
        // A negative control takes the minimum instead. The dip at 100 spreads over 36 to 164,
        // clear of the run's ends, so all 129 samples count.
        const Controls erode{ -0.5f };
        filterMorphoKernel (dip.data(), n, erode.data(), *scratch);
        EXPECT_EQ (countAbove (dip, 0.0f), n - 129) << "erosion spreads the dip the same way";

        auto untouched = spike;
        const Controls none{ 0.0f };
        filterMorphoKernel (untouched.data(), n, none.data(), *scratch);
        EXPECT_EQ (untouched, spike);

        // A fractional window blends toward the extremum one sample further out.
        auto fractional = spike;
        const Controls partial{ 0.2f };
        filterMorphoKernel (fractional.data(), n, partial.data(), *scratch);
        const float span = 0.2f * 0.2f * 2048.0f * 0.125f; // 10.24
        // Ten whole samples lie inside the reach of 10.24, and the eleventh takes the remaining
        // 0.24 of the way from 0 to 1.
        EXPECT_EQ (fractional[1024 - 10], 1.0f);
        EXPECT_NEAR (fractional[1024 - 11], span - 10.0f, 1e-4f);
        EXPECT_EQ (fractional[1024 - 12], 0.0f);
    }
} // namespace
} // namespace shaper::algo
