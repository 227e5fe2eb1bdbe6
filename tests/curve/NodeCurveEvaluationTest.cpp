/*
 * Checks the value of a node curve from its nodes up to the final result of evaluateNodes. Each
 * test installs a few nodes and compares the curve with a value worked out by hand, with a
 * lower-level function such as segmentValue or cornerValue, or with a second curve that should
 * look the same. The cases cover corners and their shares, squeeze, control heights, folds fitted
 * into the range, end rounding and shapes split across several segments. A final random test mixes
 * all node settings and asks only for finite values within -1..1.
 */
#include "curve/NodeCurveEvaluation.h"
#include "curve/CurveModel.h"
#include "curve/RecipeEvaluation.h"
#include "curve/SegmentValue.h"
#include "curve/ShapeRuns.h"

#include "CurveTestNodes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

namespace shaper::model
{
namespace
{
    using test::makeNode;

    // A failed assertion here ends only this helper and not the calling test, though the test is
    // still marked as failed.
    void install (CurveModel& curve, std::vector<CurveNode> nodes)
    {
        ASSERT_TRUE (curve.setNodes (std::move (nodes)));
    }

    TEST (NodeCurveEvaluationTest, StraightTwoNodeCurveIsTheIdentity)
    {
        CurveModel curve;
        install (curve, { makeNode (-1.0f, -1.0f, 0.5f), makeNode (1.0f, 1.0f, 0.5f) });
        // Steps of 0.125 are exact in binary, so the sum reaches 1.0 without drift and the right
        // end is tested too.
        for (float x = -1.0f; x <= 1.0f; x += 0.125f)
            EXPECT_NEAR (evaluateNodes (curve, x), x, 1.0e-6f) << x;
        // Outside the nodes the curve holds the height of the nearest end node instead of
        // continuing the line.
        EXPECT_EQ (evaluateNodes (curve, -3.0f), -1.0f);
        EXPECT_EQ (evaluateNodes (curve, 2.0f), 1.0f);

        curve.nodes.clear();
        // A curve without nodes returns x itself.
        EXPECT_EQ (evaluateNodes (curve, 0.3f), 0.3f);
    }

    TEST (NodeCurveEvaluationTest, FlatOutsideMovedEndNodes)
    {
        CurveModel curve;
        install (curve, { makeNode (-0.5f, -0.2f), makeNode (0.5f, 0.7f) });
        // The end nodes need not sit at -1 and 1; past them the curve stays level at their own
        // heights.
        EXPECT_EQ (evaluateNodes (curve, -0.9f), -0.2f);
        EXPECT_EQ (evaluateNodes (curve, 0.9f), 0.7f);
    }

    TEST (NodeCurveEvaluationTest, MiddleSqueezeWarpsTheDefaultCurve)
    {
        CurveModel curve;
        ASSERT_TRUE (curve.setNodeSqueeze (1, 1.0f));
        // The zone is 0.15 wide here, and 0.075 lies in its middle. The squeeze pulls it toward
        // the node to 0.05625, three quarters of the distance.
        EXPECT_NEAR (evaluateNodes (curve, 0.075f), 0.05625f, 1.0e-6f);
        // Beyond 15 % of the segment next to the node the squeeze leaves x alone.
        EXPECT_NEAR (evaluateNodes (curve, 0.2f), 0.2f, 1.0e-6f);
        // The left side mirrors the right one.
        EXPECT_NEAR (evaluateNodes (curve, -0.075f), -0.05625f, 1.0e-6f);

        CurveModel neutral;
        // Without any squeeze the warp must return x bit for bit, so the comparison has no
        // tolerance.
        for (float x = -1.0f; x <= 1.0f; x += 0.0625f)
            EXPECT_EQ (squeezeWarp (neutral, x), x);
    }

