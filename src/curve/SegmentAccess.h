#pragma once

#include "curve/CurveModel.h"
#include "curve/SegmentShape.h"

#include <cstddef>

// Small reads of a curve model that the evaluation functions share: evaluation positions, glided
// fold counts, the window and reversal a segment evaluates with, and the fold-bank view. Inline,
// allocation-free, on whichever thread evaluates the curve.
namespace shaper::model::segmentAccess
{
inline int nodeCount (const CurveModel& curve) noexcept
{
    return static_cast<int> (curve.nodes.size());
}

inline float nodeX (const CurveModel& curve, int k) noexcept
{
    return curve.evalPos[static_cast<std::size_t> (k)].x;
}

inline float nodeY (const CurveModel& curve, int k) noexcept
{
    return curve.evalPos[static_cast<std::size_t> (k)].y;
}

inline bool isSegment (const CurveModel& curve, int s) noexcept
{
    return s >= 0 && s < nodeCount (curve) - 1 && s < CurveModel::maxNodes;
}

/** The glided fold count of segment s (0 for an index that is not a segment). */
inline float foldCountOf (const CurveModel& curve, int s) noexcept
{
    return isSegment (curve, s) ? curve.segGlide[static_cast<std::size_t> (s)].foldCount : 0.0f;
}

/** The segment still crossfades from its previous discrete recipe. */
inline bool isBlending (const CurveModel& curve, int s) noexcept
{
    return curve.segBlendActive && isSegment (curve, s) && curve.segGlide[static_cast<std::size_t> (s)].blend != 0.0f;
}

/** Shape window start, end and reversal of segment s: the previous recipe's while it blends. */
inline float windowStart (const CurveModel& curve, int s) noexcept
{
    return isBlending (curve, s) ? curve.segGlide[static_cast<std::size_t> (s)].prevShapeW0
                                 : curve.nodes[static_cast<std::size_t> (s)].shapeW0;
}

inline float windowEnd (const CurveModel& curve, int s) noexcept
{
    return isBlending (curve, s) ? curve.segGlide[static_cast<std::size_t> (s)].prevShapeW1
                                 : curve.nodes[static_cast<std::size_t> (s)].shapeW1;
}

inline bool isReversed (const CurveModel& curve, int s) noexcept
{
    return (isBlending (curve, s) ? curve.segGlide[static_cast<std::size_t> (s)].prevShapeRev
                                  : curve.nodes[static_cast<std::size_t> (s)].shapeRev) != 0;
}

/** The curve's fold ring as the shape functions read it. */
inline FoldBankView foldBankOf (const CurveModel& curve) noexcept
{
    return { curve.foldBank.data(), static_cast<int> (curve.foldBank.size()) };
}

inline float smoothStepUnit (float a) noexcept
{
    const float c = a < 0.0f ? 0.0f : (a > 1.0f ? 1.0f : a);
    return c * c * (3.0f - 2.0f * c);
}

inline float clampToRange (float v) noexcept
{
    return v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v);
}

} // namespace shaper::model::segmentAccess
