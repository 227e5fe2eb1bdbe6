/*
 * Checks the shape of one curve segment computed from its recipe, at positions t between 0 and 1.
 * The evaluators take the end heights y0 and y1 but return progress between them, so a test that
 * needs a height scales the result back itself. Expected values come from a closed formula, from
 * other recipes or from the precise twin of the evaluator.
 */
#include "curve/RecipeEvaluation.h"
#include "curve/SegmentShape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace shaper::model
{
namespace
{
    const std::uint8_t defaultRing[] = { 1, 2, 3, 4, 0 };
    const FoldBankView defaultBank{ defaultRing, 5 };

    // Segment value of a recipe on an ascending unit segment, reversal included, as the segment
    // value uses it.
    float segmentShape (const SegmentRecipe& r, float t, float y0 = 0.0f, float y1 = 1.0f)
    {
        // The evaluator leaves shapeRev to its caller, so both axes are mirrored here: for t^8 at
        // t = 0.1 it is asked for 0.9, and the result is 1 - 0.9^8, about 0.57.
        if (r.shapeRev != 0)
            return 1.0f - evaluateRecipeWindowed (r, 0.0f, 0.0f, y0, y1, 1.0f - t, defaultBank);
        return evaluateRecipeWindowed (r, 0.0f, 0.0f, y0, y1, t, defaultBank);
    }

    TEST (RecipeEvaluationTest, PowerTypeWindowAndReversal)
    {
        SegmentRecipe r;
        r.type = 0;
        r.tension = 1.0f;
        for (float t : { 0.1f, 0.5f, 0.8f })
            EXPECT_NEAR (segmentShape (r, t), std::pow (t, 8.0f), 1.0e-6f);

        // The window takes the piece of t^8 from 0.25 to 0.75 and stretches it back to 0..1. At t
        // = 0.5 that gives (0.5^8 - 0.25^8) / (0.75^8 - 0.25^8) = 0.003891 / 0.100098, about
        // 0.03887.
        SegmentRecipe windowed = r;
        windowed.shapeW0 = 0.25f;
        windowed.shapeW1 = 0.75f;
        EXPECT_NEAR (segmentShape (windowed, 0.5f), 0.0388720f, 1.0e-6f);
        EXPECT_NEAR (segmentShape (windowed, 0.0f), 0.0f, 1.0e-6f);
        EXPECT_NEAR (segmentShape (windowed, 1.0f), 1.0f, 1.0e-6f);

        SegmentRecipe reversed = r;
        reversed.shapeRev = 1;
        for (float t : { 0.1f, 0.5f, 0.8f })
            EXPECT_NEAR (segmentShape (reversed, t), 1.0f - std::pow (1.0f - t, 8.0f), 1.0e-6f);
    }

    TEST (RecipeEvaluationTest, FadingInFoldIsTheMidpoint)
    {
        SegmentRecipe none;
        SegmentRecipe one;
        one.foldCount = 1.0f;
        SegmentRecipe half;
        half.foldCount = 0.5f;
        for (float t : { 0.2f, 0.45f, 0.7f })
        {
            const float a = evaluateRecipe (none, 0.0f, 0.0f, 0.0f, 1.0f, t, false, defaultBank);
            const float b = evaluateRecipe (one, 0.0f, 0.0f, 0.0f, 1.0f, t, false, defaultBank);
            EXPECT_NEAR (evaluateRecipe (half, 0.0f, 0.0f, 0.0f, 1.0f, t, false, defaultBank), 0.5f * (a + b), 1.0e-6f);
        }
    }

    TEST (RecipeEvaluationTest, EaseBendLiesAboveTheLineBothWays)
    {
        SegmentRecipe r;
        r.bendEL = 0.5f;
        const float t = 0.4f;
        const float up = evaluateRecipe (r, 0.0f, 0.0f, -0.5f, 0.5f, t, false, defaultBank);
        EXPECT_GT (-0.5f + up, -0.5f + t);
        // Progress on a falling segment counts downward, so lying above the line means less of it:
        // `down` has to be below 0.4 where `up` has to be above.
        const float down = evaluateRecipe (r, 0.0f, 0.0f, 0.5f, -0.5f, t, false, defaultBank);
        EXPECT_GT (0.5f - down, 0.5f - t);
    }

    TEST (RecipeEvaluationTest, FlatWindowIsStraight)
    {
        SegmentRecipe r;
        r.type = 2;
        r.count = 2;
        r.shapeW0 = 0.1f;
        r.shapeW1 = 0.2f;
        EXPECT_EQ (evaluateRecipeWindowed (r, 0.0f, 0.0f, 0.0f, 1.0f, 0.37f, defaultBank), 0.37f);
    }

    TEST (RecipeEvaluationTest, PreciseTwinAgreesWithSinglePrecision)
    {
        SegmentRecipe r;
        r.bendS = 0.3f;
        r.bendEL = -0.4f;
        r.foldCount = 2.5f;
        r.foldShape = 1.5f;
        r.foldSpan = 1.2f;
        r.foldHeight = -0.6f;
        r.foldTaper = 0.3f;
        // A sixteenth is exact in binary, so the sum reaches 1.0 without drift and both ends are
        // among the 17 samples.
        for (float t = 0.0f; t <= 1.0f; t += 0.0625f)
            EXPECT_NEAR (evaluateRecipe (r, 0.5f, 0.3f, 0.0f, 1.0f, t, false, defaultBank),
                         evaluateRecipePrecise (r, 0.5f, 0.3f, 0.0f, 1.0f, t, false, defaultBank), 2.0e-5);
    }

    TEST (RecipeEvaluationTest, FoldStaysInsideReach)
    {
        SegmentRecipe r;
        r.foldCount = 2.0f;
        EXPECT_TRUE (foldStaysInside (r, -0.2f, 0.2f, false));
        EXPECT_FALSE (foldStaysInside (r, -0.4f, 0.4f, false)); // a full fold reaches twice the range
        r.foldHeight = -1.0f;
        EXPECT_FALSE (foldStaysInside (r, -0.9f, 0.9f, false));
        r.foldCount = 0.5f;
        EXPECT_FALSE (foldStaysInside (r, 0.0f, 0.1f, true));
        // The count goes back to 2 so that the bend alone decides the last two checks, which
        // differ in nothing but the final flag. foldHeight is still -1 here, since the recipe is
        // carried from check to check.
        r.foldCount = 2.0f;
        r.bendS = 0.5f;
        EXPECT_FALSE (foldStaysInside (r, -0.1f, 0.1f, false));
        EXPECT_TRUE (foldStaysInside (r, -0.1f, 0.1f, true));
    }
} // namespace
} // namespace shaper::model
