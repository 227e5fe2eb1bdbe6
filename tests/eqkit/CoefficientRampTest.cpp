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
        const SectionCoefficients start = current[0];
        ASSERT_TRUE (beginCoefficientRamp (current.data(), next.data(), final.data(), increment.data(), 2, 16));

        for (int step = 1; step <= 16; ++step)
        {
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
        final[0].c4 = 7.0f;
        EXPECT_FALSE (beginCoefficientRamp (current.data(), current.data(), final.data(), increment.data(), 1, 16));
        EXPECT_EQ (final[0].c4, 7.0f) << "nothing written";

        std::array<SectionCoefficients, 1> withNaN = current;
        withNaN[0].c2 = std::numeric_limits<float>::quiet_NaN();
        EXPECT_TRUE (beginCoefficientRamp (withNaN.data(), withNaN.data(), final.data(), increment.data(), 1, 16));
    }
} // namespace
} // namespace eqkit
