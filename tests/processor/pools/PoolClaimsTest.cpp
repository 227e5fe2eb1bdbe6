/*
 * Tests how nodes and segments claim slots in the EQ, node and segment pools, and how a slot's
 * host lanes and its claimant then affect each other. A claim is one packed key held by the slot;
 * labels, liveness checks and reverse look-ups all work from it. Curve claims go by a node's uid
 * and not its index, so tests that edit a curve take the edit lock, give new nodes uids and only
 * then claim, refresh or tick. The later tests follow the traffic both ways: a drag on an EQ node
 * shows up as gestures on its lanes, and a lane change from the host reaches the EQ bank or, for
 * curves, only raises flags.
 */
#include "../CurveEditFixture.h"
#include "processor/CurveLayers.h"
#include "state/DefaultPadRoutes.h"
#include "state/SlotSections.h"

namespace shaper::test
{
namespace
{
    // The same number serves as the field in an EQ bank and as the lane in the EQ pool.
    constexpr int gainField = 0;

    // Finds a stage by its label, so the tests do not depend on the order of stages. It returns -1
    // when there is none, which callers must rule out before building a key from it.
    int stageNamed (const char* label)
    {
        for (int stage = 0; stage < numStages; ++stage)
            if (stageLabel (stage) == label)
                return stage;
        return -1;
    }

    // A juce::String made straight from a char pointer expects ASCII, so text with the middle dot
    // has to go through the UTF-8 pointer.
    juce::String utf8 (const char* text)
    {
        return juce::String (juce::CharPointer_UTF8 (text));
    }

