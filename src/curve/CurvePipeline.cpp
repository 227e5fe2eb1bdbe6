#include "curve/CurveModel.h"

#include "chain/CurveTable.h"
#include "curve/BakeScope.h"
#include "curve/BakeScratch.h"
#include "curve/BaseLayerMemo.h"
#include "curve/BoundOps.h"
#include "curve/ChainLowering.h"
#include "curve/CurveKernels.h"
#include "curve/GaussianSmoothing.h"
#include "curve/NodeCurveEvaluation.h"
#include "curve/ScopedEvaluation.h"
#include "curve/SegmentShape.h"
#include "curve/SegmentValue.h"
#include "curve/ShapingPrimitives.h"
#include "curve/SoftEdge.h"

#include <algorithm>
#include <cmath>

// The evaluation pipeline of one curve: base layer, the lowered chain's gaps and runs, symmetry,
// soft edge and quadrant clip, and the time-sliced bake of the base layer.

namespace shaper::model
{

namespace
{
    constexpr float neutralKnob = 0.5f;

    // Node insertion keeps this far from a segment's ends, and refuses segments narrower than this.
    constexpr float minInsertShare = 0.001f;
    constexpr float minInsertWidth = 1e-5f;
    constexpr float minWarpSpan = 1e-6f;
    constexpr int maxWarpBisections = 40;
    constexpr float warpBisectionWidth = 1e-7f;

    inline float clampUnit (float v) noexcept
    {
        return v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v);
    }

    // Gap m's y-ops in chain order on v, each seeing x bent only by the x-ops applied outside it
    // (xs[k] is x after k of the gap's x-ops, steps of them in all).
    float applyGapYOps (const EvalOps& ops, int gap, const float* xs, int steps, float v) noexcept
    {
        const auto* corners = ops.cornerSets();
        for (int k = ops.gapYStart[gap]; k < ops.gapYStart[gap + 1]; ++k)
        {
            const int m = ops.yList[k];
            v = applyYOp (ops.ops[m], corners, xs[std::min (int (ops.xAfter[m]), steps)], v);
        }
        return v;
    }

    bool bendsFlat (const SegmentRecipe& r) noexcept
    {
        return std::abs (r.bendS) <= SegmentRecipe::shapedBendThreshold &&
               std::abs (r.bendEL) <= SegmentRecipe::shapedBendThreshold && r.foldCount <= 0.0f && r.shapeRev == 0;
    }
} // namespace

//==================================================================================================
// Runs

namespace
{
    int runEndOf (const EvalOps& ops, int run) noexcept
    {
        return int (ops.runStart[run]) + int (ops.runLen[run]);
    }

    bool lastRunEndsAtLastOp (const EvalOps& ops) noexcept
    {
        return ops.runCount > 0 && runEndOf (ops, ops.runCount - 1) == ops.opCount;
    }

    float gapOf (CurveModel& curve, const EvalOps& ops, int gap, float x, bool inScope)
    {
        return curve.evaluateGap (ops, gap, x, inScope);
    }

    float runInputOf (CurveModel& curve, const EvalOps& ops, int run, float x, bool inScope)
    {
        return curve.runInput (ops, run, x, inScope);
    }

    const GapEvaluator pipelineGaps{ gapOf, runInputOf };
} // namespace

void CurveModel::refreshPipelineRuns (const EvalOps& ops, int lastRun, bool inScope)
{
    refreshRunCaches (*this, ops, lastRun, inScope, pipelineGaps);
}

float CurveModel::runOutput (const EvalOps& ops, int run, float x, bool inScope)
{
    if (run < 0 || run >= ops.runCount || size_t (run) >= runCaches.size())
        return x;

    const EvalOp& first = ops.ops[ops.runStart[run]];
    const RunCache& cache = runCaches[(size_t) run];
    const auto fits = [] (const auto& table) { return table.size() == size_t (RunCache::tableSize); };

    switch (first.kind)
    {
    case chain::Step::lowPass:
        return fits (cache.table) ? clampUnit (sampleTableLinear (cache.table.data(), RunCache::tableSize, x)) : x;

    case chain::Step::coil:
    {
        const bool reuses = ops.runReusesPrev[run] && run > 0;
        const auto& source = reuses ? runCaches[(size_t) run - 1].table : cache.table;
        BakeScratch* scratch = BakeScratch::forThread (*this, inScope);
        if (!fits (source) || scratch == nullptr)
            return x;
        const float v = smoothTableAt (source.data(), x, first.p, scratch->gaussian);
        return reuses ? clampUnit (v) : v;
    }

    case chain::Step::tableKernel:
        return fits (cache.table) ? sampleTableLinear (cache.table.data(), RunCache::tableSize, x) : x;

    case chain::Step::rotate:
    {
        BakeScratch* scratch = BakeScratch::forThread (*this, inScope);
        if (!fits (cache.table) || !fits (cache.input) || scratch == nullptr)
            return x;
        return rotatedLookup (cache.table.data(), cache.input.data(), RunCache::tableSize, cache.rotateFlag != 0, x,
                              scratch->rotationHint);
    }

    case chain::Step::soften:
    {
        SoftEdge edge = cache.edge;
        edge.highLevel = cache.edgeHi;
        edge.lowLevel = cache.edgeLo;
        return edge.apply (x, runInput (ops, run, x, inScope));
    }

    default:
        return x;
    }
}

