#pragma once

#include "curve/ContinuousRecipe.h"

#include <cstdint>

namespace shaper::model
{

// The recipe of one curve segment: the shape drawn from a node to the next (legacy type and
// tension, shape window and reversal, and the inherited continuous fields: bends, fold ring
// position and fades) plus the node's corner shaping that the segment reads. A plain value type
// living inside CurveNode; used on whichever thread owns the curve.
struct SegmentRecipe : ContinuousRecipe
{
    static constexpr float shapedBendThreshold = 1.0e-4f; // a bend above this counts as shaping
    static constexpr float minimumSplitWidth = 1.0e-6f;   // guards the split position of a zero-width segment

    float tension = 0.0f;
    std::int32_t count = 4;
    float smooth = 0.5f;
    float hardness = 0.5f;
    float tilt = 0.5f;
    float shapeW0 = 0.0f;
    float shapeW1 = 1.0f;
    std::uint8_t type = 0;
    std::uint8_t bypass = 0;
    std::uint8_t shapeRev = 0;

    /** True when the recipe draws anything other than the plain segment. With countWindow a
        narrowed shape window counts as shaping too. A reversal alone counts as shaping. */
    bool isShaped (bool countWindow) const noexcept;

    /** Splits the shape at position t (0..1) of the segment: this recipe keeps the window part
        before t and the returned recipe (a copy of this one) carries the part after it, so the
        shape continues unbroken across a node placed at t. */
    SegmentRecipe splitAt (float t) noexcept;
};

} // namespace shaper::model
