/*
 * Checks which curves yield a breakpoint list, where its x values come from and what changes its
 * key. Most tests build a four-node curve with a chosen symW, alter one thing, then read the list
 * through a helper that runs collectBreakpoints on a prefilled result. A curve that does not
 * qualify is expected to give a count of 0 rather than a partial list.
 */
#include "curve/CurveModel.h"

#include "CurveTestNodes.h"

#include <gtest/gtest.h>

namespace shaper::model
{
namespace
{
    using test::nodesAt;

    /** Nodes at -1, -0.5, 0.5, 1 with one node off the identity line. */
    CurveModel fourNodes (float symW)
    {
        CurveModel curve;
        EXPECT_TRUE (curve.setNodes (nodesAt ({ { -1.0f, -1.0f }, { -0.5f, -0.2f }, { 0.5f, 0.5f }, { 1.0f, 1.0f } })));
        curve.symW = symW;
        curve.syncMirrors();
        return curve;
    }

    Breakpoints collect (const CurveModel& curve)
    {
        Breakpoints points;
        // Junk in count and key proves that collectBreakpoints writes both even when it has
        // nothing to list; an early return that left them alone would show up as 99.
        points.count = 99;
        points.key = 99;
        curve.collectBreakpoints (points);
        return points;
    }

    TEST (CurveBreakpoints, QualifyingCurvesListTheirNodes)
    {
        struct Case
        {
            float symW;
            float qcColl;
            int count;
        };
        // symW 0 and 1 list all four nodes, while the in-between 0.5 lists none. A qcColl of 0.3
        // empties the list at symW 0 but makes no difference at symW 1.
        const Case cases[] = {
            { 0.0f, 0.0f, 4 }, { 1.0f, 0.0f, 4 }, { 0.5f, 0.0f, 0 }, { 0.0f, 0.3f, 0 }, { 1.0f, 0.3f, 4 }
        };
        for (const auto& c : cases)
        {
            auto curve = fourNodes (c.symW);
            curve.qcColl = c.qcColl;
            const auto points = collect (curve);
            ASSERT_EQ (points.count, c.count) << "symW " << c.symW << " qcColl " << c.qcColl;
            if (c.count == 0)
            {
                EXPECT_EQ (points.key, 0u);
                continue;
            }
            const float expected[] = { -1.0f, -0.5f, 0.5f, 1.0f };
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ (points.points[k], expected[k]) << k;
            EXPECT_NE (points.key, 0u);
        }
    }

    TEST (CurveBreakpoints, MirroredListComesFromTheRightHalf)
    {
        auto curve = fourNodes (1.0f);
        // Node 1 moves from -0.5 to -0.7, yet entry 1 must stay at -0.5, the negated x of node 2
        // at 0.5.
        ASSERT_TRUE (curve.setNodePosition (1, -0.7f, -0.2f)); // the left half no longer counts
        const auto points = collect (curve);
        ASSERT_EQ (points.count, 4);
        EXPECT_EQ (points.points[1], -0.5f);
    }

    TEST (CurveBreakpoints, NonQualifyingCurvesGetNone)
    {
        CurveModel identity;
        EXPECT_EQ (collect (identity).count, 0);

        CurveModel twins;
        ASSERT_TRUE (twins.setNodes (nodesAt ({ { -1.0f, -1.0f }, { 0.2f, 0.0f }, { 0.2f, 0.4f }, { 1.0f, 1.0f } })));
        twins.symW = 0.0f;
        twins.syncMirrors();
        // Two nodes were given the same x of 0.2; the empty list is demanded only if their
        // evaluated positions still coincide.
        if (twins.evalPos[1].x == twins.evalPos[2].x)
        {
            EXPECT_EQ (collect (twins).count, 0);
        }

        auto based = fourNodes (0.0f);
        // The same curve without a base table lists four nodes, so the filled table alone must
        // cause the count of 0.
        based.baseTable.assign (size_t (CurveModel::baseTableSize), 0.0f);
        EXPECT_EQ (collect (based).count, 0);
    }

    TEST (CurveBreakpoints, KeyFollowsTheNodeSetNotItsPositions)
    {
        auto curve = fourNodes (0.0f);
        const auto before = collect (curve);
        ASSERT_TRUE (curve.setNodePosition (2, 0.4f, 0.7f));
        const auto moved = collect (curve);
        ASSERT_EQ (moved.count, 4);
        EXPECT_EQ (moved.key, before.key);
        EXPECT_EQ (moved.points[2], 0.4f);

        // Clearing the uid makes ensureNodeUids hand out a new one. The node keeps its place, so
        // only its identity can change the key.
        curve.nodes[2].uid = 0;
        curve.ensureNodeUids();
        const auto replaced = collect (curve);
        ASSERT_EQ (replaced.count, 4);
        EXPECT_NE (replaced.key, before.key);

        EXPECT_NE (collect (fourNodes (1.0f)).key, before.key); // mirrored lists key differently
    }

} // namespace
} // namespace shaper::model
