#pragma once

#include "curve/SegmentValue.h"

// Segment values in the three situations the plain value hands on: a segment crossfading from its
// previous discrete recipe, a segment whose fold shows only part of its shape window (evaluated
// under its split-shape run's fold window), and the unfolded base of such a segment. Same threads
// and rules as the segment value.
namespace shaper::model
{
/** Value of a blending segment: the previous recipe's value mixed in by blend. */
float segmentValueBlended (CurveModel& curve, int s, float x, SegmentMode mode, float blend);

/** Value of a segment with a windowed fold, with its run's fold window installed. */
float segmentValueWindowed (CurveModel& curve, int s, float x, SegmentMode mode);

/** Unfolded value of a windowed segment at t; inside a weighted run blended toward the run's
    shape between the run's outer control heights. */
float windowBaseValue (CurveModel& curve, const SegmentRecipe& r, int s, float t, float y0, float y1,
                       FoldBankView bank);

/** Mode-0 value of segment s without the windowed-fold path (used where no split-shape run can
    apply, as in the scoped fast path). */
float segmentValueFull (CurveModel& curve, int s, float x);

} // namespace shaper::model