//==================================================================================================
// Base layer and gaps

bool CurveModel::nodesAtNeutralLine() const noexcept
{
    if (!isIdentityLine())
        return false;

    const int n = static_cast<int> (nodes.size());
    if (evalPos[0].x != -1.0f || evalPos[0].y != -1.0f || evalPos[(size_t) n - 1].x != 1.0f ||
        evalPos[(size_t) n - 1].y != 1.0f)
        return false;
    if (n == 3 && (evalPos[1].x != 0.0f || evalPos[1].y != 0.0f))
        return false;

    for (int i = 0; i < n; ++i)
    {
        if (!bendsFlat (nodes[(size_t) i]))
            return false;
        // Tilt and squeeze bend even a straight line, in the glided state evaluation reads.
        if (effectiveTilt (i) != neutralKnob || effectiveSqueeze (i) != neutralKnob)
            return false;
    }
    return segmentGlidesSettled();
}

int CurveModel::tableSourceKind() const noexcept
{
    if (!nodesAtNeutralLine())
        return tableSourceEvaluate;
    if (lowOpActive || highOpActive || gammaHarmonicActive)
        return tableSourceEvaluate;
    if (groupKernels.tableCount > 0 || groupKernels.nodeCount > 0 || pointWarpCount > 0 ||
        kernelLists.positionCount > 0 || kernelLists.valueCount > 0 || hasActiveBoundOp (*this))
        return tableSourceEvaluate;
    return baseTable.empty() ? tableSourceIdentity : tableSourceBase;
}

float CurveModel::evaluateBaseLayer (const EvalOps& ops, float x, bool inScope)
{
    if (inScope && bakeScope.baseMemo != nullptr)
        return bakeScope.baseMemo->valueAt (x, [&] { return evaluateBaseLayerDirect (ops, x, inScope); });
    return evaluateBaseLayerDirect (ops, x, inScope);
}

float CurveModel::evaluateBaseLayerDirect (const EvalOps& ops, float x, bool inScope)
{
    const bool bound = ops.boundCount > 0;
    const auto below = [&] (float at) {
        return bound ? evaluateBound (*this, ops, ops.boundCount, at, inScope)
                     : evaluateNodesScoped (*this, at, inScope);
    };

    if (baseTable.empty())
        return below (x);

    if (bakedLevelComposeEnabled())
        return below (clampUnit (baseAt (x)));

    const float base = clampUnit (baseAt (x));
    float v = x;
    if (bound)
        v = below (x);
    else if (!(nodesAtNeutralLine() && pointWarpCount == 0))
        v = evaluateNodesScoped (*this, x, inScope);
    return v != x ? v - x + base : base;
}

float CurveModel::removeBaseLevel (float x, float y) const noexcept
{
    if (baseTable.empty() || bakedLevelComposeEnabled())
        return y;
    return y - (baseAt (x) - x);
}

float CurveModel::evaluateGap (const EvalOps& ops, int gap, float x, bool inScope)
{
    const auto* corners = ops.cornerSets();
    const bool listed = gap >= 0 && gap <= ops.runCount;

    // x-ops from the gap's last op back to its first; xs[k] is x after k of them.
    float xs[EvalOps::maxOps + 1];
    xs[0] = x;
    int steps = 0;
    if (listed)
        for (int k = ops.gapXStart[gap]; k < ops.gapXStart[gap + 1]; ++k)
        {
            x = applyXOp (ops.ops[ops.xList[k]], corners, x);
            xs[++steps] = x;
        }

    float v = 0.0f;
    if (publishedTable != nullptr && gap == publishedGap)
        v = publishedTable->flagWord() > 1 ? CurveTable::lookupEdgeAware (*publishedTable, x, publishedMode)
                                           : CurveTable::lookup (*publishedTable, x, publishedMode);
    else if (gap == 0)
        v = evaluateBaseLayer (ops, x, inScope);
    else
        v = runOutput (ops, gap - 1, x, inScope);

    if (listed)
        v = applyGapYOps (ops, gap, xs, steps, v);
    return clampUnit (v);
}

