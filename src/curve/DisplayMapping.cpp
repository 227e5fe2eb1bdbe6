/*
 * Carries points between node space and the drawn plane in a fixed order: point warps first, then
 * the base table's level at the warped x, then the transform on each axis. displayToNode walks the
 * same stages backwards, undoing transform and level directly and the warps by an iterative solve.
 * The insert functions choose the inverse that suits the curve's active stages and hand the curve
 * a node-space point. A change to one direction needs the matching change in the other, or a node
 * would not land under the pointer.
 */
#include "curve/DisplayMapping.h"

#include "curve/ChainLowering.h"
#include "curve/EvalOps.h"
#include "curve/NodeCurveEvaluation.h"
#include "curve/ShapingPrimitives.h"
#include "curve/SoftEdge.h"

#include <algorithm>
#include <cmath>

namespace shaper::model
{

namespace
{
    constexpr int solveIterations = 8;
    constexpr float solveTolerance = 1e-7f;
    constexpr float solveStep = 0.001f;
    constexpr float solveDamping = 1e-6f;
    constexpr int bisections = 40;
    constexpr float bisectionWidth = 1e-7f;

    float clampUnit (float v) noexcept
    {
        return std::clamp (v, -1.0f, 1.0f);
    }
    // std::clamp hands NaN back unchanged, so non-finite input is caught first; it becomes 0,
    // infinities included.
    float finiteOrZeroClamped (float v) noexcept
    {
        return std::isfinite (v) ? clampUnit (v) : 0.0f;
    }

    // The transform's parameters with a test per axis. An exponent of 0 gives exp2(0) = 1, so an
    // axis whose exponents are all 0 is skipped and keeps its value bit for bit. p[2] goes into
    // the scaling of both axes and therefore counts in both tests.
    struct Transform
    {
        float p[EvalOp::paramCount]{};

        explicit Transform (const CurveModel& curve) noexcept { transformParams (curve, p); }
        bool movesX() const noexcept { return p[0] != 0.0f || p[2] != 0.0f || p[3] != 0.0f; }
        bool movesY() const noexcept { return p[1] != 0.0f || p[2] != 0.0f || p[4] != 0.0f; }
    };

    // Runs the warps in slot order on one shared state, so each sees the point as the previous one
    // left it; slots without a kernel are skipped.
    DisplayPoint applyPointWarps (const CurveModel& curve, float x, float y, float w) noexcept
    {
        algo::NodeState state{ x, y, w };
        const int warps = std::clamp (curve.pointWarpCount, 0, CurveModel::maxPointWarps);
        for (int k = 0; k < warps; ++k)
            if (curve.pointWarps[(size_t) k].nodeStateKernel != nullptr)
                curve.pointWarps[(size_t) k].nodeStateKernel (state, curve.pointWarps[(size_t) k].values);
        return { state.x, state.y };
    }

    // What the base level adds to y at x: a table value of 0.7 at x = 0.5 gives 0.2, which
    // displayToNode subtracts again.
    float baseLevelOffset (const CurveModel& curve, float x) noexcept
    {
        return clampUnit (curve.baseAt (x)) - x;
    }

