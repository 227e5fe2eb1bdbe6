/*
 * Builds grid plans from cells, band counts and send ramps, then checks which cells run, which
 * rows are tapped for output and which stereo matrix sits on each connection. Sends are plain
 * numbers that rampsOf turns into settled ramps for GridPlan::build. The stereo tests place stages
 * at whole positions and let a GridStereo view fill in the boundaries; for a plan this comes after
 * the build, because the refresh works on the routes and taps found there. Columns and rows count
 * from zero in the calls, while names such as c2r2 count from one.
 */
#include "engine/GridPlan.h"

#include "GridSends.h"
#include "engine/GridStereo.h"
#include "engine/StageId.h"
#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

namespace shaper
{
namespace
{
    using test::Cells;
    using test::outputSend;
    using test::rowSend;
    using test::Sends;

    // Each ramp is snapped to its send, so the plan sees settled values and no ramp in motion.
    std::array<LinearRamp, GridRoute::sendCount> rampsOf (const Sends& sends)
    {
        std::array<LinearRamp, GridRoute::sendCount> ramps{};
        for (size_t i = 0; i < ramps.size(); ++i)
            ramps[i].snap (sends[i]);
        return ramps;
    }

    Cells allCells()
    {
        Cells cells{};
        cells.fill (true);
        return cells;
    }

    TEST (GridPlan, AnEmptyColumnPassesItsMiddleRow)
    {
        auto cells = allCells();
        // All three cells of the second column are removed, yet the plan must keep its middle row
        // live as a passage to the third column.
        for (int row = 0; row < 3; ++row)
            cells[(size_t) GridRoute::cellIndex (1, row)] = false;
        auto sends = test::defaultSends (100.0f);
        sends[(size_t) rowSend (0, 1, 0)] = 100.0f; // c1r2 also sends up; the empty column cannot take it
        const int bands[4] = { 1, 1, 1, 1 };
        const auto ramps = rampsOf (sends);
        GridPlan plan;
        GridPlan::build (plan, cells, bands, ramps.data());

        EXPECT_FALSE (plan.columnPresent[1]);
        EXPECT_FALSE (plan.liveCell[(size_t) GridRoute::cellIndex (1, 0)]);
        EXPECT_TRUE (plan.liveCell[(size_t) GridRoute::cellIndex (1, 1)]);
        EXPECT_FALSE (plan.liveCell[(size_t) GridRoute::cellIndex (1, 2)]);
        EXPECT_TRUE (plan.liveCell[(size_t) GridRoute::cellIndex (2, 1)]);
        // The signal still arrives in the middle row, through the column that has no cells.
        EXPECT_TRUE (plan.rowTakesInput[1]);
    }

    // The expected taps are listed in plan order, so a case fixes their sequence as well as their
    // choice.
    struct TapCase
    {
        const char* name;
        int lastBands;
        std::array<float, 3> outputs;
        bool topCellCreated;
        std::vector<int> expectedTaps;
    };

    TEST (GridPlan, OutputTapsFollowTheLastColumnsBands)
    {
        // Split columns are tapped from the bottom row up, an unsplit one from the top down. Two
        // bands occupy rows 1 and 2, so row 0 is tapped only if its cell exists. With three bands
        // row 0 is a band of its own and is tapped even without a created cell. A row whose output
        // send is 0 gets no tap.
        const TapCase cases[] = {
            { "split in three, all on", 3, { 100.0f, 100.0f, 100.0f }, false, { 2, 1, 0 } },
            { "split in two, no top cell", 2, { 100.0f, 100.0f, 100.0f }, false, { 2, 1 } },
            { "split in two with a top cell", 2, { 100.0f, 100.0f, 100.0f }, true, { 2, 1, 0 } },
            { "unsplit, only out_r2", 1, { 0.0f, 100.0f, 0.0f }, true, { 1 } },
            { "unsplit, all on", 1, { 100.0f, 100.0f, 100.0f }, true, { 0, 1, 2 } },
        };
        for (const auto& c : cases)
        {
            auto sends = test::defaultSends (100.0f);
            for (int row = 0; row < 3; ++row)
            {
                sends[(size_t) outputSend (row)] = c.outputs[(size_t) row];
                // Only the first two columns get all their row sends, which feeds all rows of the
                // next two. The third column's row sends keep their defaults, and its middle row
                // also gets its bus send below.
                for (int column = 0; column < 2; ++column)
                    for (int target = 0; target < 3; ++target)
                        sends[(size_t) rowSend (column, row, target)] = 100.0f;
            }
            sends[(size_t) test::busSend (2, 1)] = 100.0f;
            const int bands[4] = { 1, 1, 1, c.lastBands };
            const auto ramps = rampsOf (sends);
            GridPlan plan;
            auto cells = allCells();
            cells[(size_t) GridRoute::cellIndex (3, 0)] = c.topCellCreated;
            GridPlan::build (plan, cells, bands, ramps.data());
            // Stops the test on a mismatch, because the loop below uses the tap number as an index
            // into the expected list.
            ASSERT_EQ (plan.tapCount, (int) c.expectedTaps.size()) << c.name;
            for (int tap = 0; tap < plan.tapCount; ++tap)
                EXPECT_EQ (plan.tapRow[(size_t) tap], c.expectedTaps[(size_t) tap]) << c.name << " tap " << tap;
        }
    }