bool CurveModel::shapeReadsBaseLayerAtX (const EvalOps& ops) const noexcept
{
    // No table-level run, no x-op in gap 0, no segment-bound op and no published gap 0: the
    // shaped value is gap 0's y-ops on the base layer read at x itself.
    return ops.runCount == 0 && ops.gapXStart[0] == ops.gapXStart[1] && ops.boundCount == 0 &&
           !(publishedTable != nullptr && publishedGap == 0);
}

float CurveModel::shapedFromBaseLayer (const EvalOps& ops, float x, float base) const noexcept
{
    return clampUnit (applyGapYOps (ops, 0, &x, 0, base));
}

void CurveModel::shapedRunFromBaseLayer (const EvalOps& ops, const float* xs, float* values, int count) const noexcept
{
    shapedRunFrom (ops, ops.gapYStart[0], xs, values, count);
}

void CurveModel::shapedRunFrom (const EvalOps& ops, int firstOp, const float* xs, float* values,
                                int count) const noexcept
{
    // Op by op over the run rather than point by point: the quantiser, the op a stepped lane
    // moves, runs with its level counts worked out once.
    const auto* corners = ops.cornerSets();
    for (int k = firstOp; k < ops.gapYStart[1]; ++k)
    {
        const EvalOp& op = ops.ops[ops.yList[k]];
        if (op.kind == chain::Step::quantize)
            quantizeWarpRun (values, count, op.p[0], op.p[1], op.p[2]);
        else
            for (int i = 0; i < count; ++i)
                values[i] = applyYOp (op, corners, xs[i], values[i]);
    }
    for (int i = 0; i < count; ++i)
        values[i] = clampUnit (values[i]);
}

float CurveModel::runInput (const EvalOps& ops, int run, float x, bool inScope)
{
    const auto g = [&] (float at) { return evaluateGap (ops, run, at, inScope); };
    if ((run == ops.firstTableRun || symW >= 1.0f) && symW > 0.0f && !(x > 0.0f))
    {
        if (x == 0.0f)
            return (1.0f - symW) * g (0.0f);
        if (symW >= 1.0f)
            return -g (-x);
        const float here = g (x);
        return here + symW * (-g (-x) - here);
    }
    return g (x);
}

float CurveModel::evaluateShaped (const EvalOps& ops, float x, bool inScope)
{
    if (lastRunEndsAtLastOp (ops))
        return clampUnit (runOutput (ops, ops.runCount - 1, x, inScope));
    return evaluateGap (ops, ops.runCount, x, inScope);
}

//==================================================================================================
// Symmetry, soft edge, quadrant clip

float CurveModel::evaluateSymmetric (const EvalOps& ops, float x, bool inScope)
{
    const auto s = [&] (float at) { return clampUnit (evaluateShaped (ops, at, inScope)); };

    if (ops.softEdgePresent && (ops.firstTableRun < 0 || symW >= 1.0f))
    {
        if (symW <= 0.0f || x > 0.0f)
            return s (x);
        if (x == 0.0f)
            return (1.0f - symW) * s (0.0f);
        if (symW >= 1.0f)
            return -s (-x);
        return (1.0f - symW) * s (x) - symW * s (-x);
    }
    return s (x);
}

namespace
{
    /** The point symmetry of the whole transfer around transfer (at), which gives the transfer
        before it; a table-level run or the trailing soft edge already carries the symmetry. */
    template <typename Transfer>
    float withPointSymmetry (float symW, const EvalOps& ops, float x, const Transfer& transfer)
    {
        if (symW <= 0.0f)
            return transfer (x);

        if (ops.firstTableRun < 0 && !ops.softEdgePresent)
        {
            if (x == 0.0f)
                return (1.0f - symW) * transfer (0.0f);
            if (x > 0.0f)
                return transfer (x);
            if (symW >= 1.0f)
                return -transfer (-x);
            const float here = transfer (x);
            return here + symW * (-transfer (-x) - here);
        }

        if (symW < 1.0f)
            return transfer (x);
        if (x == 0.0f)
            return (1.0f - symW) * transfer (0.0f);
        return x > 0.0f ? transfer (x) : -transfer (-x);
    }
} // namespace

