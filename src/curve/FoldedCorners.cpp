/*
 * Stretches rounded corners over runs of segments that share one shape window, and lays a fold's
 * detail over corner heights. The extent, segment and slope functions take a run's bounds and
 * weight from shapeRunLookup; without a positive weight they give the plain result, s itself or
 * the fallback. For a height, foldCorner gets the fold's offset from foldOffset, or from a
 * difference of segment values where that declines, and passes it through limitFoldedCorner.
 * foldCornerCached keeps prepared records in the thread's bake scratch, tagged with the scope
 * serial, and buildShapeRunCache stores run lookups there under the same serial.
 */
#include "curve/FoldedCorners.h"

#include "curve/BakeScratch.h"
#include "curve/CornerGeometry.h"
#include "curve/NodeCurveEvaluation.h"
#include "curve/SegmentAccess.h"
#include "curve/SegmentValue.h"
#include "curve/ShapeRuns.h"

#include <algorithm>
#include <cmath>

namespace shaper::model
{
using namespace segmentAccess;

namespace
{
    constexpr float stretchTolerance = 4.0e-6f; // in run widths: a stretched end this close is the plain one
    constexpr float flatRunWindow = 1.0e-9f;
    constexpr float minSlopeSpan = 1.0e-9f;
    constexpr float minRunStep = 1.0e-6f;
    constexpr float runStepBase = 0.001f; // slope probe: 0.1 % of the run width at full weight
    constexpr float runStepWeak = 0.02f;  // widened by up to 2 % at weight 0.5
    constexpr float bendThreshold = 1.0e-4f;
    constexpr float foldOnFrom = 0.5f;
    constexpr float atEndMargin = 1.0e-6f;
    constexpr float fadeShare = 0.3f; // fold fade width at full smooth and node taper 0.5
    constexpr float maxFadeWidth = 0.5f;
    constexpr float cornerLimitFrom = 0.79999995f; // one float step below 0.8
    constexpr float roomShare = 0.9f;
    constexpr float softKnee = 0.050000012f; // 0.95 - 0.9 in single precision

    // The span of shape coordinates that a run covers. When reversed, the shape is read from hi at
    // the left node down to lo at the right one.
    struct RunWindow
    {
        bool reversed = false;
        float lo = 0.0f;
        float hi = 1.0f;
    };

    // The first segment's direction stands for the whole run. In a reversed run the last segment
    // holds the low end of the shape, so the roles of first and last swap.
    RunWindow runWindowOf (const CurveModel& curve, int first, int last)
    {
        RunWindow w;
        w.reversed = isReversed (curve, first);
        w.lo = w.reversed ? windowStart (curve, last) : windowStart (curve, first);
        w.hi = w.reversed ? windowEnd (curve, first) : windowEnd (curve, last);
        return w;
    }

    // Gives segment j's part of the run window as left-to-right fractions a and b. With lo 0.2 and
    // hi 0.8, a segment window of 0.2 to 0.5 gives 0 to 0.5, or 0.5 to 1 when reversed. It divides
    // by the window width, so callers must rule out a flat window first.
    void segmentShare (const CurveModel& curve, const RunWindow& w, int j, float& a, float& b)
    {
        const float d = w.hi - w.lo;
        if (!w.reversed)
        {
            a = (windowStart (curve, j) - w.lo) / d;
            b = (windowEnd (curve, j) - w.lo) / d;
        }
        else
        {
            a = (w.hi - windowEnd (curve, j)) / d;
            b = (w.hi - windowStart (curve, j)) / d;
        }
    }

    // True when the unfolded shape can be taken as the straight line between its end heights,
    // which spares the caller a shape evaluation.
    bool plainChord (const SegmentRecipe& r)
    {
        return r.type == 0 && r.tension == 0.0f && std::abs (r.bendS) <= bendThreshold &&
               std::abs (r.bendEL) <= bendThreshold;
    }

    // At a smooth amount of 1, a taper of 0.5 gives 0.3 and a taper of 1 gives 0.6, cut to 0.5.
    // The cap keeps the fades of the two nodes from overlapping.
    float fadeWidth (float smooth, float nodeTaper)
    {
        return std::min (maxFadeWidth, smoothAmount (smooth) * fadeShare * 2.0f * nodeTaper);
    }

