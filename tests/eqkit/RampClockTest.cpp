/*
 * Checks the clock that picks a ramp length from the ticks since the last change, limited by a
 * cap. A retarget is bracketed by beginRetarget with a frame number and endRetarget with whether
 * the values changed; the ramp length is read between the two.
 */
#include "eqkit/RampClock.h"

#include <gtest/gtest.h>

namespace eqkit
{
namespace
{
    TEST (RampClock, LoneChangeRampsOverTheCapSteadyChangesOverTheirSpacing)
    {
        RampClock clock;
        EXPECT_EQ (clock.rampTicks (90), 90) << "a fresh band changed long ago";

        clock.beginRetarget (100);
        clock.endRetarget (true);
        EXPECT_EQ (clock.rampTicks (90), 1) << "just changed: at least one tick";
        for (int i = 0; i < 12; ++i)
            clock.tick();
        // Twelve ticks have passed, so the ramp is 12 under caps of 90 and 45, and 10 under a cap
        // of 10.
        EXPECT_EQ (clock.rampTicks (90), 12);
        EXPECT_EQ (clock.rampTicks (45), 12);
        EXPECT_EQ (clock.rampTicks (10), 10);
        clock.settle();
        EXPECT_EQ (clock.ticks(), RampClock::longAgo);
        clock.tick();
        EXPECT_EQ (clock.ticks(), RampClock::longAgo) << "saturates";
    }

    TEST (RampClock, RetargetsWithinOneFrameShareTheCountFromBefore)
    {
        RampClock clock;
        clock.beginRetarget (1);
        clock.endRetarget (true);
        for (int i = 0; i < 7; ++i)
            clock.tick();

        clock.beginRetarget (50); // first of frame 50: saves 7
        EXPECT_EQ (clock.rampTicks (90), 7);
        clock.endRetarget (true);
        EXPECT_EQ (clock.ticks(), 0);
        // Beginning again in frame 50 brings back the saved 7, although the first retarget had set
        // the count to 0.
        clock.beginRetarget (50); // same frame, restoring the first's values
        EXPECT_EQ (clock.rampTicks (90), 7) << "the second retarget ramps as the first did";
        clock.endRetarget (false);
        EXPECT_EQ (clock.ticks(), 7) << "as before the frame";

        // A new frame without a change leaves the count running on.
        clock.beginRetarget (51);
        clock.endRetarget (false);
        EXPECT_EQ (clock.ticks(), 7);
    }
} // namespace
} // namespace eqkit
