/*
 * Follows a change of one EQ node field from where it starts (a user edit, a link copy, a morph
 * blend, the node's own parameter or a claimed pool lane) to the places it has to reach: the
 * side's node bank, the lane of the slot that claims the node, the linked stages, the edit marks,
 * recorded motion and the engine requests. A stage's main EQ has the stage's number as its side,
 * and its pre EQ is numStages higher. Tests link stages and assign slots first, since a lane
 * mirrors a node just while its slot claims it. Changes made on another thread leave bits behind,
 * which a tick on the message thread turns into engines and lane values.
 */
#include "processor/links/LinkTestFixture.h"
#include "support/AllocationGuard.h"

#include <thread>

namespace shaper::test
{
namespace
{
    // Field numbers double as lane numbers: lane 0 of a slot carries field 0 of the node that the
    // slot claims.
    constexpr int gainField = 0;
    constexpr int freqField = 1;
    constexpr int typeField = 3;
    constexpr int enabledField = 10;
    // Origins, passed as the last argument of setEqNodeField and eqNodeChanged; they decide how
    // far a change travels.
    constexpr int userEdit = 0;
    constexpr int linkCopy = 2;
    constexpr int morphBlend = 6;

    // Gives -1 for an unknown label, so check the result before using it as a side or a shift
    // count.
    int stageNamed (const char* label)
    {
        for (int stage = 0; stage < numStages; ++stage)
            if (stageLabel (stage) == label)
                return stage;
        return -1;
    }

    // Records which lanes of one slot change, in order.
    struct LaneLog : juce::AudioProcessorParameter::Listener
    {
        // Listens to the lanes of one slot and stores them in lane order, so a position in the
        // vector is the lane number. The parameters keep a raw pointer to this object, so the
        // destructor has to remove it, and the pool must outlive the log.
        LaneLog (pool::SlotPool& slotPool, int slotIndex)
        {
            for (int lane = 0; lane < slotPool.laneCount(); ++lane)
            {
                auto* p = slotPool.laneParameter (slotIndex, lane);
                p->addListener (this);
                lanes.push_back (p);
            }
        }
        ~LaneLog() override
        {
            for (auto* p : lanes)
                p->removeListener (this);
        }
        void parameterValueChanged (int index, float) override
        {
            // The callback brings the parameter's index within the whole processor, which has to
            // be turned back into a lane of this slot.
            for (size_t lane = 0; lane < lanes.size(); ++lane)
                if (lanes[lane]->getParameterIndex() == index)
                    changed.push_back ((int) lane);
        }
        void parameterGestureChanged (int, bool) override {}
        std::vector<juce::AudioProcessorParameter*> lanes;
        std::vector<int> changed;
    };

    class EqNodeChange : public LinkFixture
    {
    protected:
        eqnode::NodeBank& bank (int side) { return processor->eqNodes().eqNodeBank (side); }
        // Parameters hold 0 to 1, so the value is converted back to the field's own units; that
        // round trip is why lanes are compared with a tolerance and banks are often compared
        // exactly.
        float lanePlain (int slot, int lane)
        {
            auto* p = processor->pools().eqPool().laneParameter (slot, lane);
            return p->convertFrom0to1 (p->getValue());
        }
        void fillCells (int count)
        {
            // Writes the cells past the count as well, so a smaller count undoes a larger one from
            // before.
            for (int cell = 0; cell < (int) processor->morph().cellBlobs().filled.size(); ++cell)
                processor->morph().cellBlobs().filled[(size_t) cell] = cell < count;
        }
        void renderOneBlock()
        {
            prepare (48000.0, 256);
            auto buffer = makeSignal (processor->getTotalNumInputChannels(), 256);
            processor->processBlock (buffer, midi);
        }
    };

