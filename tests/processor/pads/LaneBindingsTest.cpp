/*
 * Exercises how a pool slot claimed for one curve segment ties its host lanes to what they drive:
 * the segment's bends under the default routing, or algorithm controls under a custom one. Setup
 * claims the slot; a test then changes the routing or the claim, refreshes or applies the lanes,
 * and reads back the binding, lane values and curve. Two conventions run through the checks: NaN
 * stands for a lane with no value to push, and the low byte of the binding's sequence is zero
 * while no write is open.
 */
#include "processor/PadRoutingFixture.h"
#include "support/PoolLanes.h"

#include <cmath>
#include <limits>

namespace shaper::test
{
namespace
{
    using slot::makeInstance;

    // A segment of c2r2's layer A (its first two nodes) claimed by a "seg" pool slot.
    class LaneBindingsTest : public PadRoutingFixture
    {
    protected:
        void SetUp() override
        {
            // The base fixture comes first because the processor it provides is used from the next
            // line on. Node uids must exist before the claim, since the key is built from the left
            // node's uid.
            PadRoutingFixture::SetUp();
            auto& curve = layer (c2r2, 0);
            curve.ensureNodeUids();
            left = curve.nodes[0].uid;
            right = curve.nodes[1].uid;
            key = SlotPools::nodeClaimKey (c2r2, 0, left);
            slotIndex = processor->pools().segmentPool().claim (key);
            ASSERT_GE (slotIndex, 0);
        }

        // Looked up by slot index on each call, so a test that releases and reclaims must get the
        // same index back for this to stay meaningful.
        const PadSystem::LaneBinding& binding() { return processor->pads().laneBinding (slotIndex); }

        std::array<float, pool::segmentLaneCount> laneValues()
        {
            // Gives the values the binding would put on its lanes, worked out from the curve and
            // the routing; hostLane() reads what the host parameter holds, so comparing the two
            // shows whether a push took place.
            return processor->pads().readSlotLaneValues (slotIndex, c2r2, 0, layer (c2r2, 0), 0);
        }

        float hostLane (int lane)
        {
            return processor->pools().segmentPool().laneParameter (slotIndex, lane)->getValue();
        }

        /** The built-in bender with an extra tame.round; X and Y keep the bends unless told. */
        static slot::Slot customRouting (bool bendAxes)
        {
            auto routing = defaultPadRoute (slot::Slot::benderId);
            // Dropping the assigns leaves axes 0 and 1 bound to nothing, so a test can see unbound
            // axes or bind them itself.
            if (!bendAxes)
                routing.main.assigns.clear();
            routing.main.custom = true;
            routing.main.instances.add (makeInstance (40, "tame.round", 2));
            // Axis 2 gets the first control of instance 40. Axes 0 to 3 appear on lanes 0, 1, 7
            // and 8, so this control is seen on lane 7.
            routing.main.appendAssign (2, 40, 0);
            return routing;
        }

        /** The uid of the last op of the algorithm bound to a segment of c2r2's layer A; 0 when none. */
        std::uint32_t segmentOpUid (const char* id)
        {
            // The loop runs on after a match, so a later op with the same algorithm replaces an
            // earlier one. Zero means no match, and callers assert against it before using the
            // uid.
            std::uint32_t uid = 0;
            for (const auto& op : layer (c2r2, 0).chain->ops)
                if (op.isNodeBound() && op.hasAlgoId (id))
                    uid = op.uid;
            return uid;
        }

        std::uint32_t left = 0;
        std::uint32_t right = 0;
        int key = pool::noClaim;
        int slotIndex = -1;
    };

