/*
 * Checks how SmoothedBandpass moves towards the coefficients that designBandpassSvf gives for the
 * same settings. Its update takes the frequency as a base-2 logarithm while the design function
 * takes hertz, so 10 stands beside 1024 and 11 beside 2048. The filter has to be updated before it
 * processes a sample, since the first update adopts the design at once.
 */
#include "chain/SmoothedBandpass.h"

#include <gtest/gtest.h>

namespace shaper
{
namespace
{
    // Compares bit for bit, without a tolerance: a glide has to end on the designed values
    // themselves, not merely near them.
    bool sameCoefficients (const BandpassCoefficients& a, const BandpassCoefficients& b)
    {
        return a.a1 == b.a1 && a.a2 == b.a2 && a.a3 == b.a3 && a.gain == b.gain;
    }

    TEST (SmoothedBandpass, AnUnchangedFrequencyNeverGlides)
    {
        SmoothedBandpass filter;
        constexpr int interval = 16;
        filter.update (10.0f, 1.0f, 48000.0, interval);
        ASSERT_TRUE (filter.initialised);
        const auto designed = designBandpassSvf (1024.0, 1.0, 48000.0);
        EXPECT_TRUE (sameCoefficients (filter.current, designed));

        for (int n = 0; n < 10 * interval; ++n)
        {
            filter.update (10.0f, 1.0f, 48000.0, interval);
            ASSERT_EQ (filter.remainingSteps, 0);
            ASSERT_TRUE (sameCoefficients (filter.current, designed));
        }
    }

    TEST (SmoothedBandpass, AChangeReachesItsTargetWithinTwoCheckIntervals)
    {
        constexpr int interval = 8;
        // Shifts the change across all 8 positions within a check interval, so the bound can't
        // hold by lucky timing alone.
        for (int offset = 0; offset < interval; ++offset)
        {
            SmoothedBandpass filter;
            filter.update (10.0f, 1.0f, 48000.0, interval);
            for (int n = 0; n < offset; ++n)
                filter.update (10.0f, 1.0f, 48000.0, interval);

            const auto wanted = designBandpassSvf (2048.0, 0.5, 48000.0);
            int samples = 0;
            float previousA2 = filter.current.a2;
            // The cap of 80 updates ends the loop if the target is never met; the checks below
            // then fail.
            while (!sameCoefficients (filter.current, wanted) && samples < 10 * interval)
            {
                filter.update (11.0f, 0.5f, 48000.0, interval);
                ++samples;
                // The glide moves the coefficients one way, without jumps.
                ASSERT_GE (filter.current.a2, previousA2 - 1e-7f);
                previousA2 = filter.current.a2;
            }
            EXPECT_LE (samples, 2 * interval) << offset;
            EXPECT_TRUE (sameCoefficients (filter.current, wanted));
        }
    }

    TEST (SmoothedBandpass, FiltersWithItsCurrentCoefficients)
    {
        SmoothedBandpass filter;
        filter.update (10.0f, 1.0f, 48000.0, 16);
        float energy = 0.0f;
        for (int n = 0; n < 4800; ++n)
        {
            const float y = filter.processSample (n == 0 ? 1.0f : 0.0f);
            energy += y * y;
        }
        // Silence would pass the decay check below, so some output has to be seen first.
        EXPECT_GT (energy, 0.0f);
        // The impulse response of a stable band-pass dies away.
        EXPECT_LT (std::abs (filter.processSample (0.0f)), 1e-6f);
    }
} // namespace
} // namespace shaper