    TEST_F (EqNodeChange, AUserEditMarksTheFieldOnlyWithTwoFilledCells)
    {
        for (const auto& [cells, marked] : { std::pair{ 0, false }, std::pair{ 1, false }, std::pair{ 2, true } })
        {
            // Marks are cleared in each round so none carries over, and the frequency moves from
            // 900 to 1000 to 1100, so each round makes a real change.
            processor->eqNodes().clearEqEditMarks();
            fillCells (cells);
            processor->eqNodes().setEqNodeField (4, 2, freqField, 900.0f + (float) cells * 100.0f, userEdit);
            EXPECT_EQ (processor->eqNodes().eqEditMark (4, 2, freqField), marked) << cells;
            EXPECT_EQ (processor->eqNodes().eqEditMarksAreSet(), marked) << cells;
            EXPECT_FALSE (processor->eqNodes().eqEditMark (4, 2, gainField));
        }
    }

    TEST_F (EqNodeChange, EachOriginDoesItsShare)
    {
        link (eqGroup, { 0, 1, 2 });
        fillCells (2);
        // The arguments are side, node and slot: slot 0 mirrors node 1 of stage 0 and slot 1
        // mirrors node 1 of stage 1. Stage 2 is linked but has no slot, so its bank alone can show
        // a change.
        processor->pools().assignEqSlot (0, 1, 0);
        processor->pools().assignEqSlot (1, 1, 1);

        // A morph blend pushes the lane, neither marks the stage nor spreads.
        processor->model().stageEditState (0).userEdited = false;
        processor->eqNodes().setEqNodeField (0, 1, gainField, 4.0f, morphBlend);
        EXPECT_NEAR (lanePlain (0, gainField), 4.0f, 0.01f);
        EXPECT_FALSE (processor->model().stageEditState (0).userEdited);
        EXPECT_FALSE (processor->eqNodes().eqEditMark (0, 1, gainField));
        EXPECT_NE (bank (1).load (1, gainField), 4.0f);

        // A link copy updates its target's lane and goes no further.
        processor->eqNodes().setEqNodeField (1, 1, gainField, -3.0f, linkCopy);
        EXPECT_NEAR (lanePlain (1, gainField), -3.0f, 0.01f);
        // Both other stages are linked to stage 1, so a copy that spread again would show up here
        // and could travel round the group.
        EXPECT_NE (bank (2).load (1, gainField), -3.0f);
        EXPECT_NE (bank (0).load (1, gainField), -3.0f);

        // A user edit spreads to every linked stage and pushes each claimed node's lane.
        processor->eqNodes().setEqNodeField (0, 1, gainField, 2.0f, userEdit);
        EXPECT_TRUE (processor->model().stageEditState (0).userEdited);
        EXPECT_TRUE (processor->eqNodes().eqEditMark (0, 1, gainField));
        for (int stage : { 1, 2 })
            EXPECT_EQ (bank (stage).load (1, gainField), 2.0f) << stage;
        EXPECT_NEAR (lanePlain (1, gainField), 2.0f, 0.01f);
    }

    TEST_F (EqNodeChange, AnExcludedFieldKeepsItsValueWhileTheOthersFollow)
    {
        // The excluded name counts nodes from 1, so "eqN3Freq" is node index 2 in the calls below.
        // It is listed for stage 1, the receiving end of the edits made on stage 0.
        processor->links().state().exclusions[(size_t) eqGroup][1].add ("eqN3Freq");
        link (eqGroup, { 0, 1 });
        const float keptFreq = bank (1).load (2, freqField);
        processor->eqNodes().setEqNodeField (numStages, 2, freqField, 1234.0f, userEdit); // the pre EQ follows too
        processor->eqNodes().setEqNodeField (0, 2, freqField, 1234.0f, userEdit);
        processor->eqNodes().setEqNodeField (0, 2, gainField, 3.0f, userEdit);
        EXPECT_EQ (bank (1).load (2, freqField), keptFreq);
        EXPECT_EQ (bank (1).load (2, gainField), 3.0f);
        EXPECT_NE (bank (numStages + 1).load (2, freqField), 1234.0f) << "excluded on the pre EQ too";
    }