    TEST (GridPlan, ATailHeldCellKeepsRunningAndSendingAfterItsRoutingStops)
    {
        // Only c2r2 (column 2's middle row) takes a send from column 1; it is neutral, so it runs only
        // while its tail lasts once nothing reaches it.
        auto sends = test::defaultSends (100.0f);
        const int bands[4] = { 1, 1, 1, 1 };
        std::array<bool, GridRoute::cells> neutral{};
        neutral.fill (true);
        // The hold counters carry the remaining tail from one build to the next. The tails only
        // point to them and to the neutral flags, so both must outlive the builds.
        std::array<int, GridRoute::cells> holds{};
        std::array<GridRoute::ColumnTail, 4> tails{};
        for (auto& tail : tails)
        {
            tail.neutral = &neutral;
            tail.tailSamples = 100;
            tail.blockSamples = 64;
            tail.holdCounters = &holds;
        }
        const auto cell = (size_t) GridRoute::cellIndex (1, 1);
        GridPlan plan;
        auto ramps = rampsOf (sends);
        GridPlan::build (plan, allCells(), bands, ramps.data(), &tails);
        ASSERT_TRUE (plan.liveCell[cell]);
        // While routing reaches the cell, its counter is set to the full tail of 100 samples.
        EXPECT_EQ (holds[cell], 100);

        sends[(size_t) rowSend (0, 1, 1)] = 0.0f;
        ramps = rampsOf (sends);
        GridPlan::build (plan, allCells(), bands, ramps.data(), &tails);
        // The 100 samples left at the start of this block keep the cell live. The block uses up 64
        // of them, which leaves 36 for the next build.
        EXPECT_TRUE (plan.liveCell[cell]) << "held by its tail";
        EXPECT_TRUE (plan.liveCell[(size_t) GridRoute::cellIndex (2, 1)]) << "its send still collected";
        GridPlan::build (plan, allCells(), bands, ramps.data(), &tails);
        // The remaining 36 samples cover only part of this block, but the cell has to run for the
        // whole of it. The build after this one finds nothing left.
        EXPECT_TRUE (plan.liveCell[cell]);
        GridPlan::build (plan, allCells(), bands, ramps.data(), &tails);
        EXPECT_FALSE (plan.liveCell[cell]) << "the tail ran out";
        // Without tails the routing alone decides, and it no longer reaches the cell.
        GridPlan::build (plan, allCells(), bands, ramps.data());
        EXPECT_FALSE (plan.liveCell[cell]);
    }

    //==============================================================================================
    // Stage bases as the whole-position table gives them (encode; decode).
    StageBasis wholeBasis (int position)
    {
        static const float table[8][8] = {
            { 1, 0, 0, 1, 1, 0, 0, 1 },     { 0.5f, 0.5f, -0.5f, 0.5f, 1, -1, 1, 1 },
            { 0, 1, -1, 0, 0, -1, 1, 0 },   { -0.5f, 0.5f, -0.5f, -0.5f, -1, -1, 1, -1 },
            { -1, 0, 0, -1, -1, 0, 0, -1 }, { -0.5f, -0.5f, 0.5f, -0.5f, -1, 1, -1, -1 },
            { 0, -1, 1, 0, 0, 1, -1, 0 },   { 0.5f, -0.5f, 0.5f, 0.5f, 1, 1, -1, 1 },
        };
        const auto* m = table[position];
        StageBasis basis;
        basis.encode.set (m[0], m[1], m[2], m[3]);
        basis.decode.set (m[4], m[5], m[6], m[7]);
        // Position 0 is also set through setIdentity, since the tests expect its boundaries to be
        // reported as identity and not just to hold the numbers of a unit matrix.
        if (position == 0)
        {
            basis.encode.setIdentity();
            basis.decode.setIdentity();
        }
        basis.angle = (float) position;
        basis.wholePosition = position;
        return basis;
    }

