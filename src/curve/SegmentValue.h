#pragma once

#include "curve/SegmentRecipe.h"
#include "curve/SegmentShape.h"

#include <cstdint>

// The value of one segment of a curve model at an input x: the effective recipe's shape mapped
// onto the line between the node control heights, the evaluation modes that corners and fold
// detail need, and the overshoot fit that keeps folded or windowed segments inside [-1, 1]. Runs
// on whichever thread evaluates the curve (the audio thread inside bakes); allocates nothing.
namespace shaper::model
{
class CurveModel;

enum class SegmentMode : int
{
    full = 0,     // the whole segment
    base = 1,     // its base without the fold (corners, slopes, fold detail)
    wholeFold = 2 // as full, but a fading-in fold counts as fully on
};

/** What a fit learnt about a segment's window, handed to the value computation. */
struct SegmentFitDetail
{
    bool sampleFlag = false;    // some sample needed the discontinuity guard
    double preciseOffset = 0.0; // s(W0), double precision
    double preciseScale = 0.0;  // s(W1) - s(W0), double precision
    double toleranceBlend = 0.0;
    double valueOffset = 0.0; // s(W0), single precision
    double valueScale = 0.0;  // s(W1) - s(W0), single precision
};

/** One memoised overshoot fit, keyed by everything the fit depends on (0 = empty). */
struct SegmentFitEntry
{
    std::uint64_t key = 0;
    double fit = 1.0;
    SegmentFitDetail detail;
};

/** Six fit modes for each of the first 32 segments. */
constexpr int segmentFitTableSize = 192;

/** Fit modes above the evaluation modes mark a blending segment's previous recipe. */
constexpr int previousRecipeFitModeOffset = 3;

/** The recipe segment i evaluates: glided bend and fold fields, mirrored shaping while
    morphing, smooth pushed toward 1 by bypass (and the warped smooth under point warps). */
SegmentRecipe effectiveRecipe (const CurveModel& curve, int i) noexcept;

/** The effective recipe with the previous discrete fields of a blending segment. */
SegmentRecipe previousRecipeVariant (const CurveModel& curve, int i, const SegmentRecipe& current) noexcept;

/** Curve value of segment i (0 <= i < node count - 1) at x. */
float segmentValue (CurveModel& curve, int i, float x, SegmentMode mode);

/** The value steps shared by every recipe-level evaluation: mode adjustment, node heights,
    partial-window fit and warp map, negative-height fit and plain value, for recipe r. */
float segmentValueSteps (CurveModel& curve, const SegmentRecipe& r, int i, float x, SegmentMode mode, int fitMode);

/** Overshoot fit factor k in [0, 1] of segment i for recipe r between heights y0 and y1. */
float segmentFit (CurveModel& curve, const SegmentRecipe& r, int i, float y0, float y1, FoldBankView bank, int fitMode,
                  SegmentFitDetail* detail);

} // namespace shaper::model
