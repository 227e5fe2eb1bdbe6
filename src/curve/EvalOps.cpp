/*
 * Applies a single evaluation step to one coordinate: applyYOp reshapes a value, with x as context
 * for the kinds that need it, and applyXOp reshapes a position. Both switch on the op's kind and
 * pass its parameters to a shaping primitive or a kernel. A kind that a function does not handle
 * returns the coordinate unchanged; the transform, which can move both axes, has a case in each.
 */
#include "curve/EvalOps.h"

#include "curve/ShapingPrimitives.h"

#include <algorithm>
#include <cmath>

namespace shaper::model
{

namespace
{
    float clampUnitRange (float v) noexcept
    {
        return v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v);
    }

    const float* paramsOf (const EvalOp& op) noexcept
    {
        return op.p;
    }
} // namespace

float applyYOp (const EvalOp& op, const chain::CornerSet* cornerSets, float x, float y) noexcept
{
    const float* p = paramsOf (op);
    switch (op.kind)
    {
    case chain::Step::transform:
        if (op.yActive == 0)
            return y;
        // Forward on y, the same formula as nodeToDisplay but without its clamp.
        return pivotPower (scaleAboutExp2 (y, p[1], p[2], p[5], p[6]), p[7], std::exp2 (p[4]));
    case chain::Step::gamma:
        return gammaWarp (y, p[0], p[1]);
    case chain::Step::wiggle:
        return wiggleWarp (x, y, p[0], p[1]);
    case chain::Step::ripple:
        return rippleWarp (y, p[0], p[1]);
    case chain::Step::harmonic:
        return harmonicWarp (y, p[0], p[1]);
    case chain::Step::bounce:
        return bounceWarp (y, p[0]);
    case chain::Step::comb:
        return combWarp (x, y, p[0], p[1]);
    case chain::Step::quantize:
        return quantizeWarp (y, p[0], p[1], p[2]);
    case chain::Step::valueKernel:
        // A step without a kernel passes y through.
        if (op.kernel.value == nullptr)
            return y;
        return chain::Step::evalBlendedValue (cornerSets, op.corners, op.kernel.value, p, x, y);
    default:
        return y;
    }
}

float applyXOp (const EvalOp& op, const chain::CornerSet* cornerSets, float x) noexcept
{
    const float* p = paramsOf (op);
    switch (op.kind)
    {
    case chain::Step::sync:
        return tensionCurve (x, p[0], p[1], p[2], p[3]);
    case chain::Step::crossCrush:
        return quantizeBlend (x, p[0], p[1], p[2]);
    case chain::Step::transform:
        if (op.xActive == 0)
            return x;
        // Inverse on x: to show a curve stretched, its input is mapped back before the curve is
        // read. The power is undone before the scaling, so p[3] = 1 gives an exponent of 0.5, and
        // the clamp holds what unscaling pushes past the ends.
        return clampUnitRange (
            unscaleAboutExp2 (pivotPower (x, p[7], 1.0f / std::exp2 (p[3])), p[0], p[2], p[5], p[6]));
    case chain::Step::positionKernel:
        if (op.kernel.position == nullptr)
            return x;
        return clampUnitRange (chain::Step::evalBlended (cornerSets, op.corners, op.kernel.position, p, x));
    default:
        return x;
    }
}

} // namespace shaper::model
