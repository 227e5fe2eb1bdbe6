/*
 * Checks how timed pointer movements become a drag scale between 0.18 and 1. The tests reset a
 * tracker from a curve, feed it movements with made-up time stamps, and read either the returned
 * scale or the tracker's speed, lastMs and started fields. Time is passed in as an argument, so
 * nothing here waits on a real clock. The reset comes before the first movement because it loads
 * the starting speed from the curve.
 */
#include "zemra/DragVelocity.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using zemra::DragVelocity;
using zemra::dragVelocityCurve;

TEST (DragVelocity, SharedCurveHoldsTheDragFeel)
{
    const auto& curve = dragVelocityCurve();
    EXPECT_EQ (curve.maxSpeed, 300.0f);
    EXPECT_EQ (curve.minSpeed, 25.0f);
    EXPECT_EQ (curve.minScale, 0.18f);
    EXPECT_EQ (curve.exponent, 0.7f);
    EXPECT_EQ (curve.smoothing, 0.04f);
    EXPECT_TRUE (curve.enabled);
    // Comparing addresses shows that the accessor hands out one shared object, not a fresh copy
    // per call.
    EXPECT_EQ (&curve, &dragVelocityCurve());
}

TEST (DragVelocity, ResetCountsTheFirstMovementsAsFast)
{
    DragVelocity tracker;
    // All three fields start out dirty, so a reset that skipped one of them would show.
    tracker.speed = 3.0f;
    tracker.lastMs = 99.0;
    tracker.started = true;
    tracker.reset (dragVelocityCurve());

    EXPECT_EQ (tracker.speed, 300.0f);
    EXPECT_EQ (tracker.lastMs, 0.0);
    EXPECT_FALSE (tracker.started);
}

// A drag at a constant speed: one pixel per event, events spaced to give the speed.
float settledScale (float pixelsPerSecond)
{
    DragVelocity tracker;
    tracker.reset (dragVelocityCurve());
    // 10 px/s gives 100 ms per event and 2000 px/s gives 0.5 ms. The gap has to stay within 500
    // ms, or the event would not be measured.
    const double stepMs = 1000.0 / pixelsPerSecond;
    float scale = 0.0f;

    for (int event = 0; event < 400; ++event)
        scale = tracker.scaleFor (dragVelocityCurve(), 1.0f, 0.0f, 1000.0 + event * stepMs);

    return scale;
}

TEST (DragVelocity, ConstantSpeedsSettleOnTheCurve)
{
    struct Case
    {
        float pixelsPerSecond;
        float scale;
    };
    // 162.5 lies halfway between 25 and 300: (162.5 - 25) / 275 = 0.5, 0.5^0.7 = 0.616, and 0.18 +
    // 0.82 * 0.616 = 0.685. Speeds outside that range hold the end values.
    const Case cases[] = {
        { 10.0f, 0.18f }, { 25.0f, 0.18f },  { 162.5f, 0.18f + 0.82f * std::pow (0.5f, 0.7f) },
        { 300.0f, 1.0f }, { 2000.0f, 1.0f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (settledScale (c.pixelsPerSecond), c.scale, 2.0e-3f) << c.pixelsPerSecond << " px/s";

    EXPECT_NEAR (settledScale (162.5f), 0.685f, 1.0e-3f);
}

TEST (DragVelocity, EventsThatCannotBeTimedGiveOneAndKeepTheSpeed)
{
    DragVelocity tracker;
    tracker.reset (dragVelocityCurve());

    EXPECT_EQ (tracker.scaleFor (dragVelocityCurve(), 0.0f, 0.0f, 10.0), 1.0f) << "no movement";
    EXPECT_FALSE (tracker.started) << "no movement takes no sample";

    EXPECT_EQ (tracker.scaleFor (dragVelocityCurve(), 1.0f, 0.0f, 10.0), 1.0f) << "first sample";
    EXPECT_TRUE (tracker.started);

    // Slow down so the speed is well below its reset value.
    for (int event = 1; event <= 50; ++event)
        tracker.scaleFor (dragVelocityCurve(), 1.0f, 0.0f, 10.0 + event * 100.0);

    const float slowSpeed = tracker.speed;
    ASSERT_LT (slowSpeed, 50.0f);

    struct Case
    {
        const char* what;
        double gapMs;
    };
    const Case cases[] = { { "same time stamp", 0.0 }, { "time going back", -5.0 }, { "pause over 500 ms", 501.0 } };

    for (const auto& c : cases)
    {
        // Each gap counts from the sample the previous case left behind, while the speed must stay
        // at slowSpeed through all three.
        const double now = tracker.lastMs + c.gapMs;
        EXPECT_EQ (tracker.scaleFor (dragVelocityCurve(), 1.0f, 0.0f, now), 1.0f) << c.what;
        EXPECT_EQ (tracker.speed, slowSpeed) << c.what;
        EXPECT_EQ (tracker.lastMs, now) << c.what << ": the measurement restarts from this sample";
    }

    // A pause of exactly 500 ms still counts as a measurement.
    EXPECT_LT (tracker.scaleFor (dragVelocityCurve(), 1.0f, 0.0f, tracker.lastMs + 500.0), 1.0f);
}

TEST (DragVelocity, DisabledCurveMovesOneToOne)
{
    // A copy, so switching it off leaves the shared curve alone for the other tests.
    zemra::SpeedResponse curve = dragVelocityCurve();
    curve.enabled = false;
    DragVelocity tracker;
    tracker.reset (curve);

    // 0.1 px per 50 ms is 2 px/s, which the enabled curve would scale down to 0.18.
    for (int event = 0; event < 20; ++event)
        EXPECT_EQ (tracker.scaleFor (curve, 0.1f, 0.0f, event * 50.0), 1.0f);

    EXPECT_FALSE (tracker.started);
}

TEST (DragVelocity, SpeedIsTheDistanceOfBothAxes)
{
    // A 3-4-5 triangle: both trackers cover 5 px per 100 ms, which is 50 px/s.
    DragVelocity straight, diagonal;
    straight.reset (dragVelocityCurve());
    diagonal.reset (dragVelocityCurve());

    for (int event = 0; event < 200; ++event)
    {
        straight.scaleFor (dragVelocityCurve(), 5.0f, 0.0f, event * 100.0);
        diagonal.scaleFor (dragVelocityCurve(), 3.0f, 4.0f, event * 100.0);
    }

    EXPECT_NEAR (straight.speed, 50.0f, 1.0e-3f);
    EXPECT_NEAR (diagonal.speed, straight.speed, 1.0e-3f);
}
} // namespace