float CurveModel::evaluateTransfer (const EvalOps& ops, float x, bool inScope, const SoftEdge* softEdge)
{
    const bool clip = qcColl > 0.0f;
    const auto transfer = [&] (float at)
    {
        float y = evaluateSymmetric (ops, at, inScope);
        if (softEdge != nullptr)
            y = softEdge->apply (at, y);
        if (clip && ((at < 0.0f && y > 0.0f) || (at >= 0.0f && y < 0.0f)))
            y = (1.0f - qcColl) * y;
        return y;
    };
    return withPointSymmetry (symW, ops, x, transfer);
}

bool CurveModel::transferReadsBaseLayerAtX (const EvalOps& ops) const noexcept
{
    return !ops.softEdgePresent && !(qcColl > 0.0f) && shapeReadsBaseLayerAtX (ops);
}

float CurveModel::evaluateTransferFromBaseLayer (const EvalOps& ops, float x, bool inScope)
{
    // evaluateTransfer's steps without the layers that hand the value on unchanged there: with no
    // soft edge the symmetric shape is the clamped shape, itself gap 0 clamped, and no clip applies.
    const auto transfer = [&] (float at)
    { return clampUnit (shapedFromBaseLayer (ops, at, evaluateBaseLayer (ops, at, inScope))); };
    return withPointSymmetry (symW, ops, x, transfer);
}

void CurveModel::evaluateTransfersFromBaseLayer (const EvalOps& ops, const float* xs, float* values, int count,
                                                 bool inScope)
{
    // Which inputs the point symmetry asks the transfer for depends on x and the symmetry alone, not
    // on the answers: the inputs of a chunk are gathered first, the chain's y-ops run over all of
    // them at once, and the symmetry then takes the answers in the order it asked for them.
    constexpr int chunk = 16;
    float inputs[2 * chunk];
    float shaped[2 * chunk];
    for (int start = 0; start < count; start += chunk)
    {
        const int n = std::min (chunk, count - start);
        int asked = 0;
        for (int k = 0; k < n; ++k)
            withPointSymmetry (symW, ops, xs[start + k],
                               [&] (float at)
                               {
                                   inputs[asked++] = at;
                                   return 0.0f;
                               });
        for (int k = 0; k < asked; ++k)
            shaped[k] = evaluateBaseLayer (ops, inputs[k], inScope);
        shapedRunFromBaseLayer (ops, inputs, shaped, asked);
        int answered = 0;
        for (int k = 0; k < n; ++k)
            values[start + k] =
                withPointSymmetry (symW, ops, xs[start + k], [&] (float) { return clampUnit (shaped[answered++]); });
    }
}

float CurveModel::evaluate (float x)
{
    const bool inScope = inBakeScope();
    DeferredEvalOps local;
    const EvalOps& ops = scopeOrLocalOps (inScope, local);

    refreshPipelineRuns (ops, ops.runCount - 1, inScope);

    if (ops.softEdgePresent)
    {
        SoftEdge edge = makeSoftEdge (ops.softEdgeParams[0], ops.softEdgeParams[1]);
        const double magnitude = std::min (std::abs (double (x)), 1.0);
        if (edge.isActive() && tableSourceKind() != tableSourceIdentity && edge.weightAt (magnitude) > 0.0)
        {
            edge.recentre (evaluateSymmetric (ops, 1.0f, inScope), evaluateSymmetric (ops, -1.0f, inScope),
                           edge.highLevel, edge.lowLevel);
            return evaluateTransfer (ops, x, inScope, &edge);
        }
    }
    return evaluateTransfer (ops, x, inScope, nullptr);
}

float CurveModel::evaluateShape (float x)
{
    if (inBakeScope())
    {
        const auto& ops = *bakeScope.scopeOps;
        refreshPipelineRuns (ops, ops.runCount - 1, true);
        if (lastRunEndsAtLastOp (ops))
            return runOutput (ops, ops.runCount - 1, x, true);
        return evaluateGap (ops, ops.runCount, x, true);
    }

    if (lowOpActive || highOpActive || hasActiveBoundOp (*this))
    {
        DeferredEvalOps local;
        const EvalOps& ops = scopeOrLocalOps (false, local);
        refreshPipelineRuns (ops, ops.runCount - 1, false);
        if (lastRunEndsAtLastOp (ops))
            return runOutput (ops, ops.runCount - 1, x, false);
        return evaluateGap (ops, ops.runCount, x, false);
    }
    // Gap 0 of an empty lowering: shared and read-only, since clearing a fresh 16 KB record for
    // every point cost more than the point itself.
    static const EvalOps noOps;
    return evaluateGap (noOps, 0, x, false);
}

