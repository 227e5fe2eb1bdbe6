#include "curve/CurveModel.h"

#include "chain/CurveTable.h"
#include "chain/Fnv1a.h"
#include "curve/BakeScope.h"
#include "curve/BakeScratch.h"
#include "curve/ChainLowering.h"
#include "curve/ShapingPrimitives.h"
#include "curve/SoftEdge.h"

#include <algorithm>
#include <cmath>
#include <memory>

// The bake of a curve into its lookup table, the post pass, the stored base table and the frames.

namespace shaper::model
{

namespace
{
    constexpr int coarseLast = CurveTable::coarseLastPoint;     // 2048
    constexpr int coarseCentre = CurveTable::coarseCentrePoint; // x = 0
    constexpr int fineLast = CurveTable::fineLastPoint;         // 2052
    constexpr int fineCentre = CurveTable::fineCentrePoint;     // x = 0
    constexpr int fineOffset = CurveTable::coarsePointCount;    // fine point 0 in the combined run
    constexpr int fineCentreInRun = fineOffset + fineCentre;    // 3075
    constexpr float fineRange = CurveTable::fineRangeLimit;     // 2^-7

    inline float clampUnit (float v) noexcept
    {
        return v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v);
    }

    /** A value fit to be played: clamped, and 0 in place of a NaN. */
    inline float playable (float v) noexcept
    {
        return std::isnan (v) ? 0.0f : clampUnit (v);
    }

    /** The guard entries that join the two sections: fine points 2 and 2050 are coarse 1016 and 1032. */
    void copyGuards (CurveTable& table) noexcept
    {
        table.fine[CurveTable::finePointAtFineStart] = table.coarse[CurveTable::coarsePointAtFineStart];
        table.fine[CurveTable::finePointAtFineEnd] = table.coarse[CurveTable::coarsePointAtFineEnd];
    }

    void symmetricFold (float* v, int n, float weight) noexcept
    {
        if (weight <= 0.0f)
            return;
        for (int k = 0; k < n / 2; ++k)
            v[k] = weight >= 1.0f ? -v[n - k] : v[k] + weight * (-v[n - k] - v[k]);
    }

    bool namesRecord (const std::vector<CurveFrame>& frames, int n) noexcept
    {
        return n >= 0 && size_t (n) < frames.size();
    }

    constexpr std::uint64_t baseLayerKeySalt = 0xba5e1a7e;
    static_assert (BakeScratch::baseLayerPointCount == CurveTable::totalPointCount);

    // What the base layer of a curve reads, as the scratch's curve-below records key it: the
    // shape hash and the curve itself.
    std::uint64_t baseLayerKey (const CurveModel& curve) noexcept
    {
        std::uint64_t h = Fnv1a::fold (curve.shapeHash(), baseLayerKeySalt);
        h = Fnv1a::fold (h, static_cast<std::uint64_t> (reinterpret_cast<std::uintptr_t> (&curve)));
        return h != 0 ? h : 1;
    }

    /** The chain's first value op, when it is the quantiser, quantises the base layer itself: the
        fill takes each of its two sides from the scratch when a bake of the same base layer with
        that level count wrote it, and writes the sides it did not find. */
    class QuantizedSides
    {
    public:
        QuantizedSides (BakeScratch& scratch, const CurveModel& curve, std::uint64_t key, bool fresh,
                        const EvalOps& ops) noexcept
        {
            const int first = ops.gapYStart[0];
            if (first >= ops.gapYStart[1])
                return;
            const EvalOp& op = ops.ops[ops.yList[first]];
            if (op.kind != chain::Step::quantize)
                return;
            plan = planQuantizeRun (op.p[0], op.p[1], op.p[2]);
            if (!plan.bySides)
                return;
            auto* records = scratch.quantizedSides;
            const auto find = [&] (float levels) -> BakeScratch::QuantizedSide*
            {
                for (int k = 0; k < 2; ++k)
                    if (!fresh && records[k].curve == &curve && records[k].key == key && records[k].levels == levels)
                        return &records[k];
                return nullptr;
            };
            // Each side the fill writes is claimed from the record the other side does not use.
            const auto claim = [&] (float levels, const BakeScratch::QuantizedSide* keep)
            {
                auto* record = &records[0] == keep ? &records[1] : &records[0];
                record->curve = nullptr; // until the fill has written every point
                record->key = key;
                record->levels = levels;
                return record;
            };
            const bool sameLevels = plan.blended && plan.levelsB == plan.levelsA;
            sideA = find (plan.levelsA);
            sideB = plan.blended && !sameLevels ? find (plan.levelsB) : nullptr;
            writeA = sideA == nullptr;
            if (writeA)
                sideA = claim (plan.levelsA, sideB);
            if (sameLevels)
                sideB = sideA;
            else if (plan.blended && sideB == nullptr)
            {
                sideB = claim (plan.levelsB, sideA);
                writeB = true;
            }
            owner = &curve;
            active = true;
        }

