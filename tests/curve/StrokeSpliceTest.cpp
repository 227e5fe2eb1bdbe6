/*
 * Calls spliceStrokeNodes with small hand-made curves and compares the returned list node by node.
 * Arguments are the curve, the nodes fitted to a stroke, then x and old height at each end of the
 * stroke. The splice drops the old nodes between the ends, puts the fitted ones there and either
 * splits a segment at each end or reuses a node that lies close enough. Uids show where a result
 * node came from: an untouched node keeps its own, while one whose height the stroke replaced
 * comes back with 0.
 */
#include "curve/StrokeSplice.h"

#include "CurveTestNodes.h"

#include <gtest/gtest.h>

namespace shaper::model
{
namespace
{
    using Nodes = std::vector<CurveNode>;

    /** A curve's list: nodes at the points with distinct uids. */
    Nodes curveAt (std::initializer_list<std::pair<float, float>> points)
    {
        Nodes list = test::nodesAt (points);
        // Uids count up from 100 in list order, so node 1 of the curve is 101 and cannot be
        // mistaken for the 0 of a changed node.
        std::uint32_t uid = 100;
        for (auto& node : list)
            node.uid = uid++;
        return list;
    }

    // The bend is the one recipe value passed in, so a nonzero bendS found at a boundary node
    // shows that its recipe came from the stroke.
    CurveNode fit (float x, float y, float bendS = 0.0f)
    {
        CurveNode node = test::makeNode (x, y);
        node.bendS = bendS;
        return node;
    }

    void expectSameLists (const Nodes& a, const Nodes& b)
    {
        // ASSERT leaves this helper on a size mismatch, which keeps the loop inside both lists;
        // the calling test carries on. Floats are compared exactly, and link, tension and the lock
        // fields are not compared.
        ASSERT_EQ (a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i)
        {
            EXPECT_EQ (a[i].x, b[i].x) << i;
            EXPECT_EQ (a[i].y, b[i].y) << i;
            EXPECT_EQ (a[i].uid, b[i].uid) << i;
            EXPECT_EQ (a[i].bendS, b[i].bendS) << i;
        }
    }

    TEST (StrokeSplice, NothingToSpliceKeepsTheCurve)
    {
        const Nodes curve = curveAt ({ { -1, -1 }, { 1, 1 } });
        const auto empty = spliceStrokeNodes (curve, {}, -0.5f, -0.5f, 0.5f, 0.5f);
        expectSameLists (empty.nodes, curve);
        EXPECT_TRUE (empty.fits);
        // One node makes no segment to splice into, so even a non-empty stroke leaves the list as
        // it was.
        const Nodes single = curveAt ({ { 0, 0 } });
        expectSameLists (spliceStrokeNodes (single, { fit (0, 0) }, -0.5f, 0, 0.5f, 0).nodes, single);
    }

    TEST (StrokeSplice, StrokeFromTheStartTakesOverTheFirstNode)
    {
        Nodes curve = curveAt ({ { -1, -1 }, { 0, 0 }, { 1, 1 } });
        curve[0].link = 3;
        curve[0].xlock = 1;
        CurveNode first = fit (-1.0f, -0.5f, 0.4f);
        first.tension = 0.25f;
        // The stroke covers x from -1 to 0.3 and so removes the old node at 0. Five nodes remain:
        // the start merged with the first fitted node, two more fitted nodes, the split at (0.3,
        // 0.3) and the old end. The start takes height, bend and tension from the stroke but keeps
        // its link and xlock.
        const auto result =
            spliceStrokeNodes (curve, { first, fit (-0.5f, 0.2f), fit (0.3f, 0.1f) }, -1.0f, -1.0f, 0.3f, 0.3f);
        ASSERT_EQ (result.nodes.size(), 5u);
        const auto& start = result.nodes[0];
        EXPECT_EQ (start.x, -1.0f);
        EXPECT_EQ (start.y, -0.5f);
        EXPECT_EQ (start.link, 3);
        EXPECT_EQ (start.xlock, 1);
        EXPECT_EQ (start.bendS, 0.4f);
        EXPECT_EQ (start.tension, 0.25f);
        EXPECT_EQ (start.uid, 0u);
        EXPECT_EQ (result.nodes[1].x, -0.5f);
        EXPECT_EQ (result.nodes[2].y, 0.1f);
        // The right end split the old segment at the old height; the end node stays.
        EXPECT_EQ (result.nodes[3].x, 0.3f);
        EXPECT_EQ (result.nodes[3].y, 0.3f);
        EXPECT_EQ (result.nodes[4].uid, 102u);
        EXPECT_TRUE (result.fits);
    }

