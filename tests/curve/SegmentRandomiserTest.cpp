/*
 * Checks how randomizeSegments rewrites a curve's bends, folds and nodes from a 64-bit state that
 * it advances in place. The third argument picks the mode: 0 rolls fresh values, 1 also moves
 * nodes and 2 nudges the values already there. The last argument is an amount. Several tests
 * compare the final state with advancedState for a known number of draws, so an added or dropped
 * draw fails them even when the curve itself still looks right.
 */
#include "curve/SegmentRandomiser.h"

#include "CurveTestNodes.h"
#include "curve/CurveModel.h"

#include <gtest/gtest.h>

#include <memory>

namespace shaper::model
{
namespace
{
    /** Five nodes, the centre one a sharp pivot at (0, 0), every segment bent and folded. */
    std::unique_ptr<CurveModel> foldedCurve()
    {
        auto curve = std::make_unique<CurveModel>();
        std::vector<CurveNode> list{ test::makeNode (-1.0f, -1.0f), test::makeNode (-0.5f, -0.2f, 0.3f),
                                     test::makeNode (0.0f, 0.0f, 0.0f), test::makeNode (0.5f, 0.4f, 0.6f),
                                     test::makeNode (1.0f, 1.0f) };
        // A fatal ASSERT returns without a value, so it can't be used in a function that returns
        // one. With EXPECT a rejected node list is reported and the calling test carries on.
        EXPECT_TRUE (curve->setNodes (std::move (list)));
        for (int s = 0; s < 4; ++s)
        {
            curve->setSegmentBendRest (s, 0.5f, -0.4f);
            curve->setSegmentFoldShapeRest (s, 1.0f, 3.0f);
        }
        return curve;
    }

    TEST (SegmentRandomiser, RollAtAmountZeroStraightensAndUnfolds)
    {
        auto curve = foldedCurve();
        std::uint64_t state = 12345;
        // The results are zero, yet the draws are still consumed: a spread takes two and the fold
        // chance one, so a segment costs 2 * 2 + 1 = 5 and the four segments 20.
        randomizeSegments (*curve, state, 0, 0.0f);
        for (int s = 0; s < 4; ++s)
        {
            EXPECT_EQ (curve->nodes[(size_t) s].bendS, 0.0f);
            EXPECT_EQ (curve->nodes[(size_t) s].bendEL, 0.0f);
            EXPECT_EQ (curve->nodes[(size_t) s].foldCount, 0.0f);
        }
        // Per segment: two spreads and the fold chance.
        EXPECT_EQ (state, advancedState (12345, 4 * 5));
    }

    TEST (SegmentRandomiser, NudgeChangesValuesEvenAtAmountZero)
    {
        auto curve = foldedCurve();
        const CurveModel before (*curve);
        std::uint64_t state = 777;
        // A normal draw consumes two uniform draws, so the five normals of a folded segment
        // advance the state by 10.
        randomizeSegments (*curve, state, 2, 0.0f);
        EXPECT_FALSE (curve->equals (before));
        EXPECT_NE (curve->nodes[0].bendS, 0.5f);
        EXPECT_NE (curve->nodes[1].foldSpan, 0.0f);
        // Per folded segment: two bend, one span, one height and one taper normal draw.
        EXPECT_EQ (state, advancedState (777, 4 * 10));

        // A default curve has two unfolded segments. Nudging draws just the two bend normals for
        // each, 2 * 2 = 4 steps per segment.
        CurveModel plain;
        std::uint64_t plainState = 5;
        randomizeSegments (plain, plainState, 2, 0.0f);
        EXPECT_EQ (plainState, advancedState (5, 2 * 4));
    }