    /** Solves warp(u, v) = target from the start point; stops early on a singular system or a
        non-finite step, keeping the current point. */
    DisplayPoint solveThroughWarps (const CurveModel& curve, DisplayPoint target, DisplayPoint start, float w) noexcept
    {
        float u = start.x, v = start.y;
        for (int iteration = 0; iteration < solveIterations; ++iteration)
        {
            const auto at = applyPointWarps (curve, u, v, w);
            const float rx = target.x - at.x, ry = target.y - at.y;
            if (std::abs (rx) < solveTolerance && std::abs (ry) < solveTolerance)
                break;
            // Forward differences give the Jacobian columns (a, b) and (c, d), so a full iteration
            // costs three passes through the warps.
            const auto du = applyPointWarps (curve, u + solveStep, v, w);
            const auto dv = applyPointWarps (curve, u, v + solveStep, w);
            const float a = (du.x - at.x) / solveStep, b = (du.y - at.y) / solveStep;
            const float c = (dv.x - at.x) / solveStep, d = (dv.y - at.y) / solveStep;
            // Normal equations of the least-squares step. The damping on the diagonal keeps them
            // solvable where the warps are flat: with a, b, c and d all 0 the determinant is
            // 1e-12, the step is 0 and the point stays put.
            const float m11 = a * a + b * b + solveDamping;
            const float m12 = a * c + b * d;
            const float m22 = c * c + d * d + solveDamping;
            const float g1 = a * rx + b * ry, g2 = c * rx + d * ry;
            const float det = m11 * m22 - m12 * m12;
            // Negated so that a NaN determinant stops the solve too.
            if (!(det > 0.0f))
                break;
            const float stepU = (g1 * m22 - g2 * m12) / det;
            const float stepV = (g2 * m11 - g1 * m12) / det;
            if (!std::isfinite (stepU) || !std::isfinite (stepV))
                break;
            u = clampUnit (u + stepU);
            v = clampUnit (v + stepV);
        }
        return { u, v };
    }
} // namespace

bool baseLevelOn (const CurveModel& curve) noexcept
{
    return !curve.baseTable.empty() && !bakedLevelComposeEnabled();
}

float composeBaseLevel (const CurveModel& curve, float x, float y) noexcept
{
    if (!baseLevelOn (curve))
        return y;
    const float b = clampUnit (curve.baseAt (x));
    // Adds y's distance from the identity line to the table's level: x = 0.5, y = 0.6 and b = 0.7
    // give 0.8. The sum is not clamped here.
    return y == x ? b : y - x + b;
}

DisplayPoint nodeToDisplay (const CurveModel& curve, float x, float y, float w) noexcept
{
    if (curve.pointWarpCount > 0)
    {
        const auto warped = applyPointWarps (curve, x, y, w);
        x = warped.x;
        y = warped.y;
    }
    const float level = composeBaseLevel (curve, x, y);
    const Transform t (curve);
    const auto& p = t.p;
    DisplayPoint out{ x, level };
    if (t.movesX())
        out.x = clampUnit (pivotPower (scaleAboutExp2 (x, p[0], p[2], p[5], p[6]), p[7], std::exp2 (p[3])));
    if (t.movesY())
        out.y = clampUnit (pivotPower (scaleAboutExp2 (level, p[1], p[2], p[5], p[6]), p[7], std::exp2 (p[4])));
    return out;
}

DisplayPoint displayToNode (const CurveModel& curve, float X, float Y, float w, int startNode) noexcept
{
    float x = clampUnit (X), y = clampUnit (Y);
    const Transform t (curve);
    const auto& p = t.p;
    // The power is undone first, with the reciprocal exponent, and the scaling second. With p[3] =
    // 1 the forward exponent of 2 becomes 0.5 here.
    if (t.movesX())
        x = unscaleAboutExp2 (pivotPower (x, p[7], 1.0f / std::exp2 (p[3])), p[0], p[2], p[5], p[6]);
    if (t.movesY())
        y = unscaleAboutExp2 (pivotPower (y, p[7], 1.0f / std::exp2 (p[4])), p[1], p[2], p[5], p[6]);
    // x must be final before the base offset is taken, since the table is read at x.
    x = clampUnit (x);
    if (baseLevelOn (curve))
        y -= baseLevelOffset (curve, x);
    y = clampUnit (y);

    DisplayPoint result{ x, y };
    if (curve.pointWarpCount > 0)
    {
        const bool fromNode = startNode >= 0 && startNode < (int) curve.nodes.size();
        // Without a valid start node the solve begins at its own target, a close guess when the
        // warps move points little.
        const DisplayPoint start =
            fromNode ? DisplayPoint{ curve.nodes[(size_t) startNode].x, curve.nodes[(size_t) startNode].y } : result;
        result = solveThroughWarps (curve, result, start, w);
    }

    // Clamping lets NaN through, so the result is tested here; the fallback is the display point
    // itself.
    if (!std::isfinite (result.x) || !std::isfinite (result.y))
        return { finiteOrZeroClamped (X), finiteOrZeroClamped (Y) };
    return result;
}

bool hasDisplayMapping (const CurveModel& curve) noexcept
{
    return hasTransform (curve) || baseLevelOn (curve);
}

bool pointWarpsMove (const CurveModel& curve) noexcept
{
    if (curve.pointWarpCount <= 0)
        return false;
    // The comparison is exact, so the smallest shift counts, but a warp that leaves these points
    // alone is reported as not moving.
    const DisplayPoint tests[] = { { 0.5f, -0.5f }, { -0.6f, 0.3f }, { 0.2f, 0.9f } };
    for (const auto& point : tests)
    {
        const auto warped = applyPointWarps (curve, point.x, point.y, 0.5f);
        if (warped.x != point.x || warped.y != point.y)
            return true;
    }
    return false;
}

int insertNodeAtDisplay (CurveModel& curve, float X, float Y)
{
    const bool transformed = hasTransform (curve);
    if (!transformed && !baseLevelOn (curve))
        return curve.insertNode (X, Y);

    X = finiteOrZeroClamped (X);
    Y = finiteOrZeroClamped (Y);
    // Only the base level is active, and it shifts y alone, so X is already the node's x.
    if (!transformed)
        return curve.insertNode (X, clampUnit (Y - baseLevelOffset (curve, X)));
    // Warps that move points cannot be undone reliably at a fresh point: keep the pointer's x.
    if (curve.pointWarpCount > 0 && pointWarpsMove (curve))
        return curve.insertNode (X, clampUnit (curve.removeBaseLevel (X, Y)));

    const auto node = displayToNode (curve, X, Y, 0.5f);
    if (std::isfinite (node.x) && std::isfinite (node.y))
        return curve.insertNode (clampUnit (node.x), clampUnit (node.y));
    return curve.insertNode (X, Y);
}

float nodeXAtDisplayX (CurveModel& curve, float X)
{
    if (!hasTransform (curve))
        return X;
    // A warp may move x depending on y, so each probe takes the curve's own y at t.
    const auto displayed = [&curve] (float t) { return nodeToDisplay (curve, t, evaluateNodes (curve, t), 0.0f).x; };
    if (displayed (-1.0f) >= X)
        return -1.0f;
    if (X >= displayed (1.0f))
        return 1.0f;
    // For a finite X the end tests above establish displayed(lo) < X <= displayed(hi), and each
    // halving keeps it. From a width of 2, 25 halvings bring the bracket to about 6e-8, under
    // bisectionWidth, so the limit of 40 is not reached.
    float lo = -1.0f, hi = 1.0f;
    for (int k = 0; k < bisections && hi - lo > bisectionWidth; ++k)
    {
        const float mid = (lo + hi) * 0.5f;
        if (X > displayed (mid))
            lo = mid;
        else
            hi = mid;
    }
    // The end displayed nearer to X wins; a tie goes to lo.
    return std::abs (displayed (hi) - X) < std::abs (displayed (lo) - X) ? hi : lo;
}

int insertNodeAtDisplayX (CurveModel& curve, float X)
{
    return curve.insertNodeOnCurve (nodeXAtDisplayX (curve, X));
}

DisplayPoint nodeDisplayPosition (const CurveModel& curve, int i) noexcept
{
    if (i < 0 || i >= (int) curve.nodes.size())
        return {};
    const auto& node = curve.nodes[(size_t) i];
    return nodeToDisplay (curve, node.x, node.y, node.smooth);
}

DisplayPoint displayToNodeFor (const CurveModel& curve, float X, float Y, int i) noexcept
{
    if (i < 0 || i >= (int) curve.nodes.size())
        return displayToNode (curve, X, Y, 0.0f);
    // w must be the smooth that nodeDisplayPosition uses, or the warps would be solved with
    // another value than they are drawn with.
    return displayToNode (curve, X, Y, curve.nodes[(size_t) i].smooth, i);
}

} // namespace shaper::model