    TEST_F (EqNodeChange, AGainDragWithAudioRunningRecordsMotionOnLinkedStagesATypedValueNone)
    {
        link (eqGroup, { 0, 1, 2 });
        renderOneBlock();
        ASSERT_TRUE (processor->audioIsRunning());
        auto* gain = bank (0).parameter (1, gainField);
        ASSERT_NE (gain, nullptr);

        // Outside a gesture the value counts as typed: it still spreads to the linked stages but
        // records no motion.
        gain->setValueNotifyingHost (gain->convertTo0to1 (5.0f));
        EXPECT_EQ (processor->motion().eqMotionCount(), 0) << "typed";
        EXPECT_EQ (bank (2).load (1, gainField), 5.0f);

        gain->beginGesture();
        gain->setValueNotifyingHost (gain->convertTo0to1 (-4.0f));
        gain->endGesture();
        EXPECT_EQ (processor->motion().eqMotionCount(), 3) << "the dragged side and two linked stages";
        // The recording state holds during propagation and must be down again afterwards, or later
        // typed values would be recorded too.
        EXPECT_FALSE (processor->eqNodes().isRecordingMotionOnPropagation());

        auto* freq = bank (0).parameter (1, 4); // a field that is never motion
        freq->beginGesture();
        freq->setValueNotifyingHost (0.8f);
        freq->endGesture();
        EXPECT_EQ (processor->motion().eqMotionCount(), 3);
    }

    TEST_F (EqNodeChange, AChangeOffTheMessageThreadLeavesOnlyTheDirtyBytePendingBitAndEngineRequest)
    {
        link (eqGroup, { 5, 6 });
        // With two cells filled, a user edit on the message thread would set a mark, so the
        // missing mark below is due to the thread.
        fillCells (2);
        processor->pools().assignEqSlot (5, 3, 0);
        bank (5).store (3, enabledField, 1.0f); // switched on without making the engine
        const float lane = lanePlain (0, gainField);
        // The setup above may have raised these flags itself; clearing them makes sure that what
        // is found later comes from the single call on the other thread.
        processor->audioEngine().stageEqEngines().clearEqDirtyForTesting();
        processor->audioEngine().kernelState().eqEngineRequestMask.store (0);
        processor->model().stageEditState (5).userEdited = false;
        ASSERT_FALSE (processor->audioEngine().stageEqEngines().hasStageEqEngine (5));

        // Starts at 1 so that the check for 0 fails unless the thread really stored its count. The
        // join orders that write before the read, so a plain variable is enough.
        std::size_t allocations = 1;
        std::thread audio (
            [&]
            {
                const ScopedAllocationGuard guard;
                processor->eqNodes().eqNodeChanged (5, 3, gainField, userEdit);
                allocations = guard.count();
            });
        audio.join();
        EXPECT_EQ (allocations, 0u);
        EXPECT_TRUE (processor->audioEngine().stageEqEngines().isEqDirty());
        EXPECT_NE (processor->getPendingClaimsMask() & (1u << 5), 0u);
        EXPECT_NE (processor->audioEngine().stageEqEngines().getPendingEngineMask() & (1u << 5), 0u);
        // What belongs to the message thread has not happened yet: no edited stage, no mark, and
        // the lane still holds the value read before the call.
        EXPECT_FALSE (processor->model().stageEditState (5).userEdited);
        EXPECT_FALSE (processor->eqNodes().eqEditMark (5, 3, gainField));
        EXPECT_EQ (lanePlain (0, gainField), lane);
    }

