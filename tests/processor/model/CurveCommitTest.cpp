/*
 * Checks what committing a hand edit of a stage's curve does beyond the curve itself. A test
 * changes nodes or segments directly, usually under an EditLock that is released before the model
 * is called, then commits with stage, layer and glide time, where -1 means no glide. The outcome
 * is read from host parameters, slot pool lanes or the stage's edit state. The later tests cover
 * what commits share with gestures: slot claims, binding records, the push that follows a restore,
 * and the links that pair a node of layer A with one of layer B.
 */
#include "processor/CurveEditFixture.h"

namespace shaper::test
{
namespace
{
    class CurveCommitTest : public CurveEditFixture
    {
    protected:
        /** Node 1 of both layers of c2r2 carries link id 5, at different places. */
        void linkMiddleNodes()
        {
            threeNodes (c2r2, 0, 0.2f, 0.1f);
            threeNodes (c2r2, 1, -0.3f, -0.4f);
            // An equal, non-zero link id is what pairs the two nodes. Because they start at
            // different places, a mirror from layer B shows up as layer A's node moving from (0.2,
            // 0.1) to (-0.3, -0.4).
            curve (c2r2, 0).setNodeLink (1, 5);
            curve (c2r2, 1).setNodeLink (1, 5);
        }
    };

    struct SplitCase
    {
        const char* name;
        int splitStage; // -1: no stage splits
        bool expectMirror;
    };

    class CommitSplitTest : public CurveCommitTest, public ::testing::WithParamInterface<SplitCase>
    {
    };

    // A split on another stage counts as well: with c1r1 split, an edit of c2r2's layer B still
    // moves layer A's partner and sends nodeCountB. With no split both stay as they were.
    TEST_P (CommitSplitTest, LayerBEditMirrorsAndPushesOnlyWhenSomeStageSplits)
    {
        const auto& c = GetParam();
        linkMiddleNodes();
        if (c.splitStage >= 0)
            setPlain (stageId (c.splitStage, "chanInd"), 0.5f);
        // Read before the insertion, so the case without a split also shows that inserting a node
        // does not send the count by itself.
        const float countBBefore = plain (stageId (c2r2, "nodeCountB"));
        {
            const ShaperAudioProcessor::EditLock lock (*processor);
            ASSERT_GE (curve (c2r2, 1).insertNode (0.6f, 0.6f), 0); // B now has 4 nodes
        }

        processor->model().commitCurveEdit (c2r2, 1, -1.0f);

        const auto& a = curve (c2r2, 0).nodes[1];
        // Compared exactly, since a mirrored node takes its partner's coordinates unchanged.
        EXPECT_EQ (a.x == -0.3f && a.y == -0.4f, c.expectMirror);
        EXPECT_EQ (plain (stageId (c2r2, "nodeCountB")), c.expectMirror ? 4.0f : countBBefore);
        EXPECT_EQ (processor->getChangeFlags() & 3, 3);
    }

    INSTANTIATE_TEST_SUITE_P (Cases, CommitSplitTest,
                              ::testing::Values (SplitCase{ "NoSplit", -1, false },
                                                 SplitCase{ "SplitOnAnotherStage", c1r1, true },
                                                 SplitCase{ "SplitOnThisStage", c2r2, true }),
                              [] (const auto& row) { return std::string (row.param.name); });

    struct GlideCase
    {
        const char* name;
        float glide;
        int counterStep;
    };

    class CommitGlideTest : public CurveCommitTest, public ::testing::WithParamInterface<GlideCase>
    {
    };

    // The limit is inclusive and in seconds: 0.02 leaves the counter alone, 0.03 raises it by one
    // and leaves the time in pendingGlide for layer A.
    TEST_P (CommitGlideTest, OnlyGlidesOfThirtyMillisecondsOrMoreAreStored)
    {
        const auto& c = GetParam();
        auto& state = processor->model().stageEditState (c2r2);
        const int before = state.glideCounter[0].load();

        processor->model().commitCurveEdit (c2r2, 0, c.glide);

        EXPECT_EQ (state.glideCounter[0].load() - before, c.counterStep);
        if (c.counterStep > 0)
        {
            EXPECT_EQ (state.pendingGlide[0].load(), c.glide);
        }
        EXPECT_EQ (state.glideCounter[1].load(), 0) << "layer B is not split";
    }

