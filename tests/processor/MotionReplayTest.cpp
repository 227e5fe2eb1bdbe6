/*
 * Runs recorded motions through rendered blocks instead of a hand-driven replay. A move made on
 * the message side goes into its stage's ring, and the next block takes it over into audio slots,
 * where it can be active, cancelled or dropped. Recording depends on the motion clock, which
 * starts with the first block, so the tests render before they record. An offline block ends the
 * replay altogether.
 */
#include "PadRoutingFixture.h"

#include "support/AllocationGuard.h"

#include <cmath>

namespace shaper::test
{
namespace
{
    using slot::makeSingleSide;

    class MotionReplayTest : public RenderingPadFixture
    {
    };

    TEST_F (MotionReplayTest, BeforeTheFirstBlockNothingIsRecorded)
    {
        // The clock reads -1 until a block has run. A motion recorded before that has no time to
        // be placed at, and the ring stays empty.
        EXPECT_EQ (processor->motion().motionClockNow(), -1.0);
        EXPECT_FALSE (processor->audioIsRunning());
        processor->motion().recordSegmentMotion (c2r2, 0, 5, 1, 0.0f, 1.0f);
        EXPECT_EQ (processor->motion().ring (c2r2).unread(), 0u);
        renderBlocks (1);
        EXPECT_TRUE (processor->audioIsRunning());
        EXPECT_GE (processor->motion().motionClockNow(), 0.0); // the first block starts at motion time 0
    }

    TEST_F (MotionReplayTest, AHeldPadControlMoveIsReplayedOnTheAudioSide)
    {
        ASSERT_TRUE (route (c2r2, { padWith (0, makeSingleSide ("warp.gamma", 5)) }));
        const auto uid = padOpUid (c2r2, "warp.gamma");
        ASSERT_NE (uid, 0u);
        const auto& control = controlOf ("warp.gamma", 0);
        // The audio-side calls below address the control by this index in the live table, not by
        // its uid.
        const int n = processor->pads().stagePads (c2r2).live[0].find (uid);
        ASSERT_GE (n, 0);
        renderBlocks (2);

        struct Case
        {
            const char* name;
            bool held;
            bool replayed;
        };
        const Case cases[] = { { "hand on the pad", true, true }, { "no hand on the pad", false, false } };
        for (const auto& c : cases)
        {
            // The gesture has to be open before the control moves, because the hand on the pad
            // decides whether setInstanceControl starts a motion.
            if (c.held)
                processor->pads().beginPadGesture (c2r2, 0);
            ASSERT_TRUE (processor->pads().setInstanceControl (c2r2, 0, uid, 0,
                                                               control.min + 0.7f * (control.max - control.min)));
            EXPECT_EQ (processor->motion().anyMotionActive(), c.replayed) << c.name; // without a hand: a cancel
            renderBlocks (1);
            EXPECT_EQ (processor->motion().audioMotionActive (c2r2, 0, n, 0), c.replayed) << c.name;
            if (c.held)
            {
                // The audio side is checked after one more block, which gives it the chance to
                // take up the cancel.
                processor->motion().cancelMotion (c2r2, 0, n, 0);
                renderBlocks (1);
                EXPECT_FALSE (processor->motion().audioMotionActive (c2r2, 0, n, 0)) << c.name;
                // Ends the gesture so that the second case really runs without a hand on the pad.
                processor->pads().endPadGesture (c2r2, 0);
            }
        }
    }

    TEST_F (MotionReplayTest, ConsumingInTheRendererAllocatesNothing)
    {
        renderBlocks (2);
        // Eight controls in each stage are recorded before the guard exists, so only the consuming
        // is counted. Stage 0 must then hold 8 active motions.
        for (int s = 0; s < numStages; ++s)
            for (int c = 0; c < 8; ++c)
                processor->motion().recordMotion (s, 0, 1, c, 9, 0.0f, 1.0f, std::nanf (""), std::nanf (""));
        const ScopedAllocationGuard guard;
        processor->motion().consumeMotionEvents (renderBlockSize, false);
        processor->motion().consumeMotionEvents (renderBlockSize, false);
        EXPECT_EQ (guard.count(), 0u);
        EXPECT_EQ (processor->motion().audioActiveCount (0), 8);
    }

    TEST_F (MotionReplayTest, AnOfflineBlockDropsEveryAudioMotion)
    {
        renderBlocks (1);
        // Side numbers from 12 up mean a stage's second EQ: 12 + 8 is found below as stage 8,
        // layer 1.
        processor->motion().recordEqNodeMotion (12 + c2r2, 3, 1, 1000.0f, 2000.0f);
        renderBlocks (1);
        const int slot = processor->motion().findMotionSlot (c2r2, 1, MotionCapture::eqKind (3), 1, 0);
        ASSERT_GE (slot, 0);
        // The slot keeps the target twice: raw as 2000, and in the track's queue as its base 2
        // logarithm, about 10.97.
        EXPECT_NEAR (processor->motion().audioSlot (c2r2, slot).rawTarget, 2000.0f, 1.0e-3f);
        EXPECT_NEAR (processor->motion().audioSlot (c2r2, slot).track.queue[0].value, std::log2 (2000.0f), 1.0e-5f);
        // The flag alone is not what is tested: a block must follow it before the slot is looked
        // up again.
        processor->setNonRealtime (true);
        renderBlocks (1);
        EXPECT_LT (processor->motion().findMotionSlot (c2r2, 1, MotionCapture::eqKind (3), 1, 0), 0);
        EXPECT_FALSE (processor->audioIsRunning());
    }

} // namespace
} // namespace shaper::test
