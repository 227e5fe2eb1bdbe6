/*
 * Checks the block-level helpers with small buffers and hand-worked numbers: peak reading, the DC
 * blocker with and without a fade, the gain ramp and the restoring of detail. The functions work
 * in place on arrays of channel pointers. Filter memory and fade position belong to the caller,
 * who passes them back in for the next stretch of samples, and several tests split or compare runs
 * on that basis.
 */
#include "engine/BlockFrame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace shaper
{
namespace
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();

    TEST (BlockFrame, PeaksSkipNaNAndMonoReportsBothSides)
    {
        std::vector<float> left{ 0.1f, -0.6f, nan, 0.2f }, right{ nan, 0.3f, -0.05f, 0.0f };
        const float* stereo[] = { left.data(), right.data() };
        float l = 0.0f, r = 0.0f;
        // NaN samples count as absent, so the left peak is the magnitude of -0.6 and the right one
        // 0.3. With one channel, as further down, the left peak is reported on both sides.
        channelPeaks (stereo, 2, 4, l, r);
        EXPECT_EQ (l, 0.6f);
        EXPECT_EQ (r, 0.3f);
        EXPECT_EQ (blockPeak (stereo, 2, 4), 0.6f);

        l = r = 0.0f;
        channelPeaks (stereo, 1, 4, l, r);
        EXPECT_EQ (l, 0.6f);
        EXPECT_EQ (r, 0.6f);

        std::vector<float> onlyNan (8, nan);
        const float* silent[] = { onlyNan.data() };
        // Nothing but NaN, or no channels at all, gives a peak of 0 and not NaN.
        EXPECT_EQ (blockPeak (silent, 1, 8), 0.0f);
        EXPECT_EQ (blockPeak (silent, 0, 8), 0.0f);
    }

    TEST (BlockFrame, PoleGivesThreeHertzAtTheRateItRunsAt)
    {
        // The pole is 1 - 2 pi x 3 / rate. At 48000 that is 1 - 0.0003927, and at four times the
        // rate a quarter of the distance from 1. A rate of 0 or NaN gives 1 instead of a division
        // by it.
        EXPECT_EQ (dcBlockerPole (48000.0), 1.0f - (float) (6.0 * M_PI / 48000.0));
        EXPECT_NEAR (dcBlockerPole (48000.0), 0.9996073f, 1.0e-7f);
        EXPECT_NEAR (dcBlockerPole (4 * 48000.0), 0.9999018f, 1.0e-7f);
        EXPECT_EQ (dcBlockerPole (0.0), 1.0f);
        EXPECT_EQ (dcBlockerPole (std::numeric_limits<double>::quiet_NaN()), 1.0f);
    }

    // A step of DC into a cleared blocker decays as R^n: after 50 ms the same share is left at any
    // rate, since the pole follows the rate.
    TEST (BlockFrame, AnOffsetDecaysWithOneCornerAtEveryRate)
    {
        for (const double rate : { 48000.0, 192000.0 })
        {
            const int samples = (int) (0.05 * rate);
            std::vector<float> block ((size_t) samples, 0.2f);
            float* channels[] = { block.data() };
            // With cleared history the first output equals the first input, 0.2. After 50 ms, 2400
            // or 9600 samples, about exp (-0.942) = 0.39 of it is left.
            DcBlockerChannel entry{ dcBlockerPole (rate), 0.0f, 0.0f };
            dcBlock (channels, 1, samples, &entry);
            EXPECT_FLOAT_EQ (block[0], 0.2f);
            EXPECT_NEAR (block.back() / 0.2f, std::exp (-6.0 * M_PI * 0.05), 2.0e-3) << rate;
        }
    }

    TEST (BlockFrame, UnrolledAndFadedBlockersAgreeAtFullMix)
    {
        // An odd length leaves samples over for an unrolled loop of any even width, so its tail is
        // compared too. Both blockers start from the same history, which is not zero.
        std::vector<float> a (37), b (37);
        for (size_t i = 0; i < a.size(); ++i)
            a[i] = b[i] = 0.3f + 0.5f * std::sin (0.2f * (float) i);
        float* pa[] = { a.data() };
        float* pb[] = { b.data() };
        DcBlockerChannel ea{ 0.999f, 0.1f, 0.05f }, eb = ea;
        dcBlock (pa, 1, 37, &ea);
        EXPECT_EQ (dcBlockWithFade (pb, 1, 37, &eb, 1.0f, 1.0f, 0.01f), 1.0f);
        EXPECT_EQ (a, b);
        EXPECT_EQ (ea.y1, eb.y1);
    }

    TEST (BlockFrame, SwitchingOffFadesOutOverTwentyMilliseconds)
    {
        for (const double rate : { 48000.0, 192000.0 })
        {
            const int fadeSamples = (int) (0.02 * rate);
            const float step = (float) (1.0 / (0.02 * rate));
            std::vector<float> left ((size_t) fadeSamples + 4, 0.2f), right = left;
            float* channels[] = { left.data(), right.data() };
            DcBlockerChannel entries[2] = { { dcBlockerPole (rate), 0.0f, 0.0f },
                                            { dcBlockerPole (rate), 0.0f, 0.0f } };

            // Stops one sample short of the end: at 48000 the step is 1/960, so after 959 samples
            // about one step of the mix is left. The next call, for a single sample, has to land
            // on exactly 0.
            const float before = dcBlockWithFade (channels, 2, fadeSamples - 1, entries, 1.0f, 0.0f, step);
            EXPECT_GT (before, 0.0f) << rate;
            float* rest[] = { left.data() + fadeSamples - 1, right.data() + fadeSamples - 1 };
            EXPECT_EQ (dcBlockWithFade (rest, 2, 1, entries, before, 0.0f, step), 0.0f) << rate;
            // Once the mix is 0 the samples pass dry, and both channels followed one ramp.
            EXPECT_EQ (left.back(), 0.2f);
            EXPECT_EQ (left, right);

            // Switched back on halfway, the mix climbs from where it was with the same step.
            std::vector<float> again (10, 0.0f);
            float* one[] = { again.data() };
            // Ten samples at 48000 take the mix from 0.5 to 0.5 + 10/960, about 0.5104.
            EXPECT_FLOAT_EQ (dcBlockWithFade (one, 1, 10, entries, 0.5f, 1.0f, step), 0.5f + 10.0f * step);
        }
    }

    TEST (BlockFrame, UnityGainLeavesTheBlockBitIdentical)
    {
        std::vector<float> block{ nan, 1.0e-41f, -0.0f, 0.7f }, copy = block;
        float* channels[] = { block.data() };
        LinearRamp ramp;
        // Set before any target, because the step is the distance to the target divided by this
        // length.
        ramp.length = 100;
        ramp.snap (1.0f);
        applyGainRamp (channels, 1, 4, ramp);
        // Compared as bytes, since NaN never equals itself and -0 equals 0. Even a multiplication
        // by 1 could change the tiny value where denormals are flushed.
        EXPECT_EQ (std::memcmp (block.data(), copy.data(), sizeof (float) * block.size()), 0);

        ramp.setTarget (0.5f);
        applyGainRamp (channels, 1, 4, ramp);
        // The ramp from 1 to 0.5 over 100 samples moves by 0.005, and it steps before each sample.
        // The fourth sample therefore gets 0.98, and 96 steps remain.
        EXPECT_EQ (block[3], 0.7f * (1.0f - 4.0f * 0.005f));
        EXPECT_EQ (ramp.remaining, 96);
    }

    TEST (BlockFrame, DetailRestorationCases)
    {
        struct Case
        {
            float y, detail, character, weight, expected;
        };
        // The result is y x (1 - weight x share). At character 0 the share is the magnitude of the
        // detail, limited to 1; at character 1 the detail counts only where its sign matches that
        // of y. The third case gives 0.8 x (1 - 0.5 x 0.5) = 0.6.
        const Case cases[] = {
            { 0.8f, -0.5f, 1.0f, 1.0f, 0.8f },         // detail pointing away at full character
            { 0.8f, -0.5f, 0.0f, 1.0f, 0.4f },         // character 0 takes the magnitude
            { 0.8f, -0.5f, 0.0f, 0.5f, 0.8f * 0.75f }, // weighted
            { 0.8f, 0.5f, 1.0f, 1.0f, 0.4f },          // pointing its way
            { -0.8f, -0.5f, 1.0f, 1.0f, -0.4f },       // negative sample, negative detail
            { 0.8f, 3.0f, 0.5f, 1.0f, 0.0f },          // detail clamped to 1
            { 0.8f, 0.5f, 1.0f, 0.0f, 0.8f },          // no weight
        };
        for (const auto& c : cases)
            EXPECT_FLOAT_EQ (restoreDetail (c.y, c.detail, c.character, c.weight), c.expected)
                << c.y << " " << c.detail << " " << c.character;
        EXPECT_TRUE (std::isnan (restoreDetail (nan, 0.5f, 1.0f, 1.0f)));
    }
} // namespace
} // namespace shaper