    TEST_F (EqNodeChange, ResetWritesGainTypeEnabledFirstThenFreesTheSlot)
    {
        auto& eqPool = processor->pools().eqPool();
        const auto& table = processor->eqNodes().getEqFieldTable();
        processor->pools().assignEqSlot (7, 4, 2);
        for (int field = 0; field < eqnode::numFields; ++field)
        {
            const auto& entry = table.entry (4, field);
            // Moves the field as far from its default as its range allows: a default at the top of
            // the range goes to the bottom, any other goes to the top. The reset then has a change
            // to make in every lane.
            const float other = entry.defaultValue == entry.range.end ? entry.range.start : entry.range.end;
            processor->eqNodes().setEqNodeField (7, 4, field, other, userEdit);
        }
        // Created after the edits above, so it records what the reset does and nothing of the
        // setup.
        LaneLog log (eqPool, 2);
        processor->eqNodes().resetEqNode (7, 4);
        // Stops the test here if fewer than three changes came in, as the iterators below step
        // three places past the beginning.
        ASSERT_GE (log.changed.size(), 3u);
        EXPECT_EQ (std::vector<int> (log.changed.begin(), log.changed.begin() + 3),
                   std::vector<int> ({ gainField, typeField, enabledField }));
        EXPECT_TRUE (std::is_sorted (log.changed.begin() + 3, log.changed.end()));
        EXPECT_TRUE (eqnode::nodeAtDefaults (bank (7).values, table, 4));
        // The log heard the writes through slot 2, so the slot still held the node while the
        // defaults went out; freeing it first would have left the lanes at their old values.
        EXPECT_EQ (processor->pools().eqSlotOf (7, 4), -1);
    }

    // The host automates a claimed EQ lane from the rendering thread: the node changes within the
    // call without allocating, the linked stage follows, and the next tick makes the engines and
    // re-sends the claims, so the linked stage's claimed lane shows the value too.
    TEST_F (EqNodeChange, HostAutomationOfAClaimedLaneReachesNodeLinkedStageAndTheirLanes)
    {
        const int c2r1 = stageNamed ("C2R1");
        const int c2r2 = stageNamed ("C2R2");
        ASSERT_GE (c2r1, 0);
        ASSERT_GE (c2r2, 0);
        link (eqGroup, { c2r1, c2r2 });
        // Switched on without making the engines, so the host write is what asks for them.
        for (int stage : { c2r1, c2r2 })
            bank (stage).store (1, enabledField, 1.0f);
        // The two slots differ on purpose: the host writes slot 0, which belongs to C2R2, and the
        // value has to arrive in slot 3 by way of the link to C2R1.
        processor->pools().assignEqSlot (c2r2, 1, 0);
        processor->pools().assignEqSlot (c2r1, 1, 3);
        // Parameter IDs count slots from 1, so slot 0 is "eqSlot1".
        ASSERT_EQ (processor->pools().eqPool().parameterId (0, gainField), "eqSlot1Gain");
        ASSERT_FALSE (processor->audioEngine().stageEqEngines().hasStageEqEngine (c2r1));
        auto* lane = processor->pools().eqPool().laneParameter (0, gainField);
        const float target = 6.0f;

        std::size_t allocations = 1;
        std::thread rendering (
            [&]
            {
                const ScopedAllocationGuard guard;
                lane->setValueNotifyingHost (lane->convertTo0to1 (target));
                allocations = guard.count();
            });
        rendering.join();
        EXPECT_EQ (allocations, 0u);
        EXPECT_NEAR (bank (c2r2).load (1, gainField), target, 0.01f);
        EXPECT_NEAR (bank (c2r1).load (1, gainField), target, 0.01f);
        EXPECT_NE (processor->audioEngine().stageEqEngines().getPendingEngineMask() & (1u << c2r1), 0u);
        // The request is pending but the engine is not there yet, since making it would allocate
        // on the rendering thread; the tick below does it.
        EXPECT_FALSE (processor->audioEngine().stageEqEngines().hasStageEqEngine (c2r1));

        processor->tick (1.0f / 90.0f);
        EXPECT_TRUE (processor->audioEngine().stageEqEngines().hasStageEqEngine (c2r1));
        EXPECT_NEAR (lanePlain (3, gainField), target, 0.01f);
    }

} // namespace
} // namespace shaper::test