    TEST (SegmentRandomiser, RolledFoldsStayInTheirRanges)
    {
        bool sawNegative = false, sawMany = false, sawTwo = false;
        // A single roll need not show a negative height or a count of exactly 2, so the flags
        // gather over 39 seeds and are checked once after the loop.
        for (std::uint64_t seed = 1; seed < 40; ++seed)
        {
            CurveModel curve;
            std::vector<CurveNode> list;
            for (int i = 0; i < CurveModel::maxNodes; ++i)
            {
                // Dividing by maxNodes - 1 puts the first node on -1 and the last on 1, with
                // maxNodes - 1 segments between them to sample.
                const float x = -1.0f + 2.0f * float (i) / float (CurveModel::maxNodes - 1);
                list.push_back (test::makeNode (x, x));
            }
            ASSERT_TRUE (curve.setNodes (std::move (list)));
            std::uint64_t state = seed * 7919;
            randomizeSegments (curve, state, 0, 1.0f);
            for (int s = 0; s + 1 < CurveModel::maxNodes; ++s)
            {
                const auto& node = curve.nodes[(size_t) s];
                if (node.foldCount == 0.0f)
                    continue;
                EXPECT_GE (node.foldCount, 2.0f);
                EXPECT_LE (node.foldCount, 8.0f);
                EXPECT_GE (node.foldShape, 0.0f);
                // The upper bound is exclusive because the default fold bank has five entries and
                // position 5 would wrap round to 0.
                EXPECT_LT (node.foldShape, 5.0f);
                if (node.foldHeight <= 0.0f)
                {
                    sawNegative = true;
                    EXPECT_GT (node.foldHeight, -1.0f);
                }
                sawTwo = sawTwo || node.foldCount == 2.0f;
                sawMany = sawMany || node.foldCount >= 4.0f;
            }
        }
        EXPECT_TRUE (sawNegative);
        EXPECT_TRUE (sawTwo);
        EXPECT_TRUE (sawMany);
    }

    TEST (SegmentRandomiser, SameStateGivesTheSameCurve)
    {
        for (int mode : { 0, 1, 2 })
        {
            SCOPED_TRACE (mode);
            auto a = foldedCurve();
            // The copy must be taken before either call, so that both runs start from the same
            // nodes as well as the same state.
            auto b = std::make_unique<CurveModel> (*a);
            std::uint64_t stateA = 99, stateB = 99;
            randomizeSegments (*a, stateA, mode, 0.8f);
            randomizeSegments (*b, stateB, mode, 0.8f);
            EXPECT_TRUE (a->equals (*b));
            EXPECT_EQ (stateA, stateB);
        }
    }

    TEST (SegmentRandomiser, MoveModeKeepsASharpCentrePivot)
    {
        auto curve = foldedCurve();
        std::uint64_t state = 4242;
        // Nodes move even at amount 0. The pinned centre adds no move or rounding draws of its
        // own, which leaves 20 + 8 + 4 = 32.
        randomizeSegments (*curve, state, 1, 0.0f);
        EXPECT_EQ (curve->nodes[2].x, 0.0f);
        EXPECT_EQ (curve->nodes[2].y, 0.0f);
        EXPECT_EQ (curve->nodes[2].smooth, 0.0f);
        EXPECT_NE (curve->nodes[1].x, -0.5f);
        EXPECT_NE (curve->nodes[3].y, 0.4f);
        // Rolls (5 per segment), two moved nodes (4 each), two rounded nodes (2 each).
        EXPECT_EQ (state, advancedState (4242, 4 * 5 + 2 * 4 + 2 * 2));
    }

    TEST (SegmentRandomiser, FoldCallbacksFindTheShapeInTheBank)
    {
        using Callback = void (*) (CurveModel&, const float*);
        const Callback callbacks[] = { applyFoldSaw, applyFoldSine, applyFoldTri, applyFoldSqr, applyFoldStep };
        const float controls[8] = { 3.0f };
        for (int d = 0; d < 5; ++d)
        {
            CurveModel curve; // fold bank 1, 2, 3, 4, 0
            callbacks[d](curve, controls);
            // foldShape holds a position in the bank, not a shape id. Saw has id 0, which the bank
            // keeps at position 4, so d = 0 expects (0 + 4) % 5 = 4; sine has id 1 and sits at
            // position 0.
            EXPECT_EQ (curve.nodes[0].foldShape, float ((d + 4) % 5)) << d;
            EXPECT_EQ (curve.nodes[0].foldCount, 3.0f);
        }
    }

    TEST (SegmentRandomiser, GeneratorAndRanges)
    {
        std::uint64_t state = 0;
        const double u = nextUniform (state);
        // The generator steps by state * 0x5DEECE66D + 0xB modulo 2^48, so a zero seed moves on to
        // 0xB instead of sticking. A draw of exactly 0.0 is possible, and callers have to allow
        // for it.
        EXPECT_EQ (state, 0xBull);
        EXPECT_EQ (u, 0.0);
        nextUniform (state);
        EXPECT_EQ (state, (0xBull * 0x5DEECE66Dull + 0xBull) & ((1ull << 48) - 1));
        EXPECT_EQ (SegmentRandomRange::find ("smooth").restValue, 0.5f);
        EXPECT_EQ (SegmentRandomRange::find ("foldHeight").spread, 0.8f);
    }
} // namespace
} // namespace shaper::model
