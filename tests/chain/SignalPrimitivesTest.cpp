/*
 * Checks the small numeric helpers for noise, filters, interpolation, seeds and angles against
 * closed formulas, reference sines or short simulations. The functions are called on their own and
 * keep no state between calls here; where a filter is involved, the case supplies the running
 * state and applies the designed coefficients itself. Many rows feed NaN, infinity or out-of-range
 * values, because the result expected for them is part of each helper's contract. Three local
 * functions run the noise hash backwards to reach its extreme outputs.
 */
#include "chain/SignalPrimitives.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace shaper
{
namespace
{
    constexpr double pi = 3.14159265358979323846;

    TEST (SignalPrimitives, PolynomialSineMatchesTheSine)
    {
        struct Case
        {
            float phase, value;
        };
        // Phase is in cycles and wraps, so 1.75 is the same as -0.25 and gives -1.
        const Case cases[] = { { 0.25f, 1.0f }, { -0.25f, -1.0f }, { 1.75f, -1.0f }, { 0.5f, 0.0f }, { 0.0f, 0.0f } };
        for (const auto& c : cases)
            EXPECT_NEAR (sinCycles (c.phase), c.value, 1e-5f) << c.phase;
        // Half a cycle must give exactly 0, which the tolerance above would not enforce.
        EXPECT_EQ (sinCycles (0.5f), 0.0f);

        // The sweep covers about 3.46 cycles on both sides of zero, so it crosses the wrap point
        // several times.
        for (int n = -2000; n <= 2000; ++n)
        {
            const float phase = float (n) * 0.00173f;
            ASSERT_NEAR (sinCycles (phase), std::sin (2.0 * pi * double (phase)), 1e-5) << phase;
        }
    }

    TEST (SignalPrimitives, LagrangeWeightsInterpolateCubicsExactly)
    {
        // The four weights belong to the points -1, 0, 1 and 2. At fraction 0 the result must be
        // the sample at point 0 alone.
        const auto at0 = lagrangeWeights (0.0f);
        EXPECT_FLOAT_EQ (at0.w[0], 0.0f);
        EXPECT_FLOAT_EQ (at0.w[1], 1.0f);
        EXPECT_FLOAT_EQ (at0.w[2], 0.0f);
        EXPECT_FLOAT_EQ (at0.w[3], 0.0f);

        // Four points fix a cubic completely, so the interpolation must reproduce this one up to
        // rounding.
        const auto cubic = [] (float x) { return 0.3f * x * x * x - x * x + 2.0f * x + 0.5f; };
        for (const float x : { 0.1f, 0.37f, 0.5f, 0.99f })
        {
            const auto w = lagrangeWeights (x);
            const float value =
                w.w[0] * cubic (-1.0f) + w.w[1] * cubic (0.0f) + w.w[2] * cubic (1.0f) + w.w[3] * cubic (2.0f);
            EXPECT_NEAR (value, cubic (x), 1e-5f) << x;
        }
    }

    TEST (SignalPrimitives, Table257LookupClampsAtBothEnds)
    {
        // Inputs from -1 to 1 map to positions 0 to 256 by (x + 1) * 128. Input 1/256 gives
        // position 128.5, halfway between 64 and 64.5, hence 64.25.
        float table[257];
        for (int i = 0; i < 257; ++i)
            table[i] = float (i) * 0.5f;

        EXPECT_FLOAT_EQ (lookupTable257 (table, 1.0f), 128.0f);
        EXPECT_FLOAT_EQ (lookupTable257 (table, 3.0f), 128.0f);
        EXPECT_FLOAT_EQ (lookupTable257 (table, -1.0f), 0.0f);
        EXPECT_FLOAT_EQ (lookupTable257 (table, -7.0f), 0.0f);
        EXPECT_FLOAT_EQ (lookupTable257 (table, 0.0f), 64.0f);
        EXPECT_FLOAT_EQ (lookupTable257 (table, 1.0f / 256.0f), 64.25f);
        EXPECT_FLOAT_EQ (lookupTable257 (table, std::numeric_limits<float>::infinity()), 128.0f);
        // Infinity is clamped like any large input, but NaN passes through to the result.
        EXPECT_TRUE (std::isnan (lookupTable257 (table, std::numeric_limits<float>::quiet_NaN())));
    }

    // The hash's mixing steps are bijections, so the inputs that give any wanted final state can be
    // found by running them backwards.
    std::uint32_t undoXorShift (std::uint32_t h, int shift)
    {
        // The top shift bits of h are already right, and each pass recovers at least as many again
        // below them. For a shift of 15 the loop makes 32 / 15 + 1 = 3 passes, enough for 32 bits.
        // A shift of 0 would divide by zero.
        std::uint32_t x = h;
        for (int i = 0; i < 32 / shift + 1; ++i)
            x = h ^ (x >> shift);
        return x;
    }

    std::uint32_t inverseOf (std::uint32_t odd)
    {
        // An odd number is its own inverse in the lowest 3 bits, so the passes give 6, 12, 24 and
        // then more than 32 correct bits. An even argument has no inverse modulo 2^32.
        std::uint32_t inverse = odd; // Newton steps double the correct low bits each time
        for (int i = 0; i < 5; ++i)
            inverse *= 2u - odd * inverse;
        return inverse;
    }

    std::uint32_t counterGiving (std::uint32_t finalState)
    {
        // The steps are undone last to first, and the order must mirror the hash exactly. Unsigned
        // arithmetic wraps modulo 2^32, which is what lets a multiplication be undone by another.
        // finalState is the value straight after the hash's last multiplication.
        std::uint32_t h = finalState * inverseOf (0x846ca68bu);
        h = undoXorShift (h, 15);
        h *= inverseOf (2146121005u);
        h = undoXorShift (h, 16);
        return (h - 374761393u) * inverseOf (0x9e3779b1u); // seed 0
    }

    TEST (SignalPrimitives, HashNoiseStaysStrictlyInsideTheUnitRange)
    {
        // Final states whose 24-bit value is 0 and 2^24 - 1: the two extremes.
        const float lowest = hashNoise (0, counterGiving (0u));
        const float highest = hashNoise (0, counterGiving (0xffff0000u));
        // Each 24-bit value stands for the middle of its cell, (2 * v + 1) / 2^24 - 1, so the
        // extremes stay 2^-24 away from -1 and 1. Both are exact in a float.
        EXPECT_EQ (lowest, -1.0f + 1.0f / 16777216.0f);
        EXPECT_EQ (highest, 1.0f - 1.0f / 16777216.0f);

        float smallest = 1.0f, largest = -1.0f;
        double sum = 0.0;
        constexpr int draws = 1 << 18;
        for (std::uint32_t counter = 0; counter < std::uint32_t (draws); ++counter)
        {
            const float v = hashNoise (12345u, counter);
            ASSERT_GT (v, -1.0f);
            ASSERT_LT (v, 1.0f);
            smallest = std::min (smallest, v);
            largest = std::max (largest, v);
            sum += v;
        }
        EXPECT_LT (smallest, -0.999f);
        EXPECT_GT (largest, 0.999f);
        // The mean of 262144 uniform draws strays by about 0.001, so 0.01 leaves ample room.
        EXPECT_NEAR (sum / draws, 0.0, 0.01);

        EXPECT_EQ (hashNoise (7u, 99u), hashNoise (7u, 99u));
        EXPECT_NE (hashNoise (7u, 99u), hashNoise (8u, 99u));
    }

    TEST (SignalPrimitives, StageSeedsFollowTheStageAndChannel)
    {
        EXPECT_EQ (stageNoiseSeed (0), 0x9e3779b9u);
        // Seeds are (stage + 1) times the constant, wrapped to 32 bits; the + 1 keeps stage 0 from
        // getting seed 0.
        EXPECT_EQ (stageNoiseSeed (11), std::uint32_t (12u * 0x9e3779b9u));
        EXPECT_EQ (channelNoiseSeed (0, 0), std::uint32_t (0u - 1255572915u));
        EXPECT_EQ (channelNoiseSeed (3, 1), std::uint32_t (3u * 1783821466u - 2u * 1255572915u));
        EXPECT_EQ (stereoSignOf (0), 1.0f);
        EXPECT_EQ (stereoSignOf (1), -1.0f);
    }

    TEST (SignalPrimitives, NoiseColour)
    {
        // At tone 1 the coefficient is 1, so the filter passes its input unchanged and needs no
        // gain.
        const auto white = noiseColour (48000.0, 1, 1.0f);
        EXPECT_EQ (white.coefficient, 1.0f);
        EXPECT_EQ (white.gain, 1.0f);

        const auto whiteOversampled = noiseColour (48000.0, 4, 1.0f);
        EXPECT_EQ (whiteOversampled.coefficient, 1.0f);
        EXPECT_FLOAT_EQ (whiteOversampled.gain, float (cubicNoiseCompensation (0.0)));
        EXPECT_GT (cubicNoiseCompensation (0.0), 1.0); // cubic interpolation loses high-band power

        // Tone 0 at 48 kHz: a 40 Hz cut-off.
        const auto dark = noiseColour (48000.0, 1, 0.0f);
        EXPECT_FLOAT_EQ (dark.coefficient, float (1.0 - std::exp (-2.0 * pi * 40.0 / 48000.0)));
        // Negative and NaN tones are handled like tone 0.
        EXPECT_EQ (noiseColour (48000.0, 1, -3.0f).coefficient, dark.coefficient);
        EXPECT_EQ (noiseColour (48000.0, 1, std::numeric_limits<float>::quiet_NaN()).coefficient, dark.coefficient);

        // The gain restores unit power through the two poles: simulate white noise of unit power.
        const auto mid = noiseColour (48000.0, 1, 0.5f);
        double y1 = 0.0, y2 = 0.0, power = 0.0;
        constexpr int samples = 400000;
        for (int n = 0; n < samples; ++n)
        {
            // Uniform noise between -1 and 1 has a power of 1/3; the factor sqrt(3) raises it to
            // 1.
            const double x = double (hashNoise (1u, std::uint32_t (n))) * std::sqrt (3.0);
            // Two one-pole filters in series, where the second uses the value of y1 just updated.
            y1 += mid.coefficient * (x - y1);
            y2 += mid.coefficient * (y1 - y2);
            power += (y2 * mid.gain) * (y2 * mid.gain);
        }
        EXPECT_NEAR (power / samples, 1.0, 0.05);
    }

    TEST (SignalPrimitives, TrackingLowpassRestoresUnityAtThePitch)
    {
        constexpr double rate = 48000.0;
        constexpr float pitch = 220.0f;
        const auto lowpass = trackingLowpass (rate, 1, pitch, 0.2f);

        double y[4] = {};
        double peak = 0.0;
        for (int n = 0; n < 48000; ++n)
        {
            double x = std::sin (2.0 * pi * pitch * n / rate);
            // Each pole's new output becomes the input of the next, so four poles run in series
            // within one sample.
            for (auto& pole : y)
                x = pole += lowpass.coefficient * (x - pole);
            // The first half second is left out so that the start-up transient does not count
            // towards the peak.
            if (n > 24000)
                peak = std::max (peak, std::abs (x * lowpass.gain));
        }
        EXPECT_NEAR (peak, 1.0, 0.01);

        // The cut-off never rises above 0.45 of the base rate.
        const auto capped = trackingLowpass (rate, 2, 500.0f, 1.0f);
        // The rate passed in is the oversampled one. With a factor of 2 the base rate is 24000 Hz,
        // so the cut-off stops at 0.45 * 24000 = 10800 Hz and the coefficient is about 0.757.
        EXPECT_FLOAT_EQ (capped.coefficient, float (1.0 - std::exp (-2.0 * pi * 0.45 * rate / 2.0 / rate)));
    }

    TEST (SignalPrimitives, LevelSlopeWeight)
    {
        struct Case
        {
            float level, slope, character, scale, expected;
        };
        // At character 0 the weight grows from 0 to 1 with the level. Character -0.5 at level 3
        // gives 1.5, halfway between that plain 1 and the 2 seen at -1. At character 1 the slope
        // counts, with 4 as the largest value here.
        const Case cases[] = {
            { 0.0f, 0.0f, 0.0f, 1.0f, 0.0f },  { 0.01f, 0.0f, 0.0f, 1.0f, 0.5f }, { 0.5f, 0.0f, 0.0f, 1.0f, 1.0f },
            { 1.0f, 0.0f, -1.0f, 1.0f, 2.0f }, { 0.0f, 0.0f, -1.0f, 1.0f, 0.0f }, { 3.0f, 0.0f, -0.5f, 1.0f, 1.5f },
            { 0.5f, 5.0f, 1.0f, 1.0f, 4.0f },  { 0.5f, 0.25f, 1.0f, 2.0f, 1.0f },
        };
        for (const auto& c : cases)
            EXPECT_FLOAT_EQ (levelSlopeWeight (c.level, c.slope, c.character, c.scale), c.expected)
                << c.level << " " << c.slope << " " << c.character;
    }

    TEST (SignalPrimitives, SeedStep)
    {
        EXPECT_EQ (nextSeed16 (0.0f), 13849.0f);
        // The step multiplies by 25173 and adds 13849, modulo 65536, so seed 1 gives 39022.
        EXPECT_EQ (nextSeed16 (1.0f), float ((25173 + 13849) % 65536));
        // The input is brought to a whole number from 0 to 65535 first: too large becomes 65535,
        // negative and NaN become 0, and a fraction is dropped.
        EXPECT_EQ (nextSeed16 (70000.0f), nextSeed16 (65535.0f));
        EXPECT_EQ (nextSeed16 (-5.0f), nextSeed16 (0.0f));
        EXPECT_EQ (nextSeed16 (2.9f), nextSeed16 (2.0f));
        EXPECT_EQ (nextSeed16 (std::numeric_limits<float>::quiet_NaN()), nextSeed16 (0.0f));

        // Every seed stays a whole number below 65536.
        float seed = 0.0f;
        // This recurrence visits all 65536 values before it repeats, so 70000 rounds cover every
        // seed.
        for (int n = 0; n < 70000; ++n)
        {
            seed = nextSeed16 (seed);
            ASSERT_EQ (seed, std::floor (seed));
            ASSERT_LT (seed, 65536.0f);
        }
    }

    TEST (SignalPrimitives, SyncedSeconds)
    {
        struct Case
        {
            float ms;
            int sync;
            float bpm, seconds;
        };
        // Sync 0 or below uses the milliseconds, as does a tempo of 1 bpm, while 15 gives 0. The
        // other rows are beat multiples: 3 is one beat, 5 is four, 14 is sixteen, 7 is three
        // quarters and 9 a sixth. At 120 bpm a beat lasts 0.5 s, so sync 7 gives 0.375 s.
        const Case cases[] = {
            { 250.0f, 0, 120.0f, 0.25f },     { 250.0f, 3, 120.0f, 0.5f },   { 250.0f, 3, 1.0f, 0.25f },
            { 250.0f, 15, 120.0f, 0.0f },     { 250.0f, -2, 120.0f, 0.25f }, { 10.0f, 5, 120.0f, 2.0f },
            { 10.0f, 9, 60.0f, 1.0f / 6.0f }, { 10.0f, 14, 120.0f, 8.0f },   { 10.0f, 7, 120.0f, 0.375f },
        };
        for (const auto& c : cases)
            EXPECT_FLOAT_EQ (syncedSeconds (c.ms, c.sync, c.bpm), c.seconds) << c.sync << " at " << c.bpm;
    }

    TEST (SignalPrimitives, WrapDegrees)
    {
        const float inf = std::numeric_limits<float>::infinity();
        struct Case
        {
            float in, out;
        };
        // 3.0e6 is 8333 full turns plus 120 degrees, and its negative gives 360 - 120 = 240.
        // Adding 360 to -1e-30 rounds to exactly 360 in a float, which must still come out as 0.
        const Case cases[] = {
            { -30.0f, 330.0f },  { 720.0f, 0.0f },  { 3.0e6f, 120.0f }, { inf, 0.0f },
            { -inf, 0.0f },      { 45.0f, 45.0f },  { 360.0f, 0.0f },   { -360.0f, 0.0f },
            { -3.0e6f, 240.0f }, { -1e-30f, 0.0f }, { -0.0f, 0.0f },    { 1e20f, std::fmod (1e20f, 360.0f) },
        };
        for (const auto& c : cases)
        {
            const float wrapped = wrapDegrees (c.in);
            EXPECT_FLOAT_EQ (wrapped, c.out) << c.in;
            // -0.0 compares equal to 0, so the sign bit needs a check of its own.
            EXPECT_FALSE (std::signbit (wrapped)) << c.in;
            EXPECT_LT (wrapped, 360.0f);
        }
        EXPECT_EQ (wrapDegrees (std::numeric_limits<float>::quiet_NaN()), 0.0f);
    }

    TEST (SignalPrimitives, BandpassDesignPeaksAtItsCentre)
    {
        // Run the filter with the designed coefficients and compare its gain at and around the centre.
        const auto gainAt = [] (double hz, const BandpassCoefficients& c)
        {
            double z1 = 0.0, z2 = 0.0, peak = 0.0;
            for (int n = 0; n < 96000; ++n)
            {
                // The 48000 here must match the rate given to the design calls below, or the
                // centre would move.
                const double u = std::sin (2.0 * pi * hz * n / 48000.0);
                const double w3 = u - z2;
                const double w1 = c.a1 * z1 + c.a2 * w3;
                const double w2 = z2 + c.a2 * z1 + c.a3 * w3;
                // z1 and z2 are the filter's memory. They are updated after w1 and w2 are
                // computed, because both outputs need the old values.
                z1 = 2.0 * w1 - z1;
                z2 = 2.0 * w2 - z2;
                if (n > 48000)
                    peak = std::max (peak, std::abs (w1 * c.gain));
            }
            return peak;
        };

        const auto c = designBandpassSvf (1000.0, 1.0, 48000.0);
        const double centre = gainAt (1000.0, c);
        // 500 and 2000 Hz lie an octave below and above the centre.
        EXPECT_GT (centre, gainAt (500.0, c));
        EXPECT_GT (centre, gainAt (2000.0, c));
        EXPECT_GT (gainAt (500.0, c), gainAt (200.0, c));

        // Beyond 0.45 of the rate the design stays at 0.45 of the rate.
        const auto high = designBandpassSvf (30000.0, 1.0, 48000.0);
        const auto capped = designBandpassSvf (0.45 * 48000.0, 1.0, 48000.0);
        // Both designs work from the same limited frequency, 21600 Hz, so the coefficients must be
        // identical and not merely close.
        EXPECT_EQ (high.a1, capped.a1);
        EXPECT_EQ (high.gain, capped.gain);
    }
} // namespace
} // namespace shaper