    /** Product of the fold fades at both nodes at t. */
    float nodeFades (float t, float leftSmooth, float rightSmooth, float nodeTaper)
    {
        const float left = fadeWidth (leftSmooth, nodeTaper);
        const float right = fadeWidth (rightSmooth, nodeTaper);
        float e = 1.0f;
        // A zero width means no fade at that node, and testing for it first also avoids dividing
        // by zero.
        if (left > 0.0f && t < left)
            e = smoothStepUnit (t / left);
        if (right > 0.0f && 1.0f - t < right)
            e *= smoothStepUnit ((1.0f - t) / right);
        return e;
    }

    // Folds t through the ring. With a nonzero foldSpan the ring position travels with t,
    // otherwise it stays at foldShape.
    float foldedPosition (const SegmentRecipe& r, float t, FoldBankView bank)
    {
        const float position = r.foldSpan != 0.0f ? r.foldShape + r.foldSpan * t : r.foldShape;
        float f = foldRingValue (position, t, r.foldCount, bank);
        // Height and taper scale the distance from the unfolded position t. A positive taper
        // weakens the fold toward the left end, a negative one toward the right: taper 1 and
        // height 1 at t = 0.25 leave a quarter of the distance.
        if (r.foldHeight != 1.0f || r.foldTaper != 0.0f)
            f = t + r.foldHeight *
                        (1.0f - std::max (r.foldTaper, 0.0f) * (1.0f - t) - std::max (-r.foldTaper, 0.0f) * t) *
                        (f - t);
        return f;
    }
} // namespace

float runWindowAt (const CurveModel& curve, int first, int last, float x) noexcept
{
    const RunWindow w = runWindowOf (curve, first, last);
    // A flat window has no shares to divide by, so position falls back to the plain share of the
    // run's x width.
    if (std::abs (w.hi - w.lo) <= flatRunWindow)
    {
        const float width = nodeX (curve, last + 1) - nodeX (curve, first);
        return width > 0.0f ? (x - nodeX (curve, first)) / width : 0.0f;
    }
    // An x on a shared node belongs to the segment on its left, and an x past the run's end stays
    // with the last segment, where the clamp below holds it at that segment's end.
    int j = last;
    for (int s = first; s <= last; ++s)
        if (x <= nodeX (curve, s + 1))
        {
            j = s;
            break;
        }
    float a = 0.0f;
    float b = 0.0f;
    segmentShare (curve, w, j, a, b);
    const float width = nodeX (curve, j + 1) - nodeX (curve, j);
    const float u = width > 0.0f ? std::clamp ((x - nodeX (curve, j)) / width, 0.0f, 1.0f) : 0.0f;
    return a + (b - a) * u;
}

// Inverse of runWindowAt: it finds the segment whose share holds u and interpolates linearly
// between that segment's nodes. Both functions must keep the same flat-window fallback to stay
// inverse.
float runXAtWindow (const CurveModel& curve, int first, int last, float u) noexcept
{
    const RunWindow w = runWindowOf (curve, first, last);
    if (std::abs (w.hi - w.lo) <= flatRunWindow)
        return nodeX (curve, first) + u * (nodeX (curve, last + 1) - nodeX (curve, first));
    for (int j = first; j <= last; ++j)
    {
        float a = 0.0f;
        float b = 0.0f;
        segmentShare (curve, w, j, a, b);
        if (u <= b || j == last)
        {
            // A segment with an empty share has no inverse, so its left node is returned.
            const float fraction = b - a <= flatRunWindow ? 0.0f : std::clamp ((u - a) / (b - a), 0.0f, 1.0f);
            return nodeX (curve, j) + fraction * (nodeX (curve, j + 1) - nodeX (curve, j));
        }
    }
    return nodeX (curve, last + 1);
}

// Handles three cases: no run gives the plain end, a node that opens the run gets a corner
// measured on the whole run, and an inner node keeps its plain end unless the closing node's
// corner begins earlier.
float cornerEnd (CurveModel& curve, int k)
{
    const float plain = plainCornerEnd (curve, k);
    int first = k;
    int last = k;
    const float w = curve.segmentFoldActive (k) ? shapeRunLookup (curve, k, first, last) : 0.0f;
    if (!(w > 0.0f))
        return plain;

    const float xk = nodeX (curve, k);
    if (first == k)
    {
        // Node k opens the run: its corner spans the run's share of the whole run width.
        const float runWidth = nodeX (curve, last + 1) - xk;
        // The opposite corner's rounding takes up to half of this one. With roundings a and b the
        // two corners cover a + b - ab of the run, so for values from 0 to 1 they cannot overlap:
        // 1 and 1 give half each, 0.5 and 0.5 give 0.375 each.
        const float e =
            (1.0f - roundLeftOf (curve, last + 1) * 0.5f) * curve.roundRight[static_cast<size_t> (k)] * runWidth;
        float end = xk + e;
        if (w < 1.0f)
            end = plain + (end - plain) * w;
        if (runWidth > 0.0f)
        {
            // The same extent is now taken as a share of the run window and mapped back to x. When
            // segments hold uneven shares of the shape, this lands elsewhere than the linear end
            // and wins; within the tolerance the linear end is kept, so rounding in the mapping
            // does not move the corner.
            float f = e / runWidth;
            if (w < 1.0f)
            {
                // A partial weight is blended in window coordinates here, since the blend of x
                // values above does not carry over to an uneven window.
                const float g = runWindowAt (curve, first, last, plain);
                f = g + (f - g) * w;
            }
            const float m = runXAtWindow (curve, first, last, f);
            if (std::abs (m - end) > stretchTolerance * runWidth)
                return m;
        }
        return end;
    }

    if (nodeRounds (curve, last + 1))
    {
        // When node last + 1 closes its own run, cornerStart takes its first branch and returns
        // without calling back, which ends the mutual recursion.
        const float start =
            foldCountOf (curve, last) > 0.0f ? cornerStart (curve, last + 1) : plainCornerStart (curve, last + 1);
        return std::min (plain, start);
    }
    return plain;
}

// Mirror of cornerEnd for the segment before node k: the node that closes a run gets the stretched
// corner, and an inner node is held back by the corner of the run's opening node.
float cornerStart (CurveModel& curve, int k)
{
    const float plain = plainCornerStart (curve, k);
    int first = k - 1;
    int last = k - 1;
    const float w = curve.segmentFoldActive (k - 1) ? shapeRunLookup (curve, k - 1, first, last) : 0.0f;
    if (!(w > 0.0f))
        return plain;

    const float xk = nodeX (curve, k);
    if (last == k - 1)
    {
        const float runWidth = xk - nodeX (curve, first);
        const float e =
            (1.0f - roundRightOf (curve, first) * 0.5f) * curve.roundLeft[static_cast<size_t> (k)] * runWidth;
        float start = xk - e;
        if (w < 1.0f)
            start = plain + (start - plain) * w;
        if (runWidth > 0.0f)
        {
            // The extent is measured from the right end, while window positions count from the
            // left, hence the subtraction from 1.
            float f = 1.0f - e / runWidth;
            if (w < 1.0f)
            {
                const float g = runWindowAt (curve, first, last, plain);
                f = g + (f - g) * w;
            }
            const float m = runXAtWindow (curve, first, last, f);
            if (std::abs (m - start) > stretchTolerance * runWidth)
                return m;
        }
        return start;
    }

    if (last >= k && first > 0 && nodeRounds (curve, first))
    {
        const float end = foldCountOf (curve, first) > 0.0f ? cornerEnd (curve, first) : plainCornerEnd (curve, first);
        return std::max (plain, end);
    }
    return plain;
}

// An x exactly on a node resolves to the segment nearer to s, so the two directions can differ
// there. An x beyond the run gives its outermost segment on that side.
int runSegmentToward (CurveModel& curve, int s, bool toRight, float x)
{
    if (!curve.segmentFoldActive (s))
        return s;
    int first = s;
    int last = s;
    if (!(shapeRunLookup (curve, s, first, last) > 0.0f))
        return s;
    if (toRight)
    {
        for (int j = s; j <= last - 1; ++j)
            if (x <= nodeX (curve, j + 1))
                return j;
        return last;
    }
    for (int j = s; j >= first + 1; --j)
        if (x >= nodeX (curve, j))
            return j;
    return first;
}

// Unlike runSegmentToward, the result does not depend on which segment of the run s is: an x on a
// shared node goes to the left segment.
int runSegmentAt (CurveModel& curve, int s, float x)
{
    int first = s;
    int last = s;
    if (!(shapeRunLookup (curve, s, first, last) > 0.0f))
        return s;
    for (int j = first; j <= last - 1; ++j)
        if (x <= nodeX (curve, j + 1))
            return j;
    return last;
}

// Slope by finite difference of the base segment values on both sides of x, with the probes kept
// inside the run.
float runSlope (CurveModel& curve, int s, float x, float fallback)
{
    int first = s;
    int last = s;
    const float w = shapeRunLookup (curve, s, first, last);
    if (!(w > 0.0f))
        return fallback;

    const float x0 = nodeX (curve, first);
    const float x1 = nodeX (curve, last + 1);
    const float runWidth = x1 - x0;
    const float g = runWindowAt (curve, first, last, x);
    // A partly weighted run is probed wider, so that its blend does not show as noise.
    const float h = std::max (minRunStep, (4.0f * w * (1.0f - w) * runStepWeak + runStepBase) * runWidth);
    // Near an end of the run one probe is cut short. The quotient divides by the actual distance,
    // so the slope becomes one-sided there instead of too small.
    float t0 = std::max (x - h, x0);
    float t1 = std::min (x + h, x1);
    const float m0 = runXAtWindow (curve, first, last, std::max (g - h / runWidth, 0.0f));
    const float m1 = runXAtWindow (curve, first, last, std::min (g + h / runWidth, 1.0f));
    // If equal steps in the run window land elsewhere in x than equal steps in x, both probes move
    // to the window positions together, so that they stay a matching pair.
    if (std::abs (m0 - t0) > stretchTolerance * runWidth || std::abs (m1 - t1) > stretchTolerance * runWidth)
    {
        t0 = m0;
        t1 = m1;
    }
    // In a folded run a probe can land in a neighbouring segment and must be evaluated with that
    // segment's index. Without a fold both probes stay on s.
    const bool folded = foldCountOf (curve, s) > 0.0f;
    const int s0 = folded ? runSegmentAt (curve, s, t0) : s;
    const int s1 = folded ? runSegmentAt (curve, s, t1) : s;
    return (segmentValue (curve, s1, t1, SegmentMode::base) - segmentValue (curve, s0, t0, SegmentMode::base)) /
           std::max (minSlopeSpan, t1 - t0);
}

// Three routes: the legacy shape when neither bend nor fold is on, a bend of the plain or folded
// position, and a fold faded into the unfolded shape near the nodes. Type and tension affect the
// result just through the legacy route.
float fullWindowShape (const CurveModel& curve, const SegmentRecipe& r, int s, float x, float t, float x1, float y0,
                       float y1, FoldBankView bank)
{
    const bool bent = std::abs (r.bendS) > bendThreshold || std::abs (r.bendEL) > bendThreshold;
    const bool folded = r.foldCount >= foldOnFrom;
    if (!bent && !folded)
        return y0 + (y1 - y0) * legacyShape (r.type, r.tension, r.count, y1 >= y0, t, x >= x1 - atEndMargin);

    float f = folded ? foldedPosition (r, t, bank) : t;
    // The ease changes sign on a falling span. foldOffset and the cached record apply the same
    // sign rule, and equal heights count as rising in all three.
    const float ease = y0 > y1 ? -r.bendEL : r.bendEL;
    const float rightSmooth = curve.effSmooth[static_cast<size_t> (s + 1)];

    if (folded && !foldOnStraightEnabled())
    {
        const float fades = nodeFades (t, r.smooth, rightSmooth, r.foldNodeTaper);
        const float v = y0 + (y1 - y0) * bendShape (f, r.bendS, ease);
        if (fades >= 1.0f)
            return v;
        if (r.type == 0 && r.tension == 0.0f && !bent)
        {
            const float chord = y0 + (y1 - y0) * t;
            return chord + (v - chord) * fades;
        }
        // Clearing the fold count switches the folded branch off in the nested call, so the
        // recursion is one level deep.
        SegmentRecipe unfolded = r;
        unfolded.foldCount = 0.0f;
        const float u = fullWindowShape (curve, unfolded, s, x, t, x1, y0, y1, bank);
        return u + (v - u) * fades;
    }
    // In this mode the fold is tapered in position before the bend, not blended in value after it.
    if (folded)
        f = foldStraightTaper (f, t, r.smooth, rightSmooth, r.foldNodeTaper);
    return y0 + (y1 - y0) * bendShape (f, r.bendS, ease);
}

bool foldOffset (CurveModel& curve, const SegmentRecipe& r, int s, float x, float& offset)
{
    const float x0 = nodeX (curve, s);
    const float x1 = nodeX (curve, s + 1);
    // Split or reversed windows, counts below 1, negative heights and segments without width are
    // declined, and offset is left untouched. plainFoldOffsetApplies repeats this test in positive
    // form, so a change here belongs there too.
    if (r.shapeRev != 0 || r.shapeW0 != 0.0f || r.shapeW1 != 1.0f || r.foldCount < 1.0f || r.foldHeight < 0.0f ||
        !(x1 - x0 > 0.0f))
        return false;

    const float t = (x - x0) / (x1 - x0);
    const FoldBankView bank = foldBankOf (curve);
    const float f = foldedPosition (r, t, bank);
    const float c0 = controlHeight (curve, s);
    const float c1 = controlHeight (curve, s + 1);
    const float v = bendShape (f, r.bendS, c0 <= c1 ? r.bendEL : -r.bendEL);

    // Without point warps the left smooth comes from the recipe, so a previous recipe fades with
    // its own value. With warps the effective node value replaces it.
    const float leftSmooth = curve.pointWarpCount == 0 ? r.smooth : curve.effSmooth[static_cast<size_t> (s)];
    const float rightSmooth = curve.effSmooth[static_cast<size_t> (s + 1)];
    float base = 0.0f;
    if (plainChord (r))
        base = c0 + (c1 - c0) * t;
    else
    {
        SegmentRecipe unfolded = r;
        unfolded.foldCount = 0.0f;
        unfolded.smooth = leftSmooth;
        base = fullWindowShape (curve, unfolded, s, x, t, x1, c0, c1, bank);
    }

    const float fades = nodeFades (t, leftSmooth, rightSmooth, r.foldNodeTaper);
    // The offset is the folded height minus the unfolded one, so it can be added to a corner that
    // already contains the unfolded shape. The fades bring it to 0 at a node with a nonzero fade
    // width.
    offset = c0 + (c1 - c0) * v - base;
    if (fades < 1.0f)
        offset *= fades;
    return true;
}

// Splits the height into the folded curve, base + offset, and the corner's deviation from the
// base. The deviation alone is compressed, so the fold detail keeps its full size.
float limitFoldedCorner (CurveModel& curve, float y, float offset, int s, float x)
{
    const float v = y + offset;
    // Heights within about 0.8 of zero need no limit and skip the segment evaluation; non-finite
    // values pass through as they are.
    if ((v >= -cornerLimitFrom && v <= cornerLimitFrom) || !std::isfinite (v))
        return v;
    const float base = segmentValue (curve, s, x, SegmentMode::base);
    const float deviation = y - base;
    const float r = base + offset;
    const float room = deviation > 0.0f ? 1.0f - r : r + 1.0f;
    // The folded curve already touches or passes the rail on this side, so the deviation is
    // dropped.
    if (room <= 0.0f)
        return r;
    const float magnitude = std::abs (deviation);
    if (magnitude <= roomShare * room)
        return v;
    // Above 0.9 of the room a tanh knee takes over with matching value and slope, and levels off
    // at 0.95. With room 0.2 and a deviation of 0.2, the ratio 1 becomes about 0.948, so about
    // 0.19 is added.
    const float limited = (std::tanh ((magnitude / room - roomShare) / softKnee) * softKnee + roomShare) * room;
    return deviation > 0.0f ? r + limited : r - limited;
}

// Segment s must touch node k; the segment across the node is looked up as the other one, since
// its fold also matters in the fold-on-straight mode.
float foldCorner (CurveModel& curve, float y, int k, int s, float x)
{
    const int other = s == k - 1 ? k : k - 1;
    const float foldHere = foldCountOf (curve, s);
    const float foldOther = foldCountOf (curve, other);
    if (!(foldHere > 0.0f) && !(foldOther > 0.0f))
        return y;

    if (foldOnStraightEnabled())
    {
        // A corner fades out as a fold count on either side grows toward 1.
        const float d = foldHere > 0.0f && foldHere < 1.0f ? foldHere : 0.0f;
        const float e = foldOther > 0.0f && foldOther < 1.0f ? foldOther : 0.0f;
        if (d == 0.0f && e == 0.0f)
            return y;
        const float base = segmentValue (curve, s, x, SegmentMode::base);
        const float whole = d > 0.0f ? segmentValue (curve, s, x, SegmentMode::wholeFold) : base;
        // The weights add up to 1. Only counts strictly between 0 and 1 make d or e nonzero: d =
        // 0.25 and e = 0.5 give 0.375 of the corner, 0.375 of the base and 0.25 of the whole fold.
        return (1.0f - e) * (1.0f - d) * y + (1.0f - d) * e * base + d * whole;
    }

    if (!(foldHere > 0.0f))
        return y;

    const SegmentRecipe current = effectiveRecipe (curve, s);
    if (isBlending (curve, s))
    {
        // The blend is the share of the previous recipe. At 1 the current recipe is not consulted;
        // below 1 both offsets must apply, otherwise control falls through to the segment-value
        // difference.
        const float blend = curve.segGlide[static_cast<size_t> (s)].blend;
        float previousOffset = 0.0f;
        const bool previousApplies =
            foldOffset (curve, previousRecipeVariant (curve, s, current), s, x, previousOffset);
        if (blend >= 1.0f && previousApplies)
            return limitFoldedCorner (curve, y, previousOffset, s, x);
        float currentOffset = 0.0f;
        if (blend < 1.0f && previousApplies && foldOffset (curve, current, s, x, currentOffset))
            return limitFoldedCorner (curve, y, currentOffset + (previousOffset - currentOffset) * blend, s, x);
    }
    else
    {
        float plainOffset = 0.0f;
        if (foldOffset (curve, current, s, x, plainOffset))
            return limitFoldedCorner (curve, y, plainOffset, s, x);
    }

    // General route for folds that foldOffset declines, such as those in split windows: the fold
    // detail is the full value minus the base value.
    const float detail = segmentValue (curve, s, x, SegmentMode::full) - segmentValue (curve, s, x, SegmentMode::base);
    return limitFoldedCorner (curve, y, detail, s, x);
}

//==================================================================================================
// Bake-scope caches

namespace
{
    bool plainFoldOffsetApplies (const CurveModel& curve, const SegmentRecipe& r, int s) noexcept
    {
        return r.shapeRev == 0 && r.shapeW0 == 0.0f && r.shapeW1 == 1.0f && r.foldCount >= 1.0f &&
               r.foldHeight >= 0.0f && nodeX (curve, s + 1) - nodeX (curve, s) > 0.0f;
    }