    // Twelve stages at whole positions, none transparent unless asked.
    struct StereoStages
    {
        // A stage that is never placed behaves like one at position 0.
        std::array<StageBasis, 12> bases{};
        std::array<float, 12> angles{};
        std::array<float, 12> spreads{};
        bool transparent[12]{};

        StereoStages() { spreads.fill (0.5f); }

        // Basis and angle describe the same position, so they are changed together.
        void place (int stage, int position)
        {
            bases[(size_t) stage] = wholeBasis (position);
            angles[(size_t) stage] = (float) position;
        }

        // The view is given pointers into this object, which therefore has to outlive it.
        GridStereo view() const { return { bases.data(), angles.data(), spreads.data(), transparent }; }
    };

    // The numbers are compared only for a boundary that is not an identity, so identity cases may
    // pass an empty matrix.
    void expectMatrix (const StereoBoundary& b, std::array<float, 4> m, bool identity, const char* name)
    {
        EXPECT_EQ (b.identity, identity) << name;
        if (!identity)
        {
            EXPECT_FLOAT_EQ (b.m0, m[0]) << name;
            EXPECT_FLOAT_EQ (b.m1, m[1]) << name;
            EXPECT_FLOAT_EQ (b.m2, m[2]) << name;
            EXPECT_FLOAT_EQ (b.m3, m[3]) << name;
        }
    }

    TEST (GridStereo, BoundariesBetweenStagesFollowTheirBases)
    {
        StereoStages s;
        s.place (c2r2, 1);
        s.place (c3r2, 1);
        s.place (c3r1, 2);
        s.transparent[c3r3] = true;
        const auto view = s.view();

        struct Case
        {
            const char* name;
            int a, b;
            std::array<float, 4> m;
            bool identity;
        };
        // A boundary is the decode of stage a followed by the encode of stage b, and -1 stands for
        // no stage and adds no turn. From position 1 to 2, (0, 1; -1, 0) times (1, -1; 1, 1) gives
        // (1, 1; -1, 1). Equal positions cancel out and must be reported as identity.
        const Case cases[] = {
            { "same whole position", c2r2, c3r2, {}, true },
            { "into nothing: position 1's decode", c2r2, -1, { 1, -1, 1, 1 }, false },
            { "from nothing: position 2's encode", -1, c3r1, { 0, 1, -1, 0 }, false },
            { "nothing either side", -1, -1, {}, true },
            { "position 1 into position 2", c2r2, c3r1, { 1, 1, -1, 1 }, false },
            { "position 0 into nothing", c1r2, -1, {}, true },
        };
        for (const auto& c : cases)
        {
            StereoBoundary b;
            view.stageBoundary (c.a, c.b, b);
            expectMatrix (b, c.m, c.identity, c.name);
        }

        StereoBoundary transparentTarget;
        view.cellBoundary (1, 1, 2, 2, transparentTarget); // c2r2 into the transparent c3r3
        // A transparent target counts as no stage, so only position 1's decode is left.
        expectMatrix (transparentTarget, { 1, -1, 1, 1 }, false, "into a transparent cell");
        EXPECT_EQ (view.cellStage (2, 2), -1);
        // A column outside the grid gives -1 as well, so callers can ask for the neighbour before
        // the first column.
        EXPECT_EQ (view.cellStage (-1, 1), -1);
        EXPECT_EQ (view.cellStage (1, 1), c2r2);
    }

