/*
 * Tests how a curve model holds its chain of ops: installing and copying chains, looking up nodes
 * and ops, and editing controls and edges. The chain stores the ops with their initial values,
 * while opSlots holds the live values that control edits change. chainId follows the content of
 * the chain, not its values. Most tests build a chain from small made-up ops, install it with
 * setChain and then check the chain, the slots and the id against each other.
 */
#include "CurveTestNodes.h"
#include "curve/CurveModel.h"

#include <gtest/gtest.h>

#include <limits>

using shaper::chain::Op;
using shaper::model::CurveModel;

namespace
{
// A segment op is tied to node indices 0 and 1; otherwise both indices keep their defaults and the
// op is free. The values 0.3 and 0.6 are the starting point for the live-value checks.
Op makeOp (std::uint32_t uid, const char* id, bool segment)
{
    Op op;
    op.uid = uid;
    op.setAlgoId (id);
    op.values[0] = 0.3f;
    op.values[1] = 0.6f;
    if (segment)
    {
        op.leftNodeIndex = 0;
        op.rightNodeIndex = 1;
    }
    return op;
}

CurveModel curveWith (std::vector<Op> ops)
{
    CurveModel curve;
    curve.setChain (shaper::chain::makeChain (std::move (ops)));
    return curve;
}
} // namespace

TEST (CurveModelChain, InstallingChainsKeepsTheIdForEqualContent)
{
    CurveModel curve;
    const auto catalogueId = curve.chainId;
    // A null chain means the catalogue chain. A new model already holds that one, so the id must
    // not move.
    curve.setChain (nullptr);
    EXPECT_EQ (curve.chain, shaper::chain::catalogueChain());
    EXPECT_EQ (curve.program, shaper::chain::catalogueProgram());
    EXPECT_EQ (curve.chainId, catalogueId);

    curve.setChain (shaper::chain::makeChain ({ makeOp (1, "a.b", false) }));
    const auto first = curve.chainId;
    EXPECT_NE (first, catalogueId);
    auto sameContent = makeOp (1, "a.b", false);
    sameContent.values[0] = 0.9f; // values do not count
    curve.setChain (shaper::chain::makeChain ({ sameContent }));
    EXPECT_EQ (curve.chainId, first);
    // Although the id is kept, the slots must take the new value; skipping the whole install for
    // equal content would leave 0.3 here.
    EXPECT_EQ (curve.opSlots[0].values[0], 0.9f);
    curve.setChain (shaper::chain::makeChain ({ makeOp (2, "a.b", false) }));
    EXPECT_GT (curve.chainId, first);
}

TEST (CurveModelChain, CopyChainStateTakesTheIdOnlyForOtherContent)
{
    auto source = curveWith ({ makeOp (3, "x.y", false) });
    auto same = curveWith ({ makeOp (3, "x.y", false) });
    const auto ownId = same.chainId;
    same.copyChainState (source);
    // Both models hold equal content under their own ids. The copy shares the source's chain but
    // keeps the receiver's id.
    EXPECT_EQ (same.chainId, ownId);
    EXPECT_EQ (same.chain, source.chain);

    CurveModel chainless;
    CurveModel::HandBack handBack;
    CurveModel holder;
    holder.takeFrom (chainless, handBack); // leaves chainless without a chain
    ASSERT_EQ (chainless.chain, nullptr);
    // A recognisable id shows that it is copied along when the content differs, here a chain
    // against none.
    chainless.chainId = 12345;
    source.copyChainState (chainless);
    EXPECT_EQ (source.chainId, 12345u);
    EXPECT_EQ (source.chain, nullptr);
    // Without a chain these queries must still answer: all four segment slots are free and there
    // are no live ops.
    EXPECT_EQ (source.freeSegmentSlots(), 4);
    EXPECT_TRUE (source.opsWithLiveValues().empty());
}

