/*
 * Turns chain entries placed between two nodes into records and lays them over the node curve, one
 * on top of another. buildBoundOp fills a record; evaluateBound starts at the topmost requested op
 * and asks boundBelow for the height underneath it. The two call each other with a falling op
 * index, so the recursion ends at the node curve and no cached curve is read while it is being
 * filled. Table-level ops also pass through currentTable, fillBoundTable and boundTableValue.
 * Cached samples stay in use while their keys match.
 */
#include "curve/BoundOps.h"

#include "chain/Fnv1a.h"
#include "chain/algo/PointKernels.h"
#include "curve/ChainLowering.h"
#include "curve/CurveKernels.h"
#include "curve/CurveModel.h"
#include "curve/GaussianSmoothing.h"
#include "curve/ScopedEvaluation.h"
#include "curve/ShapingPrimitives.h"

#include <algorithm>
#include <cmath>

namespace shaper::model
{

namespace
{
    using Step = chain::Step;

    constexpr std::uint64_t belowKeySalt = 0x5e65c0de;
    constexpr int tablePoints = BakeScratch::tableSize;
    constexpr int tableLast = tablePoints - 1;
    constexpr float tableHalf = 1024.0f;
    constexpr float minEdge = 0.1f;
    constexpr float latchEdgeShare = 0.25f; // widest latch fade: a quarter of the half-span
    constexpr float latchEdgePower = 4.0f;
    constexpr float flatSpan = 1.0e-6f;
    constexpr float weakRise = 0.25f; // end rise share below which an op is added as a difference
    constexpr int maskedBound = 64;

    std::uint64_t curveIdentity (const CurveModel& curve) noexcept
    {
        return static_cast<std::uint64_t> (reinterpret_cast<std::uintptr_t> (&curve));
    }

    // A hash that comes out as 0 becomes 1, so a computed key is never 0.
    std::uint64_t nonZero (std::uint64_t key) noexcept
    {
        return key != 0 ? key : 1;
    }

    std::uint64_t belowKey (const CurveModel& curve, int k) noexcept
    {
        std::uint64_t h = Fnv1a::fold (curve.shapeHash(), belowKeySalt);
        h = Fnv1a::fold (h, static_cast<std::uint64_t> (k + 1));
        h = Fnv1a::fold (h, curveIdentity (curve));
        return nonZero (h);
    }

    std::uint64_t tableKey (const CurveModel& curve, const BoundOp& op, int k) noexcept
    {
        std::uint64_t h = Fnv1a::fold (curve.shapeHash(), static_cast<std::uint64_t> (op.tableSlot + 1));
        h = Fnv1a::fold (h, static_cast<std::uint64_t> (k + 1));
        h = Fnv1a::fold (h, static_cast<std::uint64_t> (op.kind));
        h = Fnv1a::fold (h, kernelIdentity (op.kernel));
        h = Fnv1a::fold (h, curveIdentity (curve));
        return nonZero (h);
    }

    bool isBoundXOp (const BoundOp& op) noexcept
    {
        return op.kind == Step::sync || op.kind == Step::crossCrush || op.kind == Step::positionKernel ||
               (op.kind == Step::transform && op.xActive != 0);
    }

    float smoothStepQuintic (float t) noexcept
    {
        t = std::clamp (t, 0.0f, 1.0f);
        return t * t * t * (10.0f - 15.0f * t + 6.0f * t * t);
    }

    // Weight of the op: 0 at and outside the ends, 1 in the middle, with a ramp of width edge
    // inside each end. For x0 = 0, x1 = 1 and edge = 0.1, x = 0.05 gives t = 0.5 and a weight of
    // 0.125 * (10 - 7.5 + 1.5) = 0.5. buildBoundOp caps edge at half the span, so the ramps do not
    // overlap.
    float spanFade (const BoundOp& op, float x) noexcept
    {
        if (x <= op.x0 || x >= op.x1)
            return 0.0f;
        if (op.edge <= 0.0f)
            return 1.0f;
        if (x < op.x0 + op.edge)
            return smoothStepQuintic ((x - op.x0) / op.edge);
        if (x > op.x1 - op.edge)
            return smoothStepQuintic ((op.x1 - x) / op.edge);
        return 1.0f;
    }