    TEST (NodeCurveEvaluationTest, RoundingRules)
    {
        struct Case
        {
            const char* name;
            float smooth, tilt;
            int rightType;
            bool rounds;
            float leftShare;
        };
        // The share is smooth / 0.75, so 0.5 gives 2/3 and 0.75 gives the full 1. A tilt away from
        // neutral still earns a corner of 0.15 when smooth is 0. Next to steps the share is 1 and
        // yet the node does not round, so the share alone does not tell whether there is a corner.
        const Case cases[] = { { "smooth 0, neutral tilt", 0.0f, 0.5f, 0, false, 0.0f },
                               { "smooth 0, tilt 1", 0.0f, 1.0f, 0, true, 0.15f },
                               { "full smooth", 0.75f, 0.5f, 0, true, 1.0f },
                               { "next to steps", 0.75f, 0.5f, 2, false, 1.0f },
                               { "next to exponential", 0.5f, 0.5f, 7, true, 2.0f / 3.0f } };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            CurveModel curve;
            auto middle = makeNode (0.0f, 0.0f, c.smooth);
            middle.tilt = c.tilt;
            // A node carries the recipe of the segment to its right, so this sets the type of the
            // segment after the middle node.
            middle.type = static_cast<std::uint8_t> (c.rightType);
            install (curve, { makeNode (-1.0f, -1.0f), middle, makeNode (1.0f, 1.0f) });
            EXPECT_EQ (nodeRounds (curve, 1), c.rounds);
            EXPECT_NEAR (curve.roundLeft[1], c.leftShare, 1.0e-6f);
            // The end nodes have a segment on one side only and never count as rounded corners
            // here.
            EXPECT_FALSE (nodeRounds (curve, 0));
            EXPECT_FALSE (nodeRounds (curve, 2));
        }
    }

    TEST (NodeCurveEvaluationTest, TouchingCornersMeetAtTheMiddle)
    {
        CurveModel curve;
        // Both inner nodes ask for a full corner in the segment between -0.5 and 0.5. Each gets
        // half of it, so the two corners touch at x = 0.
        install (curve, { makeNode (-1.0f, -1.0f), makeNode (-0.5f, 0.6f, 0.75f), makeNode (0.5f, -0.4f, 0.75f),
                          makeNode (1.0f, 1.0f) });
        EXPECT_NEAR (cornerEndOf (curve, 1), 0.0f, 1.0e-6f);
        EXPECT_NEAR (cornerStartOf (curve, 2), 0.0f, 1.0e-6f);
        const float fromLeft = cornerValue (curve, 1, 0.0f);
        const float fromRight = cornerValue (curve, 2, 0.0f);
        EXPECT_NEAR (fromLeft, fromRight, 1.0e-6f);
        // Where two corners touch, the right one supplies the value; the exact comparison pins
        // that choice down.
        EXPECT_EQ (evaluateNodes (curve, 0.0f), fromRight);
        // The corner meets the segment where it starts.
        const float start = cornerStartOf (curve, 1);
        // Corner and segment must agree at the point where one takes over from the other, or the
        // curve would jump there.
        EXPECT_NEAR (evaluateNodes (curve, start), segmentValue (curve, 0, start, SegmentMode::full), 1.0e-5f);
    }

    TEST (NodeCurveEvaluationTest, SkewMovesTheCornerShares)
    {
        CurveModel curve;
        auto middle = makeNode (0.0f, 0.3f, 0.75f);
        // Full skew keeps the whole share on the right and cuts the left one to a tenth. Both
        // segments are 1 wide, so the corner runs from -0.1 to 1.
        middle.skew = 1.0f;
        install (curve, { makeNode (-1.0f, -1.0f), middle, makeNode (1.0f, 1.0f) });
        EXPECT_NEAR (curve.roundRight[1], 1.0f, 1.0e-6f);
        EXPECT_NEAR (curve.roundLeft[1], 0.1f, 1.0e-6f);
        EXPECT_NEAR (cornerStartOf (curve, 1), -0.1f, 1.0e-6f);
        EXPECT_NEAR (cornerEndOf (curve, 1), 1.0f, 1.0e-6f);
    }

