/*
 * Checks the slot pools in both directions: host writes that leave a claimed lane for the
 * services, and values or saved claims that enter the pools. The fixture binds the pools to a test
 * host's parameter tree and puts them on a clock that the tests move by hand. Each test acts on a
 * pool, then compares what the recording services noted, or what the lane now holds, with fixed
 * numbers.
 */
#include "params/LayoutTestHost.h"

#include "engine/StageId.h"
#include "params/EqFieldTable.h"
#include "processor/pools/SlotPools.h"
#include "state/StateTreeKeys.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace shaper::test
{
namespace
{
    // Lives at namespace scope because the pools take their clock as a plain function. It outlasts
    // a single test, so SetUp puts it back to 1000.
    std::uint32_t fakeNowMs = 1000;
    std::uint32_t fakeClock()
    {
        return fakeNowMs;
    }

    // Stands in for the processor: records what the pools ask and tell, and answers with fixed
    // values so that each push can be traced to its source.
    struct RecordingServices : SlotPoolServices
    {
        void eqLaneChanged() noexcept override { ++eqLaneChanges; }
        void curveLaneChanged() noexcept override { ++curveLaneChanges; }
        void claimedLaneEdited (int stage) override { editedStage = stage; }
        void hostEqValue (int side, int node, int field, float value) noexcept override
        {
            ++hostEqValues;
            lastSide = side;
            lastNode = node;
            lastField = field;
            lastValue = value;
        }
        model::CurveModel& claimedCurve (int, int) override { return curve; }
        // Each node id counts as present, so the tests can claim ids such as 9 or 40 without
        // building a curve that holds them.
        bool curveHasNode (int, int, std::uint32_t) override { return true; }
        float eqNodeValue (int side, int node, int field) override
        {
            // Keeps the last question only. A claim that asks for several fields of one node
            // leaves the same pair behind.
            asked = { side, node };
            return field == 0 ? eqGain : 0.0f;
        }
        std::array<float, pool::nodeLaneCount> nodeSlotValues (const model::CurveNode&) override { return {}; }
        std::array<float, pool::segmentLaneCount> segmentSlotValues (int, int, int, const model::CurveModel&,
                                                                     int) override
        {
            std::array<float, pool::segmentLaneCount> values;
            values.fill (std::numeric_limits<float>::quiet_NaN());
            return values;
        }
        juce::String boundLaneName (int, int, const juce::String& defaultName) override { return defaultName; }
        void parameterInfoChanged() override {}

        void forget()
        {
            // Run before each case so that a record left by the previous one cannot satisfy the
            // next: -1 is no stage, side, node or field. The gain, the last value and the last
            // question stay as they are.
            eqLaneChanges = curveLaneChanges = hostEqValues = 0;
            editedStage = lastSide = lastNode = lastField = -1;
        }

        model::CurveModel curve;
        float eqGain = 6.0f;
        std::pair<int, int> asked{ -1, -1 };
        int eqLaneChanges = 0;
        int curveLaneChanges = 0;
        int editedStage = -1;
        int hostEqValues = 0;
        int lastSide = -1;
        int lastNode = -1;
        int lastField = -1;
        float lastValue = 0.0f;
    };

    class SlotPoolsTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            fakeNowMs = 1000;
            for (auto* slotPool : { &pools.eqPool(), &pools.nodePool(), &pools.segmentPool() })
                slotPool->setMillisecondClock (&fakeClock);
            pools.bindParameters (host.tree, nullptr);
        }

        void TearDown() override { pools.unbindParameters(); }

        // The order of these members matters: the pools are built from the services, so the
        // services come first, and destruction in reverse order ends the pools while services and
        // tree still exist.
        LayoutTestHost host;
        RecordingServices services;
        SlotPools pools{ services };
    };

    // A host write of a claimed lane, long after the pool's own push, reaches the services: every
    // lane change first, then the claimant's stage and, for an EQ lane only, the decoded node field.
    TEST_F (SlotPoolsTest, HostWritesOfClaimedLanesReachTheServices)
    {
        struct Case
        {
            const char* name;
            int poolKind;
            int key;
            int lane;
            int stage;
            int side;
            int node;
        };
        // A side at or above numStages belongs to the same stage as the side numStages lower. The
        // "eq pre" case must therefore report stage c1r2 but keep c1r2 + numStages as its side.
        const Case cases[] = {
            { "eq main", 0, SlotPools::eqKey (c3r2, 7), 2, c3r2, c3r2, 7 },
            { "eq pre", 0, SlotPools::eqKey (c1r2 + numStages, 11), 0, c1r2, c1r2 + numStages, 11 },
            { "node", 1, SlotPools::nodeClaimKey (c4r1, 1, 9), 1, c4r1, -1, -1 },
            { "seg", 2, SlotPools::nodeClaimKey (c2r3, 0, 3), 0, c2r3, -1, -1 },
        };
        for (const auto& c : cases)
        {
            services.forget();
            auto& slotPool = c.poolKind == 0   ? pools.eqPool()
                             : c.poolKind == 1 ? pools.nodePool()
                                               : pools.segmentPool();
            const int slot = slotPool.claim (c.key);
            ASSERT_GE (slot, 0) << c.name;
            auto* lane = slotPool.laneParameter (slot, c.lane);
            ASSERT_NE (lane, nullptr) << c.name;
            fakeNowMs += 1000;
            // Crosses the middle whatever the lane holds, so the write is a real change: 0.7 goes
            // to 0.2, and 0.5 goes to 0.8.
            lane->setValueNotifyingHost (lane->getValue() > 0.5f ? 0.2f : 0.8f);

            EXPECT_EQ (services.eqLaneChanges > 0, c.poolKind == 0) << c.name;
            EXPECT_EQ (services.curveLaneChanges > 0, c.poolKind != 0) << c.name;
            EXPECT_EQ (services.editedStage, c.stage) << c.name;
            EXPECT_EQ (services.hostEqValues, c.poolKind == 0 ? 1 : 0) << c.name;
            if (c.poolKind == 0)
            {
                EXPECT_EQ (services.lastSide, c.side) << c.name;
                EXPECT_EQ (services.lastNode, c.node) << c.name;
                EXPECT_EQ (services.lastField, c.lane) << c.name;
                EXPECT_NEAR (services.lastValue, lane->convertFrom0to1 (lane->getValue()), 1.0e-4f) << c.name;
            }
            // Released by key, not by slot, so that the next case on the same pool starts without
            // this claim.
            slotPool.release (c.key);
        }
    }

    // Claiming an EQ slot pushes the claimant's values, read from the services, into the lanes.
    TEST_F (SlotPoolsTest, AnEqClaimPushesTheNodesValues)
    {
        const int side = c2r2 + numStages;
        pools.assignEqSlot (side, 4, 3);
        EXPECT_EQ (pools.eqSlotOf (side, 4), 3);
        EXPECT_EQ (services.asked, std::make_pair (side, 4));
        auto* gain = pools.eqPool().laneParameter (3, 0);
        EXPECT_NEAR (gain->convertFrom0to1 (gain->getValue()), 6.0f, 1.0e-3f);

        services.eqGain = -3.0f;
        // The lane is addressed by side and node, so the push has to find slot 3 through the claim
        // and read the gain afresh.
        pools.pushEqNodeLane (side, 4, 0);
        EXPECT_NEAR (gain->convertFrom0to1 (gain->getValue()), -3.0f, 1.0e-3f);
    }

    // The pools' state part is one "SLOTPOOLS" child with a "SLOTPOOL" per claimed pool, and reads
    // back into another instance's pools claim for claim.
    TEST_F (SlotPoolsTest, TheStatePartRoundTrips)
    {
        EXPECT_FALSE (pools.writeSlotPools().isValid()) << "no claims, no child";
        pools.assignEqSlot (c1r1, 2, 5);
        // No slot is named here, so the pool picks one; the check after reading back expects slot
        // 0.
        pools.nodePool().claim (SlotPools::nodeClaimKey (c4r3, 1, 40));
        juce::ValueTree state ("STATE");
        state.appendChild (pools.writeSlotPools(), nullptr);
        const auto written = state.getChildWithName ("SLOTPOOLS");
        ASSERT_TRUE (written.isValid());
        // One child for the EQ pool and one for the node pool. The segment pool has no claim and
        // adds none.
        EXPECT_EQ (written.getNumChildren(), 2);

        LayoutTestHost otherHost;
        RecordingServices otherServices;
        SlotPools other{ otherServices };
        other.bindParameters (otherHost.tree, nullptr);
        other.readSlotPools (state, false);
        EXPECT_EQ (other.eqSlotOf (c1r1, 2), 5);
        // An EQ claim placed in a chosen slot comes back locked as well as claimed.
        EXPECT_TRUE (other.eqPool().isLocked (5));
        EXPECT_EQ (other.nodePool().keyOf (0), SlotPools::nodeClaimKey (c4r3, 1, 40));
        // Reading replaces the claims instead of merging them.
        other.readSlotPools (juce::ValueTree ("STATE"), false);
        EXPECT_EQ (other.eqSlotOf (c1r1, 2), -1) << "a state without the child has no claims";
        // TearDown covers only the fixture's pools, so this instance is unbound here, while its
        // own tree is alive.
        other.unbindParameters();
    }
} // namespace
} // namespace shaper::test
