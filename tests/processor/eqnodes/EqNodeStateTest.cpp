/*
 * Checks how EQ node values travel between the node banks and everything around them: the saved
 * state tree, lookups by parameter ID, copies between sides, and the slot pool whose lanes mirror
 * claimed nodes. Many tests write straight into a bank through value() to set a starting point,
 * then call the one function under test. A pool claim is an int key with the stage from bit 28 up,
 * the pre EQ flag in bit 27 and the node in the low bits. The last test plays the audio thread to
 * show that engine creation waits for a tick.
 */
#include "support/ProcessorFixture.h"

namespace shaper::test
{
namespace
{
    constexpr int gainField = 0;
    constexpr int freqField = 1;
    constexpr int enabledField = 10;

    class EqNodeStateTest : public ProcessorFixture
    {
    protected:
        eqnode::NodeBank& bank (int side) { return processor->eqNodes().eqNodeBank (side); }
        float fieldDefault (int node, int field)
        {
            return processor->eqNodes().getEqFieldTable().entry (node, field).defaultValue;
        }
        bool allSidesAtDefaults()
        {
            for (int side = 0; side < eqnode::numSides; ++side)
                if (!eqnode::allAtDefaults (bank (side).values, processor->eqNodes().getEqFieldTable()))
                    return false;
            return true;
        }
    };

    TEST_F (EqNodeStateTest, DefaultsWriteNothingAndReadingResetsEverySide)
    {
        // Nodes at their defaults leave no EQNODES child at all, so reading a state without one
        // has to mean "all defaults" and not "keep what is there". The second half of the test
        // checks just that.
        EXPECT_FALSE (
            processor->stateCodec().buildStateTree (true, true, false).getChildWithName ("EQNODES").isValid());
        // Changes a main EQ side and a high-numbered one, so a reset that stopped early would be
        // noticed.
        bank (3).value (2, freqField) = 2500.0f;
        bank (20).value (0, gainField) = 6.0f;
        ASSERT_FALSE (allSidesAtDefaults());
        processor->eqNodes().readEqNodes (juce::ValueTree ("ZEMRA"), false);
        EXPECT_TRUE (allSidesAtDefaults());
    }

    TEST_F (EqNodeStateTest, ADifferenceBelowTheSnappingStepWritesNoNode)
    {
        const auto& table = processor->eqNodes().getEqFieldTable();
        int found = -1;
        for (int field = 0; field < eqnode::numFields && found < 0; ++field)
        {
            const auto& entry = table.entry (0, field);
            // Takes the first continuous field that has a step, because without an interval there
            // is nothing to snap to.
            if (entry.kind == eqnode::continuousField && entry.range.interval > 0.0f)
                found = field;
        }
        ASSERT_GE (found, 0) << "no field snaps to steps";
        const auto& entry = table.entry (0, found);
        // 0.3 of a step is less than half, so it rounds back to the default: with a step of 0.1
        // the value is off by 0.03 and counts as unchanged.
        const float nudge = entry.range.interval * 0.3f;
        // Goes downwards if the default sits so close to the top that the nudge would leave the
        // range.
        const float start = entry.defaultValue + nudge <= entry.range.end ? nudge : -nudge;
        bank (0).value (0, found) = entry.defaultValue + start;
        EXPECT_FALSE (eqnode::writeEqNodes (bank (0).values, table, 0).isValid());
        // Dividing by 0.3 turns the nudge into one whole step and keeps its direction.
        bank (0).value (0, found) = entry.defaultValue + start / 0.3f;
        EXPECT_TRUE (eqnode::writeEqNodes (bank (0).values, table, 0).isValid()) << "a whole step does";
    }

