/*
 * Fills a list of x positions from -1 to 1 where the curve may bend, or leaves it empty when the
 * curve's state doesn't qualify. Early returns rule out the unsuitable states first, then an
 * Appender writes the points and folds the uid of each listed node into a key. The count and key
 * are published only after the capacity and order checks, so points may hold leftovers while the
 * count is 0.
 */
#include "curve/CurveModel.h"

#include "curve/BoundOps.h"
#include "curve/ChainLowering.h"

#include <algorithm>

// The breakpoints of a curve whose kinks can only sit at its nodes, with their change key.

namespace shaper::model
{

namespace
{
    constexpr std::uint32_t fnv32Prime = 16777619u;
    constexpr std::uint32_t keySeed = 0x040c5b8cu;    // 32-bit FNV-1a of the single byte 1
    constexpr std::uint32_t mirroredMarker = 0x5e11u; // folded in when the list is point-mirrored
    constexpr std::uint32_t closingMarker = 2u;

    // The multiply makes the result depend on order, so the same uids in another sequence give
    // another key. Positions are not folded in.
    inline std::uint32_t fold (std::uint32_t key, std::uint32_t word) noexcept
    {
        return (key ^ word) * fnv32Prime;
    }

    /** The lowered ops only change the output value, never read x, so kinks stay at the nodes. */
    bool outputOnly (const EvalOps& ops) noexcept
    {
        if (ops.runCount != 0 || ops.boundCount != 0)
            return false;
        for (int m = 0; m < ops.opCount; ++m)
        {
            const auto kind = ops.ops[m].kind;
            if (kind != chain::Step::gamma && kind != chain::Step::ripple && kind != chain::Step::harmonic &&
                kind != chain::Step::bounce && kind != chain::Step::quantize)
                return false;
        }
        return true;
    }

    struct Appender
    {
        Breakpoints& out;
        int count = 1;
        std::uint32_t key = keySeed;

        // Counts past the capacity without writing, so an overflow is caught by the final check
        // instead of overrunning the array.
        void append (float v, std::uint32_t uid) noexcept
        {
            if (count < Breakpoints::capacity)
                out.points[count] = v;
            ++count;
            key = fold (key, uid);
        }
    };
} // namespace

void CurveModel::collectBreakpoints (Breakpoints& out) const noexcept
{
    out.count = 0;
    out.key = 0;

    if (tableSourceKind() != tableSourceEvaluate)
        return;
    if (!baseTable.empty() || kernelLists.positionCount > 0 || kernelLists.valueCount > 0)
        return;
    if (hasActiveBoundOp (*this))
        return;
    const bool pointSymmetric = symW >= 1.0f;
    if (!(pointSymmetric || symW <= 0.0f))
        return;
    if (!pointSymmetric && qcColl > 0.0f)
        return;
    if (lowOpActive || highOpActive)
    {
        EvalOps ops;
        buildEvalOps (*this, ops, nullptr);
        if (!outputOnly (ops))
            return;
    }

    const int n = std::min (static_cast<int> (nodes.size()), maxNodes);
    out.points[0] = -1.0f;
    Appender list{ out };
    const auto xOf = [this] (int i) { return evalPos[(size_t) i].x; };
    const auto uidOf = [this] (int i) { return nodes[(size_t) i].uid; };

    // Only the right half counts here, and its nodes appear twice. Nodes at -0.5, 0, 0.25 and 0.75
    // give b = 2 and the list -1, -0.75, -0.25, 0, 0.25, 0.75, 1. This relies on the nodes being
    // sorted by x.
    if (pointSymmetric)
    {
        int b = 0;
        while (b < n && !(xOf (b) > 0.0f))
            ++b;
        for (int i = n - 1; i >= b; --i)
            if (xOf (i) < 1.0f)
                list.append (-xOf (i), uidOf (i));
        for (int i = 0; i < n; ++i)
            if (xOf (i) == 0.0f)
                list.append (0.0f, uidOf (i));
        for (int i = b; i < n; ++i)
            if (xOf (i) < 1.0f)
                list.append (xOf (i), uidOf (i));
        list.key = fold (list.key, mirroredMarker);
    }
    else
    {
        for (int i = 0; i < n; ++i)
            if (xOf (i) > -1.0f && xOf (i) < 1.0f)
                list.append (xOf (i), uidOf (i));
    }

    if (list.count < Breakpoints::capacity)
        out.points[list.count] = 1.0f;
    ++list.count;
    list.key = fold (list.key, closingMarker);

    if (list.count > Breakpoints::capacity)
        return;
    // Two nodes at the same x, or a NaN, fail this strict test and leave the list empty.
    for (int k = 1; k < list.count; ++k)
        if (!(out.points[k] > out.points[k - 1]))
            return;

    out.count = list.count;
    out.key = list.key;
}

} // namespace shaper::model
