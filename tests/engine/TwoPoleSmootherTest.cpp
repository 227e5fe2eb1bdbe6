/*
 * These tests run a TwoPoleSmoother from a snapped start to a target and check both the path and
 * the landing. Two cascaded poles move once per segment of 16 samples, and the output gain follows
 * them in straight lines between those points. When both poles are close enough to the target, the
 * segment ends on the exact gain given to setTarget and the smoother comes to rest. The block
 * version, advanceInto, must leave the same values and state as repeated calls to advance.
 */
#include "engine/TwoPoleSmoother.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace shaper
{
namespace
{
    // 10 ms smoothing at 48 kHz: 1 - exp (-16 / (T x rate / 2)).
    const float coefficient = 1.0f - std::exp (-16.0f / (0.01f * 48000.0f * 0.5f));

    TEST (TwoPoleSmoother, SixDecibelsLandExactlyInStraightSegments)
    {
        TwoPoleSmoother drive;
        drive.coefficient = coefficient;
        drive.snap (0.0f, 1.0f);
        // This is 10^(6/20). The caller passes the gain along with the decibels, so the landing
        // can be exact instead of a rounded conversion.
        const float exact = 1.9952623f;
        drive.setTarget (6.0f, exact);

        std::vector<float> gains;
        // The cap ends the loop if the smoother never settles, and the assertion after it then
        // reports the failure.
        while (drive.isMoving() && gains.size() < 100000)
        {
            drive.advance();
            gains.push_back (drive.current);
        }
        ASSERT_FALSE (drive.isMoving());
        EXPECT_EQ (gains.back(), exact);
        EXPECT_EQ (gains.size() % TwoPoleSmoother::segment, 0u);
        EXPECT_EQ (drive.firstPole, 6.0f);
        EXPECT_EQ (drive.secondPole, 6.0f);

        // Within each 16-sample segment the gain moves by equal steps, rising throughout.
        for (size_t start = 0; start + TwoPoleSmoother::segment <= gains.size(); start += TwoPoleSmoother::segment)
        {
            // The first segment starts from the snapped gain, which is not in the vector.
            const float before = start == 0 ? 1.0f : gains[start - 1];
            const float step = gains[start] - before;
            EXPECT_GE (step, 0.0f);
            // The last sample of a segment is left out of the comparison; in the final segment it
            // is the one that lands on the exact gain.
            for (size_t k = start + 1; k + 1 < start + TwoPoleSmoother::segment; ++k)
                EXPECT_NEAR (gains[k] - gains[k - 1], step, 1.0e-6f) << k;
        }

        // It stopped with the first segment whose poles were within 0.001 dB.
        TwoPoleSmoother replay;
        replay.coefficient = coefficient;
        replay.snap (0.0f, 1.0f);
        replay.setTarget (6.0f, exact);
        int segments = 0;
        float first = 0.0f, second = 0.0f;
        // The recursion is repeated by hand: the second pole follows the first one's new value,
        // not its old one. The first pass gives about 0.387 dB and 0.025 dB. Counting the passes
        // until both are within tolerance predicts the number of segments.
        do
        {
            first += (6.0f - first) * coefficient;
            second += (first - second) * coefficient;
            ++segments;
        } while (!(std::abs (6.0f - first) <= 0.001f && std::abs (6.0f - second) <= 0.001f));
        EXPECT_EQ ((int) gains.size(), segments * TwoPoleSmoother::segment);
    }

    TEST (TwoPoleSmoother, PlainValuesUseTheirOwnTolerance)
    {
        TwoPoleSmoother overSlope;
        // Without decibels the poles hold the value itself, so the target and its exact output are
        // the same number.
        overSlope.decibels = false;
        overSlope.coefficient = coefficient;
        overSlope.snap (0.0f, 0.0f);
        overSlope.setTarget (1.0f, 1.0f);
        int samples = 0;
        float previous = 0.0f;
        while (overSlope.isMoving())
        {
            overSlope.advance();
            EXPECT_GE (overSlope.current, previous - 1.0e-6f);
            previous = overSlope.current;
            ++samples;
        }
        EXPECT_EQ (overSlope.current, 1.0f);
        // More than 16 samples shows that the move took more than one segment and did not simply
        // jump.
        EXPECT_GT (samples, 16);
    }

    TEST (TwoPoleSmoother, AdvancingIntoValuesGivesTheStepsOfAdvance)
    {
        // Runs of every length from every start: some begin or end inside a segment, some cross
        // the segment that lands on the exact gain, some start at rest. The same values and the
        // same smoother afterwards, bit for bit, as stepping one sample at a time.
        struct Case
        {
            const char* name;
            float fromDb, toDb, scale;
            bool nearLanding; // the runs start up to a segment or two before the exact gain
        };
        const Case cases[]{
            { "rising", 0.0f, 6.0f, 1.0f, false },
            { "falling, scaled", 3.0f, -9.0f, 0.75f, false },
            { "landing", 0.0f, 2.0f, 1.0f, true },
            { "at rest", -3.0f, -3.0f, 0.5f, false },
        };
        // Starts run from 0 to 30 in fives. As 5 and 16 share no factor, the seven starts fall at
        // seven different places within a segment.
        for (const auto& c : cases)
            for (const int length : { 1, 7, 16, 33, 256 })
                for (int start = 0; start < 2 * TwoPoleSmoother::segment; start += 5)
                {
                    SCOPED_TRACE (testing::Message() << c.name << ", " << length << " from " << start);
                    TwoPoleSmoother stepped;
                    stepped.coefficient = coefficient;
                    stepped.snap (c.fromDb, std::pow (10.0f, c.fromDb / 20.0f));
                    stepped.setTarget (c.toDb, std::pow (10.0f, c.toDb / 20.0f));
                    int skipped = 0;
                    if (c.nearLanding)
                    {
                        // A copy is run to its end to learn how long the whole move takes, which
                        // leaves the stepped smoother untouched. Going back two segments and then
                        // adding the start puts the beginning of the run 32 to 2 samples before
                        // the landing, so the longer runs cross it and continue at rest.
                        TwoPoleSmoother probe = stepped;
                        for (; probe.isMoving(); ++skipped)
                            probe.advance();
                        skipped -= 2 * TwoPoleSmoother::segment;
                        ASSERT_GT (skipped, 0);
                    }
                    for (int k = 0; k < skipped + start; ++k)
                        stepped.advance();
                    // Copied only now, so both smoothers enter the compared stretch in the same
                    // state.
                    TwoPoleSmoother run = stepped;

                    std::vector<float> expected, values ((size_t) length);
                    for (int k = 0; k < length; ++k)
                    {
                        stepped.advance();
                        expected.push_back (c.scale * stepped.current);
                    }
                    run.advanceInto (values.data(), length, c.scale);
                    for (int k = 0; k < length; ++k)
                        ASSERT_EQ (values[(size_t) k], expected[(size_t) k]) << k;
                    // Equal output is not enough: a run that ends inside a segment must also leave
                    // the step and the remaining count right for whatever call comes next.
                    EXPECT_EQ (run.current, stepped.current);
                    EXPECT_EQ (run.step, stepped.step);
                    EXPECT_EQ (run.remaining, stepped.remaining);
                    EXPECT_EQ (run.firstPole, stepped.firstPole);
                    EXPECT_EQ (run.secondPole, stepped.secondPole);
                    EXPECT_EQ (run.isMoving(), stepped.isMoving());
                    EXPECT_EQ (run.converged, stepped.converged);
                }
    }

    TEST (TwoPoleSmoother, NothingMovesAtRest)
    {
        TwoPoleSmoother drive;
        drive.coefficient = coefficient;
        drive.snap (-3.0f, 0.70794576f);
        // The target equals the held value, so no segment may start, and advance must return the
        // gain without any rounding.
        drive.setTarget (-3.0f, 0.70794576f);
        drive.advance();
        EXPECT_FALSE (drive.isMoving());
        EXPECT_EQ (drive.current, 0.70794576f);
    }
} // namespace
} // namespace shaper
