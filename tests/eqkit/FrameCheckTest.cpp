/*
 * Pins down what hasNonFinite answers for a buffer and a sample count: true when an infinity or a
 * NaN of either sign is among the counted samples, false for finite extremes, a denormal, both
 * zeros and an empty buffer.
 */
#include "eqkit/FrameCheck.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <limits>
#include <vector>

namespace eqkit
{
namespace
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nanf = std::numeric_limits<float>::quiet_NaN();

    TEST (FrameCheck, FlagsOnlyInfinitiesAndNaNs)
    {
        struct Case
        {
            std::vector<float> samples;
            bool nonFinite;
        };
        const std::vector<Case> cases = {
            { { 1.0f, 2.0f }, false }, // exponent fields 0x7f and 0x80 or to all ones
            { { 1.0f, 2.0f, 0.5f, 3.0f }, false },
            { { FLT_MAX, -FLT_MAX, FLT_MIN, FLT_TRUE_MIN, 0.0f, -0.0f }, false },
            { { 0.0f, nanf }, true },
            { { inf, 0.0f }, true },
            { { 1.0f, -inf }, true },
            { { -nanf }, true },
            { {}, false },
        };
        for (const auto& c : cases)
            EXPECT_EQ (hasNonFinite (c.samples.data(), (std::int32_t) c.samples.size()), c.nonFinite)
                << c.samples.size() << " samples";
    }

    TEST (FrameCheck, ReadsOnlyTheCountedSamples)
    {
        // The NaN sits at index 2, so a count of 2 stops just before it and a count of 3 takes it
        // in. A read past the count would turn the first answer to true.
        const float frame[] = { 1.0f, 2.0f, nanf };
        EXPECT_FALSE (hasNonFinite (frame, 2));
        EXPECT_TRUE (hasNonFinite (frame, 3));
        EXPECT_FALSE (hasNonFinite (frame, 0));
    }
} // namespace
} // namespace eqkit
