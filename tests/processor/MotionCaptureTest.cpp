/*
 * Checks how MotionCapture takes points recorded on the message side, queues them per stage and
 * replays them on both the message side and the audio side. Time is driven by hand: consuming a
 * block advances motion time by 10 ms, while the wall clock stands still until a test assigns it.
 * A test first consumes one block to start the clock, then records points at fixed times, then
 * consumes again so that the audio side picks them up. The expectations cover timing limits, a
 * full queue, the ways a motion ends early, slot exhaustion and allocation-free consumption.
 */
#include "processor/motion/MotionCapture.h"
#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace shaper::test
{
namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 480; // 10 ms
    // Also the bit index in the engineSync and eqRefresh masks: stage 3 is tested as 1u << 3,
    // which is 8.
    constexpr int stage = 3;
    // The kind point() records by default. The overflow test passes kind 3 instead to get a motion
    // separate from this one.
    constexpr int liveSlot = 2;
    constexpr int control = 1;
    constexpr std::uint32_t uid = 77;

    // Owns one capture object together with the inputs a host would supply, the wall time and the
    // revisions, so a test can change either between two blocks.
    class MotionCaptureTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            motion = std::make_unique<MotionCapture>();
            // The lambda reads the member at call time, so assigning wall moves the clock at once
            // without installing a new function.
            motion->wallClock = [this] { return wall; };
        }

        // The first call starts motion time at 0 and later online calls begin 10 ms further on, so
        // the second block starts at 0.01. The wall is left alone, which keeps its lead over the
        // block start at zero.
        MotionCapture::BlockResult block (bool offline = false)
        {
            return motion->consume (blockSize, rate, offline, revisions);
        }

        // Records one point at an exact motion time and returns whether it was accepted. The fixed
        // time stays set afterwards, so later message-side reads see it until it is set again.
        bool point (double at, float oldValue, float newValue, int kind = liveSlot)
        {
            motion->getClock().setFixedTime (at);
            return motion->recordMotion (stage, 0, kind, control, uid, oldValue, newValue, std::nanf (""),
                                         std::nanf (""));
        }

        // Relies on active being 0 or 1, so the sum is the number of motions the message side
        // tracks for the stage.
        int activeMessageSlots (int s = stage) const
        {
            int n = 0;
            for (int i = 0; i < MotionCapture::slotsPerSide; ++i)
                n += motion->messageSlot (s, i).active;
            return n;
        }

        std::unique_ptr<MotionCapture> motion;
        MotionCapture::Revisions revisions{};
        double wall = 100.0;
    };

    TEST_F (MotionCaptureTest, BeforeTheFirstBlockTheClockIsUnknownAndNothingIsRecorded)
    {
        // A negative time marks the clock as unknown; valid motion time starts at 0, so the two
        // cannot be confused.
        EXPECT_EQ (motion->motionClockNow(), -1.0);
        EXPECT_FALSE (motion->clockRunning (false));
        EXPECT_FALSE (
            motion->recordMotion (stage, 0, liveSlot, control, uid, 0.0f, 1.0f, std::nanf (""), std::nanf ("")));
        EXPECT_EQ (motion->ring (stage).unread(), 0u);
        EXPECT_EQ (activeMessageSlots(), 0);

        block();
        EXPECT_EQ (motion->motionClockNow(), 0.0);
        EXPECT_TRUE (
            motion->recordMotion (stage, 0, liveSlot, control, uid, 0.0f, 1.0f, std::nanf (""), std::nanf ("")));
        EXPECT_EQ (motion->ring (stage).unread(), 1u);
    }

    TEST_F (MotionCaptureTest, TheClockLeadsTheBlockStartByWallTimeUpToATenthOfASecond)
    {
        block();
        block(); // motion time is now 10 ms into the second block's start
        struct Case
        {
            double wallLead;
            double expected;
        };
        // The lead is limited to 0 through 0.1 s and added to the block start of 0.01. A lead of 3
        // s therefore gives 0.01 + 0.1 = 0.11, and a wall clock that stepped back by 1 s gives
        // 0.01 rather than a time before the block.
        const Case cases[] = { { 0.0, 0.01 }, { 0.004, 0.014 }, { 0.1, 0.11 }, { 3.0, 0.11 }, { -1.0, 0.01 } };
        const double stamped = wall;
        for (const auto& c : cases)
        {
            wall = stamped + c.wallLead;
            // Doubles near 100 lie about 1.4e-14 apart, so subtracting two wall times leaves a
            // rounding error that this tolerance has to absorb.
            EXPECT_NEAR (motion->motionClockNow(), c.expected, 1.0e-12) << c.wallLead;
        }
    }

    TEST_F (MotionCaptureTest, AudioStopsRunningAQuarterSecondAfterTheLastBlock)
    {
        block();
        struct Case
        {
            double after;
            bool offline;
            bool running;
        };
        // The limit is exclusive: 0.249 s still counts as running and 0.25 s does not. Both 100.0
        // and 0.25 are exact in binary, so the boundary row really tests equality. The last row
        // shows that offline overrides even a block that has just arrived.
        const Case cases[] = { { 0.0, false, true },
                               { 0.249, false, true },
                               { 0.25, false, false },
                               { 1.0, false, false },
                               { 0.0, true, false } };
        const double stamped = wall;
        for (const auto& c : cases)
        {
            wall = stamped + c.after;
            EXPECT_EQ (motion->clockRunning (c.offline), c.running) << c.after;
        }
    }

    TEST_F (MotionCaptureTest, TwoPointsOneMillisecondApartAreQueuedTwoMillisecondsApart)
    {
        block();
        ASSERT_TRUE (point (1.0, 0.0f, 0.5f));
        ASSERT_TRUE (point (1.001, 0.5f, 0.6f));
        const auto& slot = motion->messageSlot (stage, 0);
        ASSERT_EQ (slot.active, 1);
        ASSERT_EQ (slot.track.queued, 2);
        // The second point is pushed back to keep a minimum spacing of 2 ms, so its queued time is
        // 1 ms later than the spacing it was recorded with.
        EXPECT_NEAR (slot.track.queue[1].time - slot.track.queue[0].time, 0.002, 1.0e-12);

        block(); // the audio side spaces them the same way
        const auto& audio = motion->audioSlot (stage, 0);
        ASSERT_EQ (audio.active, 1);
        ASSERT_GE (audio.track.queued, 1);
        // The block may already have turned the first point into the current segment. Then only
        // the second is still queued, and the spacing runs from that segment's end to it.
        const double gap = audio.track.queued == 2 ? audio.track.queue[1].time - audio.track.queue[0].time
                                                   : audio.track.queue[0].time - audio.track.endTime;
        EXPECT_NEAR (gap, 0.002, 1.0e-12);
    }

    TEST_F (MotionCaptureTest, TheSmoothingDelayFollowsTheRateOfThePoints)
    {
        block();
        struct Case
        {
            const char* name;
            double interval;
            int points;
            double expectedDelay; // < 0: the average interval stays where it was
        };
        // Points closer than 0.1 ms keep the earlier time as the last one, so a run of them would
        // measure from the first: the case is a pair.
        const Case cases[] = { { "every 5 ms", 0.005, 60, 0.008 },
                               { "every 50 ms", 0.05, 60, 0.024 },
                               { "gaps of 0.1 s", 0.1 + 1.0e-9, 60, -1.0 }, // clear of rounding
                               { "gaps of 0.5 s", 0.5, 60, -1.0 },
                               { "0.05 ms apart", 0.00005, 2, -1.0 } };
        for (const auto& c : cases)
        {
            // A new capture object for each row, since the average interval learned in one row
            // would otherwise carry into the next.
            SetUp();
            block();
            double t = 1.0;
            MotionEvent last{};
            for (int i = 0; i < c.points; ++i, t += c.interval)
            {
                point (t, 0.0f, (float) (i % 2));
                // Draining after each point also leaves the newest event in last, and its delay is
                // the one checked below.
                motion->ring (stage).consume ([&] (const MotionEvent& e) { last = e; }); // keep the ring open
            }
            if (c.expectedDelay >= 0.0)
            {
                EXPECT_NEAR (last.delay, c.expectedDelay, 1.0e-4) << c.name;
            }
            else
            {
                EXPECT_DOUBLE_EQ (motion->averageEventInterval(), MotionCapture::initialInterval) << c.name;
                EXPECT_NEAR (last.delay, MotionCapture::initialInterval + MotionCapture::delayMargin, 1.0e-6) << c.name;
            }
        }
    }

    TEST_F (MotionCaptureTest, TheSixtyFifthUnreadPointOverflowsAndTheNextBlockRestartsTheStage)
    {
        block();
        ASSERT_TRUE (point (0.5, 0.0f, 0.1f, 3)); // a motion the audio side already plays
        block();
        ASSERT_EQ (motion->audioActiveCount (stage), 1);

        // The kind 3 point was consumed by the block above and takes no room, so these 63 and the
        // one after them make exactly 64 unread entries.
        for (int i = 0; i < 63; ++i)
            ASSERT_TRUE (point (1.0 + i * 0.005, 0.0f, 0.01f * (float) i)) << i;
        ASSERT_TRUE (point (2.0, 0.0f, 0.5f)); // the 64th fits
        EXPECT_FALSE (motion->ring (stage).overflowRaised());
        EXPECT_GT (activeMessageSlots(), 0);

        EXPECT_FALSE (point (2.1, 0.0f, 0.6f)); // the 65th does not
        EXPECT_TRUE (motion->ring (stage).overflowRaised());
        // A refused point also clears the message side's motions for the stage, so that side does
        // not go on replaying points the audio side will discard.
        EXPECT_EQ (activeMessageSlots(), 0);

        const auto result = block();
        EXPECT_EQ (motion->audioActiveCount (stage), 0);
        for (int i = 0; i < MotionCapture::slotsPerSide; ++i)
            EXPECT_EQ (motion->audioSlot (stage, i).active, 0) << i;
        EXPECT_EQ (motion->ring (stage).unread(), 0u);
        EXPECT_FALSE (motion->ring (stage).overflowRaised());
        // Losing queued points means the audio side has to take over current values again, so the
        // stage's bit is expected in both masks.
        EXPECT_NE (result.engineSync & (1u << stage), 0u);
        EXPECT_NE (result.eqRefresh & (1u << stage), 0u);
        EXPECT_TRUE (result.pendingSync);

        // Nothing of the ring was read: the motion's old value is not what the audio side holds.
        EXPECT_EQ (motion->audioValue (stage, 0, liveSlot, control, uid, -7.0f), -7.0f);
    }

    TEST_F (MotionCaptureTest, AControlMotionWhoseChainChangedIsDroppedAtTheNextBlock)
    {
        revisions[(size_t) stage][0] = 11;
        block();
        ASSERT_TRUE (point (0.0, 0.0f, 1.0f));
        // A second motion of another kind on the same stage, used to show that a changed revision
        // removes only what depends on the chain.
        ASSERT_TRUE (motion->recordMotion (stage, 0, MotionCapture::eqKind (4), 1, 0, 3.0f, 4.0f, 8.0f, 16.0f));
        block();
        ASSERT_EQ (motion->audioActiveCount (stage), 2);
        ASSERT_GE (motion->findMotionSlot (stage, 0, liveSlot, control, uid), 0);

        revisions[(size_t) stage][0] = 12; // the instance left the chain
        const auto result = block();
        // A negative index means that no slot holds the motion.
        EXPECT_LT (motion->findMotionSlot (stage, 0, liveSlot, control, uid), 0);
        EXPECT_FALSE (motion->audioMotionActive (stage, 0, liveSlot, control));
        EXPECT_EQ (motion->audioActiveCount (stage), 1); // the EQ motion does not ride on the chain
        EXPECT_NE (result.engineSync & (1u << stage), 0u);
    }

    TEST_F (MotionCaptureTest, AnOfflineBlockDropsEverySlotAndQueuedEntry)
    {
        block();
        for (int s : { 0, stage, 11 })
        {
            motion->getClock().setFixedTime (0.0);
            ASSERT_TRUE (
                motion->recordMotion (s, 0, liveSlot, control, uid, 0.0f, 1.0f, std::nanf (""), std::nanf ("")));
        }
        block();
        // Leaves one entry unread while other motions already sit in audio slots, so the offline
        // block has both forms to clear.
        ASSERT_TRUE (point (0.01, 1.0f, 0.5f));
        ASSERT_EQ (motion->ring (stage).unread(), 1u);

        const double before = motion->motionTime();
        block (true);
        for (int s = 0; s < MotionCapture::numStages; ++s)
        {
            EXPECT_EQ (motion->audioActiveCount (s), 0) << s;
            EXPECT_EQ (motion->ring (s).unread(), 0u) << s;
        }
        EXPECT_EQ (motion->motionTime(), before); // offline audio is not motion time
    }

    TEST_F (MotionCaptureTest, TheAudioSideReplaysAPointSmoothlyBehindAndSettlesOnIt)
    {
        block();
        ASSERT_TRUE (point (0.01, 0.0f, 1.0f)); // at the start of the next block
        // Queued, not yet consumed: the audio side reads the motion's old value.
        EXPECT_EQ (motion->audioValue (stage, 0, liveSlot, control, uid, -1.0f), 0.0f);

        float previous = 0.0f;
        float last = 0.0f;
        for (int b = 0; b < 20; ++b)
        {
            block();
            last = motion->audioValue (stage, 0, liveSlot, control, uid, -1.0f);
            // Tested before the comparison because a closed motion yields the fallback of -1,
            // which would look like a step backwards. As a result previous keeps the last value
            // replayed, and last ends as the fallback.
            if (motion->audioActiveCount (stage) == 0)
                break;
            EXPECT_GE (last, previous) << b;
            previous = last;
        }
        EXPECT_EQ (previous, 1.0f);
        EXPECT_EQ (motion->audioActiveCount (stage), 0); // closed 50 ms after it settled
        EXPECT_EQ (last, -1.0f);
    }

    TEST_F (MotionCaptureTest, CancelEndsTheMotionOnBothSides)
    {
        block();
        ASSERT_TRUE (point (0.0, 0.0f, 1.0f));
        block();
        ASSERT_TRUE (motion->audioMotionActive (stage, 0, liveSlot, control));
        ASSERT_TRUE (motion->anyMotionActive());

        motion->cancelMotion (stage, 0, liveSlot, control);
        // The message side forgets the motion immediately, while the audio side lets go only when
        // the next block is consumed.
        EXPECT_FALSE (motion->anyMotionActive());
        const auto result = block();
        EXPECT_FALSE (motion->audioMotionActive (stage, 0, liveSlot, control));
        EXPECT_TRUE (result.pendingSync);
    }

    TEST_F (MotionCaptureTest, TheMessageSideReplaysWithTheAudioSidesDelay)
    {
        block();
        ASSERT_TRUE (point (0.0, 0.0f, 1.0f));
        EXPECT_TRUE (motion->advanceMotions());
        const float early = motion->messageValue (stage, 0, liveSlot, control, uid, -1.0f);
        EXPECT_GE (early, 0.0f);
        EXPECT_LT (early, 1.0f);
        // A uid mismatch returns the fallback and also ends the motion, so this read changes state
        // and has to come after the checks on the original uid.
        EXPECT_EQ (motion->messageValue (stage, 0, liveSlot, control, uid + 1, -1.0f), -1.0f); // another uid
        EXPECT_FALSE (motion->anyMotionActive());                                              // ... closed it

        ASSERT_TRUE (point (0.1, 0.0f, 1.0f));
        // 30 ms after the point the smoothing delay has passed, so the replay sits on the recorded
        // value.
        motion->getClock().setFixedTime (0.13);
        EXPECT_EQ (motion->messageValue (stage, 0, liveSlot, control, uid, -1.0f), 1.0f);
        motion->getClock().setFixedTime (0.5);
        EXPECT_FALSE (motion->advanceMotions()); // finished
        EXPECT_FALSE (motion->anyMotionActive());
    }

    TEST_F (MotionCaptureTest, AllEightSlotsBusyLeavesANewMotionUntrackedButQueued)
    {
        block();
        for (int c = 0; c < MotionCapture::slotsPerSide; ++c)
        {
            motion->getClock().setFixedTime (0.0);
            ASSERT_TRUE (motion->recordMotion (stage, 0, liveSlot, c, uid, 0.0f, 1.0f, std::nanf (""), std::nanf ("")));
        }
        // Control 8 is the ninth motion. It is accepted and queued without a message slot, and the
        // audio side then has no slot for it either, which is why both sides stay at eight.
        ASSERT_TRUE (motion->recordMotion (stage, 0, liveSlot, 8, uid, 0.0f, 1.0f, std::nanf (""), std::nanf ("")));
        EXPECT_EQ (activeMessageSlots(), 8);
        EXPECT_EQ (motion->ring (stage).unread(), 9u);
        block();
        EXPECT_EQ (motion->audioActiveCount (stage), 8);
        EXPECT_FALSE (motion->audioMotionActive (stage, 0, liveSlot, 8));
    }

    TEST_F (MotionCaptureTest, ConsumingAndReadingAllocateNothing)
    {
        block();
        for (int s = 0; s < MotionCapture::numStages; ++s)
            for (int c = 0; c < MotionCapture::slotsPerSide; ++c)
            {
                motion->getClock().setFixedTime (0.001 * c);
                ASSERT_TRUE (motion->recordMotion (s, 0, liveSlot, c, uid, 0.0f, 1.0f, std::nanf (""), std::nanf ("")));
            }
        motion->wallClock = nullptr; // the real counter, as on the audio thread
        // Created after recording and after the clock is replaced, so that only consuming and
        // reading are counted.
        const ScopedAllocationGuard guard;
        float sum = 0.0f;
        for (int b = 0; b < 10; ++b)
        {
            block();
            for (int c = 0; c < MotionCapture::slotsPerSide; ++c)
                sum += motion->audioValue (stage, 0, liveSlot, c, uid, 0.0f);
        }
        EXPECT_EQ (guard.count(), 0u);
        // Guards against an empty pass: closed or missing motions return the fallback of 0, so a
        // positive sum proves that motions were replayed.
        EXPECT_GT (sum, 0.0f);
    }

    TEST_F (MotionCaptureTest, TheAudioSideLetsAQueuedPointShapeTheSlopeFourMillisecondsBack)
    {
        block();
        // Two points 3 ms apart reach the audio side in one block, 10 ms after the first: the
        // second lies more than 4 ms back, so it shapes the end slope of the first segment.
        ASSERT_TRUE (point (0.0, 0.0f, 1.0f));
        // With the second block starting at 10 ms, this point lies 7 ms back, which is past the 4
        // ms limit.
        ASSERT_TRUE (point (0.003, 1.0f, 2.0f));
        block();
        const int i = motion->findMotionSlot (stage, 0, liveSlot, control, uid);
        ASSERT_GE (i, 0);
        const auto& track = motion->audioSlot (stage, i).track;
        ASSERT_EQ (track.endValue, 1.0f);
        // The average slope of the current segment. An end slope more than 1 percent above it
        // shows the influence of the next point, which is still queued and not yet a segment of
        // its own.
        const double secant = (track.endValue - track.startValue) / (track.endTime - track.startTime);
        EXPECT_GT (track.endSlope, secant * 1.01) << "the rising next point steepens the end";
        EXPECT_EQ (track.queued, 1);
    }

} // namespace
} // namespace shaper::test
