/*
 * Evaluates a curve made of nodes, where segment i runs from node i to node i + 1. A lookup
 * settles x outside the end nodes first, then lets the shared decision tree warp x by the squeeze,
 * pick a corner or a segment and call back here for the corner's height. Corners are Beziers that
 * take their end heights and slopes from the segments beside them. Control heights live in the
 * model and are solved again on the first read while it is dirty.
 */
#include "curve/NodeCurveEvaluation.h"

#include "curve/FoldedCorners.h"
#include "curve/HeightRelaxation.h"
#include "curve/NodeCurveTree.h"
#include "curve/SegmentAccess.h"
#include "curve/SegmentValue.h"
#include "curve/ShapeRuns.h"

#include <algorithm>
#include <cmath>

namespace shaper::model
{
using namespace segmentAccess;

namespace
{
    constexpr int roundingType = 0;    // power segments may round at their nodes
    constexpr int exponentialType = 7; // and so may exponential ones
    constexpr float minCornerSpan = 1.0e-6f;
    constexpr float minSqueezeZone = 1.0e-9f;
    constexpr float minSqueezeShare = 0.15f;
    constexpr float maxSqueezeShare = 0.5f;
    constexpr float relaxFrom = 0.75f; // control heights relax above this effective smooth
    constexpr int maxRelaxNodes = CurveModel::maxNodes;

    // Blends toward the neutral 0.5: value 0.9 with bypass 0.5 gives 0.7. Full bypass returns
    // exactly 0.5, because the squeeze and tilt code compares with 0.5 for equality to skip its
    // work.
    float pulledToNeutral (float value, float bypass)
    {
        if (bypass <= 0.0f)
            return value;
        if (bypass >= 1.0f)
            return 0.5f;
        return value + (0.5f - value) * bypass;
    }

