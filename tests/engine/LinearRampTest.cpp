/*
 * Checks a per-sample linear ramp, from setting a target through stepping to landing on it. The
 * tests write the length directly or derive it from a sample rate, then call next() and read the
 * ramp's fields between calls. Together they fix three rules: the last step lands exactly on the
 * target, an unchanged target does not restart the ramp, and unusable lengths, rates or targets
 * cannot disturb it.
 */
#include "engine/LinearRamp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace shaper
{
namespace
{
    LinearRamp rampOfLength (int length, float start)
    {
        LinearRamp ramp;
        ramp.length = length;
        ramp.snap (start);
        return ramp;
    }

    // Takes the ramp by reference, so the caller's ramp has moved on by count samples afterwards.
    std::vector<float> take (LinearRamp& ramp, int count)
    {
        std::vector<float> values;
        for (int i = 0; i < count; ++i)
            values.push_back (ramp.next());
        return values;
    }

    TEST (LinearRamp, StepsEvenlyAndLandsOnTheTargetExactly)
    {
        auto ramp = rampOfLength (4, 0.0f);
        ramp.setTarget (1.0f);
        EXPECT_TRUE (ramp.isRamping());
        // The step is (1 - 0) / 4 = 0.25, and the two extra samples show that next() holds the
        // target once the ramp is over.
        EXPECT_EQ (take (ramp, 6), (std::vector<float>{ 0.25f, 0.5f, 0.75f, 1.0f, 1.0f, 1.0f }));
        EXPECT_FALSE (ramp.isRamping());

        // A target that rounding cannot reach by adding steps still ends exactly on it.
        auto odd = rampOfLength (3, 0.1f);
        odd.setTarget (0.7f);
        EXPECT_EQ (take (odd, 3).back(), 0.7f);
    }

    TEST (LinearRamp, TheSameTargetLeavesARunningRampAlone)
    {
        auto ramp = rampOfLength (4, 0.0f);
        ramp.setTarget (-1.0f);
        ramp.next();
        ramp.setTarget (-1.0f - 1.0e-8f); // within the float epsilon of the present target
        // One of four steps is done, at -0.25. A restart would spread the remaining -0.75 over
        // four new steps and give -0.4375 next instead of -0.5.
        EXPECT_EQ (ramp.remaining, 3);
        EXPECT_EQ (ramp.next(), -0.5f);

        struct Case
        {
            float a, b;
            bool same;
        };
        // A tolerance that scales with the values shrinks to nothing at zero, so the smallest
        // normal float serves as the limit there: half of it counts as the same target, twice it
        // does not.
        const float tiny = std::numeric_limits<float>::min();
        for (const auto& c : { Case{ 1.0f, 1.0f, true }, Case{ -2.0f, std::nextafter (-2.0f, 0.0f), true },
                               Case{ 0.0f, 0.5f * tiny, true }, Case{ 0.0f, 2.0f * tiny, false },
                               Case{ 1.0f, 1.001f, false }, Case{ -1.0f, 1.0f, false } })
            EXPECT_EQ (LinearRamp::sameTarget (c.a, c.b), c.same) << c.a << " vs " << c.b;
    }

    TEST (LinearRamp, LengthZeroJumpsAndNonFiniteTargetsAreIgnored)
    {
        auto ramp = rampOfLength (0, 0.25f);
        // With length 0 there is no step to divide the distance into, so the value has to jump at
        // once.
        ramp.setTarget (0.75f);
        EXPECT_FALSE (ramp.isRamping());
        EXPECT_EQ (ramp.current, 0.75f);
        EXPECT_EQ (ramp.next(), 0.75f);

        // Once NaN or infinity got into the current value, adding steps could not bring it back,
        // so both setTarget and snap must refuse it.
        for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
        {
            auto guarded = rampOfLength (8, 0.5f);
            guarded.setTarget (bad);
            guarded.snap (bad);
            EXPECT_EQ (guarded.next(), 0.5f);
            EXPECT_FALSE (guarded.isRamping());
        }
    }

    TEST (LinearRamp, ResetForARateGivesTwentyMillisecondsAndStopsAtTheTarget)
    {
        struct Case
        {
            double rate;
            int length;
        };
        // Twenty milliseconds is rate * 0.02, so 44100 gives 882 samples. A zero or negative rate
        // gives length 0, which means jumping.
        for (const auto& c : { Case{ 44100.0, 882 }, Case{ 48000.0, 960 }, Case{ 96000.0, 1920 }, Case{ 22050.0, 441 },
                               Case{ 0.0, 0 }, Case{ -1.0, 0 } })
        {
            auto ramp = rampOfLength (4, 0.0f);
            ramp.setTarget (1.0f);
            // One step in, the ramp stands at 0.25, so the reset is seen to finish the move and
            // not to freeze it halfway.
            ramp.next();
            ramp.resetForRate (c.rate);
            EXPECT_EQ (ramp.length, c.length) << c.rate;
            EXPECT_EQ (ramp.current, 1.0f);
            EXPECT_FALSE (ramp.isRamping());
        }
    }
} // namespace
} // namespace shaper