        /** Quantises count base values of the points from point on in place, as the quantiser
            would, when it is active; else leaves them. */
        void apply (int point, float* values, int count) noexcept
        {
            if (!active)
                return;
            float* a = sideA->values.get() + point;
            if (writeA)
                quantizeSideRun (values, a, count, plan.levelsA);
            if (!plan.blended)
            {
                std::copy (a, a + count, values);
                return;
            }
            float* b = sideB->values.get() + point;
            if (writeB)
                quantizeSideRun (values, b, count, plan.levelsB);
            blendQuantizedSides (a, b, values, count, plan.blend);
        }

        /** The quantiser is the first value op and goes by the kept sides. */
        bool isActive() const noexcept { return active; }

        /** Marks the sides written as whole, once every point of the fill is. */
        void finish() noexcept
        {
            if (!active)
                return;
            sideA->curve = owner;
            if (sideB != nullptr)
                sideB->curve = owner;
        }

    private:
        QuantizeRunPlan plan;
        BakeScratch::QuantizedSide* sideA = nullptr;
        BakeScratch::QuantizedSide* sideB = nullptr;
        const CurveModel* owner = nullptr;
        bool writeA = false;
        bool writeB = false;
        bool active = false;
    };

    std::unique_ptr<CurveModel> snapshotOf (const CurveModel& curve)
    {
        auto snapshot = std::make_unique<CurveModel> (curve);
        snapshot->frames.clear();
        snapshot->framesRevision = 0;
        return snapshot;
    }
} // namespace

//==================================================================================================
// Bake

void CurveModel::bake (CurveTable& table, BakeScratch* scratch)
{
    table.setFlagWord (CurveTable::flagNothingValid);

    if (tableSourceKind() != tableSourceEvaluate)
    {
        fillNeutralTable (table, scratch);
        copyGuards (table);
        table.setFlagWord (CurveTable::flagFineValid);
        return;
    }

    BakeScope scope (*this, scratch);
    // A scope held by another thread leaves this one without the caches: it lowers its own ops.
    const bool inScope = inBakeScope();
    DeferredEvalOps local;
    const EvalOps& ops = scopeOrLocalOps (inScope, local);
    fillTable (ops, table);
    copyGuards (table);
    table.setFlagWord (CurveTable::flagFineValid);

    // The analysis re-evaluates the exact transfer near a jump, soft edge included.
    SoftEdge edge;
    const SoftEdge* edgeUsed = nullptr;
    if (ops.softEdgePresent)
    {
        edge = makeSoftEdge (ops.softEdgeParams[0], ops.softEdgeParams[1]);
        if (edge.isActive())
        {
            edge.recentre (evaluateSymmetric (ops, 1.0f, inScope), evaluateSymmetric (ops, -1.0f, inScope),
                           edge.highLevel, edge.lowLevel);
            edgeUsed = &edge;
        }
    }
    const auto exact = [this, &ops, edgeUsed, inScope] (float x)
    { return evaluateTransfer (ops, x, inScope, edgeUsed); };
    // Without a soft edge or a quadrant clip, a transfer that is gap 0's y-ops on the base layer
    // read at x is asked for without the layers that hand the value on unchanged.
    const bool direct = edgeUsed == nullptr && transferReadsBaseLayerAtX (ops);
    struct DirectExact
    {
        CurveModel& curve;
        const EvalOps& ops;
        bool inScope;

        float operator() (float x) const { return curve.evaluateTransferFromBaseLayer (ops, x, inScope); }
        void many (const float* xs, float* values, int count) const
        {
            curve.evaluateTransfersFromBaseLayer (ops, xs, values, count, inScope);
        }
    };
    const DirectExact directExact{ *this, ops, inScope };

    // The bisections of the analysis meet mostly the same inputs again when only the chain moved
    // since the last bake: a base layer that reads nothing but the nodes keeps its values there.
    BakeScratch* memoScratch = inScope ? bakeScope.scopeScratch : nullptr;
    if (memoScratch != nullptr && baseTable.empty() && ops.boundCount == 0)
    {
        memoScratch->baseMemo.claim (this, baseLayerKey (*this));
        bakeScope.baseMemo = &memoScratch->baseMemo;
    }
    CurveTable::findEdges (
        table, direct ? CurveTable::EdgeEvaluator::ofMany (directExact) : CurveTable::EdgeEvaluator::of (exact),
        edge.centreRamp.length, edge.endRamp.length);
    bakeScope.baseMemo = nullptr;
}