    bool roundsWithType (int type)
    {
        return type == roundingType || type == exponentialType;
    }
} // namespace

// Where nodes share an x the first of them closes the segment. An x past the last node also yields
// 0, so callers rule that out beforehand.
int segmentContaining (const CurveModel& curve, float x) noexcept
{
    const int n = nodeCount (curve);
    for (int k = 1; k < n; ++k)
        if (nodeX (curve, k) >= x)
            return k - 1;
    return 0;
}

bool nodeRounds (const CurveModel& curve, int k) noexcept
{
    const int n = nodeCount (curve);
    if (k <= 0 || k >= n - 1 || k >= CurveModel::maxNodes)
        return false;
    if (!(curve.roundLeft[static_cast<size_t> (k)] > 0.0f))
        return false;
    // Segment k - 1 ends at node k and segment k starts there, so both neighbours must be of a
    // rounding type.
    if (!roundsWithType (curve.nodes[static_cast<size_t> (k - 1)].type) ||
        !roundsWithType (curve.nodes[static_cast<size_t> (k)].type))
        return false;
    if (foldOnStraightEnabled() && (foldCountOf (curve, k - 1) >= 1.0f || foldCountOf (curve, k) >= 1.0f))
        return false;
    return true;
}

float roundLeftOf (const CurveModel& curve, int k) noexcept
{
    return nodeRounds (curve, k) ? curve.roundLeft[static_cast<size_t> (k)] : 0.0f;
}

// A right share counts only if the left share is above 0 as well, since nodeRounds tests the left
// one.
float roundRightOf (const CurveModel& curve, int k) noexcept
{
    return nodeRounds (curve, k) ? curve.roundRight[static_cast<size_t> (k)] : 0.0f;
}

// Each share is shortened by half of the facing corner's share. For shares l and r in [0, 1] the
// two corners cover l + r - l * r of the segment, which is at most 1, so they can touch but not
// overlap: two full shares meet in the middle. Node k's own share is read without asking
// nodeRounds, so callers check that first; k must be at least 1.
float plainCornerStart (const CurveModel& curve, int k) noexcept
{
    const float xk = nodeX (curve, k);
    return xk - (1.0f - roundRightOf (curve, k - 1) * 0.5f) * curve.roundLeft[static_cast<size_t> (k)] *
                    (xk - nodeX (curve, k - 1));
}

float plainCornerEnd (const CurveModel& curve, int k) noexcept
{
    const float xk = nodeX (curve, k);
    return xk + (1.0f - roundLeftOf (curve, k + 1) * 0.5f) * curve.roundRight[static_cast<size_t> (k)] *
                    (nodeX (curve, k + 1) - xk);
}

// The segment to the left of the node decides here, and the one to its right in cornerEndOf, so
// one corner can have a stretched side and a plain side.
float cornerStartOf (CurveModel& curve, int k)
{
    return foldCountOf (curve, k - 1) > 0.0f ? cornerStart (curve, k) : plainCornerStart (curve, k);
}

float cornerEndOf (CurveModel& curve, int k)
{
    return foldCountOf (curve, k) > 0.0f ? cornerEnd (curve, k) : plainCornerEnd (curve, k);
}

CornerBezier buildCornerBezier (CurveModel& curve, int k, float& tiltAmplitude)
{
    const float a0 = cornerStartOf (curve, k);
    const float a1 = cornerEndOf (curve, k);

    // The corner leaves and joins the run segments that hold its ends when a fold stretches it.
    int left = k - 1;
    int right = k;
    const bool leftFolded = foldCountOf (curve, left) > 0.0f;
    const bool rightFolded = foldCountOf (curve, right) > 0.0f;
    if (leftFolded)
        left = runSegmentToward (curve, left, false, a0);
    if (rightFolded)
        right = runSegmentToward (curve, right, true, a1);

    // Heights come from the base mode because the tree adds fold detail to the finished corner
    // afterwards.
    const float ya = segmentValue (curve, left, a0, SegmentMode::base);
    const float yb = segmentValue (curve, right, a1, SegmentMode::base);
    float slopeLeft = segmentSlope (curve, left, a0);
    float slopeRight = segmentSlope (curve, right, a1);
    // The fold count is read again because left may by now be another segment of the run.
    if (foldCountOf (curve, left) > 0.0f)
        slopeLeft = runSlope (curve, left, a0, slopeLeft);
    if (foldCountOf (curve, right) > 0.0f)
        slopeRight = runSlope (curve, right, a1, slopeRight);

    const auto node = static_cast<size_t> (k);
    const float handle = hardnessHandle (curve.mirHardness[node]);
    const float xk = nodeX (curve, k);
    // The floor keeps both handles from collapsing when a corner end falls on the node itself.
    const float p = std::max (minCornerSpan, xk - a0);
    const float q = std::max (minCornerSpan, a1 - xk);

    CornerBezier corner;
    corner.p0x = a0;
    corner.p0y = ya;
    corner.p1x = a0 + handle * p;
    // Each inner point lies on the tangent at its end, so the corner joins the segment without a
    // kink unless the clamp moves the point. With handle 0.5 and p = 0.2, p1 sits 0.1 to the right
    // of the corner's start.
    corner.p1y = clampToRange (ya + slopeLeft * handle * p);
    corner.p2x = a1 - handle * q;
    corner.p2y = clampToRange (yb - slopeRight * handle * q);
    corner.p3x = a1;
    corner.p3y = yb;

    const float tilt = pulledToNeutral (curve.mirTilt[node], curve.mirBypass[node]);
    // An amplitude of 0 tells cornerValue to skip the tilt.
    tiltAmplitude = tilt != 0.5f ? cornerTiltTerm (corner, tilt) : 0.0f;
    return corner;
}

// The Bezier is rebuilt on each call. The lookup also hands back the curve parameter t, which
// places the tilt bump along the corner.
float cornerValue (CurveModel& curve, int k, float x)
{
    float tiltAmplitude = 0.0f;
    const CornerBezier corner = buildCornerBezier (curve, k, tiltAmplitude);
    float t = 0.0f;
    const float y = bezierHeightAtX (corner, x, &t);
    return tiltAmplitude != 0.0f ? tiltedCornerHeight (y, tiltAmplitude, t) : y;
}

float squeezeWarpAt (const CurveModel& curve, int k, SqueezeSide side, float x) noexcept
{
    const int n = nodeCount (curve);
    if (k <= 0 || k >= n - 1 || k >= CurveModel::maxNodes)
        return x;
    const auto node = static_cast<size_t> (k);
    const float squeeze = pulledToNeutral (curve.mirSqueeze[node], curve.mirBypass[node]);
    if (squeeze == 0.5f)
        return x;

    const float xk = nodeX (curve, k);
    const bool right = side == SqueezeSide::right;
    const float width = right ? nodeX (curve, k + 1) - xk : xk - nodeX (curve, k - 1);
    const float share = right ? curve.roundRight[node] : curve.roundLeft[node];
    const float distance = right ? x - xk : xk - x;

    // The zone spans 15% to 50% of the segment, so a node with a share of 0 still squeezes. The
    // upper limit keeps the zones of two neighbouring nodes from overlapping.
    const float zone = std::clamp (share, minSqueezeShare, maxSqueezeShare) * width;
    if (zone <= minSqueezeZone || distance <= 0.0f || distance >= zone)
        return x;

    // The warp is the identity at the node and at the zone's edge; in between u^p is blended into
    // u by a smootherstep, so the sampled x is drawn toward the node (squeeze above 0.5) or pushed
    // away from it.
    const float u = distance / zone;
    // The exponent runs from 0.5 at squeeze 0 through 1 at 0.5 to 2 at squeeze 1.
    const float power = std::exp2 (2.0f * (std::clamp (squeeze, 0.0f, 1.0f) - 0.5f));
    const float h = u * u * u * (u * (6.0f * u - 15.0f) + 10.0f);
    // With zone 0.2, squeeze 1 and a distance of 0.1, u and h are both 0.5, giving 0.2 * (0.25 *
    // 0.5 + 0.25) = 0.075: x moves closer to the node.
    const float warped = zone * (std::pow (u, power) * (1.0f - h) + h * u);
    return right ? xk + warped : xk - warped;
}

float squeezeWarp (const CurveModel& curve, float x) noexcept
{
    const int n = nodeCount (curve);
    if (n < 3 || x <= nodeX (curve, 0) || x >= nodeX (curve, n - 1))
        return x;
    const int i = segmentContaining (curve, x);
    const float fromLeft = squeezeWarpAt (curve, i, SqueezeSide::right, x);
    // At most one of the two zones holds x, so a changed value is final and the right node need
    // not be asked.
    if (fromLeft != x)
        return fromLeft;
    return squeezeWarpAt (curve, i + 1, SqueezeSide::left, x);
}

float evaluateNodes (CurveModel& curve, float x)
{
    float y = 0.0f;
    // This has to come first: the interior path needs x strictly between the end nodes.
    if (nodeCurveTree::outsideNodes (curve, x, y))
        return y;
    return nodeCurveTree::interiorValue (curve, x, [&curve] (int k, float at) { return cornerValue (curve, k, at); });
}

float controlHeight (CurveModel& curve, int k)
{
    if (curve.dirty)
        refreshControlHeights (curve);
    return curve.controlY[static_cast<size_t> (k)];
}

bool solveControlHeights (CurveModel& curve, const float* weights)
{
    const int n = std::min (nodeCount (curve), maxRelaxNodes);
    float xs[maxRelaxNodes]{};
    float ys[maxRelaxNodes]{};
    for (int k = 0; k < n; ++k)
    {
        xs[k] = nodeX (curve, k);
        ys[k] = nodeY (curve, k);
    }
    // Node heights go in and control heights come out. End nodes and nodes with a weight above 0
    // are not written, so the caller must have filled controlY beforehand.
    RelaxationNodes nodes;
    nodes.count = n;
    nodes.x = xs;
    nodes.y = ys;
    nodes.smooth = curve.effSmooth.data();
    nodes.weights = weights;
    return relaxHeights (nodes, curve.controlY.data());
}

// Solves in up to two passes. The first leaves marked run nodes out entirely; its heights then
// yield each run's weight, and a weight below 1 calls for a second solve.
void refreshControlHeights (CurveModel& curve)
{
    const int n = std::min (nodeCount (curve), CurveModel::maxNodes);
    for (int k = 0; k < n; ++k)
        curve.controlY[static_cast<size_t> (k)] = nodeY (curve, k);
    // With no interior node there is nothing to relax, but the flag must still be cleared or each
    // height read would refresh again.
    if (n <= 2)
    {
        curve.dirty = false;
        return;
    }

    // Inner nodes of shape runs follow their run rather than relaxing on their own.
    float weights[maxRelaxNodes]{};
    bool marked[maxRelaxNodes]{};
    int runFirst[maxRelaxNodes]{};
    int runLast[maxRelaxNodes]{};
    bool anyMarked = false;
    if (!foldOnStraightEnabled())
        for (int k = 1; k <= std::min (n - 2, maxRelaxNodes - 1); ++k)
        {
            const int s = k - 1;
            // Nodes above the threshold relax by themselves and are not handed to a run.
            if (curve.effSmooth[static_cast<size_t> (k)] > relaxFrom || !curve.segmentFoldActive (s))
                continue;
            int first = s;
            int last = s;
            // Requiring last >= k means the run goes on past node k, so the node lies inside it
            // and not at its end.
            if (findShapeRun (curve, s, first, last) && first < last && last >= k)
            {
                marked[k] = true;
                weights[k] = 1.0f;
                runFirst[k] = first;
                runLast[k] = last;
                anyMarked = true;
            }
        }

    const bool relaxed = solveControlHeights (curve, weights);

    if (anyMarked)
    {
        bool someRunPartial = false;
        for (int k = 1; k < maxRelaxNodes; ++k)
        {
            if (!marked[k])
                continue;
            // The weight is worked out at the first marked node and shared with the rest. A run of
            // segments 2 to 4 has inner nodes 3 and 4, hence the loop up to runLast.
            const bool opensRun = k == 1 || !marked[k - 1] || runFirst[k - 1] != runFirst[k];
            if (!opensRun)
                continue;
            // The heights are passed in directly. The model is still dirty here, so a call to
            // controlHeight would enter this function again.
            const float w = shapeRunWeight (curve, runFirst[k], runLast[k], curve.controlY.data());
            for (int j = k; j <= runLast[k] && j < maxRelaxNodes; ++j)
                if (marked[j])
                    weights[j] = w;
            someRunPartial = someRunPartial || w < 1.0f;
        }
        if (someRunPartial && relaxed)
        {
            // A solve that returns false writes nothing, so without this reset the heights of the
            // first pass could remain.
            for (int k = 0; k < n; ++k)
                curve.controlY[static_cast<size_t> (k)] = nodeY (curve, k);
            solveControlHeights (curve, weights);
        }
    }
    curve.dirty = false;
}

} // namespace shaper::model
