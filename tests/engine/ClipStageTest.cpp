/*
 * Runs a ClipStage on whole blocks through a small rig and compares its output with the knee
 * curve, its anti-aliased average or plain numbers. The rig holds the parameter atomics, whose
 * addresses the stage is bound to, so a test changes a setting by storing a value between blocks.
 * ClipStageState carries ramps, fades and the previous sample from one run to the next: runs on
 * one rig are consecutive blocks, and a new rig or a reset starts afresh. Allocation and idle
 * behaviour are tested alongside the sound.
 */
#include "engine/ClipStage.h"

#include "engine/KneeClip.h"
#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace shaper
{
namespace
{
    // The seven parameter values of one clip stage, at the layout's defaults.
    struct ClipParameters
    {
        // The level is in decibels and the knee in percent: 0 clips hard at the ceiling, while 100
        // starts to bend 6 dB below it.
        std::atomic<float> on{ 1.0f }, level{ 0.0f }, knee{ 0.0f }, detailOn{ 0.0f }, cutoff{ 1000.0f },
            amount{ -6.0f }, character{ 0.0f };

        ClipStageAddresses addresses (bool detailRestore)
        {
            // The stage keeps on reading through these pointers, so the parameters have to stay
            // where they are for as long as the stage is used.
            return { &on, &level, &knee, &detailOn, &cutoff, &amount, &character, detailRestore };
        }
    };

    // A prepared clip stage with stereo work buffers.
    struct ClipRig
    {
        explicit ClipRig (double rate = 48000.0, bool outputStage = false, int maxBlock = 4096)
            : left ((size_t) maxBlock)
            , right ((size_t) maxBlock)
            , detailLeft ((size_t) maxBlock)
            , detailRight ((size_t) maxBlock)
            , weights ((size_t) maxBlock)
        {
            // The stage is bound to its parameters before it is prepared, and the state is reset
            // for the same rate; the ramp and fade lengths depend on it.
            stage.bind (parameters.addresses (outputStage));
            stage.prepare (rate);
            state.reset (rate);
        }

        /** Runs one block of the given samples on both channels; returns the left output. */
        std::vector<float> run (const std::vector<float>& input, bool antiAliasing = false)
        {
            // The input has to fit into maxBlock samples, since the buffers do not grow.
            std::copy (input.begin(), input.end(), left.begin());
            std::copy (input.begin(), input.end(), right.begin());
            float* channels[] = { left.data(), right.data() };
            float* detail[] = { detailLeft.data(), detailRight.data() };
            detailWritten =
                stage.process (channels, detail, weights.data(), 2, (int) input.size(), state, antiAliasing);
            return { left.begin(), left.begin() + (long) input.size() };
        }

        // Declared ahead of the stage that points into it, so it is destroyed after the stage. The
        // atomics also keep the rig from being copied, which would leave the copy's stage bound to
        // the original.
        ClipParameters parameters;
        ClipStage stage;
        ClipStageState state;
        std::vector<float> left, right, detailLeft, detailRight, weights;
        bool detailWritten = false;
    };

    // Cycles are counted per sample, not per second: 0.013 gives a period of about 77 samples at
    // any rate.
    std::vector<float> sine (int length, float amplitude, float cycles = 0.013f)
    {
        std::vector<float> samples ((size_t) length);
        for (int i = 0; i < length; ++i)
            samples[(size_t) i] = amplitude * (float) std::sin (2.0 * M_PI * cycles * i);
        return samples;
    }

    TEST (ClipStage, KneeZeroClampsToTheCeilingExactly)
    {
        for (float ceilingDb : { 0.0f, -6.0f, -12.0f, -0.5f })
        {
            ClipRig rig;
            rig.parameters.level = ceilingDb;
            const float ceiling = std::pow (10.0f, ceilingDb / 20.0f);
            const auto input = sine (512, 1.7f);
            // The second block starts from the state the first one left, so the exact clamp has to
            // hold both at the start and in steady running.
            for (int block = 0; block < 2; ++block)
            {
                const auto output = rig.run (input);
                for (size_t i = 0; i < input.size(); ++i)
                    ASSERT_EQ (output[i], std::clamp (input[i], -ceiling, ceiling)) << ceilingDb << " dB, " << i;
            }
            EXPECT_EQ (rig.right[100], rig.left[100]);
        }
        EXPECT_NEAR (std::pow (10.0f, -6.0f / 20.0f), 0.501187f, 1.0e-6f);
    }

    TEST (ClipStage, FullKneeLeavesTheIdentitySixDecibelsBelowTheCeiling)
    {
        struct Case
        {
            float ceilingDb, input;
            bool unchanged;
        };
        // 10^-0.3 is 0.501187, the share of the ceiling up to which samples pass unchanged at full
        // knee. Under 0 dB 0.5011 is still below it and 0.504 is not. Under -6 dB the limit is
        // 0.501187 x 0.501187 = 0.25119, between 0.2511 and 0.2535.
        const float threshold = std::pow (10.0f, -0.3f);
        ClipRig rig;
        rig.parameters.knee = 100.0f;
        for (const auto& c : { Case{ 0.0f, 0.5f, true }, Case{ 0.0f, 0.5011f, true }, Case{ 0.0f, 0.504f, false },
                               Case{ 0.0f, 0.9f, false }, Case{ 0.0f, 8.0f, false }, Case{ -6.0f, 0.2511f, true },
                               Case{ -6.0f, 0.2535f, false }, Case{ -6.0f, -3.0f, false } })
        {
            rig.parameters.level = c.ceilingDb;
            // Starting over makes the block take the new ceiling at once. Without it the ceiling
            // would ramp from that of the case before, and the two samples would be judged against
            // the wrong one.
            rig.stage.prepare (48000.0);
            rig.state.reset (48000.0);
            const float ceiling = std::pow (10.0f, c.ceilingDb / 20.0f);
            const float y = rig.run ({ c.input, c.input })[1];
            EXPECT_NEAR (rig.state.kneeThreshold, 0.501187f, 1.0e-6f);
            if (c.unchanged)
            {
                EXPECT_EQ (y, c.input) << c.ceilingDb << " dB, " << c.input;
            }
            else
            {
                EXPECT_LT (std::abs (y), std::abs (c.input)) << c.ceilingDb << " dB, " << c.input;
                EXPECT_LT (std::abs (y), ceiling);
                EXPECT_GT (std::abs (y), threshold * ceiling);
                EXPECT_FLOAT_EQ (y, kneeClip (c.input, threshold, ceiling));
            }
        }
        // Far above the ceiling the curve has all but reached it.
        EXPECT_NEAR (kneeClip (20.0f, threshold, 1.0f), 1.0f, 1.0e-6f);
    }

    TEST (ClipStage, AntiAliasingOfAConstantIsTheKneeClipAndDelaysByHalfASample)
    {
        struct Case
        {
            float knee, input;
        };
        for (const auto& c : { Case{ 0.0f, 1.5f }, Case{ 0.0f, -0.25f }, Case{ 100.0f, 0.8f }, Case{ 50.0f, -2.0f },
                               Case{ 100.0f, 0.3f } })
        {
            ClipRig rig;
            rig.parameters.knee = c.knee;
            rig.parameters.level = -3.0f;
            // The average of the curve between two equal samples is the curve itself. This
            // includes the first output, so the stage has to take the first input as its own
            // predecessor and not 0.
            const auto output = rig.run (std::vector<float> (64, c.input), true);
            const float expected = kneeClip (c.input, rig.state.kneeThreshold, std::pow (10.0f, -3.0f / 20.0f));
            for (float y : output)
                ASSERT_NEAR (y, expected, 1.0e-6f) << c.knee << " %, " << c.input;
        }

        // Inside the knee the mean over each step is the midpoint: half a sample late.
        ClipRig rig;
        // The peak of 0.4 stays below the threshold of 0.5012, where the curve is the identity and
        // its mean between two samples is their midpoint.
        rig.parameters.knee = 100.0f;
        const auto input = sine (256, 0.4f);
        const auto output = rig.run (input, true);
        for (size_t i = 1; i < input.size(); ++i)
            ASSERT_NEAR (output[i], 0.5f * (input[i - 1] + input[i]), 1.0e-6f) << i;
    }

    TEST (ClipStage, TheKneeAverageShortcutGivesThePiecewiseMeanBitForBit)
    {
        // Pairs on both sides of the knee, on it, signed zeros, tiny and equal values: the
        // shortcut for pairs below the knee must not move a single bit.
        const float tiny = std::numeric_limits<float>::denorm_min();
        std::vector<float> values{ 0.0f,  -0.0f, tiny,        -tiny, 1.0e-30f, 0.25f,
                                   -0.3f, 0.5f,  0.99999994f, 1.0f,  -1.0f,    1.5f };
        // Adds each threshold with both signs, and the nearest floats below and above it, where a
        // wrong comparison would pick the wrong branch.
        for (const float threshold : { 1.0f, 0.5f, 0.70794576f, 0.25118864f })
        {
            values.push_back (threshold);
            values.push_back (-threshold);
            values.push_back (std::nextafter (threshold, 0.0f));
            values.push_back (std::nextafter (threshold, 2.0f));
        }
        for (int i = 0; i < 200; ++i)
            values.push_back (1.2f * std::sin (0.37f * (float) i));

        for (const float threshold : { 1.0f, 0.5f, 0.70794576f, 0.25118864f })
            for (const float x : values)
                for (const float previous : values)
                {
                    const float fast = kneeClipAverage (x, previous, threshold);
                    const float pieces = kneeClipAverageOfPieces (x, previous, threshold);
                    // The signs are compared separately because 0 and -0 count as equal in the
                    // check that follows.
                    ASSERT_EQ (std::signbit (fast), std::signbit (pieces)) << x << " after " << previous;
                    ASSERT_EQ (fast, pieces) << x << " after " << previous << ", threshold " << threshold;
                }
    }

    TEST (ClipStage, AntiAliasedSamplesAreTheScaledKneeAverageAtEveryCeiling)
    {
        // Steady ceilings (exactly 1 and below) and one that ramps in the second block, with
        // inputs past the knee and quiet ones whose whole block stays below it: every sample is
        // limit x kneeClipAverage (x / limit, previous / limit), bit for bit, in the narrow form
        // and, where the CPU has AVX2, the wide one.
        struct Case
        {
            // The ceilings of the first and the second block. When they differ, the second block
            // ramps from one to the other.
            float firstDb, secondDb, knee, amplitude;
        };
        for (const auto& c :
             { Case{ 0.0f, 0.0f, 0.0f, 1.6f }, Case{ 0.0f, 0.0f, 60.0f, 1.6f }, Case{ -3.0f, -3.0f, 30.0f, 1.6f },
               Case{ -7.5f, -7.5f, 0.0f, 1.6f }, Case{ 0.0f, -6.0f, 40.0f, 1.6f }, Case{ 0.0f, 0.0f, 40.0f, 0.3f },
               Case{ -3.0f, -3.0f, 30.0f, 0.25f }, Case{ -7.5f, -7.5f, 0.0f, 0.1f } })
            for (const bool wide : { false, true })
            {
                // The wide form can be forced only where the CPU supports it; elsewhere the narrow
                // one alone is checked.
                if (wide && !ClipStage::wideGroupsAvailable())
                    continue;
                ClipRig rig;
                rig.stage.wideGroups = wide;
                rig.parameters.knee = c.knee;
                const auto input = sine (301, c.amplitude, 0.031f);
                // The first sample is its own predecessor, as in the stage. The value is then
                // carried across the block border, so the second block begins with the last input
                // of the first.
                float previous = input[0];
                for (const float db : { c.firstDb, c.secondDb })
                {
                    rig.parameters.level = db;
                    // A second ramp that has to follow the ceiling inside the stage step by step.
                    // In the first block its start and target are the same, so it stands still; in
                    // the second it may move from firstDb to secondDb.
                    LinearRamp limits;
                    limits.resetForRate (48000.0);
                    limits.snap (std::pow (10.0f, c.firstDb / 20.0f));
                    limits.setTarget (std::pow (10.0f, db / 20.0f));
                    const auto output = rig.run (input, true);
                    for (size_t i = 0; i < input.size(); ++i)
                    {
                        const float limit = limits.next();
                        const float expected =
                            limit * kneeClipAverage (input[i] / limit, previous / limit, rig.state.kneeThreshold);
                        previous = input[i];
                        ASSERT_EQ (output[i], expected) << c.firstDb << " to " << db << " dB, knee " << c.knee << ", "
                                                        << i << (wide ? ", wide" : ", narrow");
                    }
                }
            }
    }

    TEST (ClipStage, SwitchingOffFadesOverTwentyMillisecondsThenGoesIdle)
    {
        struct Case
        {
            double rate;
            // 20 ms in samples, 882 at 44100 and 960 at 48000.
            int fadeLength;
        };
        for (const auto& c : { Case{ 44100.0, 441 * 2 }, Case{ 48000.0, 960 }, Case{ 96000.0, 1920 } })
        {
            ClipRig rig (c.rate);
            EXPECT_FALSE (rig.stage.isIdle (rig.state));
            const std::vector<float> loud (256, 2.0f);
            EXPECT_EQ (rig.run (loud)[0], 1.0f);

            rig.parameters.on = 0.0f;
            std::vector<float> output;
            // Blocks of 256 samples cut the fade into pieces, so its position has to survive from
            // block to block. At 48000 five blocks cover the 960 samples of the fade and the
            // stretch after it.
            while ((int) output.size() < c.fadeLength + 256)
            {
                const auto block = rig.run (loud);
                output.insert (output.end(), block.begin(), block.end());
            }
            for (int i = 0; i < c.fadeLength; ++i)
            {
                // The input is 2 and its clipped form 1, so a mix with this share of clipping
                // gives 2 - enable. Halfway through a fade of 960 samples, at i = 479, enable is
                // 0.5 and the output 1.5.
                const float enable = 1.0f - (float) (i + 1) / (float) c.fadeLength;
                ASSERT_NEAR (output[(size_t) i], 2.0f - enable, 1.0e-4f) << c.rate << ", " << i;
            }
            EXPECT_EQ (output[(size_t) c.fadeLength - 1], 2.0f);
            EXPECT_EQ (output.back(), 2.0f);

            // One more block finds nothing fading, leaves the audio alone and the stage idle.
            const auto after = rig.run (loud);
            EXPECT_EQ (after, loud);
            EXPECT_TRUE (rig.stage.isIdle (rig.state)) << c.rate;
            EXPECT_FALSE (rig.detailWritten);

            // Switching on from idle snaps the ceiling at once and fades the clip in.
            rig.parameters.on = 1.0f;
            EXPECT_FALSE (rig.stage.isIdle (rig.state));
            EXPECT_NEAR (rig.run (loud)[0], 2.0f - 1.0f / (float) c.fadeLength, 1.0e-4f);
        }
    }

    TEST (ClipStage, MetersHowFarTheBlockPeakExceedsTheCeiling)
    {
        struct Case
        {
            float ceilingDb, peak, overDb;
        };
        const float minus6 = std::pow (10.0f, -6.0f / 20.0f);
        // The reading is the block peak over the ceiling in decibels, held between 0 and 100. A
        // peak of 2 over a ceiling of 1 reads 6.02, a peak of 0.5 reads 0 instead of -6.02, and 1
        // over -120 dB stops at 100.
        for (const auto& c : { Case{ 0.0f, 1.0f, 0.0f }, Case{ -6.0f, minus6, 0.0f }, Case{ 0.0f, 0.5f, 0.0f },
                               Case{ 0.0f, 2.0f, 6.0206f }, Case{ -6.0f, 1.0f, 6.0f }, Case{ -120.0f, 1.0f, 100.0f } })
        {
            ClipRig rig;
            rig.parameters.level = c.ceilingDb;
            rig.stage.setMetering (true);
            // The peak is a negative sample between smaller positive ones, so it is found only if
            // the meter takes magnitudes.
            rig.run ({ 0.1f, -c.peak, 0.2f });
            EXPECT_NEAR (rig.stage.overCeilingDb(), c.overDb, 1.0e-3f) << c.ceilingDb << " dB, " << c.peak;
            EXPECT_TRUE (std::isfinite (rig.stage.overCeilingDb()));
        }
    }

    TEST (ClipStage, NonFiniteParameterValuesTakeTheirDefaults)
    {
        const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
        const auto input = sine (512, 1.5f);
        ClipRig reference;
        // Detail is switched on in both rigs; otherwise the bad cutoff, amount and character could
        // go unnoticed in the detail buffer.
        reference.parameters.detailOn = 1.0f;
        const auto expected = reference.run (input);

        for (float bad : { nan, inf, -inf })
        {
            ClipRig rig;
            rig.parameters.detailOn = 1.0f;
            rig.parameters.level = bad;
            rig.parameters.knee = bad;
            rig.parameters.cutoff = bad;
            rig.parameters.amount = bad;
            rig.parameters.character = bad;
            // The whole output is compared, so a bad value may not disturb even one sample, nor
            // stay behind in a ramp.
            EXPECT_EQ (rig.run (input), expected) << bad;
            EXPECT_EQ (rig.detailLeft[300], reference.detailLeft[300]);
            EXPECT_EQ (rig.stage.lowpassCoefficient(), reference.stage.lowpassCoefficient());
            EXPECT_EQ (rig.stage.characterTarget(), 0.0f);
        }
    }

    TEST (ClipStage, DetailCapturesWhatTheClipperRemovedAndTheOutputGateKeepsTheStageOn)
    {
        struct Case
        {
            bool outputStage;
            float on;
            bool written;
        };
        const auto input = sine (1024, 2.0f, 0.003f);
        // With detail on, the output stage writes detail and goes on clipping even when its own
        // switch is off. Any other stage that is off writes none and returns the input untouched.
        for (const auto& c : { Case{ true, 1.0f, true }, Case{ true, 0.0f, true }, Case{ false, 1.0f, true },
                               Case{ false, 0.0f, false } })
        {
            ClipRig rig (48000.0, c.outputStage);
            rig.parameters.on = c.on;
            rig.parameters.detailOn = 1.0f;
            rig.parameters.amount = 0.0f;
            const auto output = rig.run (input);
            EXPECT_EQ (rig.detailWritten, c.written) << c.outputStage << " " << c.on;
            if (!c.written)
            {
                EXPECT_EQ (output, input);
                continue;
            }

            float detailPeak = 0.0f;
            for (size_t i = 0; i < input.size(); ++i)
            {
                // The input peaks at 2, so this shows that the clipper is working, also in the
                // case where the output stage is switched off.
                ASSERT_LE (std::abs (output[i]), 1.0f);
                ASSERT_LE (std::abs (rig.detailLeft[i]), 1.0f);
                detailPeak = std::max (detailPeak, std::abs (rig.detailLeft[i]));
            }
            // The input exceeds the ceiling by up to 1, so a detail signal near 0 would mean that
            // the removed part was not captured.
            EXPECT_GT (detailPeak, 0.1f);
            EXPECT_GT (rig.weights[input.size() - 1], 0.0f); // the detail fade is under way
        }
    }

    TEST (ClipStage, LegacySmoothingAppliesAKneeChangeWithinOneSample)
    {
        ::setenv ("ZEMRA_DIAG_LEGACY_SMOOTHING", "1", 1);
        // The variable is read while the state is constructed. It is therefore set just around
        // this one object and removed before the next, which has to come out smoothed.
        ClipStageState legacy;
        ::unsetenv ("ZEMRA_DIAG_LEGACY_SMOOTHING");
        ClipStageState smoothed;
        EXPECT_TRUE (legacy.snap);
        EXPECT_FALSE (smoothed.snap);

        for (bool snap : { true, false })
        {
            ClipRig rig;
            rig.state.snap = snap;
            // With the knee at 0 a sample of 0.9 passes unchanged below the ceiling of 1. This
            // block settles the state there before the knee is opened.
            rig.run ({ 0.9f });
            rig.parameters.knee = 100.0f;
            // A block of a single sample: with snap the full knee applies to it at once, while the
            // smoothed threshold has moved only one step and leaves the output nearer to 0.9.
            const float y = rig.run ({ 0.9f })[0];
            const float knee = kneeClip (0.9f, std::pow (10.0f, -0.3f), 1.0f);
            if (snap)
                EXPECT_FLOAT_EQ (y, knee);
            else
                EXPECT_GT (y, knee + 0.01f);
        }
    }

    TEST (ClipStage, RendersWithoutAllocating)
    {
        ClipRig rig;
        const auto input = sine (512, 1.5f);
        // Copied before the guard starts, as these vectors allocate. The passes work on them in
        // place, so each one receives the output of the pass before.
        std::vector<float> left (input), right (input);
        float* channels[] = { left.data(), right.data() };
        float* detail[] = { rig.detailLeft.data(), rig.detailRight.data() };
        {
            test::ScopedAllocationGuard guard;
            for (int pass = 0; pass < 12; ++pass)
            {
                // The remainders by 3, 4, 5 and 2 keep the switches out of step, so knee, detail,
                // anti-aliasing and metering meet in changing combinations. Pass 9 alone switches
                // the stage off, and the passes after it switch it on again in the middle of its
                // fade.
                rig.parameters.knee = pass % 3 == 0 ? 0.0f : 60.0f;
                rig.parameters.detailOn = pass % 4 < 2 ? 1.0f : 0.0f;
                rig.parameters.on = pass == 9 ? 0.0f : 1.0f;
                rig.parameters.cutoff = 500.0f + 100.0f * (float) pass;
                rig.stage.setMetering (pass % 2 == 0);
                rig.stage.process (channels, detail, rig.weights.data(), 2, 512, rig.state, pass % 5 < 2);
                rig.stage.isIdle (rig.state);
            }
            // A change of rate has to do without allocating as well, so both calls stay inside the
            // guard's scope, and the count is read while it is still active.
            rig.stage.prepare (96000.0);
            rig.state.reset (96000.0);
            EXPECT_EQ (guard.count(), 0u);
        }
    }
} // namespace
} // namespace shaper