    TEST (GridStereo, PlanRoutesTapsAndBandRowsGetTheirBoundaries)
    {
        // Column 3 split in two, fed from c2r2's bus; c2r2 at position 1 is the split source.
        auto sends = test::defaultSends (100.0f);
        // With the direct send off, the bus is what feeds the split column.
        sends[(size_t) rowSend (1, 1, 1)] = 0.0f;
        sends[(size_t) test::busSend (1, 1)] = 100.0f;
        const int bands[4] = { 1, 1, 2, 1 };
        const auto ramps = rampsOf (sends);
        GridPlan plan;
        GridPlan::build (plan, allCells(), bands, ramps.data());

        StereoStages s;
        s.place (c2r2, 1);
        s.place (c3r2, 2);
        s.place (c3r3, 1);
        s.place (c4r2, 6);
        s.transparent[c4r3] = true;
        // The value 9 occurs in no stage matrix, so an untouched probe can be told from a written
        // one.
        std::array<float, 4> probe{ 9, 9, 9, 9 };
        s.view().refreshProbeMatrix (-1, probe);
        EXPECT_EQ (probe, (std::array<float, 4>{ 9, 9, 9, 9 })) << "no probe: left as it was";
        s.view().refreshProbeMatrix (c4r3, probe);
        EXPECT_EQ (probe, (std::array<float, 4>{ 1, 0, 0, 1 })) << "a transparent probe stage";
        // Needs the finished plan, because it fills the boundaries of the plan's routes, band rows
        // and taps. The probe gets the decode of c2r2 at position 1.
        s.view().refreshGridStereoMatrices (plan, c2r2, probe);
        EXPECT_EQ (probe, (std::array<float, 4>{ 1, -1, 1, 1 }));

        // Both bands take their signal from row 1 of the column before.
        ASSERT_EQ (plan.splitSource[2][0], 1);
        ASSERT_EQ (plan.splitSource[2][1], 1);
        // Guards the loop below, which would pass without checking anything if the plan held no
        // band feed.
        bool sawBandFeed = false;
        for (int i = 0; i < plan.routeCount[1]; ++i)
        {
            const auto& route = plan.routes[1][(size_t) i];
            if ((GridRoute::Kind) route.kind != GridRoute::Kind::bandFeed)
                continue;
            sawBandFeed = true;
            // Into the split source's own basis, whatever its target row.
            EXPECT_TRUE (route.boundary.identity);
        }
        EXPECT_TRUE (sawBandFeed);

        // Band rows: from c2r2 (position 1) into c3r2 (position 2) and c3r3 (position 1).
        expectMatrix (plan.bandRowBoundary[(size_t) GridRoute::cellIndex (2, 1)], { 1, 1, -1, 1 }, false, "c3r2");
        // c3r3 shares position 1 with the source, so decode and encode cancel out. Row 0 is no
        // band when the column is split in two and keeps an identity.
        EXPECT_TRUE (plan.bandRowBoundary[(size_t) GridRoute::cellIndex (2, 2)].identity);
        EXPECT_TRUE (plan.bandRowBoundary[(size_t) GridRoute::cellIndex (2, 0)].identity);

        for (int tap = 0; tap < plan.tapCount; ++tap)
        {
            // Only c4r2 is both turned and not transparent: c4r1 was never placed, and c4r3 is at
            // rest through its transparent flag.
            const int row = plan.tapRow[(size_t) tap];
            if (row == 1)
                expectMatrix (plan.tapBoundary[(size_t) tap], { 0, 1, -1, 0 }, false, "c4r2's decode");
            else
                EXPECT_TRUE (plan.tapBoundary[(size_t) tap].identity) << "a neutral or unturned tap " << row;
        }
    }

    //==============================================================================================
    TEST (GridStereo, OnSplitPathFollowsTheSplitColumn)
    {
        struct Case
        {
            int split, bands, column, row;
            bool expected;
        };
        // Ahead of the split, or with no split (-1), only the middle row is on the path. From the
        // split column onwards the band rows are: all three for three bands, rows 1 and 2 for two.
        const Case cases[] = {
            { -1, 1, 2, 1, true }, { -1, 1, 2, 0, false }, { 2, 3, 1, 1, true }, { 2, 3, 1, 0, false },
            { 2, 3, 2, 0, true },  { 2, 2, 2, 0, false },  { 2, 2, 3, 1, true }, { 2, 2, 3, 2, true },
        };
        for (const auto& c : cases)
            EXPECT_EQ (GridStereo::onSplitPath (c.split, c.bands, c.column, c.row), c.expected)
                << c.split << " " << c.bands << " " << c.column << " " << c.row;
    }

    // Which records a refresh writes: every record starts as a marker that a write replaces.
    std::array<bool, 12> written (const std::array<StereoBoundary, 12>& records)
    {
        std::array<bool, 12> flags{};
        for (size_t i = 0; i < records.size(); ++i)
            flags[i] = records[i].m0 != 42.0f;
        return flags;
    }

    std::array<StereoBoundary, 12> markers()
    {
        std::array<StereoBoundary, 12> records{};
        for (auto& record : records)
            record.set (42.0f, 0.0f, 0.0f, 42.0f);
        return records;
    }

    // Takes pairs of column and row, both counted from zero.
    std::array<bool, 12> cellsOf (std::initializer_list<std::pair<int, int>> list)
    {
        std::array<bool, 12> flags{};
        for (const auto& [column, row] : list)
            flags[(size_t) GridRoute::cellIndex (column, row)] = true;
        return flags;
    }