    TEST_F (LaneBindingsTest, FreeOrOffGridSlotsRefreshToCleared)
    {
        ASSERT_TRUE (processor->pads().setSegmentRouting (c2r2, left, right, customRouting (true)));
        ASSERT_TRUE (binding().custom.load());
        auto& pool = processor->pools().segmentPool();
        for (const char* name : { "free", "stage 12" })
        {
            processor->pads().refreshLaneBinding (slotIndex);
            ASSERT_TRUE (binding().custom.load() || std::string (name) == "stage 12");
            pool.releaseSlot (slotIndex);
            if (std::string (name) == "stage 12")
            {
                // The key carries 12 in its top four bits above the node's uid. The shift is
                // unsigned because 12 << 28 is larger than a signed int can hold. The pool accepts
                // the claim, so it is the refresh that has to clear the binding.
                ASSERT_EQ (pool.claim ((int) ((12u << 28) | left)), slotIndex);
            }
            processor->pads().refreshLaneBinding (slotIndex);
            EXPECT_FALSE (binding().custom.load()) << name;
            for (const auto& word : binding().words)
                EXPECT_EQ (word.load(), 0u) << name;
            // Clearing counts as a write too, and it must be finished: a low byte left non-zero
            // would make the slot look as if it were still being rewritten.
            EXPECT_EQ (binding().seq.load() & 0xffu, 0u) << name;
            pool.releaseSlot (slotIndex);
            // Puts the fixture's own claim back for the next pass, and insists on the same slot
            // because binding() goes by the stored index.
            ASSERT_EQ (pool.claim (key), slotIndex);
            processor->pads().refreshLaneBinding (slotIndex);
        }
        processor->pads().refreshLaneBinding (8); // no such slot
    }

    TEST_F (LaneBindingsTest, ADefaultRoutingShowsTheBendsAndNeverTheControlLanes)
    {
        layer (c2r2, 0).setSegmentBend (0, 0.4f, -0.2f, true);
        processor->pads().refreshLaneBinding (slotIndex);
        EXPECT_FALSE (binding().custom.load());
        const auto values = laneValues();
        // Compared with the node's stored fields, not the arguments above, so the check holds
        // whatever form setSegmentBend() keeps the bends in.
        EXPECT_FLOAT_EQ (values[0], layer (c2r2, 0).nodes[0].bendS);
        EXPECT_FLOAT_EQ (values[1], layer (c2r2, 0).nodes[0].bendEL);
        EXPECT_TRUE (std::isnan (values[7]));
        EXPECT_TRUE (std::isnan (values[8]));
        // With no control bound, the name passed in comes back as it was.
        EXPECT_EQ (processor->pads().boundLaneName (key, 7, "Ctrl X default"), "Ctrl X default");
    }

    TEST_F (LaneBindingsTest, CustomAxesFollowTheirControlsAndUnboundAxesShowTheirAxisName)
    {
        ASSERT_TRUE (processor->pads().setSegmentRouting (c2r2, left, right, customRouting (false)));
        ASSERT_TRUE (binding().custom.load());
        EXPECT_TRUE (processor->pads().takeSegLaneNamesStale());

        const auto* round = algo::find ("tame.round");
        // A caption equal to the control's name is shown once; otherwise the label is the caption,
        // a space and the control's name.
        const juce::String roundName = juce::String (round->caption) == round->controls[0].name
                                           ? juce::String (round->caption)
                                           : juce::String (round->caption) + " " + round->controls[0].name;
        struct Case
        {
            int lane;
            juce::String name;
            bool pushed;
        };
        // Only axis 2 has a control here, so lane 7 alone carries a finite value. The other three
        // axis lanes ignore the passed default and show their axis name.
        const Case cases[] = { { 0, "X", false }, { 1, "Y", false }, { 7, roundName, true }, { 8, "Ctrl Y", false } };
        const auto values = laneValues();
        for (const auto& c : cases)
        {
            EXPECT_EQ (processor->pads().boundLaneName (key, c.lane, "default"), c.name) << c.lane;
            EXPECT_EQ (std::isfinite (values[(size_t) c.lane]), c.pushed) << c.lane;
        }
        // Lane 2 belongs to no axis, and key + 1 is not the claimed key, so both fall back to the
        // name handed in.
        EXPECT_EQ (processor->pads().boundLaneName (key, 2, "Fold"), "Fold");
        EXPECT_EQ (processor->pads().boundLaneName (key + 1, 7, "other"), "other");

        // The bound control's value is on its lane, as its place in the control's range.
        const auto roundUid = segmentOpUid ("tame.round");
        ASSERT_NE (roundUid, 0u);
        const auto& control = round->controls[0];
        const float value = processor->pads().instanceValue (c2r2, 0, roundUid, 0);
        EXPECT_FLOAT_EQ (values[7], control.rangeFraction (value));
        // The host parameter already agrees although no refresh was called here: setting the
        // routing has pushed the value.
        EXPECT_NEAR (hostLane (7), values[7], 1.0e-6f);

        // Setting the control mirrors it into the lane.
        ASSERT_TRUE (processor->pads().setInstanceControl (c2r2, 0, roundUid, 0, control.max));
        EXPECT_NEAR (hostLane (7), 1.0f, 1.0e-6f);
        EXPECT_EQ (binding().seq.load() & 0xffu, 0u);
    }