TEST (CurveModelChain, Lookups)
{
    CurveModel curve;
    ASSERT_TRUE (curve.setNodes (shaper::test::nodesAt (
        { { -1, 0 }, { -0.6f, 0 }, { -0.2f, 0 }, { 0.1f, 0 }, { 0.3f, 0 }, { 0.7f, 0 }, { 1, 0 } })));
    float x0 = 0.0f, x1 = 0.0f;
    // The uids are passed right node first, yet x0 receives the smaller x: -0.2 from node 2, then
    // 0.7 from node 5.
    EXPECT_TRUE (curve.nodeSpanX (curve.nodes[5].uid, curve.nodes[2].uid, x0, x1));
    EXPECT_EQ (x0, -0.2f);
    EXPECT_EQ (x1, 0.7f);
    EXPECT_FALSE (curve.nodeSpanX (curve.nodes[2].uid, curve.nodes[2].uid, x0, x1));
    EXPECT_FALSE (curve.nodeSpanX (0, curve.nodes[2].uid, x0, x1));
    EXPECT_EQ (curve.nodeIndexOfUid (curve.nodes[4].uid), 4);
    EXPECT_EQ (curve.nodeIndexOfUid (0), -1);

    auto withOps = curveWith ({ makeOp (10, "p.q", false), makeOp (11, "r.s", true) });
    EXPECT_EQ (withOps.opSlotIndex (11), 1);
    EXPECT_EQ (withOps.opSlotIndex (0), -1);
    EXPECT_EQ (withOps.opValueSlot (&withOps.chain->ops[1]), 1);
    const auto outside = makeOp (11, "r.s", false);
    // The op is a separate object outside the chain and has no segment links, but it still
    // resolves to slot 1.
    EXPECT_EQ (withOps.opValueSlot (&outside), 1);
    EXPECT_EQ (withOps.opSlotOfAlgo ("r.s"), 1);
    EXPECT_EQ (withOps.opSlotOfAlgo ("none"), -1);

    withOps.setOpSlotControl (1, 0, 0.8f);
    EXPECT_EQ (withOps.opControlValue (withOps.chain->ops[1], 0), 0.8f);
    // A control index beyond the available values reads as 0 rather than out of bounds.
    EXPECT_EQ (withOps.opControlValue (withOps.chain->ops[1], 9), 0.0f);
    const auto live = withOps.opsWithLiveValues();
    ASSERT_EQ (live.size(), 2u);
    EXPECT_EQ (live[1].values[0], 0.8f);
    EXPECT_EQ (withOps.chain->ops[1].values[0], 0.3f); // the chain itself is never changed
    EXPECT_TRUE (withOps.hasUnknownOps());
    EXPECT_EQ (withOps.symmetryWeight(), 1.0f);
}

TEST (CurveModelChain, ControlEditsRefuseWhatTheyCannotDo)
{
    auto curve = curveWith ({ makeOp (20, "p.q", false) });
    // The copy lets the final equals check prove that refused edits leave no partial change
    // behind.
    const CurveModel before (curve);
    EXPECT_FALSE (curve.setOpControl (20, 0, std::numeric_limits<float>::quiet_NaN()));
    EXPECT_FALSE (curve.setOpControl (0, 0, 0.5f));
    EXPECT_FALSE (curve.setOpControl (99, 0, 0.5f));
    EXPECT_FALSE (curve.setAlgoControl ("p.q", 0, 0.5f)); // no registered descriptor
    EXPECT_FALSE (curve.setAlgoControl ("z.z", 0, 0.5f));
    EXPECT_TRUE (curve.equals (before));
}

TEST (CurveModelChain, EdgeEditsRebuildTheChainWithLiveValues)
{
    auto curve = curveWith ({ makeOp (30, "p.q", false), makeOp (31, "r.s", true) });
    EXPECT_FALSE (curve.setOpEdge (30, 0.2f)); // a free op has no edge
    EXPECT_FALSE (curve.setOpEdge (31, std::numeric_limits<float>::infinity()));

    // The live value is now 0.95 while the chain still says 0.6. The rebuild in setOpEdge has to
    // carry the live value over, or the edge edit would undo the control edit.
    curve.setOpSlotControl (1, 1, 0.95f);
    const auto oldChain = curve.chain;
    EXPECT_TRUE (curve.setOpEdge (31, 0.8f));
    EXPECT_NE (curve.chain, oldChain);
    ASSERT_EQ (curve.chain->ops.size(), 2u);
    // The requested edge of 0.8 is accepted but stored as 0.5, so a finite value that is too large
    // is limited, unlike infinity, which is refused.
    EXPECT_EQ (curve.chain->ops[1].edge, 0.5f);
    EXPECT_EQ (curve.chain->ops[1].values[1], 0.95f);
    EXPECT_EQ (curve.opSlots[1].values[1], 0.95f);
}