    INSTANTIATE_TEST_SUITE_P (Cases, CommitGlideTest,
                              ::testing::Values (GlideCase{ "None", -1.0f, 0 }, GlideCase{ "TwentyMs", 0.02f, 0 },
                                                 GlideCase{ "ThirtyMs", 0.03f, 1 }, GlideCase{ "Half", 0.5f, 1 }),
                              [] (const auto& row) { return std::string (row.param.name); });

    struct SnapCase
    {
        const char* name;
        float smoothMs;
        bool settled;
    };

    class CommitSnapTest : public CurveCommitTest, public ::testing::WithParamInterface<SnapCase>
    {
    };

    // The commit passes no glide time (-1), so the settling comes from the smoothMs parameter
    // alone: at 1 ms the commit finishes the bend's glide, at 50 ms it leaves it running.
    TEST_P (CommitSnapTest, ShortSmoothingSnapsEverySegmentGlide)
    {
        const auto& c = GetParam();
        setPlain ("smoothMs", c.smoothMs);
        threeNodes (c2r2, 0, 0.1f, 0.0f);
        {
            const ShaperAudioProcessor::EditLock lock (*processor);
            curve (c2r2, 0).setSegmentBend (0, 0.6f, 0.3f, false); // the glide rest stays behind
        }
        // Without a glide still running, the 1 ms case would pass even if the commit did nothing.
        ASSERT_FALSE (curve (c2r2, 0).segmentGlidesSettled());

        processor->model().commitCurveEdit (c2r2, 0, -1.0f);
        EXPECT_EQ (curve (c2r2, 0).segmentGlidesSettled(), c.settled);
    }

    INSTANTIATE_TEST_SUITE_P (Cases, CommitSnapTest,
                              ::testing::Values (SnapCase{ "OneMs", 1.0f, true }, SnapCase{ "FiftyMs", 50.0f, false }),
                              [] (const auto& row) { return std::string (row.param.name); });

    // A segment belongs to the node it starts at, so three nodes give segments 0 and 1, and index
    // 2 has none to bind.
    TEST_F (CurveCommitTest, TheLastNodeBindsNoSegmentLanes)
    {
        threeNodes (c2r2, 0, 0.1f, 0.0f);
        auto& pool = processor->pools().segmentPool();
        const auto claimed = [&pool]
        {
            int n = 0;
            for (int slot = 0; slot < pool.slotCount(); ++slot)
                n += pool.keyOf (slot) != pool::noClaim ? 1 : 0;
            return n;
        };

        processor->model().bindSegmentLanes (c2r2, 2, 0);
        EXPECT_EQ (claimed(), 0);
        processor->model().endSegmentGestures();

        processor->model().bindSegmentLanes (c2r2, 1, 0);
        EXPECT_EQ (claimed(), 1);
        processor->model().endSegmentGestures();
    }

    // Binding one node of a linked pair records two bindings: first the one asked for, then its
    // partner, whose partnerLayer names the layer it came from. Undoing the second leaves the
    // first, while undoing the first takes both away.
    TEST_F (CurveCommitTest, UnbindingAPartnerRemovesOnlyItsRecordAndTheDirectOneRemovesBoth)
    {
        setPlain (stageId (c2r2, "chanInd"), 0.5f);
        threeNodes (c2r2, 0, 0.2f, 0.1f);
        processor->model().setNodeLayerLink (c2r2, 1, true, 0);
        const int partner = curve (c2r2, 1).nodeWithLink (curve (c2r2, 0).nodes[1].link);
        ASSERT_GT (partner, 0);

        processor->model().bindNodeSlot (c2r2, 1, 0);
        ASSERT_EQ (processor->model().getNodeBindings().size(), 2u);
        EXPECT_EQ (processor->model().getNodeBindings()[1].partnerLayer, 0);

        processor->model().unbindNodeSlot (c2r2, partner, 1);
        ASSERT_EQ (processor->model().getNodeBindings().size(), 1u);
        EXPECT_EQ (processor->model().getNodeBindings()[0].layer, 0);

        processor->model().unbindNodeSlot (c2r2, 1, 0);
        // Bound again because the partner's record is already gone, and the last unbind needs both
        // records to remove.
        processor->model().bindNodeSlot (c2r2, 1, 0);
        processor->model().unbindNodeSlot (c2r2, 1, 0);
        EXPECT_TRUE (processor->model().getNodeBindings().empty());
        EXPECT_GE (nodeSlotOf (c2r2, 0, 1), 0) << "the claim stays";
        EXPECT_GE (nodeSlotOf (c2r2, 1, partner), 0);
    }

