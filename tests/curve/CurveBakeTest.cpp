/*
 * Bakes curves into a two-section lookup table and compares the entries with point evaluation, a
 * stored base or a second bake. The table is addressed as one run: a coarse section over [-1, 1],
 * then a fine one around zero. Small helpers build the curves and tables, so a test mostly sets
 * fields, bakes and compares. The later chain tests pass one BakeScratch through a series of
 * bakes, change the nodes or a control in between, and demand the result of an unused scratch, so
 * that reuse cannot show in the table.
 */
#include "chain/CurveTable.h"
#include "curve/BakeScratch.h"
#include "curve/ChainLowering.h"
#include "curve/CurveModel.h"
#include "curve/SoftEdge.h"
#include "support/AllocationGuard.h"

#include "CurveTestNodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace shaper::model
{
namespace
{
    using test::nodesAt;

    // Both constants name x = 0. The coarse section has entries 0 to 2048 in steps of 1/1024, so
    // its centre is 1024; the fine section starts at 2049 and has its centre 1026 entries further
    // on, which gives 3075.
    constexpr int coarseCentre = 1024;
    constexpr int fineCentreInRun = 3075;
    constexpr int tableSize = CurveModel::baseTableSize;

    // The table lives on the heap and goes through makeBlank before a bake or a test writes to it.
    std::unique_ptr<CurveTable> blankTable()
    {
        auto table = std::make_unique<CurveTable>();
        CurveTable::makeBlank (*table);
        return table;
    }

    // Bakes without a scratch (nullptr), so nothing can be carried from one call to the next.
    std::unique_ptr<CurveTable> bakeOf (CurveModel& curve)
    {
        auto table = blankTable();
        curve.bake (*table, nullptr);
        return table;
    }

    /** The curve baked with a scratch of its own that no bake has used: nothing kept to read. */
    std::unique_ptr<CurveTable> freshBakeOf (CurveModel& curve)
    {
        // The scratch dies with this call. That makes the result a reference for bakes whose
        // scratch has already been used.
        auto fresh = std::make_unique<BakeScratch>();
        auto table = blankTable();
        curve.bake (*table, fresh.get());
        return table;
    }

    /** An uneven curve: no symmetry of its own, values of both signs on both sides. */
    std::unique_ptr<CurveModel> bentCurve (float symW, float qcColl)
    {
        // The nodes are checked with EXPECT rather than ASSERT because a fatal gtest assertion
        // needs a function returning void. The two fields are written directly, and syncMirrors
        // runs last, once nodes, symW and qcColl are all in place.
        auto curve = std::make_unique<CurveModel>();
        EXPECT_TRUE (
            curve->setNodes (nodesAt ({ { -1.0f, 0.4f }, { -0.3f, -0.6f }, { 0.2f, 0.5f }, { 1.0f, -0.2f } })));
        curve->symW = symW;
        curve->qcColl = qcColl;
        curve->syncMirrors();
        return curve;
    }

    // Fills the curve's base layer with shape sampled at the x of each table entry, so baseTable
    // has the same two-section layout as a baked table and can be compared with it index by index.
    void setBase (CurveModel& curve, float (*shape) (float))
    {
        curve.baseTable.resize (size_t (tableSize));
        for (int i = 0; i < tableSize; ++i)
            curve.baseTable[(size_t) i] = shape (CurveTable::pointInput (i));
    }

    // The base stays within -0.5 and 0.7 and is 0.1 at x = 0, so it is neither odd nor the
    // identity: a mirrored half or an identity shortcut would show up as a difference.
    float wavyBase (float x)
    {
        return 0.6f * std::sin (2.5f * x) + 0.1f;
    }

    TEST (CurveBake, DefaultCurveBakesToTheIdentity)
    {
        CurveModel curve;
        EXPECT_EQ (curve.tableSourceKind(), CurveModel::tableSourceIdentity);
        EXPECT_TRUE (curve.tableIsIdentity());
        auto table = bakeOf (curve);
        EXPECT_TRUE (table->identity);
        EXPECT_EQ (table->flagWord(), 1u);
        // Exact equality is asked for, not nearness: the identity source has to reproduce the
        // input of each entry without any rounding of its own.
        for (int i = 0; i < tableSize; ++i)
            ASSERT_EQ (table->point (i), CurveTable::pointInput (i)) << i;
    }

    // With the nodes left at their default, the base itself is the table source and has to arrive
    // bit for bit. Symmetry is switched off first because wavyBase is not odd, so mirroring would
    // alter its negative half.
    TEST (CurveBake, NeutralCurveWithBaseTableBakesToTheBase)
    {
        CurveModel curve;
        curve.symW = 0.0f;
        setBase (curve, wavyBase);
        EXPECT_EQ (curve.tableSourceKind(), CurveModel::tableSourceBase);
        EXPECT_FALSE (curve.isNeutralLine());

        auto table = bakeOf (curve);
        EXPECT_FALSE (table->identity);
        for (int i = 0; i < tableSize; ++i)
            ASSERT_EQ (table->point (i), curve.baseTable[(size_t) i]) << i;
    }

    TEST (CurveBake, GuardEntriesJoinTheSectionsAfterEveryBake)
    {
        // One curve per way of filling the table: the default line, bent nodes without symmetry,
        // with full symmetry, with half symmetry plus quadrant clip, and, at index 4, default
        // nodes over a stored base. The joins must hold for all five.
        std::unique_ptr<CurveModel> curves[] = { std::make_unique<CurveModel>(), bentCurve (0.0f, 0.0f),
                                                 bentCurve (1.0f, 0.0f), bentCurve (0.5f, 0.4f),
                                                 std::make_unique<CurveModel>() };
        setBase (*curves[4], wavyBase);
        curves[4]->symW = 0.3f;

        for (auto& curve : curves)
        {
            auto table = bakeOf (*curve);
            // Both entries stand for the same x, where the sections meet on the left: (2051 -
            // 3075) / 131072 and (1016 - 1024) / 1024 are both -0.0078125. Equal values mean that
            // a lookup passing from one section to the other meets no step there.
            EXPECT_EQ (table->point (2051), table->point (1016));
            // The right-hand join at x = +0.0078125: 1024 fine steps or 8 coarse steps from the
            // centre.
            EXPECT_EQ (table->point (4099), table->point (1032));
            EXPECT_EQ (table->fineValid, 1);
            for (int i = 0; i < tableSize; ++i)
                ASSERT_TRUE (std::isfinite (table->point (i)) && std::abs (table->point (i)) <= 1.0f) << i;
        }
    }

    // With symW at 1 the negative half is the negated positive half, so the table is an odd
    // function. The centre is its own mirror image and can then be nothing but zero.
    TEST (CurveBake, FullSymmetryMirrorsBothSections)
    {
        auto curve = bentCurve (1.0f, 0.0f);
        auto table = bakeOf (*curve);
        EXPECT_EQ (table->point (coarseCentre), 0.0f);
        EXPECT_EQ (table->point (fineCentreInRun), 0.0f);
        for (int k = 1; k <= 1024; ++k)
            ASSERT_EQ (table->coarse[coarseCentre - k], -table->coarse[coarseCentre + k]) << k;
        // The loop reaches 1026, two entries beyond the join at 1024, so the outermost fine
        // entries have to be mirrored as well.
        for (int k = 1; k <= 1026; ++k)
            ASSERT_EQ (table->fine[1026 - k], -table->fine[1026 + k]) << k;
    }

    // Entries in the two opposing quadrants (x and value of different sign) become zero at qcColl
    // 1, and the others keep the exact value of the unclipped bake. For instance, 0.4 at x = -1
    // becomes 0, while -0.6 at x = -0.3 stays.
    TEST (CurveBake, FullQuadrantClipZeroesEveryOpposingEntry)
    {
        auto curve = bentCurve (0.0f, 1.0f);
        auto table = bakeOf (*curve);
        int opposing = 0;
        // The same curve with qcColl 0 supplies the value that decides whether an entry opposes
        // its input; the clipped table could not tell, since it already holds zeros there.
        auto plain = bentCurve (0.0f, 0.0f);
        auto unclipped = bakeOf (*plain);
        for (int i = 0; i < tableSize; ++i)
        {
            const float x = CurveTable::pointInput (i);
            const float v = unclipped->point (i);
            // x = 0 belongs to the positive side here, and a value of exactly zero opposes
            // nothing.
            const bool opposes = (x < 0.0f && v > 0.0f) || (x >= 0.0f && v < 0.0f);
            opposing += opposes ? 1 : 0;
            ASSERT_EQ (table->point (i), opposes ? 0.0f : v) << i;
        }
        EXPECT_GT (opposing, 100); // the curve really crosses into both opposing quadrants
    }

    // At x = 0 the curve is negative. Counted as positive, the input is opposed by that value, and
    // qcColl 0.5 leaves half of it; counted as negative, it would keep the full value. The middle
    // node at -0.4 makes the two outcomes easy to tell apart.
    TEST (CurveBake, QuadrantClipCountsZeroAsPositive)
    {
        CurveModel curve;
        ASSERT_TRUE (curve.setNodes (nodesAt ({ { -1.0f, -1.0f }, { 0.0f, -0.4f }, { 1.0f, 1.0f } })));
        curve.symW = 0.0f;
        curve.qcColl = 0.5f;
        curve.syncMirrors();
        auto table = bakeOf (curve);
        // evaluateShape gives the height before the clip, so the factor 0.5 is the share the clip
        // leaves.
        EXPECT_FLOAT_EQ (table->point (coarseCentre), 0.5f * curve.evaluateShape (0.0f));
        EXPECT_FLOAT_EQ (table->point (fineCentreInRun), table->point (coarseCentre));
        // Point evaluation has to make the same choice of side as the bake, to the bit.
        EXPECT_EQ (curve.evaluate (0.0f), table->point (coarseCentre));
    }

    TEST (CurveBake, TableAgreesWithPointEvaluation)
    {
        // Pairs of symW and qcColl: each effect off, on alone, and both together.
        const float settings[][2] = { { 0.0f, 0.0f }, { 1.0f, 0.0f }, { 0.5f, 0.0f }, { 0.5f, 0.3f }, { 0.0f, 0.7f } };
        for (const auto& s : settings)
        {
            auto curve = bentCurve (s[0], s[1]);
            auto table = bakeOf (*curve);
            // A stride of 7 keeps the number of point evaluations low and still visits both
            // sections.
            for (int i = 0; i < tableSize; i += 7)
                ASSERT_NEAR (table->point (i), curve->evaluate (CurveTable::pointInput (i)), 1e-6f)
                    << "entry " << i << " symW " << s[0] << " qcColl " << s[1];
        }
    }

    // For x below zero, symmetry blends the curve with its negated mirror image: (1 - symW) * f(x)
    // - symW * f(-x). With f(-1) = 0.4, f(1) = -0.2 and symW 0.5 that is 0.2 + 0.1 = 0.3. The
    // positive side is the source of the mirror and stays untouched, hence the exact comparison
    // there.
    TEST (CurveBake, HalfSymmetryFollowsTheUnmirroredCurve)
    {
        auto half = bentCurve (0.5f, 0.0f);
        auto plain = bentCurve (0.0f, 0.0f);
        for (float x : { -0.9f, -0.45f, -0.1f, -0.002f })
            EXPECT_NEAR (half->evaluate (x), 0.5f * plain->evaluate (x) - 0.5f * plain->evaluate (-x), 1e-6f) << x;
        for (float x : { 0.1f, 0.6f })
            EXPECT_EQ (half->evaluate (x), plain->evaluate (x));
    }

    // A tilted end node or a squeezed middle node bends the line: the bake must evaluate it, not
    // take the identity shortcut.
    TEST (CurveBake, TiltAndSqueezeAreNotTheIdentity)
    {
        // One knob turned on one node; tilt chooses between setNodeTilt and setNodeSqueeze, and
        // value goes to whichever is called.
        struct Case
        {
            int node;
            bool tilt;
            float value;
        };
        // Tilt is tried on the first, last and middle node and squeeze on the middle one. The node
        // positions stay on the diagonal throughout, so a check of positions alone would still
        // take these curves for the identity.
        const Case cases[] = { { 0, true, 0.2f }, { 2, true, 0.8f }, { 1, true, 0.3f }, { 1, false, 0.75f } };
        for (const auto& c : cases)
        {
            CurveModel curve;
            curve.symW = 0.0f;
            // The indices in the cases rely on the default curve having three nodes: 0 and 2 are
            // the ends, 1 is the middle.
            ASSERT_EQ (curve.nodes.size(), 3u);
            ASSERT_TRUE (c.tilt ? curve.setNodeTilt (c.node, c.value) : curve.setNodeSqueeze (c.node, c.value));
            EXPECT_FALSE (curve.isIdentityLine()) << c.node;
            EXPECT_EQ (curve.tableSourceKind(), CurveModel::tableSourceEvaluate) << c.node;

            auto table = bakeOf (curve);
            EXPECT_FALSE (table->identity);
            float largest = 0.0f;
            for (int i = 0; i <= 2048; i += 3)
            {
                const float x = CurveTable::pointInput (i);
                ASSERT_NEAR (table->coarse[i], curve.evaluate (x), 1e-6f);
                largest = std::max (largest, std::abs (table->coarse[i] - x));
            }
            // Agreement with evaluate alone would also hold if both ignored the knob. The largest
            // distance from y = x shows that the curve really bends.
            EXPECT_GT (largest, 1e-3f) << "node " << c.node << (c.tilt ? " tilt" : " squeeze");
        }
    }

    TEST (CurveBake, NonFiniteBaseValuesNeverReachTheTable)
    {
        // Two routes into the table are covered: default nodes, where the base is the table
        // source, and bent nodes, where the curve has a shape of its own as well.
        for (bool bent : { false, true })
        {
            auto curve = bent ? bentCurve (0.0f, 0.0f) : std::make_unique<CurveModel>();
            curve->symW = 0.0f;
            setBase (*curve, wavyBase);
            // The bad values sit at a coarse entry on the negative side, at the centre of the fine
            // section and at a coarse entry on the positive side. None of them may come through,
            // and neither may a neighbour that is computed from one.
            curve->baseTable[100] = std::numeric_limits<float>::quiet_NaN();
            curve->baseTable[3075] = std::numeric_limits<float>::infinity();
            curve->baseTable[2000] = -std::numeric_limits<float>::infinity();
            auto table = bakeOf (*curve);
            for (int i = 0; i < tableSize; ++i)
                ASSERT_TRUE (std::isfinite (table->point (i))) << i << (bent ? " bent" : " neutral");
        }
    }

    // 7 lies outside the [-1, 1] range of a curve, so an entry that still holds it was not
    // written. The end of 4600 is past the last entry, which means the range has to be cut to the
    // table instead of running over it.
    TEST (CurveBake, BakeRangeWritesOnlyItsSlice)
    {
        auto curve = bentCurve (0.0f, 0.0f);
        auto table = blankTable();
        for (int i = 0; i < tableSize; ++i)
            table->point (i) = 7.0f;
        curve->bakeRange (*table, 4000, 4600, nullptr);
        for (int i = 0; i < tableSize; ++i)
        {
            if (i < 4000)
                ASSERT_EQ (table->point (i), 7.0f) << i;
            else
                ASSERT_EQ (table->point (i), curve->evaluateBaseLayer (EvalOps{}, CurveTable::pointInput (i), false))
                    << i;
        }
        // Whatever scope bakeRange opens for its own work has to be closed again when it returns,
        // or later calls would run as if still inside a bake.
        EXPECT_FALSE (curve->inBakeScope());
    }

    // Slices of 520 entries need eight calls, and the last one asks for 3640 to 4160, beyond the
    // end of the table. Exact equality with evaluateShape shows that the slice borders leave no
    // trace in the result.
    TEST (CurveBake, TimeSlicedBaseBakeMatchesThePointBaseLayer)
    {
        auto curve = bentCurve (0.0f, 0.0f);
        setBase (*curve, wavyBase);
        auto table = blankTable();
        for (int from = 0; from < tableSize; from += 520)
            curve->bakeRange (*table, from, from + 520, nullptr);
        for (int i = 0; i < tableSize; i += 5)
            ASSERT_EQ (table->point (i), curve->evaluateShape (CurveTable::pointInput (i))) << i;
    }

    // What allocates is done before the guard exists: the curve, the table, the op list and
    // breakpoint storage, and whatever the first evaluation and the first slice set up. From then
    // on slicing, transfer evaluation, breakpoint collection and a whole bake must run without
    // touching the heap.
    TEST (CurveBake, AudioThreadWorkAllocatesNothing)
    {
        auto curve = bentCurve (0.5f, 0.2f);
        auto table = blankTable();
        EvalOps ops;
        Breakpoints points;
        const SoftEdge edge = makeSoftEdge (0.2f, 0.8f);
        curve->evaluate (0.1f); // any lazy first-use state is built here
        curve->bakeRange (*table, 0, 520, nullptr);

        // Counting starts here, so anything that may allocate has to stay above this line.
        test::ScopedAllocationGuard guard;
        curve->bakeRange (*table, 520, 1040, nullptr);
        // The results are summed and checked at the end, which ties the evaluations to something
        // the test observes.
        float sum = 0.0f;
        for (float x = -1.0f; x <= 1.0f; x += 0.01f)
            sum += curve->evaluateTransfer (ops, x, false, &edge);
        curve->collectBreakpoints (points);
        curve->bake (*table, nullptr);
        EXPECT_EQ (guard.count(), 0u);
        EXPECT_TRUE (std::isfinite (sum));
    }

    // finishTable changes a table that is already baked, so a copy is taken first to compare with.
    // At the ends the expected value is v + (target - v) * u, where recentre supplies the target
    // and weightAt the share u.
    TEST (CurveBake, SoftEdgePostPassPullsTheEndsOntoTheLine)
    {
        auto curve = bentCurve (0.0f, 0.0f);
        auto table = bakeOf (*curve);
        auto before = std::make_unique<CurveTable> (*table);
        const SoftEdge edge = makeSoftEdge (0.0f, 0.8f); // end ramp over |x| > 0.8
        curve->finishTable (*table, edge, false);

        float hi = 0.0f, lo = 0.0f;
        // recentre returns its results through hi and lo: the target for the end at x = 1 comes
        // first, then the one for x = -1.
        edge.recentre (before->coarse[2048], before->coarse[0], hi, lo);
        const double u = edge.weightAt (1.0);
        // With a weight of zero the formulas below would hold for an untouched table, so the
        // weight is checked first.
        ASSERT_GT (u, 0.0);
        EXPECT_NEAR (table->coarse[2048], before->coarse[2048] + (hi - before->coarse[2048]) * u, 1e-6);
        EXPECT_NEAR (table->coarse[0], before->coarse[0] + (lo - before->coarse[0]) * u, 1e-6);
        EXPECT_NE (table->coarse[2048], before->coarse[2048]);
        // Entries 300 and 1700 stand at x = -0.707 and 0.660, well inside |x| = 0.8 where the
        // ramps begin, so these values must be bit-identical.
        for (int i = 300; i <= 1700; ++i)
            ASSERT_EQ (table->coarse[i], before->coarse[i]) << i; // inside the ramps nothing moves
    }

    // bakeWithBase bakes from a base lent for the one call and leaves the curve's own base as it
    // was. Entry 10 shows that the lent values were used, and the comparison with the copy shows
    // that the stored ones are back.
    TEST (CurveBake, BakeWithBaseKeepsTheStoredBase)
    {
        CurveModel curve;
        curve.symW = 0.0f;
        setBase (curve, wavyBase);
        const auto stored = curve.baseTable;
        const int revision = curve.baseRevision;

        std::vector<float> other (size_t (tableSize), 0.25f);
        auto table = blankTable();
        curve.bakeWithBase (other.data(), *table, nullptr);
        EXPECT_EQ (table->point (10), 0.25f);
        EXPECT_EQ (curve.baseTable, stored);
        // The revision moves on by two even though the stored values end up unchanged. Code that
        // compares revisions will therefore see a change after this call.
        EXPECT_EQ (curve.baseRevision, revision + 2);
    }

    // Covers the right end of the coarse section and an interpolated read from the fine one.
    TEST (CurveBake, BaseLookupReadsBothSections)
    {
        CurveModel curve;
        setBase (curve, wavyBase);
        // wavyBase is about 0.46 at x = 1, so 0.77 can only come from this entry. x = 1 is the
        // last coarse point and must be read as it stands, without blending in the entry behind
        // it, which belongs to the fine section.
        curve.baseTable[2048] = 0.77f;
        EXPECT_EQ (curve.baseAt (1.0f), 0.77f);
        // The fine section reaches to 0.0078125, so this x falls just short of the join. In
        // numbers: p is about 1022.36, j = 3075 + 1022 = 4097 and f is about 0.36, so the result
        // lies between entries 4097 and 4098.
        const float x = 0.0078f; // inside the fine section
        const float p = x * 131072.0f;
        const int j = 3075 + int (std::floor (p));
        const float f = p - std::floor (p);
        EXPECT_EQ (curve.baseAt (x),
                   curve.baseTable[(size_t) j] + (curve.baseTable[(size_t) j + 1] - curve.baseTable[(size_t) j]) * f);
    }

    // The identity test has no tolerance: a middle node 0.001 above the diagonal is enough to rule
    // the shortcut out, since the shortcut would lose that offset.
    TEST (CurveBake, IdentityLineNeedsTheExactMiddle)
    {
        CurveModel curve;
        EXPECT_TRUE (curve.isIdentityLine());
        ASSERT_TRUE (curve.setNodes (nodesAt ({ { -1.0f, -1.0f }, { 0.0f, 0.001f }, { 1.0f, 1.0f } })));
        EXPECT_FALSE (curve.isIdentityLine());
    }

    // Walks one curve through the slot rules. Valid slots are 0 to 15; the list grows when a
    // higher slot is filled and drops its unset tail when the last set frame goes. frames.size()
    // counts records, frameCount() the set ones, so the two differ as soon as there is a gap.
    TEST (CurveFrames, SlotsGrowTrimAndRefuse)
    {
        CurveModel curve;
        auto table = bakeOf (curve);
        EXPECT_EQ (curve.frameAt (16), nullptr);
        EXPECT_EQ (curve.frameAt (-1), nullptr);

        ASSERT_TRUE (curve.storeFrame (0, *table));
        // Filling slot 2 while only slot 0 exists creates slot 1 as an unset record: three
        // records, two set frames.
        ASSERT_TRUE (curve.setFrame (2, curve, *table));
        EXPECT_EQ (curve.frames.size(), 3u);
        EXPECT_EQ (curve.frameCount(), 2);
        EXPECT_FALSE (curve.hasFrame (1));
        ASSERT_NE (curve.frameCurve (2), nullptr);
        // A frame's stored curve carries no frames of its own and starts at revision 0, so frames
        // do not nest even though the curve passed in already had one.
        EXPECT_TRUE (curve.frameCurve (2)->frames.empty());
        EXPECT_EQ (curve.frameCurve (2)->framesRevision, 0);

        curve.clearFrame (2); // the last set frame goes, and the unset slot before it
        EXPECT_EQ (curve.frames.size(), 1u);
        ASSERT_TRUE (curve.storeFrame (2, *table));
        curve.clearFrame (0); // a middle frame leaves an unset slot
        EXPECT_EQ (curve.frames.size(), 3u);
        EXPECT_FALSE (curve.hasFrame (0));

        // A copy fails when its source is unset or its target is out of range; the successful one
        // between them sets slot 0 again.
        EXPECT_FALSE (curve.copyFrame (0, 1)); // unset source
        EXPECT_TRUE (curve.copyFrame (2, 0));
        EXPECT_TRUE (curve.hasFrame (0));
        EXPECT_FALSE (curve.copyFrame (2, 16));
        // Slot 5 does not exist yet, so the swap extends the list to six records and moves the set
        // frame from 2 to 5.
        EXPECT_TRUE (curve.swapFrames (2, 5));
        EXPECT_EQ (curve.frames.size(), 6u);
        // Erasing, unlike clearing, closes the gap: later records move down by one, and the frame
        // from slot 5 is found at 4.
        curve.eraseFrame (1);
        EXPECT_EQ (curve.frames.size(), 5u);
        EXPECT_TRUE (curve.hasFrame (4));
    }

    // Room is judged by records, not by set frames. Filling slot 15 creates all sixteen records
    // with a single one set, and an append, which needs a new record at the end, is then refused.
    TEST (CurveFrames, SixteenRecordsRefuseAnAppendEvenWhenSomeAreUnset)
    {
        CurveModel curve;
        auto table = bakeOf (curve);
        ASSERT_TRUE (curve.storeFrame (15, *table));
        EXPECT_EQ (curve.frames.size(), 16u);
        EXPECT_FALSE (curve.appendFrame (curve, *table));
    }

    // A frame that is set but not yet baked gets its table when frameTable asks for it. Without a
    // curve the table is the identity; with one it is that curve's own bake, and the baked flag is
    // then set.
    TEST (CurveFrames, UnbakedFramesBakeOnFirstRequest)
    {
        CurveModel curve;
        auto bent = bentCurve (0.0f, 0.0f);
        auto* frame = curve.frameAt (0);
        frame->set = true; // as a tree leaves a frame whose table must be rebuilt
        const float* identity = curve.frameTable (0);
        ASSERT_NE (identity, nullptr);
        for (int i = 0; i < tableSize; i += 11)
            ASSERT_EQ (identity[i], CurveTable::pointInput (i));

        frame = curve.frameAt (1);
        frame->set = true;
        frame->curve = std::make_unique<CurveModel> (*bent);
        const float* baked = curve.frameTable (1);
        auto expected = bakeOf (*bent);
        for (int i = 0; i < tableSize; i += 11)
            ASSERT_EQ (baked[i], expected->point (i));
        EXPECT_TRUE (curve.frames[1].baked);
    }

    // An insertion on the curve returns the new node's index, or -1 when x is at an end or too
    // close to an existing node. -0.2996 is only 0.0004 from the node at -0.3 and is refused. A
    // refusal must leave the node list as it was.
    TEST (CurvePipeline, InsertingOnTheCurveKeepsItsShapeAndRefusesTheEdges)
    {
        auto curve = bentCurve (0.0f, 0.0f);
        const int before = int (curve->nodes.size());
        EXPECT_EQ (curve->insertNodeOnCurve (-1.0f), -1);
        EXPECT_EQ (curve->insertNodeOnCurve (1.0f), -1);
        EXPECT_EQ (curve->insertNodeOnCurve (-0.3f + 0.0004f), -1); // within 0.001 of the segment's start
        EXPECT_EQ (int (curve->nodes.size()), before);

        const float x = 0.6f;
        const float y = curve->evaluate (x);
        const int index = curve->insertNodeOnCurve (x);
        // 0.6 lies between nodes 2 (x = 0.2) and 3 (x = 1), so the new node takes index 3 and the
        // end node moves up.
        ASSERT_EQ (index, 3);
        EXPECT_EQ (curve->nodes[3].x, x);
        EXPECT_NEAR (curve->nodes[3].y, y, 1e-6f);
        EXPECT_NE (curve->nodes[3].uid, 0u);
    }

    TEST (CurvePipeline, ANodeInsertedOnAShapedSegmentLeavesTheBakedCurveWhereItWas)
    {
        // The segment's shape is split between its two halves, so the drawn curve stays within the
        // table's step. The corners are sharp here: a rounded corner takes a share of its
        // neighbouring segments' widths, so a node inserted beside one reshapes that corner.
        struct Case
        {
            const char* name;
            // Applied to the node at the left of the tested segment, which holds the settings for
            // the stretch up to the next node. A lambda without captures converts to this plain
            // function pointer.
            void (*shape) (CurveNode&);
        };
        // Each entry bends the segment in a different way, and some combine two settings, because
        // splitting a combination has to divide both parts between the halves consistently.
        const Case cases[] = {
            { "bend start", [] (CurveNode& n) { n.bendS = 0.6f; } },
            { "bend end", [] (CurveNode& n) { n.bendEL = -0.7f; } },
            { "both bends near the rails",
              [] (CurveNode& n)
              {
                  n.bendS = 0.95f;
                  n.bendEL = 0.9f;
              } },
            { "reversed bend",
              [] (CurveNode& n)
              {
                  // The same bend as in the first case, with the reversal flag added, so the split
                  // also has to respect the direction.
                  n.bendS = 0.6f;
                  n.shapeRev = 1;
              } },
            { "tension", [] (CurveNode& n) { n.tension = 0.5f; } },
            { "type and tension",
              [] (CurveNode& n)
              {
                  n.type = 3;
                  n.tension = 0.6f;
              } },
            { "whole fold",
              [] (CurveNode& n)
              {
                  n.foldCount = 1.0f;
                  n.foldShape = 1.0f;
              } },
            { "half fold and bend",
              [] (CurveNode& n)
              {
                  // Half a fold together with a bend: the split must handle a fold count that is
                  // not whole.
                  n.foldCount = 0.5f;
                  n.foldShape = 2.0f;
                  n.bendS = 0.3f;
              } },
        };
        // One coarse step in x, 2 / 2048 or about 0.00098, serves as the limit for the height
        // error as well.
        const float resolution = 2.0f / float (CurveTable::coarsePointCount - 1);
        for (const auto& c : cases)
            for (const float x : { -0.2f, 0.0f, 0.15f })
            {
                // The curve is rebuilt for each point, since the insertion changes it.
                auto curve = bentCurve (0.0f, 0.0f);
                for (auto& node : curve->nodes)
                    node.smooth = 0.0f;
                c.shape (curve->nodes[1]); // the segment from -0.3 to 0.2
                curve->syncMirrors();
                const auto before = bakeOf (*curve);
                ASSERT_EQ (curve->insertNodeOnCurve (x), 2) << c.name;
                const auto after = bakeOf (*curve);
                float worst = 0.0f;
                for (int i = 0; i < CurveTable::coarsePointCount; ++i)
                    worst = std::max (worst, std::abs (after->coarse[i] - before->coarse[i]));
                for (int i = 0; i < CurveTable::finePointCount; ++i)
                    worst = std::max (worst, std::abs (after->fine[i] - before->fine[i]));
                EXPECT_LE (worst, resolution) << c.name << " at " << x;
            }
    }

    // With publishedTable set and publishedGap 0, evaluation reads the base layer from that table
    // instead of the nodes. The table is filled with a constant, so any x must return 0.3 whatever
    // the interpolation does.
    TEST (CurvePipeline, PublishedTableStandsInForTheBaseLayer)
    {
        auto curve = bentCurve (0.0f, 0.0f);
        auto published = blankTable();
        for (int i = 0; i < tableSize; ++i)
            published->point (i) = 0.3f;
        published->setFlagWord (CurveTable::flagFineValid);
        published->identity = false;
        curve->publishedTable = published.get();
        curve->publishedGap = 0;
        EXPECT_EQ (curve->evaluate (0.42f), 0.3f);
        // The curve holds a bare pointer to a table the test owns. Since published is declared
        // after curve, it is destroyed first, so the link is undone before the scope ends. The
        // last check shows that the nodes are in charge again.
        curve->publishedTable = nullptr;
        curve->publishedGap = -1;
        EXPECT_NE (curve->evaluate (0.42f), 0.3f);
    }

} // namespace
} // namespace shaper::model