void CurveModel::fillTable (const EvalOps& ops, CurveTable& table)
{
    const bool inScope = inBakeScope();
    refreshPipelineRuns (ops, ops.runCount - 1, inScope);

    // With full point symmetry the post pass writes the negative half from the positive one.
    const bool halfOnly = symW >= 1.0f;
    BakeScratch* scratch = inScope ? bakeScope.scopeScratch : nullptr;
    if (scratch != nullptr && baseTable.empty() && shapeReadsBaseLayerAtX (ops))
    {
        // The node curve at every point comes from the scratch when the last whole bake with it
        // was of this curve with the same nodes (the symmetry, and so the half, is in the key);
        // only the chain's y-ops run again. A stored base table is left out: its values are
        // written in place, with no revision to key them by.
        auto& base = scratch->baseLayer;
        const std::uint64_t key = baseLayerKey (*this);
        const bool fresh = base.curve != this || base.key != key;
        base.curve = nullptr; // until every point is written
        float* values = base.values.get();
        QuantizedSides sides (*scratch, *this, key, fresh, ops);
        const int firstYOp = ops.gapYStart[0] + (sides.isActive() ? 1 : 0);
        // The inputs are needed for the base layer's evaluation and for the y-ops that read them.
        const bool readsX = fresh || firstYOp < ops.gapYStart[1];
        // The y-ops run over chunks of points, each op across the chunk in turn.
        constexpr int chunkPoints = 256;
        float xs[chunkPoints];
        float shaped[chunkPoints];
        const auto shapeSection = [&] (float* out, int first, int last, int pointOffset)
        {
            for (int start = first; start <= last; start += chunkPoints)
            {
                const int n = std::min (chunkPoints, last - start + 1);
                const int point = pointOffset + start;
                if (readsX)
                    for (int k = 0; k < n; ++k)
                        xs[k] = CurveTable::pointInput (point + k);
                if (fresh)
                    for (int k = 0; k < n; ++k)
                        values[point + k] = evaluateBaseLayer (ops, xs[k], inScope);
                std::copy (values + point, values + point + n, shaped);
                sides.apply (point, shaped, n);
                shapedRunFrom (ops, firstYOp, xs, shaped, n);
                for (int k = 0; k < n; ++k)
                    out[start + k] = playable (shaped[k]);
            }
        };
        shapeSection (table.coarse, halfOnly ? coarseCentre : 0, coarseLast, 0);
        shapeSection (table.fine, halfOnly ? fineCentre : 0, fineLast, fineOffset);
        base.key = key;
        base.curve = this;
        sides.finish();
    }
    else
    {
        for (int i = halfOnly ? coarseCentre : 0; i <= coarseLast; ++i)
            table.coarse[i] = playable (evaluateShaped (ops, CurveTable::pointInput (i), inScope));
        for (int j = halfOnly ? fineCentre : 0; j <= fineLast; ++j)
            table.fine[j] = playable (evaluateShaped (ops, CurveTable::pointInput (fineOffset + j), inScope));
    }

    const SoftEdge edge =
        ops.softEdgePresent ? makeSoftEdge (ops.softEdgeParams[0], ops.softEdgeParams[1]) : SoftEdge{};
    finishTable (table, edge, ops.firstTableRun >= 0);
    table.identity = false;
}

void CurveModel::finishTable (CurveTable& table, const SoftEdge& edge, bool tableRun) const noexcept
{
    const bool soft = edge.isActive();
    if (soft)
    {
        if (!tableRun || symW >= 1.0f)
            applySymmetryToTable (table);
        applySoftEdgeToTable (table, edge);
    }

    applyQuadrantClipToTable (table);

    if (tableRun || soft)
    {
        if (symW >= 1.0f)
            applySymmetryToTable (table);
    }
    else
    {
        applySymmetryToTable (table);
    }
}

void CurveModel::applySymmetryToTable (CurveTable& table) const noexcept
{
    table.coarse[coarseCentre] *= 1.0f - symW;
    table.fine[fineCentre] *= 1.0f - symW;
    symmetricFold (table.coarse, coarseLast, symW);
    symmetricFold (table.fine, fineLast, symW);
}

