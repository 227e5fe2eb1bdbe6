/*
 * Checks how a time in milliseconds and a sample rate become a one-pole coefficient, exp (-1 /
 * samples), and when the cache computes it afresh. The first test uses a new cache for each case,
 * so no result can come from an earlier one. The second keeps one cache and overwrites its stored
 * results between calls: a planted value that comes back shows a hit, one that is gone shows a
 * recomputation.
 */
#include "engine/DynamicsCoefficientCache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace shaper
{
namespace
{
    TEST (DynamicsCoefficientCache, CoefficientsOfTheTimes)
    {
        struct Case
        {
            float timeMs, atkMs;
            double rate;
            double release, attack;
        };
        // 10 ms at 96 kHz is 960 samples. 0.005 ms at 48 kHz is only 0.24 of a sample and is
        // raised to one, hence exp (-1). Zero, negative and NaN times give 0.
        const Case cases[] = {
            { 10.0f, 0.0f, 96000.0, std::exp (-1.0 / 960.0), 0.0 },
            { 0.005f, 2.0f, 48000.0, std::exp (-1.0), std::exp (-1.0 / 96.0) },
            { 0.0f, 1.0f, 48000.0, 0.0, std::exp (-1.0 / 48.0) },
            { -5.0f, std::numeric_limits<float>::quiet_NaN(), 48000.0, 0.0, 0.0 },
        };
        for (const auto& c : cases)
        {
            DynamicsCoefficientCache cache;
            // No coefficient is negative, so an output that was left unwritten would show.
            double release = -1.0, attack = -1.0;
            cache.coefficients (c.timeMs, c.atkMs, c.rate, release, attack);
            EXPECT_DOUBLE_EQ (release, c.release) << c.timeMs;
            EXPECT_DOUBLE_EQ (attack, c.attack) << c.atkMs;
        }
        EXPECT_NEAR (DynamicsCoefficientCache::coefficientOf (10.0f, 96000.0), 0.998959, 1.0e-6);
    }

    TEST (DynamicsCoefficientCache, RecomputesOnlyWhenAnInputChanges)
    {
        DynamicsCoefficientCache cache;
        double release = 0.0, attack = 0.0;
        cache.coefficients (10.0f, 1.0f, 48000.0, release, attack);

        // A planted result survives a call with the same inputs: nothing was recomputed.
        cache.cachedReleaseMul = 0.25;
        cache.coefficients (10.0f, 1.0f, 48000.0, release, attack);
        EXPECT_EQ (release, 0.25);

        // A new oversampling factor alone recomputes both.
        cache.coefficients (10.0f, 1.0f, 4 * 48000.0, release, attack);
        EXPECT_DOUBLE_EQ (release, std::exp (-1.0 / 1920.0));
        EXPECT_DOUBLE_EQ (attack, std::exp (-1.0 / 192.0));

        // A NaN input never matches the cache, so each call computes again.
        const float nan = std::numeric_limits<float>::quiet_NaN();
        cache.coefficients (nan, 1.0f, 48000.0, release, attack);
        cache.cachedAttackCoef = 0.5;
        cache.coefficients (nan, 1.0f, 48000.0, release, attack);
        // The attack time did not change, yet its planted 0.5 is gone: a mismatch in one input
        // recomputes both results.
        EXPECT_DOUBLE_EQ (attack, std::exp (-1.0 / 48.0));
        EXPECT_EQ (release, 0.0);
    }
} // namespace
} // namespace shaper