namespace shaper::model
{
namespace
{
    // One call of setAlgoControl: which op, which of its controls and the value to give it.
    struct ChainSetting
    {
        const char* algoId;
        int control;
        float value;
    };

    // Builds a bent curve and applies the settings in list order. A setting that is refused fails
    // the test with the op's name, so a chain cannot quietly end up shorter than the test
    // believes.
    std::unique_ptr<CurveModel> curveWithChain (float symW, std::initializer_list<ChainSetting> settings)
    {
        auto curve = std::make_unique<CurveModel>();
        EXPECT_TRUE (
            curve->setNodes (test::nodesAt ({ { -1.0f, -0.8f }, { -0.2f, 0.3f }, { 0.4f, 0.1f }, { 1.0f, 0.9f } })));
        curve->symW = symW;
        for (const auto& s : settings)
            EXPECT_TRUE (curve->setAlgoControl (s.algoId, s.control, s.value)) << s.algoId;
        curve->syncMirrors();
        return curve;
    }

    // Any active op has to send the bake down the evaluating route. The tolerance of 2e-5 is wider
    // than the 1e-6 used for curves without a chain, and the joins between the sections must still
    // match exactly with the chain running.
    TEST (CurvePipelineChain, BakeAgreesWithPointEvaluationThroughTheChain)
    {
        const std::initializer_list<ChainSetting> chains[] = {
            { { "warp.gamma", 0, 0.4f } },
            { { "warp.ripple", 0, 3.0f }, { "warp.ripple", 1, 0.1f } },
            { { "curve.lp", 0, 0.3f } },
            { { "curve.rotate", 0, 0.3f } },
            { { "warp.gamma", 0, -0.3f }, { "curve.lp", 0, 0.2f }, { "tame.soften", 1, 0.7f } },
        };
        for (const auto& settings : chains)
            for (float symW : { 0.0f, 0.5f, 1.0f })
            {
                auto curve = curveWithChain (symW, settings);
                EXPECT_EQ (curve->tableSourceKind(), CurveModel::tableSourceEvaluate);
                auto table = bakeOf (*curve);
                for (int i = 0; i < tableSize; i += 13)
                    ASSERT_NEAR (table->point (i), curve->evaluate (CurveTable::pointInput (i)), 2e-5f)
                        << settings.begin()->algoId << " symW " << symW << " entry " << i;
                EXPECT_EQ (table->point (2051), table->point (1016));
                EXPECT_EQ (table->point (4099), table->point (1032));
            }
    }

