/*
 * Tells whether a recipe draws more than the plain segment, and divides a shape window between two
 * recipes.
 */
#include "curve/SegmentRecipe.h"

#include <algorithm>
#include <cmath>

namespace shaper::model
{

bool SegmentRecipe::isShaped (bool countWindow) const noexcept
{
    const bool bent = std::abs (bendS) > shapedBendThreshold || std::abs (bendEL) > shapedBendThreshold;
    const bool windowed = countWindow && (shapeW0 != 0.0f || shapeW1 != 1.0f);
    return bent || foldCount > 0.0f || type != 0 || tension != 0.0f || windowed || shapeRev != 0;
}

SegmentRecipe SegmentRecipe::splitAt (float t) noexcept
{
    t = std::clamp (t, 0.0f, 1.0f);
    SegmentRecipe right = *this;
    const float w0 = shapeW0;
    const float w1 = shapeW1;

    if (shapeRev == 0)
    {
        const float m = w0 + t * (w1 - w0);
        shapeW1 = m;
        right.shapeW0 = m;
        right.shapeW1 = w1;
    }
    else
    {
        // A reversed segment reads its window backwards, so the part before t is the upper one:
        // window 0..1 split at 0.25 gives m = 0.75, leaving 0.75..1 here and 0..0.75 on the right.
        const float m = w0 + (1.0f - t) * (w1 - w0);
        shapeW0 = m;
        right.shapeW0 = w0;
        right.shapeW1 = m;
    }
    return right;
}

} // namespace shaper::model
