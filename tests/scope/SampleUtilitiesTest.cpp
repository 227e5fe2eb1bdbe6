/*
 * Checks a sample queue, a level gate, a ribbon builder, a stereo rotation and an automatic gain,
 * each on its own and with inputs small enough to work out by hand. The queue, gate and gain carry
 * state from one call to the next, so the order of calls within their tests matters. The ribbon
 * and rotation are free functions that fill an array owned by the caller. The queue answers a
 * refused call with zero or false, and the ribbon builder with zero vertices.
 */
#include "scope/SampleUtilities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using scope::kit::SampleFifo;
using scope::kit::SignalGate;
using scope::kit::StripVertex;
using scope::kit::VectorAutoGain;

TEST (SampleFifo, AnUnsizedFifoReportsNothingAndMovesNothing)
{
    SampleFifo fifo;
    float samples[4] = { 1.0f, 2.0f, 3.0f, 4.0f };
    EXPECT_EQ (fifo.getFreeSpace(), 0);
    EXPECT_EQ (fifo.getNumReady(), 0);
    EXPECT_EQ (fifo.write (samples, 4), 0);
    EXPECT_EQ (fifo.read (samples, 4), 0);
    EXPECT_EQ (samples[0], 1.0f);
}

TEST (SampleFifo, OnceWrittenItKeepsItsFirstSize)
{
    SampleFifo fifo;
    ASSERT_TRUE (fifo.setSize (524288));
    const std::vector<float> ten (10, 0.5f);
    ASSERT_EQ (fifo.write (ten.data(), 10), 10);
    EXPECT_FALSE (fifo.setSize (1024));
    // Free plus ready is the whole capacity, so this shows that the refused call left the first
    // size in place.
    EXPECT_EQ (fifo.getFreeSpace() + fifo.getNumReady(), 524288);
}

TEST (SampleFifo, ASizeBelowOneIsRefusedButResizingBeforeTheFirstWriteIsAllowed)
{
    SampleFifo fifo;
    EXPECT_FALSE (fifo.setSize (0));
    EXPECT_FALSE (fifo.setSize (-3));
    EXPECT_EQ (fifo.getFreeSpace(), 0);
    EXPECT_TRUE (fifo.setSize (4));
    EXPECT_TRUE (fifo.setSize (16));
    EXPECT_EQ (fifo.getFreeSpace(), 16);
}

TEST (SampleFifo, AFullFifoTakesNothingMoreUntilSomethingIsRead)
{
    SampleFifo fifo;
    ASSERT_TRUE (fifo.setSize (8));
    const float in[9] = { 1, 2, 3, 4, 5, 6, 7, 8, 9 };
    // All eight places can be filled; none is held back to tell a full queue from an empty one.
    EXPECT_EQ (fifo.write (in, 8), 8);
    EXPECT_EQ (fifo.getFreeSpace(), 0);
    EXPECT_EQ (fifo.write (in + 8, 1), 0);

    float out[3] = {};
    EXPECT_EQ (fifo.read (out, 3), 3);
    EXPECT_EQ (out[0], 1.0f);
    EXPECT_EQ (out[2], 3.0f);
    EXPECT_EQ (fifo.write (in + 8, 1), 1);
    EXPECT_EQ (fifo.getNumReady(), 6);
}

TEST (SampleFifo, ReadsAndWritesRunAcrossTheWrapInOrder)
{
    SampleFifo fifo;
    ASSERT_TRUE (fifo.setSize (5));
    float out[8] = {};
    // Seven rounds of three send 21 samples through room for five, so the storage is reused
    // several times. The values are exact in float, which allows exact comparison, and differ from
    // round to round, so stale samples would show.
    for (int round = 0; round < 7; ++round)
    {
        const float in[3] = { (float) round, round + 0.25f, round + 0.5f };
        ASSERT_EQ (fifo.write (in, 3), 3);
        // Asking for eight with three waiting returns the three, not a failure.
        ASSERT_EQ (fifo.read (out, 8), 3);
        EXPECT_EQ (out[0], in[0]);
        EXPECT_EQ (out[1], in[1]);
        EXPECT_EQ (out[2], in[2]);
    }
}

TEST (SampleFifo, ABadDestinationOrCountMovesNothing)
{
    SampleFifo fifo;
    ASSERT_TRUE (fifo.setSize (8));
    const float in[2] = { 1, 2 };
    EXPECT_EQ (fifo.write (nullptr, 2), 0);
    EXPECT_EQ (fifo.write (in, 0), 0);
    EXPECT_EQ (fifo.write (in, -1), 0);
    ASSERT_EQ (fifo.write (in, 2), 2);
    float out[2] = {};
    EXPECT_EQ (fifo.read (nullptr, 2), 0);
    EXPECT_EQ (fifo.read (out, 0), 0);
    // Neither refused read may use up the waiting samples.
    EXPECT_EQ (fifo.getNumReady(), 2);
}