    // evaluateShape already contains the symmetry for this chain, so evaluate must add nothing to
    // it. By the half-symmetry rule a second pass would turn 0.5 f(x) - 0.5 f(-x) into 0.25 f(x) -
    // 0.75 f(-x) for x below zero.
    TEST (CurvePipelineChain, SymmetryIsAppliedOnceInsideATableRun)
    {
        auto curve = curveWithChain (0.5f, { { "curve.lp", 0, 0.3f } });
        for (float x : { -0.8f, -0.3f, -0.05f, 0.2f, 0.7f })
            EXPECT_EQ (curve->evaluate (x), curve->evaluateShape (x)) << x;

        // A curve without symmetry gives another value at -0.5, which shows that the equality
        // above did not hold merely because the mirroring was missing.
        auto unmirrored = curveWithChain (0.0f, { { "curve.lp", 0, 0.3f } });
        EXPECT_NE (curve->evaluate (-0.5f), unmirrored->evaluate (-0.5f));
    }

    // The hash has to differ when one control value differs and repeat when nothing changed. It is
    // taken over a curve and its lowered ops together, so each curve gets an op list built from
    // itself.
    TEST (CurvePipelineChain, ChangeHashFollowsTheChain)
    {
        auto a = curveWithChain (0.0f, { { "curve.lp", 0, 0.3f } });
        auto b = curveWithChain (0.0f, { { "curve.lp", 0, 0.4f } });
        EvalOps opsA, opsB;
        buildEvalOps (*a, opsA, nullptr);
        buildEvalOps (*b, opsB, nullptr);
        EXPECT_NE (a->evalHash (opsA), 0u);
        EXPECT_NE (a->evalHash (opsA), b->evalHash (opsB));
        EXPECT_EQ (a->evalHash (opsA), a->evalHash (opsA));
    }

