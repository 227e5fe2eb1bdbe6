#pragma once

#include "curve/SegmentRecipe.h"
#include "curve/SegmentShape.h"

// The shape function s(t) of one segment recipe: legacy types, bends, the fold with its fades,
// the shape window and reversal, in single precision and in a double-precision twin (used only by
// the overshoot fit). Pure: reads the recipe, its arguments, the fold-bank view and the calling
// thread's FoldRunWindow; allocates nothing, so bakes call it on the audio thread.
namespace shaper::model
{
/** s(t) of the recipe. smoothLeft and smoothRight size the fold fades at the two nodes; of y0 and
    y1 only the order counts (descending when y0 > y1); atEnd marks t as the segment's end for the
    types that jump there (ramps, square). */
float evaluateRecipe (const SegmentRecipe& recipe, float smoothLeft, float smoothRight, float y0, float y1, float t,
                      bool atEnd, FoldBankView bank) noexcept;

/** evaluateRecipe computed in double precision. */
double evaluateRecipePrecise (const SegmentRecipe& recipe, float smoothLeft, float smoothRight, float y0, float y1,
                              double t, bool atEnd, FoldBankView bank) noexcept;

/** The shape seen through the recipe's window (shapeW0, shapeW1), renormalised to run 0..1; a
    window over a flat stretch gives the straight segment t. */
float evaluateRecipeWindowed (const SegmentRecipe& recipe, float smoothLeft, float smoothRight, float y0, float y1,
                              float t, FoldBankView bank) noexcept;

/** Whether the fold's widest possible values stay within +-0.9999 between y0 and y1. */
bool foldStaysInside (const SegmentRecipe& recipe, float y0, float y1, bool bendAllowed) noexcept;

} // namespace shaper::model
