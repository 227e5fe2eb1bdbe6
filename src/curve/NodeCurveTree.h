#pragma once

#include "curve/CurveModel.h"
#include "curve/FoldedCorners.h"
#include "curve/NodeCurveEvaluation.h"
#include "curve/SegmentAccess.h"
#include "curve/SegmentValue.h"
#include "curve/ShapeRuns.h"

// The one decision tree of the node curve, shared by the direct and the bake-scoped evaluation:
// which corner, end rounding or segment gives the height at x. The caller passes in how a corner's
// height is found (solved on the spot, or read from the scope's corner record); the tree is a
// header template so that choice inlines and the scoped path stays free of calls through pointers.
// Runs on the caller's thread; allocates nothing.
namespace shaper::model::nodeCurveTree
{

/** True when x lies at or beyond an end node or the curve has fewer than two nodes; y is then the
    curve's height there (x itself without nodes). */
inline bool outsideNodes (const CurveModel& curve, float x, float& y) noexcept
{
    using namespace segmentAccess;
    const int n = nodeCount (curve);
    if (n < 2)
        y = x;
    else if (x <= nodeX (curve, 0))
        y = nodeY (curve, 0);
    else if (x >= nodeX (curve, n - 1))
        y = nodeY (curve, n - 1);
    else
        return false;
    return true;
}

/** Height of the node curve at an x strictly between the end nodes; cornerAt (k, x) gives the height
    of node k's rounded corner at x. */
template <typename CornerAt>
float interiorValue (CurveModel& curve, float x, CornerAt&& cornerAt)
{
    if (curve.squeezeMask != 0)
        x = squeezeWarp (curve, x);

    const int i = segmentContaining (curve, x);

    // The outer corners of a split-shape run reach across the run's inner nodes into segment i.
    if (curve.segmentFoldActive (i))
    {
        int first = i;
        int last = i;
        if (shapeRunLookup (curve, i, first, last) > 0.0f)
        {
            if (first > 0 && first < i && nodeRounds (curve, first) && cornerEndOf (curve, first) >= x)
                return foldCorner (curve, cornerAt (first, x), first, i, x);
            if (i < last && nodeRounds (curve, last + 1) && cornerStartOf (curve, last + 1) <= x)
                return foldCorner (curve, cornerAt (last + 1, x), last + 1, i, x);
        }
    }

    // Where two corners touch, the touching point belongs to the right node's corner.
    if (nodeRounds (curve, i + 1) && cornerStartOf (curve, i + 1) <= x)
        return foldCorner (curve, cornerAt (i + 1, x), i + 1, i, x);
    if (nodeRounds (curve, i) && cornerEndOf (curve, i) >= x)
        return foldCorner (curve, cornerAt (i, x), i, i, x);

    if (curve.edgeSegmentOffCentre (i))
    {
        float rounded = 0.0f;
        if (endRounding (curve, i, x, rounded))
            return rounded;
    }
    return segmentValue (curve, i, x, SegmentMode::full);
}

} // namespace shaper::model::nodeCurveTree