    TEST (NodeCurveEvaluationTest, HardnessPlacesTheHandles)
    {
        struct Case
        {
            float hardness, handleShare;
        };
        // Hardness 1 puts both handles on the x of the node, hardness 0 only 0.35 of the way
        // toward it from each end of the corner.
        for (const Case c : { Case{ 1.0f, 1.0f }, Case{ 0.0f, 0.35f } })
        {
            CurveModel curve;
            auto middle = makeNode (0.0f, 0.5f, 0.75f);
            middle.hardness = c.hardness;
            install (curve, { makeNode (-1.0f, -1.0f), middle, makeNode (1.0f, 0.0f) });
            float tilt = 0.0f;
            const CornerBezier b = buildCornerBezier (curve, 1, tilt);
            EXPECT_NEAR (b.p1x, b.p0x + c.handleShare * (0.0f - b.p0x), 1.0e-6f) << c.hardness;
            // The right handle is measured back from the end of the corner, so the same share
            // applies on both sides of the node.
            EXPECT_NEAR (b.p2x, b.p3x - c.handleShare * (b.p3x - 0.0f), 1.0e-6f) << c.hardness;
            EXPECT_EQ (tilt, 0.0f);
        }
    }

    TEST (NodeCurveEvaluationTest, ControlHeightsRelaxTowardTheChord)
    {
        struct Case
        {
            // The share grows from 0 at smooth 0.75 to 1 at smooth 1, as (smooth - 0.75) / 0.25;
            // 0.875 gives one half.
            float smooth, share; // share of the way from the node's height to the chord
        };
        for (const Case c : { Case{ 1.0f, 1.0f }, Case{ 0.875f, 0.5f }, Case{ 0.75f, 0.0f } })
        {
            CurveModel curve;
            install (curve, { makeNode (-1.0f, -1.0f), makeNode (0.2f, 0.9f, c.smooth), makeNode (1.0f, 0.6f) });
            // The chord joins the two neighbours. At x = 0.2, 0.6 of the way along, it has the
            // height -1 + 1.6 * 0.6 = -0.04, so smooth 0.875 puts the control height at 0.43.
            const float chord = -1.0f + (0.6f + 1.0f) * 0.6f;
            EXPECT_NEAR (controlHeight (curve, 1), 0.9f + (chord - 0.9f) * c.share, 1.0e-6f) << c.smooth;
            // The derived values are up to date once a control height has been read.
            EXPECT_FALSE (curve.dirty);
        }
    }

    TEST (NodeCurveEvaluationTest, SegmentModesAndDegenerateWidth)
    {
        CurveModel curve;
        auto left = makeNode (-1.0f, -0.5f);
        left.foldCount = 2.0f;
        install (curve, { left, makeNode (1.0f, 0.5f) });
        const float x = 0.13f;
        EXPECT_NEAR (segmentValue (curve, 0, x, SegmentMode::base), 0.5f * x, 1.0e-6f);
        EXPECT_NE (segmentValue (curve, 0, x, SegmentMode::full), segmentValue (curve, 0, x, SegmentMode::base));

        CurveModel fading;
        auto fadingLeft = makeNode (-1.0f, -0.5f);
        fadingLeft.foldCount = 0.3f;
        install (fading, { fadingLeft, makeNode (1.0f, 0.5f) });
        CurveModel whole;
        auto wholeLeft = makeNode (-1.0f, -0.5f);
        wholeLeft.foldCount = 1.0f;
        install (whole, { wholeLeft, makeNode (1.0f, 0.5f) });
        // The whole-fold mode draws a count below 1 as one complete fold, so 0.3 must match a
        // segment whose count really is 1.
        EXPECT_NEAR (segmentValue (fading, 0, x, SegmentMode::wholeFold), segmentValue (whole, 0, x, SegmentMode::full),
                     1.0e-6f);

        CurveModel pinched;
        install (pinched,
                 { makeNode (-1.0f, -1.0f), makeNode (0.0f, 0.2f), makeNode (0.0f, 0.7f), makeNode (1.0f, 1.0f) });
        // The two middle nodes share x = 0, so segment 1 has no width to divide by. It returns the
        // height of its right node for any x, even one outside it.
        EXPECT_EQ (segmentValue (pinched, 1, 0.0f, SegmentMode::full), 0.7f);
        EXPECT_EQ (segmentValue (pinched, 1, 0.4f, SegmentMode::full), 0.7f);
    }

