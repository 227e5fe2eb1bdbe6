/*
 * Copies curve shapes between stage layers of a live processor and checks what travels, what stays
 * and what is refused. Each test shapes or edits a source layer, captures it as a value tree,
 * sometimes alters that tree by hand, and applies it to a layer of another stage. Results are read
 * back from the live model and from trees written out before and after. Undo history and
 * whole-state comparisons show that an accepted part is one undoable step and that a refused one
 * leaves no trace.
 */
#include "ShapedCurve.h"
#include "support/ProcessorFixture.h"

#include "curve/CurveNodeCompare.h"
#include "params/ParamIds.h"
#include "parts/CurveParts.h"
#include "parts/PartApply.h"
#include "parts/PartFiles.h"

#include <gtest/gtest.h>

namespace shaper::parts
{
namespace
{
    // Curve parts on a live processor: the shape travels (nodes, frames, base table, fold ring),
    // the target layer keeps its chain, slot values and symmetry; a refused part changes nothing.
    class CurvePartsTest : public test::ProcessorFixture
    {
    protected:
        // Refers to the live layer, not a copy, so edits through it act on the processor's own
        // model.
        model::CurveModel& layer (int stage, int l)
        {
            return processor->stageArea().stage (stage).layers[static_cast<size_t> (l)];
        }

        // Each call fills a fresh tree, so a result taken before an apply stays a fixed snapshot
        // to compare with.
        juce::ValueTree treeOf (int stage, int l)
        {
            juce::ValueTree tree;
            layer (stage, l).toTree (tree, true);
            return tree;
        }

        static Address at (int stage, int l = 0)
        {
            Address address;
            address.stage = stage;
            address.layer = l;
            return address;
        }

        juce::ValueTree capture (int stage, int l)
        {
            return capturePartFromProcessor (*processor, curve, at (stage, l), "c", {});
        }

        // Follows PAYLOAD, its first child, then CURVE; a missing step gives an invalid tree,
        // which tests can check with isValid. The result shares its data with the part, so editing
        // it edits the part, and the crafted parts below depend on that.
        static juce::ValueTree curveChild (const juce::ValueTree& part)
        {
            return part.getChildWithName ("PAYLOAD").getChild (0).getChildWithName ("CURVE");
        }

        /** Moves the layer's first chain op's first control, symmetry and collapse off their
            defaults, so that keeping them shows. */
        void detune (int stage, int l)
        {
            // A failed ASSERT in here leaves only this helper; the calling test carries on.
            auto& target = layer (stage, l);
            ASSERT_GT (target.opSlotCount, 0);
            const float now = target.opSlots[0].values[0];
            target.setOpSlotControl (0, 0, now + 0.125f);
            processor->model().commitCurveEdit (stage, l, -1.0f);
            // The amounts follow their stage parameters (in percent).
            const std::pair<const char*, float> amounts[] = { { "symWarp", 50.0f }, { "qcCollapse", 25.0f } };
            for (const auto& [name, percent] : amounts)
            {
                auto* parameter = processor->parameters().getParameter (stagePrefixString (stage) + name);
                ASSERT_NE (parameter, nullptr);
                // The host call takes a 0 to 1 value, so the percentage is converted first. In the
                // model, 50 percent shows up as symW 0.5 and 25 percent as qcColl 0.25.
                parameter->setValueNotifyingHost (parameter->convertTo0to1 (percent));
            }
            // Runs after both parameters are set, so the layer holds the new amounts before a test
            // takes its snapshot.
            processor->model().syncStageSymWarp (stage);
        }

        static void expectSameNodes (const model::CurveModel& a, const model::CurveModel& b)
        {
            // The sizes must match before the loop, which indexes both lists with the same i.
            // Nodes are compared by position, so a different order fails too.
            ASSERT_EQ (a.nodes.size(), b.nodes.size());
            for (size_t i = 0; i < a.nodes.size(); ++i)
            {
                EXPECT_TRUE (model::nodeFieldsEqual (a.nodes[i], b.nodes[i], false)) << "node " << i;
            }
        }
    };

