/*
 * Pins what a CurveModel derives from its node fields: the shape hash, the smoothing weights, the
 * evaluation positions, and the op chain with its live slot values. The setters used here bring
 * the derived arrays up to date by themselves, while a test that writes a field directly has to
 * call a refresh method before it reads those arrays. Point warps come in two ways, set by hand or
 * built from a program's node states, and both run the shiftRight kernel.
 */
#include "CurveTestNodes.h"
#include "chain/algo/AlgoRegistry.h"
#include "curve/CurveModel.h"

#include <gtest/gtest.h>

#include <random>

using shaper::model::CurveModel;

namespace
{
// A node-state kernel that shifts the node right by its first parameter.
void shiftRight (shaper::algo::NodeState& state, const float* params)
{
    state.x += params[0];
    state.smooth = 0.75f;
}

shaper::chain::ChainPtr chainWithOps (std::vector<shaper::chain::Op> ops)
{
    return shaper::chain::makeChain (std::move (ops));
}
} // namespace

TEST (CurveShapeHash, NeverZeroAndSensitiveToTheBaseRevision)
{
    std::mt19937 random (7);
    std::uniform_real_distribution<float> unit (-1.0f, 1.0f);
    for (int i = 0; i < 200; ++i)
    {
        CurveModel curve;
        curve.insertNode (unit (random), unit (random));
        curve.setSegmentBend (0, unit (random), unit (random), true);
        EXPECT_NE (curve.shapeHash(), 0u);
    }

    CurveModel curve;
    const auto before = curve.shapeHash();
    EXPECT_EQ (curve.shapeHash(), before); // no state of its own
    ++curve.baseRevision;
    EXPECT_NE (curve.shapeHash(), before);
}

TEST (CurveShapeHash, TellsNearlyEqualValuesApart)
{
    CurveModel a;
    CurveModel b (a);
    EXPECT_EQ (a.shapeHash(), b.shapeHash());
    // Two float steps above 0.5, where a step is about 6e-8: a hash that rounded its inputs to six
    // decimals would miss it.
    b.nodes[1].hardness = 0.5000001f;
    EXPECT_NE (a.shapeHash(), b.shapeHash());

    // Fields at their neutral values add nothing, whatever else; the mirrors count only in a morph.
    CurveModel c (a);
    c.mirHardness[1] = 0.9f;
    EXPECT_EQ (a.shapeHash(), c.shapeHash());
    c.morphing = true;
    EXPECT_NE (a.shapeHash(), c.shapeHash());

    CurveModel d (a);
    const std::uint8_t ring[] = { 0, 1 };
    d.setFoldBank (ring, 2);
    EXPECT_NE (a.shapeHash(), d.shapeHash());
}

TEST (CurveShapeHash, FollowsBoundOpsOfTheProgram)
{
    CurveModel curve;
    const auto plain = curve.shapeHash();
    auto program = std::make_shared<shaper::chain::Program>();
    program->segmentCount = 1;
    program->segments[0].leftNodeUid = curve.nodes[0].uid;
    program->segments[0].rightNodeUid = curve.nodes[1].uid;
    curve.program = program;
    const auto bound = curve.shapeHash();
    EXPECT_NE (bound, plain);
    // curve.program shares this object, so the edit reaches the next hash without a new
    // assignment.
    program->segments[0].edge = 0.2f;
    EXPECT_NE (curve.shapeHash(), bound);
}

TEST (CurveNodeState, IgnoresIndexesOutOfRange)
{
    CurveModel curve;
    const CurveModel before (curve);
    // With the default three nodes, 3 is one past the last node, and 32 is one past the highest
    // index that a full curve can have.
    curve.refreshNodeState (32);
    curve.refreshNodeState (-1);
    curve.refreshNodeState (3);
    EXPECT_TRUE (curve.equals (before));
    EXPECT_EQ (curve.roundLeft, before.roundLeft);
}

