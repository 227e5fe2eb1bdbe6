/*
 * Checks the way from the host back to the curve: values written into slot pool lanes must arrive
 * in nodes and segments. A test typically claims or binds a slot, writes its lanes with setLane,
 * calls one of the model's apply or synchronise functions and reads the curve. The model side
 * remembers the values it took, so they are not pushed back. Around that the tests cover when
 * lanes must wait, which layer a claim addresses and how long a stamp counts as recent.
 */
#include "processor/CurveEditFixture.h"

namespace shaper::test
{
namespace
{
    // Lane indices within a node's pool slot. They are passed straight to setLane, so their order
    // has to match the pool's.
    enum NodeLane
    {
        laneX,
        laneY,
        laneGravity,
        laneHardness,
        laneTilt
    };

    class SlotLanesTest : public CurveEditFixture
    {
    protected:
        void SetUp() override
        {
            CurveEditFixture::SetUp();
            threeNodes (c2r2, 0, 0.0f, 0.0f);
        }

        bool apply (model::CurveModel& c)
        {
            bool moved = false;
            return processor->model().applyNodeLanes (c2r2, 0, c, true, false, moved);
        }
    };

    struct FieldCase
    {
        const char* name;
        int lane;
        int node;
        float laneValue;
        float expected; // the node's field after the lanes; NaN: unchanged
    };

    class NodeFieldLaneTest : public SlotLanesTest, public ::testing::WithParamInterface<FieldCase>
    {
    };

    // Tilt pulls to the centre when close, so 0.505 becomes 0.5 but 0.52 stays, and it reaches the
    // last node as well. Gravity below its floor, here 0.015, becomes 0 on an interior node and is
    // ignored on the first and last.
    TEST_P (NodeFieldLaneTest, LaneValuesSnapAndReachOnlyTheNodesTheyApplyTo)
    {
        const auto& c = GetParam();
        auto& curveA = curve (c2r2, 0);
        const int slot = claimNode (c2r2, 0, c.node);
        ASSERT_GE (slot, 0);
        // Looks the node up afresh on each call, so the reading after the lanes are applied uses
        // no old reference. The gravity lane lands in the node's smooth field.
        const auto field = [&curveA, &c]()
        {
            const auto& n = curveA.nodes[(size_t) c.node];
            return c.lane == laneGravity ? n.smooth : n.tilt;
        };
        const float before = field();
        setLane (processor->pools().nodePool(), slot, c.lane, c.laneValue);

        apply (curveA);

        if (std::isnan (c.expected))
            EXPECT_EQ (field(), before);
        else
            EXPECT_FLOAT_EQ (field(), c.expected);
    }

    // NaN marks the cases that expect no new value. It is unequal even to itself, which is why the
    // test asks isnan instead of comparing.
    constexpr float unchanged = std::numeric_limits<float>::quiet_NaN();

    INSTANTIATE_TEST_SUITE_P (Cases, NodeFieldLaneTest,
                              ::testing::Values (FieldCase{ "TiltNearCentre", laneTilt, 1, 0.505f, 0.5f },
                                                 FieldCase{ "TiltOffCentre", laneTilt, 1, 0.52f, 0.52f },
                                                 FieldCase{ "TiltOnAnEnd", laneTilt, 2, 0.7f, 0.7f },
                                                 FieldCase{ "GravityBelowFloorInterior", laneGravity, 1, 0.015f, 0.0f },
                                                 FieldCase{ "GravityOnFirstNode", laneGravity, 0, 0.015f, unchanged },
                                                 FieldCase{ "GravityOnLastNode", laneGravity, 2, 0.015f, unchanged }),
                              [] (const auto& row) { return std::string (row.param.name); });

