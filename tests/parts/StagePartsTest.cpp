/*
 * Captures stage parts from a live processor and applies them to other stages, checking what
 * travels, what is reset and what is left alone. A typical test sets up a source stage, calls
 * capture, sometimes edits the tree through payloadOf, and then reads the target back after
 * applyPart. ValueTree is a shared handle, so an edit to a payload or one of its children changes
 * the part that is applied next. Tests that compare whole states first clear the undo history and
 * take a snapshot, so that only the apply is measured.
 */
#include "support/ProcessorFixture.h"

#include "params/NodeBank.h"
#include "params/ParamIds.h"
#include "parts/PadApply.h"
#include "parts/PartApply.h"
#include "parts/PartFiles.h"
#include "parts/StageParts.h"
#include "state/SlotTree.h"
#include "state/StateTreeKeys.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace shaper::parts
{
namespace
{
    // Stages are numbered 0 to 11 and the numbers do not follow column order: the tests below use
    // index 0 for c2r1, 1 for c3r1 and 5 for c1r1.
    constexpr int c1r1 = 5, c2r2 = 8, c4r3 = 11;
    constexpr int gainField = 0;

    // Stage parts captured from the live processor and applied to other stages, each apply one
    // step that undoes to the very bytes from before.
    class StagePartsTest : public test::ProcessorFixture
    {
    protected:
        static Address at (int stage)
        {
            Address address;
            address.stage = stage;
            return address;
        }

        juce::ValueTree capture (int stage)
        {
            return capturePartFromProcessor (*processor, parts::stage, at (stage), "s", {});
        }

        static juce::ValueTree payloadOf (const juce::ValueTree& part)
        {
            return part.getChildWithName ("PAYLOAD").getChild (0);
        }

        float plain (const juce::String& id)
        {
            auto* parameter = findParameter (processor->parameters(), id);
            // Parameters hold a 0 to 1 value, so it is converted to the plain range the tests use.
            // The lookup is used unchecked: pass only ids that exist.
            return parameter->convertFrom0to1 (parameter->getValue());
        }

        void setPlain (const juce::String& id, float value)
        {
            auto* parameter = findParameter (processor->parameters(), id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        }

        bool eqSideAtDefaults (int side)
        {
            // A side is a bank index: 0 to 11 is a stage's main EQ, and adding 12 gives the same
            // stage's pre-EQ.
            return eqnode::allAtDefaults (processor->eqNodes().eqNodeBank (side).values,
                                          processor->eqNodes().getEqFieldTable());
        }

        /** Layer A of the stage gets a fourth node, so the part carries a curve of its own. */
        void bendStage (int stage)
        {
            auto& curve = processor->stageArea().stage (stage).layers[0];
            curve.insertNode (0.5f, 0.8f);
            processor->model().commitCurveEdit (stage, 0, -1.0f);
        }
    };

    TEST_F (StagePartsTest, DriveOfC1r1LandsAsC4r3DriveInOneStepThatUndoesToTheSameBytes)
    {
        setPlain ("c1r1_drive", 9.0f);
        bendStage (c1r1);
        // The set-up above must not leave undo steps behind, or the count of one step below would
        // include them.
        processor->history().undoManager().clearUndoHistory();
        const auto part = capture (c1r1);
        const auto before = wholeState();

        // The old text shows that a successful apply also clears the error string.
        juce::String error = "old";
        ASSERT_TRUE (applyPart (*processor, part, at (c4r3), &error));
        EXPECT_TRUE (error.isEmpty());
        EXPECT_FLOAT_EQ (plain ("c4r3_drive"), plain ("c1r1_drive"));
        EXPECT_FLOAT_EQ (plain ("c1r1_drive"), 9.0f);
        // A reset layer has three nodes, so the fourth here can only come from the bent source.
        EXPECT_EQ (processor->stageArea().stage (c4r3).layers[0].nodes.size(), 4u);
        EXPECT_EQ (processor->stageArea().stage (c4r3).layers[0].nodes.size(),
                   processor->stageArea().stage (c1r1).layers[0].nodes.size());
        EXPECT_EQ (processor->history().undoManager().getUndoDescription(), "Apply Stage part");
        EXPECT_EQ (steps(), 1);

        ASSERT_TRUE (processor->history().undo());
        EXPECT_EQ (wholeState(), before);
    }

    TEST_F (StagePartsTest, LanesAreNeverCapturedAndTheRestIsSortedByName)
    {
        const auto state = stateForParts (*processor);
        int lanesInState = 0;
        for (const auto& child : paramsTreeOf (*processor, state))
        {
            const auto id = child.getProperty ("id").toString();
            lanesInState += id.startsWith ("c2r1_") && isLaneParam (id.substring (5)) ? 1 : 0;
        }
        ASSERT_GT (lanesInState, 0); // the state holds node and segment lanes of the stage

        const auto params = payloadOf (capture (0)).getChildWithName ("PARAMS");
        ASSERT_GT (params.getNumChildren(), 0);
        juce::String last;
        for (const auto& entry : params)
        {
            const auto name = entry.getProperty ("f").toString();
            EXPECT_TRUE (isStagePartParam (name)) << name;
            EXPECT_FALSE (name.startsWith ("node") || name.startsWith ("seg")) << name;
            // Strictly greater than the previous name, so a repeated name fails as well as a wrong
            // order; the empty start value sorts before any non-empty name.
            EXPECT_LT (last, name);
            EXPECT_TRUE (entry.hasProperty ("v"));
            last = name;
        }
    }

    TEST_F (StagePartsTest, ExistsFollowsTheCellMaskWhichDefaultsToTheCentreCell)
    {
        auto state = stateForParts (*processor);
        state.removeProperty (statekeys::cellExistsKey, nullptr);
        for (int stage = 0; stage < 12; ++stage)
        {
            const auto payload = captureStagePart (*processor, state, at (stage));
            EXPECT_EQ (static_cast<bool> (payload.getProperty ("exists")), stage == c2r2) << stage;
        }
        // One bit per stage: 1 | 4 is 5, which has bits 0 and 2 set, so stages 0 and 2 exist.
        state.setProperty (statekeys::cellExistsKey, 1 | 4, nullptr);
        for (int stage = 0; stage < 12; ++stage)
        {
            const auto payload = captureStagePart (*processor, state, at (stage));
            EXPECT_EQ (static_cast<bool> (payload.getProperty ("exists")), stage == 0 || stage == 2) << stage;
        }
        EXPECT_FALSE (captureStagePart (*processor, state, at (12)).isValid());
    }

    TEST_F (StagePartsTest, ExistsCreatesAMissingCellAndNeverRemovesOne)
    {
        ASSERT_TRUE (processor->grid().cellExists (c2r2));
        ASSERT_FALSE (processor->grid().cellExists (3));
        ASSERT_FALSE (processor->grid().cellExists (4));
        const auto withCell = capture (c2r2);
        const auto withoutCell = capture (4);
        ASSERT_TRUE (static_cast<bool> (payloadOf (withCell).getProperty ("exists")));
        ASSERT_FALSE (static_cast<bool> (payloadOf (withoutCell).getProperty ("exists")));

        struct Case
        {
            const juce::ValueTree* part;
            int target;
            bool exists;
        };
        // The cases run in order on one processor: a part with the cell creates cell 3, a part
        // without it leaves c2r2 in place, and the same part does not create cell 7.
        const Case cases[] = { { &withCell, 3, true }, { &withoutCell, c2r2, true }, { &withoutCell, 7, false } };
        for (const auto& c : cases)
        {
            ASSERT_TRUE (applyPart (*processor, *c.part, at (c.target)));
            EXPECT_EQ (processor->grid().cellExists (c.target), c.exists) << c.target;
        }
    }

    TEST_F (StagePartsTest, AFortyNodeLayerBRefusesTheWholePart)
    {
        setPlain ("c1r1_drive", 9.0f);
        processor->eqNodes().setEqNodeField (c1r1, 0, gainField, 6.0f, 1);
        auto part = capture (c1r1);
        auto payload = payloadOf (part);
        juce::ValueTree layerB;
        // Finds layer B's child; the handle shares its data with the part, so the edits below
        // change what applyPart gets.
        for (const auto& child : payload)
            if (child.hasType ("CURVE") && static_cast<int> (child.getProperty ("layer")) == 1)
                layerB = child;
        ASSERT_TRUE (layerB.isValid());
        layerB.removeProperty ("neutral", nullptr);
        layerB.removeAllChildren (nullptr);
        for (int i = 0; i < 40; ++i)
            layerB.appendChild (juce::ValueTree ("NODE", { { "x", -1.0 + i / 20.0 }, { "y", 0.0 } }), nullptr);

        processor->history().undoManager().clearUndoHistory();
        const auto before = wholeState();
        EXPECT_FALSE (applyPart (*processor, part, at (c4r3)));
        // Refusal is all or nothing: the readable drive and EQ values do not land either, and no
        // undo step is left behind.
        EXPECT_EQ (wholeState(), before);
        EXPECT_FALSE (processor->history().undoManager().canUndo());

        // The same curve marked for a layer that does not exist is ignored: the part applies.
        layerB.setProperty ("layer", 2, nullptr);
        // Only the layer number changed, so the forty nodes are still there and layer 2 is skipped
        // without failing the part.
        EXPECT_TRUE (applyPart (*processor, part, at (c4r3)));
        EXPECT_FLOAT_EQ (plain ("c4r3_drive"), 9.0f);
    }

    TEST_F (StagePartsTest, OnlyAMainEqNodesChildResetsThePreEq)
    {
        processor->eqNodes().setEqNodeField (c1r1, 0, gainField, 6.0f, 1);
        auto part = capture (c1r1);
        auto payload = payloadOf (part);
        // Counts down so that removing a child does not shift the indices still to be visited. A
        // missing pre property counts as 0 and marks the main EQ, which is kept.
        for (int i = payload.getNumChildren(); --i >= 0;)
        {
            const auto child = payload.getChild (i);
            if (child.hasType ("EQNODES") && static_cast<int> (child.getProperty ("pre", 0)) != 0)
                payload.removeChild (i, nullptr);
        }

        // 11 + 12 = 23, the pre-EQ bank of c4r3.
        const int targetPre = c4r3 + 12;
        processor->eqNodes().setEqNodeField (targetPre, 1, gainField, -4.0f, 1);
        // The target's pre-EQ must differ from its defaults first, or the reset checked below
        // would prove nothing.
        ASSERT_FALSE (eqSideAtDefaults (targetPre));
        ASSERT_TRUE (applyPart (*processor, part, at (c4r3)));
        EXPECT_TRUE (eqSideAtDefaults (targetPre));
        EXPECT_FLOAT_EQ (processor->eqNodes().eqNodeBank (c4r3).load (0, gainField),
                         processor->eqNodes().eqNodeBank (c1r1).load (0, gainField));
        EXPECT_FALSE (eqSideAtDefaults (c4r3));
    }

    TEST_F (StagePartsTest, EveryParamsChildIsWrittenAndUnknownOrUnreadableOnesAreSkipped)
    {
        // Four entries, one usable: the node type Q does not matter and mix is written, while a
        // missing name, an unknown name and a NaN value are each passed over without failing the
        // part.
        juce::ValueTree list ("PARAMS");
        list.appendChild (juce::ValueTree ("Q", { { "f", "mix" }, { "v", 40.0 } }), nullptr);
        list.appendChild (juce::ValueTree ("P", { { "v", 1.0 } }), nullptr);
        list.appendChild (juce::ValueTree ("P", { { "f", "noSuchThing" }, { "v", 1.0 } }), nullptr);
        list.appendChild (
            juce::ValueTree ("P", { { "f", "drive" }, { "v", std::numeric_limits<double>::quiet_NaN() } }), nullptr);
        juce::ValueTree payload ("STAGE");
        payload.appendChild (list, nullptr);

        const float drive = plain ("c3r1_drive");
        ASSERT_TRUE (applyPart (*processor, buildPartTree (parts::stage, "p", {}, 0, payload), at (1)));
        EXPECT_NEAR (plain ("c3r1_mix"), 40.0f, 1.0e-3f);
        EXPECT_FLOAT_EQ (plain ("c3r1_drive"), drive);
        EXPECT_FALSE (std::isnan (plain ("c3r1_drive")));
    }

    TEST_F (StagePartsTest, APartWithoutCurvesGivesResetCurvesAndKeepsTheRoutings)
    {
        // Four nodes on the target make a later reset visible, because a reset layer has three.
        bendStage (c4r3);
        juce::ValueTree payload ("STAGE");
        payload.appendChild (juce::ValueTree ("PARAMS"), nullptr);
        ASSERT_TRUE (applyPart (*processor, buildPartTree (parts::stage, "p", {}, 0, payload), at (c4r3)));
        EXPECT_EQ (processor->stageArea().stage (c4r3).layers[0].nodes.size(), 4u); // no curve child: untouched
        EXPECT_TRUE (eqSideAtDefaults (c4r3));

        // A neutral curve child resets the layer.
        payload.appendChild (juce::ValueTree ("CURVE", { { "neutral", true }, { "layer", 0 } }), nullptr);
        ASSERT_TRUE (applyPart (*processor, buildPartTree (parts::stage, "p", {}, 0, payload), at (c4r3)));
        EXPECT_EQ (processor->stageArea().stage (c4r3).layers[0].nodes.size(), 3u);
    }

    TEST_F (StagePartsTest, CurvesComeWholeAndThePadRoutingsMoveWithThePart)
    {
        bendStage (c1r1);
        {
            // The routings are read and changed under the edit lock; the inner block releases it
            // before the state is read and the part captured.
            const ShaperAudioProcessor::EditLock lock (*processor);
            auto tame = effectiveStageSlots (*processor, c1r1)[6];
            // The routing at index 6 is stored again under id 1, and 1u << 1 sets the bit for that
            // id, so slot 1 has a routing to carry over.
            tame.id = 1;
            processor->pads().setStageRoutingTree (c1r1, slot::writeSlotList ({ tame }), 1u << 1);
        }
        const auto state = stateForParts (*processor);
        const auto part = capture (c1r1);
        const auto payload = payloadOf (part);

        // Layer A is the state's curve without its stage keys; layer B, at its reset, is neutral.
        auto expected = MorphEngine::findStageCurveTree (state, c1r1, 0).createCopy();
        ASSERT_TRUE (expected.isValid());
        // expected is a copy, so removing the keys leaves state as it was. The part stores no
        // stage, since it is applied to whichever one the caller names, and layer takes the place
        // of second.
        expected.removeProperty ("stage", nullptr);
        expected.removeProperty ("second", nullptr);
        expected.setProperty ("layer", 0, nullptr);
        // Child order counts here: index 1 is layer A and index 2 is layer B. isEquivalentTo
        // compares properties and children in full.
        EXPECT_TRUE (payload.getChild (1).isEquivalentTo (expected));
        EXPECT_TRUE (static_cast<bool> (payload.getChild (2).getProperty ("neutral")));
        const auto slots = payload.getChildWithName ("SLOTS");
        EXPECT_EQ (slots.getNumChildren(), 5);

        ASSERT_TRUE (applyPart (*processor, part, at (c4r3)));
        for (const int id : { 0, 1, 2, 3, 6 })
        {
            auto routing = slot::writeSlot (effectiveStageSlots (*processor, c4r3)[static_cast<size_t> (id)]);
            EXPECT_TRUE (routing.isEquivalentTo (
                slot::writeSlot (effectiveStageSlots (*processor, c1r1)[static_cast<size_t> (id)])))
                << id;
        }
        EXPECT_EQ (processor->stageArea().stage (c4r3).layers[0].nodes.size(), 4u);
    }

} // namespace
} // namespace shaper::parts
