#pragma once

#include "curve/SegmentRecipe.h"
#include "curve/SegmentShape.h"

// Rounded corners next to folded segments: corner extents stretched over a split-shape run,
// positions inside a run's shared window, run slopes, the fold detail laid over a corner with its
// soft limit, and the single-precision full-window shape that detail uses. This is the direct
// form that recomputes everything per call; same threads and rules as the node-curve evaluation.
namespace shaper::model
{
class CurveModel;

/** Where node k's corner starts / ends when the segment before / after it carries a fold. */
float cornerStart (CurveModel& curve, int k);
float cornerEnd (CurveModel& curve, int k);

/** Position of x in the run window of segments first..last, 0 to 1. */
float runWindowAt (const CurveModel& curve, int first, int last, float x) noexcept;
/** x at run window position u. */
float runXAtWindow (const CurveModel& curve, int first, int last, float u) noexcept;

/** The segment of s's run that holds x, searched from s in one direction. */
int runSegmentToward (CurveModel& curve, int s, bool toRight, float x);
/** The segment of s's run that holds x, searched from the run's first segment. */
int runSegmentAt (CurveModel& curve, int s, float x);
/** Slope of s's run at x, or the fallback when s has no run. */
float runSlope (CurveModel& curve, int s, float x, float fallback);

/** Corner height y of node k with the fold detail of segment s (which holds x) laid over it. */
float foldCorner (CurveModel& curve, float y, int k, int s, float x);
/** foldCorner with the bake scope's fold-corner cache: a plain folded segment's offset is prepared
    once per scope. Same value as foldCorner. */
float foldCornerCached (CurveModel& curve, float y, int k, int s, float x);
/** Fills the bake scratch's shape-run cache for the scope and marks it valid; true when some run
    has a weight above 0. Outside a scope, or without a scratch, it only answers. */
bool buildShapeRunCache (CurveModel& curve);
/** The plain fold offset of segment s's current state, mixing previous and current recipe while it
    blends; false when an offset does not apply. */
bool foldOffsetBlended (CurveModel& curve, int s, float x, float& offset);
/** The plain fold offset of recipe r on segment s at x; false when it does not apply. */
bool foldOffset (CurveModel& curve, const SegmentRecipe& r, int s, float x, float& offset);
/** y + offset, soft-limited so that a folded corner approaches the rails smoothly. */
float limitFoldedCorner (CurveModel& curve, float y, float offset, int s, float x);
/** Full-window value of recipe r at t between y0 and y1 (fold counts 0 or at least 1). */
float fullWindowShape (const CurveModel& curve, const SegmentRecipe& r, int s, float x, float t, float x1, float y0,
                       float y1, FoldBankView bank);

} // namespace shaper::model
