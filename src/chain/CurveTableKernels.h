#pragma once

#include "chain/CurveTable.h"

#include <algorithm>
#include <cmath>

// The per-sample table read is small but sits behind two or three calls; left to their size
// heuristics the compilers keep it out of line in the stage loops.
#if defined(__GNUC__) || defined(__clang__)
#define SHAPER_ALWAYS_INLINE inline __attribute__ ((always_inline))
#elif defined(_MSC_VER)
#define SHAPER_ALWAYS_INLINE __forceinline
#else
#define SHAPER_ALWAYS_INLINE inline
#endif

namespace shaper::tableKernels
{

// The cell search and interpolation kernels of the plain table read, inline so that the per-sample
// callers (the curve players' steps) read a table without a call per sample. CurveTable.cpp
// builds its out-of-line lookups from the same functions, so both give identical samples.

// Beyond this magnitude every float is a whole number, so the cell fraction is 0 and clamping the
// scaled input here changes no result while keeping the float-to-int conversion defined.
constexpr float wholeNumberLimit = 8388608.0f; // 2^23

constexpr int lanczosTapOffset = 2; // tap k reads point c - 2 + k
constexpr float lanczosPhaseSteps = 128.0f;

SHAPER_ALWAYS_INLINE int normaliseMode (int mode) noexcept
{
    return (mode >= CurveTable::linear && mode <= CurveTable::monotone) ? mode : CurveTable::linear;
}

SHAPER_ALWAYS_INLINE float clampUnit (float x) noexcept
{
    // Comparisons are false for NaN, so a NaN passes through; callers screen it out first.
    if (x < -1.0f)
        return -1.0f;
    if (x > 1.0f)
        return 1.0f;
    return x;
}

SHAPER_ALWAYS_INLINE float linearKernel (float y1, float y2, float t) noexcept
{
    return y1 + (y2 - y1) * t;
}

SHAPER_ALWAYS_INLINE float catmullRom (float y0, float y1, float y2, float y3, float t) noexcept
{
    return y1 + t * ((y2 - y0) * 0.5f +
                     t * ((y0 - 2.5f * y1 + 2.0f * y2 - 0.5f * y3) + t * (3.0f * y1 - y0 - 3.0f * y2 + y3) * 0.5f));
}

SHAPER_ALWAYS_INLINE float monotoneCubic (float y0, float y1, float y2, float y3, float t) noexcept
{
    const float d = y2 - y1;
    const float dl = y1 - y0;
    const float dr = y3 - y2;
    const float m1 = (d * dl <= 0.0f) ? 0.0f : 2.0f * dl * d / (d + dl);
    const float m2 = (d * dr <= 0.0f) ? 0.0f : 2.0f * d * dr / (d + dr);
    const float t2 = t * t;
    const float t3 = t2 * t;
    return (2.0f * t3 - 3.0f * t2 + 1.0f) * y1 + (t3 - 2.0f * t2 + t) * m1 + (3.0f * t2 - 2.0f * t3) * y2 +
           (t3 - t2) * m2;
}

SHAPER_ALWAYS_INLINE int clampIndex (int i, int lastPoint) noexcept
{
    return std::min (std::max (i, 0), lastPoint);
}

// One interpolation mode's section read; `interpolateSection` picks the mode per call, the pair
// reads below pick it once for both channels.
template <int mode>
SHAPER_ALWAYS_INLINE float interpolateSectionAs (const float* y, int lastPoint, int c, float t) noexcept
{
    if constexpr (mode == CurveTable::cubic)
        return catmullRom (y[clampIndex (c - 1, lastPoint)], y[c], y[clampIndex (c + 1, lastPoint)],
                           y[clampIndex (c + 2, lastPoint)], t);
    else if constexpr (mode == CurveTable::monotone)
        return monotoneCubic (y[clampIndex (c - 1, lastPoint)], y[c], y[clampIndex (c + 1, lastPoint)],
                              y[clampIndex (c + 2, lastPoint)], t);
    else if constexpr (mode == CurveTable::lanczos3)
    {
        const auto& weights = lanczos3Weights();
        const int phase = std::min (int (t * lanczosPhaseSteps + 0.5f), lanczosPhaseCount - 1);
        const auto& row = weights[size_t (phase)];
        float sum = 0.0f;
        for (int k = 0; k < lanczosTapCount; ++k)
            sum += y[clampIndex (c - lanczosTapOffset + k, lastPoint)] * row[size_t (k)];
        return sum;
    }
    else
        return linearKernel (y[c], y[clampIndex (c + 1, lastPoint)], t);
}

SHAPER_ALWAYS_INLINE float interpolateSection (const float* y, int lastPoint, int c, float t, int mode) noexcept
{
    switch (normaliseMode (mode))
    {
    case CurveTable::cubic:
        return interpolateSectionAs<CurveTable::cubic> (y, lastPoint, c, t);
    case CurveTable::monotone:
        return interpolateSectionAs<CurveTable::monotone> (y, lastPoint, c, t);
    case CurveTable::lanczos3:
        return interpolateSectionAs<CurveTable::lanczos3> (y, lastPoint, c, t);
    default:
        return interpolateSectionAs<CurveTable::linear> (y, lastPoint, c, t);
    }
}

struct CellPosition
{
    int cell;
    float fraction;
    int k; // floor of the scaled input
};

// Coarse cell of x: cell max(c, 0) with the fraction u - k while c < 2048, else cell 2047 at 1.
SHAPER_ALWAYS_INLINE CellPosition coarseCell (float x) noexcept
{
    const float u = std::min (std::max (x * CurveTable::coarsePointsPerUnit, -wholeNumberLimit), wholeNumberLimit);
    const float whole = std::floor (u);
    const int k = int (whole);
    const int c = k + CurveTable::coarseCentrePoint;

    if (c < CurveTable::coarseLastPoint)
        return { std::max (c, 0), u - whole, k };

    return { CurveTable::coarseLastPoint - 1, 1.0f, k };
}

// Fine cell of x for |x| < 2^-7.
SHAPER_ALWAYS_INLINE CellPosition fineCell (float x) noexcept
{
    const float u = x * CurveTable::finePointsPerUnit;
    const float whole = std::floor (u);
    const int k = int (whole);
    return { k + CurveTable::fineCentrePoint, u - whole, k };
}

// The two cells that touch zero are read linearly in every mode.
SHAPER_ALWAYS_INLINE bool touchesZero (int k) noexcept
{
    return k == -1 || k == 0;
}

/** CurveTable::lookup in one interpolation mode: a NaN passes, beyond -1..1 reads the end points,
    the fine section near 0. */
template <int mode>
SHAPER_ALWAYS_INLINE float plainLookupAs (const CurveTable& table, float x) noexcept
{
    // A NaN has no defined cell; it passes through, as the identity table would pass it.
    if (std::isnan (x))
        return x;

    x = clampUnit (x);

    if (std::abs (x) < CurveTable::fineRangeLimit && (table.fineValid & 1u) != 0)
    {
        const auto position = fineCell (x);
        if (touchesZero (position.k))
            return linearKernel (table.fine[position.cell], table.fine[position.cell + 1], position.fraction);

        return interpolateSectionAs<mode> (table.fine, CurveTable::fineLastPoint,
                                           clampIndex (position.cell, CurveTable::fineLastPoint - 1),
                                           position.fraction);
    }

    const auto position = coarseCell (x);
    return interpolateSectionAs<mode> (table.coarse, CurveTable::coarseLastPoint,
                                       clampIndex (position.cell, CurveTable::coarseLastPoint - 1), position.fraction);
}

/** CurveTable::lookup: plainLookupAs in the mode given (any other value reads as linear). */
SHAPER_ALWAYS_INLINE float plainLookup (const CurveTable& table, float x, int mode) noexcept
{
    switch (normaliseMode (mode))
    {
    case CurveTable::cubic:
        return plainLookupAs<CurveTable::cubic> (table, x);
    case CurveTable::monotone:
        return plainLookupAs<CurveTable::monotone> (table, x);
    case CurveTable::lanczos3:
        return plainLookupAs<CurveTable::lanczos3> (table, x);
    default:
        return plainLookupAs<CurveTable::linear> (table, x);
    }
}

/** plainLookupAs on two inputs in place (the two channels of a frame): the two reads are
    independent, so they overlap. */
template <int mode>
SHAPER_ALWAYS_INLINE void plainLookupPairAs (const CurveTable& table, float& a, float& b) noexcept
{
    const float first = plainLookupAs<mode> (table, a);
    b = plainLookupAs<mode> (table, b);
    a = first;
}

/** plainLookup on two inputs in place, the mode chosen once for both. Same samples as two
    plainLookup calls. */
SHAPER_ALWAYS_INLINE void plainLookupPair (const CurveTable& table, float& a, float& b, int mode) noexcept
{
    switch (normaliseMode (mode))
    {
    case CurveTable::cubic:
        plainLookupPairAs<CurveTable::cubic> (table, a, b);
        break;
    case CurveTable::monotone:
        plainLookupPairAs<CurveTable::monotone> (table, a, b);
        break;
    case CurveTable::lanczos3:
        plainLookupPairAs<CurveTable::lanczos3> (table, a, b);
        break;
    default:
        plainLookupPairAs<CurveTable::linear> (table, a, b);
        break;
    }
}

} // namespace shaper::tableKernels