    // Gamma works on the height alone and leaves the corners at their x, so the four nodes give
    // four breakpoints. The other two chains report none. The same object is reused on purpose:
    // the count has to fall from 4 to 0, so each call must start it afresh.
    TEST (CurvePipelineChain, OutputOnlyOpsKeepTheBreakpoints)
    {
        Breakpoints points;
        curveWithChain (0.0f, { { "warp.gamma", 0, 0.4f } })->collectBreakpoints (points);
        EXPECT_EQ (points.count, 4);
        curveWithChain (0.0f, { { "warp.wiggle", 1, 0.3f }, { "warp.wiggle", 0, 3.0f } })->collectBreakpoints (points);
        EXPECT_EQ (points.count, 0);
        curveWithChain (0.0f, { { "curve.lp", 0, 0.3f } })->collectBreakpoints (points);
        EXPECT_EQ (points.count, 0);
    }

    // A bake that keeps the base layer of the last one made with the same scratch gives the table
    // a fresh scratch gives, when only a chain control moved and when the nodes moved too.
    TEST (CurvePipelineChain, ABakeAfterAMoveMatchesTheBakeOfAFreshScratch)
    {
        for (float symW : { 0.0f, 0.5f, 1.0f })
        {
            auto curve = curveWithChain (symW, { { "warp.quantize", 0, 9.3f } });
            EvalOps ops;
            buildEvalOps (*curve, ops, nullptr);
            // Reuse of the base layer applies to chains that read it at the entry's own x. If this
            // chain did not, the test would compare two full bakes and prove nothing.
            ASSERT_TRUE (curve->shapeReadsBaseLayerAtX (ops));
            auto kept = std::make_unique<BakeScratch>();
            auto table = blankTable();
            curve->bake (*table, kept.get());

            // Bakes with the kept scratch and then with a new one, and compares without tolerance.
            // A fatal failure leaves just the lambda, so the moves after it are still tried.
            const auto matchesAFreshBake = [&] (const char* move)
            {
                curve->bake (*table, kept.get());
                auto expected = freshBakeOf (*curve);
                for (int i = 0; i < CurveTable::totalPointCount; ++i)
                    ASSERT_EQ (table->point (i), expected->point (i)) << move << " symW " << symW << " entry " << i;
            };
            ASSERT_TRUE (curve->setAlgoControl ("warp.quantize", 0, 11.7f));
            matchesAFreshBake ("step count");
            ASSERT_TRUE (curve->setNodes (
                test::nodesAt ({ { -1.0f, -0.5f }, { -0.4f, 0.6f }, { 0.3f, -0.2f }, { 1.0f, 0.7f } })));
            curve->syncMirrors();
            matchesAFreshBake ("nodes");
            // A chain move after a node move: the layer kept by now must be the one for the new
            // nodes, not the one from the first bake.
            ASSERT_TRUE (curve->setAlgoControl ("warp.quantize", 0, 4.2f));
            matchesAFreshBake ("step count after the nodes");
        }
    }

