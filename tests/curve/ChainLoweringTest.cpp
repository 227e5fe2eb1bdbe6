/*
 * Checks how buildEvalOps turns a curve's chain and program into the flat EvalOps that evaluation
 * reads, and how the run caches follow from it. Table-level ops form runs; point-wise ops go into
 * x and y lists, split into the gaps before, between and after the runs. refreshRunCaches stores a
 * run's result as a table, with the gap callback supplying its input and a hash telling whether it
 * is still valid. EvalOps is a snapshot, so it has to be built again after a control or program
 * change.
 */
#include "curve/ChainLowering.h"
#include "chain/Chain.h"
#include "chain/Program.h"
#include "curve/BakeScope.h"
#include "curve/BakeScratch.h"
#include "curve/BoundOps.h"
#include "curve/CurveModel.h"
#include "curve/NodeCurveEvaluation.h"
#include "curve/ScopedEvaluation.h"
#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace shaper::model
{
namespace
{
    using chain::Step;

    chain::Op makeOp (const char* id, std::initializer_list<float> values = {}, std::uint8_t pad = chain::Op::noPad)
    {
        chain::Op op;
        op.setAlgoId (id);
        op.padSlot = pad;
        algo::defaultControlValues (id, op.values);
        int i = 0;
        for (float v : values)
            op.values[i++] = v;
        return op;
    }

    void installChain (CurveModel& curve, std::vector<chain::Op> ops)
    {
        curve.setChain (chain::makeChain (std::move (ops)));
    }

    /** A program of `steps` steps of one kind, all fed by op slot 0. */
    std::shared_ptr<chain::Program> uniformProgram (std::uint8_t kind, int steps)
    {
        auto program = std::make_shared<chain::Program>();
        program->stepCount = steps;
        for (int i = 0; i < steps; ++i)
        {
            program->steps[i].kind = kind;
            // Every step takes its controls from this slot, so the curve needs a chain of at least
            // one op.
            program->steps[i].valueOp = 0;
        }
        return program;
    }

    TEST (ChainLoweringTest, TransformsMergeByRank)
    {
        CurveModel curve;
        installChain (curve, { makeOp ("xform.radial", { 0.3f }), makeOp ("xform.stretch", { 0.2f, 0.1f }),
                               makeOp ("xform.skew", { 0.2f, 0.0f, 0.4f }) });
        EvalOps ops;
        buildEvalOps (curve, ops, nullptr);
        ASSERT_EQ (ops.opCount, 1);
        EXPECT_EQ (ops.ops[0].kind, Step::transform);
        // One bit per axis: 1 for stretch, 2 for radial and 4 for skew, together 7. axisSlot leads
        // each axis back to its op slot, so stretch finds slot 1 although radial came first.
        EXPECT_EQ (ops.ops[0].axes, 7);
        EXPECT_EQ (ops.axisSlot[0][0], 1);
        EXPECT_EQ (ops.axisSlot[0][1], 0);
        EXPECT_EQ (ops.axisSlot[0][2], 2);
        // The merged op has one parameter array: stretch's first control sits at 0, radial's at 2
        // and the third control of skew at 7.
        EXPECT_FLOAT_EQ (ops.ops[0].p[0], 0.2f);
        EXPECT_FLOAT_EQ (ops.ops[0].p[2], 0.3f);
        EXPECT_FLOAT_EQ (ops.ops[0].p[7], 0.4f);
        EXPECT_TRUE (ops.ops[0].xActive && ops.ops[0].yActive);

        // Skew on the first pad, stretch on the second: the stretch ranks lower and stays apart.
        CurveModel padded;
        installChain (padded, { makeOp ("xform.skew", { 0.2f }, 0), makeOp ("xform.stretch", { 0.2f, 0.1f }, 1) });
        buildEvalOps (padded, ops, nullptr);
        ASSERT_EQ (ops.opCount, 2);
        EXPECT_EQ (ops.ops[0].axes, 4);
        EXPECT_EQ (ops.ops[1].axes, 1);
    }

    TEST (ChainLoweringTest, TransformActivity)
    {
        CurveModel curve;
        installChain (curve, { makeOp ("xform.stretch", { 0.0f, 0.0f }) });
        EvalOps ops;
        buildEvalOps (curve, ops, nullptr);
        EXPECT_EQ (ops.opCount, 0) << "a transform whose controls are all 0 produces no op";

        // Control 1 of the stretch moves y alone, so the op is counted in the y list of gap 0 and
        // not in the x list.
        ASSERT_TRUE (curve.setOpSlotControl (0, 1, 0.5f));
        buildEvalOps (curve, ops, nullptr);
        ASSERT_EQ (ops.opCount, 1);
        EXPECT_EQ (ops.ops[0].yActive, 1);
        EXPECT_EQ (ops.ops[0].xActive, 0);
        EXPECT_EQ (ops.gapXStart[1] - ops.gapXStart[0], 0);
        EXPECT_EQ (ops.gapYStart[1] - ops.gapYStart[0], 1);
    }

    TEST (ChainLoweringTest, TableLevelOpsFormRuns)
    {
        CurveModel curve;
        installChain (curve,
                      { makeOp ("curve.lp", { 0.5f }), makeOp ("tame.round", { 0.2f }), makeOp ("tame.iron", { 0.3f }),
                        makeOp ("tame.taylor", { 0.4f }), makeOp ("warp.gamma", { 0.5f }) });
        EvalOps ops;
        buildEvalOps (curve, ops, nullptr);
        // Five ops give two runs: the low pass stands alone, and the three tame kernels share the
        // second.
        ASSERT_EQ (ops.runCount, 2);
        EXPECT_EQ (ops.ops[ops.runStart[0]].kind, Step::lowPass);
        EXPECT_EQ (ops.runLen[0], 1);
        EXPECT_EQ (ops.ops[ops.runStart[1]].kind, Step::tableKernel) << "a kind-14 op after curve.lp starts a run";
        EXPECT_EQ (ops.runLen[1], 3);
        EXPECT_EQ (ops.firstTableRun, 0);
        // The gamma op sits in gap 0, before the first run.
        EXPECT_EQ (ops.gapYStart[1] - ops.gapYStart[0], 1);
        EXPECT_EQ (ops.ops[ops.yList[0]].kind, Step::gamma);
        // Two runs leave three gaps, so entry runCount + 1 closes the last one; its value of 1
        // shows that gamma is the only y entry.
        EXPECT_EQ (ops.gapYStart[ops.runCount + 1], 1);
    }

    TEST (ChainLoweringTest, FortyNinthRunIsDropped)
    {
        CurveModel curve;
        installChain (curve, { makeOp ("curve.lp", { 0.5f }) });
        // The hand-made program goes in after installChain, so that attaching the chain cannot
        // replace it. Each low-pass step makes a run of its own.
        curve.program = uniformProgram (Step::lowPass, 49);
        EvalOps ops;
        buildEvalOps (curve, ops, nullptr);
        EXPECT_EQ (ops.runCount, EvalOps::maxRuns);
        EXPECT_EQ (ops.opCount, EvalOps::maxRuns);
        // Index 47 is the 48th step, so the surplus is cut from the end and the earlier runs stay.
        EXPECT_EQ (ops.stepIndex[ops.opCount - 1], 47);
    }

    TEST (ChainLoweringTest, StepsBeyondNinetySixOpsAreDropped)
    {
        CurveModel curve;
        installChain (curve, { makeOp ("warp.gamma", { 0.5f }) });
        auto program = uniformProgram (Step::gamma, chain::Program::maxSteps);
        curve.program = program;
        EvalOps ops;
        buildEvalOps (curve, ops, nullptr);
        EXPECT_EQ (ops.opCount, EvalOps::maxOps);
        // With no runs everything falls into gap 0, whose end therefore equals the op limit.
        EXPECT_EQ (ops.gapYStart[1], EvalOps::maxOps);
    }

    // Here a soften op with control 1 at 1.0 is carried by the softEdge fields alone, so code that
    // looks only at opCount would miss it. With no table run left, firstTableRun is -1.
    TEST (ChainLoweringTest, TrailingSoftEdgeLeavesTheRuns)
    {
        CurveModel curve;
        installChain (curve, { makeOp ("tame.soften", { 0.3f, 1.0f }) });
        EvalOps ops;
        buildEvalOps (curve, ops, nullptr);
        EXPECT_EQ (ops.runCount, 0);
        EXPECT_EQ (ops.opCount, 0);
        EXPECT_TRUE (ops.softEdgePresent);
        EXPECT_EQ (ops.softEdgeOpSlot, 0);
        EXPECT_FLOAT_EQ (ops.softEdgeParams[0], 0.3f);
        EXPECT_EQ (ops.firstTableRun, -1);
    }

    TEST (ChainLoweringTest, OverridesReplaceControlsInTheLoweringOnly)
    {
        CurveModel curve;
        installChain (curve, { makeOp ("warp.gamma", { 0.0f }) });
        EXPECT_FALSE (curve.lowOpActive);
        ParamOverrides overrides;
        overrides.count = 1;
        overrides.slot[0] = 0;
        // The override puts 0.7 in place of the stored 0, which by itself would produce no op.
        overrides.values[0][0] = 0.7f;
        EvalOps ops;
        buildEvalOps (curve, ops, &overrides);
        ASSERT_EQ (ops.opCount, 1);
        EXPECT_FLOAT_EQ (ops.ops[0].p[0], 0.7f);
        // The rescan reads the stored controls, so the flags stay off even after a lowering with
        // overrides, and the plain build that follows gives no op again.
        curve.scanChainFlags();
        EXPECT_FALSE (curve.lowOpActive);
        EXPECT_FALSE (curve.gammaHarmonicActive);
        buildEvalOps (curve, ops, nullptr);
        EXPECT_EQ (ops.opCount, 0);
    }

    TEST (ChainLoweringTest, ChainFlagsAndTransformParams)
    {
        CurveModel curve;
        installChain (curve,
                      { makeOp ("warp.harmonic", { 0.0f, 0.2f }), makeOp ("curve.lp", { 0.4f }),
                        makeOp ("xform.stretch", { 0.1f, 0.2f, 0.3f }), makeOp ("tame.soften", { 0.2f, 1.0f }) });
        EXPECT_TRUE (curve.lowOpActive);
        EXPECT_TRUE (curve.highOpActive);
        EXPECT_TRUE (curve.gammaHarmonicActive);
        EXPECT_EQ (curve.softEdgeSlot, 3);
        float params[8]{};
        transformParams (curve, params);
        // The stretch controls land at 0, 1 and 5, not side by side; index 2 belongs to radial,
        // which this chain lacks, and stays 0.
        EXPECT_FLOAT_EQ (params[0], 0.1f);
        EXPECT_FLOAT_EQ (params[1], 0.2f);
        EXPECT_FLOAT_EQ (params[5], 0.3f);
        EXPECT_EQ (params[2], 0.0f);
        EXPECT_TRUE (hasTransform (curve));
    }

    // Gap evaluation of the pipeline: stands in with the base layer alone.
    float baseLayerOnly (CurveModel& curve, const EvalOps& ops, int, float x, bool inScope)
    {
        // Ignoring the gap index gives every run the same input, so the cache checks do not depend
        // on other gap ops. The clamp keeps that input within -1 to 1.
        return std::clamp (evaluateBound (curve, ops, ops.boundCount, x, inScope), -1.0f, 1.0f);
    }

    TEST (ChainLoweringTest, RunCachesRebuildOnlyWhenTheirKeyChanges)
    {
        CurveModel curve;
        installChain (curve, { makeOp ("curve.lp", { 0.5f }), makeOp ("tame.round", { 0.2f }) });
        curve.symW = 1.0f;
        EvalOps ops;
        buildEvalOps (curve, ops, nullptr);
        ASSERT_EQ (ops.runCount, 2);
        const GapEvaluator gaps{ &baseLayerOnly, nullptr };
        EXPECT_FALSE (runCachesValid (curve, ops));
        refreshRunCaches (curve, ops, 0, false, gaps);
        EXPECT_FALSE (runCachesValid (curve, ops)) << "only run 0 was refreshed";
        refreshRunCaches (curve, ops, 1, false, gaps);
        EXPECT_TRUE (runCachesValid (curve, ops));

        // Symmetry applies to the first table run's input: the left half mirrors the right.
        BakeScratch* scratch = BakeScratch::forThread (curve, false);
        ASSERT_NE (scratch, nullptr);
        std::vector<float> input (2049);
        for (int i = 0; i < 2049; ++i)
            input[(size_t) i] = baseLayerOnly (curve, ops, 0, static_cast<float> (i) / 1024.0f - 1.0f, false);
        // The centre is its own mirror image, so only 0 satisfies v = -v. With a weight of 1 the
        // fold makes input[0] exactly -input[2048].
        input[1024] = 0.0f;
        symmetricFold (input.data(), 1.0f);
        EXPECT_EQ (input[0], -input[2048]);
        EXPECT_EQ (input[1024], 0.0f);

        const auto hash = curve.runCaches[1].hash;
        refreshRunCaches (curve, ops, 1, false, gaps);
        EXPECT_EQ (curve.runCaches[1].hash, hash);
        ASSERT_TRUE (curve.setOpSlotControl (1, 0, 0.3f));
        // The write reaches the ops only through this new lowering; after it, the hash stored for
        // run 1 no longer matches.
        buildEvalOps (curve, ops, nullptr);
        EXPECT_FALSE (runCachesValid (curve, ops));
        refreshRunCaches (curve, ops, 1, false, gaps);
        EXPECT_NE (curve.runCaches[1].hash, hash);
        for (float v : curve.runCaches[1].table)
            ASSERT_TRUE (v >= -1.0f && v <= 1.0f);
    }

    TEST (ChainLoweringTest, ScopedRunRefreshChecksEachRunOnce)
    {
        CurveModel curve;
        installChain (curve, { makeOp ("curve.lp", { 0.5f }) });
        const GapEvaluator gaps{ &baseLayerOnly, nullptr };
        auto scratch = std::make_unique<BakeScratch>();
        BakeScope scope (curve, scratch.get());
        const EvalOps& ops = *curve.bakeScope.scopeOps;
        ASSERT_EQ (ops.runCount, 1);
        refreshRunCaches (curve, ops, 0, true, gaps);
        // Bit 0 marks run 0 as checked for the rest of the scope; the second refresh therefore
        // does no work, whatever the hash says.
        EXPECT_EQ (curve.bakeScope.runDoneMask, 1u);
        EXPECT_TRUE (runCachesValid (curve, ops));
        curve.runCaches[0].hash = 0; // a stale key is not looked at again within the scope
        refreshRunCaches (curve, ops, 0, true, gaps);
        EXPECT_EQ (curve.runCaches[0].hash, 0u);
    }

    TEST (ChainLoweringTest, LoweringFitsItsStackBoundAndAllocatesNothing)
    {
        static_assert (sizeof (EvalOps) <= evalOpsStackBound);
        CurveModel curve;
        installChain (curve, { makeOp ("curve.lp", { 0.5f }), makeOp ("xform.radial", { 0.3f }),
                               makeOp ("warp.foldback", { 0.4f, 1.0f, 2.5f }) });
        // EvalOps is allocated before the guard starts, so that the count covers buildEvalOps
        // alone.
        auto ops = std::make_unique<EvalOps>();
        {
            test::ScopedAllocationGuard guard;
            buildEvalOps (curve, *ops, nullptr);
            EXPECT_EQ (guard.count(), 0u);
        }
        EXPECT_GE (ops->opCount, 2);
        EXPECT_EQ (ops->stagedCount, 1) << "the fractional fold count is staged as corner sets";
    }
    TEST (ChainLoweringTest, SqueezeRunsBendAroundTheTuckReference)
    {
        CurveModel curve;
        installChain (curve, { makeOp ("tame.squeeze", { 0.6f }) });
        EvalOps ops;
        buildEvalOps (curve, ops, nullptr);
        ASSERT_EQ (ops.runCount, 1);
        auto scratch = std::make_unique<BakeScratch>();
        // Attaching this scratch makes the refresh work in it, so its reference fields can be read
        // afterwards.
        curve.attachedScratch = scratch.get();
        const GapEvaluator gaps{ &baseLayerOnly, nullptr };
        refreshRunCaches (curve, ops, 0, false, gaps);
        EXPECT_NE (scratch->suppliedReferenceKey, 0u) << "the reference was built for the squeeze run";
        // The key outlives the supply: it still shows that a reference was built, while the lookup
        // for 2049 points already returns null.
        EXPECT_EQ (scratch->suppliedReferenceFor (2049), nullptr) << "and withdrawn after it";
        // scratch was declared after curve and is destroyed first, so the pointer is cleared to
        // keep the curve from holding a dead address.
        curve.attachedScratch = nullptr;
        for (float v : curve.runCaches[0].table)
            ASSERT_TRUE (v >= -1.0f && v <= 1.0f);
    }
    TEST (ChainLoweringTest, SeventeenthCornerSetRoundsInstead)
    {
        CurveModel curve;
        installChain (curve, { makeOp ("warp.foldback", { 0.4f, 1.0f, 2.5f }) });
        algo::OpBinding binding;
        ASSERT_TRUE (algo::resolveOpBinding ("warp.foldback", binding, nullptr));
        auto program = std::make_shared<chain::Program>();
        // One step more than there are staged sets; each step wants a set of its own, since 2.5
        // folds is fractional.
        program->stepCount = EvalOps::maxStaged + 1;
        for (int i = 0; i < program->stepCount; ++i)
        {
            program->steps[i] = Step::fromBinding (binding);
            program->steps[i].valueOp = 0;
        }
        curve.program = program;
        EvalOps ops;
        buildEvalOps (curve, ops, nullptr);
        ASSERT_EQ (ops.opCount, EvalOps::maxStaged + 1);
        EXPECT_EQ (ops.stagedCount, EvalOps::maxStaged);
        EXPECT_EQ (ops.ops[EvalOps::maxStaged - 1].corners, EvalOps::maxStaged - 1);
        // 2.5 lies halfway between 2 and 3 folds, so the set has two parts and the second weighs
        // 0.5.
        EXPECT_EQ (ops.staged[0].count, 2);
        EXPECT_FLOAT_EQ (ops.staged[0].weights[1], 0.5f);
        // Without a free set the op gets corners = -1 and a whole fold count, so 2.5 becomes 3.
        EXPECT_EQ (ops.ops[EvalOps::maxStaged].corners, -1);
        EXPECT_EQ (ops.ops[EvalOps::maxStaged].p[2], 3.0f) << "halves round away from zero";
    }
} // namespace
} // namespace shaper::model