    TEST (GridStereo, SplitRefreshWritesExactlyThePathsRecords)
    {
        struct Case
        {
            const char* name;
            int split, bands;
            std::array<bool, 12> paths, entries;
        };
        // The paths hold the middle row ahead of split column S and the B band rows from there on;
        // the entries hold the band rows of column S alone. For S = 2 and B = 2 this makes 2 + 4 =
        // 6 paths and 2 entries, and with S = 0 and B = 3 all 12 cells are paths.
        const Case cases[] = {
            { "S = 2, B = 3", 2, 3,
              cellsOf ({ { 0, 1 }, { 1, 1 }, { 2, 0 }, { 2, 1 }, { 2, 2 }, { 3, 0 }, { 3, 1 }, { 3, 2 } }),
              cellsOf ({ { 2, 0 }, { 2, 1 }, { 2, 2 } }) },
            { "S = 2, B = 2", 2, 2, cellsOf ({ { 0, 1 }, { 1, 1 }, { 2, 1 }, { 2, 2 }, { 3, 1 }, { 3, 2 } }),
              cellsOf ({ { 2, 1 }, { 2, 2 } }) },
            { "S = 0, B = 3", 0, 3,
              cellsOf ({ { 0, 0 },
                         { 0, 1 },
                         { 0, 2 },
                         { 1, 0 },
                         { 1, 1 },
                         { 1, 2 },
                         { 2, 0 },
                         { 2, 1 },
                         { 2, 2 },
                         { 3, 0 },
                         { 3, 1 },
                         { 3, 2 } }),
              cellsOf ({ { 0, 0 }, { 0, 1 }, { 0, 2 } }) },
        };
        StereoStages s;
        // Turned stages, so that the refresh meets identity boundaries and real matrices in one
        // run.
        s.place (c3r1, 3);
        s.place (c1r1, 2);
        s.place (c1r3, 1);
        for (const auto& c : cases)
        {
            auto paths = markers();
            auto entries = markers();
            s.view().refreshSplitStereoMatrices (c.split, c.bands, paths, entries);
            EXPECT_EQ (written (paths), c.paths) << c.name;
            EXPECT_EQ (written (entries), c.entries) << c.name;
            if (c.split == 2)
            {
                // c3r1 is at position 3, but its turn does not appear in the record ahead of the
                // split, where c2r2 is at position 0.
                EXPECT_TRUE (paths[(size_t) GridRoute::cellIndex (1, 1)].identity) << c.name;
            }
        }
    }

    TEST (GridStereo, WithTheSplitInColumnOneEachEntryIsItsBandStagesEncode)
    {
        StereoStages s;
        s.place (c1r1, 2);
        s.place (c1r3, 1);
        auto paths = markers();
        auto entries = markers();
        s.view().refreshSplitStereoMatrices (0, 3, paths, entries);
        // Nothing comes before the first column, so there is no decode to combine with and the
        // entry is the band stage's encode as it stands.
        expectMatrix (entries[(size_t) GridRoute::cellIndex (0, 0)], { 0, 1, -1, 0 }, false, "c1r1 at 2");
        EXPECT_TRUE (entries[(size_t) GridRoute::cellIndex (0, 1)].identity) << "c1r2 at 0";
        expectMatrix (entries[(size_t) GridRoute::cellIndex (0, 2)], { 0.5f, 0.5f, -0.5f, 0.5f }, false, "c1r3 at 1");
        // The last column's exit records: decode of a turned stage, identity at position 0.
        s.place (c4r1, 1);
        // The matrices are computed only during a refresh, so the stage just moved needs a second
        // one before its record can be read.
        s.view().refreshSplitStereoMatrices (0, 3, paths, entries);
        expectMatrix (paths[(size_t) GridRoute::cellIndex (3, 0)], { 1, -1, 1, 1 }, false, "exit of c4r1");
        EXPECT_TRUE (paths[(size_t) GridRoute::cellIndex (3, 1)].identity);
    }

    TEST (GridStereo, PlanAndRefreshesAllocateNothing)
    {
        const auto ramps = rampsOf (test::defaultSends (100.0f));
        const int bands[4] = { 1, 3, 1, 2 };
        StereoStages s;
        s.place (c2r2, 3);
        GridPlan plan;
        auto paths = markers();
        auto entries = markers();
        std::array<float, 4> probe{};
        const auto cells = allCells();
        // Declared after the sends, cells and records, so that it spans just the build and the two
        // refreshes.
        const test::ScopedAllocationGuard guard;
        GridPlan::build (plan, cells, bands, ramps.data());
        s.view().refreshGridStereoMatrices (plan, c2r2, probe);
        s.view().refreshSplitStereoMatrices (1, 3, paths, entries);
    }
} // namespace
} // namespace shaper