    TEST_F (CurvePartsTest, ThePayloadCarriesOnlyTheShape)
    {
        test::shapeCurve (*processor, 0, 1);
        const auto part = capture (0, 1);
        EXPECT_EQ (part.getChildWithName ("PAYLOAD").getChild (0).getType().toString(), "CURVE_PART");
        const auto carried = curveChild (part);
        ASSERT_TRUE (carried.isValid());
        EXPECT_EQ (static_cast<int> (carried["layer"]), 1);
        // The order of the properties is checked, not just their presence: layer first, base
        // second.
        EXPECT_EQ (carried.getPropertyName (0).toString(), "layer");
        EXPECT_EQ (carried.getPropertyName (1).toString(), "base");
        EXPECT_EQ (carried["foldBank"].toString(), "3 1 2");
        // The first three keys belong to what the target layer keeps, so a part that carried them
        // could overwrite it.
        for (const char* dropped : { "symW", "qcColl", "symSeed", "stage", "second" })
        {
            EXPECT_FALSE (carried.hasProperty (dropped)) << dropped;
        }
        int nodes = 0;
        for (const auto& child : carried)
        {
            EXPECT_TRUE (child.hasType ("NODE") || child.hasType ("FRAMES")) << child.getType().toString();
            nodes += child.hasType ("NODE") ? 1 : 0;
        }
        EXPECT_EQ (nodes, 5);
        EXPECT_TRUE (carried.getChildWithName ("FRAMES").isValid());

        // The stage tree helper keeps the whole curve, without the stage keys.
        const auto whole = stageCurveTree (stateForParts (*processor), 0, 1);
        // Unlike the part's payload, this tree still holds the symmetry and the chain.
        EXPECT_FALSE (whole.hasProperty ("stage"));
        EXPECT_FALSE (whole.hasProperty ("second"));
        EXPECT_TRUE (whole.hasProperty ("symW"));
        EXPECT_TRUE (whole.getChildWithName ("CHAIN").isValid());
        EXPECT_EQ (static_cast<int> (whole["layer"]), 1);
    }

    TEST_F (CurvePartsTest, AppliedPartKeepsTheTargetsChainSlotValuesAndSymmetryInOneStep)
    {
        test::shapeCurve (*processor, 0, 0);
        detune (3, 1);
        ASSERT_FLOAT_EQ (layer (3, 1).symW, 0.5f);
        const auto keptBefore = treeOf (3, 1);
        const auto part = capture (0, 0);
        // Clearing the history after the setup lets steps() count the apply alone. The state is
        // stored after that too, so one undo must lead exactly back to it.
        processor->history().undoManager().clearUndoHistory();
        const auto before = wholeState();

        // Starts out non-empty to show that a successful apply clears it.
        juce::String error = "old";
        ASSERT_TRUE (applyPart (*processor, part, at (3, 1), &error));
        EXPECT_TRUE (error.isEmpty());
        EXPECT_EQ (processor->history().undoManager().getUndoDescription(), "Apply Curve part");
        EXPECT_EQ (steps(), 1);

        const auto& source = layer (0, 0);
        const auto& target = layer (3, 1);
        expectSameNodes (source, target);
        EXPECT_EQ (target.frameCount(), source.frameCount());
        EXPECT_TRUE (target.baseTable == source.baseTable);
        EXPECT_EQ (target.foldBank, source.foldBank);

        const auto after = treeOf (3, 1);
        // isEquivalentTo compares properties and children in depth, so the detuned control value
        // has to survive as well.
        EXPECT_TRUE (after.getChildWithName ("CHAIN").isEquivalentTo (keptBefore.getChildWithName ("CHAIN")));
        EXPECT_EQ (static_cast<double> (after["symW"]), static_cast<double> (keptBefore["symW"]));
        EXPECT_EQ (static_cast<double> (after["qcColl"]), static_cast<double> (keptBefore["qcColl"]));
        EXPECT_FLOAT_EQ (target.symW, 0.5f);
        EXPECT_FLOAT_EQ (target.qcColl, 0.25f);

        ASSERT_TRUE (processor->history().undo());
        EXPECT_EQ (wholeState(), before);
    }

    TEST_F (CurvePartsTest, ANeutralPartResetsTheShapeAndKeepsTheChain)
    {
        // Such a layer is captured as a neutral flag with no nodes or frames. Applying it still
        // has an effect: it resets the target.
        const auto part = capture (5, 1); // a stage layer at its reset state: not in the state tree
        const auto carried = curveChild (part);
        EXPECT_TRUE (static_cast<bool> (carried["neutral"]));
        EXPECT_EQ (carried.getNumChildren(), 0);

        // The target needs a shape and a detuned chain first; on a fresh layer neither the reset
        // nor the kept chain would show.
        test::shapeCurve (*processor, 3, 0);
        detune (3, 0);
        const auto chainBefore = treeOf (3, 0).getChildWithName ("CHAIN");
        ASSERT_TRUE (applyPart (*processor, part, at (3, 0)));

        const auto& target = layer (3, 0);
        ASSERT_EQ (target.nodes.size(), 3u);
        // One array serves both axes, because the reset curve is the straight line through (-1,
        // -1), (0, 0) and (1, 1).
        const float xs[] = { -1.0f, 0.0f, 1.0f };
        for (size_t i = 0; i < 3; ++i)
        {
            EXPECT_FLOAT_EQ (target.nodes[i].x, xs[i]);
            EXPECT_FLOAT_EQ (target.nodes[i].y, xs[i]);
        }
        EXPECT_FALSE (target.hasFrames());
        EXPECT_TRUE (target.baseTable.empty());
        EXPECT_TRUE (treeOf (3, 0).getChildWithName ("CHAIN").isEquivalentTo (chainBefore));
    }

