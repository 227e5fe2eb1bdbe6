/*
 * Checks ops bound to the span between two nodes, from lowering with buildEvalOps to evaluation on
 * top of the node curve. Each test starts from the same five-node curve, binds ops by node uid and
 * lowers the chain into an EvalOps. It then looks at evaluateBound, which applies the first so
 * many ops, or at boundBelow, which gives the curve beneath one op. Uids must exist before an op
 * is bound, and the ops have to be built again after the curve changes.
 */
#include "curve/BoundOps.h"
#include "chain/Chain.h"
#include "curve/BakeScope.h"
#include "curve/BakeScratch.h"
#include "curve/ChainLowering.h"
#include "curve/CurveModel.h"
#include "curve/NodeCurveEvaluation.h"
#include "curve/TableFill.h"

#include "CurveTestNodes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace shaper::model
{
namespace
{
    using test::makeNode;

    // Starts from the algorithm's default controls and overwrites only the leading ones, so { 0.6f
    // } sets control 0 and the rest keep their defaults. left and right are node indices used
    // unchecked; the op stores the uids they have at this moment.
    chain::Op boundOp (const char* id, const CurveModel& curve, int left, int right,
                       std::initializer_list<float> values)
    {
        chain::Op op;
        op.setAlgoId (id);
        algo::defaultControlValues (id, op.values);
        int i = 0;
        for (float v : values)
            op.values[i++] = v;
        op.leftNodeUid = curve.nodes[(size_t) left].uid;
        op.rightNodeUid = curve.nodes[(size_t) right].uid;
        op.edge = 0.1f;
        return op;
    }

    void makeCurve (CurveModel& curve)
    {
        ASSERT_TRUE (curve.setNodes ({ makeNode (-1.0f, -1.0f), makeNode (-0.5f, -0.2f, 0.4f),
                                       makeNode (0.3f, 0.5f, 0.4f), makeNode (0.7f, 0.2f), makeNode (1.0f, 1.0f) }));
        curve.ensureNodeUids();
    }

    // Nodes 1 to 3 give the gamma op the span -0.5 to 0.7, and nodes 0 to 2 give the harmonic op
    // -1 to 0.3.
    TEST (BoundOpsTest, SpanEndsKeepTheCurveBelow)
    {
        CurveModel curve;
        makeCurve (curve);
        // Gamma is span-normalised and keeps both ends of the box; harmonic blends directly.
        curve.setChain (chain::makeChain (
            { boundOp ("warp.gamma", curve, 1, 3, { 0.6f }), boundOp ("warp.harmonic", curve, 0, 2, { 0.5f, 0.3f }) }));
        ASSERT_TRUE (hasActiveBoundOp (curve));
        EvalOps ops;
        buildEvalOps (curve, ops, nullptr);
        ASSERT_EQ (ops.boundCount, 2);
        EXPECT_EQ (ops.bound[0].mode, BoundOp::spanNormalised);
        EXPECT_EQ (ops.bound[1].mode, BoundOp::directBlend);
        EXPECT_EQ (ops.bound[0].x0, -0.5f);
        EXPECT_EQ (ops.bound[0].x1, 0.7f);

        // With a count of 1 only the gamma op is applied, so what lies below it is the bare node
        // curve. Its ends get a small tolerance, whereas the direct blend has to match exactly.
        for (float x : { -0.5f, 0.7f })
            EXPECT_NEAR (evaluateBound (curve, ops, 1, x, false), evaluateNodes (curve, x), 1.0e-6f) << x;
        for (float x : { -1.0f, 0.3f })
            EXPECT_EQ (evaluateBound (curve, ops, 2, x, false), boundBelow (curve, ops, 1, x, false)) << x;
        EXPECT_EQ (evaluateBound (curve, ops, 1, 0.9f, false), evaluateNodes (curve, 0.9f)) << "outside the span";
        // A point well inside the span must move, or the end checks would also pass for an op that
        // does nothing.
        EXPECT_GT (std::abs (evaluateBound (curve, ops, 1, 0.1f, false) - evaluateNodes (curve, 0.1f)), 1.0e-3f);
    }

    TEST (BoundOpsTest, LaterOpSeesTheEarlierOne)
    {
        CurveModel curve;
        makeCurve (curve);
        curve.setChain (chain::makeChain (
            { boundOp ("warp.gamma", curve, 1, 3, { 0.6f }), boundOp ("warp.gamma", curve, 2, 4, { -0.5f }) }));
        EvalOps ops;
        buildEvalOps (curve, ops, nullptr);
        ASSERT_EQ (ops.boundCount, 2);
        const auto& later = ops.bound[1];
        // Steps of 128 give 17 samples including both ends; i = 1024 lands on 0.3 + 0.35 = 0.65,
        // where the two spans overlap.
        for (int i = 0; i <= 2048; i += 128)
        {
            const float x = later.x0 + static_cast<float> (i) * (later.x1 - later.x0) / 2048.0f;
            EXPECT_NEAR (boundBelow (curve, ops, 1, x, false), evaluateBound (curve, ops, 1, x, false), 1.0e-6f) << x;
        }
    }

    TEST (BoundOpsTest, LimitsAndUnresolvedNodes)
    {
        CurveModel curve;
        makeCurve (curve);
        std::vector<chain::Op> five;
        for (int i = 0; i < 5; ++i)
            five.push_back (boundOp ("curve.lp", curve, 1, 3, { 0.3f + 0.1f * static_cast<float> (i) }));
        curve.setChain (chain::makeChain (std::move (five)));
        EvalOps ops;
        buildEvalOps (curve, ops, nullptr);
        EXPECT_EQ (ops.boundCount, EvalOps::maxBoundTables) << "a fifth table-level bound op is not lowered";
        for (int k = 0; k < ops.boundCount; ++k)
            EXPECT_EQ (ops.bound[k].tableSlot, k);

        CurveModel other;
        makeCurve (other);
        other.setChain (chain::makeChain ({ boundOp ("warp.gamma", other, 1, 2, { 0.6f }) }));
        ASSERT_TRUE (hasActiveBoundOp (other));
        other.removeNode (2);
        // The op's right node is gone, so its uid finds nothing. ops still holds the counts of the
        // five-op chain, so a result of 0 also shows that a build starts afresh.
        buildEvalOps (other, ops, nullptr);
        EXPECT_EQ (ops.boundCount, 0);
        EXPECT_FALSE (hasActiveBoundOp (other));
    }

    TEST (BoundOpsTest, ScopedAndUnscopedBoundEvaluationAgree)
    {
        CurveModel curve;
        makeCurve (curve);
        curve.setChain (chain::makeChain ({ boundOp ("warp.gamma", curve, 1, 3, { 0.6f }),
                                            boundOp ("curve.lp", curve, 0, 2, { 0.7f }),
                                            boundOp ("xform.stretch", curve, 2, 4, { 0.4f, 0.2f }) }));
        EvalOps ops;
        buildEvalOps (curve, ops, nullptr);
        ASSERT_EQ (ops.boundCount, 3);

        std::vector<float> direct (CurveModel::baseTableSize);
        fillTableEvaluated (direct.data(), 0,
                            [&] (float x) { return evaluateBound (curve, ops, ops.boundCount, x, false); });

        auto scratch = std::make_unique<BakeScratch>();
        std::vector<float> scoped (CurveModel::baseTableSize);
        {
            BakeScope scope (curve, scratch.get());
            // The scope lowers the chain itself and its ops are reachable only while it lives, so
            // this reference must not leave the block.
            const EvalOps& scopeOps = *curve.bakeScope.scopeOps;
            fillTableEvaluated (scoped.data(), 0,
                                [&] (float x)
                                { return evaluateBound (curve, scopeOps, scopeOps.boundCount, x, true); });
            EXPECT_EQ (curve.bakeScope.boundTableMask, 1u);
        }
        // Compared by bytes, so the scope's caches may not change even the last bit of a sample.
        EXPECT_EQ (std::memcmp (direct.data(), scoped.data(), direct.size() * sizeof (float)), 0);
    }

    TEST (BoundOpsTest, TwoCurvesShareAScratchWithoutMixingEntries)
    {
        CurveModel a;
        makeCurve (a);
        a.setChain (chain::makeChain (
            { boundOp ("warp.gamma", a, 1, 3, { 0.6f }), boundOp ("warp.gamma", a, 1, 3, { 0.6f }) }));
        CurveModel b;
        b.copyFrom (a);
        // Only the height of node 2 differs, 0.5 against -0.4, so both curves have the same ops
        // and spans but different values at 0.1.
        b.setNodePosition (2, 0.3f, -0.4f);
        EvalOps opsA;
        EvalOps opsB;
        buildEvalOps (a, opsA, nullptr);
        buildEvalOps (b, opsB, nullptr);
        const float first = boundBelow (a, opsA, 1, 0.1f, false);
        boundBelow (b, opsB, 1, 0.1f, false);
        // The call for b lies between two identical ones for a; an entry matched without regard to
        // the curve would give b's value here.
        EXPECT_EQ (boundBelow (a, opsA, 1, 0.1f, false), first);
    }
} // namespace
} // namespace shaper::model