void CurveModel::applyQuadrantClipToTable (CurveTable& table) const noexcept
{
    if (!(qcColl > 0.0f))
        return;
    const float keep = 1.0f - qcColl;
    for (int i = 0; i < CurveTable::totalPointCount; ++i)
    {
        const float x = CurveTable::pointInput (i);
        float& v = table.point (i);
        if ((x < 0.0f && v > 0.0f) || (x >= 0.0f && v < 0.0f))
            v *= keep;
    }
}

void CurveModel::applySoftEdgeToTable (CurveTable& table, const SoftEdge& edge) const noexcept
{
    float hiLevel = 0.0f, loLevel = 0.0f;
    edge.recentre (table.coarse[coarseLast], table.coarse[0], hiLevel, loLevel);
    const double hi = hiLevel, lo = loLevel;
    const double centre = (hi + lo) * 0.5;
    const double halfSpan = (hi - lo) * 0.5;

    for (int i = 0; i < CurveTable::totalPointCount; ++i)
    {
        const float x = CurveTable::pointInput (i);
        const double u = edge.weightAt (std::min (std::abs (double (x)), 1.0));
        if (!(u > 0.0))
            continue;
        const double target = halfSpan * double (clampUnit (x)) + centre;
        float& v = table.point (i);
        v = u >= 1.0 ? float (target) : float (double (v) + (target - double (v)) * u);
    }
}

void CurveModel::fillNeutralTable (CurveTable& table, BakeScratch* /*scratch*/)
{
    if (baseTable.size() != size_t (baseTableSize))
    {
        CurveTable::makeIdentity (table);
        return;
    }

    for (int i = 0; i < baseTableSize; ++i)
        table.point (i) = playable (baseTable[(size_t) i]);

    SoftEdge edge;
    if (chain != nullptr && softEdgeSlot != noSlot && int (softEdgeSlot) < opSlotCount)
        edge = makeSoftEdge (opSlots[softEdgeSlot].values[0], opSlots[softEdgeSlot].values[1]);
    finishTable (table, edge, false);
    table.identity = false;
}

void CurveModel::bakeWithBase (const float* values, CurveTable& table, BakeScratch* scratch)
{
    std::swap (baseTable, spareBaseTable);
    baseTable.resize (size_t (baseTableSize));
    for (int i = 0; i < baseTableSize; ++i)
        baseTable[(size_t) i] = values != nullptr ? values[i] : CurveTable::pointInput (i);
    ++baseRevision;
    dirty = true;

    bake (table, scratch);

    std::swap (baseTable, spareBaseTable);
    ++baseRevision;
    dirty = true;
}

float CurveModel::baseAt (float x) const noexcept
{
    if (baseTable.size() != size_t (baseTableSize))
        return x;

    const auto read = [this] (int j, float f)
    {
        const float a = baseTable[(size_t) j];
        return f == 0.0f ? a : a + (baseTable[(size_t) j + 1] - a) * f;
    };

    if (std::abs (x) < fineRange)
    {
        const float p = x * CurveTable::finePointsPerUnit;
        const float a = std::floor (p);
        return read (fineCentreInRun + int (a), p - a);
    }

    // A NaN input reads the first entry rather than an undefined index.
    const float p =
        std::isnan (x) ? 0.0f : std::clamp ((x + 1.0f) * 0.5f * float (coarseLast), 0.0f, float (coarseLast));
    const int j = std::min (int (p), coarseLast - 1);
    return read (j, p - float (j));
}

bool CurveModel::isIdentityLine() const noexcept
{
    const size_t n = nodes.size();
    if (n != 2 && n != 3)
        return false;
    if (n == 3)
    {
        const auto& middle = nodes[1];
        if (middle.x != 0.0f || middle.y != 0.0f || middle.tension != 0.0f || middle.type != 0)
            return false;
    }
    for (const auto& node : nodes)
    {
        if (std::abs (node.bendS) > SegmentRecipe::shapedBendThreshold ||
            std::abs (node.bendEL) > SegmentRecipe::shapedBendThreshold || node.foldCount > 0.0f || node.shapeRev != 0)
            return false;
        // A tilted node or a squeezed one bends the straight line.
        if (node.tilt != 0.5f || node.squeeze != 0.5f)
            return false;
    }
    const auto& first = nodes.front();
    const auto& last = nodes.back();
    return first.x == -1.0f && first.y == -1.0f && first.tension == 0.0f && first.type == 0 && last.x == 1.0f &&
           last.y == 1.0f;
}