    TEST_F (CurvePartsTest, BaseTableAndFramesFollowThePart)
    {
        // The target starts with a shape of its own, so anything the part does not carry must be
        // cleared or reset, not left over.
        test::shapeCurve (*processor, 3, 0);
        // A source with moved nodes but no base table and no frames.
        auto& plain = layer (0, 0);
        // insertNode signals failure with a negative result.
        ASSERT_GE (plain.insertNode (0.25f, 0.5f), 0);
        processor->model().commitCurveEdit (0, 0, -1.0f);
        ASSERT_TRUE (applyPart (*processor, capture (0, 0), at (3, 0)));
        EXPECT_TRUE (layer (3, 0).baseTable.empty());
        EXPECT_FALSE (layer (3, 0).hasFrames());
        expectSameNodes (plain, layer (3, 0));
        // A state leaves the default ring out, so a part without one carries the default ring,
        // the one the source's fold positions refer to.
        const std::vector<std::uint8_t> ring{ 1, 2, 3, 4, 0 };
        EXPECT_EQ (layer (3, 0).foldBank, ring);
    }

    TEST_F (CurvePartsTest, RefusedCurvesLeaveTheTargetUntouched)
    {
        test::shapeCurve (*processor, 0, 0);
        test::shapeCurve (*processor, 3, 0, 0.125f);
        const auto good = capture (0, 0);

        const auto withNodes = [&] (int count)
        {
            // A ValueTree copy shares its data, so without createCopy the edits would change good
            // and spoil the later cases.
            auto part = good.createCopy();
            auto carried = curveChild (part);
            // Counts down because removing a child shifts the ones after it.
            for (int i = carried.getNumChildren(); --i >= 0;)
                if (carried.getChild (i).hasType ("NODE"))
                    carried.removeChild (i, nullptr);
            // Spreads x evenly from -1 to 1: three nodes give -1, 0 and 1. The jmax keeps the
            // divisor at 1 for a single node, which lands at -1.
            for (int i = 0; i < count; ++i)
                carried.appendChild (
                    juce::ValueTree ("NODE", { { "x", -1.0 + 2.0 * i / juce::jmax (1, count - 1) }, { "y", 0.0 } }),
                    nullptr);
            return part;
        };
        auto noCurve = good.createCopy();
        auto payload = noCurve.getChildWithName ("PAYLOAD").getChild (0);
        payload.removeChild (payload.getChildWithName ("CURVE"), nullptr);

        processor->history().undoManager().clearUndoHistory();
        const auto before = wholeState();
        // One and zero nodes fall below the minimum of 2, 33 exceeds the maximum of 32, and the
        // last part has no CURVE at all.
        const juce::ValueTree cases[] = { withNodes (1), withNodes (0), withNodes (33), noCurve };
        for (const auto& part : cases)
        {
            juce::String error = "old";
            EXPECT_FALSE (applyPart (*processor, part, at (3, 0), &error));
            // A refusal here leaves the caller's text alone, whereas success clears it, so callers
            // must rely on the return value.
            EXPECT_EQ (error, "old");
            EXPECT_EQ (wholeState(), before);
        }
        EXPECT_FALSE (processor->history().undoManager().canUndo());
        // Two and thirty-two nodes are inside the reader's range.
        EXPECT_TRUE (applyPart (*processor, withNodes (2), at (3, 0)));
        // The second part replaces the two nodes of the first, so the count is 32 and not 34.
        EXPECT_TRUE (applyPart (*processor, withNodes (32), at (3, 0)));
        EXPECT_EQ (layer (3, 0).nodes.size(), 32u);
    }

    TEST_F (CurvePartsTest, FrameSnapshotsOfAPartGetOpUidsOfTheirOwn)
    {
        // A frame whose snapshot holds the layer's pad ops, so that its chain is written out.
        auto& source = layer (0, 0);
        source.appendFrame (source, test::constantTable (0.75f));
        auto part = capture (0, 0);

        // A crafted part whose frame snapshot claims the uid of one of the target's live ops.
        const auto liveUid = layer (3, 0).opSlots[0].uid;
        ASSERT_NE (liveUid, 0u);
        // These handles all point into part, so setting the uid below changes the part that gets
        // applied.
        auto frame = curveChild (part).getChildWithName ("FRAMES").getChild (0);
        auto chain = frame.getChild (0).getChildWithName ("CHAIN");
        ASSERT_TRUE (chain.getChildWithName ("E").isValid());
        // juce::var has no unsigned type, so the uid is stored as a 64-bit integer.
        chain.getChildWithName ("E").setProperty ("u", static_cast<juce::int64> (liveUid), nullptr);

        ASSERT_TRUE (applyPart (*processor, part, at (3, 0)));
        const auto* snapshot = layer (3, 0).frameCurve (0);
        ASSERT_NE (snapshot, nullptr);
        ASSERT_NE (snapshot->chain, nullptr);
        // With an empty list the loop below would pass without checking anything.
        ASSERT_FALSE (snapshot->chain->ops.empty());
        for (const auto& op : snapshot->chain->ops)
        {
            EXPECT_NE (op.uid, liveUid);
        }
    }

} // namespace
} // namespace shaper::parts
