/*
 * Checks how crossover frequencies are limited and how they glide to a new target. An update after
 * prepare sets the first values directly; later updates move only the target, and repeated glide
 * steps bring the current log frequency, the value in Hz and the filter cut-offs towards it.
 */
#include "processor/ColumnSplit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace shaper
{
namespace
{
    constexpr double rate = 48000.0;

    // The share of the remaining distance covered by one step with a 25 ms time constant. At 48
    // kHz, 32 samples last 0.667 ms, which gives about 0.026.
    float glideCoefficient (double internalRate)
    {
        return 1.0f - std::exp (-((float) ColumnSplit::glideInterval / (float) internalRate) / 0.025f);
    }

    TEST (ColumnSplitGlide, CrossoverTargetsKeepTheirLimits)
    {
        struct Case
        {
            int bands;
            float xover1, xover2;
            float first, second;
        };
        // At 48 kHz the expected values stay within 20 Hz and 21600 Hz, which is 0.45 of the rate.
        // With three bands the second is at least 1.1 times the first, but the upper limit wins:
        // 20000 Hz would ask for 22000 and gets 21600.
        const Case cases[] = {
            { 2, 5.0f, 0.0f, 20.0f, 20.0f },           { 3, 1000.0f, 500.0f, 1000.0f, 1100.0f },
            { 3, 1000.0f, 1099.0f, 1000.0f, 1100.0f }, { 3, 1000.0f, 5000.0f, 1000.0f, 5000.0f },
            { 2, 30000.0f, 0.0f, 21600.0f, 21600.0f }, { 3, 20000.0f, 100.0f, 20000.0f, 21600.0f },
        };
        for (const auto& c : cases)
        {
            const auto hz = ColumnSplit::crossoverTargetsHz (c.bands, c.xover1, c.xover2, rate);
            EXPECT_FLOAT_EQ (hz[0], c.first) << c.xover1;
            EXPECT_FLOAT_EQ (hz[1], c.second) << c.xover2;
        }
    }

    // Steps the glide every 32 samples until neither cut-off moves; returns the samples it took.
    int samplesToSettle (ColumnSplit& split, int bands, double internalRate)
    {
        const float coefficient = glideCoefficient (internalRate);
        // Gives up after two seconds of samples and returns -1, so a glide that never settles
        // fails the test instead of hanging it.
        for (int sample = 0; sample < (int) internalRate * 2; sample += ColumnSplit::glideInterval)
        {
            const auto before = split.currentLog;
            split.glideCrossovers (bands, coefficient);
            if (split.currentLog == before)
                return sample;
        }
        return -1;
    }

    TEST (ColumnSplitGlide, AnOctaveSettlesInAbout280Milliseconds)
    {
        ColumnSplit split;
        split.prepare (rate, 512);
        split.updateCrossovers (2, 1000.0f, 5000.0f, rate);
        EXPECT_FLOAT_EQ (split.crossoverHz[0], 1000.0f);

        split.updateCrossovers (2, 2000.0f, 5000.0f, rate);
        EXPECT_FLOAT_EQ (split.crossoverHz[0], 1000.0f);
        const int samples = samplesToSettle (split, 2, rate);
        // 25 ms x ln (ln 2 / 1e-5) is some 279 ms.
        EXPECT_NEAR (samples / rate, 0.025 * std::log (std::log (2.0) / 1.0e-5), 0.002);

        // The glide stops just short of the target, so the frequency is close to 2000 Hz but not
        // equal. A log distance of 1e-5 there is about 0.02 Hz, inside the 0.05 tolerance.
        EXPECT_LE (std::abs (split.targetLog[0] - split.currentLog[0]), ColumnSplit::glideSettledLog);
        EXPECT_NE (split.crossoverHz[0], 2000.0f);
        EXPECT_NEAR (split.crossoverHz[0], 2000.0f, 0.05f);
        EXPECT_FLOAT_EQ (split.splitLow.getCutoffFrequency(), split.crossoverHz[0]);
        EXPECT_FLOAT_EQ (split.allpassTop.getCutoffFrequency(), split.crossoverHz[0]);
    }

    TEST (ColumnSplitGlide, ThreeBandsGlideTheSecondCutoffOnItsOwnSections)
    {
        ColumnSplit split;
        split.prepare (rate, 512);
        split.updateCrossovers (3, 500.0f, 4000.0f, rate);
        const float topBefore = split.allpassTop.getCutoffFrequency();
        split.updateCrossovers (3, 500.0f, 8000.0f, rate);

        // One step is enough to tell moving from jumping: 0.026 of the octave takes 4000 Hz to
        // about 4074.
        split.glideCrossovers (3, glideCoefficient (rate));
        EXPECT_FLOAT_EQ (split.crossoverHz[0], 500.0f);
        EXPECT_GT (split.crossoverHz[1], 4000.0f);
        EXPECT_LT (split.crossoverHz[1], 8000.0f);
        EXPECT_FLOAT_EQ (split.splitHigh.getCutoffFrequency(), split.crossoverHz[1]);
        EXPECT_FLOAT_EQ (split.allpassLow.getCutoffFrequency(), split.crossoverHz[1]);
        EXPECT_EQ (split.allpassTop.getCutoffFrequency(), topBefore);
    }

    TEST (ColumnSplitGlide, OneBandDoesNotMove)
    {
        ColumnSplit split;
        split.prepare (rate, 512);
        split.updateCrossovers (2, 1000.0f, 5000.0f, rate);
        split.updateCrossovers (2, 3000.0f, 5000.0f, rate);
        // A target of 3000 Hz is pending, yet a step with one band must leave the cut-off at 1000.
        split.glideCrossovers (1, glideCoefficient (rate));
        EXPECT_FLOAT_EQ (split.crossoverHz[0], 1000.0f);
    }
} // namespace
} // namespace shaper
