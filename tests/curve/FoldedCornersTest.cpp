/*
 * Checks folded segments where they meet corners, neighbouring windows and blends. Most tests
 * split one folded shape into two windowed segments, which evaluation may treat as a single run,
 * and look at the weight of that run and at positions inside it. The others cover the soft limit
 * on a corner plus a fold offset, and the mix of an old and a new recipe while a segment blends.
 */
#include "curve/FoldedCorners.h"
#include "curve/CurveModel.h"
#include "curve/NodeCurveEvaluation.h"
#include "curve/SegmentBlends.h"
#include "curve/SegmentValue.h"
#include "curve/ShapeRuns.h"

#include "CurveTestNodes.h"

#include <gtest/gtest.h>

#include <vector>

namespace shaper::model
{
namespace
{
    using test::makeNode;

    // A folded shape from (-1, -0.5) to (1, 0.5) split at x = splitX into windows [0, m] and
    // [m, 1], the inner node placed on the shape.
    void installSplitFold (CurveModel& curve, float splitX, float innerOffset = 0.0f)
    {
        auto folded = makeNode (-1.0f, -0.5f, 0.75f);
        folded.foldCount = 2.0f;
        folded.foldHeight = 0.5f;
        CurveModel whole;
        ASSERT_TRUE (whole.setNodes ({ folded, makeNode (1.0f, 0.5f, 0.75f) }));
        // Turns the split position into a share of the shape's width of 2: a split at 0.2 gives m
        // = 0.6.
        const float m = (splitX + 1.0f) * 0.5f;
        auto left = folded;
        left.shapeW1 = m;
        auto inner = makeNode (splitX, evaluateNodes (whole, splitX) + innerOffset);
        // Copies only the recipe part of the node, so the height computed above survives. Position
        // and smooth are set after the copy, because the copy would otherwise overwrite the smooth
        // of 0.
        static_cast<SegmentRecipe&> (inner) = folded;
        inner.x = splitX;
        inner.smooth = 0.0f;
        // The same m ends the left window and starts this one; the halves are continuous only
        // while both values are equal.
        inner.shapeW0 = m;
        ASSERT_TRUE (curve.setNodes ({ left, inner, makeNode (1.0f, 0.5f, 0.75f) }));
    }

    TEST (FoldedCornersTest, CloseRunNodesWeakenTheRunSmoothly)
    {
        // The inner node sits 0.02 from the run's end (1 % of the run width) ... 0.2 (10 %).
        float previous = 0.0f;
        for (float gap : { 0.02f, 0.05f, 0.08f, 0.1f, 0.2f })
        {
            CurveModel curve;
            installSplitFold (curve, 1.0f - gap);
            int first = 0, last = 0;
            const float w = shapeRunLookup (curve, 0, first, last);
            // The gaps grow from one pass to the next, so the weight must never drop below the one
            // before it.
            EXPECT_GE (w, previous) << gap;
            // Only the first gap, 0.02, falls under this bound, and there the run must already be
            // almost switched off.
            if (gap < 0.05f)
            {
                EXPECT_LT (w, 0.2f);
            }
            EXPECT_LE (w, 1.0f);
            previous = w;
        }
        // At a gap of 0.2, a tenth of the run width, the weight has reached its full value.
        EXPECT_NEAR (previous, 1.0f, 1.0e-6f);
    }

    TEST (FoldedCornersTest, RunWindowPositions)
    {
        CurveModel curve;
        installSplitFold (curve, 0.2f);
        // The run covers x = -1..1, so the window position is (x + 1) / 2, held at 1 for x beyond
        // the end. At the split, 0.2 gives 0.6.
        EXPECT_NEAR (runWindowAt (curve, 0, 1, 1.5f), 1.0f, 1.0e-6f);
        EXPECT_NEAR (runWindowAt (curve, 0, 1, -1.0f), 0.0f, 1.0e-6f);
        EXPECT_NEAR (runWindowAt (curve, 0, 1, 0.2f), 0.6f, 1.0e-6f);
        EXPECT_NEAR (runXAtWindow (curve, 0, 1, 0.0f), -1.0f, 1.0e-6f);
        EXPECT_NEAR (runXAtWindow (curve, 0, 1, 1.0f), 1.0f, 1.0e-6f);
        // The inverse of the mapping above: -1 + 2 * 0.8 = 0.6.
        EXPECT_NEAR (runXAtWindow (curve, 0, 1, 0.8f), 0.6f, 1.0e-6f);
        // Without a run the slope falls back.
        CurveModel plain;
        // The last argument is the fallback, returned as it is when the segment belongs to no run.
        EXPECT_EQ (runSlope (plain, 0, 0.3f, 0.25f), 0.25f);
    }

