/*
 * Follows one recorded motion, an old and a new value, through its life as the audio thread reads
 * it: queued, replaying, on its target, dropped. Each test records on the message thread, reads
 * through onAudioThread, and steps the replay with consume, where four blocks are enough to reach
 * the target. The readers take a fallback and hand it back when they have no motion to report, so
 * the tests pick fallbacks that reveal which answer was given. Some reads also drop the motion,
 * which makes the order of the expectations part of each test. The last test is separate and
 * checks the lookup from a live curve to its stage and layer.
 */
#include "processor/MotionFixture.h"

#include <cmath>

namespace shaper::test
{
namespace
{
    // Stage indexes. The EQ test also uses c2r2 unchanged as the side number of that stage's main
    // EQ.
    constexpr int c2r1 = 0;
    constexpr int c2r2 = 8;

    // The readers of replayed motions that the node lanes, segment lanes and EQ engines use, driven
    // block by block with a manual wall clock.
    using MotionReadersTest = MotionFixture;

    TEST_F (MotionReadersTest, ANodeMotionReadsQueuedThenReplayedThenCancelled)
    {
        threeNodes (c2r2, 0, 0.2f, 0.1f);
        const auto uid = curve (c2r2, 0).nodes[1].uid;
        // Motions are recorded in 0..1 but node readers answer in -1..1, so 0.55 reads back as 0.1
        // and 0.9 as 0.8.
        const float oldY = 0.55f * 2.0f - 1.0f, newY = 0.9f * 2.0f - 1.0f;
        processor->motion().recordNodeMotion (c2r2, 0, uid, 1, 0.55f, 0.9f);

        // The fallback -7 lies outside -1..1, so reading it back can only mean that no motion
        // answered.
        const auto read = [&] (bool cancel, float* target)
        {
            return onAudioThread (
                [&] { return processor->motion().nodeMotionValue (c2r2, 0, uid, 1, -7.0f, cancel, target); });
        };

        EXPECT_FLOAT_EQ (read (false, nullptr), oldY) << "queued, not begun";
        // Called directly instead of through onAudioThread: the motion is still queued, yet this
        // thread gets the fallback.
        EXPECT_EQ (processor->motion().nodeMotionValue (c2r2, 0, uid, 1, -7.0f, false, nullptr), -7.0f)
            << "message thread";
        // After one block the replay may be anywhere on its way, so only the bounds 0.1 and 0.8
        // are checked.
        consume (1);
        const float during = read (false, nullptr);
        EXPECT_GE (during, oldY);
        EXPECT_LE (during, newY);

        consume (3);
        // Starts at a value no node can have, so the check below proves that the reader filled it
        // in.
        float target = -5.0f;
        EXPECT_EQ (read (false, &target), newY) << "on its last point";
        EXPECT_EQ (target, newY);
        // The cancelling read already answers with the fallback. The plain read after it shows
        // that the motion is gone and was not just skipped once.
        EXPECT_EQ (read (true, nullptr), -7.0f) << "cancelled";
        EXPECT_EQ (read (false, nullptr), -7.0f) << "nothing left";
        EXPECT_EQ (onAudioThread (
                       [&] { return processor->motion().nodeMotionValue (c2r2, 0, uid, 2, -7.0f, false, nullptr); }),
                   -7.0f)
            << "no such axis";
    }

    // Settled needs two things at once: the replay has reached its last point and the lane holds
    // the target. The cases break one condition at a time, with one block instead of four, or a
    // lane at 0.3 instead of 0.9.
    TEST_F (MotionReadersTest, ANodeWhoseLanesHoldTheTargetsHasSettled)
    {
        threeNodes (c2r2, 0, 0.2f, 0.1f);
        const auto uid = curve (c2r2, 0).nodes[1].uid;
        const int slot = claimNode (c2r2, 0, 1);
        ASSERT_GE (slot, 0);

        // A hand move puts the lanes on the target at once: only the replay's arrival settles it.
        struct Case
        {
            const char* name;
            float lane;
            int blocks;
            bool settled;
        };
        const Case cases[] = { { "lane holds the target, replay arrived", 0.9f, 4, true },
                               { "lane holds the target, replay on its way", 0.9f, 1, false },
                               { "lane elsewhere", 0.3f, 4, false } };
        for (const auto& c : cases)
        {
            // The lane takes the same 0..1 scale as the recording, not the -1..1 scale of the
            // readers.
            setLane (processor->pools().nodePool(), slot, 1, c.lane);
            processor->motion().recordNodeMotion (c2r2, 0, uid, 1, 0.55f, 0.9f);
            EXPECT_FALSE (
                onAudioThread ([&] { return processor->motion().nodeMotionSettled (c2r2, 0, uid) ? 1.0f : 0.0f; }))
                << c.name << ": a point is still queued";
            consume (c.blocks);
            const bool settled =
                onAudioThread ([&] { return processor->motion().nodeMotionSettled (c2r2, 0, uid) ? 1.0f : 0.0f; }) !=
                0.0f;
            EXPECT_EQ (settled, c.settled) << c.name;
            // Asking has an effect: once the answer is settled, the motion's slot can no longer be
            // found, while an unsettled motion keeps its slot.
            EXPECT_EQ (processor->motion().findMotionSlot (c2r2, 0, MotionCapture::nodeKind, 1, uid) >= 0, !c.settled)
                << c.name;
            // An unsettled motion would leak into the next case, so a cancelling read removes it.
            // The fallback 2.0 is again outside the range of a node.
            if (!c.settled)
            {
                EXPECT_EQ (onAudioThread (
                               [&]
                               { return processor->motion().nodeMotionValue (c2r2, 0, uid, 1, 2.0f, true, nullptr); }),
                           2.0f);
            }
        }
    }