    // The kept base layer is what the next bake reads while only the chain moved: a planted value
    // shows through; once the nodes move it is evaluated again.
    TEST (CurvePipelineChain, OnlyAMovedBaseLayerIsEvaluatedAgain)
    {
        auto curve = curveWithChain (0.0f, { { "warp.quantize", 0, 9.3f } });
        auto scratch = std::make_unique<BakeScratch>();
        auto table = blankTable();
        curve->bake (*table, scratch.get());

        constexpr float planted = 0.25f;
        // Overwrites the kept values behind the scratch's back. The nodes have not moved since the
        // last bake, so the next one has to take these values for the base layer, and a constant
        // 0.25 shows in the whole table.
        std::fill_n (scratch->baseLayer.values.get(), BakeScratch::baseLayerPointCount, planted);
        ASSERT_TRUE (curve->setAlgoControl ("warp.quantize", 0, 11.7f));
        curve->bake (*table, scratch.get());
        EvalOps ops;
        buildEvalOps (*curve, ops, nullptr);
        // With the same base value at every entry and no symmetry, one result of the quantiser is
        // expected throughout, so x = 0 stands for all inputs. That it differs from 0.25 shows the
        // chain still ran over the kept layer. The ops are built after the control moved and so
        // hold the new setting.
        const float quantised = curve->shapedFromBaseLayer (ops, 0.0f, planted);
        EXPECT_NE (quantised, planted);
        for (int i = 0; i < CurveTable::totalPointCount; ++i)
            ASSERT_EQ (table->point (i), quantised) << i;

        ASSERT_TRUE (
            curve->setNodes (test::nodesAt ({ { -1.0f, -0.5f }, { -0.4f, 0.6f }, { 0.3f, -0.2f }, { 1.0f, 0.7f } })));
        curve->syncMirrors();
        // Planted once more: now that the nodes have moved, a bake that still trusted the kept
        // layer would show 0.25-based entries instead of the new curve.
        std::fill_n (scratch->baseLayer.values.get(), BakeScratch::baseLayerPointCount, planted);
        curve->bake (*table, scratch.get());
        auto expected = freshBakeOf (*curve);
        for (int i = 0; i < CurveTable::totalPointCount; ++i)
            ASSERT_EQ (table->point (i), expected->point (i)) << i;
    }