TEST (CurveNodeState, WeightsFromSmoothTiltSkewAndBypass)
{
    struct Case
    {
        const char* name;
        float smooth, tilt, skew;
        int bypass;
        float effSmooth, left, right;
        bool squeezeBit;
    };
    // With tilt and skew at 0.5 both weights are smooth / 0.75, so 0.375 gives 0.5 and 0.75 gives
    // the full 1. Skew 1 lowers only the left weight, to 0.1. Tilt 1 gives 0.15 on both sides even
    // with smooth at 0. Bypass 1 overrides all three fields and yields 1 for both weights.
    const Case cases[] = {
        { "full smooth", 0.75f, 0.5f, 0.5f, 0, 0.75f, 1.0f, 1.0f, false },
        { "skew 1", 0.75f, 0.5f, 1.0f, 0, 0.75f, 0.1f, 1.0f, false },
        { "half smooth", 0.375f, 0.5f, 0.5f, 0, 0.375f, 0.5f, 0.5f, false },
        { "tilt only", 0.0f, 1.0f, 0.5f, 0, 0.0f, 0.15f, 0.15f, false },
        { "bypass", 0.1f, 0.9f, 0.9f, 1, 1.0f, 1.0f, 1.0f, false },
    };
    for (const auto& c : cases)
    {
        CurveModel curve;
        curve.setNodeSmooth (1, c.smooth);
        curve.setNodeTilt (1, c.tilt);
        curve.setNodeSkew (1, c.skew);
        curve.setNodeSqueeze (1, 0.9f);
        curve.setNodeBypass (1, c.bypass);
        EXPECT_FLOAT_EQ (curve.effSmooth[1], c.effSmooth) << c.name;
        EXPECT_FLOAT_EQ (curve.roundLeft[1], c.left) << c.name;
        EXPECT_FLOAT_EQ (curve.roundRight[1], c.right) << c.name;
        // 2u is the bit of node 1. Squeeze is 0.9 in each row, so only bypass can keep the bit
        // clear.
        EXPECT_EQ ((curve.squeezeMask & 2u) != 0, c.bypass == 0) << c.name;
        if (c.bypass != 0)
        {
            EXPECT_EQ (curve.effectiveTilt (1), 0.5f);
            EXPECT_EQ (curve.effectiveSkew (1), 0.5f);
            EXPECT_EQ (curve.effectiveSqueeze (1), 0.5f);
        }
    }
}

TEST (CurveNodeState, EndNodesNeverSetASqueezeBitButTiltTheEdges)
{
    CurveModel curve;
    curve.nodes[0].squeeze = 0.9f;
    curve.nodes[2].squeeze = 0.9f;
    curve.refreshAllNodeStates();
    EXPECT_EQ (curve.squeezeMask, 0u);
    EXPECT_FALSE (curve.endTiltActive);

    curve.setNodeTilt (2, 0.8f);
    EXPECT_TRUE (curve.endTiltActive);
    EXPECT_FALSE (curve.edgeSegmentOffCentre (0));
    EXPECT_TRUE (curve.edgeSegmentOffCentre (1));
}

TEST (CurveNodeState, SegmentFoldActiveNeedsANarrowedWindow)
{
    CurveModel curve;
    curve.setSegmentFoldShapeRest (0, 1.0f, 2.0f);
    EXPECT_FALSE (curve.segmentFoldActive (0));
    // Shape 1 and count 2 over the full window do not count as an active fold; cutting the
    // window's end from 1 to 0.5 makes it one.
    curve.nodes[0].shapeW1 = 0.5f;
    EXPECT_TRUE (curve.segmentFoldActive (0));
    EXPECT_FALSE (curve.segmentFoldActive (2));
    EXPECT_FALSE (curve.segmentFoldActive (-1));
}