    /** The fold offset of a plain (chord-based) recipe from its prepared record, with the same
        arithmetic as foldOffset. */
    float chordFoldOffset (const BakeScratch::FoldCornerRecord& c, FoldBankView bank, float x) noexcept
    {
        // The width is above 0 because a record is filled only after plainFoldOffsetApplies has
        // passed.
        const float t = (x - c.x0) / c.width;
        // Only the fields that foldedPosition reads are set here; the bend, heights and smooths
        // are taken straight from the record.
        SegmentRecipe fold;
        fold.foldShape = c.foldShape;
        fold.foldSpan = c.foldSpan;
        fold.foldCount = c.foldCount;
        fold.foldHeight = c.foldHeight;
        fold.foldTaper = c.foldTaper;
        const float f = foldedPosition (fold, t, bank);
        const float v = bendShape (f, c.bendS, c.bendSignedEL);
        const float base = c.c0 + (c.c1 - c.c0) * t;
        const float fades = nodeFades (t, c.leftSmooth, c.rightSmooth, c.foldNodeTaper);
        float offset = c.c0 + (c.c1 - c.c0) * v - base;
        if (fades < 1.0f)
            offset *= fades;
        return offset;
    }
} // namespace

// Leaves offset unchanged when it returns false. With blend 0.25, a previous offset of 0.4 and a
// current one of 0.2 give 0.25.
bool foldOffsetBlended (CurveModel& curve, int s, float x, float& offset)
{
    const SegmentRecipe current = effectiveRecipe (curve, s);
    if (!isBlending (curve, s))
        return foldOffset (curve, current, s, x, offset);
    const float blend = curve.segGlide[static_cast<size_t> (s)].blend;
    float previousOffset = 0.0f;
    if (!foldOffset (curve, previousRecipeVariant (curve, s, current), s, x, previousOffset))
        return false;
    if (blend >= 1.0f)
    {
        offset = previousOffset;
        return true;
    }
    float currentOffset = 0.0f;
    if (!foldOffset (curve, current, s, x, currentOffset))
        return false;
    offset = currentOffset + (previousOffset - currentOffset) * blend;
    return true;
}

float foldCornerCached (CurveModel& curve, float y, int k, int s, float x)
{
    if (!(foldCountOf (curve, s) > 0.0f))
    {
        const int other = s == k - 1 ? k : k - 1;
        return foldCountOf (curve, other) > 0.0f ? foldCorner (curve, y, k, s, x) : y;
    }
    // The range test protects both the record index and the bit shift below. A blending segment
    // would need two recipes, while a record holds one, so blends take the direct route.
    if (s < 0 || s >= BakeScratch::cachedSegments || curve.segBlendActive || foldOnStraightEnabled() ||
        !curve.inBakeScope())
        return foldCorner (curve, y, k, s, x);
    BakeScratch* scratch = BakeScratch::forThread (curve, true);
    if (scratch == nullptr)
        return foldCorner (curve, y, k, s, x);

    auto& cache = scratch->foldCorners;
    // A new scope clears only the masks. Old records may stay, since a record is read only after
    // its fast bit is set, and that happens after it is refilled.
    if (cache.scopeSerial != curve.bakeScope.scopeSerial)
    {
        cache.scopeSerial = curve.bakeScope.scopeSerial;
        cache.seen = 0;
        cache.fast = 0;
    }

    // One bit per segment, so cachedSegments must not exceed the 32 bits of the mask.
    const std::uint32_t bit = 1u << s;
    if ((cache.seen & bit) == 0)
    {
        // Marked before the test so that a segment that does not qualify is also examined just
        // once per scope. The recipe, nodes and heights must therefore stay unchanged while the
        // scope serial does.
        cache.seen |= bit;
        const SegmentRecipe r = effectiveRecipe (curve, s);
        if (plainFoldOffsetApplies (curve, r, s) && plainChord (r))
        {
            auto& record = cache.records[s];
            record.x0 = nodeX (curve, s);
            record.width = nodeX (curve, s + 1) - nodeX (curve, s);
            record.c0 = controlHeight (curve, s);
            record.c1 = controlHeight (curve, s + 1);
            record.leftSmooth = curve.pointWarpCount == 0 ? r.smooth : curve.effSmooth[static_cast<size_t> (s)];
            record.rightSmooth = curve.effSmooth[static_cast<size_t> (s + 1)];
            record.foldShape = r.foldShape;
            record.foldSpan = r.foldSpan;
            record.foldCount = r.foldCount;
            record.foldHeight = r.foldHeight;
            record.foldTaper = r.foldTaper;
            record.foldNodeTaper = r.foldNodeTaper;
            record.bendS = r.bendS;
            record.bendSignedEL = record.c0 <= record.c1 ? r.bendEL : -r.bendEL;
            cache.fast |= bit;
        }
    }

    if ((cache.fast & bit) == 0)
        return foldCorner (curve, y, k, s, x);
    return limitFoldedCorner (curve, y, chordFoldOffset (cache.records[s], foldBankOf (curve), x), s, x);
}

// Looks up each cacheable segment's run, stores it if a scratch is available, and reports whether
// a weight was positive.
bool buildShapeRunCache (CurveModel& curve)
{
    BakeScratch* scratch =
        curve.inBakeScope() || curve.bakeScope.scopeScratch != nullptr ? BakeScratch::forThread (curve, true) : nullptr;
    // The valid flag stays down while the entries are rewritten and goes up after the serial is
    // stored, so a half-filled cache is not marked usable.
    curve.bakeScope.shapeRunCacheValid = false;
    const int segments = nodeCount (curve) - 1;
    bool anyRun = false;
    // Slots past the curve's last segment are written too, as runs of themselves with weight 0, so
    // nothing from a longer curve remains.
    for (int s = 0; s < BakeScratch::cachedSegments; ++s)
    {
        int first = s;
        int last = s;
        float weight = 0.0f;
        if (s < segments && curve.segmentFoldActive (s))
            weight = shapeRunLookup (curve, s, first, last);
        if (!(weight > 0.0f))
        {
            first = s;
            last = s;
            weight = 0.0f;
        }
        anyRun = anyRun || weight > 0.0f;
        if (scratch != nullptr)
        {
            scratch->shapeRuns.weight[s] = weight;
            // Run bounds are stored in 8 signed bits, so segment indexes must stay at or below
            // 127.
            scratch->shapeRuns.first[s] = static_cast<std::int8_t> (first);
            scratch->shapeRuns.last[s] = static_cast<std::int8_t> (last);
        }
    }
    if (scratch != nullptr)
    {
        scratch->shapeRuns.scopeSerial = curve.bakeScope.scopeSerial;
        curve.bakeScope.shapeRunCacheValid = true;
    }
    return anyRun;
}

} // namespace shaper::model
