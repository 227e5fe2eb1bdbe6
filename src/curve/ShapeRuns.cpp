/*
 * Finds neighbouring segments whose windows continue one shape, weighs how well their nodes still
 * fit that shape, and hands the result to fold evaluation as one common window. A run is first
 * grown from window links, then weighted against the control heights, and a weight of zero
 * dissolves it back to the single segment. Separately, numeric slopes of the unfolded base feed a
 * Bezier that bends the curve towards a tilted first or last node. Control heights must be current
 * before a run is weighted.
 */
#include "curve/ShapeRuns.h"

#include "curve/BakeScratch.h"
#include "curve/CornerGeometry.h"
#include "curve/FoldedCorners.h"
#include "curve/NodeCurveEvaluation.h"
#include "curve/RecipeEvaluation.h"
#include "curve/SegmentAccess.h"
#include "curve/SegmentValue.h"

#include <algorithm>
#include <cmath>

namespace shaper::model
{
using namespace segmentAccess;

namespace
{
    constexpr float atEndFrom = 0.999999f;
    constexpr float onShapeTolerance = 1.0e-4f; // an interior node this close sits on the shape
    constexpr float offShapeRange = 0.0499f;    // 0.05 off the shape removes the run
    constexpr float minGapShare = 0.05f;        // nodes closer than 5 % of the run weaken it
    constexpr float slopeStepShare = 0.001f;
    constexpr float minSlopeStep = 1.0e-6f;
    constexpr float minSlopeSpan = 1.0e-9f;
    constexpr float minEndShare = 0.15f; // the end rounding covers at least 15 % of the segment
    constexpr float minRegion = 1.0e-6f;
    constexpr float handleShare = 2.0f / 3.0f;

    // The windows must meet at exactly the same float. Forward, 0..0.4 is followed by 0.4..1;
    // reversed, 0.4..1 is followed by 0..0.4. Segments running in opposite directions never link.
    bool linked (const CurveModel& curve, int a, bool reversed)
    {
        if (isReversed (curve, a) != reversed || isReversed (curve, a + 1) != reversed)
            return false;
        if (!reversed)
            return windowEnd (curve, a) < 1.0f && windowEnd (curve, a) == windowStart (curve, a + 1);
        return windowStart (curve, a) > 0.0f && windowStart (curve, a) == windowEnd (curve, a + 1);
    }