TEST (SignalGate, OpensAtOnceAndClosesAfterHalfASecondOfQuiet)
{
    SignalGate gate;
    EXPECT_FALSE (gate.update (-70.0f, 100.0));
    EXPECT_TRUE (gate.update (-20.0f, 100.0));
    // The quiet time reaches 100, 200, 300 and 400 ms with the gate still open; the fifth block
    // brings it to 500 ms and closes it.
    const bool expected[] = { true, true, true, true, false, false };
    for (bool open : expected)
        EXPECT_EQ (gate.update (-70.0f, 100.0), open);
}

TEST (SignalGate, MinusSixtyIsQuietAndResetCloses)
{
    SignalGate gate;
    EXPECT_FALSE (gate.update (-60.0f, 10.0));
    EXPECT_TRUE (gate.update (-59.9f, 10.0));
    EXPECT_TRUE (gate.update (-60.0f, 499.0));
    EXPECT_TRUE (gate.update (-10.0f, 10.0)); // a loud block starts the quiet time again
    // Without the loud block between them, the two quiet blocks would add up to 998 ms and the
    // gate would be closed here.
    EXPECT_TRUE (gate.update (-60.0f, 499.0));
    gate.reset();
    EXPECT_FALSE (gate.update (-90.0f, 1.0));
}

TEST (LineStrip, CollinearPointsGiveAConstantOffsetOnBothSides)
{
    const float xs[] = { 0.0f, 1.0f, 2.0f };
    const float ys[] = { 0.0f, 0.0f, 0.0f };
    StripVertex out[6];
    // Each point becomes a pair of vertices, offset to either side by width plus feather, here 2 +
    // 1 = 3. On a line running right, the first of the pair takes the positive y side.
    ASSERT_EQ (scope::kit::buildLineStrip (xs, ys, 3, 2.0f, 1.0f, out, 6), 6);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_FLOAT_EQ (out[2 * i].x, xs[i]);
        EXPECT_FLOAT_EQ (out[2 * i].y, 3.0f);
        EXPECT_FLOAT_EQ (out[2 * i].edge, 3.0f);
        EXPECT_FLOAT_EQ (out[2 * i + 1].y, -3.0f);
        EXPECT_FLOAT_EQ (out[2 * i + 1].edge, -3.0f);
    }
}

TEST (LineStrip, RefusesWhatCannotMakeARibbon)
{
    const float same[] = { 0.5f, 0.5f, 0.5f, 0.5f };
    const float xs[] = { 0.0f, 1.0f, 2.0f };
    StripVertex out[8];
    struct Case
    {
        const float* x;
        const float* y;
        int count;
        int capacity;
    };
    const Case cases[] = {
        { same, same, 4, 8 },  // every point coincides
        { xs, xs, 1, 8 },      // one point
        { nullptr, xs, 3, 8 }, // no xs
        { xs, nullptr, 3, 8 }, // no ys
        { xs, xs, 3, 5 },      // room for fewer than two vertices per point
    };
    for (const auto& c : cases)
        EXPECT_EQ (scope::kit::buildLineStrip (c.x, c.y, c.count, 1.0f, 1.0f, out, c.capacity), 0);
    EXPECT_EQ (scope::kit::buildLineStrip (xs, xs, 3, 1.0f, 1.0f, nullptr, 8), 0);
}

TEST (LineStrip, DuplicatesAreDroppedAndWidthAndFeatherAreLimited)
{
    // The second point is within 1e-6 of the first; width 0.1 counts as 0.5 and feather 5 as 2 x 0.5.
    const float xs[] = { 0.0f, 0.0000005f, 0.0f, 0.0f };
    const float ys[] = { 0.0f, 0.0f, 1.0f, 2.0f };
    StripVertex out[8];
    ASSERT_EQ (scope::kit::buildLineStrip (xs, ys, 4, 0.1f, 5.0f, out, 8), 6);
    // Upwards: the first vertex lies to the left (x - dy e).
    EXPECT_FLOAT_EQ (out[0].x, -1.5f);
    // The offset is 0.5 + 1 = 1.5 on each side.
    EXPECT_FLOAT_EQ (out[1].x, 1.5f);
    // Index 4 starts the third pair, which belongs to the fourth point given because the second
    // was dropped.
    EXPECT_FLOAT_EQ (out[4].y, 2.0f);
    // A feather below 0.01 counts as 0.01.
    ASSERT_EQ (scope::kit::buildLineStrip (xs, ys, 4, 1.0f, 0.0f, out, 8), 6);
    EXPECT_FLOAT_EQ (out[0].edge, 1.01f);
}

TEST (LineStrip, AMiddlePointOnAReversalTakesItsOwnWayOn)
{
    // From (0,0) to (1,0) and back to (0,0): the previous-to-next direction vanishes, so the middle
    // point turns toward the next point (-1, 0).
    const float xs[] = { 0.0f, 1.0f, 0.0f };
    const float ys[] = { 0.0f, 0.0f, 0.0f };
    StripVertex out[6];
    ASSERT_EQ (scope::kit::buildLineStrip (xs, ys, 3, 1.0f, 1.0f, out, 6), 6);
    // The offset is 1 + 1 = 2. Heading left swaps the sides, so the first vertex lies at -2, where
    // a line running right would have it at +2.
    EXPECT_FLOAT_EQ (out[2].y, -2.0f);
    EXPECT_FLOAT_EQ (out[3].y, 2.0f);
}

