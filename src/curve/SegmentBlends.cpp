/*
 * Produces segment values that take more than one shape or recipe evaluation. The windowed entry
 * installs the run's fold window, then evaluates either the current recipe or a crossfade with the
 * previous one. The unfolded base turns a shape value into its share of the way between two end
 * levels and maps that share onto node heights, first for the segment's own window and then,
 * inside a run, for the whole run's window.
 */
#include "curve/SegmentBlends.h"

#include "curve/FoldRunWindow.h"
#include "curve/NodeCurveEvaluation.h"
#include "curve/RecipeEvaluation.h"
#include "curve/SegmentAccess.h"
#include "curve/ShapeRuns.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace shaper::model
{
using namespace segmentAccess;

namespace
{
    constexpr double flatWindow = 1.0e-9;
    constexpr float atEndFrom = 0.999999f;
    constexpr double minWindowSpan = 1.0e-9;

    // The result is not clamped, and falling levels work too: 0.5 between 0.8 and 0.2 gives 0.5.
    // When flat is set, the returned 0 is only a placeholder that callers replace.
    double normalised (double value, double start, double end, bool& flat)
    {
        flat = std::abs (end - start) < flatWindow;
        return flat ? 0.0 : (value - start) / (end - start);
    }
} // namespace

float segmentValueBlended (CurveModel& curve, int s, float x, SegmentMode mode, float blend)
{
    const SegmentRecipe current = effectiveRecipe (curve, s);
    // The previous recipe never shares a fit slot with the current one.
    const float previousValue = segmentValueSteps (curve, previousRecipeVariant (curve, s, current), s, x, mode,
                                                   static_cast<int> (mode) + previousRecipeFitModeOffset);
    if (blend >= 1.0f)
        return previousValue;
    const float currentValue = segmentValueSteps (curve, current, s, x, mode, static_cast<int> (mode));
    // blend is the previous recipe's share: 0.25 between a previous 0.8 and a current 0.4 gives
    // 0.5.
    return currentValue + (previousValue - currentValue) * blend;
}

float segmentValueWindowed (CurveModel& curve, int s, float x, SegmentMode mode)
{
    const FoldRunWindow window = shapeRunWindow (curve, s);
    // Declared outside the if so that the window stays installed until the function returns,
    // covering both recipes of a blend.
    std::optional<FoldRunWindowScope> installed;
    if (window.active)
        installed.emplace (window);

    if (isBlending (curve, s))
        return segmentValueBlended (curve, s, x, mode, curve.segGlide[static_cast<size_t> (s)].blend);
    return segmentValueSteps (curve, effectiveRecipe (curve, s), s, x, mode, static_cast<int> (mode));
}

float windowBaseValue (CurveModel& curve, const SegmentRecipe& r, int s, float t, float y0, float y1, FoldBankView bank)
{
    const bool reversed = r.shapeRev != 0;
    const float w0 = r.shapeW0;
    const float w1 = r.shapeW1;
    // A reversed segment walks its window backwards: for 0.25 to 0.75 and t = 0.2, p is 0.65
    // instead of 0.35. The smooth values swap sides with it.
    const float p = reversed ? w0 + (w1 - w0) * (1.0f - t) : w0 + (w1 - w0) * t;
    const float ownRight = curve.effSmooth[static_cast<size_t> (s + 1)];
    const float smoothLeft = reversed ? ownRight : r.smooth;
    const float smoothRight = reversed ? r.smooth : ownRight;

    SegmentRecipe unfolded = r;
    unfolded.foldCount = 0.0f;
    auto shapeAt = [&] (float position, bool atEnd)
    { return static_cast<double> (evaluateRecipe (unfolded, smoothLeft, smoothRight, y0, y1, position, atEnd, bank)); };

    const double e0 = shapeAt (w0, false);
    const double e1 = shapeAt (w1, w1 >= atEndFrom);
    const double ep = shapeAt (p, p >= atEndFrom);
    bool flat = false;
    // At t = 0 a reversed segment sits at w1, where g is 1; the flip makes it 0, so the segment
    // still starts at y0. The flat case needs no flip, because t already runs forward.
    double g = normalised (ep, e0, e1, flat);
    if (flat)
        g = t;
    else if (reversed)
        g = 1.0 - g;
    // Like every windowed value, the base is kept inside [-1, 1]: a narrow window over a nearly
    // flat stretch of the shape renormalises small wiggles into large ones.
    const float v = clampToRange (static_cast<float> (y0 + (static_cast<double> (y1) - y0) * g));

    int first = s;
    int last = s;
    const float w = shapeRunLookup (curve, s, first, last);
    if (!(w > 0.0f))
        return v;

    // In a reversed run the windows descend from segment to segment, so the last one holds the
    // lowest start and the first one the highest end.
    const float lo = reversed ? windowStart (curve, last) : windowStart (curve, first);
    const float hi = reversed ? windowEnd (curve, first) : windowEnd (curve, last);
    const double runStart = shapeAt (lo, false);
    const double runEnd = shapeAt (hi, hi >= atEndFrom);
    double runPosition = normalised (ep, runStart, runEnd, flat);
    // The fallback measures p, which already runs backwards when reversed, so unlike the flat case
    // above it does need the flip that follows.
    if (flat)
        runPosition = (static_cast<double> (p) - lo) / std::max (minWindowSpan, static_cast<double> (hi) - lo);
    if (reversed)
        runPosition = 1.0 - runPosition;

    // The run spans its outer control heights, so the heights of nodes inside it do not enter this
    // interpolation. At full weight the segment's own value drops out.
    const double cFirst = controlHeight (curve, first);
    const double cLast = controlHeight (curve, last + 1);
    const float runValue = static_cast<float> (cFirst + (cLast - cFirst) * runPosition);
    return clampToRange (w >= 1.0f ? runValue : v + (runValue - v) * w);
}

float segmentValueFull (CurveModel& curve, int s, float x)
{
    if (isBlending (curve, s))
        return segmentValueBlended (curve, s, x, SegmentMode::full, curve.segGlide[static_cast<size_t> (s)].blend);
    return segmentValueSteps (curve, effectiveRecipe (curve, s), s, x, SegmentMode::full,
                              static_cast<int> (SegmentMode::full));
}

} // namespace shaper::model