    // Compares what the edge analysis stored: the flag word first, then both masks word by word,
    // then the records of each section. If the flag words differ, the helper returns at once and
    // skips the details.
    void expectSameEdges (const CurveTable& table, const CurveTable& expected, const std::string& what)
    {
        ASSERT_EQ (table.flagWord(), expected.flagWord()) << what;
        for (int w = 0; w < CurveTable::coarseMaskWords; ++w)
            EXPECT_EQ (table.coarseEdgeMask[w], expected.coarseEdgeMask[w]) << what << " coarse mask word " << w;
        for (int w = 0; w < CurveTable::fineMaskWords; ++w)
            EXPECT_EQ (table.fineEdgeMask[w], expected.fineEdgeMask[w]) << what << " fine mask word " << w;
        const auto sameRecord = [&] (const CurveTable::Edge& a, const CurveTable::Edge& b, int k)
        {
            EXPECT_EQ (a.first, b.first) << what << " record " << k;
            EXPECT_EQ (a.last, b.last) << what << " record " << k;
            // The floats are compared as bits, so 0 and -0 count as different and two NaNs with
            // the same bits count as equal.
            for (auto field : { &CurveTable::Edge::x, &CurveTable::Edge::left1, &CurveTable::Edge::left2,
                                &CurveTable::Edge::right1, &CurveTable::Edge::right2 })
                EXPECT_EQ (std::memcmp (&(a.*field), &(b.*field), sizeof (float)), 0) << what << " record " << k;
        };
        for (int k = 0; k < table.coarseEdgeCount; ++k)
            sameRecord (table.coarseEdges[k], expected.coarseEdges[k], k);
        for (int k = 0; k < table.fineEdgeCount; ++k)
            sameRecord (table.fineEdges[k], expected.fineEdges[k], 100 + k);
    }

