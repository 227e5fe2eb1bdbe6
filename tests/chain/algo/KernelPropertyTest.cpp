/*
 * Feeds random runs, lengths and controls to every registered table, value and node position
 * kernel and checks that the results stay finite. Table kernels also get NaN, infinities and bad
 * lengths, whereas point kernels are only promised finite controls. The seeds are fixed, so a
 * failure repeats.
 */
#include "KernelTestRuns.h"

#include "chain/algo/AlgoRegistry.h"
#include "chain/algo/KernelScratch.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>

namespace shaper::algo
{
namespace
{
    /** A control value drawn from the ranges a corrupt or extreme control block can hold. */
    float wildControl (std::mt19937& random)
    {
        std::uniform_int_distribution<int> pick (0, 9);
        std::uniform_real_distribution<float> wide (-3.0f, 3.0f);

        // Cases 0 to 5 come up one time in ten each, and 6 to 9 share the default, so about 40% of
        // values are ordinary.
        switch (pick (random))
        {
        case 0:
            return std::numeric_limits<float>::quiet_NaN();
        case 1:
            return std::numeric_limits<float>::infinity();
        case 2:
            return -std::numeric_limits<float>::infinity();
        // Finite, but its square is beyond the float range and becomes infinity.
        case 3:
            return 1e30f;
        case 4:
            return 0.0f;
        case 5:
            return 1.0f;
        default:
            return wide (random);
        }
    }

    // Every table kernel, at any run length it may be handed and any control values, leaves a
    // finite run finite and touches nothing outside the run (the sanitizer builds check the
    // latter). Runs outside a kernel's accepted lengths stay exactly as they were.
    TEST (KernelProperties, TableKernelsStayFiniteForAnyRunAndControls)
    {
        auto scratch = std::make_unique<KernelScratch>();
        // One generator serves all kernels in turn, so adding a kernel to the registry changes the
        // draws of those after it.
        std::mt19937 random (2026);
        // The upper bound goes past maxKernelRun, so random trials can also draw lengths that must
        // be refused.
        std::uniform_int_distribution<int> length (0, maxKernelRun + 2);

        for (const auto& desc : registry())
        {
            if (desc.tableKernel == nullptr)
                continue;

            // "tame.round" needs five samples and has to leave runs of 3 or 4 alone, while the
            // other kernels start at 3.
            const int shortest = std::strcmp (desc.id, "tame.round") == 0 ? 5 : 3;

            for (int trial = 0; trial < 60; ++trial)
            {
                // The first eight trials pin the lengths around both limits; the other 52 are
                // random.
                const int n =
                    trial < 8
                        ? std::array<int, 8>{ 0, 2, 3, 4, 5, 6, maxKernelRun, maxKernelRun + 1 }[(std::size_t) trial]
                        : length (random);
                std::array<float, maxControls> controls{};

                for (auto& c : controls)
                    c = wildControl (random);

                // At n = 0 the run still gets one sample, so the kernel receives a real pointer
                // and there is something to compare afterwards.
                auto run = test::randomRun (std::max (n, 1), (unsigned) trial);
                const auto input = run;
                desc.tableKernel (run.data(), n, controls.data(), *scratch);

                if (n < shortest || n > maxKernelRun)
                {
                    // Vector equality works here because the input is finite; a NaN would not
                    // equal itself.
                    EXPECT_EQ (run, input) << desc.id << " n " << n;
                    continue;
                }

                for (int i = 0; i < n; ++i)
                    ASSERT_TRUE (std::isfinite (run[(std::size_t) i])) << desc.id << " n " << n << " at " << i;
            }

            const std::array<float, maxControls> zeros{};
            // Length and controls are valid, so only the null run can make the kernel return
            // early.
            desc.tableKernel (nullptr, 100, zeros.data(), *scratch); // no run: nothing to do
        }
    }

    TEST (KernelProperties, PointKernelsStayFiniteForFiniteControls)
    {
        std::mt19937 random (7);
        std::uniform_real_distribution<float> wide (-3.0f, 3.0f);
        std::uniform_real_distribution<float> position (-1.5f, 1.5f);

        for (const auto& desc : registry())
        {
            if (desc.valueKernel == nullptr && desc.nodePositionKernel == nullptr)
                continue;

            for (int trial = 0; trial < 200; ++trial)
            {
                std::array<float, maxControls> controls{};

                // Only the declared controls are filled and the rest stay zero. Odd trials set
                // each one to 40 times its maximum, so a maximum of 1 becomes 40, and only the
                // positions vary.
                for (int i = 0; i < desc.controlCount; ++i)
                    controls[(std::size_t) i] =
                        trial % 2 == 0 ? wide (random) : desc.controls[(std::size_t) i].max * 40.0f;

                if (desc.prepare != nullptr)
                    desc.prepare (controls.data());

                // Positions reach half a unit beyond the -1..1 span of a run on either side.
                const float x = position (random);
                const float value = desc.valueKernel != nullptr
                                        ? desc.valueKernel (x, position (random), controls.data())
                                        : desc.nodePositionKernel (x, controls.data());
                ASSERT_TRUE (std::isfinite (value)) << desc.id << " trial " << trial;

                if (desc.nodePositionKernel != nullptr)
                {
                    // A node position may leave -1..1 but must stay within the range its input was
                    // drawn from.
                    EXPECT_GE (value, -1.5f) << desc.id;
                    EXPECT_LE (value, 1.5f) << desc.id;
                }
            }
        }
    }
} // namespace
} // namespace shaper::algo