    // Two slots get the same lane value but different touch marks. The push overwrites the
    // untouched one with its node's position and leaves the touched one alone until its mark has
    // aged.
    TEST_F (CurveCommitTest, AForcedPushAfterARestoreSkipsSlotsTheHostJustMoved)
    {
        threeNodes (c2r2, 0, 0.2f, 0.1f);
        threeNodes (c2r1, 0, -0.2f, 0.3f);
        const int held = claimNode (c2r2, 0, 1);
        const int free = claimNode (c2r1, 0, 1);
        ASSERT_GE (held, 0);
        ASSERT_GE (free, 0);
        setLane (processor->pools().nodePool(), held, 1, 0.9f); // the host moves c2r2's Y lane now
        ASSERT_TRUE (processor->pools().nodePool().isTouched (held));
        processor->pools().nodePool().clearTouched (free);
        setLane (processor->pools().nodePool(), free, 1, 0.9f);
        // Writing a lane marks its slot as touched, so the mark has to be cleared again or the
        // push would skip this slot too.
        processor->pools().nodePool().clearTouched (free);

        processor->model().pushNodeCountsAllStages();

        const auto lane = [this] (int slot) { return processor->pools().nodePool().rawValue (slot, 1)->load(); };
        EXPECT_FLOAT_EQ (lane (held), 0.9f) << "held by the host";
        // Position lanes hold -1 to 1 as 0 to 1: y = 0.3 becomes 0.65.
        EXPECT_FLOAT_EQ (lane (free), (0.3f + 1.0f) * 0.5f);

        // Two seconds of blocks later the host no longer holds it.
        for (int b = 0; b < 2 * (int) rate / block + 1; ++b)
        {
            // The hold is measured in blocks, so audio has to run for it to expire. The count
            // rounds up: at 48000 Hz and 512 samples, 96000 / 512 truncates to 187 and the extra
            // one makes 188.
            auto buffer = makeSignal (2, block);
            processor->processBlock (buffer, midi);
        }
        processor->model().pushNodeCountsAllStages();
        EXPECT_FLOAT_EQ (lane (held), (0.1f + 1.0f) * 0.5f);
    }

    // Shapes wrap on the ring, so going from 4 to 0 is one step forward, not four back. The
    // recorded motion has to show that, as 4 to 5 or -1 to 0 would, but not 4 to 0.
    TEST_F (CurveCommitTest, FoldShapeFromFourToZeroOnAFiveShapeRingStepsByPlusOne)
    {
        threeNodes (c2r2, 0, 0.1f, 0.0f);
        const std::uint8_t ring[] = { 0, 1, 2, 3, 4 };
        {
            const ShaperAudioProcessor::EditLock lock (*processor);
            curve (c2r2, 0).setFoldBank (ring, 5);
            curve (c2r2, 0).setSegmentFoldShape (0, 4.0f, 2.0f, true);
        }
        processor->model().bindSegmentLanes (c2r2, 0, 0);
        processor->model().commitCurveEdit (c2r2, 0, -1.0f); // the lanes take shape 4
        auto buffer = makeSignal (2, block);
        processor->processBlock (buffer, midi); // audio is running
        ASSERT_TRUE (processor->audioIsRunning());

        {
            const ShaperAudioProcessor::EditLock lock (*processor);
            curve (c2r2, 0).setSegmentFoldShape (0, 0.0f, 2.0f, true);
        }
        // Counted after the edit and before the commit, so a higher count below means the commit
        // or the end of the gesture recorded the motion.
        const int before = processor->model().getMotionCount();
        processor->model().commitCurveEdit (c2r2, 0, -1.0f);
        processor->model().endSegmentGestures();

        ASSERT_GT (processor->model().getMotionCount(), before);
        const auto& motion = processor->model().getLastMotion();
        EXPECT_EQ (motion.kind, MotionPoint::segmentKind);
        EXPECT_EQ (motion.control, 3);
        EXPECT_FLOAT_EQ (motion.newValue - motion.oldValue, 1.0f);
    }