void copyTableFloats (std::vector<float>& destination, const CurveTable& source)
{
    const CurveTable* from = &source;
    std::unique_ptr<CurveTable> completed;
    if ((source.fineValid & CurveTable::flagFineValid) == 0)
    {
        completed = std::make_unique<CurveTable> (source);
        CurveTable::refillFine (*completed);
        from = completed.get();
    }
    destination.resize (size_t (CurveTable::totalPointCount));
    std::copy (std::begin (from->coarse), std::end (from->coarse), destination.begin());
    std::copy (std::begin (from->fine), std::end (from->fine), destination.begin() + CurveTable::coarsePointCount);
}

//==================================================================================================
// Frames

CurveFrame* CurveModel::frameAt (int n)
{
    if (n < 0 || n >= maxFrames)
        return nullptr;
    while (frames.size() <= size_t (n))
        frames.emplace_back();
    return &frames[(size_t) n];
}

bool CurveModel::storeFrame (int n, const CurveTable& source)
{
    auto* frame = frameAt (n);
    if (frame == nullptr)
        return false;
    frame->curve.reset();
    copyTableFloats (frame->table, source);
    frame->set = true;
    frame->baked = true;
    ++framesRevision;
    return true;
}

bool CurveModel::setFrame (int n, const CurveModel& curve, const CurveTable& source)
{
    if (n < 0 || n >= maxFrames)
        return false;
    auto snapshot = snapshotOf (curve); // before frameAt: the curve may be one of this list's snapshots
    auto* frame = frameAt (n);
    frame->curve = std::move (snapshot);
    copyTableFloats (frame->table, source);
    frame->set = true;
    frame->baked = true;
    ++framesRevision;
    return true;
}

bool CurveModel::appendFrame (const CurveModel& curve, const CurveTable& source)
{
    if (frames.size() >= size_t (maxFrames))
        return false;
    CurveFrame frame;
    frame.set = true;
    frame.curve = snapshotOf (curve);
    copyTableFloats (frame.table, source);
    frame.baked = true;
    frames.push_back (std::move (frame));
    ++framesRevision;
    return true;
}

bool CurveModel::copyFrame (int from, int to)
{
    if (!hasFrame (from) || to < 0 || to >= maxFrames)
        return false;
    if (from == to)
        return true;
    CurveFrame copy (frames[(size_t) from]);
    *frameAt (to) = std::move (copy);
    ++framesRevision;
    return true;
}

bool CurveModel::swapFrames (int from, int to)
{
    if (!hasFrame (from) || to < 0 || to >= maxFrames)
        return false;
    if (from == to)
        return true;
    frameAt (to);
    std::swap (frames[(size_t) from], frames[(size_t) to]);
    trimFrames();
    ++framesRevision;
    return true;
}

void CurveModel::clearFrame (int n)
{
    if (!namesRecord (frames, n))
        return;
    frames[(size_t) n] = CurveFrame();
    trimFrames();
    ++framesRevision;
}

void CurveModel::eraseFrame (int n)
{
    if (!namesRecord (frames, n))
        return;
    frames.erase (frames.begin() + n);
    ++framesRevision;
}

void CurveModel::trimFrames()
{
    while (!frames.empty() && !frames.back().set)
        frames.pop_back();
}

const float* CurveModel::frameTable (int n)
{
    if (!hasFrame (n))
        return nullptr;
    auto& frame = frames[(size_t) n];
    if (!frame.baked)
    {
        auto temporary = std::make_unique<CurveTable>();
        CurveTable::makeBlank (*temporary);
        if (frame.curve != nullptr)
            frame.curve->bake (*temporary, nullptr);
        else
            CurveTable::makeIdentity (*temporary);
        copyTableFloats (frame.table, *temporary);
        frame.baked = true;
    }
    return frame.table.empty() ? nullptr : frame.table.data();
}

const CurveModel* CurveModel::frameCurve (int n) const noexcept
{
    return hasFrame (n) ? frames[(size_t) n].curve.get() : nullptr;
}

bool CurveModel::hasFrames() const noexcept
{
    return std::any_of (frames.begin(), frames.end(), [] (const CurveFrame& f) { return f.set; });
}

int CurveModel::frameCount() const noexcept
{
    return int (std::count_if (frames.begin(), frames.end(), [] (const CurveFrame& f) { return f.set; }));
}

bool CurveModel::hasFrame (int n) const noexcept
{
    return namesRecord (frames, n) && frames[(size_t) n].set;
}

} // namespace shaper::model
