#pragma once

#include "chain/algo/KernelScratch.h"
#include "curve/BaseLayerMemo.h"
#include "curve/CurveKernels.h"
#include "curve/GaussianSmoothing.h"
#include "curve/SegmentValue.h"
#include "engine/ThreadIdentity.h"

#include <cstdint>
#include <memory>

namespace shaper::model
{

class CurveModel;

/**
    The fixed-size workspace of curve evaluation and baking: the table kernels' work buffers (its
    base), the low-pass workspace, the segment-bound tables and curve-below samples, the buffers
    that blend corner sets, and the shape-run and fold-corner caches of a bake scope. Every buffer
    exists at full size from construction, so nothing here allocates afterwards. One per thread
    that evaluates curves (created on first use, released when the thread ends) plus one owned by
    each processor; each is used by one thread at a time.
*/
class BakeScratch : public algo::KernelScratch
{
public:
    static constexpr int tableSize = 2049;
    static constexpr int boundTableCount = 4;
    static constexpr int belowCurveCount = 32;
    static constexpr int blendBufferSize = 4097;
    static constexpr int cachedSegments = 32;
    static constexpr int baseLayerPointCount = 4102; // coarse and fine points of a table

    /** One segment-bound op's table, keyed by what built it. */
    struct BoundTable
    {
        std::uint64_t key = 0;
        /** Serial of the bake scope that last confirmed the key (another scope sharing this
            scratch may have refilled the record since). */
        std::uint64_t confirmedInScope = 0;
        std::unique_ptr<float[]> table;
        std::unique_ptr<float[]> input;
        std::uint8_t rotateFlag = 0;
    };

    /** The curve below one segment-bound op, sampled at 2049 points of the op's span. */
    struct BelowCurve
    {
        std::uint64_t key = 0;
        std::uint64_t confirmedInScope = 0;
        std::unique_ptr<float[]> values;
    };

    /** The split-shape run of every segment, built once per bake scope. */
    struct ShapeRunCache
    {
        /** Serial of the bake scope the runs were found for. */
        std::uint64_t scopeSerial = 0;
        float weight[cachedSegments]{};
        std::int8_t first[cachedSegments]{};
        std::int8_t last[cachedSegments]{};
    };

    /** The prepared fold offset of a plain folded segment (chord base, whole window). */
    struct FoldCornerRecord
    {
        float x0 = 0.0f, width = 0.0f, c0 = 0.0f, c1 = 0.0f;
        float leftSmooth = 0.0f, rightSmooth = 0.0f;
        float foldShape = 0.0f, foldSpan = 0.0f, foldCount = 0.0f, foldHeight = 1.0f, foldTaper = 0.0f;
        float foldNodeTaper = 0.5f;
        float bendS = 0.0f, bendSignedEL = 0.0f;
    };

    /** Gap 0's base layer of one curve (one without a stored base table) at all 4102 table
        points, keyed by what it reads; filled by a whole bake. A later bake of the same curve
        whose base layer has not moved (only a chain control moved, say) reads it instead of
        evaluating the nodes again. */
    struct BaseLayerPoints
    {
        std::uint64_t key = 0;
        const CurveModel* curve = nullptr;
        std::unique_ptr<float[]> values;
    };

    /** The base layer's points quantised to one level count, for a chain whose first value op
        is the quantiser (the op a stepped lane moves): keyed as the base layer points are, and
        by the count. A lane between two settings blends two counts, so a scratch keeps two
        sides, and a bake that moved only the blend between them quantises nothing again. */
    struct QuantizedSide
    {
        std::uint64_t key = 0;
        const CurveModel* curve = nullptr;
        float levels = 0.0f;
        std::unique_ptr<float[]> values;
    };

    struct FoldCornerCache
    {
        std::uint64_t scopeSerial = 0;
        std::uint32_t seen = 0;
        std::uint32_t fast = 0;
        FoldCornerRecord records[cachedSegments]{};
    };

    /** Allocates the whole workspace. */
    BakeScratch();
    ~BakeScratch();

    BakeScratch (const BakeScratch&) = delete;
    BakeScratch& operator= (const BakeScratch&) = delete;

    /** [any thread] The workspace an evaluation of the curve uses: the bake scope's when asked for
        and present, else the curve's attached one, else the calling thread's own. A thread marked
        realtime never creates its own: there the call is a programming error (asserted in debug
        builds) and returns null, and the evaluation goes on without the cached parts. */
    static BakeScratch* forThread (const CurveModel& curve, bool preferScope) noexcept;

    /** [any thread] The calling thread's own scratch when it already exists, else null. */
    static BakeScratch* existingForThisThread() noexcept;

    /** [any thread] Marks (or unmarks) the calling thread as one that must never allocate, such as
        the audio thread: forThread then refuses to create a scratch for it. */
    static void setThreadRealtime (bool realtime) noexcept;
    static bool isThreadRealtime() noexcept;

    LowPassWork lowPass;
    GaussianKernelCache gaussian;
    RotationHint rotationHint;

    BoundTable boundTables[boundTableCount];
    BelowCurve belowCurves[belowCurveCount];

    std::unique_ptr<float[]> blendSaved;
    std::unique_ptr<float[]> blendResult;

    ShapeRunCache shapeRuns;
    FoldCornerCache foldCorners;
    BaseLayerPoints baseLayer;
    QuantizedSide quantizedSides[2];
    BaseLayerMemo baseMemo;

    /** The overshoot-fit memo of the segment values evaluated with this workspace. */
    SegmentFitEntry fitTable[segmentFitTableSize]{};
};

/** [any thread] Whether the stored id is the calling thread's. */
bool isOwnerThread (ThreadIdentity stored) noexcept;

} // namespace shaper::model
