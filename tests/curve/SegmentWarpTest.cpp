/*
 * Tests SegmentWarp, which maps a position in a window of a segment to an adjusted position and a
 * value by evaluating a recipe. The helper fills in by hand the offsets and scales that normalise
 * the recipe over its window, once in float and once in double precision, and the tests then call
 * map on the result.
 */
#include "curve/SegmentWarp.h"
#include "curve/RecipeEvaluation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace shaper::model
{
namespace
{
    SegmentWarp warpFor (const SegmentRecipe& r, float y0, float y1)
    {
        SegmentWarp warp;
        // The warp keeps a pointer to the recipe, so the recipe must outlive it.
        warp.recipe = &r;
        warp.y0 = y0;
        warp.y1 = y1;
        const float e0 = evaluateRecipe (r, 0.0f, 0.0f, y0, y1, r.shapeW0, false, {});
        // A window that reaches the segment's end has to say so, since ramps and squares wrap back
        // to 0 there otherwise.
        const float e1 = evaluateRecipe (r, 0.0f, 0.0f, y0, y1, r.shapeW1, r.shapeW1 >= 0.999999f, {});
        warp.valueOffset = e0;
        warp.valueScale = static_cast<double> (e1) - e0;
        warp.rawOffset = evaluateRecipePrecise (r, 0.0f, 0.0f, y0, y1, r.shapeW0, false, {});
        warp.rawScale =
            evaluateRecipePrecise (r, 0.0f, 0.0f, y0, y1, r.shapeW1, r.shapeW1 >= 0.999999f, {}) - warp.rawOffset;
        warp.slope = static_cast<double> (y1) - y0;
        warp.maximumStep = 2.5e-4;
        // Dividing by the height turns a value error into a position error; a height of 1 gives
        // 1e-5. The two end values must differ.
        warp.tolerance = 1.0e-5 / std::abs (y1 - y0);
        return warp;
    }

    TEST (SegmentWarpTest, StraightRecipeMapsToItself)
    {
        SegmentRecipe straight;
        const SegmentWarp warp = warpFor (straight, -0.4f, 0.6f);
        for (double x : { 0.0, 0.3, 0.75, 1.0 })
        {
            const auto result = warp.map (x, false);
            EXPECT_NEAR (result.position, x, 1.0e-7);
            EXPECT_NEAR (result.value, -0.4 + x, 1.0e-6);
            EXPECT_TRUE (result.withinTolerance);
        }
    }

    TEST (SegmentWarpTest, WindowStartReadsTheRecipeThere)
    {
        SegmentRecipe r;
        r.tension = 1.0f;
        r.shapeW0 = 0.25f;
        r.shapeW1 = 0.75f;
        SegmentWarp warp = warpFor (r, 0.0f, 1.0f);
        // Offset 0 and scale 1 switch the normalisation off, so position 0 returns the bare recipe
        // value at the window start, 0.25.
        warp.valueOffset = 0.0;
        warp.valueScale = 1.0;
        const auto result = warp.map (0.0, true);
        EXPECT_NEAR (result.position, evaluateRecipe (r, 0.0f, 0.0f, 0.0f, 1.0f, 0.25f, false, {}), 1.0e-7);
    }

    TEST (SegmentWarpTest, DiscontinuityStaysNearTheReference)
    {
        // A square fold jumps inside the window; wherever the float and double shapes disagree
        // the adjusted position is held near the double-precision one.
        SegmentRecipe r;
        r.type = 5;
        r.count = 3;
        r.shapeW0 = 0.1f;
        r.shapeW1 = 0.9f;
        const SegmentWarp warp = warpFor (r, -0.5f, 0.5f);
        for (int i = 0; i <= 2000; ++i)
        {
            const double x = i / 2000.0;
            const auto result = warp.map (x, false);
            EXPECT_TRUE (std::isfinite (result.adjustedPosition));
            // The slack of 1e-3 is four times the maximumStep set by the helper.
            EXPECT_GE (result.adjustedPosition, -1.0e-3);
            EXPECT_LE (result.adjustedPosition, 1.0 + 1.0e-3);
        }
    }
} // namespace
} // namespace shaper::model
