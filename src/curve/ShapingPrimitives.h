#pragma once

#include <array>
#include <cstdint>

// Pure per-point maths of the built-in curve warps, the default fold ring and linear sampling of
// a sampled curve. No state, no allocation: safe on any thread, including the audio thread
// during a bake.
namespace shaper::model
{
/** Resolved parameters of a transform operation ("xform.stretch", "xform.radial", "xform.skew"),
    in the order the chain compiler writes them. */
enum class XformParam : int
{
    xExponent = 0,
    yExponent = 1,
    sharedExponent = 2,
    xSkewExponent = 3,
    ySkewExponent = 4,
    firstCentre = 5,
    secondCentre = 6,
    skewPivot = 7,
    count = 8
};

using XformParams = std::array<float, static_cast<std::size_t> (XformParam::count)>;

/** Power curve about a pivot b that keeps b, -1 and +1 fixed. */
float pivotPower (float x, float pivot, float power) noexcept;

/** Scale v about c1 by 2^e1, then about c2 by 2^e2 (one scale by 2^(e1+e2) when c1 == c2). */
float scaleAboutExp2 (float v, float e1, float e2, float c1, float c2) noexcept;
/** Exact inverse of scaleAboutExp2 with the same arguments. */
float unscaleAboutExp2 (float v, float e1, float e2, float c1, float c2) noexcept;

/** Transform on the value side: scale about the centres, then skew about the pivot. */
float xformForwardY (float y, const XformParams& params) noexcept;
/** Transform on the input side: the inverse of the forward transform, clamped to [-1, 1]. */
float xformInverseX (float x, const XformParams& params) noexcept;

/** Saw part of the sync warp, with the last, short cycle lifted smoothly. */
float syncSaw (float phase, float cycles, float position) noexcept;
/** Sync warp ("warp.sync"): each side of the anchor repeated as saw or triangle cycles. */
float tensionCurve (float x, float cycles, float anchor, float skew, float fold) noexcept;

/** Quantise x to stepsA levels, blended toward stepsB levels ("warp.xcrush"). */
float quantizeBlend (float x, float stepsA, float stepsB, float blend) noexcept;
/** The same quantiser on the value side ("warp.quantize"). */
float quantizeWarp (float y, float stepsA, float stepsB, float blend) noexcept;
/** quantizeWarp on each of count values in place, bit for bit the same, with the level counts
    worked out once for the run (a bake quantises every table point with the same controls). */
void quantizeWarpRun (float* values, int count, float stepsA, float stepsB, float blend) noexcept;

/** How quantizeWarpRun reads its controls: the two level counts, whether the second side is read
    (a blend not at or below 0), and whether the side-by-side form below gives its bits (level
    counts under 2^23 + 1; otherwise it quantises value by value). */
struct QuantizeRunPlan
{
    float levelsA = 0.0f;
    float levelsB = 0.0f;
    float blend = 0.0f;
    bool blended = false;
    bool bySides = false;
};
QuantizeRunPlan planQuantizeRun (float stepsA, float stepsB, float blend) noexcept;
/** One side of the blend of a plan that goes by sides: the values quantised to levels, or
    copied below two levels. */
void quantizeSideRun (const float* in, float* out, int count, float levels) noexcept;
/** The two sides blended as quantizeWarpRun blends them. */
void blendQuantizedSides (const float* a, const float* b, float* out, int count, float blend) noexcept;

float gammaWarp (float y, float gamma, float anchor) noexcept;
float wiggleWarp (float x, float y, float rate, float amount) noexcept;
float rippleWarp (float y, float rate, float amount) noexcept;
float harmonicWarp (float y, float third, float fifth) noexcept;
float bounceWarp (float y, float bounce) noexcept;
float combWarp (float x, float y, float rate, float amount) noexcept;

/** Linear interpolation in n values spread evenly over x = -1..1; x is clamped to the range.
    Returns 0 for an empty table and the first value for a non-number x. */
float sampleTableLinear (const float* values, int count, float x) noexcept;

} // namespace shaper::model
