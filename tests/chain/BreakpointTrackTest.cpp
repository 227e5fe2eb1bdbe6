#include "chain/BreakpointTrack.h"

#include <gtest/gtest.h>

namespace shaper
{
namespace
{
    TEST (BreakpointTrack, PushesKeepTwoMillisecondsApart)
    {
        BreakpointTrack track (0.0, 0.0f);
        track.push (1.000, 0.5f);
        track.push (1.001, 0.7f);
        ASSERT_EQ (track.queued, 2);
        EXPECT_DOUBLE_EQ (track.queue[0].time, 1.000);
        EXPECT_DOUBLE_EQ (track.queue[1].time, 1.000 + 0.002);

        // The first breakpoint keeps its distance from the end of the current segment too.
        BreakpointTrack late (5.0, 0.0f);
        late.push (4.0, 1.0f);
        EXPECT_DOUBLE_EQ (late.queue[0].time, 5.002);
    }

    TEST (BreakpointTrack, ASeventeenthPushDropsTheOldest)
    {
        BreakpointTrack track (0.0, 0.0f);
        for (int i = 0; i < 17; ++i)
            track.push (0.01 * (i + 1), float (i));

        ASSERT_EQ (track.queued, BreakpointTrack::queueCapacity);
        EXPECT_FLOAT_EQ (track.queue[0].value, 1.0f);
        EXPECT_FLOAT_EQ (track.queue[15].value, 16.0f);
    }

    TEST (BreakpointTrack, PlaysAMonotoneSegmentFromAFlatStart)
    {
        BreakpointTrack track (0.0, 0.0f);
        track.push (0.1, 1.0f);

        EXPECT_FLOAT_EQ (track.valueAt (0.05, 0.05 - 0.004), 0.375f);
        EXPECT_DOUBLE_EQ (track.startSlope, 0.0);
        EXPECT_DOUBLE_EQ (track.endSlope, 10.0);

        // Reading never goes back in time, and past the end the value holds.
        EXPECT_FLOAT_EQ (track.valueAt (0.01, 0.0), 0.375f);
        EXPECT_FLOAT_EQ (track.valueAt (0.2, 0.2), 1.0f);
    }

    TEST (BreakpointTrack, ADueReversalGivesAFlatPeak)
    {
        struct Case
        {
            double due;
            double endSlope;
        };
        // Third breakpoint already due: the secants change sign, so the slope at the peak is 0.
        // Not yet due: the end slope is the secant itself.
        const Case cases[] = { { 0.3, 0.0 }, { 0.15, 10.0 } };

        for (const auto& c : cases)
        {
            BreakpointTrack track (0.0, 0.0f);
            track.push (0.1, 1.0f);
            track.push (0.2, 0.0f);
            const float value = track.valueAt (0.05, c.due);
            EXPECT_DOUBLE_EQ (track.endSlope, c.endSlope) << c.due;
            EXPECT_GE (value, 0.0f);
            EXPECT_LE (value, 1.0f);
        }
    }

    TEST (BreakpointTrack, EverySegmentMovesOneWayOnly)
    {
        // Monotone limiting: between two breakpoints the value never turns back, however the
        // neighbouring breakpoints pull on the slopes.
        BreakpointTrack track (0.0, 0.0f);
        const float values[] = { 1.0f, 0.9f, 1.0f, -0.5f, -0.4f, 0.8f, 0.8f, 0.1f, 0.12f, -1.0f };
        double t = 0.0;
        for (const float v : values)
            track.push (t += 0.01, v);

        double segmentStart = track.startTime;
        float previous = 0.0f;
        for (int n = 0; n <= 2000; ++n)
        {
            const double now = n * 0.0001;
            const float value = track.valueAt (now, now - 0.004);
            if (track.startTime != segmentStart)
            {
                segmentStart = track.startTime;
            }
            else
            {
                ASSERT_GE ((value - previous) * (track.endValue - track.startValue), -1e-9f) << now;
            }
            previous = value;
        }
        EXPECT_EQ (track.queued, 0);
        EXPECT_FLOAT_EQ (previous, -1.0f);
    }

    TEST (BreakpointTrack, AReaderPastTheEndStartsTheNextSegmentWhereItStands)
    {
        BreakpointTrack track (0.0, 0.0f);
        EXPECT_FLOAT_EQ (track.valueAt (0.5, 0.5), 0.0f); // reader at 0.5, nothing queued
        track.push (0.3, 1.0f);                           // stored at 0.3: already behind the reader
        EXPECT_FLOAT_EQ (track.valueAt (0.5, 0.5), 0.0f);
        EXPECT_DOUBLE_EQ (track.startTime, 0.5);
        EXPECT_DOUBLE_EQ (track.endTime, 0.502);
        EXPECT_FLOAT_EQ (track.valueAt (0.51, 0.51), 1.0f);
    }
} // namespace
} // namespace shaper