    // The nodes are the first, -0.4, 0.3 and the last. Moving the second to 0.6, which is lane
    // value 0.8, passes 0.3 and makes it index 2. The uid and the slot's key must follow the node,
    // not its index.
    TEST_F (SlotLanesTest, AnXLanePastTheNeighbourReordersAndKeepsUidAndSlot)
    {
        threeNodes (c2r2, 0, -0.4f, 0.0f);
        auto& curveA = curve (c2r2, 0);
        ASSERT_GE (curveA.insertNode (0.3f, 0.2f), 0);
        curveA.ensureNodeUids();
        const auto uid = curveA.nodes[1].uid; // at x = -0.4
        const int slot = claimNode (c2r2, 0, 1);
        ASSERT_GE (slot, 0);
        const int key = processor->pools().nodePool().keyOf (slot);

        setLane (processor->pools().nodePool(), slot, laneX, (0.6f + 1.0f) * 0.5f); // past the node at 0.3

        bool moved = false;
        EXPECT_TRUE (processor->model().applyNodeLanes (c2r2, 0, curveA, true, false, moved));
        EXPECT_TRUE (moved);
        EXPECT_EQ (curveA.nodeIndexOfUid (uid), 2);
        EXPECT_NEAR (curveA.nodes[2].x, 0.6f, 1.0e-5f);
        EXPECT_EQ (processor->pools().nodePool().keyOf (slot), key);
        EXPECT_FLOAT_EQ (processor->pools().nodePool().lastValue (slot, laneX), (curveA.nodes[2].x + 1.0f) * 0.5f)
            << "the model side takes the value so it is not pushed back";
    }

    struct RingCase
    {
        const char* name;
        float lane;
        int ring;
        float shape;
    };

    class FoldShapeRingTest : public ::testing::TestWithParam<RingCase>
    {
    };

    // Whole ring lengths are added or removed: -1 + 5 = 4 and 7 - 5 = 2. A ring of 0 is taken as
    // 1, and the fraction of 3.5 survives as 0.5.
    TEST_P (FoldShapeRingTest, FoldShapeLanesWrapIntoTheRing)
    {
        const auto& c = GetParam();
        EXPECT_FLOAT_EQ (StageModel::foldShapeInRing (c.lane, c.ring), c.shape);
    }

    INSTANTIATE_TEST_SUITE_P (Cases, FoldShapeRingTest,
                              ::testing::Values (RingCase{ "MinusOneOnFive", -1.0f, 5, 4.0f },
                                                 RingCase{ "SevenOnFive", 7.0f, 5, 2.0f },
                                                 RingCase{ "InsideTheRing", 3.0f, 5, 3.0f },
                                                 RingCase{ "EmptyRingCountsAsOne", 3.5f, 0, 0.5f }),
                              [] (const auto& row) { return std::string (row.param.name); });

    TEST_F (SlotLanesTest, SegmentLanesReachTheClaimedSegment)
    {
        auto& curveA = curve (c2r2, 0);
        processor->model().bindSegmentLanes (c2r2, 0, 0);
        processor->model().endSegmentGestures();
        auto& pool = processor->pools().segmentPool();
        int slot = -1;
        // A claim outlives its gesture, so the slot is still found here. One bind claims one slot,
        // so the last match is the only one.
        for (int s = 0; s < pool.slotCount(); ++s)
            if (pool.keyOf (s) != pool::noClaim)
                slot = s;
        ASSERT_GE (slot, 0);

        setLane (pool, slot, 0, 0.5f);  // Bend X
        setLane (pool, slot, 1, 0.01f); // Bend Y, below the snap
        setLane (pool, slot, 4, -2.0f); // Fold Span
        // These lanes carry plain values, so 0.5 and -2 arrive as they are, while 0.01 is close
        // enough to zero to become 0. The result says whether anything changed, hence false when
        // the same lanes are applied again.
        EXPECT_TRUE (processor->model().applySegmentLanes (c2r2, 0, curveA, true, false, true, true));
        EXPECT_FLOAT_EQ (curveA.nodes[0].bendS, 0.5f);
        EXPECT_EQ (curveA.nodes[0].bendEL, 0.0f);
        EXPECT_FLOAT_EQ (curveA.nodes[0].foldSpan, -2.0f);
        EXPECT_FALSE (processor->model().applySegmentLanes (c2r2, 0, curveA, true, false, true, true)) << "settled";
    }