TEST (Goniometer, MidIsVerticalSideHorizontalAndMonoDoubles)
{
    const float left[] = { 0.5f, 0.5f, 0.5f };
    const float right[] = { 0.5f, -0.5f, 0.0f };
    juce::Point<float> out[3];
    scope::kit::rotateToGoniometer (left, right, 3, 2.0f, out);
    // The expected x is (right - left) and y is (left + right), each times the scale and 0.7071,
    // the sine of 45 degrees. Left 0.5 with right 0 therefore gives -0.5k and 0.5k.
    const float k = 2.0f * 0.70710677f;
    EXPECT_FLOAT_EQ (out[0].x, 0.0f);
    EXPECT_FLOAT_EQ (out[0].y, k);
    EXPECT_FLOAT_EQ (out[1].x, -k);
    EXPECT_FLOAT_EQ (out[1].y, 0.0f);
    EXPECT_FLOAT_EQ (out[2].x, -0.5f * k);
    EXPECT_FLOAT_EQ (out[2].y, 0.5f * k);

    // With no right channel the left counts as both, so y is (0.5 + 0.5) x 3 x 0.7071, about 2.12.
    scope::kit::rotateToGoniometer (left, nullptr, 3, 3.0f, out);
    for (const auto& p : out)
    {
        EXPECT_FLOAT_EQ (p.x, 0.0f);
        EXPECT_FLOAT_EQ (p.y, 2.0f * 0.70710677f * 3.0f * 0.5f);
    }
}

TEST (Goniometer, NothingIsWrittenWithoutLeftOrCount)
{
    const float left[] = { 1.0f };
    // The sevens are markers: even a written zero would show.
    juce::Point<float> out[1] = { { 7.0f, 7.0f } };
    scope::kit::rotateToGoniometer (nullptr, left, 1, 1.0f, out);
    scope::kit::rotateToGoniometer (left, left, 0, 1.0f, out);
    EXPECT_EQ (out[0], juce::Point<float> (7.0f, 7.0f));
}

TEST (VectorAutoGain, FollowsThePeakWithAttackAndReleaseOverClampedTime)
{
    struct Case
    {
        float peak;
        double elapsedMs;
        double asMs;
        float seconds;
    };
    // Rising sizes use the attack time, falling ones the release; elapsed time is clamped to 1 .. 500 ms.
    const Case cases[] = {
        { 2.0f, 0.0, 1.0, 0.05f }, { 2.0f, 2000.0, 500.0, 0.05f }, { 0.5f, 20.0, 20.0, 2.0f }, { 0.0f, -5.0, 1.0, 2.0f }
    };
    for (const auto& c : cases)
    {
        VectorAutoGain gain;
        // 0.6 and 0.8 are the sides of a right triangle with hypotenuse 1, so the second point
        // lies at distance peak from the origin.
        const juce::Point<float> points[] = { { 0.0f, 0.0f }, { c.peak * 0.6f, c.peak * 0.8f } };
        const float result = gain.update (points, 2, c.elapsedMs);
        const float g = (float) std::exp (-(c.asMs / 1000.0) / c.seconds);
        // The level starts at 1 and moves toward the peak. In the first case 0 ms counts as 1 ms,
        // so g is exp(-0.02), about 0.980, and the level becomes about 1.020.
        const float level = (1.0f - g) * c.peak + g * 1.0f;
        EXPECT_FLOAT_EQ (gain.level, level) << c.peak << " " << c.elapsedMs;
        EXPECT_FLOAT_EQ (result, 1.0f / level);
    }
}

TEST (VectorAutoGain, DisabledReturnsOneAndTinyLevelsAreLimited)
{
    VectorAutoGain gain;
    gain.enabled = false;
    gain.level = 3.0f;
    EXPECT_EQ (gain.update (nullptr, 0, 10.0), 1.0f);
    EXPECT_EQ (gain.level, 3.0f);

    VectorAutoGain quiet;
    quiet.level = 0.0f;
    // Null points count as a peak of zero even with a count of 4. The zero level is then treated
    // as 0.0001, which limits the gain to 10000.
    EXPECT_FLOAT_EQ (quiet.update (nullptr, 4, 10.0), 10000.0f);
    // Time constants above ten seconds count as ten.
    VectorAutoGain slow;
    slow.releaseSeconds = 100.0f;
    slow.update (nullptr, 0, 500.0);
    // Ten seconds give exp(-0.05), about 0.951; the 100 set above would have left about 0.995.
    EXPECT_FLOAT_EQ (slow.level, (float) std::exp (-0.5 / 10.0));
}

} // namespace