    TEST (StrokeSplice, AnEndNearANodeLandsOnIt)
    {
        Nodes curve = curveAt ({ { -1, -1 }, { 0, 0 }, { 1, 1 } });
        curve[1].bendS = 0.7f;
        // Within 0.1 % of the segment's width: node 1 is the boundary, its recipe reset.
        const auto near =
            spliceStrokeNodes (curve, { fit (0.0005f, 0.2f), fit (0.5f, 0.6f) }, 0.0005f, 0.0f, 0.5f, 0.5f);
        ASSERT_EQ (near.nodes.size(), 6u);
        EXPECT_EQ (near.nodes[1].uid, 101u);
        EXPECT_EQ (near.nodes[1].bendS, 0.0f);
        EXPECT_EQ (near.nodes[2].x, 0.0005f);

        // Exactly on the first fitted position: the node takes the fitted recipe, the fitted node goes.
        const auto exact =
            spliceStrokeNodes (curve, { fit (0.0f, 0.0f, 0.3f), fit (0.5f, 0.6f) }, 0.0f, 0.0f, 0.5f, 0.5f);
        ASSERT_EQ (exact.nodes.size(), 5u);
        EXPECT_EQ (exact.nodes[1].uid, 101u);
        EXPECT_EQ (exact.nodes[1].bendS, 0.3f);
        EXPECT_EQ (exact.nodes[2].x, 0.5f);
        EXPECT_EQ (exact.nodes[2].y, 0.6f);
    }

    TEST (StrokeSplice, AHeightStepGivesTwoNodesAtTheStart)
    {
        Nodes curve = curveAt ({ { -1, -1 }, { 1, 1 } });
        curve[0].bendS = 0.5f;
        // Old and new heights differ at both ends: -0.5 against 0.3 on the left, 0.2 against 0.4
        // on the right. Each end therefore has two nodes at one x, four in all, plus the two old
        // ends. The old-height node on the left gets a plain recipe, as its segment is only the
        // vertical step.
        const auto result =
            spliceStrokeNodes (curve, { fit (-0.5f, 0.3f), fit (0.2f, 0.4f) }, -0.5f, -0.5f, 0.2f, 0.2f);
        ASSERT_EQ (result.nodes.size(), 6u);
        EXPECT_EQ (result.nodes[1].x, -0.5f);
        EXPECT_EQ (result.nodes[1].y, -0.5f);
        EXPECT_EQ (result.nodes[1].bendS, 0.0f);
        EXPECT_EQ (result.nodes[1].shapeW1, 1.0f);
        EXPECT_EQ (result.nodes[2].x, -0.5f);
        EXPECT_EQ (result.nodes[2].y, 0.3f);
        // The split kept the left segment's bend on both halves.
        EXPECT_EQ (result.nodes[0].bendS, 0.5f);
        EXPECT_EQ (result.nodes[4].bendS, 0.5f);
    }

    TEST (StrokeSplice, BothEndsOnOneNodeUseTheNextAsRightBoundary)
    {
        const Nodes curve = curveAt ({ { -1, -1 }, { 0, 0 }, { 1, 1 } });
        // Both 0 and 0.0002 are within tolerance of node 1, which can serve only as the left
        // boundary. Node 2 becomes the right one: it keeps x = 1 but takes the height 0.5 of the
        // last fitted node.
        const auto result =
            spliceStrokeNodes (curve, { fit (0.0f, 0.0f), fit (0.0002f, 0.5f) }, 0.0f, 0.0f, 0.0002f, 0.0f);
        ASSERT_EQ (result.nodes.size(), 3u);
        EXPECT_EQ (result.nodes[1].uid, 101u);
        EXPECT_EQ (result.nodes[2].x, 1.0f);
        EXPECT_EQ (result.nodes[2].y, 0.5f);
        EXPECT_EQ (result.nodes[2].uid, 0u);
    }

    TEST (StrokeSplice, ExchangedEndsAndClampedX)
    {
        const Nodes curve = curveAt ({ { -1, -1 }, { 0, 0 }, { 1, 1 } });
        const Nodes fitted{ fit (-0.4f, 0.1f), fit (0.6f, 0.2f) };
        const auto forward = spliceStrokeNodes (curve, fitted, -0.4f, -0.4f, 0.6f, 0.6f);
        // Only the two end pairs are exchanged; the fitted nodes stay in rising x order in both
        // calls.
        const auto backward = spliceStrokeNodes (curve, fitted, 0.6f, 0.6f, -0.4f, -0.4f);
        expectSameLists (backward.nodes, forward.nodes);

        const Nodes wide{ fit (-1.0f, 0.1f), fit (1.0f, 0.2f) };
        expectSameLists (spliceStrokeNodes (curve, wide, -3.0f, -1.0f, 2.0f, 1.0f).nodes,
                         spliceStrokeNodes (curve, wide, -1.0f, -1.0f, 1.0f, 1.0f).nodes);
    }

    TEST (StrokeSplice, TooManyNodesAreReturnedButDoNotFit)
    {
        Nodes curve;
        for (int i = 0; i < 32; ++i)
        {
            const float x = -1.0f + 2.0f * float (i) / 31.0f;
            curve.push_back (test::makeNode (x, 0.5f * x));
        }
        const auto& a = curve[10];
        const auto& b = curve[11];
        const float mid = 0.5f * (a.x + b.x);
        // Both ends match existing nodes exactly, so the fitted ends merge with nodes 10 and 11
        // and only the middle one is added: 32 + 1 = 33. The full list still comes back, and the
        // caller has to look at fits before using it.
        const auto result =
            spliceStrokeNodes (curve, { fit (a.x, a.y), fit (mid, 0.9f), fit (b.x, b.y) }, a.x, a.y, b.x, b.y);
        EXPECT_EQ (result.nodes.size(), 33u);
        EXPECT_FALSE (result.fits);
    }
} // namespace
} // namespace shaper::model