    float tableX (int i) noexcept
    {
        return static_cast<float> (i) / tableHalf - 1.0f;
    }

    /** The table of bound op k, current for its key; null when there is no scratch to hold it. */
    const BakeScratch::BoundTable* currentTable (CurveModel& curve, const EvalOps& ops, int k, bool inScope)
    {
        const BoundOp& op = ops.bound[k];
        BakeScratch* scratch = BakeScratch::forThread (curve, inScope);
        if (scratch == nullptr || op.tableSlot < 0 || op.tableSlot >= BakeScratch::boundTableCount)
            return nullptr;
        auto& table = scratch->boundTables[op.tableSlot];
        auto& scope = curve.bakeScope;
        const auto bit = static_cast<std::uint8_t> (1u << op.tableSlot);
        // Inside a scope the key comparison is skipped when both the mask bit and the serial
        // agree; the serial rules out a confirmation left by a different scope.
        if (inScope && (scope.boundTableMask & bit) != 0 && table.confirmedInScope == scope.scopeSerial)
            return &table;
        const std::uint64_t key = tableKey (curve, op, k);
        if (table.key != key)
        {
            // Filling may evaluate lower ops, which hold other table slots, so this table is not
            // disturbed meanwhile. The key is stored once the contents are complete.
            fillBoundTable (curve, ops, k, table, inScope);
            table.key = key;
        }
        if (inScope)
        {
            scope.boundTableMask = static_cast<std::uint8_t> (scope.boundTableMask | bit);
            table.confirmedInScope = scope.scopeSerial;
        }
        return &table;
    }

    bool prepareBound (const CurveModel& curve, const chain::SegmentStep& entry, BoundOp& out) noexcept
    {
        const Step& step = entry.step;
        const int slot = step.valueOp;
        out = BoundOp{};
        out.kind = step.kind;
        out.kernel = step.kernel;
        const bool changes = step.prepareParams (curve.opSlots[(size_t) slot].values, out.p);
        if (step.kind == Step::transform)
        {
            // Activity is read from the parameters, not from what prepareParams returned: p[0] and
            // p[3] act on the input, p[1] and p[4] on the output, p[2] on both. p[5] to p[7] alone
            // have no effect.
            out.xActive = (out.p[0] != 0.0f || out.p[2] != 0.0f || out.p[3] != 0.0f) ? 1 : 0;
            out.yActive = (out.p[1] != 0.0f || out.p[2] != 0.0f || out.p[4] != 0.0f) ? 1 : 0;
            out.axes = step.axisBits;
            return out.xActive != 0 || out.yActive != 0;
        }
        return changes;
    }