    // With frames stored at 0 and 1, position 0.5 lies between them and lanes wait. At 1.0 the
    // stage rests on a frame and takes them.
    TEST_F (SlotLanesTest, BetweenTwoSavedFramesLanesWait)
    {
        CurveTable table;
        CurveTable::makeBlank (table);
        CurveTable::makeIdentity (table);
        {
            const ShaperAudioProcessor::EditLock lock (*processor);
            ASSERT_TRUE (curve (c2r2, 0).storeFrame (0, table));
            ASSERT_TRUE (curve (c2r2, 0).storeFrame (1, table));
        }
        ASSERT_TRUE (curve (c2r2, 0).hasFrames());

        setPlain (stageId (c2r2, "framePos"), 0.5f);
        EXPECT_FALSE (processor->model().shouldApplyLanes (c2r2, false));
        setPlain (stageId (c2r2, "framePos"), 1.0f);
        EXPECT_TRUE (processor->model().shouldApplyLanes (c2r2, false));
        EXPECT_TRUE (processor->model().shouldApplyLanes (c2r1, false)) << "a stage without frames always takes lanes";
    }

    struct ClaimLayerCase
    {
        const char* name;
        int claimedLayer;
    };

    class ClaimLayerTest : public SlotLanesTest, public ::testing::WithParamInterface<ClaimLayerCase>
    {
    };

    // Copying layer A into B duplicates the uids, so a uid alone cannot say which node a lane
    // means, and the layer in the claim has to decide. Lane 0.75 becomes y = 0.5 on that layer
    // only.
    TEST_P (ClaimLayerTest, ALaneMovesOnlyTheLayerItsClaimNames)
    {
        const int claimed = GetParam().claimedLayer;
        const int other = 1 - claimed;
        setPlain (stageId (c2r2, "chanInd"), 0.5f); // layers split
        {
            const ShaperAudioProcessor::EditLock lock (*processor);
            curve (c2r2, 1).copyFrom (curve (c2r2, 0)); // layer B seeded from A, uids and all
        }
        ASSERT_EQ (curve (c2r2, 0).nodes[1].uid, curve (c2r2, 1).nodes[1].uid) << "one uid on both layers";
        const int slot = claimNode (c2r2, claimed, 1);
        ASSERT_GE (slot, 0);

        setLane (processor->pools().nodePool(), slot, laneY, 0.75f);
        std::uint32_t changeMask = 0;
        EXPECT_TRUE (processor->model().syncStageNodeLanes (c2r2, false, changeMask));

        EXPECT_FLOAT_EQ (curve (c2r2, claimed).nodes[1].y, 0.5f);
        EXPECT_EQ (curve (c2r2, other).nodes[1].y, 0.0f) << "the same uid on the other layer stays";
        // One bit per stage and layer, at stage * 2 + layer: stage 2's layer B would be bit 5.
        // Equality also shows that no other bit was set.
        EXPECT_EQ (changeMask, 1u << (c2r2 * 2 + claimed));
    }

    INSTANTIATE_TEST_SUITE_P (Cases, ClaimLayerTest,
                              ::testing::Values (ClaimLayerCase{ "LayerA", 0 }, ClaimLayerCase{ "LayerB", 1 }),
                              [] (const auto& row) { return std::string (row.param.name); });

    TEST_F (SlotLanesTest, AStampStaysRecentForTwoSecondsOfBlocks)
    {
        processor->setRateAndBufferSizeDetails (48000.0, 512);
        const auto now = processor->getAudioBlockCounter();
        // Stamps are given as an age from the current counter. At 187 blocks the two seconds are
        // not yet over, at 188 they are. With the first argument false, even an age of 0 does not
        // count.
        EXPECT_TRUE (processor->model().stampIsRecent (true, now - 187u));
        EXPECT_FALSE (processor->model().stampIsRecent (true, now - 188u)); // ceil (96000 / 512) = 188
        EXPECT_FALSE (processor->model().stampIsRecent (false, now));
    }

    TEST_F (SlotLanesTest, HostAutomationReachesTheCurveInTheNextSynchronisation)
    {
        const int slot = claimNode (c2r2, 0, 1);
        ASSERT_GE (slot, 0);
        // Cleared so that the bits checked next come from the lane write.
        processor->clearChangeFlags();

        setLane (processor->pools().nodePool(), slot, laneY, 0.75f);
        EXPECT_EQ (processor->getChangeFlags() & 3, 3) << "a lane change asks for both synchronisations";

        processor->model().syncModelSide (dt, -1.0f);
        EXPECT_FLOAT_EQ (curve (c2r2, 0).nodes[1].y, 0.5f);
    }

} // namespace
} // namespace shaper::test