TEST (CurveNodeState, PointWarpsMoveTheEvaluationPosition)
{
    CurveModel curve;
    curve.pointWarpCount = 1;
    curve.pointWarps[0].nodeStateKernel = shiftRight;
    curve.pointWarps[0].values[0] = 0.25f;
    curve.refreshNodeState (1);
    EXPECT_FLOAT_EQ (curve.evalPos[1].x, 0.25f);
    EXPECT_EQ (curve.glidePos[1].x, 0.0f);
    EXPECT_FLOAT_EQ (curve.effSmooth[1], 0.75f);
    float x0 = 0.0f, x1 = 0.0f;
    // The call above warped node 1 alone. Warping it again still gives 0.25 and not 0.5, so a
    // refresh starts from the unwarped position each time.
    curve.refreshAllNodeStates();
    // The uids are passed right node first, yet x0 is the smaller result. The end node's 1 + 0.25
    // = 1.25 is not cut back to 1.
    EXPECT_TRUE (curve.nodeSpanX (curve.nodes[2].uid, curve.nodes[1].uid, x0, x1));
    EXPECT_FLOAT_EQ (x0, 0.25f);
    EXPECT_FLOAT_EQ (x1, 1.25f);
}

TEST (CurveDerived, ProgramNodeStatesBecomePointWarpsOnlyOffNeutral)
{
    CurveModel curve;
    shaper::chain::Op op;
    op.uid = 77;
    op.setAlgoId ("test.warp");
    curve.setChain (chainWithOps ({ op }));

    auto program = std::make_shared<shaper::chain::Program>();
    program->nodeStateCount = 1;
    program->nodeStates[0].kernel = shiftRight;
    program->nodeStates[0].opIndex = 0;
    program->nodeStates[0].neutralMask = 1;
    curve.program = program;
    curve.refreshDerived();
    // The program has a node state, but no warp is built from it while slot 0 of its op is
    // untouched.
    EXPECT_EQ (curve.pointWarpCount, 0);

    // The setter rebuilds the warps itself, with no refreshDerived call. Slot 0 reaches the kernel
    // as params[0], so node 1 goes from 0 to 0.1.
    EXPECT_TRUE (curve.setOpSlotControl (0, 0, 0.1f));
    EXPECT_EQ (curve.pointWarpCount, 1);
    EXPECT_FLOAT_EQ (curve.evalPos[1].x, 0.1f);
    EXPECT_FALSE (curve.setOpSlotControl (0, 0, 0.1f));
    EXPECT_FALSE (curve.setOpSlotControl (0, 8, 0.1f));
}

TEST (CurveDerived, DropAndRebindNodeBoundOps)
{
    CurveModel curve;
    shaper::chain::Op free;
    free.uid = 5;
    free.setAlgoId ("test.free");
    shaper::chain::Op bound = free;
    bound.uid = 6;
    bound.leftNodeIndex = 0;
    bound.rightNodeIndex = 1;

    curve.setChain (chainWithOps ({ free }));
    const auto chain = curve.chain;
    const auto id = curve.chainId;
    curve.dropNodeBoundOps();
    // With no bound op to drop, the chain object and its id must stay, rather than be replaced by
    // an equal copy.
    EXPECT_EQ (curve.chain, chain);
    EXPECT_EQ (curve.chainId, id);

    curve.setChain (chainWithOps ({ free, bound }));
    // Op 1 knows its nodes only by the indexes 0 and 1; this call fills in the matching uids.
    curve.rebindNodeOps();
    ASSERT_EQ (curve.chain->ops.size(), 2u);
    EXPECT_EQ (curve.chain->ops[1].leftNodeUid, curve.nodes[0].uid);
    EXPECT_EQ (curve.chain->ops[1].rightNodeUid, curve.nodes[1].uid);

    curve.setOpSlotControl (0, 2, 0.75f);
    curve.reset (false);
    ASSERT_EQ (curve.chain->ops.size(), 1u);
    EXPECT_EQ (curve.chain->ops[0].uid, 5u);
    EXPECT_EQ (curve.opSlots[0].values[2], 0.75f); // unknown algorithms keep their values
}

