/*
 * Computes the height of a curve segment at x. The entry point chooses between the windowed fold,
 * blended and ordinary routes; the ordinary one adapts the recipe to the mode, reads the control
 * heights and evaluates the shape. Cut shape windows go through a SegmentWarp that stretches the
 * visible part over the whole segment, and shapes that would leave -1..1 are drawn back towards
 * the straight line by a fit factor. Finding that factor means scanning the segment, so it is
 * memoised per thread under a hash of its inputs. Control heights must be refreshed before they
 * are read.
 */
#include "curve/SegmentValue.h"

#include "chain/Fnv1a.h"
#include "curve/BakeScratch.h"
#include "curve/FoldRunWindow.h"
#include "curve/NodeCurveEvaluation.h"
#include "curve/RecipeEvaluation.h"
#include "curve/SegmentAccess.h"
#include "curve/SegmentBlends.h"
#include "curve/SegmentWarp.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace shaper::model
{
using namespace segmentAccess;

namespace
{
    constexpr float atEndMargin = 1.0e-6f; // x this close to the right node counts as its end
    constexpr double flatWindow = 1.0e-9;
    constexpr double atEndFrom = 0.999999;
    constexpr double noLimit = 1.0e300;
    constexpr double limitCountsAsOne = 0.99999;
    constexpr double minDeviation = 1.0e-12;
    constexpr double railSlack = 1.00002;     // single-precision limit allowed just past the rails
    constexpr double probeStepScale = 2.5e-4; // largest tolerated float / double shape gap
    constexpr double valueToleranceScale = 1.0e-5;
    constexpr double blendRatioScale = 0.0625; // a 16th of the span ratio starts the blend
    constexpr double blendLogBase = 16.0;
    constexpr float shortfallShare = 0.05f; // the fit gives away 5 % of its shortfall more
    constexpr int gridStepsPerUnit = 1024;
    // Grid index j stands for x = j / 1024 - 1, so 0, 1024 and 2048 are x = -1, 0 and 1.
    constexpr int gridLast = 2048;

    constexpr std::uint64_t fitKeySeed = 0x14650fb0739d0383ull;
    constexpr std::uint32_t runWindowMarker = 0x46415221u;

    constexpr int fitModes = 6;
    constexpr int fitSegments = 32;
    constexpr int fitTableSize = fitModes * fitSegments; // 192

    // Direct fit indices run up to fitTableSize - 1, so the scratch table must have the same size.
    static_assert (fitTableSize == segmentFitTableSize);

    bool partialWindow (const SegmentRecipe& r)
    {
        return r.shapeW0 != 0.0f || r.shapeW1 != 1.0f;
    }

    // Reads node i + 1, so i must not be the last node.
    float rightSmooth (const CurveModel& curve, int i)
    {
        return curve.effSmooth[static_cast<size_t> (i + 1)];
    }

    /** The full-window value of the recipe at x (t along the segment). */
    float plainValue (const CurveModel& curve, const SegmentRecipe& r, int i, float x, float t, float x1, float y0,
                      float y1, FoldBankView bank)
    {
        const float smoothLeft = r.smooth;
        const float smoothRight = rightSmooth (curve, i);
        // Reversal mirrors the shape in both directions: it is read at 1 - t with the node smooths
        // swapped, and the result is taken from 1. The segment thus still runs from y0 to y1; t =
        // 0.25 reads the shape at 0.75, and 0.9 there becomes 0.1.
        if (r.shapeRev != 0)
            return y0 +
                   (y1 - y0) * (1.0f - evaluateRecipeWindowed (r, smoothRight, smoothLeft, y0, y1, 1.0f - t, bank));
        return y0 + (y1 - y0) * evaluateRecipe (r, smoothLeft, smoothRight, y0, y1, t, x >= x1 - atEndMargin, bank);
    }

    // Expects the detail to be filled in already, because the window's offsets and scales come
    // from it. The warp keeps a pointer to r, so the recipe must outlive it.
    SegmentWarp makeWarp (const CurveModel& curve, const SegmentRecipe& r, int i, float y0, float y1, FoldBankView bank,
                          const SegmentFitDetail& detail)
    {
        SegmentWarp warp;
        warp.recipe = &r;
        warp.x0 = nodeX (curve, i);
        warp.x1 = nodeX (curve, i + 1);
        warp.y0 = y0;
        warp.y1 = y1;
        const bool reversed = r.shapeRev != 0;
        // The smooth values belong to the shape's ends, which trade nodes when the shape is
        // reversed.
        warp.state.smoothLeft = reversed ? rightSmooth (curve, i) : r.smooth;
        warp.state.smoothRight = reversed ? r.smooth : rightSmooth (curve, i);
        warp.state.bank = bank;
        warp.valueOffset = detail.valueOffset;
        warp.valueScale = detail.valueScale;
        warp.rawOffset = detail.preciseOffset;
        warp.rawScale = detail.preciseScale;
        warp.slope = static_cast<double> (y1) - static_cast<double> (y0);
        warp.blend = detail.toleranceBlend;
        warp.maximumStep = (1.0 - detail.toleranceBlend) * probeStepScale;
        // Converts a height tolerance into a position tolerance: a span of 0.5 allows 2e-5. On a
        // flat segment position has no effect on height, so there is no limit.
        warp.tolerance = y1 == y0 ? noLimit : valueToleranceScale / std::abs (static_cast<double> (y1) - y0);
        return warp;
    }

    // An input that changes the fit must be mixed in here, or a stale factor would be reused. The
    // mode is absent because the caller has already applied it to the recipe's fold count.
    std::uint64_t fitKeyOf (const CurveModel& curve, const SegmentRecipe& r, int i, float y0, float y1,
                            FoldBankView bank)
    {
        Fnv1a key{ fitKeySeed };
        key.mix (static_cast<std::uint32_t> (r.type));
        key.mix (r.tension);
        key.mix (static_cast<std::uint32_t> (r.count));
        mixContinuousFields (key, r, FieldHashing::always);
        key.mix (r.shapeW0);
        key.mix (r.shapeW1);
        key.mix (static_cast<std::uint32_t> (r.shapeRev != 0 ? 1 : 0));
        mixContinuousFields (key, r, FieldHashing::unlessDefault);
        const FoldRunWindow& run = FoldRunWindow::current();
        // The fold weight depends on the thread's run window, so the same recipe can need another
        // fit inside a run.
        if (run.active)
        {
            key.mix (runWindowMarker);
            key.mix (run.start);
            key.mix (run.end);
            key.mix (run.smoothStart);
            key.mix (run.smoothEnd);
            key.mix (run.mix);
        }
        const float x0 = nodeX (curve, i);
        key.mix (r.smooth);
        key.mix (rightSmooth (curve, i));
        key.mix (y0);
        key.mix (y1);
        key.mix (x0);
        key.mix (nodeX (curve, i + 1) - x0);
        const int ringLength = bank.ringLength();
        key.mix (static_cast<std::uint32_t> (ringLength));
        for (int k = 0; k < ringLength; ++k)
            key.mix (static_cast<std::uint32_t> (bank.shapeAt (k)));
        // Setting the low bit keeps the key from being 0, so an entry whose key is 0 never
        // matches.
        return key.h | 1u;
    }

    /** Calls visit (x, u) for every table grid point strictly inside the segment, or for its
        midpoint when none lies inside. */
    template <typename Visit>
    void forEachGridSample (float x0, float x1, Visit&& visit)
    {
        // Rounding outwards may take in points on or beyond the nodes, which the test on u then
        // drops. For a segment from 0 to 0.5 the indices 1024..1536 are tried and 511 of them
        // visited. The caller must make sure that x1 > x0. A visitor returning false ends the
        // walk.
        const int firstIndex = std::max (0, static_cast<int> (std::floor ((x0 + 1.0f) * gridStepsPerUnit)));
        const int lastIndex = std::min (gridLast, static_cast<int> (std::ceil ((x1 + 1.0f) * gridStepsPerUnit)));
        bool any = false;
        for (int j = firstIndex; j <= lastIndex; ++j)
        {
            const float xj = static_cast<float> (j) / gridStepsPerUnit - 1.0f;
            const float u = (xj - x0) / (x1 - x0);
            if (u > 0.0f && u < 1.0f)
            {
                any = true;
                if (!visit (xj, u))
                    return;
            }
        }
        if (!any)
            visit (x0 + 0.5f * (x1 - x0), 0.5f);
    }

    // Finds the largest factor by which the deviation from the straight line can be scaled with
    // each sample still within -1..1. With the line at 0.5 and the shape at 1.5 the deviation is 1
    // and the limit 0.5, which lands on 1. Results above 1 mean there is room to spare; segmentFit
    // caps them.
    double fullWindowFit (const CurveModel& curve, const SegmentRecipe& r, int i, float y0, float y1, FoldBankView bank)
    {
        if (foldStaysInside (r, y0, y1, true))
            return 1.0;
        const float x0 = nodeX (curve, i);
        const float x1 = nodeX (curve, i + 1);
        if (!(x1 > x0))
            return 1.0;

        double limit = noLimit;
        forEachGridSample (x0, x1,
                           [&] (float xj, float u)
                           {
                               const float v = plainValue (curve, r, i, xj, u, x1, y0, y1, bank);
                               if (!std::isfinite (v))
                               {
                                   limit = 0.0; // a non-finite fold degrades the segment to its straight line
                                   return false;
                               }
                               const double line = y0 + (static_cast<double> (y1) - y0) * u;
                               const double d = v - line;
                               // A deviation of nearly zero cannot leave the range by itself and
                               // would only make the quotient explode.
                               if (std::abs (d) > minDeviation && std::isfinite (d))
                                   limit = std::min (limit, ((d > 0.0 ? 1.0 : -1.0) - line) / d);
                               return true;
                           });
        // A shortfall this small is treated as rounding; without the snap it would needlessly send
        // the segment through the scaling path.
        if (limit >= limitCountsAsOne && limit < 1.0)
            limit = 1.0;
        // The limit turns negative when the line itself lies outside the range, and the factor is
        // then 0.
        return std::max (0.0, limit);
    }

    // Works in two steps: it measures the shape at both window ends in single and double
    // precision, which gives the offsets and scales that stretch the window over the segment, and
    // then samples the warped result for the largest usable factor. Besides returning the factor
    // it fills detail, which the caller needs to build the same warp.
    double partialWindowFit (const CurveModel& curve, const SegmentRecipe& r, int i, float y0, float y1,
                             FoldBankView bank, SegmentFitDetail& detail)
    {
        const bool reversed = r.shapeRev != 0;
        const float smoothLeft = reversed ? rightSmooth (curve, i) : r.smooth;
        const float smoothRight = reversed ? r.smooth : rightSmooth (curve, i);
        const bool endAtOne = r.shapeW1 >= atEndFrom;
        const float e0 = evaluateRecipe (r, smoothLeft, smoothRight, y0, y1, r.shapeW0, false, bank);
        const float e1 = evaluateRecipe (r, smoothLeft, smoothRight, y0, y1, r.shapeW1, endAtOne, bank);
        const double p0 = evaluateRecipePrecise (r, smoothLeft, smoothRight, y0, y1, r.shapeW0, false, bank);
        const double p1 = evaluateRecipePrecise (r, smoothLeft, smoothRight, y0, y1, r.shapeW1, endAtOne, bank);
        const double dN = static_cast<double> (e1) - static_cast<double> (e0);
        const double dP = p1 - p0;
        const double span = std::abs (static_cast<double> (y1) - y0);
        double blend = 0.0;
        // Compares the nodes' height span with the shape's span inside the window on a base-16
        // logarithm: a ratio of 16 gives 0, 64 gives 0.5, and 256 or more gives 1. A flat window
        // keeps 0.
        if (std::abs (dP) >= flatWindow)
            blend = std::clamp (std::log (span / std::abs (dP) * blendRatioScale) / std::log (blendLogBase), 0.0, 1.0);
        // A NaN passes through clamp unchanged, so it is replaced here.
        if (!std::isfinite (blend))
            blend = 0.0;

        detail.sampleFlag = false;
        detail.preciseOffset = p0;
        detail.preciseScale = dP;
        detail.toleranceBlend = blend;
        detail.valueOffset = e0;
        detail.valueScale = dN;

        const float x0 = nodeX (curve, i);
        const float x1 = nodeX (curve, i + 1);
        // A forward window that is flat in single precision is not sampled; the limits stay open,
        // and segmentValueSteps draws the straight line for it.
        const bool checkFloat = reversed || std::abs (dN) >= flatWindow;
        // lim1 and lim2 limit the adjusted position, with and without slack at the rails; lim3
        // limits the raw position.
        double lim1 = noLimit;
        double lim2 = noLimit;
        double lim3 = noLimit;
        bool allInside = true;

        if (x1 > x0 && checkFloat)
        {
            // Must come after the detail fields above are set, since the warp copies them.
            const SegmentWarp warp = makeWarp (curve, r, i, y0, y1, bank, detail);
            const double dy = static_cast<double> (y1) - y0;
            forEachGridSample (x0, x1,
                               [&] (float, float u)
                               {
                                   const SegmentWarp::Result m = warp.map (u, false);
                                   const double line = y0 + dy * u;
                                   if (!m.withinTolerance)
                                       detail.sampleFlag = true;
                                   const double g = m.adjustedPosition;
                                   // Uses the height the evaluation would draw: the warp's own
                                   // value within tolerance, otherwise one rebuilt from the
                                   // adjusted position.
                                   const double value = m.withinTolerance ? static_cast<double> (m.value) : y0 + dy * g;
                                   // Written as a negation so that a NaN also counts as outside.
                                   if (!(std::abs (value) <= 1.0))
                                       allInside = false;
                                   const double d = (g - u) * dy;
                                   if (std::abs (d) > minDeviation && std::isfinite (d))
                                   {
                                       const double rail = d > 0.0 ? 1.0 : -1.0;
                                       lim1 = std::min (lim1, (rail * railSlack - line) / d);
                                       lim2 = std::min (lim2, (rail - line) / d);
                                   }
                                   const double dp = (m.rawPosition - u) * dy;
                                   if (std::abs (dp) > minDeviation && std::isfinite (dp))
                                       lim3 = std::min (lim3, ((dp > 0.0 ? 1.0 : -1.0) - line) / dp);
                                   return true;
                               });
        }
        if (lim3 >= limitCountsAsOne && lim3 < 1.0)
            lim3 = 1.0;
        // The adjusted samples may relax the raw limit: fully if they all stay inside, otherwise
        // up to twice lim2 less 1. With lim3 = 0.97 and lim2 = 0.99 the limit rises to 0.98. lim1
        // still caps the result.
        if (checkFloat)
            lim3 = std::max (lim3, allInside ? 1.0 : std::min (2.0 * lim2 - 1.0, 1.0));
        return std::max (0.0, std::min (lim1, lim3));
    }
} // namespace

// Builds the recipe in layers, and the order matters: the glide's continuous fields cover the
// node's, morphing replaces the corner fields, bypass then pulls smooth towards 1, and point warps
// finally override smooth altogether.
SegmentRecipe effectiveRecipe (const CurveModel& curve, int i) noexcept
{
    const auto s = static_cast<size_t> (i);
    SegmentRecipe r = curve.nodes[s].recipe();
    const SegmentGlide& glide = curve.segGlide[s];
    r.copyContinuousFrom (glide);
    if (curve.morphing)
    {
        r.smooth = curve.mirSmooth[s];
        r.hardness = curve.mirHardness[s];
        r.tilt = curve.mirTilt[s];
    }
    const float bypass = curve.mirBypass[s];
    if (bypass >= 1.0f)
        r.smooth = 1.0f;
    else if (bypass > 0.0f)
        r.smooth += (1.0f - r.smooth) * bypass;
    if (curve.pointWarpCount > 0)
        r.smooth = curve.effSmooth[s];
    return r;
}

// Takes tension, window, type, count and reversal from the glide's previous values, while the
// continuous fields and the corner shaping stay those of the current recipe.
SegmentRecipe previousRecipeVariant (const CurveModel& curve, int i, const SegmentRecipe& current) noexcept
{
    const SegmentGlide& glide = curve.segGlide[static_cast<size_t> (i)];
    SegmentRecipe r = current;
    r.tension = glide.prevTension;
    r.shapeW0 = glide.prevShapeW0;
    r.shapeW1 = glide.prevShapeW1;
    r.type = glide.prevType;
    r.count = static_cast<std::int8_t> (glide.prevCount);
    r.shapeRev = glide.prevShapeRev;
    return r;
}

float segmentFit (CurveModel& curve, const SegmentRecipe& r, int i, float y0, float y1, FoldBankView bank, int fitMode,
                  SegmentFitDetail* detail)
{
    const std::uint64_t key = fitKeyOf (curve, r, i, y0, y1, bank);
    // The first 32 segments have a fixed slot per mode, so segment 3 in mode 2 uses slot 20.
    // Others share slots by hash; a collision costs a fresh computation but not a wrong value,
    // because the full key is compared.
    const int index = i >= 0 && i < fitSegments && fitMode >= 0 && fitMode < fitModes
                          ? fitModes * i + fitMode
                          : static_cast<int> (key % static_cast<std::uint64_t> (fitTableSize));
    // The memo lives in the evaluating thread's workspace; where none may be had (a realtime
    // thread without one) the fit is computed afresh, which gives the same value.
    BakeScratch* scratch = BakeScratch::forThread (curve, curve.inBakeScope());
    SegmentFitEntry unmemoised;
    SegmentFitEntry& entry = scratch != nullptr ? scratch->fitTable[index] : unmemoised;
    if (entry.key != key)
    {
        entry.key = key;
        // The full-window fit leaves detail alone, so values of the slot's former owner must be
        // cleared here.
        entry.detail = {};
        entry.fit = partialWindow (r) ? partialWindowFit (curve, r, i, y0, y1, bank, entry.detail)
                                      : fullWindowFit (curve, r, i, y0, y1, bank);
    }

    float k = static_cast<float> (std::min (entry.fit, 1.0));
    // The samples can miss a peak between grid points, so a reduced factor shrinks a little more:
    // 0.8 becomes 0.8 * 0.99 = 0.792. Exactly 1 stays 1, which callers test for.
    if (k < 1.0f)
        k *= 1.0f - shortfallShare * (1.0f - k);
    if (detail != nullptr)
        *detail = entry.detail;
    return k;
}

// Evaluates the given recipe without looking at glides or blends. fitMode only selects the memo
// slot; it does not affect the value.
float segmentValueSteps (CurveModel& curve, const SegmentRecipe& recipe, int i, float x, SegmentMode mode, int fitMode)
{
    SegmentRecipe r = recipe;
    bool windowedBase = false;
    if (mode != SegmentMode::full && r.foldCount > 0.0f)
    {
        // With a fold count of 0.4 on a full window, base mode evaluates without the fold, and the
        // remaining mode below raises the count to a whole fold. A cut window keeps its count in
        // base mode and is handed to windowBaseValue.
        if (mode == SegmentMode::base && !foldOnStraightEnabled())
        {
            if (partialWindow (r))
                windowedBase = true;
            else
                r.foldCount = 0.0f;
        }
        else if (mode == SegmentMode::base)
        {
            if (r.foldCount < 1.0f)
                r.foldCount = 0.0f; // whole folds stay in the base under the switch
        }
        else if (r.foldCount < 1.0f)
        {
            r.foldCount = 1.0f;
        }
    }

    // y0 and y1 come from controlY, which is out of date while the curve is dirty.
    if (curve.dirty)
        refreshControlHeights (curve);
    const float x0 = nodeX (curve, i);
    const float x1 = nodeX (curve, i + 1);
    const float y0 = curve.controlY[static_cast<size_t> (i)];
    const float y1 = curve.controlY[static_cast<size_t> (i + 1)];
    // Coinciding nodes take the right node's height, which also keeps the division for t away from
    // zero.
    if (x1 - x0 <= 0.0f)
        return y1;
    const FoldBankView bank = foldBankOf (curve);
    const float t = (x - x0) / (x1 - x0);

    if (windowedBase)
        return windowBaseValue (curve, r, i, t, y0, y1, bank);

    if (partialWindow (r))
    {
        SegmentFitDetail detail;
        // Has to run before makeWarp, because it fills the detail that the warp is built from.
        const float k = segmentFit (curve, r, i, y0, y1, bank, fitMode, &detail);
        // A flat window has no span to stretch between the nodes, so the segment becomes the
        // straight line.
        if (r.shapeRev == 0 && std::abs (static_cast<float> (detail.valueScale)) < 1.0e-9f)
            return y0 + (y1 - y0) * t;
        const SegmentWarp warp = makeWarp (curve, r, i, y0, y1, bank, detail);
        const SegmentWarp::Result m = warp.map (t, !detail.sampleFlag);
        // The warp's direct value is used only when it is within tolerance and needs no scaling.
        // Otherwise the height is rebuilt from a position pulled back towards t: t = 0.5, g = 0.9
        // and k = 0.5 give 0.7 of the way from y0 to y1.
        if (m.withinTolerance && k == 1.0f)
            return clampToRange (m.value);
        const double g = m.adjustedPosition;
        return clampToRange (static_cast<float> (y0 + (static_cast<double> (y1) - y0) * (t + k * (g - t))));
    }

    // Only folds with a negative foldHeight that may leave the range pay for a fit; the rest are
    // evaluated directly.
    if (r.foldHeight < 0.0f && r.foldCount > 0.0f && !foldStaysInside (r, y0, y1, false))
    {
        const float v = plainValue (curve, r, i, x, t, x1, y0, y1, bank);
        const float k = segmentFit (curve, r, i, y0, y1, bank, fitMode, nullptr);
        // The grid can miss a peak at this x, so the value itself is checked too before it is
        // returned unscaled.
        if (k == 1.0f && std::abs (v) <= 1.0f)
            return v;
        const float line = y0 + (y1 - y0) * t;
        float result = v;
        // Scaling cannot repair a non-finite value, so the line replaces it and no NaN reaches the
        // result.
        if (!std::isfinite (v) || k <= 0.0f)
            result = line;
        else if (k != 1.0f)
            result = line + (v - line) * k;
        return clampToRange (result);
    }

    return plainValue (curve, r, i, x, t, x1, y0, y1, bank);
}

// An active segment fold takes precedence over a blend, so a segment with both goes through the
// windowed route.
float segmentValue (CurveModel& curve, int i, float x, SegmentMode mode)
{
    if (curve.segmentFoldActive (i))
        return segmentValueWindowed (curve, i, x, mode);
    if (isBlending (curve, i))
        return segmentValueBlended (curve, i, x, mode, curve.segGlide[static_cast<size_t> (i)].blend);
    return segmentValueSteps (curve, effectiveRecipe (curve, i), i, x, mode, static_cast<int> (mode));
}

} // namespace shaper::model