    // The edge analysis keeps the base layer's values at the inputs its bisections met: a bake
    // with a scratch that kept them finds the jump records a fresh scratch finds, while only the
    // step count moves, once the nodes moved, and with a second curve baked in between.
    TEST (CurvePipelineChain, KeptBaseLayerValuesGiveTheJumpsOfAFreshScratch)
    {
        const std::vector<CurveNode> shapes[] = {
            nodesAt ({ { -1.0f, -1.0f }, { 1.0f, 1.0f } }),
            nodesAt ({ { -1.0f, -0.5f }, { -0.4f, 0.6f }, { 0.3f, -0.2f }, { 1.0f, 0.7f } }),
            nodesAt ({ { -1.0f, -0.9f }, { -0.2f, 0.3f }, { 0.5f, 0.4f }, { 1.0f, 1.0f } }),
        };
        // Counts the jumps in the reference tables. Without any, all the comparisons below would
        // pass on empty records.
        int jumps = 0;
        for (float symW : { 0.0f, 1.0f })
        {
            auto curve = curveWithChain (symW, { { "warp.quantize", 0, 9.3f } });
            auto other = curveWithChain (symW, { { "warp.quantize", 0, 5.0f } });
            auto kept = std::make_unique<BakeScratch>();
            auto table = blankTable();
            curve->bake (*table, kept.get());
            EXPECT_GT (kept->baseMemo.keptCount(), 0);

            for (size_t shape = 0; shape < std::size (shapes); ++shape)
            {
                // A copy, because setNodes is handed the vector by move and the shapes are needed
                // again for the second symmetry setting.
                auto nodes = shapes[shape];
                ASSERT_TRUE (curve->setNodes (std::move (nodes)));
                curve->syncMirrors();
                // 11.7 comes twice, and the second time follows both another step count and the
                // bake of a different curve, so old entries for that count must not be mistaken
                // for current ones.
                for (float steps : { 9.3f, 11.7f, 4.2f, 11.7f })
                {
                    ASSERT_TRUE (curve->setAlgoControl ("warp.quantize", 0, steps));
                    // The other curve goes through the same scratch just before this one, which
                    // leaves values in it that belong to different nodes.
                    if (steps == 4.2f)
                        other->bake (*blankTable(), kept.get());
                    curve->bake (*table, kept.get());
                    auto expected = freshBakeOf (*curve);
                    jumps += expected->coarseEdgeCount + expected->fineEdgeCount;
                    expectSameEdges (*table, *expected,
                                     "symW " + std::to_string (symW) + " shape " + std::to_string (shape) + " steps " +
                                         std::to_string (steps));
                }
            }
        }
        EXPECT_GT (jumps, 0);
    }

    // A stepped lane between two settings blends two level counts (its value is the step control's
    // slot value, not rounded): a bake that keeps the quantised sides of the last ones gives the
    // table and the jumps of a fresh scratch through a sweep (the blend alone moving, one count
    // taken over from the last bake, none kept, no blend, a count below two levels, equal counts),
    // with another curve baked in between and once the nodes moved.
    TEST (CurvePipelineChain, KeptQuantisedSidesGiveTheBakeOfAFreshScratch)
    {
        // 9.3 and 9.8 lie between the same whole settings, so just the blend moves; 10.4 shares
        // the setting 10 with them, and its repeat changes nothing. 12.0 is a whole setting with
        // nothing to blend, and 0.5 and 0.2 go below two levels.
        const float sweep[] = { 9.3f,  9.8f,  10.4f, 10.4f, 9.1f, 8.7f, 12.0f,
                                12.6f, 30.5f, 31.0f, 31.5f, 0.5f, 0.2f, 17.25f };
        // The quantiser alone, before an op that reads x, and after another op (no kept sides).
        const std::initializer_list<ChainSetting> chains[] = {
            { { "warp.quantize", 0, 9.0f } },
            { { "warp.quantize", 0, 9.0f }, { "warp.wiggle", 1, 0.2f } },
            { { "warp.gamma", 0, 0.4f }, { "warp.quantize", 0, 9.0f } },
        };
        for (const auto& settings : chains)
            for (float symW : { 0.0f, 0.5f, 1.0f })
            {
                auto curve = curveWithChain (symW, settings);
                auto other = curveWithChain (symW, { { "warp.quantize", 0, 5.5f } });
                auto kept = std::make_unique<BakeScratch>();
                auto table = blankTable();
                // The second pass repeats the sweep on moved nodes with the scratch of the first,
                // so sides quantised from the old nodes are lying ready and must not be used.
                for (int pass = 0; pass < 2; ++pass)
                {
                    if (pass == 1)
                    {
                        ASSERT_TRUE (curve->setNodes (
                            nodesAt ({ { -1.0f, -0.5f }, { -0.4f, 0.6f }, { 0.3f, -0.2f }, { 1.0f, 0.7f } })));
                        curve->syncMirrors();
                    }
                    for (float steps : sweep)
                    {
                        // The result is ignored because the repeated 10.4 returns false without
                        // being an error; the next line checks that the value is held.
                        curve->setAlgoValue ("warp.quantize", 0, steps); // false when it holds the value already
                        ASSERT_EQ (curve->algoValue ("warp.quantize", 0, -1.0f), steps);
                        // Puts another curve's sides into the scratch halfway through the sweep.
                        if (steps == 12.0f)
                            other->bake (*blankTable(), kept.get());
                        curve->bake (*table, kept.get());
                        auto expected = freshBakeOf (*curve);
                        const std::string what = std::to_string (settings.size()) + " ops, symW " +
                                                 std::to_string (symW) + " pass " + std::to_string (pass) + " steps " +
                                                 std::to_string (steps);
                        for (int i = 0; i < CurveTable::totalPointCount; ++i)
                            ASSERT_EQ (table->point (i), expected->point (i)) << what << " entry " << i;
                        expectSameEdges (*table, *expected, what);
                    }
                }
            }
    }

    // The kept sides are what the next bake reads while only the blend moved: planted values show
    // through; once the nodes move the sides are quantised again.
    TEST (CurvePipelineChain, OnlyMovedSidesAreQuantisedAgain)
    {
        // Starts at 9.3 and later moves to 9.6: the two settings on either side are the same, and
        // just the share between them changes, which is the case where both kept sides can be used
        // again.
        auto curve = curveWithChain (0.0f, { { "warp.quantize", 0, 9.0f } });
        ASSERT_TRUE (curve->setAlgoValue ("warp.quantize", 0, 9.3f));
        auto scratch = std::make_unique<BakeScratch>();
        auto table = blankTable();
        curve->bake (*table, scratch.get());

        constexpr float planted = 0.25f;
        // Both sides get the same constant, and a blend of 0.25 with 0.25 is 0.25 at any share.
        // The sides are already quantised, so the planted value must come out unchanged, whereas a
        // planted base layer would still pass through the quantiser.
        for (auto& side : scratch->quantizedSides)
            std::fill_n (side.values.get(), BakeScratch::baseLayerPointCount, planted);
        ASSERT_TRUE (curve->setAlgoValue ("warp.quantize", 0, 9.6f));
        curve->bake (*table, scratch.get());
        for (int i = 0; i < CurveTable::totalPointCount; ++i)
            ASSERT_EQ (table->point (i), planted) << i;

        ASSERT_TRUE (
            curve->setNodes (nodesAt ({ { -1.0f, -0.5f }, { -0.4f, 0.6f }, { 0.3f, -0.2f }, { 1.0f, 0.7f } })));
        curve->syncMirrors();
        for (auto& side : scratch->quantizedSides)
            std::fill_n (side.values.get(), BakeScratch::baseLayerPointCount, planted);
        curve->bake (*table, scratch.get());
        auto expected = freshBakeOf (*curve);
        for (int i = 0; i < CurveTable::totalPointCount; ++i)
            ASSERT_EQ (table->point (i), expected->point (i)) << i;
    }