    TEST (NodeCurveEvaluationTest, NegativeFoldIsFittedInsideTheRange)
    {
        CurveModel curve;
        auto left = makeNode (-1.0f, -0.9f);
        left.foldCount = 2.0f;
        // The negative fold swings below a line that already starts at -0.9, so without fitting it
        // would leave the range.
        left.foldHeight = -1.0f;
        install (curve, { left, makeNode (1.0f, 0.9f) });
        float lowest = 1.0f;
        for (int i = 0; i <= 2000; ++i)
        {
            const float x = -1.0f + 2.0f * static_cast<float> (i) / 2000.0f;
            const float v = evaluateNodes (curve, x);
            EXPECT_LE (std::abs (v), 1.0f) << x;
            lowest = std::min (lowest, v);
        }
        EXPECT_LT (lowest, -0.95f); // the fit keeps the fold, only scaled

        const FoldBankView bank{ curve.foldBank.data(), static_cast<int> (curve.foldBank.size()) };
        // The fit k is the factor applied to the deviation from the straight line. It must lie
        // strictly between 0 and 1 here, or the test would not exercise the fitting at all.
        const float k = segmentFit (curve, effectiveRecipe (curve, 0), 0, -0.9f, 0.9f, bank, 0, nullptr);
        ASSERT_GT (k, 0.0f);
        ASSERT_LT (k, 1.0f);
        // Undo the 5 % reduction k = f (1 - 0.05 (1 - f)) to get the factor f that just reaches
        // the rail: the unfitted deviation scaled by f touches -1, scaled by k it stays inside.
        const float f = (-0.95f + std::sqrt (0.95f * 0.95f + 0.2f * k)) / 0.1f;
        EXPECT_GT (f, k);
        float peakAtF = 0.0f;
        for (int i = 1; i < 2048; ++i)
        {
            const float x = static_cast<float> (i) / 1024.0f - 1.0f;
            const float t = (x + 1.0f) * 0.5f;
            const float line = -0.9f + 1.8f * t;
            const SegmentRecipe r = effectiveRecipe (curve, 0);
            // Rebuilds the folded shape directly from the recipe, without the fit, as the
            // reference for both factors.
            const float plain =
                -0.9f + 1.8f * evaluateRecipe (r, r.smooth, curve.effSmooth[1], -0.9f, 0.9f, t, false, bank);
            peakAtF = std::max (peakAtF, std::abs (line + (plain - line) * f));
            const float fitted = evaluateNodes (curve, x);
            // Values on or past the edge of the range are left out of the comparison with the
            // fitted curve.
            if (std::abs (line + (plain - line) * k) < 1.0f)
            {
                EXPECT_NEAR (fitted, line + (plain - line) * k, 1.0e-5f) << x;
            }
        }
        // The factor f is the exact limit: the largest excursion just touches 1, apart from the
        // error of sampling the peak.
        EXPECT_NEAR (peakAtF, 1.0f, 1.0e-4f);
    }

    TEST (NodeCurveEvaluationTest, FlatWindowIsTheStraightLine)
    {
        CurveModel curve;
        auto left = makeNode (-1.0f, -0.4f);
        left.type = 2;
        left.count = 2;
        // The window shows only the part from 0.1 to 0.2 of a two-step shape, which is flat. With
        // no height change to stretch between the nodes, the segment is drawn as a straight line.
        left.shapeW0 = 0.1f;
        left.shapeW1 = 0.2f;
        install (curve, { left, makeNode (1.0f, 0.8f) });
        for (float x : { -0.7f, 0.0f, 0.55f })
            EXPECT_NEAR (evaluateNodes (curve, x), -0.4f + 1.2f * (x + 1.0f) * 0.5f, 1.0e-6f);
    }

