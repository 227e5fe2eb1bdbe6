/*
 * Checks the linear walk of section coefficients from their current values to new ones.
 * beginCoefficientRamp compares both sets and, if they differ, fills the final values and the
 * increments. stepCoefficientRamp then changes the current values in place, once per step, and has
 * to be told which step is the last. The caller owns all the arrays and counts the steps.
 */
#include "eqkit/CoefficientRamp.h"
#include "eqkit/SectionDesign.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>

namespace eqkit
{
namespace
{
    TEST (CoefficientRamp, WalksLinearlyAndLandsExactlyOnTheFinalValues)
    {
        std::array<SectionCoefficients, 2> current{ designDirect (bellKind, 1000.0, 1.0, 3.0, 48000.0),
                                                    designDirect (bellKind, 3000.0, 2.0, -2.0, 48000.0) };
        const std::array<SectionCoefficients, 2> next{ designDirect (bellKind, 1000.0, 1.0, 9.0, 48000.0),
                                                       designDirect (bellKind, 3100.0, 2.0, -2.5, 48000.0) };
        std::array<SectionCoefficients, 2> final{}, increment{};
        // Copied now because the steps overwrite current, and the halfway check needs the starting
        // value.
        const SectionCoefficients start = current[0];
        ASSERT_TRUE (beginCoefficientRamp (current.data(), next.data(), final.data(), increment.data(), 2, 16));

        for (int step = 1; step <= 16; ++step)
        {
            // The flag is true on step 16 alone. Sixteen rounded additions can miss the target by
            // a few bits, so the last step has to take the final values themselves for the exact
            // comparison below to hold.
            stepCoefficientRamp (current.data(), final.data(), increment.data(), 2, step == 16);
            if (step == 8)
            {
                EXPECT_NEAR (current[0].c4, 0.5f * (start.c4 + next[0].c4), 1.0e-5f) << "halfway";
            }
        }
        for (int i = 0; i < 2; ++i)
            EXPECT_TRUE (sameCoefficients (current[(size_t) i], next[(size_t) i])) << "exact arrival of slot " << i;
    }

    TEST (CoefficientRamp, NothingToRampWhenEqual)
    {
        const std::array<SectionCoefficients, 1> current{ designDirect (bellKind, 500.0, 1.0, 4.0, 48000.0) };
        std::array<SectionCoefficients, 1> final{}, increment{};
        // A marker value: if the call wrote to its outputs before finding nothing to do, the 7
        // would be gone.
        final[0].c4 = 7.0f;
        EXPECT_FALSE (beginCoefficientRamp (current.data(), current.data(), final.data(), increment.data(), 1, 16));
        EXPECT_EQ (final[0].c4, 7.0f) << "nothing written";

        std::array<SectionCoefficients, 1> withNaN = current;
        // NaN differs from itself, so a ramp starts even though both arguments are the same array.
        withNaN[0].c2 = std::numeric_limits<float>::quiet_NaN();
        EXPECT_TRUE (beginCoefficientRamp (withNaN.data(), withNaN.data(), final.data(), increment.data(), 1, 16));
    }
    // Each step adds each slot's increment to each of its six values once, whatever the number of
    // slots (the values run back to back, so every count leaves a different remainder).
    TEST (CoefficientRamp, EveryStepAddsEachIncrementOnce)
    {
        for (const int count : { 1, 2, 3, 5, 10 })
        {
            SCOPED_TRACE (count);
            std::array<SectionCoefficients, 10> current{}, final{}, increment{};
            for (int i = 0; i < count; ++i)
            {
                const float base = 0.25f * (float) (i + 1);
                current[(size_t) i] = { base, base + 0.5f, base + 1.0f, base + 1.5f, base + 2.0f, base + 2.5f };
                // Six different increments with alternating signs, so a value that receives its
                // neighbour's increment, or receives its own twice, gives a wrong sum.
                increment[(size_t) i] = { 0.001f, -0.002f, 0.003f, -0.004f, 0.005f, -0.006f };
            }
            auto expected = current;
            stepCoefficientRamp (current.data(), final.data(), increment.data(), count, false);
            // Checks all ten slots, not just the first count. Unused slots hold the defaults 1, 0,
            // 0, 1, 0, 0 in both current and increment, so a step that ran too far would turn c0
            // from 1 into 2.
            for (int i = 0; i < 10; ++i)
            {
                auto& e = expected[(size_t) i];
                if (i < count)
                {
                    const auto& d = increment[(size_t) i];
                    e = { e.c0 + d.c0, e.c1 + d.c1, e.c2 + d.c2, e.c3 + d.c3, e.c4 + d.c4, e.c5 + d.c5 };
                }
                EXPECT_TRUE (sameCoefficients (current[(size_t) i], e)) << "slot " << i;
            }
        }
    }
} // namespace
} // namespace eqkit
