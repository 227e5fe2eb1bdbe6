#pragma once

#include "curve/SegmentShape.h"

namespace shaper::model
{
struct SegmentRecipe;

/** Maps a position inside one segment through the segment's windowed shape, in single precision
    with a double-precision reference and a guard that bounds single-precision jumps at the
    shape's discontinuities. Filled per segment by the curve model's segment value and overshoot
    fit, used on the evaluating thread and never stored. */
struct SegmentWarp
{
    /** Shape arguments passed unchanged to every recipe evaluation. */
    struct RecipeState
    {
        float smoothLeft = 0.0f;
        float smoothRight = 0.0f;
        FoldBankView bank;
    };

    struct Result
    {
        float value = 0.0f;            // y0 + position (y1 - y0)
        double position = 0.0;         // windowed normalised shape value, single precision
        double rawPosition = 0.0;      // the same from the double-precision shape
        double adjustedPosition = 0.0; // position held within the tolerance of the target
        bool withinTolerance = true;
    };

    const SegmentRecipe* recipe = nullptr; // reads shapeW0, shapeW1 and shapeRev
    float x0 = 0.0f, x1 = 1.0f, y0 = 0.0f, y1 = 1.0f;
    RecipeState state;
    double valueOffset = 0.0; // s(W0), single precision
    double valueScale = 1.0;  // s(W1) - s(W0), single precision
    double rawOffset = 0.0;   // s(W0), double precision
    double rawScale = 1.0;    // s(W1) - s(W0), double precision
    double slope = 1.0;       // y1 - y0: widens the allowed range near the output limits
    double blend = 0.0;       // share of the raw position in the target, 0..1
    double maximumStep = 0.0; // largest tolerated gap between the single and double shapes
    double tolerance = 0.0;   // largest tolerated distance of the position from the target

    /** Maps x (0..1 along the segment). With valueOnly only the single-precision position and
        value are computed. */
    Result map (double x, bool valueOnly) const noexcept;

private:
    double evaluateSingle (float t) const noexcept;
    double evaluateDouble (double t) const noexcept;
};

} // namespace shaper::model