    TEST_F (EqNodeStateTest, SidesAreReadFromStageAndPre)
    {
        juce::ValueTree state ("ZEMRA");
        // The stage is a var so that a string can be passed as well as a number, and a void "pre"
        // leaves the property out instead of writing an empty one.
        const auto child = [] (juce::var stage, juce::var pre, int node, double gain)
        {
            juce::ValueTree nodes ("EQNODES");
            nodes.setProperty ("stage", stage, nullptr);
            if (!pre.isVoid())
                nodes.setProperty ("pre", pre, nullptr);
            juce::ValueTree n ("N");
            n.setProperty ("i", node, nullptr);
            n.setProperty ("Gain", gain, nullptr);
            nodes.appendChild (n, nullptr);
            return nodes;
        };
        state.appendChild (child (4, {}, 1, 3.0), nullptr);   // no "pre": the main EQ
        state.appendChild (child (5, 1, 2, -4.0), nullptr);   // pre EQ of stage 5
        state.appendChild (child (12, 1, 0, 5.0), nullptr);   // no such stage
        state.appendChild (child ("7", {}, 0, 5.0), nullptr); // a stage that is no number
        state.appendChild (child (6, {}, 12, 5.0), nullptr);  // no such node
        state.appendChild (child (5, 1, 2, -2.0), nullptr);   // a later child replaces the earlier
        processor->eqNodes().readEqNodes (state, false);
        EXPECT_FLOAT_EQ (bank (4).value (1, gainField), 3.0f);
        // The pre EQ of stage 5 was given twice, first -4 and then -2, and the later child wins.
        EXPECT_FLOAT_EQ (bank (5 + numStages).value (2, gainField), -2.0f);
        // The main EQ of the same stage stays at its default, so "pre" really picks another side.
        EXPECT_FLOAT_EQ (bank (5).value (2, gainField), fieldDefault (2, gainField));
        EXPECT_TRUE (eqnode::allAtDefaults (bank (7).values, processor->eqNodes().getEqFieldTable()));
        EXPECT_TRUE (eqnode::allAtDefaults (bank (6).values, processor->eqNodes().getEqFieldTable()));
    }

    TEST_F (EqNodeStateTest, LookupsFallBackToTheTreeAndThenTheRenameHook)
    {
        // IDs count nodes from 1 while banks count from 0: "eqNode3" is node 2, and "eqNode12"
        // below is node 11, the last one.
        EXPECT_NE (dynamic_cast<eqnode::EqNodeParam*> (processor->findParameter ("c2r1_eqNode3Freq")), nullptr);
        const auto raw = processor->findRawParameterValue ("c2r1_pre_eqNode12Weight");
        ASSERT_NE (raw.atomicValue, nullptr);
        // The lookup hands out the address of the value inside the bank, so a reader sees later
        // changes without asking again.
        EXPECT_EQ (raw.atomicValue, &bank (c2r1 + numStages).value (11, 18));

        struct Case
        {
            const char* id;
            bool viaHook;
        };
        // Node 13 and the field "Bogus" do not exist, so those IDs reach the rename hook; the
        // drive parameter is found before the hook is asked.
        const Case cases[] = { { "c2r1_eqNode13Freq", true }, { "c2r1_eqNode3Bogus", true }, { "c2r1_drive", false } };
        int hookCalls = 0;
        processor->parameterSet().setLegacyRename (
            [&hookCalls] (const juce::String& id)
            {
                ++hookCalls;
                return id.startsWith ("c2r1_eqNode") ? juce::String ("c1r1_mix") : id;
            });
        for (const auto& c : cases)
        {
            auto* parameter = processor->findParameter (c.id);
            ASSERT_NE (parameter, nullptr) << c.id;
            EXPECT_EQ (parameter->getParameterID(), c.viaHook ? "c1r1_mix" : c.id);
            EXPECT_TRUE (processor->findRawParameterValue (c.id).atomicValue != nullptr) << c.id;
        }
        // Two IDs go through the hook, each once for findParameter and once for
        // findRawParameterValue, which makes 4; "c2r1_drive" adds none.
        EXPECT_EQ (hookCalls, 4);
        processor->parameterSet().setLegacyRename (nullptr);
        EXPECT_EQ (processor->findParameter ("c2r1_eqNode13Freq"), nullptr);
        EXPECT_FALSE (processor->findRawParameterValue ("nothing").exists());
    }

    TEST_F (EqNodeStateTest, SettingAFieldSnapsAndAsksForTheEngine)
    {
        // A switch has just two values, so 0.9 snaps to 1. On the message thread the engine is
        // there as soon as the call returns.
        processor->eqNodes().setEqNodeField (2, 0, enabledField, 0.9f, 0);
        EXPECT_EQ (bank (2).value (0, enabledField), 1.0f);
        EXPECT_TRUE (processor->audioEngine().stageEqEngines().hasStageEqEngine (2));
        // A NaN must not get into the bank, from where it would be read as a gain.
        processor->eqNodes().setEqNodeField (2, 0, gainField, std::numeric_limits<float>::quiet_NaN(), 0);
        EXPECT_TRUE (std::isfinite (bank (2).value (0, gainField)));

        processor->eqNodes().copyStageEqNodes (2, 9);
        EXPECT_EQ (bank (9).value (0, enabledField), 1.0f);
        processor->eqNodes().resetStageEqNodes (9);
        EXPECT_TRUE (eqnode::allAtDefaults (bank (9).values, processor->eqNodes().getEqFieldTable()));
    }

