/*
 * Builds state trees from processors with known changes and checks which children appear, in what
 * order and with which properties. blobTree takes the whole route through getStateInformation and
 * back, so it sees what a host stores, while other tests call buildStateTree with flags that
 * select parts. Two tests examine the reset decision that leaves a curve out, one of them against
 * a full comparison. The list tests call the read and write methods directly, where an absent tree
 * means an empty list.
 */
#include "chain/AlgoRegistry.h"
#include "chain/Chain.h"
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace shaper
{
namespace
{
    // The state tree leaves untouched layers, default EQ sides and empty lists out, and writes
    // whatever differs, in a fixed child order.
    class StateTreeTest : public test::ProcessorFixture
    {
    protected:
        juce::ValueTree blobTree()
        {
            juce::MemoryBlock block;
            processor->getStateInformation (block);
            return juce::ValueTree::readFromData (block.getData(), block.getSize());
        }

        static juce::StringArray childTypes (const juce::ValueTree& tree)
        {
            juce::StringArray types;
            for (const auto& child : tree)
                types.add (child.getType().toString());
            return types;
        }

        static int countOf (const juce::ValueTree& tree, const char* type)
        {
            int count = 0;
            for (const auto& child : tree)
                count += child.hasType (type) ? 1 : 0;
            return count;
        }
    };

    TEST_F (StateTreeTest, AFreshProcessorWritesOnlyItsParameters)
    {
        const auto tree = blobTree();
        EXPECT_TRUE (tree.hasType ("ZEMRA"));
        EXPECT_EQ ((int) tree["version"], 4);
        EXPECT_EQ (childTypes (tree), juce::StringArray ("PARAMSX", "LANEVALS")) << "the lane values, empty";
        EXPECT_EQ (tree.getChildWithName ("LANEVALS").getNumChildren(), 0);
        // The host's bytes carry PARAMSX, while buildStateTree with these flags yields a plain
        // PARAMS child in the same first place.
        EXPECT_TRUE (processor->stateCodec().buildStateTree (true, true, false).getChild (0).hasType ("PARAMS"));
    }

    TEST_F (StateTreeTest, WritesChangedAndClaimedLayersWithTheirStageAndLayer)
    {
        struct Case
        {
            const char* name;
            int stage;
            int layer;
            bool moveNode;
            bool claim;
        };
        const Case cases[]{
            { "a moved node on layer A", 4, 0, true, false },
            { "a moved node on layer B", 7, 1, true, false },
            { "a reset layer whose node claims a pool slot", 2, 0, false, true },
        };

        for (const auto& c : cases)
        {
            SetUp();
            auto& curve = processor->model().curveForEdit (c.stage, c.layer);
            if (c.moveNode)
                curve.nodes[0].y = curve.nodes[0].y + 0.25f;
            // The pool key holds the curve index, stage * 2 + layer, from bit 27 up and the node's
            // uid below. Stage 2, layer 0 gives 4 << 27 = 0x20000000, combined with the uid. The
            // shift is unsigned because an index of 16 or more, such as stage 8, reaches the top
            // bit. The curve itself stays at its reset, so the claim alone must cause the write.
            if (c.claim)
                processor->pools().nodePool().claim (
                    (int) (((std::uint32_t) (c.stage * 2 + c.layer) << 27) | curve.nodes[0].uid));

            const auto tree = processor->stateCodec().buildStateTree (true, true, false);
            ASSERT_EQ (countOf (tree, "CURVE"), 1) << c.name;
            const auto written = tree.getChildWithName ("CURVE");
            EXPECT_EQ ((int) written["stage"], c.stage) << c.name;
            EXPECT_EQ ((bool) written["second"], c.layer == 1) << c.name;
            EXPECT_EQ (tree.indexOf (written), 1) << c.name << ": right after the parameters";
        }
    }

    // The reset test is asked of every layer in turn: what one curve is must not leak into the
    // answer for the next. The symmetry weight is one a reset keeps, so a curve differing only
    // there is still at its reset.
    TEST_F (StateTreeTest, TheResetTestOfACurveDoesNotDependOnTheCurvesAskedBefore)
    {
        model::CurveModel fresh, keptWeight, movedNode, fiveNodes;
        keptWeight.symW = 0.25f;
        movedNode.nodes[1].y = 0.5f;
        fiveNodes.nodes.insert (fiveNodes.nodes.begin() + 1, 2, fiveNodes.nodes[1]);
        fiveNodes.nodes[1].x = -0.5f;
        fiveNodes.nodes[2].x = 0.5f;

        // Curves that are and are not at their reset are mixed, and fresh and keptWeight are each
        // asked twice with others in between. A result left over from an earlier curve would then
        // give a wrong answer at some step.
        const struct
        {
            const char* name;
            const model::CurveModel& curve;
            bool atReset;
        } asked[] = { { "five nodes", fiveNodes, false },        { "fresh", fresh, true },
                      { "kept weight", keptWeight, true },       { "moved node", movedNode, false },
                      { "kept weight again", keptWeight, true }, { "fresh again", fresh, true } };
        for (const auto& a : asked)
            EXPECT_EQ (StateCodec::isCurveAtReset (a.curve), a.atReset) << a.name;
    }

    // The reset test answers from the parts a reset changes; every answer must be the one the
    // full comparison through a reset copy gives, and the common shapes must not need the copy.
    TEST_F (StateTreeTest, TheResetTestAnswersAsTheComparisonWithAResetCopy)
    {
        using Match = model::CurveModel::ResetMatch;
        // Gives the index of the first op whose algorithm has known default control values, or -1.
        // The control cases below index with the result directly, so the loop that runs them rules
        // out -1 first.
        const auto firstControlWithDefault = [] (const model::CurveModel& curve)
        {
            // A negative opSlotCount would turn into a huge size_t, so it is raised to 0 before
            // the cast; the minimum then keeps the index inside the op list.
            const size_t live = std::min ((size_t) std::max (curve.opSlotCount, 0), curve.chain->ops.size());
            for (size_t k = 0; k < live; ++k)
            {
                float defaults[chain::Op::controlCount] = {};
                if (algo::defaultControlValues (curve.chain->ops[k].algoId, defaults))
                    return (int) k;
            }
            return -1;
        };

        // atReset is the answer both ways of testing must give. judgedWithoutCopy says whether
        // matchWithResetCopy can decide by itself; where it is false, the result is unknown and
        // the reset copy is needed.
        const struct
        {
            const char* name;
            std::function<void (model::CurveModel&)> change;
            bool atReset;
            bool judgedWithoutCopy;
        } cases[] = {
            { "fresh", [] (model::CurveModel&) {}, true, true },
            { "kept symmetry weight", [] (model::CurveModel& c) { c.symW = 0.25f; }, true, true },
            { "kept quadrant clip", [] (model::CurveModel& c) { c.qcColl = 0.5f; }, true, true },
            { "symmetry seed", [] (model::CurveModel& c) { c.symSeed = true; }, false, true },
            { "moved node", [] (model::CurveModel& c) { c.nodes[1].y = 0.5f; }, false, true },
            { "harder node", [] (model::CurveModel& c) { c.nodes[1].hardness = 0.75f; }, false, true },
            { "bent segment", [] (model::CurveModel& c) { c.nodes[0].bendS = 0.3f; }, false, true },
            { "negative zero that writes as zero", [] (model::CurveModel& c) { c.nodes[1].x = -0.0f; }, true, true },
            { "two nodes", [] (model::CurveModel& c) { c.nodes.erase (c.nodes.begin() + 1); }, false, true },
            { "four nodes",
              [] (model::CurveModel& c)
              {
                  c.nodes.insert (c.nodes.begin() + 1, c.nodes[1]);
                  c.nodes[1].x = -0.5f;
              },
              false, true },
            { "moved control",
              [&] (model::CurveModel& c)
              {
                  const int k = firstControlWithDefault (c);
                  c.opSlots[(size_t) k].values[0] += 0.125f;
              },
              false, true },
            { "control at negative zero",
              [&] (model::CurveModel& c)
              {
                  const int k = firstControlWithDefault (c);
                  auto& value = c.opSlots[(size_t) k].values[7];
                  // Negative zero equals zero in a float comparison, yet for a control it counts
                  // as a change, unlike the node x above that writes as zero. If the value is not
                  // zero, adding 0.125 keeps this a changed control.
                  value = value == 0.0f ? -0.0f : value + 0.125f;
              },
              false, true },
            { "control moved and back",
              [&] (model::CurveModel& c)
              {
                  auto& value = c.opSlots[(size_t) firstControlWithDefault (c)].values[0];
                  // The old value is put back from a copy, as adding and then subtracting 0.125
                  // could leave a rounding error and make this a moved control.
                  const float kept = value;
                  value += 0.125f;
                  value = kept;
              },
              true, true },
            { "base table", [] (model::CurveModel& c) { c.baseTable.assign (model::CurveModel::baseTableSize, 0.0f); },
              false, true },
            { "value-slot tree", [] (model::CurveModel& c) { c.slots = juce::ValueTree ("SLOTS"); }, false, false },
            { "node-bound op",
              [] (model::CurveModel& c)
              {
                  // The op list is copied, extended and built into a new chain, so the existing
                  // chain is not edited in place. The added op is a copy of the first with its own
                  // uid, tied to nodes 0 and 1 by their uids.
                  auto ops = c.chain->ops;
                  auto bound = ops.front();
                  bound.uid = 900001;
                  bound.leftNodeUid = c.nodes[0].uid;
                  bound.rightNodeUid = c.nodes[1].uid;
                  ops.push_back (bound);
                  c.setChain (chain::makeChain (std::move (ops)));
              },
              false, false },
        };

        for (const auto& c : cases)
        {
            model::CurveModel curve;
            ASSERT_GE (firstControlWithDefault (curve), 0);
            c.change (curve);
            // The full comparison serves as the reference that the quick test must agree with. The
            // last check looks at how the answer was reached, so a correct result through the
            // wrong path still fails.
            EXPECT_EQ (StateCodec::writesAsItsResetCopy (curve), c.atReset) << c.name << ": the full comparison";
            EXPECT_EQ (StateCodec::isCurveAtReset (curve), c.atReset) << c.name;
            EXPECT_EQ (curve.matchWithResetCopy() != Match::unknown, c.judgedWithoutCopy) << c.name;
        }
    }

    TEST_F (StateTreeTest, AChainNamingAnUnknownAlgorithmIsAlwaysWritten)
    {
        chain::Op op;
        op.uid = 1;
        op.setAlgoId ("no.such");
        auto& curve = processor->model().curveForEdit (5, 0);
        // The same curve is at its reset before the chain is set, so the op with the unknown
        // algorithm is what turns the answer.
        EXPECT_TRUE (StateCodec::isCurveAtReset (curve));
        curve.setChain (chain::makeChain ({ op }));
        EXPECT_FALSE (StateCodec::isCurveAtReset (curve));

        const auto written = processor->stateCodec().buildStateTree (false, false, false).getChildWithName ("CURVE");
        ASSERT_TRUE (written.isValid());
        EXPECT_EQ ((int) written["stage"], 5);
    }

    TEST_F (StateTreeTest, MorphCellsAreWrittenInIndexOrderWhenFilledAndNotEmpty)
    {
        EXPECT_FALSE (processor->morph().writeMorphTree().isValid());

        auto& cells = processor->morph().cellBlobs();
        for (int cell : { 9, 3, 5 })
        {
            cells.filled[(size_t) cell] = true;
            if (cell != 5) // filled but empty: left out
                cells.bytes[(size_t) cell] = juce::MemoryBlock ("cell", 4);
        }
        // The reverse case: bytes without the filled flag are left out too, so two of the four
        // cells touched here remain.
        cells.bytes[12] = juce::MemoryBlock ("unfilled", 8);

        const auto morph = processor->stateCodec().buildStateTree (true, true, false).getChildWithName ("MORPH");
        ASSERT_EQ (morph.getNumChildren(), 2);
        EXPECT_EQ ((int) morph.getChild (0)["index"], 3);
        EXPECT_EQ ((int) morph.getChild (1)["index"], 9);
        EXPECT_EQ (*morph.getChild (0)["data"].getBinaryData(), juce::MemoryBlock ("cell", 4));
        EXPECT_FALSE (processor->stateCodec().buildStateTree (false, true, false).getChildWithName ("MORPH").isValid())
            << "cells travel only with morph and preferences";
    }

    TEST_F (StateTreeTest, HoldsTravelWithMorphAndPreferencesBeforeTheCells)
    {
        processor->editorSide().randomizer().setCurveHeld (2, 0, true);
        processor->morph().cellBlobs().filled[0] = true;
        processor->morph().cellBlobs().bytes[0] = juce::MemoryBlock ("x", 1);
        const auto tree = processor->stateCodec().buildStateTree (true, false, false);
        const auto types = childTypes (tree);
        // Asserted first because indexOf gives -1 for a missing type, and -1 + 1 = 0 would match a
        // MORPH child in first place.
        ASSERT_TRUE (types.contains ("RANDHOLD"));
        EXPECT_EQ (types.indexOf ("RANDHOLD") + 1, types.indexOf ("MORPH"));
        EXPECT_FALSE (childTypes (processor->stateCodec().buildStateTree (false, true, false)).contains ("RANDHOLD"));
    }

    TEST_F (StateTreeTest, LinksComeBeforeTheRoutingAndTheNodeLists)
    {
        processor->links().state().linkIds[0][2] = 1;
        processor->links().state().linkIds[0][3] = 1;
        processor->model().setSlotRoutingTree (juce::ValueTree ("SLOTS"));
        processor->model().setNoGlideMask (c2r1, 0x01);
        auto types = childTypes (blobTree());
        // Removed so that the check covers only the order of the remaining children; removeString
        // does nothing when the string is absent.
        types.removeString ("PARAMSX");
        types.removeString ("RANDHOLD");
        EXPECT_EQ (types.joinIntoString (" "), "LINKS SLOTS NOGLIDE LANEVALS");
    }

    TEST_F (StateTreeTest, NoGlideListsRoundTrip)
    {
        EXPECT_FALSE (processor->writeNoGlide().isValid()) << "no bit, no list";

        struct Case
        {
            const char* ids;
            int stage;
            std::uint8_t mask;
        };
        // An id names a stage and a control, and listed controls have a bit each. drive is 0x01
        // and qcCollapse 0x20, giving 0x21; outGain is 0x02 and chanSep 0x08, giving 0x0a, despite
        // their order and the double space between them. mix has no bit, so it yields 0x00.
        const Case cases[]{
            { "c2r1_drive c2r1_qcCollapse", c2r1, 0x21 },
            { "c2r1_mix", c2r1, 0x00 },
            { "c1r1_chanSep  c1r1_outGain", c1r1, 0x0a },
            { "", c2r1, 0x00 },
        };
        for (const auto& c : cases)
        {
            // Bit 0x10 is in none of the expected masks, so a read that merged instead of
            // replacing would leave it behind.
            processor->model().setNoGlideMask (c.stage, 0x10); // replaced by every read
            juce::ValueTree list ("NOGLIDE");
            list.setProperty ("ids", c.ids, nullptr);
            processor->readNoGlide (list);
            EXPECT_EQ (processor->model().noGlideMask (c.stage), c.mask) << c.ids;
        }

        processor->model().setNoGlideMask (c1r1, 0x05);
        processor->model().setNoGlideMask (c2r1, 0x02);
        const auto written = processor->writeNoGlide();
        // Mask 0x05 on c1r1 gives drive and chanAng, and 0x02 on c2r1 gives outGain. c2r1 comes
        // first, so the order follows the stage index and not the name, and within a stage the
        // bits rise.
        EXPECT_EQ (written["ids"].toString(), "c2r1_outGain c1r1_drive c1r1_chanAng") << "in stage order";
        EXPECT_EQ (processor->stateCodec().buildStateTree (false, false, false).getChildWithName ("NOGLIDE")["ids"],
                   written["ids"]);

        processor->readNoGlide ({});
        for (int stage = 0; stage < 12; ++stage)
            EXPECT_EQ (processor->model().noGlideMask (stage), 0) << "an absent list clears every bit";
    }

    TEST_F (StateTreeTest, OverhandListsNameStagesByPrefix)
    {
        EXPECT_FALSE (processor->writeOverhand().isValid());

        struct Case
        {
            const char* stages;
            int flagged;
        };
        // A stage is named by its prefix with the underscore: c1r1 alone matches nothing, and the
        // unknown x is skipped without spoiling c1r1_. A flagged value of -1 equals no stage, so
        // all twelve must be clear.
        const Case cases[]{ { "c1r1", -1 }, { "c1r1_", c1r1 }, { "c1r1_ x", c1r1 } };
        for (const auto& c : cases)
        {
            juce::ValueTree list ("OVERHAND");
            list.setProperty ("stages", c.stages, nullptr);
            processor->readOverhand (list);
            for (int stage = 0; stage < 12; ++stage)
                EXPECT_EQ (processor->model().stageEditState (stage).overSlopeManual, stage == c.flagged) << c.stages;
        }
        EXPECT_EQ (processor->writeOverhand()["stages"].toString(), "c1r1_");
        processor->readOverhand ({});
        EXPECT_FALSE (processor->writeOverhand().isValid());
    }

    TEST_F (StateTreeTest, StageParameterListsAndCurveLookups)
    {
        EXPECT_EQ (StateCodec::stageParamsTree (juce::ValueTree ("ZEMRA"), c1r1).getNumChildren(), 0);

        juce::ValueTree state ("ZEMRA");
        juce::ValueTree params ("PARAMS");
        const auto add = [&params] (const char* id, double value)
        {
            juce::ValueTree param ("PARAM");
            param.setProperty ("id", id, nullptr);
            param.setProperty ("value", value, nullptr);
            params.appendChild (param, nullptr);
        };
        // Six entries reduce to two: nodeCount and segShape are left out, c1r2_drive belongs to
        // another stage, and the two c1r1_drive entries become one with 4.0. mix is added before
        // drive but comes after it in the result, so the list does not follow the order of the
        // state.
        add ("c1r1_mix", 0.5);
        add ("c1r1_drive", 3.0);
        add ("c1r1_nodeCount", 5.0);
        add ("c1r1_segShape", 1.0);
        add ("c1r2_drive", 9.0);
        add ("c1r1_drive", 4.0); // a later duplicate wins
        state.appendChild (params, nullptr);

        const auto list = StateCodec::stageParamsTree (state, c1r1);
        ASSERT_EQ (list.getNumChildren(), 2);
        EXPECT_EQ (list.getChild (0)["f"].toString(), "drive");
        EXPECT_EQ ((double) list.getChild (0)["v"], 4.0);
        EXPECT_EQ (list.getChild (1)["f"].toString(), "mix");

        // The result points at the model's own curve, not a copy. Layers are 0 and 1 and stages 0
        // to 11, so the first index past each range gives null.
        EXPECT_EQ (processor->stateCodec().stageCurve (3, 1), &processor->model().curveForEdit (3, 1));
        EXPECT_EQ (processor->stateCodec().stageCurve (3, 2), nullptr);
        EXPECT_EQ (processor->stateCodec().stageCurve (12, 0), nullptr);
    }

} // namespace
} // namespace shaper