    TEST_F (LaneBindingsTest, ARangeOfOneValueSitsAtTheLowEndOfEveryLane)
    {
        algo::AlgoParam control = algo::makeControl ("FIXED", 0.5f, 0.5f, 0.5f);
        // Axes 0 and 1 are bipolar, so their low end is -1; axes 2 and 3 run from 0 to 1. Minimum
        // equal to maximum leaves no width to divide by, so the low end is the defined answer.
        const float expected[4] = { -1.0f, -1.0f, 0.0f, 0.0f };
        for (int axis = 0; axis < 4; ++axis)
            EXPECT_EQ (PadSystem::bindingLaneValue (control, 0.5f, axis), expected[axis]) << axis;
        control = algo::makeControl ("SPAN", 0.0f, 4.0f, 0.0f);
        // 3 of 0 to 4 is 0.75 of the range: 2 * 0.75 - 1 = 0.5 on a bipolar axis, and plain 0.75
        // on axis 3. The 9 below lies past the maximum and is held at 1.
        EXPECT_EQ (PadSystem::bindingLaneValue (control, 3.0f, 1), 0.5f);
        EXPECT_EQ (PadSystem::bindingLaneValue (control, 3.0f, 3), 0.75f);
        EXPECT_EQ (PadSystem::bindingLaneValue (control, 9.0f, 2), 1.0f);
    }

    TEST_F (LaneBindingsTest, HostBendsBelowTheDeadZoneSetZero)
    {
        ASSERT_TRUE (processor->pads().setSegmentRouting (c2r2, left, right, customRouting (true)));
        auto& curve = layer (c2r2, 0);
        struct Case
        {
            float lane;
            float bend;
        };
        for (const auto& c : { Case{ 0.01f, 0.0f }, Case{ -0.015f, 0.0f }, Case{ 0.5f, 0.5f } })
        {
            // Starting each case from 0.7 makes every expected bend a real change, so a lane that
            // was ignored would show.
            curve.setSegmentBend (0, 0.7f, 0.0f, true);
            auto snapshot = processor->pads().snapshotLaneBinding (slotIndex);
            ASSERT_TRUE (snapshot.valid);
            // Only the first axis carries a value; NaN in the other three means there is nothing
            // to apply for them.
            snapshot.laneValues = { c.lane, std::numeric_limits<float>::quiet_NaN(),
                                    std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN() };
            EXPECT_TRUE (processor->pads().applyLanesToBinding (slotIndex, curve, snapshot)) << c.lane;
            EXPECT_NEAR (curve.nodes[0].bendS, c.bend, 1.0e-5f) << c.lane;
        }
        // The last node owns no segment.
        auto snapshot = processor->pads().snapshotLaneBinding (slotIndex);
        // The snapshot was taken under the first node's claim. Moving the slot to the last node
        // leaves no segment to write to, so applying must report that nothing changed.
        processor->pools().segmentPool().releaseSlot (slotIndex);
        ASSERT_EQ (processor->pools().segmentPool().claim (SlotPools::nodeClaimKey (c2r2, 0, curve.nodes.back().uid)),
                   slotIndex);
        EXPECT_FALSE (processor->pads().applyLanesToBinding (slotIndex, curve, snapshot));
    }