    struct LinkCase
    {
        const char* name;
        int node;
        int insertedInB;
    };

    class LinkNodeTest : public CurveCommitTest, public ::testing::WithParamInterface<LinkCase>
    {
    };

    // Layer B already has end nodes, so linking an end of layer A only shares an id with an
    // existing node. An interior node has no counterpart there, and one is inserted.
    TEST_P (LinkNodeTest, EndNodesPairWithTheOtherLayersEndsInteriorNodesInsertAPartner)
    {
        const auto& c = GetParam();
        threeNodes (c2r2, 0, 0.2f, 0.1f);
        const auto before = curve (c2r2, 1).nodes.size();

        processor->model().setNodeLayerLink (c2r2, c.node, true, 0);

        const auto& b = curve (c2r2, 1);
        EXPECT_EQ ((int) (b.nodes.size() - before), c.insertedInB);
        const int link = curve (c2r2, 0).nodes[(size_t) c.node].link;
        ASSERT_NE (link, 0);
        const int partner = b.nodeWithLink (link);
        ASSERT_GE (partner, 0);
        if (c.node == 0)
        {
            EXPECT_EQ (partner, 0);
        }

        // The id was kept in a local because unlinking sets the node's own to 0. The search for it
        // on layer B must then come back with -1.
        processor->model().setNodeLayerLink (c2r2, c.node, false, 0);
        EXPECT_EQ (curve (c2r2, 0).nodes[(size_t) c.node].link, 0);
        EXPECT_EQ (curve (c2r2, 1).nodeWithLink (link), -1);
    }

    INSTANTIATE_TEST_SUITE_P (Cases, LinkNodeTest,
                              ::testing::Values (LinkCase{ "First", 0, 0 }, LinkCase{ "Interior", 1, 1 },
                                                 LinkCase{ "Last", 2, 0 }),
                              [] (const auto& row) { return std::string (row.param.name); });

    TEST_F (CurveCommitTest, OverSlopeFollowsATiltedLastNodeUnlessSetByHand)
    {
        if (parameter (stageId (c2r2, "overSlope")) == nullptr)
            GTEST_SKIP() << "over-slope lanes hidden";
        {
            const ShaperAudioProcessor::EditLock lock (*processor);
            auto& c = curve (c2r2, 0);
            c.setNodeTilt ((int) c.nodes.size() - 1, 0.8f);
            c.syncMirrors();
        }
        const float slope = curve (c2r2, 0).lastNodeSlope();
        ASSERT_GE (slope, 0.0f);
        processor->model().commitCurveEdit (c2r2, 0, -1.0f);
        EXPECT_NEAR (plain (stageId (c2r2, "overSlope")), slope, 1.0e-3f);

        // The tilt, and so the slope, stays as it is. Only the manual mark keeps the second commit
        // from replacing the 0 written by hand.
        processor->model().setOverSlopeManual (c2r2, true);
        setPlain (stageId (c2r2, "overSlope"), 0.0f);
        processor->model().commitCurveEdit (c2r2, 0, -1.0f);
        EXPECT_EQ (plain (stageId (c2r2, "overSlope")), 0.0f);
    }

    TEST_F (CurveCommitTest, ARemovedPartnerIsOnlyEverAnInteriorNode)
    {
        setPlain (stageId (c2r2, "chanInd"), 0.5f);
        threeNodes (c2r2, 0, 0.2f, 0.1f);
        processor->model().setNodeLayerLink (c2r2, 1, true, 0);
        processor->model().setNodeLayerLink (c2r2, 0, true, 0);
        // Taken after both links are made, because linking the interior node has itself added one
        // to layer B.
        const auto before = curve (c2r2, 1).nodes.size();

        processor->model().removeLinkedPartnerNode (c2r2, 0, 0); // partner is B's first node: kept
        EXPECT_EQ (curve (c2r2, 1).nodes.size(), before);
        processor->model().removeLinkedPartnerNode (c2r2, 0, 1);
        EXPECT_EQ (curve (c2r2, 1).nodes.size(), before - 1);
    }

} // namespace
} // namespace shaper::test