namespace
{
// A four-node curve whose segments use every continuous field, with glides away from their rest.
CurveModel continuousFieldCurve (float nodeTaper)
{
    CurveModel curve;
    auto nodes = shaper::test::nodesAt ({ { -1.0f, -1.0f }, { -0.3f, 0.2f }, { 0.4f, -0.1f }, { 1.0f, 1.0f } });
    // Node i holds the recipe of the segment to its right, so the last node gets none. At i = 1, k
    // is 0.2, which makes bendS 0.4, foldSpan 0.3 and foldHeight 0.6.
    for (int i = 0; i < 3; ++i)
    {
        auto& n = nodes[(size_t) i];
        const float k = 0.1f * (float) (i + 1);
        n.bendS = 0.2f + k;
        n.bendEL = -0.3f + k;
        n.foldShape = 1.0f + k;
        n.foldCount = 2.0f + k;
        n.foldSpan = 0.5f - k;
        n.foldHeight = 0.8f - k;
        n.foldTaper = -0.2f + k;
        n.foldNodeTaper = i == 1 ? 0.5f : nodeTaper;
    }
    curve.setNodes (std::move (nodes));
    // This follows setNodes because edits made earlier would land on the glides of the default
    // curve's two segments.
    for (int i = 0; i < 3; ++i)
    {
        auto& g = curve.segGlide[(size_t) i];
        g.bendS *= 0.5f;
        g.foldSpan += 0.25f;
        g.foldNodeTaper = i == 2 ? 0.5f : 0.7f;
    }
    return curve;
}
} // namespace

// The shape hash keys caches across edits and copies; its value for a given curve must only change
// on purpose (a new field, a new seed), never because fields were listed in another order.
TEST (CurveShapeHash, KeepsItsValueForAGivenCurve)
{
    struct Case
    {
        float nodeTaper;
        std::uint64_t hash;
    };
    for (const Case c : { Case{ 0.5f, 0x8e2728eeae7555d5ull }, Case{ 0.3f, 0x6ddae5a419e24fd7ull } })
        EXPECT_EQ (continuousFieldCurve (c.nodeTaper).shapeHash(), c.hash) << c.nodeTaper;
    EXPECT_EQ (CurveModel().shapeHash(), 0x9d79e5fc713fa45aull);
}

TEST (CurveDerived, DroppingBoundOpsKeepsTheLiveValuesOfTheOthers)
{
    CurveModel curve;
    auto op = [] (const char* id, std::uint32_t uid)
    {
        shaper::chain::Op made;
        made.setAlgoId (id);
        made.uid = uid;
        shaper::algo::defaultControlValues (id, made.values);
        return made;
    };
    auto gamma = op ("warp.gamma", 1);
    auto lowPass = op ("curve.lp", 2);
    lowPass.values[0] = 0.2f;
    lowPass.leftNodeUid = curve.nodes[0].uid;
    lowPass.rightNodeUid = curve.nodes[1].uid;
    auto ripple = op ("warp.ripple", 3);

    // The bound op sits in the middle, so dropping it moves ripple from index 2 to 1, and ripple's
    // live slots have to move along.
    curve.setChain (chainWithOps ({ gamma, lowPass, ripple }));
    ASSERT_TRUE (curve.setOpSlotControl (0, 1, 0.35f));
    ASSERT_TRUE (curve.setOpSlotControl (2, 0, 5.0f));
    curve.dropNodeBoundOps();

    ASSERT_EQ (curve.chain->ops.size(), 2u);
    EXPECT_EQ (curve.chain->ops[1].uid, 3u);
    EXPECT_EQ (curve.opSlots[0].values[1], 0.35f) << "gamma keeps its live values";
    EXPECT_EQ (curve.opSlots[1].values[0], 5.0f) << "ripple keeps its live value, not the bound op's";
    // The live 5 is also written back into the op of the new chain.
    EXPECT_EQ (curve.chain->ops[1].values[0], 5.0f);
}
