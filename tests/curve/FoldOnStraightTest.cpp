/*
 * Checks how corners and folds share a curve while the fold switch is on. A whole fold beside a
 * node turns its rounding off, a fractional fold mixes corner and fold by its fraction, split
 * windows no longer form a run, and a folded shape is drawn back to the straight line near its
 * nodes. The fixture skips each test when the switch is off, since the expected values hold only
 * with it on.
 */
#include "curve/CurveModel.h"
#include "curve/FoldedCorners.h"
#include "curve/NodeCurveEvaluation.h"
#include "curve/RecipeEvaluation.h"
#include "curve/SegmentValue.h"
#include "curve/ShapeRuns.h"

#include <gtest/gtest.h>

#include <vector>

// Behaviour under "ZEMRA_FOLD_ON_STRAIGHT". The switch is read once at program start, so these
// cases run in their own test process with the switch set (see evaluation.cmake) and skip in
// the ordinary run.
namespace shaper::model
{
namespace
{
    class FoldOnStraightTest : public ::testing::Test
    {
    protected:
        // Skipping in SetUp also keeps the test body from running, so the tests need no check of
        // their own.
        void SetUp() override
        {
            if (!foldOnStraightEnabled())
                GTEST_SKIP() << "needs ZEMRA_FOLD_ON_STRAIGHT=1";
        }

        static CurveNode node (float x, float y, float smooth, float foldCount)
        {
            CurveNode n;
            n.x = x;
            n.y = y;
            n.smooth = smooth;
            n.foldCount = foldCount;
            return n;
        }
    };

    TEST_F (FoldOnStraightTest, NodesNextToWholeFoldsDoNotRound)
    {
        CurveModel curve;
        ASSERT_TRUE (curve.setNodes (
            { node (-1.0f, -1.0f, 0.0f, 1.0f), node (0.0f, 0.3f, 0.75f, 0.0f), node (1.0f, 1.0f, 0.0f, 0.0f) }));
        // Smooth 0.75 would round the middle node, but the segment to its left carries exactly one
        // whole fold.
        EXPECT_FALSE (nodeRounds (curve, 1));
        CurveModel fading;
        ASSERT_TRUE (fading.setNodes (
            { node (-1.0f, -1.0f, 0.0f, 0.5f), node (0.0f, 0.3f, 0.75f, 0.0f), node (1.0f, 1.0f, 0.0f, 0.0f) }));
        // With half a fold on the left the corner is only fading, so the node still counts as
        // rounded.
        EXPECT_TRUE (nodeRounds (fading, 1));
    }

    TEST_F (FoldOnStraightTest, CornerFadesOutWithAFractionalFold)
    {
        CurveModel curve;
        ASSERT_TRUE (curve.setNodes (
            { node (-1.0f, -1.0f, 0.0f, 0.0f), node (0.0f, 0.3f, 0.75f, 0.25f), node (1.0f, 1.0f, 0.0f, 0.0f) }));
        const float x = 0.1f;
        const float corner = cornerValue (curve, 1, x);
        const float whole = segmentValue (curve, 1, x, SegmentMode::wholeFold);
        // The fold count of 0.25 is the weight: three quarters of the corner plus one quarter of
        // the segment drawn with a whole fold.
        EXPECT_NEAR (foldCorner (curve, corner, 1, 1, x), 0.75f * corner + 0.25f * whole, 1.0e-6f);

        CurveModel wholeFolds;
        ASSERT_TRUE (wholeFolds.setNodes (
            { node (-1.0f, -1.0f, 0.0f, 2.0f), node (0.0f, 0.3f, 0.75f, 3.0f), node (1.0f, 1.0f, 0.0f, 0.0f) }));
        // Both neighbouring counts are whole here, and foldCorner hands back the corner value it
        // was given.
        EXPECT_EQ (foldCorner (wholeFolds, 0.42f, 1, 1, x), 0.42f);
    }

    TEST_F (FoldOnStraightTest, NoShapeRunsAndFoldsMeetTheLine)
    {
        auto left = node (-1.0f, -0.5f, 0.75f, 3.0f);
        // The windows 0..0.5 and 0.5..1 join at the inner node, which could otherwise make a run.
        // The search must refuse it and set first and last to the queried segment.
        left.shapeW1 = 0.5f;
        auto right = node (0.0f, 0.0f, 0.75f, 3.0f);
        right.shapeW0 = 0.5f;
        CurveModel curve;
        ASSERT_TRUE (curve.setNodes ({ left, right, node (1.0f, 0.5f, 0.75f, 0.0f) }));
        int first = -1, last = -1;
        EXPECT_FALSE (findShapeRun (curve, 0, first, last));
        EXPECT_EQ (first, 0);
        EXPECT_EQ (last, 0);

        // At the node the folded shape is pulled fully back onto the straight line.
        SegmentRecipe folded;
        folded.foldCount = 3.0f;
        EXPECT_NEAR (evaluateRecipe (folded, 0.75f, 0.75f, 0.0f, 1.0f, 0.0f, false, {}), 0.0f, 1.0e-6f);
        // Close to the node, at t = 0.02, only a tenth of the distance between fold and line is
        // left; at t = 0.5 the fold is drawn in full.
        EXPECT_NEAR (evaluateRecipe (folded, 0.75f, 0.75f, 0.0f, 1.0f, 0.02f, false, {}),
                     0.02f + (foldRingValue (0.0f, 0.02f, 3.0f, {}) - 0.02f) * 0.1f, 1.0e-6f);
        EXPECT_EQ (evaluateRecipe (folded, 0.75f, 0.75f, 0.0f, 1.0f, 0.5f, false, {}),
                   foldRingValue (0.0f, 0.5f, 3.0f, {}));
    }
} // namespace
} // namespace shaper::model