//==================================================================================================
// Time-sliced base bake and the change hash

void CurveModel::bakeRange (CurveTable& table, int from, int to, BakeScratch* scratch)
{
    BakeScope scope (*this, scratch);
    // A scope held by another thread leaves this one without the caches: it lowers its own ops.
    const bool inScope = inBakeScope();
    DeferredEvalOps local;
    const EvalOps& ops = scopeOrLocalOps (inScope, local);
    const int last = std::min (to, baseTableSize);
    for (int i = std::max (from, 0); i < last; ++i)
    {
        const float v = clampUnit (evaluateBaseLayer (ops, CurveTable::pointInput (i), inScope));
        table.point (i) = std::isnan (v) ? 0.0f : v; // a played table is always finite
    }
}

std::uint64_t CurveModel::evalHash (const EvalOps& ops) const noexcept
{
    const int end = ops.runCount > 0 ? runEndOf (ops, ops.runCount - 1) : 0;
    const std::uint64_t h = foldOpsIntoHash (shapeHash(), ops, 0, end);
    return h == 0 ? 1 : h;
}

//==================================================================================================
// Inserting a node on the drawn curve

int CurveModel::insertNodeOnCurve (float x)
{
    if (nodes.size() >= size_t (maxNodes) || std::isnan (x))
        return -1;
    x = clampUnit (x);

    const auto right =
        std::upper_bound (nodes.begin(), nodes.end(), x, [] (float v, const CurveNode& n) { return v < n.x; });
    if (right == nodes.begin() || right == nodes.end())
        return -1;

    const auto r = static_cast<int> (right - nodes.begin());
    const int l = r - 1;
    const auto& left = nodes[(size_t) l];
    const float width = right->x - left.x;
    if (width <= minInsertWidth)
        return -1;
    const float g = (x - left.x) / width;
    if (g < minInsertShare || g > 1.0f - minInsertShare)
        return -1;

    float y = clampUnit (evaluateNodes (*this, x));
    if (!foldOnStraightEnabled() && l < maxNodes && segGlide[(size_t) l].foldCount > 0.0f)
        y = clampUnit (segmentValue (*this, l, x, SegmentMode::full));

    if (pointWarpCount > 0)
    {
        // y is where the warps must land: find the stored height u that they map onto y.
        const auto warp = [this, x] (float u)
        {
            algo::NodeState state{ x, u, 0.0f };
            for (int w = 0; w < std::min (pointWarpCount, maxPointWarps); ++w)
                if (pointWarps[(size_t) w].nodeStateKernel != nullptr)
                    pointWarps[(size_t) w].nodeStateKernel (state, pointWarps[(size_t) w].values);
            return state.y;
        };
        const float lowest = warp (-1.0f);
        const float highest = warp (1.0f);
        if (highest - lowest > minWarpSpan)
        {
            if (y <= lowest)
                y = -1.0f;
            else if (y >= highest)
                y = 1.0f;
            else
            {
                float lo = -1.0f, hi = 1.0f;
                for (int k = 0; k < maxWarpBisections && hi - lo > warpBisectionWidth; ++k)
                {
                    const float mid = (lo + hi) * 0.5f;
                    if (warp (mid) < y)
                        lo = mid;
                    else
                        hi = mid;
                }
                y = std::abs (warp (lo) - y) <= std::abs (warp (hi) - y) ? lo : hi;
            }
        }
    }

    CurveNode node;
    const bool shaped = !bendsFlat (left) || left.type != 0 || left.tension != 0.0f;
    if (shaped)
        node.recipe() = nodes[(size_t) l].recipe().splitAt (g); // the shape continues across the new node
    else
    {
        node.tension = left.tension;
        node.count = left.count;
        node.type = left.type;
    }
    // A fresh node's own corner shaping, whatever recipe it carries on.
    node.x = x;
    node.y = y;
    node.smooth = 0.0f;
    node.hardness = neutralKnob;
    node.tilt = neutralKnob;
    node.bypass = 0;

    nodes.insert (nodes.begin() + r, node);
    ensureNodeUids();
    dirty = true;
    syncMirrors();
    return r;
}

} // namespace shaper::model
