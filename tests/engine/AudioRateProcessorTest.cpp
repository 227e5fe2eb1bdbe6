/*
 * Runs an AudioRateProcessor one sample at a time and checks both what process returns and the
 * state fields it leaves behind. Most tests take a processor from freshProcessor, build
 * coefficients for a rate and settings stamped with a revision, then feed a sine, a constant or
 * silence. The input goes in twice, as the plain sample and as the shaped one, because the
 * identity curve leaves it alone. State carries over from call to call, so the sample counts are
 * part of each test: ramps, period counters and the silence detector need those calls to get where
 * the checks expect them.
 */
#include "engine/AudioRateProcessor.h"

#include "AudioRateTestSupport.h"
#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace shaper
{
namespace
{
    using test::coefficientsAt;
    using test::freshProcessor;
    using test::IdentityCurve;

    constexpr double rate = 48000.0;
    constexpr double twoPi = 6.283185307179586;

    // The phase is 0 at n = 0 and the wave rises from there, so restarting n at 0 starts a new
    // rising half-wave. At 200 Hz and 48000 samples per second one period is 240 samples.
    float sine (double hz, int n, double sampleRate = rate, float amplitude = 0.5f)
    {
        return amplitude * (float) std::sin (twoPi * hz * n / sampleRate);
    }

    // Works on a copy and hands it back, so the caller's settings change only where the result is
    // assigned. Tests that change the settings of a running processor also pass a different
    // number, as from 1 to 2.
    AudioRateSettings withRevision (AudioRateSettings settings, std::uint32_t revision)
    {
        settings.revision = revision;
        return settings;
    }

    // The shaped sample is 0.7x + 0.01 and so differs from x; a processor that returned the plain
    // input, or recomputed the curve, would fail. The comparison is exact: with default settings
    // not even a rounding step may touch the sample.
    TEST (AudioRateProcessor, IdleAndSettledReturnsTheShapedSampleExactly)
    {
        auto p = freshProcessor();
        const auto c = coefficientsAt (rate, 1);
        const auto s = withRevision ({}, 3);
        for (int n = 0; n < 4000; ++n)
        {
            const float x = sine (440.0, n);
            const float y = 0.7f * x + 0.01f;
            ASSERT_EQ (p->process (s, c, x, y, IdentityCurve{}, true), y) << n;
        }
        EXPECT_EQ (p->fastRevision, 3u);
    }

    // The sub runs an octave below the input. 9600 samples hold 40 periods of 240 samples, time
    // enough for subFreq to leave its initial 55 Hz and reach 100.
    TEST (AudioRateProcessor, SubOfA200HzSineReads100Hz)
    {
        auto p = freshProcessor();
        const auto c = coefficientsAt (rate, 1);
        AudioRateSettings s;
        s.subDepth = 1.0f;
        s = withRevision (s, 1);
        for (int n = 0; n < 9600; ++n)
            p->process (s, c, sine (200.0, n), sine (200.0, n), IdentityCurve{}, true);
        EXPECT_NEAR (p->subFreq, 100.0f, 0.5f);
    }

    // One period at 10 Hz lasts 4800 samples. The period counter has to give up at
    // maxPeriodSamples + 1 rather than measure it, and the last good sub frequency has to survive
    // bit for bit.
    TEST (AudioRateProcessor, A10HzSineStopsCountingAndKeepsTheSubFrequency)
    {
        auto p = freshProcessor();
        const auto c = coefficientsAt (rate, 1);
        AudioRateSettings s;
        s.subDepth = 1.0f;
        s = withRevision (s, 1);
        int n = 0;
        for (; n < 9600; ++n)
            p->process (s, c, sine (200.0, n), sine (200.0, n), IdentityCurve{}, true);
        const float before = p->subFreq;
        ASSERT_NEAR (before, 100.0f, 0.5f);

        bool stopped = false;
        // Counting k from 0 joins the waves without a jump: the 9600 samples before are 40 whole
        // periods of 200 Hz, so both sines are at phase 0 here.
        for (int k = 0; k < 4 * 4800; ++k, ++n)
        {
            p->process (s, c, sine (10.0, k), sine (10.0, k), IdentityCurve{}, true);
            // Collected over the whole run, since one stop at any point is enough and the value of
            // counting after the last sample is left open.
            stopped |= p->counting == 0;
            ASSERT_LE (p->periodCount, c.maxPeriodSamples + 1);
        }
        EXPECT_TRUE (stopped);
        EXPECT_EQ (p->subFreq, before);
    }

    TEST (AudioRateProcessor, ANoteAfterSilenceStartsWithPositivePolarity)
    {
        auto p = freshProcessor();
        const auto c = coefficientsAt (rate, 1);
        AudioRateSettings s;
        s.subDepth = 1.0f;
        s = withRevision (s, 1);
        // Play until the square wave stands negative, so the restart has something to correct.
        int n = 0;
        // At least 9600 samples are played, then as many more as it takes for the polarity to turn
        // negative. The limit of 20000 ends the test if it never does.
        while (n < 9600 || p->polarity > 0.0f)
        {
            p->process (s, c, sine (200.0, n), sine (200.0, n), IdentityCurve{}, true);
            ASSERT_LT (++n, 20000);
        }
        // Half a second of zeros. By its end the processor has to report silence and have put
        // subFreq back to the 55 Hz that init gives it.
        for (int k = 0; k < 24000; ++k)
            p->process (s, c, 0.0f, 0.0f, IdentityCurve{}, true);
        EXPECT_EQ (p->silent, 1);
        EXPECT_EQ (p->subFreq, 55.0f);

        // The new note begins on a rising half-wave: the first sub half-wave must be positive.
        for (int k = 0; k < 40; ++k)
            p->process (s, c, sine (200.0, k), sine (200.0, k), IdentityCurve{}, true);
        // A pending flip is a sign change not yet carried out, so polarity is read as if it had
        // been. 40 samples lie well inside the first half-wave of 120, before the input crosses
        // zero again.
        const float effective = p->flipPending != 0 ? -p->polarity : p->polarity;
        EXPECT_EQ (effective, 1.0f);
    }

    // Adding noise before a curve that changes nothing must equal adding it after. Both processors
    // are built for channel 0 and share their seeds, so they draw the same noise. IdentityCurve
    // clamps at 1, which would break the equality; a sine of 0.3 leaves 0.7 of room for the noise.
    TEST (AudioRateProcessor, BreathPlacedBeforeAnIdentityCurveEqualsBreathAfterIt)
    {
        auto before = freshProcessor();
        auto after = freshProcessor();
        const auto c = coefficientsAt (rate, 1);
        AudioRateSettings s;
        s.breathAmount = 1.0f;
        AudioRateSettings placed = s;
        placed.breathPlace = 1.0f;
        s = withRevision (s, 1);
        placed = withRevision (placed, 1);
        float largestNoise = 0.0f;
        for (int n = 0; n < 4800; ++n)
        {
            const float x = sine (300.0, n, rate, 0.3f);
            const float a = after->process (s, c, x, x, IdentityCurve{}, true);
            const float b = before->process (placed, c, x, x, IdentityCurve{}, true);
            ASSERT_NEAR (a, b, 1e-6f) << n;
            largestNoise = std::max (largestNoise, std::abs (a - x));
        }
        // Without this the test would also pass if neither processor added any noise at all.
        EXPECT_GT (largestNoise, 1e-3f);
    }

    // The noise is made at the base rate whatever the oversampling. With factor 4 the counter
    // steps at n = 0, 4, 8 and so on, which makes 64 points in 256 calls.
    TEST (AudioRateProcessor, OversampledNoiseMakesAPointEveryFactorSamples)
    {
        for (const int factor : { 1, 2, 4, 8 })
        {
            auto p = freshProcessor();
            const auto c = coefficientsAt (rate * factor, factor);
            AudioRateSettings s;
            s.breathAmount = 1.0f;
            s = withRevision (s, 1);
            for (int n = 0; n < 64 * factor; ++n)
            {
                const auto counter = p->noiseCounter;
                p->process (s, c, 0.5f, 0.5f, IdentityCurve{}, true);
                ASSERT_EQ (p->noiseCounter - counter, n % factor == 0 ? 1u : 0u) << factor << " " << n;
            }
        }
    }

    // 20 ms at 48000 are 960 samples, so the depth grows by 1/960 per call and stands at 0.5 after
    // call 480.
    TEST (AudioRateProcessor, DepthMovesLinearlyOver20Milliseconds)
    {
        const auto c = coefficientsAt (rate, 1);
        const int twentyMs = (int) (0.02 * rate);
        AudioRateSettings on;
        on.subDepth = 1.0f;

        struct Case
        {
            const char* name;
            // False makes the settings with full depth the first the processor ever sees. Even
            // then the depth has to climb from 0 instead of starting at its target.
            bool settleAtZeroFirst;
        };
        for (const auto& testCase : { Case{ "switched on", true }, Case{ "right after init", false } })
        {
            auto p = freshProcessor();
            if (testCase.settleAtZeroFirst)
                for (int n = 0; n < 100; ++n)
                    p->process (withRevision ({}, 1), c, 0.1f, 0.1f, IdentityCurve{}, true);
            const auto s = withRevision (on, 2);
            for (int n = 1; n <= twentyMs + 1; ++n)
            {
                p->process (s, c, 0.1f, 0.1f, IdentityCurve{}, true);
                // Call 960 is left unchecked and call 961 follows it, which gives the summed
                // rounding errors of the steps room to end. After that the depth must be exactly
                // 1.
                if (n < twentyMs)
                {
                    ASSERT_NEAR (p->subDepth, (float) n / (float) twentyMs, 1e-4f) << testCase.name << " " << n;
                }
            }
            EXPECT_EQ (p->subDepth, 1.0f) << testCase.name;
        }
    }

    TEST (AudioRateProcessor, AFadingErodeKeepsItsLinePrimedUntilAmountAndTargetAreZero)
    {
        auto p = freshProcessor();
        const auto c = coefficientsAt (rate, 1);
        AudioRateSettings on;
        on.erodeAmount = 1.0f;
        for (int n = 0; n < 2000; ++n)
            p->process (withRevision (on, 1), c, sine (100.0, n), sine (100.0, n), IdentityCurve{}, true);
        ASSERT_EQ (p->delayPrimed, 1);

        const auto off = withRevision ({}, 2);
        int n = 0;
        // The line is checked before each call, while the amount is still above 0. The call that
        // brings the amount to 0 also has to clear delayPrimed and activeBits, as nothing runs
        // between it and the checks after the loop.
        while (p->erodeAmount > 0.0f)
        {
            ASSERT_EQ (p->delayPrimed, 1) << n;
            p->process (off, c, 0.2f, 0.2f, IdentityCurve{}, true);
            ASSERT_LT (++n, 2000);
        }
        EXPECT_EQ (p->delayPrimed, 0);
        EXPECT_EQ (p->activeBits, 0);
    }

    //==============================================================================================
    struct ErodeCase
    {
        const char* name;
        // Blend 0 is the sine alone and 1 the noise alone. Stereo 0 moves both channels alike, and
        // 1 lets them differ.
        float blend, stereo;
    };

    TEST (AudioRateErode, BlendZeroDrawsNoNoise)
    {
        for (const auto& e : { ErodeCase{ "sine only", 0.0f, 0.0f }, ErodeCase{ "noise", 1.0f, 0.0f } })
        {
            auto p = freshProcessor();
            const auto c = coefficientsAt (rate, 1);
            AudioRateSettings s;
            s.erodeAmount = 1.0f;
            s.erodeBlend = e.blend;
            for (int n = 0; n < 500; ++n)
                p->process (withRevision (s, 1), c, sine (100.0, n), sine (100.0, n), IdentityCurve{}, true);
            // The noise filter is initialised only once noise has passed through it, so the flag
            // tells whether any was drawn.
            EXPECT_EQ (p->erodeFilter.initialised, e.blend > 0.0f) << e.name;
        }
    }

    // The two processors differ in their first seed and in their channel sign. With stereo at 0
    // neither may reach the output, hence the exact 0; with stereo at 1 the difference must show.
    TEST (AudioRateErode, StereoZeroGivesEqualChannelsForEqualInputs)
    {
        for (const auto& e : { ErodeCase{ "stereo 0", 0.5f, 0.0f }, ErodeCase{ "stereo 1", 0.5f, 1.0f } })
        {
            auto left = freshProcessor (0);
            auto right = freshProcessor (1);
            const auto c = coefficientsAt (rate, 1);
            AudioRateSettings s;
            s.erodeAmount = 1.0f;
            s.erodeBlend = e.blend;
            s.erodeStereo = e.stereo;
            float largest = 0.0f;
            for (int n = 0; n < 4800; ++n)
            {
                const float x = sine (500.0, n);
                const float l = left->process (withRevision (s, 1), c, x, x, IdentityCurve{}, true);
                const float r = right->process (withRevision (s, 1), c, x, x, IdentityCurve{}, true);
                largest = std::max (largest, std::abs (l - r));
            }
            if (e.stereo == 0.0f)
                EXPECT_EQ (largest, 0.0f) << e.name;
            else
                EXPECT_GT (largest, 1e-4f) << e.name;
        }
    }

    // A moving delay over a constant signal reads the same value wherever it points. The check is
    // exact and holds from n = 0, so no read may meet the zeros of a line that has not been filled
    // yet.
    TEST (AudioRateErode, AConstantComesBackUnchanged)
    {
        for (const auto& e : { ErodeCase{ "sine", 0.0f, 0.0f }, ErodeCase{ "noise", 1.0f, 0.0f },
                               ErodeCase{ "half, wide", 0.5f, 1.0f } })
        {
            auto p = freshProcessor();
            const auto c = coefficientsAt (4 * rate, 4);
            AudioRateSettings s;
            s.erodeAmount = 1.0f;
            s.erodeBlend = e.blend;
            s.erodeStereo = e.stereo;
            for (int n = 0; n < 5000; ++n)
                ASSERT_EQ (p->process (withRevision (s, 1), c, 0.37f, 0.37f, IdentityCurve{}, true), 0.37f)
                    << e.name << " " << n;
        }
    }

    // Checks the range from the state as well as the output, since a read outside the line could
    // still return a finite number.
    TEST (AudioRateErode, MaximumDepthKeepsTheDelayWithinTheLine)
    {
        // At a huge rate the depth reaches its cap: the swing around the centre stays in 1..2045.
        for (const auto& e :
             { ErodeCase{ "noise", 1.0f, 0.0f }, ErodeCase{ "sine", 0.0f, 0.0f }, ErodeCase{ "blend", 0.5f, 0.5f } })
        {
            auto p = freshProcessor();
            const auto c = coefficientsAt (1.0e8, 1);
            // These fields are written directly because the test calls erode without process, so
            // nothing ramps them towards a target.
            p->erodeAmount = p->erodeBlend = 1.0f;
            p->erodeBlend = e.blend;
            p->erodeStereo = e.stereo;
            for (int n = 0; n < 3000; ++n)
            {
                const float out = p->erode (c, sine (1000.0, n, 1.0e8));
                ASSERT_TRUE (std::isfinite (out));
            }
            const auto& state = p->erodeState;
            // The largest swing in units of depth for the blend's two weights. With blendSin at 0
            // and blendCos at 1 it is 1, and the delay then moves one depth to either side of the
            // centre.
            const float peak = 2.1213202f * state.blendSin + state.blendCos;
            EXPECT_LE (state.centre + state.depth * peak, 2045.0f + 1e-3f) << e.name;
            EXPECT_GE (state.centre - state.depth * peak, 1.0f - 1e-3f) << e.name;
            // A depth near 0 would meet both limits without testing them.
            EXPECT_GT (state.depth, 100.0f) << e.name;
        }
    }

    TEST (AudioRateProcessor, InitRestoresTheInitialStateAndStoresTheSeeds)
    {
        auto p = freshProcessor();
        // A fresh processor already holds the initial values, so the fields are changed first;
        // silent becomes 0 because its initial value is 1. Otherwise an init that skipped them
        // would pass.
        p->subDepth = 0.4f;
        p->delayLine[7] = 0.3f;
        p->delayPrimed = 1;
        p->subFreq = 300.0f;
        p->silent = 0;
        p->settledRevision = 4;
        p->noiseCounter = 9;
        p->jitterFilter.initialised = true;
        p->init (11u, 22u, -1.0f);
        EXPECT_EQ (p->seed, 11u);
        EXPECT_EQ (p->seed2, 22u);
        EXPECT_EQ (p->channelSign, -1.0f);
        EXPECT_EQ (p->subDepth, 0.0f);
        EXPECT_EQ (p->subTone, 0.5f);
        EXPECT_EQ (p->delayLine[7], 0.0f);
        EXPECT_EQ (p->delayPrimed, 0);
        EXPECT_EQ (p->subFreq, 55.0f);
        EXPECT_EQ (p->silent, 1);
        EXPECT_EQ (p->settledRevision, AudioRateProcessor::noRevision);
        EXPECT_EQ (p->noiseCounter, 0u);
        EXPECT_FALSE (p->jitterFilter.initialised);
        EXPECT_FLOAT_EQ (p->jitterFreq, 10.965784f);
        EXPECT_FLOAT_EQ (p->erodeFreq, 9.965784f);
    }

    TEST (AudioRateProcessor, EveryAlgorithmRunsWithoutAllocating)
    {
        auto p = freshProcessor();
        const auto c = coefficientsAt (4 * rate, 4, 0.3f);
        AudioRateSettings s;
        // Sub, breath, jitter and erode all get an amount above 0, so no algorithm is skipped
        // while allocations are watched.
        s.subDepth = 0.8f;
        s.breathAmount = 0.5f;
        s.breathPlace = 0.5f;
        s.breathColor = 0.2f;
        s.breathTrack = 0.5f;
        s.jitterAmount = 0.7f;
        s.erodeAmount = 1.0f;
        s.erodeBlend = 0.5f;
        s.erodeStereo = 0.5f;
        s = withRevision (s, 5);
        float sum = 0.0f;
        {
            // The guard covers only the sample loop; the processor and its coefficients are made
            // before it. This loop passes false as the last argument of process, where the other
            // tests pass true.
            const test::ScopedAllocationGuard guard;
            for (int n = 0; n < 20000; ++n)
                sum += p->process (s, c, sine (200.0, n, 4 * rate), sine (200.0, n, 4 * rate), IdentityCurve{}, false);
        }
        EXPECT_TRUE (std::isfinite (sum));
    }
} // namespace
} // namespace shaper
