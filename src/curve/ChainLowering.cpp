/*
 * Lowers a curve's chain program into the flat EvalOps record and keeps the sampled tables its
 * table-level ops need. buildEvalOps resolves control values, drops steps without effect, merges
 * transforms, groups table-level ops into runs, adds the bound ops and finally lists the pointwise
 * ops in the gaps between runs. refreshRunCaches then takes the runs in order and calls
 * rebuildRunCache where a key no longer matches. A run's key covers the curve's shape and the ops
 * from the chain's start to the run's end, so an early change also renews later runs. Cache
 * records are matched to runs by index.
 */
#include "curve/ChainLowering.h"

#include "chain/Fnv1a.h"
#include "chain/algo/TameKernels.h"
#include "chain/algo/TuckReference.h"
#include "curve/BakeScratch.h"
#include "curve/BoundOps.h"
#include "curve/CurveKernels.h"
#include "curve/CurveModel.h"
#include "curve/NodeCurveEvaluation.h"
#include "params/EnvSwitches.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace shaper::model
{

namespace
{
    using Step = chain::Step;

    // The odd count puts index 1024 exactly at input 0, with index 0 at -1 and index 2048 at 1.
    constexpr int runTablePoints = 2049;
    constexpr int runTableCentre = 1024;
    constexpr float runTableStepsPerUnit = 1024.0f;
    constexpr int maskedRuns = 64; // runs from 64 on are never marked done in a scope

    enum AxisEntry
    {
        stretchEntry = 0,
        radialEntry = 1,
        skewEntry = 2
    };

    /** The control values an op slot feeds: an override first, then the curve's slot, else 0. */
    void controlValuesOf (const CurveModel& curve, int slot, const ParamOverrides* overrides, float* out) noexcept
    {
        if (overrides != nullptr)
        {
            const int entries = std::clamp (overrides->count, 0, ParamOverrides::maxEntries);
            // The first matching entry wins and replaces all of the slot's values, not single
            // controls. The search comes before the range test below, so an override also serves a
            // slot the curve does not have.
            for (int e = 0; e < entries; ++e)
                if (overrides->slot[e] == slot)
                {
                    std::copy (overrides->values[e], overrides->values[e] + EvalOp::paramCount, out);
                    return;
                }
        }
        if (slot >= 0 && slot < curve.opSlotCount)
        {
            const auto& values = curve.opSlots[(size_t) slot].values;
            std::copy (std::begin (values), std::end (values), out);
            return;
        }
        std::fill (out, out + EvalOp::paramCount, 0.0f);
    }

    float companionValue (const CurveModel& curve, int slot, int control, const ParamOverrides* overrides) noexcept
    {
        if (slot < 0)
            return 0.0f;
        float values[EvalOp::paramCount]{};
        controlValuesOf (curve, slot, overrides, values);
        return values[control];
    }

    // p[0] and p[3] act on the input, p[1] and p[4] on the output, p[2] on both; the anchors p[5]
    // to p[7] do not count. It has to run again after p changes, as mergeTransform does.
    void refreshTransformActivity (EvalOp& op) noexcept
    {
        op.xActive = (op.p[0] != 0.0f || op.p[2] != 0.0f || op.p[3] != 0.0f) ? 1 : 0;
        op.yActive = (op.p[1] != 0.0f || op.p[2] != 0.0f || op.p[4] != 0.0f) ? 1 : 0;
    }

    // Ranks order the axes radial, stretch, skew. buildEvalOps merges a step only when it ranks
    // above the axes already in the transform before it: radial, stretch, skew become one op,
    // while stretch followed by radial stays two. A step with several axis bits ranks 2.
    int stepRank (std::uint8_t axisBits) noexcept
    {
        if (axisBits == Step::radialAxis)
            return 0;
        if (axisBits == Step::stretchAxis)
            return 1;
        return 2;
    }

    int axesRank (std::uint8_t axes) noexcept
    {
        if ((axes & Step::skewAxis) != 0)
            return 2;
        if ((axes & Step::stretchAxis) != 0)
            return 1;
        return 0;
    }

    /** Folds a later transform op into the one before it. */
    void mergeTransform (EvalOps& ops, int into, const EvalOp& op, std::uint8_t axisBits, std::uint8_t slot) noexcept
    {
        // Only the parameters and slots of the step's own axes are taken over, so what earlier
        // steps put in for other axes stays.
        auto& target = ops.ops[into];
        const auto copyParams = [&] (std::initializer_list<int> indexes)
        {
            for (int i : indexes)
                target.p[i] = op.p[i];
        };
        if ((axisBits & Step::stretchAxis) != 0)
        {
            copyParams ({ 0, 1, 5 });
            ops.axisSlot[into][stretchEntry] = slot;
        }
        if ((axisBits & Step::radialAxis) != 0)
        {
            copyParams ({ 2, 6 });
            ops.axisSlot[into][radialEntry] = slot;
        }
        if ((axisBits & Step::skewAxis) != 0)
        {
            copyParams ({ 3, 4, 7 });
            ops.axisSlot[into][skewEntry] = slot;
        }
        target.axes = static_cast<std::uint8_t> (target.axes | axisBits);
        refreshTransformActivity (target);
    }

    /** Adds op n to the runs; false when it would open a 49th run (the op is then dropped). */
    bool addToRuns (EvalOps& ops, int n) noexcept
    {
        const auto kind = ops.ops[n].kind;
        if (kind == Step::tableKernel && ops.runCount > 0)
        {
            const int r = ops.runCount - 1;
            // Table kernels that directly follow each other share one run and one table. A
            // pointwise op in between makes the index test fail, and a new run begins.
            if (ops.ops[ops.runStart[r]].kind == Step::tableKernel && ops.runStart[r] + ops.runLen[r] == n)
            {
                ops.runLen[r] = static_cast<std::uint8_t> (ops.runLen[r] + 1);
                return true;
            }
        }
        if (ops.runCount >= EvalOps::maxRuns)
            return false;

        const int r = ops.runCount++;
        ops.runStart[r] = static_cast<std::uint8_t> (n);
        ops.runLen[r] = 1;
        // A coil right behind a low-pass gets no table of its own in rebuildRunCache; an op
        // between the two breaks the pairing.
        ops.runReusesPrev[r] = kind == Step::coil && r > 0 && ops.ops[ops.runStart[r - 1]].kind == Step::lowPass &&
                               ops.runStart[r - 1] == n - 1;
        if (ops.firstTableRun < 0 &&
            (kind == Step::lowPass || kind == Step::coil || kind == Step::tableKernel || kind == Step::soften))
            ops.firstTableRun = r;
        return true;
    }

    // Gap j holds the pointwise ops before run j, and the last gap those after the last run. Input
    // ops are listed from last to first, because the outermost op changes the input first; output
    // ops keep chain order. xAfter counts the input ops later in the same gap. For ops 0 (input),
    // 1 (output) and 2 (input), xList gets 2, 0 and op 1 gets xAfter = 1. An empty gap has last
    // below first and adds nothing.
    void buildGapLists (EvalOps& ops) noexcept
    {
        int k = 0;
        int i = 0;
        for (int j = 0; j <= ops.runCount; ++j)
        {
            const int first = j == 0 ? 0 : ops.runStart[j - 1] + ops.runLen[j - 1];
            const int last = (j < ops.runCount ? ops.runStart[j] : ops.opCount) - 1;
            ops.gapXStart[j] = static_cast<std::uint8_t> (k);
            for (int m = last; m >= first; --m)
            {
                ops.xAfter[m] = static_cast<std::uint8_t> (k - ops.gapXStart[j]);
                if (isXOp (ops.ops[m]))
                    ops.xList[k++] = static_cast<std::uint8_t> (m);
            }
            ops.gapYStart[j] = static_cast<std::uint8_t> (i);
            for (int m = first; m <= last; ++m)
                if (isYOp (ops.ops[m]))
                    ops.yList[i++] = static_cast<std::uint8_t> (m);
        }
        // This closing entry lets the end of a gap be read as the start of the next one, for the
        // last gap too.
        ops.gapXStart[ops.runCount + 1] = static_cast<std::uint8_t> (k);
        ops.gapYStart[ops.runCount + 1] = static_cast<std::uint8_t> (i);
    }

    int runEnd (const EvalOps& ops, int r) noexcept
    {
        return ops.runStart[r] + ops.runLen[r];
    }

    // Tested beside the hash, so a record whose buffers lack the full size is rebuilt even when
    // its hash matches. Soften and a coil that reuses the previous run need no table.
    bool buffersFit (const RunCache& cache, const EvalOps& ops, int r) noexcept
    {
        const auto full = static_cast<size_t> (runTablePoints);
        switch (ops.ops[ops.runStart[r]].kind)
        {
        case Step::rotate:
            return cache.table.size() == full && cache.input.size() == full;
        case Step::coil:
            return ops.runReusesPrev[r] || cache.table.size() == full;
        case Step::soften:
            return true;
        default:
            return cache.table.size() == full;
        }
    }

    float runTableX (int i) noexcept
    {
        return static_cast<float> (i) / runTableStepsPerUnit - 1.0f;
    }

    /** "ZEMRA_TUCK_LEGACY": squeeze works on the whole table instead of around the tuck reference. */
    bool tuckLegacyEnabled() noexcept
    {
        return env::tuckLegacy;
    }

    bool runHasSqueeze (const EvalOps& ops, int r) noexcept
    {
        for (int m = ops.runStart[r]; m < runEnd (ops, r); ++m)
            if (ops.ops[m].kernel.table == &algo::tameSqueezeKernel)
                return true;
        return false;
    }

    /** The node skeleton of the curve as the tuck reference reads it; arrays live in the record. */
    struct TuckSource
    {
        float x[algo::maxTuckNodes]{};
        float y[algo::maxTuckNodes]{};
        float tilt[algo::maxTuckNodes]{};
        float skew[algo::maxTuckNodes]{};
        algo::TuckNodes nodes;

        // nodes points into this object's arrays and into the curve's own vectors, so it is usable
        // only while both stay alive and unchanged, and a copy would still point at the first
        // object. Nodes beyond maxTuckNodes are left out.
        explicit TuckSource (CurveModel& curve) noexcept
        {
            if (curve.dirty)
                refreshControlHeights (curve);
            const int count = std::min (static_cast<int> (curve.nodes.size()), algo::maxTuckNodes);
            for (int k = 0; k < count; ++k)
            {
                x[k] = curve.evalPos[(size_t) k].x;
                y[k] = curve.evalPos[(size_t) k].y;
                tilt[k] = curve.effectiveTilt (k);
                skew[k] = curve.effectiveSkew (k);
            }
            nodes.count = count;
            nodes.x = x;
            nodes.y = y;
            nodes.controlHeight = curve.controlY.data();
            nodes.effectiveSmooth = curve.effSmooth.data();
            nodes.hardness = curve.mirHardness.data();
            nodes.effectiveTilt = tilt;
            nodes.effectiveSkew = skew;
        }
    };

    /** Puts the curve's tuck reference (built only when its key changed) before a squeeze run. */
    void supplyTuckReference (CurveModel& curve, const EvalOps& ops, int r, BakeScratch& scratch) noexcept
    {
        const TuckSource source (curve);
        const bool noMerge = algo::tuckNoMergeSwitch();
        // The reference gets the symmetry fold for the same run whose input rebuildRunCache folds,
        // so the two stay comparable.
        const float weight = r == ops.firstTableRun ? curve.symW : 0.0f;
        const std::uint64_t key = algo::tuckReferenceKey (source.nodes, weight, noMerge);
        float* reference = scratch.suppliedReferenceStore.data();
        if (key != scratch.suppliedReferenceKey)
        {
            algo::buildTuckReference (source.nodes, reference, noMerge);
            if (weight > 0.0f)
            {
                reference[runTableCentre] *= 1.0f - weight;
                symmetricFold (reference, weight);
            }
            scratch.suppliedReferenceKey = key;
        }
        // Also done when the key matched, since rebuildRunCache clears the supplied reference
        // before and after a table-kernel run.
        scratch.supplyReference (reference, runTablePoints);
    }
} // namespace

void buildEvalOps (const CurveModel& curve, EvalOps& ops, const ParamOverrides* overrides) noexcept
{
    ops.opCount = 0;
    ops.runCount = 0;
    ops.stagedCount = 0;
    ops.boundCount = 0;
    ops.firstTableRun = -1;
    ops.softEdgePresent = false;
    ops.softEdgeOpSlot = EvalOps::noSlot;

    const chain::Program* program = curve.program != nullptr ? curve.program.get() : chain::catalogueProgram().get();
    const int steps = program != nullptr ? std::clamp (program->stepCount, 0, chain::Program::maxSteps) : 0;

    for (int j = 0; j < steps && ops.opCount < EvalOps::maxOps; ++j)
    {
        const Step& step = program->steps[j];
        // A step that is skipped or merged leaves opCount alone, so the next step overwrites place
        // n and the kept ops have no holes.
        const int n = ops.opCount;
        EvalOp& op = ops.ops[n];
        op = EvalOp{};
        op.kind = step.kind;
        op.kernel = step.kernel;
        ops.opSlot[n] = static_cast<std::uint8_t> (step.valueOp);
        ops.stepIndex[n] = static_cast<std::uint8_t> (j);
        std::fill (std::begin (ops.axisSlot[n]), std::end (ops.axisSlot[n]), EvalOps::noSlot);

        const int slot = step.valueOp;
        if (slot < 0)
            continue;
        const auto slotByte = static_cast<std::uint8_t> (slot);

        float values[EvalOp::paramCount]{};
        controlValuesOf (curve, slot, overrides, values);

        if (step.kind == Step::transform)
        {
            if ((step.axisBits & Step::stretchAxis) != 0)
                ops.axisSlot[n][stretchEntry] = slotByte;
            if ((step.axisBits & Step::radialAxis) != 0)
                ops.axisSlot[n][radialEntry] = slotByte;
            if ((step.axisBits & Step::skewAxis) != 0)
                ops.axisSlot[n][skewEntry] = slotByte;
            // Anchors come from the chain's own stretch, radial and skew ops.
            op.p[5] = companionValue (curve, step.stretchOp, 2, overrides);
            op.p[6] = companionValue (curve, step.radialOp, 1, overrides);
            op.p[7] = companionValue (curve, step.skewOp, 2, overrides);
            step.prepareParams (values, op.p);
            refreshTransformActivity (op);
            // Anchors alone move nothing, so a transform whose first five parameters are all 0 is
            // dropped, whatever prepareParams returned.
            if (op.xActive == 0 && op.yActive == 0)
                continue;
        }
        else if (!step.prepareParams (values, op.p))
            continue;

        if (step.integerMask != 0 || step.reseedMask != 0)
        {
            // stagedCount grows only when expandCorners returns true, and op.corners then names
            // the set that applyTableKernel blends. With the store full, the parameters are
            // rounded to integers instead.
            if (ops.stagedCount < EvalOps::maxStaged)
            {
                if (step.expandCorners (values, op.p, ops.staged[ops.stagedCount]))
                    op.corners = static_cast<std::int8_t> (ops.stagedCount++);
            }
            else
                step.roundIntegers (op.p);
        }

        // n - 1 is the last op kept, so steps dropped in between do not prevent a merge.
        if (step.kind == Step::transform && n > 0 && ops.ops[n - 1].kind == Step::transform &&
            stepRank (step.axisBits) > axesRank (ops.ops[n - 1].axes))
        {
            mergeTransform (ops, n - 1, op, step.axisBits, slotByte);
            continue;
        }

        op.axes = step.kind == Step::transform ? step.axisBits : 0;
        if (isTableLevel (op.kind) && !addToRuns (ops, n))
            continue;
        ++ops.opCount;
    }

    // A soften at the very end leaves the op list and becomes the soft edge; one further up stays
    // a run. Since a soften has a run to itself, the last run goes with it. After the decrement
    // runCount equals the removed run's index, which tells whether firstTableRun pointed at it.
    if (ops.opCount > 0 && ops.ops[ops.opCount - 1].kind == Step::soften)
    {
        const int last = ops.opCount - 1;
        ops.softEdgePresent = true;
        ops.softEdgeOpSlot = ops.opSlot[last];
        std::copy (std::begin (ops.ops[last].p), std::end (ops.ops[last].p), ops.softEdgeParams);
        --ops.opCount;
        --ops.runCount;
        if (ops.firstTableRun == ops.runCount)
            ops.firstTableRun = -1;
    }

    if (program != nullptr)
    {
        // Counts accepted table-level ops and so gives the next free table slot. Bound ops share
        // the staged store with the chain, which has taken its places first.
        int tableOps = 0;
        const int entries = std::clamp (program->segmentCount, 0, chain::Program::maxSegments);
        for (int e = 0; e < entries && ops.boundCount < EvalOps::maxBound; ++e)
        {
            auto& record = ops.bound[ops.boundCount];
            if (!buildBoundOp (curve, program->segments[e], record, tableOps, ops))
                continue;
            ++ops.boundCount;
            if (record.tableSlot >= 0)
                ++tableOps;
        }
    }

    // Has to come last: the gaps depend on the final opCount and runCount, with a trailing soften
    // already removed.
    buildGapLists (ops);
}

// Uses the parameter order of a transform EvalOp, but takes the raw control values, without
// overrides or prepareParams. An axis whose slot is absent reads as 0.
void transformParams (const CurveModel& curve, float* out) noexcept
{
    const auto control = [&curve] (std::uint8_t slot, int index)
    { return slot != CurveModel::noSlot && slot < curve.opSlotCount ? curve.opSlots[slot].values[index] : 0.0f; };
    out[0] = control (curve.stretchSlot, 0);
    out[1] = control (curve.stretchSlot, 1);
    out[2] = control (curve.radialSlot, 0);
    out[3] = control (curve.skewSlot, 0);
    out[4] = control (curve.skewSlot, 1);
    out[5] = control (curve.stretchSlot, 2);
    out[6] = control (curve.radialSlot, 1);
    out[7] = control (curve.skewSlot, 2);
}

bool hasTransform (const CurveModel& curve) noexcept
{
    float params[EvalOp::paramCount]{};
    transformParams (curve, params);
    return std::any_of (params, params + 5, [] (float v) { return v != 0.0f; }) || curve.pointWarpCount >= 1;
}

// The kernel's address stands for it, so ops with equal parameters but different kernels get
// different keys. Addresses can differ between runs of the program, so keys built on them must not
// be saved.
std::uint64_t kernelIdentity (const algo::BoundKernel& kernel) noexcept
{
    if (kernel.position != nullptr)
        return static_cast<std::uint64_t> (reinterpret_cast<std::uintptr_t> (kernel.position));
    if (kernel.value != nullptr)
        return static_cast<std::uint64_t> (reinterpret_cast<std::uintptr_t> (kernel.value));
    return static_cast<std::uint64_t> (reinterpret_cast<std::uintptr_t> (kernel.table));
}

// Folding ops 0 to 2 and then 2 to 5 gives the same hash as 0 to 5. That lets refreshRunCaches and
// runCachesValid extend one hash from run to run and still agree with runKey. flags packs xActive
// at bit 8 and yActive at bit 9, above the kind.
std::uint64_t foldOpsIntoHash (std::uint64_t h, const EvalOps& ops, int from, int to) noexcept
{
    for (int m = std::max (from, 0); m < std::min (to, ops.opCount); ++m)
    {
        const auto& op = ops.ops[m];
        const auto flags = static_cast<std::uint64_t> ((op.xActive | (op.yActive << 1)) << 8 | op.kind);
        h = Fnv1a::fold (h, flags);
        h = Fnv1a::fold (h, kernelIdentity (op.kernel));
        for (float v : op.p)
            h = Fnv1a::fold (h, Fnv1a::bitsOf (v));
    }
    return h;
}

// The fold starts at op 0 because a run's table depends on the ops before it too. 0 is returned
// for a run that does not exist, so a real hash of 0 becomes 1.
std::uint64_t runKey (const CurveModel& curve, const EvalOps& ops, int run) noexcept
{
    if (run < 0 || run >= ops.runCount)
        return 0;
    const std::uint64_t h = foldOpsIntoHash (curve.shapeHash(), ops, 0, runEnd (ops, run));
    return h != 0 ? h : 1;
}

void refreshRunCaches (CurveModel& curve, const EvalOps& ops, int lastRun, bool inScope, const GapEvaluator& gaps)
{
    if (lastRun < 0 || ops.runCount <= 0)
        return;
    lastRun = std::min (lastRun, ops.runCount - 1);
    inScope = inScope && curve.inBakeScope();
    auto& scope = curve.bakeScope;
    if (inScope && lastRun < maskedRuns)
    {
        // For lastRun = 2 the mask is binary 111. A 64-bit shift by 64 is undefined, so lastRun =
        // 63 gets all ones directly.
        const std::uint64_t wanted = lastRun == maskedRuns - 1 ? ~0ull : ((1ull << (lastRun + 1)) - 1);
        if ((scope.runDoneMask & wanted) == wanted)
            return;
    }

    // A preallocated curve already holds 48 records; only a curve evaluated off the audio thread
    // without preallocation grows here.
    if (curve.runCaches.capacity() < static_cast<size_t> (CurveModel::maxRunCaches))
        curve.runCaches.reserve (CurveModel::maxRunCaches);
    if (curve.runCaches.size() < static_cast<size_t> (ops.runCount))
        curve.runCaches.resize (static_cast<size_t> (ops.runCount));

    std::uint64_t h = curve.shapeHash();
    int covered = 0;
    for (int j = 0; j <= lastRun; ++j)
    {
        // Folded before the done test: a run skipped in this scope must still add its ops, or the
        // keys of the runs after it would come out wrong.
        h = foldOpsIntoHash (h, ops, covered, runEnd (ops, j));
        covered = runEnd (ops, j);
        if (inScope && j < maskedRuns)
        {
            const std::uint64_t bit = 1ull << j;
            if ((scope.runDoneMask & bit) != 0)
                continue;
            // Set before the rebuild, so a nested refresh in the same scope passes over this run.
            scope.runDoneMask |= bit;
        }
        const std::uint64_t key = h != 0 ? h : 1;
        auto& cache = curve.runCaches[(size_t) j];
        if (cache.hash == key && buffersFit (cache, ops, j))
            continue;
        rebuildRunCache (curve, ops, j, inScope, gaps);
        cache.hash = key;
    }
}

// Replaces or blends the lower half with the negated mirror of the upper half, index 0 with 2048
// up to 1023 with 1025. With weight 0.5, a value of -0.2 opposite 0.6 moves halfway to -0.6 and
// becomes -0.4. The upper half is only read, so working in place is fine. The centre is left to
// the caller.
void symmetricFold (float* table, float symmetryWeight) noexcept
{
    for (int i = 0; i < runTableCentre; ++i)
    {
        const float mirrored = -table[2 * runTableCentre - i];
        if (symmetryWeight >= 1.0f)
            table[i] = mirrored;
        else
            table[i] += symmetryWeight * (mirrored - table[i]);
    }
}

void rebuildRunCache (CurveModel& curve, const EvalOps& ops, int r, bool inScope, const GapEvaluator& gaps)
{
    if (r < 0 || r >= ops.runCount || static_cast<size_t> (r) >= curve.runCaches.size())
        return;
    const EvalOp& first = ops.ops[ops.runStart[r]];
    RunCache& cache = curve.runCaches[(size_t) r];

    if (first.kind == Step::soften)
    {
        cache.edge = makeSoftEdge (first.p[0], first.p[1]);
        cache.edgeHi = 1.0f;
        cache.edgeLo = -1.0f;
        cache.rampLoOn = cache.edge.centreRamp.amount > 0.0f;
        cache.rampHiOn = cache.edge.endRamp.amount > 0.0f;
        // The edge levels stay at 1 and -1 unless a ramp is on; then the run's input at both
        // extremes is needed to recentre them. Without a runInput callback the defaults remain.
        if ((cache.rampLoOn || cache.rampHiOn) && gaps.runInput != nullptr)
            cache.edge.recentre (gaps.runInput (curve, ops, r, 1.0f, inScope),
                                 gaps.runInput (curve, ops, r, -1.0f, inScope), cache.edgeHi, cache.edgeLo);
        return;
    }
    if (first.kind == Step::coil && ops.runReusesPrev[r])
        return;

    auto& buffer = first.kind == Step::rotate ? cache.input : cache.table;
    if (buffer.size() != static_cast<size_t> (runTablePoints))
        buffer.resize (static_cast<size_t> (runTablePoints));

    const bool symmetric = r == ops.firstTableRun && curve.symW > 0.0f;
    // At full symmetry the lower half is not sampled, because symmetricFold overwrites it without
    // reading it. At partial weight it is blended, so both halves have to be evaluated.
    const int start = r == ops.firstTableRun && curve.symW >= 1.0f ? runTableCentre : 0;
    for (int i = start; i < runTablePoints; ++i)
        buffer[(size_t) i] =
            gaps.evaluateGap != nullptr ? gaps.evaluateGap (curve, ops, r, runTableX (i), inScope) : runTableX (i);
    if (symmetric)
    {
        // The centre is its own mirror point, which symmetricFold does not touch. Scaling it here
        // brings it to 0 at full weight, the one height that equals its own negation.
        buffer[(size_t) runTableCentre] *= 1.0f - curve.symW;
        symmetricFold (buffer.data(), curve.symW);
    }

    BakeScratch* scratch = BakeScratch::forThread (curve, inScope);
    switch (first.kind)
    {
    case Step::lowPass:
        if (scratch != nullptr)
            lowPassCurve (cache.table.data(), runTablePoints, first.p, scratch->lowPass);
        break;
    case Step::tableKernel:
        if (scratch != nullptr)
        {
            // Cleared on both sides of the kernels, so that a run without squeeze does not see a
            // reference from an earlier run and this one leaves none behind.
            scratch->clearSuppliedReference();
            if (!tuckLegacyEnabled() && runHasSqueeze (ops, r))
                supplyTuckReference (curve, ops, r, *scratch);
            // The kernels work in place and in chain order, each on the result of the one before;
            // the clamp to -1..1 follows after the last, not between them.
            for (int m = ops.runStart[r]; m < runEnd (ops, r); ++m)
                applyTableKernel (curve, ops, ops.ops[m], cache.table.data(), inScope);
            scratch->clearSuppliedReference();
        }
        for (auto& v : cache.table)
            v = std::clamp (v, -1.0f, 1.0f);
        break;
    case Step::rotate:
        if (cache.table.size() != static_cast<size_t> (runTablePoints))
            cache.table.resize (static_cast<size_t> (runTablePoints));
        cache.rotateFlag =
            rotateCurve (cache.table.data(), cache.input.data(), first.p[0]) ? std::uint8_t{ 1 } : std::uint8_t{ 0 };
        break;
    default:
        break;
    }
}

// Tells whether the tables can be read as they are: it derives the same keys as refreshRunCaches
// but rebuilds nothing and ignores the scope's done mask.
bool runCachesValid (const CurveModel& curve, const EvalOps& ops) noexcept
{
    if (ops.runCount <= 0)
        return true;
    if (curve.runCaches.size() < static_cast<size_t> (ops.runCount))
        return false;
    std::uint64_t h = curve.shapeHash();
    int covered = 0;
    for (int r = 0; r < ops.runCount; ++r)
    {
        h = foldOpsIntoHash (h, ops, covered, runEnd (ops, r));
        covered = runEnd (ops, r);
        const auto& cache = curve.runCaches[(size_t) r];
        if (cache.hash != (h != 0 ? h : 1) || !buffersFit (cache, ops, r))
            return false;
    }
    return true;
}

// The table must hold runTablePoints values, also when fillBoundTable passes one in. With no
// kernel or scratch it is left unchanged.
void applyTableKernel (CurveModel& curve, const EvalOps& ops, const EvalOp& op, float* table, bool inScope) noexcept
{
    const algo::TableKernel kernel = op.kernel.table;
    BakeScratch* scratch = BakeScratch::forThread (curve, inScope);
    if (kernel == nullptr || scratch == nullptr || table == nullptr)
        return;
    if (op.corners < 0 || op.corners >= ops.stagedCount)
    {
        kernel (table, runTablePoints, op.p, *scratch);
        return;
    }

    const auto& set = ops.staged[op.corners];
    const int count = std::clamp (set.count, 1, chain::CornerSet::maxCorners);
    float* saved = scratch->blendSaved.get();
    float* result = scratch->blendResult.get();
    // A kernel overwrites its input, and each corner has to start from the same curve, so the
    // input is saved and copied back before the next corner.
    std::copy (table, table + runTablePoints, saved);
    kernel (table, runTablePoints, set.params[0], *scratch);
    if (count == 2)
    {
        std::copy (table, table + runTablePoints, result);
        std::copy (saved, saved + runTablePoints, table);
        kernel (table, runTablePoints, set.params[1], *scratch);
        // Two corners need just the second weight, the first being taken as the remainder: results
        // 0.2 and 0.6 with weight 0.25 give 0.2 + 0.4 * 0.25 = 0.3.
        for (int i = 0; i < runTablePoints; ++i)
            table[i] = result[i] + (table[i] - result[i]) * set.weights[1];
        return;
    }
    // Other counts form a weighted sum in result, with one kernel call per corner; a single corner
    // is merely scaled by its weight.
    for (int i = 0; i < runTablePoints; ++i)
        result[i] = set.weights[0] * table[i];
    for (int c = 1; c < count; ++c)
    {
        std::copy (saved, saved + runTablePoints, table);
        kernel (table, runTablePoints, set.params[c], *scratch);
        for (int i = 0; i < runTablePoints; ++i)
            result[i] += set.weights[c] * table[i];
    }
    std::copy (result, result + runTablePoints, table);
}

} // namespace shaper::model
