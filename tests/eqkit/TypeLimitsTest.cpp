/*
 * Checks the Q and frequency ranges allowed for a filter type, and the vowel formants that one of
 * these ranges depends on. typeLimits gives the fixed row of a type, typeLimitsAt lowers its
 * frequency cap to suit the sample rate, and typeLimitsForBand first settles which type is in
 * effect and narrows the Q cap for the vowel type. The formant tests cover the layer below: two
 * controls give F1 and F2, a vowel table gives F3, and polynomial fits give the bandwidths.
 */
#include "eqkit/TypeLimits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace eqkit
{
namespace
{
    const double nan = std::numeric_limits<double>::quiet_NaN();

    void expectRowsEqual (const TypeLimits& a, const TypeLimits& b)
    {
        EXPECT_EQ (a.qMin, b.qMin);
        EXPECT_EQ (a.qMax, b.qMax);
        EXPECT_EQ (a.qDefault, b.qDefault);
        EXPECT_EQ (a.freqMin, b.freqMin);
        EXPECT_EQ (a.freqMax, b.freqMax);
        EXPECT_EQ (a.nyquistFactor, b.nyquistFactor);
        EXPECT_EQ (a.qCode, b.qCode);
        EXPECT_EQ (a.freqCode, b.freqCode);
    }

    // The two polynomials that formantBandwidth mixes are repeated here so that the expected
    // values do not come from the code under test. Around 500 Hz they nearly meet: lowFit gives
    // about 36.9 and highFit about 37.8.
    double lowFit (double f)
    {
        return 165.327516 - 0.673636734 * f + 0.00180874446 * f * f - 4.52201682e-6 * f * f * f +
               7.49514e-9 * f * f * f * f - 4.70219241e-12 * f * f * f * f * f;
    }

    double highFit (double f)
    {
        return 15.8146139 + 0.0810159009 * f - 9.79728215e-5 * f * f + 5.28725064e-8 * f * f * f -
               1.07099364e-11 * f * f * f * f + 7.91528509e-16 * f * f * f * f * f;
    }

    TEST (TypeLimits, NumbersWithoutAFilterShareTheLastRow)
    {
        const auto last = typeLimits (63);
        EXPECT_EQ (last.qCode, 3);
        EXPECT_EQ (last.freqCode, 2);
        EXPECT_EQ (last.freqMax, 0.0f);
        // Gaps within the numbering and numbers past 63 get the same row. Type 8 shares its qCode
        // but not its freqCode, so it has a row of its own.
        for (const std::uint32_t type : { 9u, 10u, 11u, 16u, 40u, 64u, 1000u })
        {
            SCOPED_TRACE (type);
            expectRowsEqual (typeLimits (type), last);
        }
        EXPECT_EQ (typeLimits (8).qCode, 3);
        EXPECT_EQ (typeLimits (8).freqCode, 0);
    }

    TEST (TypeLimits, FrequencyCapFollowsTheSampleRate)
    {
        struct Case
        {
            std::uint32_t type;
            double sampleRate;
            float freqMax;
        };
        // The cap is the smaller of the row's maximum and a share of the sample rate: type 0 at
        // 32000 gets 0.495 * 32000 = 15840, while at 44100 the share is 21829.5 and 20000 holds.
        // Rates of zero, below zero or NaN leave the row's maximum.
        for (const auto& c : { Case{ 14, 48000.0, 6000.0f }, Case{ 0, 44100.0, 20000.0f }, Case{ 0, 32000.0, 15840.0f },
                               Case{ 15, 8000.0, 1400.0f }, Case{ 12, 32000.0, 14400.0f }, Case{ 0, 0.0, 20000.0f },
                               Case{ 14, 0.0, 6000.0f }, Case{ 14, nan, 6000.0f }, Case{ 14, -1.0, 6000.0f },
                               Case{ 14, 1.0e300, 6000.0f }, Case{ 14, 8000.0, 1000.0f }, Case{ 20, 8000.0, 0.0f } })
        {
            SCOPED_TRACE (std::to_string (c.type) + " at " + std::to_string (c.sampleRate));
            const auto limits = typeLimitsAt (c.type, c.sampleRate);
            EXPECT_EQ (limits.freqMax, c.freqMax);
            EXPECT_EQ (limits.qMax, typeLimits (c.type).qMax);
        }
    }

    TEST (TypeLimits, BandLimitsFollowTheEffectiveType)
    {
        BandParams band;
        // At a blend of 0.6 the second type, 15, is the effective one; 0.4 and NaN further down
        // fall back to the band's own type 0.
        band.type = 0;
        band.blendtype = 15;
        band.blend = 0.6f;
        const auto vowel = typeLimitsForBand (band, 48000.0);
        EXPECT_EQ (vowel.qCode, 1);
        EXPECT_EQ (vowel.freqMax, 1400.0f);
        EXPECT_LT (vowel.qMax, typeLimits (15).qMax);
        EXPECT_GE (vowel.qMax, 0.25f * 0.707f);

        // The cap from the formant bandwidths at the band's settings, worked out here.
        const auto formants = vowelFormants (band.aux1, band.aux2, band.freq, 0.707, 48000.0, VowelOptions{});
        double ratio = 0.0;
        // The formant with the largest ratio decides. Its divisor is f / 40 but at least 10: 50 at
        // 2000 Hz, 10 at 300 Hz. The Q of 0.707 passed above gives a scale of 1, so the ratio is
        // turned back into a Q by that factor.
        for (const double f : formants.freqHz)
            ratio = std::max (ratio, formantBandwidth (f, 110.0, 25.0) / std::max (10.0, f / 40.0));
        EXPECT_FLOAT_EQ (vowel.qMax, (float) (std::clamp (ratio, 0.25, 8.0) * 0.707));

        band.blend = 0.4f;
        expectRowsEqual (typeLimitsForBand (band, 48000.0), typeLimitsAt (0, 48000.0));
        band.blend = std::numeric_limits<float>::quiet_NaN();
        expectRowsEqual (typeLimitsForBand (band, 48000.0), typeLimitsAt (0, 48000.0));

        band.type = 14;
        band.blend = 0.0f;
        expectRowsEqual (typeLimitsForBand (band, 48000.0), typeLimitsAt (14, 48000.0));
        // The two sides are handled differently: 900 gets the shared last row, but -4 is taken as
        // type 0. A plain cast to unsigned would send -4 to the last row instead.
        band.type = 900;
        expectRowsEqual (typeLimitsForBand (band, 48000.0), typeLimits (63));
        band.type = -4;
        expectRowsEqual (typeLimitsForBand (band, 48000.0), typeLimits (0));
    }

    TEST (VowelFormants, TripleSpansTheVowelSpace)
    {
        struct Case
        {
            double aux1, aux2;
            bool wide;
            double f1, f2;
        };
        // aux2 sets F1 and aux1 sets F2, as the last row shows: -3 is held at 0 and gives F2 =
        // 500, 7 is held at 1 and gives F1 = 900. NaN counts as 0.
        for (const auto& c :
             { Case{ 0, 0, true, 200, 500 }, Case{ 1, 1, true, 900, 2500 }, Case{ 0, 0, false, 320, 850 },
               Case{ 1, 1, false, 800, 2400 }, Case{ nan, nan, true, 200, 500 }, Case{ -3, 7, true, 900, 500 } })
        {
            SCOPED_TRACE (std::to_string (c.aux1) + ", " + std::to_string (c.aux2));
            VowelOptions options;
            options.wideSpace = c.wide;
            double f1 = 0, f2 = 0, f3 = 0;
            const double returned = formantTriple (c.aux1, c.aux2, options, f1, f2, f3);
            EXPECT_NEAR (f1, c.f1, 1.0e-9);
            EXPECT_NEAR (f2, c.f2, 1.0e-9);
            EXPECT_EQ (returned, f3);
            EXPECT_GT (f3, 2200.0);
            EXPECT_LT (f3, 3100.0);
        }
    }

    // At the formants of one table entry the weight of that entry dominates, so the third formant
    // comes out close to its own.
    TEST (VowelFormants, ThirdFormantLeansToTheNearestVowel)
    {
        EXPECT_EQ (largeVowelTableSize(), 83u);
        EXPECT_EQ (smallVowelTableSize(), 5u);

        VowelOptions small;
        small.largeTable = false;
        small.wideSpace = true;
        // 756.49 / 1308.93 Hz: aux2 and aux1 that put F1, F2 there in the wide space.
        const double aux2 = std::log (756.49 / 200.0) / std::log (900.0 / 200.0);
        const double aux1 = std::log (1308.93 / 500.0) / std::log (2500.0 / 500.0);
        double f1 = 0, f2 = 0, f3 = 0;
        formantTriple (aux1, aux2, small, f1, f2, f3);
        EXPECT_NEAR (f3, 2534.87, 2.0);

        VowelOptions large;
        large.wideWeighting = false;
        formantTriple (aux1, aux2, large, f1, f2, f3);
        EXPECT_NEAR (f3, 2535.0, 5.0); // entry 756/1309/2535 lies within a hertz
    }

    TEST (VowelFormants, BandwidthBlendsTheTwoFits)
    {
        // The third argument is half the width of the crossover around 500 Hz: with 25, 500 takes
        // half of each fit and 525 only the high one; with 0, 499 is low and 500 already high. The
        // second argument sets the factor in front, and the three values fit 1 + (x - 132) / 352:
        // 0.9375 at 110, 1 at 132 and 1.25 at 220.
        EXPECT_NEAR (formantBandwidth (500.0, 110.0, 25.0), 0.9375 * 0.5 * (lowFit (500.0) + highFit (500.0)), 1.0e-9);
        EXPECT_NEAR (formantBandwidth (500.0, 110.0, 0.0), 0.9375 * highFit (500.0), 1.0e-9);
        EXPECT_NEAR (formantBandwidth (300.0, 110.0, 25.0), 0.9375 * lowFit (300.0), 1.0e-9);
        EXPECT_NEAR (formantBandwidth (525.0, 110.0, 25.0), 0.9375 * highFit (525.0), 1.0e-9);
        EXPECT_NEAR (formantBandwidth (499.0, 132.0, 0.0), lowFit (499.0), 1.0e-9);
        EXPECT_NEAR (formantBandwidth (1000.0, 220.0, 25.0), 1.25 * highFit (1000.0), 1.0e-9);
    }

    TEST (VowelFormants, ScalesAndLimits)
    {
        const VowelOptions options;
        double f1 = 0, f2 = 0, f3 = 0;
        formantTriple (0.5, 0.5, options, f1, f2, f3);

        // The frequency setting scales the formants, but only between 0.35 and 2.8; 5000 and 0
        // land on the two ends.
        const auto high = vowelFormants (0.5, 0.5, 5000.0, 0.707, 48000.0, options);
        EXPECT_NEAR (high.freqHz[0], 2.8 * f1, 1.0e-9);
        const auto low = vowelFormants (0.5, 0.5, 0.0, 0.707, 48000.0, options);
        EXPECT_NEAR (low.freqHz[0], 0.35 * f1, 1.0e-9);
        EXPECT_NEAR (low.qScale, 1.0, 1.0e-12);

        // At a rate of 4000 the ceilings are 1800 Hz for a formant and 1600 Hz for a bandwidth,
        // and a Q of 100 runs into the scale limit of 8.
        const auto lowRate = vowelFormants (1.0, 1.0, 5000.0, 100.0, 4000.0, options);
        EXPECT_EQ (lowRate.sampleRate, 4000.0);
        EXPECT_EQ (lowRate.qScale, 8.0);
        for (size_t k = 0; k < 3; ++k)
        {
            EXPECT_LE (lowRate.freqHz[k], 0.45 * 4000.0);
            EXPECT_GE (lowRate.bandwidthHz[k], 10.0);
            EXPECT_LE (lowRate.bandwidthHz[k], 0.4 * 4000.0);
        }
        const auto tiny = vowelFormants (0.0, 0.0, 1.0, 1.0e-6, nan, options);
        EXPECT_EQ (tiny.sampleRate, 48000.0);
        EXPECT_EQ (tiny.qScale, 0.25);
        for (size_t k = 0; k < 3; ++k)
            EXPECT_GE (tiny.freqHz[k], 40.0);
        // The bandwidth is divided by the Q scale, so the lowest scale of 0.25 makes it four times
        // as wide.
        EXPECT_NEAR (tiny.bandwidthHz[0], formantBandwidth (tiny.freqHz[0], 110.0, 25.0) / 0.25, 1.0e-9);
    }
} // namespace
} // namespace eqkit
