#pragma once

#include "curve/CornerGeometry.h"

// The node curve of a curve model: nodes at their evaluation positions joined by shaped segments,
// with rounded corners, squeeze warps of x, relaxed control heights and tilted end rounding. The
// innermost step of curve evaluation; the chain, symmetry, soft edge and clip are laid around it.
// These functions never change the model except that reading a control height while the model is
// dirty first re-solves all control heights. One thread at a time per model (the message thread
// for drawing and mapping, the baking thread inside a bake); nothing allocates.
namespace shaper::model
{
class CurveModel;

enum class SqueezeSide
{
    left,
    right
};

/** Height of the node curve at x (the curve lives on [-1, 1]; flat outside its end nodes). */
float evaluateNodes (CurveModel& curve, float x);

/** Node k gets a rounded corner: interior, a left share above 0, straight-type segments (0 or 7)
    on both sides and, under "ZEMRA_FOLD_ON_STRAIGHT", no whole fold on either side. */
bool nodeRounds (const CurveModel& curve, int k) noexcept;
/** Corner shares that count only for rounding nodes. */
float roundLeftOf (const CurveModel& curve, int k) noexcept;
float roundRightOf (const CurveModel& curve, int k) noexcept;

/** Where node k's corner starts and ends: the plain extents, or the run-stretched ones when the
    neighbouring segment carries a fold. */
float cornerStartOf (CurveModel& curve, int k);
float cornerEndOf (CurveModel& curve, int k);
/** The extents without any shape run. */
float plainCornerStart (const CurveModel& curve, int k) noexcept;
float plainCornerEnd (const CurveModel& curve, int k) noexcept;

/** The Bezier of node k's rounded corner and the amplitude of its tilt bump (0 without tilt). */
CornerBezier buildCornerBezier (CurveModel& curve, int k, float& tiltAmplitude);
/** Height of node k's rounded corner at x, before fold detail. */
float cornerValue (CurveModel& curve, int k, float x);

/** x remapped by the squeeze of the nodes around it. */
float squeezeWarp (const CurveModel& curve, float x) noexcept;
/** One node's squeeze on one side. */
float squeezeWarpAt (const CurveModel& curve, int k, SqueezeSide side, float x) noexcept;

/** Control height c(k), re-solving first when the model is dirty. */
float controlHeight (CurveModel& curve, int k);
/** Recomputes every control height and clears the dirty flag. */
void refreshControlHeights (CurveModel& curve);
/** One relaxation of the control heights with the given per-node weights (32 entries); true when
    some node relaxed (then the solved heights are written). */
bool solveControlHeights (CurveModel& curve, const float* weights);

/** Index of the segment holding x: the first node at or right of x closes it. */
int segmentContaining (const CurveModel& curve, float x) noexcept;

} // namespace shaper::model
