#pragma once

#include <cstdint>

namespace shaper::model
{
/** Read-only view of a curve's fold-shape ring, handed to the segment shape functions.
    Owned by nobody: it points into the curve's ring (or at a constant) for one evaluation.
    Used on whichever thread evaluates the curve. A view without ids reads every entry as
    the sine shape. */
struct FoldBankView
{
    const std::uint8_t* ids = nullptr;
    int size = 0;

    /** Ring length as the shape functions count it: never below one. */
    int ringLength() const noexcept { return size > 0 ? size : 1; }

    /** Shape id of ring entry k (k taken modulo the stored size); sine when the view is empty. */
    int shapeAt (int k) const noexcept;
};

/** Fold-shape ids stored in a ring. */
enum class FoldShapeId : int
{
    saw = 0,
    sine = 1,
    triangle = 2,
    square = 3,
    step = 4
};

/** True when "ZEMRA_FOLD_ON_STRAIGHT" is on: folds then shrink onto the straight line near the
    nodes instead of fading into the unfolded shape, and no split-shape runs are formed.
    Read once at program start. [any thread] */
bool foldOnStraightEnabled() noexcept;

/** S-bend and ease bend of a shape value; maps 0 to 0 and 1 to 1 for every bend. */
float bendShape (float x, float bendS, float bendE) noexcept;
double bendShape (double x, double bendS, double bendE) noexcept;

/** One fold shape (saw, sine, triangle, square, step) at t with the given whole cycle count. */
float foldShapeValue (int shapeId, float t, float cycles) noexcept;
double foldShapeValue (int shapeId, double t, double cycles) noexcept;

/** The fold ring read at ring position p: fractional positions crossfade neighbouring ring
    entries, fractional cycle counts crossfade neighbouring whole counts. */
float foldRingValue (float position, float t, float cycles, FoldBankView bank) noexcept;
double foldRingValue (double position, double t, double cycles, FoldBankView bank) noexcept;

/** Weight of the fold at t: fades to 0 at the nodes over a width set by the node smooth values
    and the node taper; the calling thread's FoldRunWindow, when active, moves the fades to the
    outer nodes of a split-shape run. */
float foldNodeWeight (float t, float shapeW0, float shapeW1, float smoothLeft, float smoothRight,
                      float nodeTaper) noexcept;
double foldNodeWeight (double t, double shapeW0, double shapeW1, double smoothLeft, double smoothRight,
                       double nodeTaper) noexcept;

/** Under "ZEMRA_FOLD_ON_STRAIGHT": the folded value pulled back to the straight line within the
    outer fifth of the segment at each end, in proportion to that node's smooth. */
float foldStraightTaper (float folded, float t, float smoothLeft, float smoothRight, float nodeTaper) noexcept;
double foldStraightTaper (double folded, double t, double smoothLeft, double smoothRight, double nodeTaper) noexcept;

/** Legacy segment types 0..7 (power, S-curve, steps, ramps, cosine, square, triangle,
    exponential); any other type is the straight line. */
float legacyShape (int type, float tension, int count, bool ascending, float t, bool atEnd) noexcept;
double legacyShape (int type, double tension, int count, bool ascending, double t, bool atEnd) noexcept;

} // namespace shaper::model
