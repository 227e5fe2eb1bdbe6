/*
 * These tests fix the defaults of BandParams and the two functions that interpret a band:
 * effectiveType, which decides between the type and the blend type, and effectiveBandParams, which
 * limits the values before a filter is designed from them.
 */
#include "eqkit/BandParams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace eqkit
{
namespace
{
    const float nanf = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    TEST (BandParams, DefaultsOfABandNeverSet)
    {
        const BandParams band;
        EXPECT_EQ (band.type, 0);
        EXPECT_EQ (band.freq, 1000.0f);
        EXPECT_EQ (band.gain, 0.0f);
        EXPECT_EQ (band.q, 0.707f);
        EXPECT_EQ (band.slope, 12.0f);
        EXPECT_EQ (band.linka, 1.0f);
        EXPECT_EQ (band.linkb, 1.0f);
        EXPECT_EQ (band.weight, 1.0f);
        EXPECT_EQ (band.aux4, 0.0f);
        EXPECT_EQ (band.aux5, 0.5f);
        EXPECT_EQ (band.blendtype, 0);
        EXPECT_EQ (band.blend, 0.0f);
        EXPECT_TRUE (band.on);
        // The reserved bytes must start at zero as well, so that two untouched records have the
        // same content there.
        for (const auto byte : band.reservedA)
            EXPECT_EQ (byte, 0);
    }

    TEST (BandParams, EffectiveTypeSwitchesAtTheMidpointOnlyPastTheContinuousTypes)
    {
        struct Case
        {
            std::int32_t type, blendType;
            float blend;
            std::int32_t expected;
        };
        // Between types 0 and 7 the first type is kept however far the blend goes, as in 0 to 3 by
        // 0.9. If either type is higher, the blend type takes over from 0.5 on: 12 to 1 gives 12
        // at 0.2 and 1 at 0.5. A NaN blend keeps the first type.
        for (const auto& c : { Case{ 0, 3, 0.9f, 0 }, Case{ 0, 15, 0.49f, 0 }, Case{ 0, 15, 0.5f, 15 },
                               Case{ 12, 1, 0.5f, 1 }, Case{ 12, 1, 0.2f, 12 }, Case{ 14, 14, 1.0f, 14 },
                               Case{ 0, 15, nanf, 0 }, Case{ 8, 7, 1.0f, 7 }, Case{ 7, 0, 1.0f, 7 } })
        {
            SCOPED_TRACE (std::to_string (c.type) + " to " + std::to_string (c.blendType) + " by " +
                          std::to_string (c.blend));
            EXPECT_EQ (effectiveType (c.type, c.blendType, c.blend), c.expected);
        }
    }

    TEST (BandParams, EffectiveParamsAreClampedForDesign)
    {
        struct Case
        {
            float freq, q, gain;
            double sampleRate;
            double freqOut, qOut, gainOut;
        };
        // The upper frequency limit is 0.495 times the sample rate, so 30000 Hz at 48000 becomes
        // 23760. A rate of zero or NaN gives the same limit as 48000. At a rate of 10 that limit
        // would be 4.95, below the minimum, and the minimum of 10 Hz wins. NaN in frequency, Q or
        // gain ends at the lower limit, while infinities go to the limit on their side.
        for (const auto& c : { Case{ 1000.0f, 0.707f, 6.0f, 48000.0, 1000.0, (double) 0.707f, 6.0 },
                               Case{ nanf, nanf, nanf, 48000.0, 10.0, 0.025, -30.0 },
                               Case{ -5.0f, -1.0f, 45.0f, 48000.0, 10.0, 0.025, 30.0 },
                               Case{ 0.0f, 0.0f, -45.0f, 48000.0, 10.0, 0.025, -30.0 },
                               Case{ 30000.0f, 100.0f, -inf, 48000.0, 23760.0, 40.0, -30.0 },
                               Case{ inf, inf, inf, 0.0, 23760.0, 40.0, 30.0 },
                               Case{ 30000.0f, 0.01f, 0.0f, std::nan (""), 23760.0, 0.025, 0.0 },
                               Case{ 5.0f, 1.0f, 0.0f, 10.0, 10.0, 1.0, 0.0 } })
        {
            SCOPED_TRACE (std::to_string (c.freq) + " Hz at " + std::to_string (c.sampleRate));
            BandParams band;
            band.freq = c.freq;
            band.q = c.q;
            band.gain = c.gain;
            // Slope is passed on without a limit, and 37.5 is exact in binary, so it can be
            // compared for equality.
            band.slope = 37.5f;
            const auto p = effectiveBandParams (band, c.sampleRate);
            EXPECT_DOUBLE_EQ (p.freq, c.freqOut);
            EXPECT_DOUBLE_EQ (p.q, c.qOut);
            EXPECT_DOUBLE_EQ (p.gain, c.gainOut);
            EXPECT_EQ (p.slope, 37.5);
        }
    }
} // namespace
} // namespace eqkit