    // The edge analysis of a bake asks its own exact transfer, which reads the bake's kept values
    // and, for a plain chain on the base layer, skips the layers that hand the value on: the jumps
    // it records are those the curve's public evaluation finds in the same table.
    TEST (CurvePipelineChain, TheJumpsABakeRecordsAreThoseOfTheCurvesEvaluation)
    {
        const std::initializer_list<ChainSetting> chains[] = {
            { { "warp.quantize", 0, 9.0f } },
            { { "warp.gamma", 0, 0.4f }, { "warp.quantize", 0, 6.0f } },
            { { "warp.quantize", 0, 12.0f }, { "warp.ripple", 0, 3.0f }, { "warp.ripple", 1, 0.1f } },
        };
        int jumps = 0;
        for (const auto& settings : chains)
            for (float symW : { 0.0f, 0.5f, 1.0f })
                for (float collapse : { 0.0f, 0.3f })
                {
                    auto curve = curveWithChain (symW, settings);
                    curve->qcColl = collapse;
                    // Moves the control 0.35 past its whole setting, for example from 9 to 9.35,
                    // so that the quantiser blends two level counts and the jumps come from both.
                    curve->setAlgoValue ("warp.quantize", 0, curve->algoValue ("warp.quantize", 0, 0.0f) + 0.35f);
                    auto scratch = std::make_unique<BakeScratch>();
                    auto table = blankTable();
                    curve->bake (*table, scratch.get());
                    auto expected = blankTable();
                    // The reference starts as a byte copy, so both searches look at the same
                    // entries. findEdges then records the jumps again, this time asking the
                    // curve's public evaluation.
                    std::memcpy (expected.get(), table.get(), sizeof (CurveTable));
                    CurveTable::findEdges (
                        *expected, CurveTable::EdgeEvaluator::of ([&] (float x) { return curve->evaluate (x); }), 0, 0);
                    jumps += expected->coarseEdgeCount;
                    expectSameEdges (*table, *expected,
                                     std::string (settings.begin()->algoId) + " symW " + std::to_string (symW) +
                                         " collapse " + std::to_string (collapse));
                }
        EXPECT_GT (jumps, 0);
    }

    // Gap 0's y-ops over a run of points give, point by point, the bits shapedFromBaseLayer gives,
    // with the quantiser alone, blended toward a second step count (as a stepped glide lowers it),
    // and among other y-ops before and after it.
    TEST (CurvePipelineChain, ShapingARunOfPointsMatchesShapingEachPoint)
    {
        // The last two chains have no quantiser, so the run form is also tested where the other
        // y-ops stand alone.
        const std::initializer_list<ChainSetting> chains[] = {
            { { "warp.quantize", 0, 17.0f } },
            { { "warp.quantize", 0, 9.3f } },
            { { "warp.gamma", 0, 0.4f }, { "warp.quantize", 0, 6.0f } },
            { { "warp.quantize", 0, 12.0f }, { "warp.ripple", 0, 3.0f }, { "warp.ripple", 1, 0.1f } },
            { { "warp.gamma", 0, -0.3f } },
            { { "warp.wiggle", 1, 0.2f } },
        };
        for (const auto& settings : chains)
            for (bool blended : { false, true })
            {
                auto curve = curveWithChain (0.0f, settings);
                EvalOps ops;
                buildEvalOps (*curve, ops, nullptr);
                // Precondition of both calls compared here: they take the base value for the
                // entry's own x from the caller.
                ASSERT_TRUE (curve->shapeReadsBaseLayerAtX (ops)) << settings.begin()->algoId;
                bool quantises = false;
                for (int m = 0; m < ops.opCount; ++m)
                    if (ops.ops[m].kind == chain::Step::quantize)
                    {
                        quantises = true;
                        // The blend is written straight into the lowered op, a second count of 4
                        // with a share of 0.4, so it does not depend on how a control value is
                        // lowered.
                        if (blended)
                        {
                            ops.ops[m].p[1] = 4.0f;
                            ops.ops[m].p[2] = 0.4f;
                        }
                    }
                // Guards the test's own setup: a quantiser is expected when the chain starts with
                // one or has more than one setting, as the list above is arranged. strcmp compares
                // the text, since == on the two pointers would compare addresses.
                EXPECT_EQ (quantises,
                           std::strcmp (settings.begin()->algoId, "warp.quantize") == 0 || settings.size() > 1);
                std::vector<float> xs, values;
                for (int i = 0; i < CurveTable::totalPointCount; ++i)
                {
                    xs.push_back (CurveTable::pointInput (i));
                    // Bases beyond the unit range too, where the clamp at the end decides.
                    values.push_back (1.2f * std::sin (37.0f * xs.back()));
                }
                // shapedRunFromBaseLayer works in place: values holds the bases going in and the
                // results coming out. The one-point calls need the bases again, hence the copy.
                const auto bases = values;
                curve->shapedRunFromBaseLayer (ops, xs.data(), values.data(), (int) values.size());
                for (size_t i = 0; i < xs.size(); ++i)
                {
                    const float want = curve->shapedFromBaseLayer (ops, xs[i], bases[i]);
                    ASSERT_EQ (std::memcmp (&want, &values[i], sizeof (float)), 0)
                        << settings.begin()->algoId << " blended " << blended << " point " << i;
                }
            }
    }

    // The exact transfer over many inputs at once (the edge analysis's bisection steps) gives, input
    // by input, the bits of the one-input form: with the point symmetry off, half and full, on both
    // sides of zero, at zero and beyond the unit range, over more inputs than one chunk holds.
    TEST (CurvePipelineChain, TheTransferOfManyInputsMatchesTheTransferOfEach)
    {
        // The first eight inputs are the awkward ones: both zeros, tiny values on either side that
        // decide which half applies, the ends, and points beyond them. The 41 that follow are in
        // no sorted order, so the batch form cannot rely on one.
        std::vector<float> xs{ 0.0f, -0.0f, 1e-30f, -1e-30f, 1.0f, -1.0f, 1.3f, -1.3f };
        for (int i = 0; i < 41; ++i)
            xs.push_back (0.9f * std::sin (2.3f * float (i)));
        for (float symW : { 0.0f, 0.5f, 1.0f })
        {
            auto curve = curveWithChain (symW, { { "warp.quantize", 0, 9.0f }, { "warp.gamma", 0, 0.3f } });
            EvalOps ops;
            buildEvalOps (*curve, ops, nullptr);
            ASSERT_TRUE (curve->transferReadsBaseLayerAtX (ops));
            // -5 is outside the curve's range, so an output that the batch call skipped would
            // stand out.
            std::vector<float> values (xs.size(), -5.0f);
            curve->evaluateTransfersFromBaseLayer (ops, xs.data(), values.data(), (int) xs.size(), false);
            for (size_t i = 0; i < xs.size(); ++i)
            {
                const float want = curve->evaluateTransferFromBaseLayer (ops, xs[i], false);
                // Compared as bits, so even the sign of a zero has to agree between the two forms.
                ASSERT_EQ (std::memcmp (&want, &values[i], sizeof (float)), 0)
                    << "symW " << symW << " x " << xs[i] << " want " << want << " got " << values[i];
            }
        }
    }

    // The default nodes still form the identity line, but an active op has to prevent the identity
    // shortcut.
    TEST (CurvePipelineChain, ActiveGammaIsNotTheIdentity)
    {
        CurveModel curve;
        ASSERT_TRUE (curve.setAlgoControl ("warp.gamma", 0, 0.5f));
        EXPECT_EQ (curve.tableSourceKind(), CurveModel::tableSourceEvaluate);
        auto table = bakeOf (curve);
        EXPECT_FALSE (table->identity);
        // Entry 1500 is x = 0.465, away from the centre and the ends, where an op could leave the
        // line in place by chance.
        EXPECT_NE (table->point (1500), CurveTable::pointInput (1500));
    }

} // namespace
} // namespace shaper::model