    TEST (FoldedCornersTest, SoftLimitOfAFoldedCorner)
    {
        // A straight segment whose base is -0.7 at x: corner -0.9, fold offset -0.1.
        CurveModel curve;
        ASSERT_TRUE (curve.setNodes ({ makeNode (-1.0f, -0.7f), makeNode (1.0f, -0.7f) }));
        // The plain sum would be -1.0, right on the edge of the range; the limit eases it to just
        // inside.
        EXPECT_NEAR (limitFoldedCorner (curve, -0.9f, -0.1f, 0, 0.0f), -0.98964f, 1.0e-5f);
        // Sums of about 0.8 and -0.7 are left alone, so these two must equal the plain float sum
        // exactly.
        EXPECT_EQ (limitFoldedCorner (curve, 0.5f, 0.29999995f, 0, 0.0f), 0.5f + 0.29999995f);
        EXPECT_EQ (limitFoldedCorner (curve, -0.5f, -0.2f, 0, 0.0f), -0.5f + -0.2f);
    }

    TEST (FoldedCornersTest, BlendingSegmentMixesBothRecipes)
    {
        auto shaped = makeNode (-1.0f, -1.0f);
        shaped.type = 0;
        shaped.tension = 0.5f;
        CurveModel curve;
        ASSERT_TRUE (curve.setNodes ({ shaped, makeNode (1.0f, 1.0f) }));
        const float x = 0.1f;
        const float current = segmentValue (curve, 0, x, SegmentMode::full);

        auto& glide = curve.segGlide[0];
        glide.prevType = 1;
        glide.prevTension = -0.4f;
        glide.prevCount = 4;
        // A blend of 1 shows the previous recipe alone, which gives a clean reference value for
        // the mix below.
        glide.blend = 1.0f;
        curve.segBlendActive = true;
        const float previous = segmentValue (curve, 0, x, SegmentMode::full);
        EXPECT_NE (previous, current);
        glide.blend = 0.25f;
        // A blend of 0.25 leaves three quarters of the current recipe and takes one quarter of the
        // previous one.
        EXPECT_NEAR (segmentValue (curve, 0, x, SegmentMode::full), 0.75f * current + 0.25f * previous, 1.0e-6f);
    }

    TEST (FoldedCornersTest, WindowedBaseFollowsTheRunWeight)
    {
        CurveModel curve;
        installSplitFold (curve, 0.2f);
        const SegmentRecipe left = effectiveRecipe (curve, 0);
        const FoldBankView bank{ curve.foldBank.data(), static_cast<int> (curve.foldBank.size()) };
        // Weight 1: the base is the run's own shape between the run's outer heights, here the
        // straight line of the unfolded recipe.
        const float t = 0.5f;
        // The left segment is 1.2 wide, so t = 0.5 is x = -0.4, where the unsplit line has the
        // height -0.5 + 0.6 * 0.5 = -0.2.
        const float x = -1.0f + 1.2f * t;
        EXPECT_NEAR (windowBaseValue (curve, left, 0, t, controlHeight (curve, 0), controlHeight (curve, 1), bank),
                     -0.5f + (x + 1.0f) * 0.5f, 1.0e-6f);

        // Weight 0 (inner node moved off the shape): the segment's own renormalised window.
        CurveModel moved;
        installSplitFold (moved, 0.2f, 0.1f);
        const float y0 = controlHeight (moved, 0);
        const float y1 = controlHeight (moved, 1);
        // The base is now a straight line between the two control heights of this segment, so
        // halfway along it lies at their mean.
        EXPECT_NEAR (windowBaseValue (moved, effectiveRecipe (moved, 0), 0, t, y0, y1, bank), y0 + (y1 - y0) * t,
                     1.0e-6f);
    }
} // namespace
} // namespace shaper::model