    TEST (NodeCurveEvaluationTest, EndRoundingKeepsTheEndNode)
    {
        CurveModel curve;
        auto last = makeNode (1.0f, 0.8f, 0.5f);
        last.tilt = 0.9f;
        auto first = makeNode (-1.0f, -0.6f, 0.5f);
        first.tilt = 0.2f;
        install (curve, { first, makeNode (0.1f, 0.1f), last });
        float y = 0.0f;
        // The call reports whether x lies in the rounded part of the end segment and, if so,
        // writes the height to y.
        ASSERT_TRUE (endRounding (curve, 1, 1.0f, y));
        // At the end x itself the rounding must give back the node's own height, or the curve
        // would miss its end node.
        EXPECT_NEAR (y, 0.8f, 1.0e-6f);
        ASSERT_TRUE (endRounding (curve, 0, -1.0f, y));
        EXPECT_NEAR (y, -0.6f, 1.0e-6f);
        // x = 0.15 is in the same segment but close to the inner node, out of reach of the end
        // rounding.
        EXPECT_FALSE (endRounding (curve, 1, 0.15f, y));
        // The curve leaves the end node along the tilted slope.
        const float h = 1.0e-3f;
        // A backward difference taken just inside the end, since past the end node the curve is
        // level and would spoil the slope.
        const float slope = (evaluateNodes (curve, 1.0f - 1.0e-4f) - evaluateNodes (curve, 1.0f - 1.0e-4f - h)) / h;
        EXPECT_NEAR (slope, endSlope (curve), 0.05f);
    }

    TEST (NodeCurveEvaluationTest, EndSlope)
    {
        CurveModel curve;
        install (curve, { makeNode (-1.0f, -1.0f), makeNode (1.0f, 0.0f) });
        // The line rises by 1 over a width of 2.
        EXPECT_NEAR (endSlope (curve), 0.5f, 1.0e-4f);
        // A single node has no segment to take a slope from, so the identity slope of 1 is
        // returned.
        curve.nodes.resize (1);
        EXPECT_EQ (endSlope (curve), 1.0f);
    }

