/*
 * Computes a segment's shape in stages: with neither bend nor fold it is the legacy type;
 * otherwise the fold ring replaces t, height and taper scale its distance from t, and the bend is
 * applied to the result. One template serves both precisions, so they follow the same steps. The
 * windowed entry samples the single-precision function at the window's ends and at the wanted
 * position, then renormalises. The inside test only bounds the fold and never samples it.
 */
#include "curve/RecipeEvaluation.h"

#include <algorithm>
#include <cmath>

namespace shaper::model
{
namespace
{
    constexpr float bendThreshold = 1.0e-4f; // smaller bends count as none
    constexpr float foldOnFrom = 0.5f;       // fold counts from here up take the folded path
    constexpr double flatWindow = 1.0e-9;
    // Lets a position rounded to just under 1 still take the end value of types that jump there.
    constexpr float atEndFrom = 0.999999f;
    constexpr float insideLimit = 0.9999f;

    template <typename Real>
    Real shapeWithFold (const SegmentRecipe& r, Real foldCount, Real smoothL, Real smoothR, Real y0, Real y1, Real t,
                        bool atEnd, FoldBankView bank)
    {
        // A count between 0 and 1 crossfades the unfolded and the one-fold shape, so a gliding
        // count fades the fold in without a jump: 0.25 gives a quarter of the way from a to b. The
        // recursion stops at once, because 0 and 1 both fail this test.
        if (foldCount > Real (0) && foldCount < Real (1))
        {
            const Real a = shapeWithFold (r, Real (0), smoothL, smoothR, y0, y1, t, atEnd, bank);
            const Real b = shapeWithFold (r, Real (1), smoothL, smoothR, y0, y1, t, atEnd, bank);
            return a + (b - a) * foldCount;
        }

        const Real bendS = r.bendS;
        const Real bendEL = r.bendEL;
        const bool folded = foldCount >= Real (foldOnFrom);
        const bool bent = std::abs (bendS) > Real (bendThreshold) || std::abs (bendEL) > Real (bendThreshold);
        if (!bent && !folded)
            return legacyShape (r.type, Real (r.tension), r.count, y1 >= y0, t, atEnd);

        Real folding = t;
        if (folded)
        {
            const Real position = r.foldSpan != 0.0f ? Real (r.foldShape) + Real (r.foldSpan) * t : Real (r.foldShape);
            folding = foldRingValue (position, t, foldCount, bank);
            const Real height = r.foldHeight;
            const Real taper = r.foldTaper;
            // Height and taper scale the fold's distance from t, not its value: height 0 leaves
            // the straight line and -1 mirrors the fold about it. A positive taper weakens the
            // fold toward t = 0, a negative one toward t = 1. With height 1 and taper 0.5, half
            // the distance remains at t = 0 and all of it at t = 1.
            if (r.foldHeight != 1.0f || r.foldTaper != 0.0f)
                folding =
                    t + height *
                            (Real (1) - std::max (taper, Real (0)) * (Real (1) - t) - std::max (-taper, Real (0)) * t) *
                            (folding - t);
        }

        // A positive ease bend always bulges toward +y, whichever way the segment runs.
        const Real ease = y1 >= y0 ? bendEL : -bendEL;
        if (!folded)
            return bendShape (t, bendS, ease);

        if (foldOnStraightEnabled())
            return bendShape (foldStraightTaper (folding, t, smoothL, smoothR, Real (r.foldNodeTaper)), bendS, ease);

        const Real v = bendShape (folding, bendS, ease);
        const Real w = foldNodeWeight (t, Real (r.shapeW0), Real (r.shapeW1), smoothL, smoothR, Real (r.foldNodeTaper));
        if (w >= Real (1))
            return v;
        // Near the nodes the fold fades into the recipe's unfolded shape.
        const Real u = shapeWithFold (r, Real (0), smoothL, smoothR, y0, y1, t, atEnd, bank);
        return u + (v - u) * w;
    }
} // namespace

float evaluateRecipe (const SegmentRecipe& r, float smoothLeft, float smoothRight, float y0, float y1, float t,
                      bool atEnd, FoldBankView bank) noexcept
{
    return shapeWithFold<float> (r, r.foldCount, smoothLeft, smoothRight, y0, y1, t, atEnd, bank);
}

double evaluateRecipePrecise (const SegmentRecipe& r, float smoothLeft, float smoothRight, float y0, float y1, double t,
                              bool atEnd, FoldBankView bank) noexcept
{
    return shapeWithFold<double> (r, r.foldCount, smoothLeft, smoothRight, y0, y1, t, atEnd, bank);
}

float evaluateRecipeWindowed (const SegmentRecipe& r, float smoothLeft, float smoothRight, float y0, float y1, float t,
                              FoldBankView bank) noexcept
{
    const float shapeW0 = r.shapeW0;
    const float shapeW1 = r.shapeW1;
    if (shapeW0 == 0.0f && shapeW1 == 1.0f)
        return evaluateRecipe (r, smoothLeft, smoothRight, y0, y1, t, t >= atEndFrom, bank);

    // The levels at the window's two ends become 0 and 1. With levels 0.2 and 0.6, a shape value
    // of 0.3 comes out as 0.25.
    const float e0 = evaluateRecipe (r, smoothLeft, smoothRight, y0, y1, shapeW0, false, bank);
    const float e1 = evaluateRecipe (r, smoothLeft, smoothRight, y0, y1, shapeW1, shapeW1 >= atEndFrom, bank);
    // A window over a flat stretch of the shape is drawn as the straight segment.
    if (std::abs (static_cast<double> (e1) - static_cast<double> (e0)) < flatWindow)
        return t;
    const float position = shapeW0 + (shapeW1 - shapeW0) * t;
    return (evaluateRecipe (r, smoothLeft, smoothRight, y0, y1, position, position >= atEndFrom, bank) - e0) /
           (e1 - e0);
}

bool foldStaysInside (const SegmentRecipe& r, float y0, float y1, bool bendAllowed) noexcept
{
    const float bendS = r.bendS;
    const float bendEL = r.bendEL;
    const float foldTaper = r.foldTaper;
    const bool bent = bendS != 0.0f || bendEL != 0.0f;
    // False here means the bound does not apply, not that the fold was found to overshoot.
    if (r.shapeRev != 0 || r.foldCount < 1.0f || (bent && !bendAllowed))
        return false;

    // The larger of the taper's factors at the two ends, times the height. With height 0.25 and no
    // taper the range is -0.25 to 1.25, so nodes at -0.5 and 0.5 reach +-0.75 and pass, while -0.8
    // and 0.8 reach +-1.2 and fail.
    const float reach =
        std::max (std::abs (1.0f - std::max (-foldTaper, 0.0f)), std::abs (1.0f - std::max (foldTaper, 0.0f))) *
        std::abs (r.foldHeight);
    float lo = -reach;
    float hi = 1.0f + reach;
    if (bent)
    {
        const float ease = y1 >= y0 ? bendEL : -bendEL;
        lo = bendShape (lo, bendS, ease);
        hi = bendShape (hi, bendS, ease);
    }
    const float a = y0 + (y1 - y0) * lo;
    const float b = y0 + (y1 - y0) * hi;
    return std::isfinite (a) && std::isfinite (b) && std::abs (a) <= insideLimit && std::abs (b) <= insideLimit;
}

} // namespace shaper::model