    TEST_F (LaneBindingsTest, TheBendXLaneOfACustomSegmentDrivesItsBoundControlNotItsBend)
    {
        // The custom routing puts tame.round's first control on axis 0, the Bend X lane.
        auto routing = customRouting (false);
        routing.main.appendAssign (0, 40, 0);
        const auto& control = controlOf ("tame.round", 0);
        struct Case
        {
            const char* name;
            bool custom;
            float lane; // Bend X, bipolar
            float bendS;
            float controlPosition;  // NaN: the control is left alone
            bool writeOpen = false; // the binding is being rewritten: the slot waits for the next pass
        };
        const float unchanged = std::numeric_limits<float>::quiet_NaN();
        // A bipolar lane maps to a control position by (lane + 1) / 2: 0.5 gives 0.75 and -1 gives
        // 0. In the custom cases the bend stays at 0, since the lane no longer drives it.
        const Case cases[] = { { "plain", false, 0.5f, 0.5f, unchanged },
                               { "custom", true, 0.5f, 0.0f, 0.75f },
                               { "custom low end", true, -1.0f, 0.0f, 0.0f },
                               { "plain while its binding is written", false, 0.5f, 0.0f, unchanged, true } };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            // An unchanged routing reports false; the binding tells which one the segment has.
            processor->pads().setSegmentRouting (c2r2, left, right,
                                                 c.custom ? routing : defaultPadRoute (slot::Slot::benderId));
            ASSERT_EQ (binding().custom.load(), c.custom);
            auto& curve = layer (c2r2, 0);
            curve.setSegmentBend (0, 0.0f, 0.0f, true);
            const std::uint32_t roundUid = c.custom ? segmentOpUid ("tame.round") : 0;
            if (c.custom)
            {
                ASSERT_NE (roundUid, 0u);
                // A start at 0.3 differs from both expected positions, 0.75 and 0, so either
                // outcome shows as a change.
                ASSERT_TRUE (
                    processor->pads().setInstanceControl (c2r2, 0, roundUid, 0, control.fromNormalised (0.3f)));
            }
            const float before = c.custom ? processor->pads().instanceValue (c2r2, 0, roundUid, 0) : 0.0f;

            auto& seq = const_cast<PadSystem::LaneBinding&> (binding()).seq;
            // Opens a write by hand: the low byte becomes 1, and the apply below must leave the
            // curve alone and return false. Adding 255 afterwards completes the step of 256, which
            // brings the low byte back to zero.
            if (c.writeOpen)
                seq.fetch_add (1);
            setLane (processor->pools().segmentPool(), slotIndex, 0, c.lane);
            EXPECT_NE (processor->model().applySegmentLanes (c2r2, 0, curve, true, false, true, true), c.writeOpen);
            if (c.writeOpen)
                seq.fetch_add (255);

            EXPECT_FLOAT_EQ (curve.nodes[0].bendS, c.bendS);
            EXPECT_EQ (curve.nodes[0].bendEL, 0.0f);
            if (c.custom)
            {
                const float now = processor->pads().instanceValue (c2r2, 0, roundUid, 0);
                EXPECT_NE (now, before);
                EXPECT_TRUE (control.matchesNormalised (c.controlPosition, now)) << now;
            }
            if (!c.writeOpen)
            {
                // A second pass with the same lane finds curve and control already in place.
                // Reporting a change again would mean the lanes never come to rest.
                EXPECT_FALSE (processor->model().applySegmentLanes (c2r2, 0, curve, true, false, true, true))
                    << "settled";
            }
        }
    }

    TEST_F (LaneBindingsTest, AnUnchangedRefreshPushesNothingAndLeavesTheSequence)
    {
        ASSERT_TRUE (processor->pads().setSegmentRouting (c2r2, left, right, customRouting (true)));
        const auto seq = binding().seq.load();
        EXPECT_EQ (seq & 0xffu, 0u);
        auto* lane0 = processor->pools().segmentPool().laneParameter (slotIndex, 0);
        // A value the binding did not produce acts as a marker: a refresh that pushed lanes would
        // overwrite it.
        lane0->setValueNotifyingHost (0.123f);
        processor->pads().refreshLaneBinding (slotIndex);
        EXPECT_EQ (binding().seq.load(), seq);
        EXPECT_FLOAT_EQ (lane0->getValue(), 0.123f);

        // A changed routing is a write: one more finished write of 256.
        auto routing = customRouting (true);
        routing.main.instances.add (makeInstance (41, "tame.iron", 3));
        routing.main.appendAssign (3, 41, 0);
        processor->pads().setSegmentRouting (c2r2, left, right, routing);
        // The low byte is back at zero and the count above it is one higher, so the whole routing
        // change went out as a single write. The newly bound axis 3 now has a non-zero word.
        EXPECT_EQ (binding().seq.load(), seq + 256u);
        EXPECT_NE (binding().words[3].load(), 0u);
    }
} // namespace
} // namespace shaper::test