    // Splits one shaped segment in two and gives each half a window on the original shape. The
    // result must match the unsplit curve everywhere, which is what allows a node to be inserted
    // without changing the curve.
    TEST (NodeCurveEvaluationTest, SplitSegmentDrawsTheUnsplitCurve)
    {
        struct Case
        {
            const char* name;
            int type;
            float tension, bendS, bendEL;
            bool reversed;
        };
        const Case cases[] = { { "power", 0, 0.6f, 0.0f, 0.0f, false },
                               { "S-curve", 1, 0.5f, 0.0f, 0.0f, false },
                               { "S-bend", 0, 0.0f, 0.5f, 0.0f, false },
                               { "ease bend reversed", 0, 0.0f, 0.0f, 0.4f, true },
                               { "exponential", 7, -0.5f, 0.0f, 0.0f, false } };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            auto shaped = makeNode (-1.0f, -0.8f);
            shaped.type = static_cast<std::uint8_t> (c.type);
            shaped.tension = c.tension;
            shaped.bendS = c.bendS;
            shaped.bendEL = c.bendEL;
            shaped.shapeRev = c.reversed ? 1 : 0;
            CurveModel whole;
            install (whole, { shaped, makeNode (1.0f, 0.7f) });

            const float splitX = 0.2f;
            const float f = (splitX + 1.0f) * 0.5f;
            // A reversed shape is read from right to left, so a split at 0.6 of the width is at
            // 0.4 of the shape.
            const float m = c.reversed ? 1.0f - f : f;
            auto leftHalf = shaped;
            auto rightHalf = makeNode (splitX, evaluateNodes (whole, splitX));
            static_cast<SegmentRecipe&> (rightHalf) = shaped;
            // The copied recipe brings its own smooth along; it is reset afterwards so that the
            // new node starts with no smoothing of its own.
            rightHalf.smooth = 0.0f;
            rightHalf.x = splitX;
            if (c.reversed)
            {
                // In the reversed case the left half shows the later part of the shape, m..1, and
                // the right half the earlier part, 0..m.
                leftHalf.shapeW0 = m;
                rightHalf.shapeW1 = m;
            }
            else
            {
                leftHalf.shapeW1 = m;
                rightHalf.shapeW0 = m;
            }
            CurveModel split;
            install (split, { leftHalf, rightHalf, makeNode (1.0f, 0.7f) });
            for (int i = 0; i <= 400; ++i)
            {
                const float x = -1.0f + 2.0f * static_cast<float> (i) / 400.0f;
                EXPECT_NEAR (evaluateNodes (split, x), evaluateNodes (whole, x), 1.0e-6f) << x;
            }
        }
    }

    // A fold normally fades toward the nodes at its ends. The inner node of a split fold is not an
    // end of the shape, so the two segments must be recognised as one run and the fold must pass
    // through it undimmed.
    TEST (NodeCurveEvaluationTest, SplitFoldDoesNotFadeAtTheInnerNode)
    {
        auto folded = makeNode (-1.0f, -0.5f, 0.75f);
        folded.foldCount = 3.0f;
        folded.foldHeight = 0.5f;
        CurveModel whole;
        install (whole, { folded, makeNode (1.0f, 0.5f, 0.75f) });

        const float splitX = 0.1f;
        // The split at 0.1 gives m = 0.55, shared by both windows so that they join without a gap.
        const float m = (splitX + 1.0f) * 0.5f;
        auto leftHalf = folded;
        leftHalf.shapeW1 = m;
        auto rightHalf = makeNode (splitX, evaluateNodes (whole, splitX));
        static_cast<SegmentRecipe&> (rightHalf) = folded;
        rightHalf.smooth = 0.0f;
        rightHalf.x = splitX;
        rightHalf.shapeW0 = m;
        CurveModel split;
        install (split, { leftHalf, rightHalf, makeNode (1.0f, 0.5f, 0.75f) });
        int first = 0, last = 0;
        // Full weight, with first and last spanning both segments, means that the whole run is
        // evaluated as one shape.
        EXPECT_NEAR (shapeRunLookup (split, 0, first, last), 1.0f, 1.0e-6f);
        EXPECT_EQ (first, 0);
        EXPECT_EQ (last, 1);
        for (int i = 0; i <= 400; ++i)
        {
            const float x = -1.0f + 2.0f * static_cast<float> (i) / 400.0f;
            EXPECT_NEAR (evaluateNodes (split, x), evaluateNodes (whole, x), 2.0e-5f) << x;
        }

        // Moved 0.05 off the shape the run no longer counts.
        CurveModel moved;
        auto offShape = rightHalf;
        offShape.y += 0.06f;
        install (moved, { leftHalf, offShape, makeNode (1.0f, 0.5f, 0.75f) });
        // At 0.06 above the shape the weight is exactly 0, and first and last shrink back to the
        // queried segment.
        EXPECT_EQ (shapeRunLookup (moved, 0, first, last), 0.0f);
        EXPECT_EQ (first, 0);
        EXPECT_EQ (last, 0);
    }

    // Builds 400 random curves that use every node setting together, to find combinations the
    // hand-written cases miss. It knows no expected shape and checks only that each value is
    // finite and within range.
    TEST (NodeCurveEvaluationTest, RandomCurvesStayFiniteAndBounded)
    {
        const char* seedText = std::getenv ("CURVE_SEED");
        // The seed is fixed unless the environment gives another, so a failing trial can be
        // repeated.
        std::mt19937 rng (seedText != nullptr ? static_cast<unsigned> (std::atoi (seedText)) : 20261222u);
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);
        auto uniform = [&] (float lo, float hi) { return lo + (hi - lo) * unit (rng); };
        auto chance = [&] (float p) { return unit (rng) < p; };

        for (int trial = 0; trial < 400; ++trial)
        {
            // Gives from 2 to 32 nodes.
            const int n = 2 + static_cast<int> (unit (rng) * 31.0f);
            std::vector<float> xs (static_cast<size_t> (n));
            xs.front() = -1.0f;
            xs.back() = 1.0f;
            for (int k = 1; k < n - 1; ++k)
                xs[static_cast<size_t> (k)] = uniform (-0.999f, 0.999f);
            // The inner positions lie within -0.999..0.999, so sorting leaves the two ends at -1
            // and 1.
            std::sort (xs.begin(), xs.end());

            std::vector<CurveNode> nodes;
            for (int k = 0; k < n; ++k)
            {
                auto node =
                    makeNode (xs[static_cast<size_t> (k)], uniform (-1.0f, 1.0f), chance (0.5f) ? unit (rng) : 0.0f);
                // The cast drops the fraction, giving types 0 to 8; more than half of the segments
                // keep type 0.
                node.type = static_cast<std::uint8_t> (chance (0.6f) ? 0 : unit (rng) * 9.0f);
                node.tension = uniform (-1.0f, 1.0f);
                node.count = 1 + static_cast<int> (unit (rng) * 16.0f);
                node.hardness = unit (rng);
                node.tilt = chance (0.3f) ? unit (rng) : 0.5f;
                node.skew = chance (0.3f) ? unit (rng) : 0.5f;
                node.squeeze = chance (0.3f) ? unit (rng) : 0.5f;
                node.bendS = chance (0.3f) ? uniform (-1.0f, 1.0f) : 0.0f;
                node.bendEL = chance (0.3f) ? uniform (-1.0f, 1.0f) : 0.0f;
                if (chance (0.5f))
                {
                    node.foldCount = uniform (0.0f, 16.0f);
                    // Stays just below 5, the end of the range being tested.
                    node.foldShape = uniform (0.0f, 4.99f);
                    node.foldSpan = chance (0.5f) ? uniform (-5.0f, 5.0f) : 0.0f;
                    node.foldHeight = uniform (-1.0f, 1.0f);
                    node.foldTaper = uniform (-1.0f, 1.0f);
                    node.foldNodeTaper = unit (rng);
                }
                if (chance (0.4f))
                {
                    node.shapeW0 = uniform (0.0f, 0.6f);
                    // The window end is at least 0.01 past its start, so no window is empty or
                    // turned around.
                    node.shapeW1 = uniform (node.shapeW0 + 0.01f, 1.0f);
                }
                node.shapeRev = chance (0.2f) ? 1 : 0;
                node.bypass = chance (0.1f) ? 1 : 0;
                nodes.push_back (node);
            }

            CurveModel curve;
            // The glides below are written after this, onto the segments of the curve now
            // installed.
            ASSERT_TRUE (curve.setNodes (std::move (nodes)));
            // Some segments still crossfade from a previous recipe.
            for (int s = 0; s < n - 1; ++s)
                if (chance (0.15f))
                {
                    auto& glide = curve.segGlide[static_cast<size_t> (s)];
                    glide.blend = unit (rng);
                    glide.prevType = static_cast<std::uint8_t> (unit (rng) * 8.0f);
                    glide.prevTension = uniform (-1.0f, 1.0f);
                    glide.prevCount = static_cast<std::uint8_t> (1 + unit (rng) * 15.0f);
                    // The old window starts below 0.5 and ends above 0.6, so it too keeps some
                    // width.
                    glide.prevShapeW0 = chance (0.5f) ? uniform (0.0f, 0.5f) : 0.0f;
                    glide.prevShapeW1 = chance (0.5f) ? uniform (0.6f, 1.0f) : 1.0f;
                    glide.prevShapeRev = chance (0.2f) ? 1 : 0;
                    curve.segBlendActive = true;
                }
            const float bound = 1.0f;
            // 513 evenly spaced points, with both ends included.
            for (int i = 0; i <= 512; ++i)
            {
                const float x = -1.0f + 2.0f * static_cast<float> (i) / 512.0f;
                const float y = evaluateNodes (curve, x);
                // Finiteness is asserted before the range, and the message names the trial and the
                // x at which the curve failed.
                ASSERT_TRUE (std::isfinite (y)) << "trial " << trial << " x " << x;
                ASSERT_LE (std::abs (y), bound) << "trial " << trial << " x " << x << " y " << y;
            }
        }
    }
} // namespace
} // namespace shaper::model