    bool resolvable (const CurveModel& curve, const chain::SegmentStep& entry, float& x0, float& x1) noexcept
    {
        const int slot = entry.step.valueOp;
        if (slot < 0 || slot >= curve.opSlotCount)
            return false;
        if (entry.opClass != BoundOp::spanNormalised && entry.opClass != BoundOp::directBlend)
            return false;
        return curve.nodeSpanX (entry.leftNodeUid, entry.rightNodeUid, x0, x1);
    }
} // namespace

bool buildBoundOp (const CurveModel& curve, const chain::SegmentStep& entry, BoundOp& out, int tableCount,
                   EvalOps& ops) noexcept
{
    float x0 = 0.0f;
    float x1 = 0.0f;
    // The refusals come before the staged store is touched, so a refused entry uses up no corner
    // set. It may have overwritten out, which the caller then reuses.
    if (!resolvable (curve, entry, x0, x1))
        return false;
    if (isTableLevel (entry.step.kind) && tableCount >= EvalOps::maxBoundTables)
        return false;
    if (!prepareBound (curve, entry, out))
        return false;

    const Step& step = entry.step;
    if (step.integerMask != 0 || step.reseedMask != 0)
    {
        const auto& values = curve.opSlots[(size_t) step.valueOp].values;
        if (ops.stagedCount < EvalOps::maxStaged)
        {
            // The count moves on only when expandCorners returns true; otherwise the next op is
            // offered the same place. With the store full, integers are rounded instead.
            if (step.expandCorners (values, out.p, ops.staged[ops.stagedCount]))
                out.corners = static_cast<std::int8_t> (ops.stagedCount++);
        }
        else
            step.roundIntegers (out.p);
    }

    out.mode = entry.opClass;
    out.localX = entry.classFlag;
    out.x0 = x0;
    out.x1 = x1;
    out.tableSlot = isTableLevel (out.kind) ? static_cast<std::int8_t> (tableCount) : std::int8_t{ -1 };
    const float span = x1 - x0;
    // The fade is at least 0.1 wide unless that exceeds half the span. With entry.edge = 0.1, a
    // span of 0.5 gets max(0.1, 0.05) = 0.1, while a span of 0.1 gets 0.05 and its two ramps meet
    // in the middle.
    out.edge = std::min (span / 2.0f, std::max (minEdge, span * entry.edge));
    if (out.kind == Step::valueKernel && out.kernel.value == &algo::noiseLatchKernel)
    {
        // A latch steps its output: its fades widen as its rate falls so the steps do not jump.
        const float a = std::clamp (out.p[0], 0.0f, 1.0f);
        // For a span of 0.8, a = 0 gives 0.2, and a = 1 gives 0.2 / 16 = 0.0125, where the edge
        // computed above is larger and wins.
        out.edge =
            std::min (span / 2.0f, std::max (latchEdgeShare * span / std::exp2 (latchEdgePower * a * a), out.edge));
    }
    return true;
}

bool hasActiveBoundOp (const CurveModel& curve) noexcept
{
    if (curve.program == nullptr)
        return false;
    const int entries = std::clamp (curve.program->segmentCount, 0, chain::Program::maxSegments);
    for (int e = 0; e < entries; ++e)
    {
        const auto& entry = curve.program->segments[e];
        float x0 = 0.0f;
        float x1 = 0.0f;
        BoundOp probe;
        if (resolvable (curve, entry, x0, x1) && prepareBound (curve, entry, probe))
            return true;
    }
    return false;
}

float evaluateBound (CurveModel& curve, const EvalOps& ops, int c, float x, bool inScope)
{
    inScope = inScope && curve.inBakeScope();
    if (c <= 0)
        return evaluateNodesScoped (curve, x, inScope);
    c = std::min (c, ops.boundCount);
    const int k = c - 1;
    const BoundOp& op = ops.bound[k];
    // Outside its span the op has no influence and the ops below answer alone. The negated test
    // also sends a NaN input down to the node curve.
    if (!(x >= op.x0 && x <= op.x1))
        return evaluateBound (curve, ops, c - 1, x, inScope);

    const float below = boundBelow (curve, ops, k, x, inScope);
    const float span = op.x1 - op.x0;
    const float g = (x - op.x0) / span;
    const float u = 2.0f * g - 1.0f;
    const bool xOp = isBoundXOp (op);
    const bool pureXOp = xOp && !(op.kind == Step::transform && op.yActive != 0);
    const auto* sets = ops.cornerSets();

    float fade = 1.0f;
    // Value ops in normalised mode get no fade; the end correction in delta further down brings
    // them back to the curve at both ends.
    if (op.mode == BoundOp::directBlend || xOp)
    {
        fade = spanFade (op, x);
        if (fade <= 0.0f)
            return below;
    }

    if (op.mode == BoundOp::directBlend)
    {
        const float seen = op.localX ? u : x;
        return below + (applyYOp (op, sets, seen, below) - below) * fade;
    }

    float bent = below;
    if (xOp)
    {
        const float t = std::clamp (applyXOp (op, sets, u), -1.0f, 1.0f);
        // The clamp on t keeps the moved input inside the span. On a span from 0 to 0.5 with x =
        // 0.25, t = 0.5 gives 0.5 * 1.5 / 2 = 0.375, and a fade of 0.5 pulls that back to 0.3125.
        float xb = std::clamp (op.x0 + span * (1.0f + t) / 2.0f, op.x0, op.x1);
        if (fade < 1.0f)
            xb = x + fade * (xb - x);
        bent = xb == x ? below : boundBelow (curve, ops, k, xb, inScope);
        if (pureXOp)
            return bent;
    }

    const float lowEnd = boundBelow (curve, ops, k, op.x0, inScope);
    const float highEnd = boundBelow (curve, ops, k, op.x1, inScope);
    const float rise = highEnd - lowEnd;
    // Normalising divides by rise, so a span with level ends gets no output shaping; an input
    // moved by a transform still shows through bent.
    if (std::abs (rise) < flatSpan)
        return bent;

    float q = 0.0f;
    float qa = 0.0f;
    float qb = 0.0f;
    if (op.tableSlot >= 0)
    {
        const auto* table = currentTable (curve, ops, k, inScope);
        const auto value = [&] (float at)
        { return table != nullptr ? boundTableValue (curve, op, *table, at, inScope) : at; };
        // Maps the op's output back to heights, -1 to lowEnd and 1 to highEnd. q is the op at this
        // input, qa and qb are its results at the span's ends. Without a table the op acts as
        // identity.
        q = lowEnd + rise * (1.0f + value (u)) / 2.0f;
        qa = lowEnd + rise * (1.0f + value (-1.0f)) / 2.0f;
        qb = lowEnd + rise * (1.0f + value (1.0f)) / 2.0f;
    }
    else
    {
        q = lowEnd + rise * (1.0f + applyYOp (op, sets, u, (bent - lowEnd) * 2.0f / rise - 1.0f)) / 2.0f;
        qa = lowEnd + rise * (1.0f + applyYOp (op, sets, -1.0f, -1.0f)) / 2.0f;
        qb = lowEnd + rise * (1.0f + applyYOp (op, sets, 1.0f, 1.0f)) / 2.0f;
    }

    // A weak op is added as a difference that vanishes at both ends, a strong one is rescaled to run
    // between the span's end heights, and between the two the forms are blended.
    const float strength = std::clamp (2.0f * ((qb - qa) / rise - weakRise), 0.0f, 1.0f);
    // The share of the rise that the op keeps picks the form: 0.25 or less gives h = 0, 0.75 or
    // more gives h = 1, and 0.5 gives strength 0.5 and h = 0.25 * 2 = 0.5.
    const float h = strength * strength * (3.0f - 2.0f * strength);
    // Taking away the straight line between the two end offsets makes delta 0 at g = 0 and g = 1,
    // so the span joins its neighbours without a step.
    float delta = (q - below) - ((1.0f - g) * (qa - lowEnd) + g * (qb - highEnd));
    if (h > 0.0f)
    {
        // h above 0 means (qb - qa) / rise is above 0.25, so the divisor is not zero.
        const float kq = (q - qa) / (qb - qa);
        delta += h * ((1.0f - kq) * lowEnd + kq * highEnd - below - delta);
    }
    return below + delta;
}

float boundBelow (CurveModel& curve, const EvalOps& ops, int k, float x, bool inScope)
{
    inScope = inScope && curve.inBakeScope();
    if (k <= 0)
        return evaluateNodesScoped (curve, x, inScope);
    k = std::min (k, ops.boundCount);
    BakeScratch* scratch = BakeScratch::forThread (curve, inScope);
    // Without a scratch, or for ops past the cached ones, the height is computed directly at full
    // cost; the cached path interpolates between samples.
    if (scratch == nullptr || k >= BakeScratch::belowCurveCount)
        return evaluateBound (curve, ops, k, x, inScope);

    const BoundOp& op = ops.bound[k];
    auto& record = scratch->belowCurves[k];
    auto& scope = curve.bakeScope;
    const std::uint64_t bit = 1ull << k;
    const float span = op.x1 - op.x0;
    // Once confirmed in a scope, a record is read without comparing its key again. Ops from index
    // 64 on are compared on each call.
    if (!inScope || k >= maskedBound || (scope.boundCurveMask & bit) == 0 ||
        record.confirmedInScope != scope.scopeSerial)
    {
        const std::uint64_t key = belowKey (curve, k);
        if (record.key != key)
        {
            float* values = record.values.get();
            for (int i = 0; i < tableLast; ++i)
                values[i] = evaluateBound (curve, ops, k, op.x0 + static_cast<float> (i) * span / tableLast, inScope);
            // Sampled at x1 itself, because the stepped sum could round to an input beyond the
            // span.
            values[tableLast] = evaluateBound (curve, ops, k, op.x1, inScope);
            record.key = key;
        }
        if (inScope)
        {
            scope.boundCurveMask |= bit;
            record.confirmedInScope = scope.scopeSerial;
        }
    }

    const float* values = record.values.get();
    const float a = std::clamp ((x - op.x0) / span * tableLast, 0.0f, static_cast<float> (tableLast));
    const int i = static_cast<int> (std::floor (a));
    const float f = a - static_cast<float> (i);
    if (f == 0.0f)
        return values[i];
    return values[i] + (values[std::min (i + 1, tableLast)] - values[i]) * f;
}

void fillBoundTable (CurveModel& curve, const EvalOps& ops, int k, BakeScratch::BoundTable& table, bool inScope)
{
    const BoundOp& op = ops.bound[k];
    const float low = boundBelow (curve, ops, k, op.x0, inScope);
    const float high = boundBelow (curve, ops, k, op.x1, inScope);
    table.rotateFlag = 0;
    // A rotated lookup needs the source curve as well as the result, so the samples go to input
    // and rotateCurve writes table.
    float* target = op.kind == Step::rotate ? table.input.get() : table.table.get();
    if (std::abs (high - low) < flatSpan)
    {
        for (int i = 0; i < tablePoints; ++i)
            target[i] = tableX (i);
        return;
    }
    const float span = op.x1 - op.x0;
    // Height low becomes -1 and high becomes 1: with low = 0.2 and high = 0.6, a height of 0.4
    // gives 0. Heights beyond the two ends fall outside -1..1.
    for (int i = 0; i < tablePoints; ++i)
        target[i] =
            (boundBelow (curve, ops, k, op.x0 + (static_cast<float> (i) / tableHalf) * (span / 2.0f), inScope) - low) *
                2.0f / (high - low) -
            1.0f;

    BakeScratch* scratch = BakeScratch::forThread (curve, inScope);
    switch (op.kind)
    {
    case Step::lowPass:
        if (scratch != nullptr)
            lowPassCurve (table.table.get(), tablePoints, op.p, scratch->lowPass);
        break;
    case Step::tableKernel:
        applyTableKernel (curve, ops, op, table.table.get(), inScope);
        for (int i = 0; i < tablePoints; ++i)
            table.table[(size_t) i] = std::clamp (table.table[(size_t) i], -1.0f, 1.0f);
        break;
    case Step::rotate:
        table.rotateFlag = rotateCurve (table.table.get(), table.input.get(), op.p[0]) ? 1 : 0;
        break;
    // A coil lands here: its table stays the plain normalised curve, and boundTableValue smooths
    // it at lookup.
    default:
        break;
    }
}

float boundTableValue (CurveModel& curve, const BoundOp& op, const BakeScratch::BoundTable& table, float u,
                       bool inScope)
{
    switch (op.kind)
    {
    case Step::lowPass:
        // Clamped at lookup because fillBoundTable stores the filtered curve unclamped, unlike the
        // tableKernel case.
        return std::clamp (sampleTableLinear (table.table.get(), tablePoints, u), -1.0f, 1.0f);
    case Step::coil:
        if (BakeScratch* scratch = BakeScratch::forThread (curve, inScope); scratch != nullptr)
            return smoothTableAt (table.table.get(), u, op.p, scratch->gaussian);
        return sampleTableLinear (table.table.get(), tablePoints, u);
    case Step::tableKernel:
        return sampleTableLinear (table.table.get(), tablePoints, u);
    case Step::rotate:
    {
        RotationHint hint;
        return rotatedLookup (table.table.get(), table.input.get(), tablePoints, table.rotateFlag != 0, u, hint);
    }
    default:
        return u;
    }
}

} // namespace shaper::model