    TEST_F (MotionReadersTest, ASegmentMotionGivesWayToALaneThatMovedElsewhere)
    {
        const std::uint32_t uid = 77;
        // Recording takes the uid before the index 2, but segmentMotionValue takes the index
        // before the uid. Both are integers, so a swapped pair would still compile.
        processor->motion().recordSegmentMotion (c2r1, 0, uid, 2, 0.25f, 0.75f);
        // The fallback stands for the lane's present value. A finished motion compares it with its
        // target, 0.75, to decide whether it still applies.
        const auto read = [&] (float fallback) {
            return onAudioThread (
                [&] { return processor->motion().segmentMotionValue (c2r1, 0, 2, uid, fallback, false); });
        };

        EXPECT_EQ (read (0.75f), 0.25f) << "queued: its raw old value";
        consume (4);
        EXPECT_EQ (read (0.75f), 0.75f) << "replayed to its target";
        EXPECT_EQ (read (0.4f), 0.4f) << "the lane moved elsewhere: dropped";
        EXPECT_LT (processor->motion().findMotionSlot (c2r1, 0, MotionCapture::segmentKind, 2, uid), 0);
        EXPECT_EQ (processor->motion().segmentMotionValue (c2r1, 0, 2, uid, 0.1f, false), 0.1f) << "message thread";
    }

    TEST_F (MotionReadersTest, AnEqMotionIsReadBackOutOfItsLogScale)
    {
        constexpr int side = c2r2; // main EQ of c2r2
        constexpr int node = 3;
        constexpr int frequency = 1;
        processor->motion().recordEqNodeMotion (side, node, frequency, 1000.0f, 2000.0f);
        const auto read = [&] (float given)
        { return onAudioThread ([&] { return processor->motion().motionValueOf (side, node, frequency, given); }); };

        // The old value comes back exactly because it is kept raw. The target below has been
        // through the logarithm and back, hence its tolerance.
        EXPECT_EQ (read (2000.0f), 1000.0f) << "queued: its raw old value";
        consume (4);
        EXPECT_NEAR (read (2000.0f), 2000.0f, 0.01f) << "at its target, which the bank holds";
        EXPECT_EQ (read (500.0f), 500.0f) << "finished and the bank moved elsewhere: dropped";
        // With the motion dropped, another given value passes straight through.
        EXPECT_EQ (read (800.0f), 800.0f);
        // A side or node out of range returns the given value instead of indexing with it.
        EXPECT_EQ (processor->motion().motionValueOf (-1, node, frequency, 3.0f), 3.0f);
        EXPECT_EQ (processor->motion().motionValueOf (side, 64, frequency, 3.0f), 3.0f);
    }

    TEST_F (MotionReadersTest, ANodePairReportsBothAxesOnTheMessageSide)
    {
        threeNodes (c2r2, 0, 0.2f, 0.1f);
        const auto uid = curve (c2r2, 0).nodes[1].uid;
        // Called without onAudioThread, unlike the single-axis readers. NaN marks an axis that has
        // no motion, so a caller must test for it before using x or y.
        auto none = processor->motion().nodePairMotion (c2r2, 0, uid);
        EXPECT_FALSE (none.inFlight);
        EXPECT_TRUE (std::isnan (none.x));
        EXPECT_TRUE (std::isnan (none.y));

        processor->motion().recordNodeMotion (c2r2, 0, uid, 0, 0.6f, 0.7f);
        auto pair = processor->motion().nodePairMotion (c2r2, 0, uid);
        EXPECT_TRUE (pair.inFlight);
        // Only x was recorded, and it reads in -1..1: 0.6 becomes 0.2 as the lower bound.
        EXPECT_GE (pair.x, 0.6f * 2.0f - 1.0f);
        EXPECT_TRUE (std::isnan (pair.y));
        EXPECT_FALSE (processor->motion().nodePairMotion (c2r2, 1, uid).inFlight) << "other layer";
        EXPECT_FALSE (processor->motion().nodePairMotion (c2r2, 0, uid + 1).inFlight) << "other node";
    }

    TEST_F (MotionReadersTest, EveryLayerCurveNamesItsStageAndLayer)
    {
        for (int s = 0; s < numStages; ++s)
            for (int l = 0; l < 2; ++l)
            {
                // Reset for each curve, so a lookup that wrote nothing could not pass on the
                // previous result.
                int foundStage = -1, foundLayer = -1;
                ASSERT_TRUE (processor->liveCurves().curveStageLayer (curve (s, l), foundStage, foundLayer));
                EXPECT_EQ (foundStage, s);
                EXPECT_EQ (foundLayer, l);
            }
        // A model that is not one of the live layer curves is refused, even though it has the same
        // type.
        model::CurveModel stranger;
        int s = -1, l = -1;
        EXPECT_FALSE (processor->liveCurves().curveStageLayer (stranger, s, l));
        EXPECT_FALSE (processor->liveCurves().curveStageLayer (stage (c2r2).audio.audioModels[0], s, l))
            << "audio copies are not";
    }
} // namespace
} // namespace shaper::test