    // Counts the host-display updates that carry the parameter-info flag.
    struct InfoCounter : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            if (details.parameterInfoChanged)
                ++changes;
        }
        int changes = 0;
    };

    // Records the gestures one slot's lanes see, in order: +lane for a begin, -(lane + 1) for an end.
    struct GestureLog : juce::AudioProcessorParameter::Listener
    {
        // Lanes without a parameter are skipped, so a position in the list is the pool's lane
        // number only as long as no lane is missing.
        GestureLog (pool::SlotPool& slotPool, int slotIndex)
        {
            for (int lane = 0; lane < slotPool.laneCount(); ++lane)
                if (auto* p = slotPool.laneParameter (slotIndex, lane))
                {
                    p->addListener (this);
                    lanes.push_back (p);
                }
        }
        // The parameters belong to the processor and outlive the log, so they must not keep a
        // pointer to it.
        ~GestureLog() override
        {
            for (auto* p : lanes)
                p->removeListener (this);
        }
        void parameterValueChanged (int, float) override {}
        void parameterGestureChanged (int index, bool starting) override
        {
            // The callback passes the parameter's index in the whole processor, which is
            // translated to a lane here. The extra 1 on an end keeps lane 0 distinct: it begins as
            // 0 and ends as -1, lane 1 as 1 and -2.
            for (size_t lane = 0; lane < lanes.size(); ++lane)
                if (lanes[lane]->getParameterIndex() == index)
                    events.push_back (starting ? (int) lane : -((int) lane + 1));
        }
        int begins() const
        {
            // Lane 0 begins as 0, so zero counts as a begin.
            return (int) std::count_if (events.begin(), events.end(), [] (int e) { return e >= 0; });
        }
        std::vector<juce::AudioProcessorParameter*> lanes;
        std::vector<int> events;
    };

    using PoolClaims = CurveEditFixture;

    // The top four bits hold the stage, bit 27 the layer and the low bits the uid. Stage 11 on
    // layer B with uid 5 is 0xB0000000 + 0x08000000 + 5. As an int that is negative, so the checks
    // cast to unsigned before shifting, or the sign would be carried down.
    TEST_F (PoolClaims, KeysCarryStageLayerAndSide)
    {
        const int key = SlotPools::nodeClaimKey (11, layerB, 5);
        EXPECT_EQ ((std::uint32_t) key, 0xB8000005u);
        EXPECT_EQ ((std::uint32_t) key >> 28, 11u);
        EXPECT_EQ (((std::uint32_t) key >> 27) & 1u, 1u);

        struct Case
        {
            int side, node;
            std::uint32_t key;
        };
        // EQ keys use bit 27 for the pre side: side 23 is stage 11 plus 12, giving 0xB0000000 +
        // 0x08000000 + 11. Side 0 with node 0 packs to 0, so a key of 0 is a real claim and must
        // not be taken for an empty slot.
        for (const auto& c :
             { Case{ 12, 11, 0x0800000Bu }, Case{ 0, 0, 0u }, Case{ 11, 3, 0xB0000003u }, Case{ 23, 11, 0xB800000Bu } })
        {
            const int eqKey = SlotPools::eqKey (c.side, c.node);
            EXPECT_EQ ((std::uint32_t) eqKey, c.key) << c.side;
            EXPECT_EQ (SlotPools::eqKeySide (eqKey), c.side);
        }
    }

    // Labels count from 1 where the code counts from 0: slot 2 reads as 3 and node index 1 as node
    // 2. A uid that no node carries, such as 777, reads as a question mark.
    TEST_F (PoolClaims, LabelsNameStageLayerAndPosition)
    {
        const int c1r2 = stageNamed ("C1R2");
        const int c4r3 = stageNamed ("C4R3");
        ASSERT_GE (c1r2, 0);
        ASSERT_GE (c4r3, 0);
        threeNodes (0, layerA, 0.2f, 0.3f);
        // The first argument picks the pool: true for nodes, false for segments.
        processor->pools().assignCurveSlot (true, 0, 1, layerA, 2);

        struct Case
        {
            juce::String label, expected;
        };
        const Case cases[] = {
            { SlotPools::eqClaimLabel (SlotPools::eqKey (0, 2)), utf8 ("C2R1 \xc2\xb7 node 3") },
            { SlotPools::eqClaimLabel (SlotPools::eqKey (c1r2 + numStages, 11)), utf8 ("C1R2 pre \xc2\xb7 node 12") },
            { processor->pools().curveSlotLabel (true, 2), utf8 ("3   C2R1 A \xc2\xb7 node 2   (locked)") },
            { processor->pools().curveSlotLabel (true, 0), "1   free" },
            { processor->pools().curveClaimLabel (false, SlotPools::nodeClaimKey (c4r3, layerB, 777)),
              utf8 ("C4R3 B \xc2\xb7 seg ?") },
        };
        for (const auto& c : cases)
            EXPECT_EQ (c.label, c.expected);

        processor->pools().assignEqSlot (c1r2 + numStages, 11, 4);
        EXPECT_EQ (processor->pools().eqSlotLabel (4), utf8 ("5   C1R2 pre \xc2\xb7 node 12   (locked)"));
        // Start at -1, so the values checked below can only come from the call that found the
        // claim.
        int side = -1, node = -1;
        EXPECT_TRUE (processor->pools().eqSlotClaim (4, side, node));
        EXPECT_EQ (side, c1r2 + numStages);
        EXPECT_EQ (node, 11);
        EXPECT_FALSE (processor->pools().eqSlotClaim (3, side, node)) << "a free slot";
        EXPECT_FALSE (processor->pools().eqSlotClaim (16, side, node));
    }

    // Follows one claimed node through an insertion before it and its removal. The editor's label
    // moves from node 3 to node 4 and then to a question mark, while the host's title keeps the
    // text from the time of the claim.
    TEST_F (PoolClaims, EditorLabelFollowsTheNodeWhileTheHostTitleStays)
    {
        threeNodes (0, layerA, -0.2f, 0.3f);
        {
            const ShaperAudioProcessor::EditLock lock (*processor);
            ASSERT_EQ (curve (0, layerA).insertNode (0.5f, 0.1f), 2);
            // The claim is tied to the uid, so the inserted node needs one before a slot is
            // assigned to it.
            curve (0, layerA).ensureNodeUids();
        }
        processor->pools().assignCurveSlot (true, 0, 2, layerA, 0);
        EXPECT_EQ (processor->pools().curveSlotOf (true, 0, 2, layerA), 0);
        // There is no node at index 9, and the answer is -1 rather than a slot.
        EXPECT_EQ (processor->pools().curveSlotOf (true, 0, 9, layerA), -1);
        processor->pools().refreshCurveSlotNodeIndexes();
        const auto title = processor->pools().nodePool().slotTitle (0);
        EXPECT_TRUE (title.contains ("node 3")) << title;

        {
            const ShaperAudioProcessor::EditLock lock (*processor);
            // Lands at index 2, in front of the claimed node, which moves to index 3. The key does
            // not change, because the uid moves along with the node.
            ASSERT_EQ (curve (0, layerA).insertNode (0.1f, 0.0f), 2);
            curve (0, layerA).ensureNodeUids();
        }
        // After a curve edit the position shown in the label has to be looked up again, so the
        // refresh comes before the label is read.
        processor->pools().refreshCurveSlotNodeIndexes();
        EXPECT_TRUE (processor->pools().curveSlotLabel (true, 0).contains ("node 4"));
        EXPECT_EQ (processor->pools().nodePool().slotTitle (0), title);

        const int key = processor->pools().nodePool().keyOf (0);
        EXPECT_TRUE (processor->pools().isCurveClaimAlive (key));
        {
            const ShaperAudioProcessor::EditLock lock (*processor);
            // Index 3 is the claimed node after the second insertion, not the one just added.
            curve (0, layerA).removeNode (3);
        }
        processor->pools().refreshCurveSlotNodeIndexes();
        EXPECT_TRUE (processor->pools().curveSlotLabel (true, 0).endsWith ("node ?   (locked)"))
            << processor->pools().curveSlotLabel (true, 0);
        EXPECT_EQ (processor->pools().nodePool().slotTitle (0), title);
        EXPECT_FALSE (processor->pools().isCurveClaimAlive (key));
        // The callback answers whether a claim is still alive, and a slot is released when it says
        // no. Up to this call the dead claim still holds its slot, as the label above shows.
        processor->pools().nodePool().dropStaleNodeClaims (
            [this] (int stage, int layer, std::uint32_t uid)
            { return processor->pools().isCurveClaimAlive (SlotPools::nodeClaimKey (stage, layer, uid)); });
        EXPECT_EQ (processor->pools().nodePool().keyOf (0), pool::noClaim);
    }

    // The same release as above, but driven by the tick and for both curve pools. One node is
    // claimed as a node and as the start of a segment, so removing it must free a slot in each.
    TEST_F (PoolClaims, TheTickReleasesTheClaimsOfVanishedNodesInBothCurvePools)
    {
        threeNodes (0, layerA, -0.2f, 0.3f);
        {
            const ShaperAudioProcessor::EditLock lock (*processor);
            ASSERT_EQ (curve (0, layerA).insertNode (0.5f, 0.1f), 2);
            curve (0, layerA).ensureNodeUids();
        }
        processor->pools().assignCurveSlot (true, 0, 2, layerA, 0);
        processor->pools().assignCurveSlot (false, 0, 2, layerA, 1);
        processor->pools().assignCurveSlot (true, 0, 1, layerA, 2);
        // A tick with the nodes still in place comes first, to show that it does not simply drop
        // claims.
        processor->tick (ShaperAudioProcessor::tickSeconds);
        ASSERT_NE (processor->pools().nodePool().keyOf (0), pool::noClaim) << "a live node keeps its slot";
        ASSERT_NE (processor->pools().segmentPool().keyOf (1), pool::noClaim);
        {
            const ShaperAudioProcessor::EditLock lock (*processor);
            // Index 2 is the node with two claims. Node 1, held by slot 2, stays and so must its
            // claim.
            curve (0, layerA).removeNode (2);
        }
        processor->tick (ShaperAudioProcessor::tickSeconds);
        EXPECT_EQ (processor->pools().nodePool().keyOf (0), pool::noClaim);
        EXPECT_EQ (processor->pools().segmentPool().keyOf (1), pool::noClaim);
        EXPECT_NE (processor->pools().nodePool().keyOf (2), pool::noClaim) << "other claims stay";
    }

    TEST_F (PoolClaims, ARefreshedSegmentBindingAsksTheTickToRenewTheSegmentLaneNames)
    {
        // A segment in slot 0 whose own pad moves off the built-in bender routing: its lanes then
        // follow the pad's axes, and their names with them.
        threeNodes (0, layerA, -0.2f, 0.3f);
        processor->pools().assignCurveSlot (false, 0, 1, layerA, 0);
        // Starts from a copy of the built-in routing and swaps its assignments for a single one to
        // a new instance, 40, so that the lanes have a different binding.
        auto custom = defaultPadRoute (slot::Slot::benderId);
        custom.main.instances.add (slot::makeInstance (40, "warp.gamma", 0));
        custom.main.assigns.clear();
        custom.main.appendAssign (0, 40, 0);
        {
            const ShaperAudioProcessor::EditLock lock (*processor);
            const auto& nodes = curve (0, layerA).nodes;
            // The segment's own routing is filed under the uids of both its end nodes, which are
            // read under the same lock as the write.
            processor->model().setSlotRoutingTree (
                slot::replaceSegmentSlot (processor->model().slotRoutingTree(), 0, nodes[1].uid, nodes[2].uid, custom));
        }
        // Taking a request also clears it. Any left over from the setup are used up here, so the
        // next one can only come from the refresh.
        while (processor->pools().takeSegmentRelabel())
            ;
        processor->pads().refreshLaneBinding (0);
        EXPECT_TRUE (processor->pools().takeSegmentRelabel()) << "the changed binding asks for new names";
        // Assigning the same instance through 1 instead of 0 changes the binding a second time, so
        // the next refresh has something new to ask for.
        custom.main.assigns.clear();
        custom.main.appendAssign (1, 40, 0);
        {
            const ShaperAudioProcessor::EditLock lock (*processor);
            const auto& nodes = curve (0, layerA).nodes;
            processor->model().setSlotRoutingTree (
                slot::replaceSegmentSlot (processor->model().slotRoutingTree(), 0, nodes[1].uid, nodes[2].uid, custom));
        }
        processor->pads().refreshLaneBinding (0);
        processor->tick (ShaperAudioProcessor::tickSeconds);
        // The refresh raised the request as it did the first time, so finding none here means that
        // the tick consumed it.
        EXPECT_FALSE (processor->pools().takeSegmentRelabel()) << "the tick took the request";
    }

    // A lane change on a claimed curve node does not edit the curve itself. It marks the stage as
    // edited by the user and sets the two lowest change flags; the node's y stays put.
    TEST_F (PoolClaims, AHostNodeLaneChangeOnlyMarksTheStageAndRaisesTheCurveBits)
    {
        threeNodes (0, layerA, 0.2f, 0.3f);
        processor->pools().assignCurveSlot (true, 0, 1, layerA, 0);
        // A copy and not a reference, so it still holds the old position after the lane has
        // changed.
        const auto before = curve (0, layerA).nodes[1];
        // Both marks are cleared after the claim, since only what the lane change sets should
        // count.
        processor->model().stageEditState (0).userEdited = false;
        processor->clearChangeFlags();
        setLane (processor->pools().nodePool(), 0, 1, 0.9f);
        EXPECT_EQ (processor->getChangeFlags() & 0x3, 0x3);
        EXPECT_TRUE (processor->model().stageEditState (0).userEdited);
        EXPECT_EQ (curve (0, layerA).nodes[1].y, before.y) << "the lane readers move the node";
    }

    TEST_F (PoolClaims, AClaimRelabelsThePoolAndTellsTheHostOnce)
    {
        InfoCounter counter;
        processor->addListener (&counter);
        processor->pools().assignEqSlot (3, 4, 6);
        // The counter lives on the stack, so it is taken off before the checks and before the
        // release below, which would otherwise count too.
        processor->removeListener (&counter);
        EXPECT_EQ (counter.changes, 1);
        EXPECT_TRUE (processor->pools().eqPool().slotTitle (6).endsWith (
            SlotPools::eqClaimLabel (processor->pools().eqPool().keyOf (6))))
            << processor->pools().eqPool().slotTitle (6);
        EXPECT_EQ (processor->pools().eqSlotOf (3, 4), 6);
        // Assigning slot -1 releases the claim.
        processor->pools().assignEqSlot (3, 4, -1);
        EXPECT_EQ (processor->pools().eqSlotOf (3, 4), -1);
    }

    // A drag on a node that already has a slot opens and closes only the matching lane. A drag on
    // a node without one claims the first free slot, and each lane of that slot gets a short begin
    // and end before the dragged lane opens again.
    TEST_F (PoolClaims, AClaimedNodeGetsOneLaneGestureANewSlotPulsesEveryLane)
    {
        auto& eqPool = processor->pools().eqPool();
        processor->pools().assignEqSlot (0, 1, 0);
        auto* held = processor->eqNodes().eqNodeBank (0).parameter (1, gainField);
        ASSERT_NE (held, nullptr);
        {
            // The inner scope detaches this log before the second part begins.
            GestureLog log (eqPool, 0);
            held->beginGesture();
            EXPECT_EQ (log.events, std::vector<int> ({ gainField }));
            held->endGesture();
            EXPECT_EQ (log.events, std::vector<int> ({ gainField, -(gainField + 1) }));
        }

        const int fresh = 1; // the first free slot
        ASSERT_EQ (eqPool.keyOf (fresh), pool::noClaim);
        GestureLog log (eqPool, fresh);
        // Node 2 has no slot yet, so beginGesture is what claims one. Slot 0 is taken by node 1,
        // which leaves slot 1.
        auto* other = processor->eqNodes().eqNodeBank (0).parameter (2, 1);
        other->beginGesture();
        ASSERT_EQ (processor->pools().eqSlotOf (0, 2), fresh);
        // One begin from the pulse on each lane, plus a second on the dragged lane for the drag
        // itself.
        EXPECT_EQ (log.begins(), eqPool.laneCount() + 1);
        EXPECT_EQ (log.events.back(), 1) << "the drag's own lane stays open";
        other->endGesture();
        // -2 is the end of lane 1.
        EXPECT_EQ (log.events.back(), -2);
    }

    // While a node is being dragged the drag wins: the host's 7 is dropped and not kept for later,
    // so the value is still the old one after the gesture ends. The next lane change, to -5, goes
    // through.
    TEST_F (PoolClaims, AHostEqLaneChangeDuringTheDragIsDroppedAndAppliesAfterIt)
    {
        auto& eqPool = processor->pools().eqPool();
        auto& bank = processor->eqNodes().eqNodeBank (0);
        processor->pools().assignEqSlot (0, 1, 0);
        const float start = bank.load (1, gainField);
        auto* dragged = bank.parameter (1, gainField);
        dragged->beginGesture();
        setLane (eqPool, 0, gainField, 7.0f);
        EXPECT_EQ (bank.load (1, gainField), start);
        dragged->endGesture();
        EXPECT_EQ (bank.load (1, gainField), start) << "not applied later";
        // Cleared after the drag, so the flag checked at the end can only come from the -5 that
        // was applied.
        processor->audioEngine().stageEqEngines().clearEqDirtyForTesting();
        setLane (eqPool, 0, gainField, -5.0f);
        EXPECT_NEAR (bank.load (1, gainField), -5.0f, 0.05f);
        EXPECT_TRUE (processor->audioEngine().stageEqEngines().isEqDirty());
    }

} // namespace
} // namespace shaper::test