    TEST_F (EqNodeStateTest, ReadingPoolsWithLockedClaimsKeepsEveryLockedKey)
    {
        auto& pool = processor->pools().eqPool();
        const int keyA = (3 << 28) | 2, keyB = (4 << 28) | 1;
        pool.assign (keyA, 2); // assign locks
        pool.claim (keyB);
        ASSERT_TRUE (pool.claims().locked[2]);

        // The state puts keyA into slot 5 and something else into slot 2.
        juce::ValueTree pools ("SLOTPOOLS");
        // Copies the tree that the pools write themselves, so its type and properties fit this
        // pool, then swaps the entries for ones that clash with the live claims.
        auto other = processor->pools().writeSlotPools().getChild (0).createCopy();
        ASSERT_TRUE (other.isValid());
        other.removeAllChildren (nullptr);
        for (const auto& [slot, key] : { std::pair<int, int>{ 5, keyA }, { 2, (7 << 28) | 3 } })
        {
            juce::ValueTree entry ("SLOT");
            entry.setProperty ("i", slot, nullptr);
            // Goes through the unsigned type so that a key with its top bit set is stored as a
            // positive number and not sign-extended.
            entry.setProperty ("t", (juce::int64) (std::uint32_t) key, nullptr);
            other.appendChild (entry, nullptr);
        }
        pools.appendChild (other, nullptr);
        juce::ValueTree state ("ZEMRA");
        state.appendChild (pools, nullptr);

        // With locked claims kept, keyA stays in slot 2 and the state's key for that slot is
        // dropped. Slot 5 stays empty, because keyA would otherwise sit in two slots at once.
        processor->pools().readSlotPools (state, true);
        const auto kept = pool.claims();
        EXPECT_EQ (kept.keys[2], keyA);
        EXPECT_TRUE (kept.locked[2]);
        EXPECT_EQ (kept.keys[5], pool::noClaim);
        for (int slot = 0; slot < pool.slotCount(); ++slot)
            EXPECT_LT (kept.stamps[(size_t) slot], kept.nextStamp);

        // Without keeping locks the state wins, and keyA moves to slot 5.
        processor->pools().readSlotPools (state, false);
        EXPECT_EQ (pool.claims().keys[5], keyA);
        // A state without any pools frees every slot.
        processor->pools().readSlotPools (juce::ValueTree ("ZEMRA"), false);
        for (const int key : pool.claims().keys)
            EXPECT_EQ (key, pool::noClaim);
    }

    TEST_F (EqNodeStateTest, ClaimedNodesArePushedIntoTheirSlotsLanes)
    {
        auto& pool = processor->pools().eqPool();
        const int slot = pool.claim ((3 << 28) | (1 << 27) | 2); // stage 3, pre EQ, node 2
        ASSERT_GE (slot, 0);
        bank (3 + numStages).value (2, gainField) = 4.5f;
        bank (3 + numStages).value (2, freqField) = 880.0f;
        // A decoy with the same stage and node number: if the pre EQ bit of the key were ignored,
        // the lane would show -9 instead of 4.5.
        bank (3).value (2, gainField) = -9.0f; // the main EQ's node 2 is not claimed
        // Takes the stage, not the side, and still has to serve the claim on that stage's pre EQ.
        processor->eqNodes().publishEqNodeClaims (3);
        const auto lane = [&] (int field)
        { return processor->parameters().getRawParameterValue (pool.parameterId (slot, field))->load(); };
        EXPECT_NEAR (lane (gainField), 4.5f, 1.0e-3f);
        EXPECT_NEAR (lane (freqField), 880.0f, 0.5f);
    }

    TEST_F (EqNodeStateTest, SwitchingANodeOnFromTheAudioThreadOnlyAsksForTheEngine)
    {
        // Naming the current thread as the audio thread makes the processor treat the next call as
        // coming from there. It is undone before the tick, which has to run as the message thread
        // to make the engine.
        processor->setAudioThreadId (currentThreadIdentity());
        processor->eqNodes().setEqNodeField (15, 4, enabledField, 1.0f, 0);
        processor->setAudioThreadId (noThread);
        EXPECT_FALSE (processor->audioEngine().stageEqEngines().hasStageEqEngine (15));
        // The mask has one bit for each side, so side 15 is bit 15.
        EXPECT_NE (processor->audioEngine().stageEqEngines().getPendingEngineMask() & (1u << 15), 0u);
        processor->tick (ShaperAudioProcessor::tickSeconds);
        EXPECT_TRUE (processor->audioEngine().stageEqEngines().hasStageEqEngine (15));
    }
} // namespace
} // namespace shaper::test
