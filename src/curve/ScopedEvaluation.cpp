/*
 * Evaluates a node curve at x by one of two paths, after positions outside the nodes have been
 * answered. In a scope held by the calling thread that needs no full path, the fast path tries the
 * corners at the segment's two nodes, then the rounding of an off-centre edge segment, then the
 * segment itself. Otherwise the shared tree runs with a corner callback. Both paths get corners
 * from cornerValueScoped, which fills the curve's scope records on first use.
 */
#include "curve/ScopedEvaluation.h"

#include "curve/BakeScratch.h"
#include "curve/ChainLowering.h"
#include "curve/CornerGeometry.h"
#include "curve/CurveModel.h"
#include "curve/FoldedCorners.h"
#include "curve/NodeCurveEvaluation.h"
#include "curve/NodeCurveTree.h"
#include "curve/SegmentAccess.h"
#include "curve/SegmentBlends.h"
#include "curve/ShapeRuns.h"

#include <algorithm>

namespace shaper::model
{
using namespace segmentAccess;

namespace
{
    constexpr float minCornerWidth = 1.0e-6f;

    CornerBezier bezierOf (const CornerRecord& r) noexcept
    {
        CornerBezier b;
        b.p0x = r.x0;
        b.p0y = r.y0;
        b.p1x = r.hx1;
        b.p1y = r.hy1;
        b.p2x = r.hx2;
        b.p2y = r.hy2;
        b.p3x = r.x1;
        b.p3y = r.y1;
        return b;
    }

    /** Neither squeeze nor split-shape runs: corners read their records, plain folds their cache. */
    float evaluateFastPath (CurveModel& curve, float x)
    {
        const int i = segmentContaining (curve, x);
        const int b = i + 1;
        // The right node's corner is tested first, so it wins if both corners include x.
        if (nodeRounds (curve, b) && x >= plainCornerStart (curve, b))
            return foldCornerCached (curve, cornerValueScoped (curve, b, x, true), b, i, x);
        if (nodeRounds (curve, i) && x <= plainCornerEnd (curve, i))
            return foldCornerCached (curve, cornerValueScoped (curve, i, x, true), i, i, x);
        if (curve.edgeSegmentOffCentre (i))
        {
            float rounded = 0.0f;
            if (endRounding (curve, i, x, rounded))
                return rounded;
        }
        return segmentValueFull (curve, i, x);
    }
} // namespace

bool CurveModel::inBakeScope() const noexcept
{
    // The order matters: scopeOps is looked at only once the scope is active and the caller is
    // known to be its owner.
    return bakeScope.scopeActive.load (std::memory_order_acquire) &&
           isOwnerThread (bakeScope.scopeOwner.load (std::memory_order_acquire)) && bakeScope.scopeOps != nullptr;
}

const EvalOps& CurveModel::scopeOrLocalOps (bool inScope, DeferredEvalOps& local)
{
    // inScope must come from inBakeScope, which has checked that scopeOps is not null. Otherwise
    // the result refers to what local made, so local has to outlive its use.
    if (inScope)
        return *bakeScope.scopeOps;
    EvalOps& ops = local.make();
    buildEvalOps (*this, ops, nullptr);
    return ops;
}

float evaluateNodesScoped (CurveModel& curve, float x, bool inScope)
{
    float y = 0.0f;
    if (nodeCurveTree::outsideNodes (curve, x, y))
        return y;

    inScope = inScope && curve.inBakeScope();
    if (inScope && !curve.bakeScope.scopeNeedsFullPath)
        return evaluateFastPath (curve, x);
    // The direct tree, with corners read from the scope's records.
    return nodeCurveTree::interiorValue (
        curve, x, [&curve, inScope] (int k, float at) { return cornerValueScoped (curve, k, at, inScope); });
}

float cornerValueScoped (CurveModel& curve, int k, float x, bool inScope)
{
    if (!inScope || k < 0 || k >= CurveModel::maxNodes || !curve.inBakeScope())
        return cornerValue (curve, k, x);
    auto& scope = curve.bakeScope;
    const std::uint32_t bit = 1u << k;
    // A set bit is the only sign that a record is filled; node 3 uses bit value 8. While the bit
    // stays set the record is reused, even if the node has changed since.
    if ((scope.cornerMask & bit) == 0)
    {
        scope.cornerRecords[k] = buildCornerRecord (curve, k);
        scope.cornerMask |= bit;
    }
    return cornerRecordValue (scope.cornerRecords[k], x);
}

CornerRecord buildCornerRecord (CurveModel& curve, int k)
{
    float tiltAmplitude = 0.0f;
    const CornerBezier b = buildCornerBezier (curve, k, tiltAmplitude);
    CornerRecord r;
    r.x0 = b.p0x;
    r.x1 = b.p3x;
    // Floored so that a collapsed corner never records a zero width; width can therefore exceed x1
    // - x0.
    r.width = std::max (b.p3x - b.p0x, minCornerWidth);
    r.y0 = b.p0y;
    r.y1 = b.p3y;
    r.hx1 = b.p1x;
    r.hx2 = b.p2x;
    r.hy1 = b.p1y;
    r.hy2 = b.p2y;
    r.handleSpan0 = b.p1x - b.p0x;
    r.handleSpan1 = b.p2x - b.p1x;
    r.handleSpan2 = b.p3x - b.p2x;
    r.tiltAmplitude = tiltAmplitude;
    return r;
}

float cornerRecordValue (const CornerRecord& record, float x) noexcept
{
    // The same solve as the direct corner, so that scoped and direct heights agree to the bit.
    float t = 0.0f;
    float y = bezierHeightAtX (bezierOf (record), x, &t);
    // The tilt term is 0 at both ends and at t = 0.5, and its slope is 0 at the ends, so it leaves
    // the corner's joins alone. With amplitude 1 it adds about 0.018 at t = 0.75 and takes the
    // same away at t = 0.25.
    if (record.tiltAmplitude != 0.0f)
        y = clampToRange (y + record.tiltAmplitude * t * t * (1.0f - t) * (1.0f - t) * (2.0f * t - 1.0f));
    return y;
}

} // namespace shaper::model