    // Start and end are in shape order, not left to right: in a reversed run the shape starts at
    // the right, so its start and first smooth value come from the last segment and its right
    // node.
    FoldRunWindow runWindowOf (const CurveModel& curve, int first, int last, bool reversed, float mix)
    {
        FoldRunWindow window;
        window.active = true;
        window.start = reversed ? windowStart (curve, last) : windowStart (curve, first);
        window.end = reversed ? windowEnd (curve, first) : windowEnd (curve, last);
        window.smoothStart = curve.effSmooth[static_cast<size_t> (reversed ? last + 1 : first)];
        window.smoothEnd = curve.effSmooth[static_cast<size_t> (reversed ? first : last + 1)];
        window.mix = mix;
        return window;
    }
} // namespace

// first and last are set to i before any early return, so they are usable even when the result is
// false.
bool findShapeRun (const CurveModel& curve, int i, int& first, int& last)
{
    first = i;
    last = i;
    if (foldOnStraightEnabled() || !isSegment (curve, i))
        return false;
    const bool reversed = isReversed (curve, i);
    while (first - 1 >= 0 && linked (curve, first - 1, reversed))
        --first;
    while (isSegment (curve, last + 1) && linked (curve, last, reversed))
        ++last;
    return first < last;
}

// Multiplies one factor per blending segment and two per interior node, so a single bad node can
// remove the run. heights is indexed by node and must reach last + 1.
float shapeRunWeight (const CurveModel& curve, int first, int last, const float* heights)
{
    const float runWidth = nodeX (curve, last + 1) - nodeX (curve, first);
    if (!(runWidth > 0.0f))
        return 0.0f;
    const bool reversed = isReversed (curve, first);
    // Installed with full mix for the rest of the function, because the node tests below must see
    // the shape as the whole run would evaluate it.
    const FoldRunWindowScope installed (runWindowOf (curve, first, last, reversed, 1.0f));

    float weight = 1.0f;
    // A segment still blending from its previous recipe counts by its progress; two at 0.5 leave a
    // quarter of the weight.
    for (int s = first; s <= last; ++s)
        if (isBlending (curve, s))
            weight *= std::clamp (curve.segGlide[static_cast<size_t> (s)].blend, 0.0f, 1.0f);

    const FoldBankView bank = foldBankOf (curve);
    const float hFirst = heights[first];
    const float hLast = heights[last + 1];
    for (int k = first + 1; k <= last && weight > 0.0f; ++k)
    {
        // The shape position of node k is the window edge shared by segments k - 1 and k.
        const float tk = reversed ? windowStart (curve, k - 1) : windowEnd (curve, k - 1);
        const SegmentRecipe r = effectiveRecipe (curve, k - 1);
        const float s = evaluateRecipe (r, r.smooth, curve.effSmooth[static_cast<size_t> (k)], hFirst, hLast, tk,
                                        tk >= atEndFrom, bank);
        // Between heights -1 and 1 a shape value of 0.25 expects -0.5 forward and 0.5 reversed.
        const float expected = hFirst + (hLast - hFirst) * (reversed ? 1.0f - s : s);
        const float d = std::abs (heights[k] - expected);
        // The tolerance absorbs rounding in stored heights; from there the weight fades smoothly,
        // reaching zero at 0.0001 + 0.0499 = 0.05.
        if (d > onShapeTolerance)
            weight *= 1.0f - smoothStepUnit ((d - onShapeTolerance) / offShapeRange);
        const float gap = std::min (nodeX (curve, k + 1) - nodeX (curve, k), nodeX (curve, k) - nodeX (curve, k - 1));
        // In a run 0.4 wide, a node closer than 0.02 to a neighbour starts to weaken the run, so
        // it fades out before nodes meet.
        weight *= smoothStepUnit (gap / (minGapShare * runWidth));
    }
    return weight;
}

float shapeRunLookup (CurveModel& curve, int i, int& first, int& last)
{
    // Within a bake scope the runs of windowed folds were found once when the scope began. The
    // scope's fields belong to the thread that owns it: ask whether that is this one first.
    if (i >= 0 && i < BakeScratch::cachedSegments && curve.inBakeScope() && curve.bakeScope.shapeRunCacheValid &&
        curve.segmentFoldActive (i))
        if (const BakeScratch* scratch = BakeScratch::forThread (curve, true);
            scratch != nullptr && scratch->shapeRuns.scopeSerial == curve.bakeScope.scopeSerial)
        {
            first = scratch->shapeRuns.first[i];
            last = scratch->shapeRuns.last[i];
            return scratch->shapeRuns.weight[i];
        }
    if (!findShapeRun (curve, i, first, last))
        return 0.0f;
    // The weight compares node heights, so stale ones have to be rebuilt first.
    if (curve.dirty)
        refreshControlHeights (curve);
    const float weight = shapeRunWeight (curve, first, last, curve.controlY.data());
    // Resetting the bounds keeps callers from seeing a run that has no weight; the negated test
    // catches NaN too.
    if (!(weight > 0.0f))
    {
        first = i;
        last = i;
        return 0.0f;
    }
    return weight;
}

// The run's weight becomes the window's mix, so a weakening run hands over gradually instead of
// switching.
FoldRunWindow shapeRunWindow (CurveModel& curve, int i)
{
    if (!curve.segmentFoldActive (i))
        return {};
    int first = i;
    int last = i;
    const float weight = shapeRunLookup (curve, i, first, last);
    if (!(weight > 0.0f))
        return {};
    return runWindowOf (curve, first, last, isReversed (curve, i), weight);
}

// Central difference whose sample points are clamped to the segment, so it turns one-sided at a
// node. A width of 0.5 gives a step of 0.0005. On a segment without width both points coincide,
// and the floor on the divisor yields 0 instead of 0 / 0.
float segmentSlope (CurveModel& curve, int i, float x)
{
    const float x0 = nodeX (curve, i);
    const float x1 = nodeX (curve, i + 1);
    const float d = std::max (minSlopeStep, slopeStepShare * (x1 - x0));
    const float a = std::min (x1, x + d);
    const float b = std::max (x0, x - d);
    return (segmentValue (curve, i, a, SegmentMode::base) - segmentValue (curve, i, b, SegmentMode::base)) /
           std::max (minSlopeSpan, a - b);
}

float endSlope (CurveModel& curve)
{
    const int n = nodeCount (curve);
    if (n < 2)
        return 1.0f;
    return rotateSlope (segmentSlope (curve, n - 2, nodeX (curve, n - 1)), curve.mirTilt[static_cast<size_t> (n - 1)]);
}

// A tilt of 0.5 is neutral and adds no rounding. With a single segment both ends may apply; the
// last node is tested first and wins where the regions overlap. y is left untouched when the
// result is false.
bool endRounding (CurveModel& curve, int i, float x, float& y)
{
    const int n = nodeCount (curve);
    if (n < 2)
        return false;

    const int lastNode = n - 1;
    if (i == n - 2 && curve.mirTilt[static_cast<size_t> (lastNode)] != 0.5f)
    {
        const float g = nodeX (curve, lastNode);
        const float x0 = nodeX (curve, i);
        const float a = smoothAmount (curve.effSmooth[static_cast<size_t> (lastNode)]);
        // On a segment from 0.6 to 1, a smooth amount of 0.5 starts the region at 0.8, and an
        // amount of 0 still starts it at 0.94.
        float h = g - std::max (minEndShare, a) * (g - x0);
        // The region may not start before the corner of node i ends.
        if (nodeRounds (curve, i))
        {
            if (foldCountOf (curve, i) > 0.0f)
                h = std::max (h, cornerEnd (curve, i));
            else
            {
                // With width 0.4, right rounding 0.5 and full rounding at the last node, the
                // corner ends 0.4 x 0.5 x 0.5 = 0.1 after x0.
                const float q = nodeRounds (curve, lastNode) ? curve.roundLeft[static_cast<size_t> (i + 1)] : 0.0f;
                h = std::max (h, x0 + (g - x0) * curve.roundRight[static_cast<size_t> (i)] * (1.0f - 0.5f * q));
            }
        }
        // The corner limit can push h up to the node, leaving no region to round.
        if (h < g - minRegion && x >= h)
        {
            const float f = segmentValue (curve, i, h, SegmentMode::base);
            const float c = nodeY (curve, lastNode);
            const float startSlope = segmentSlope (curve, i, h);
            const float endSlopeValue =
                rotateSlope (segmentSlope (curve, i, g), curve.mirTilt[static_cast<size_t> (lastNode)]);
            const float span = std::max (minRegion, g - h);
            // The curve leaves the base at h with the base's own slope and arrives at the node
            // with the tilted one. Handles of two thirds cross in x, yet x still rises throughout
            // (2t - 3t^2 + 2t^3 across the span), so each x has one height.
            const CornerBezier bezier{ h,
                                       f,
                                       h + handleShare * span,
                                       clampToRange (f + handleShare * span * startSlope),
                                       g - handleShare * span,
                                       clampToRange (c - handleShare * span * endSlopeValue),
                                       g,
                                       c };
            y = bezierHeightAtX (bezier, x);
            return true;
        }
    }

    if (i == 0 && curve.mirTilt[0] != 0.5f)
    {
        const float h = nodeX (curve, 0);
        const float x1 = nodeX (curve, 1);
        float g = h + std::max (minEndShare, smoothAmount (curve.effSmooth[0])) * (x1 - h);
        // Mirrors the limit above: the region must end before the corner of node 1 begins.
        if (nodeRounds (curve, 1))
            g = std::min (g,
                          foldCountOf (curve, 0) > 0.0f ? cornerStart (curve, 1) : x1 - (x1 - h) * curve.roundLeft[1]);
        if (g > h + minRegion && x <= g)
        {
            const float c = nodeY (curve, 0);
            // Here the tilt turns the slope at the start, while the end joins the base with its
            // plain slope.
            const float startSlope = rotateSlope (segmentSlope (curve, 0, h), curve.mirTilt[0]);
            const float f = segmentValue (curve, 0, g, SegmentMode::base);
            const float endSlopeValue = segmentSlope (curve, 0, g);
            const float span = std::max (minRegion, g - h);
            const CornerBezier bezier{ h,
                                       c,
                                       h + handleShare * span,
                                       clampToRange (c + handleShare * span * startSlope),
                                       g - handleShare * span,
                                       clampToRange (f - handleShare * span * endSlopeValue),
                                       g,
                                       f };
            y = bezierHeightAtX (bezier, x);
            return true;
        }
    }
    return false;
}

} // namespace shaper::model
