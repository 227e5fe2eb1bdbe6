/*
 * Checks allSamplesFinite and peakOfFiniteSamples on blocks that hold one special value among
 * ordinary samples. The value is moved through positions at the start, around powers of two and at
 * the end, so that a loop working in groups and its remainder are both reached. The peak is
 * compared with a plain scalar maximum.
 */
#include "processor/FiniteSamples.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace shaper::test
{
namespace
{
    using Limits = std::numeric_limits<float>;

    // Positions on both sides of the widths a vectorised loop steps by, and its scalar tail.
    constexpr int positions[] = { 0, 1, 3, 4, 7, 8, 15, 16, 31, 509, 510, 511 };
    // A multiple of the usual vector widths; the shorter lengths come from passing a position as
    // the length.
    constexpr int length = 512;

    // Gives a repeatable block of mixed signs between -0.05 and 0.05. For example, i = 3 gives 111
    // % 101 - 50 = -40, so -0.04.
    std::vector<float> rampBlock()
    {
        std::vector<float> block ((size_t) length);
        for (int i = 0; i < length; ++i)
            block[(size_t) i] = 0.001f * (float) ((i * 37) % 101 - 50);
        return block;
    }

    TEST (FiniteSamplesTest, EveryNonFiniteValueAnywhereFailsTheTest)
    {
        // Both NaN signs are included, since a test on the bit pattern that forgot the sign bit
        // would miss one.
        const float values[] = { Limits::quiet_NaN(), -Limits::quiet_NaN(), Limits::signaling_NaN(), Limits::infinity(),
                                 -Limits::infinity() };
        for (const float value : values)
            for (const int position : positions)
            {
                SCOPED_TRACE (testing::Message() << value << " at " << position);
                auto block = rampBlock();
                block[(size_t) position] = value;
                // The second check uses the position as the length. At position 0 that is an empty
                // block, which must pass as well.
                EXPECT_FALSE (allSamplesFinite (block.data(), length));
                // A shorter block that ends before the value passes.
                EXPECT_TRUE (allSamplesFinite (block.data(), position));
            }
    }

    TEST (FiniteSamplesTest, ExtremeFiniteValuesPassAndPeakAsARunningMaximum)
    {
        // These sit at the edges of the finite range. Squaring max() would overflow to infinity,
        // so a check built on squares would wrongly fail here.
        const float values[] = { Limits::max(), Limits::lowest(), Limits::denorm_min(), -Limits::min(), -0.0f, 0.0f };
        for (const float value : values)
            for (const int position : positions)
            {
                SCOPED_TRACE (testing::Message() << value << " at " << position);
                auto block = rampBlock();
                block[(size_t) position] = value;
                EXPECT_TRUE (allSamplesFinite (block.data(), length));

                // The reference peak; where the special value is tiny or zero it stays at the
                // ramp's own 0.05.
                float running = 0.0f;
                for (const float sample : block)
                    running = std::max (running, std::abs (sample));
                EXPECT_EQ (peakOfFiniteSamples (block.data(), length), running);
            }
    }

    TEST (FiniteSamplesTest, AnEmptyOrAllZeroBlockPeaksAtZero)
    {
        // Filled with negative zero, so a peak that skipped the absolute value could come out as
        // -0.
        const std::vector<float> zeros ((size_t) length, -0.0f);
        EXPECT_TRUE (allSamplesFinite (zeros.data(), 0));
        EXPECT_EQ (peakOfFiniteSamples (zeros.data(), 0), 0.0f);
        EXPECT_EQ (peakOfFiniteSamples (zeros.data(), length), 0.0f);
        // EXPECT_EQ treats -0 and 0 as equal, so the sign needs a check of its own.
        EXPECT_FALSE (std::signbit (peakOfFiniteSamples (zeros.data(), length)));
    }

} // namespace
} // namespace shaper::test
