/*
 * These tests drive a StereoGlide through retarget, advance and passBlock and read its public
 * fields after each stage. A retarget either jumps or starts a linear glide, advance moves the
 * value by one sample, and passBlock tells the glide how much time has gone by, from which the
 * next retarget measures the spacing between steps. The angle rules wrap around a circle of 8,
 * while the separation rules are used here for plain values.
 */
#include "engine/StereoGlide.h"

#include <gtest/gtest.h>

#include <cmath>

namespace shaper
{
namespace
{
    constexpr int tenMs = 480, hundredMs = 4800; // at 48 kHz

    TEST (StereoGlide, WithoutGlidingTheValueJumps)
    {
        StereoGlide glide;
        glide.retarget (3.0f, false, tenMs, hundredMs, StereoGlide::angleRules);
        EXPECT_EQ (glide.current, 3.0f);
        EXPECT_EQ (glide.target, 3.0f);
        EXPECT_FALSE (glide.isGliding());
        // One past the pause limit means no recent step exists, so the next retarget has no
        // spacing to measure.
        EXPECT_EQ (glide.idle, hundredMs + 1);
    }

    TEST (StereoGlide, AnglesGlideTheShortWayAroundEight)
    {
        struct Case
        {
            float from, to, travel;
        };
        // From 7.9 to 0.1 the plain difference is -7.8, and adding a full turn of 8 gives the
        // shorter 0.2.
        for (const auto& c : { Case{ 7.9f, 0.1f, 0.2f }, Case{ 3.9f, -3.9f, 0.2f }, Case{ 0.1f, 7.9f, -0.2f } })
        {
            StereoGlide glide;
            glide.retarget (c.from, false, tenMs, hundredMs, StereoGlide::angleRules);
            glide.retarget (c.to, true, tenMs, hundredMs, StereoGlide::angleRules);
            ASSERT_EQ (glide.remaining, tenMs);
            EXPECT_NEAR (glide.step * (float) tenMs, c.travel, 1.0e-5f) << c.from << " -> " << c.to;
            for (int n = 0; n < tenMs / 2; ++n)
                glide.advance();
            EXPECT_NEAR (glide.current, c.from + 0.5f * c.travel, 1.0e-4f);
            // Only 240 samples are left here, so the other 240 calls check that advance does
            // nothing at rest.
            for (int n = 0; n < tenMs; ++n)
                glide.advance();
            EXPECT_EQ (glide.current, c.to);
            EXPECT_FALSE (glide.isGliding());
        }
    }

    TEST (StereoGlide, SmallRegularStepsStretchTheGlideOverTheirSpacing)
    {
        constexpr int spacing = 960; // 20 ms
        StereoGlide glide;
        glide.retarget (0.5f, false, tenMs, hundredMs, StereoGlide::separationRules);
        glide.retarget (0.51f, true, tenMs, hundredMs, StereoGlide::separationRules);
        EXPECT_EQ (glide.remaining, tenMs) << "the first step has no spacing yet";
        for (int step = 2; step <= 6; ++step)
        {
            for (int n = 0; n < spacing; ++n)
                glide.advance();
            // The interval comes out as exactly 960, so it counts the samples reported here and
            // not the advance calls.
            glide.passBlock (spacing, hundredMs);
            glide.retarget (0.5f + 0.01f * (float) step, true, tenMs, hundredMs, StereoGlide::separationRules);
            // At least 1200 samples of glide against steps 960 apart, so the value is still moving
            // when the next step arrives.
            EXPECT_GE (glide.remaining, (int) (1.25f * spacing)) << step;
            EXPECT_FLOAT_EQ (glide.interval, (float) spacing);
        }

        // A pause past 100 ms, or a jump of 0.25, drops the estimate.
        glide.passBlock (hundredMs + 10, hundredMs);
        // The move from 0.56 to 0.6 is small, so only the pause of 4810 samples can drop the
        // estimate.
        glide.retarget (0.6f, true, tenMs, hundredMs, StereoGlide::separationRules);
        EXPECT_EQ (glide.interval, 0.0f);
        EXPECT_EQ (glide.remaining, tenMs);
        glide.passBlock (spacing, hundredMs);
        // Here the spacing is within the limit, and the jump of 0.3 alone drops it.
        glide.retarget (0.9f, true, tenMs, hundredMs, StereoGlide::separationRules);
        EXPECT_EQ (glide.interval, 0.0f);
    }

    TEST (StereoGlide, ARepeatedTargetLetsTheGlideRunOn)
    {
        StereoGlide glide;
        glide.retarget (0.0f, false, tenMs, hundredMs, StereoGlide::angleRules);
        glide.retarget (1.0f, true, tenMs, hundredMs, StereoGlide::angleRules);
        glide.advance();
        const int left = glide.remaining;
        // Restarting would put the count back to 480 and delay the arrival each time a host
        // repeats a value.
        glide.retarget (1.0f, true, tenMs, hundredMs, StereoGlide::angleRules);
        EXPECT_EQ (glide.remaining, left);
    }
} // namespace
} // namespace shaper
