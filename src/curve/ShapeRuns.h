#pragma once

#include "curve/FoldRunWindow.h"

// Split-shape runs (chains of segments whose windows tile one shape, as node insertion leaves
// them), segment slopes and the end rounding of tilted end nodes. Same threads and rules as the
// node-curve evaluation; the only shared state touched is the calling thread's fold run window.
namespace shaper::model
{
class CurveModel;

/** Grows the run of segment i in both directions; false (first = last = i) when it has no
    neighbour, and always under "ZEMRA_FOLD_ON_STRAIGHT". */
bool findShapeRun (const CurveModel& curve, int i, int& first, int& last);

/** How fully a run counts (0..1): its interior nodes must sit on the run's shape, computed with
    the given node heights, and keep 5 % of the run width apart. */
float shapeRunWeight (const CurveModel& curve, int first, int last, const float* heights);

/** The run of segment i with its weight; first = last = i and 0 when there is none. */
float shapeRunLookup (CurveModel& curve, int i, int& first, int& last);

/** The fold run window segment i evaluates under (inactive unless it has a windowed fold in a
    run of positive weight). */
FoldRunWindow shapeRunWindow (CurveModel& curve, int i);

/** Numeric slope of segment i's unfolded base at x. */
float segmentSlope (CurveModel& curve, int i, float x);

/** Slope at the last node, turned by its tilt; 1 for fewer than two nodes. */
float endSlope (CurveModel& curve);

/** End rounding of a tilted first or last node: true with y set when x lies in its region. */
bool endRounding (CurveModel& curve, int i, float x, float& y);

} // namespace shaper::model
