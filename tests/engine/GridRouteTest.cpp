/*
 * Exercises how GridRoute turns existing cells, band counts and sends into routes between
 * neighbouring columns, and which cells those routes reach. resolve reads send values and
 * resolveSmoothed reads ramps; the two must agree once the ramps are at rest.
 * updateColumnLiveWithTail then takes a resolved route and edits the routed cells in place, so a
 * cell that lost its signal can run on. Notes inside the tests count columns from 1 in places,
 * while the calls count columns and rows from 0.
 */
#include "engine/GridRoute.h"

#include "GridSends.h"

#include <gtest/gtest.h>

#include <random>

namespace shaper
{
namespace
{
    using test::busSend;
    using test::Cells;
    using test::inputSend;
    using test::outputSend;
    using test::rowSend;
    using test::Sends;
    using Kind = GridRoute::Kind;

    Sends defaultSends()
    {
        // These tests ask whether a send connects, not how loud it is, so 1 percent is enough.
        return test::defaultSends (1.0f);
    }

    // The ramps keep their default length here, so a test that needs one in motion sets length
    // itself before it calls setTarget.
    std::array<LinearRamp, GridRoute::sendCount> rampsAtRest (const Sends& sends)
    {
        std::array<LinearRamp, GridRoute::sendCount> ramps{};
        for (size_t i = 0; i < ramps.size(); ++i)
            ramps[i].snap (sends[i] * 0.01f);
        return ramps;
    }

    struct Resolved
    {
        GridRoute route;
        Cells routed{};
    };

    // forced names a split column to resolve as if it had one band; -1 and other values outside
    // the grid force nothing.
    Resolved resolve (const Cells& exists, std::array<int, 4> bands, const Sends& sends, int forced = -1)
    {
        Resolved result;
        GridRoute::resolve (result.route, result.routed, exists, bands.data(), sends.data(), forced);
        return result;
    }

    bool routedAt (const Resolved& r, int column, int row)
    {
        return r.routed[(size_t) GridRoute::cellIndex (column, row)];
    }

    TEST (GridRoute, ResetLeavesOneBandAndNoSources)
    {
        GridRoute route;
        route.bands = { 3, 2, 3, 2 };
        route.bandSourceRow[2] = 1;
        route.routeCount[1] = 5;
        route.reset();
        EXPECT_EQ (route, GridRoute{});
        for (int column = 0; column < 4; ++column)
        {
            EXPECT_EQ (route.bands[(size_t) column], 1);
            EXPECT_EQ (route.bandSourceColumn[(size_t) column], -1);
            EXPECT_EQ (route.bandSourceRow[(size_t) column], -1);
        }
    }

    // A column without cells passes the signal on through its middle row. That cell counts as
    // routed although it does not exist, so routed tells where the signal goes and not where a
    // stage stands.
    TEST (GridRoute, EmptyGridWiresTheMiddleRowThrough)
    {
        const auto r = resolve ({}, { 1, 1, 1, 1 }, defaultSends());

        EXPECT_EQ (r.route.inputRow, (std::array<bool, 3>{ false, true, false }));
        for (int transition = 0; transition < 3; ++transition)
        {
            ASSERT_EQ (r.route.routeCount[(size_t) transition], 1);
            EXPECT_EQ (r.route.routes[(size_t) transition][0], (GridRoute::Route{ 1, 1, 1, Kind::wire }));
        }
        ASSERT_EQ (r.route.outputRowCount, 1);
        EXPECT_EQ (r.route.outputRows[0], 1);
        for (int column = 0; column < 4; ++column)
            for (int row = 0; row < 3; ++row)
                EXPECT_EQ (routedAt (r, column, row), row == 1) << column << row;
    }

    // Output sends 0 and 2 stay open, but an empty grid carries the signal in the middle row
    // alone, so closing output 1 leaves no output row.
    TEST (GridRoute, EmptyGridWithoutTheMiddleOutputReachesNothing)
    {
        auto sends = defaultSends();
        sends[(size_t) outputSend (1)] = 0.0f;
        EXPECT_EQ (resolve ({}, { 1, 1, 1, 1 }, sends).route.outputRowCount, 0);
    }

    // Column 1 empty, column 2 split, only its bus send from the middle row of column 1.
    struct BandFeedCase
    {
        int bands;
        // Bands fill the rows from the bottom up, so the first band row is 3 - bands: row 1 for
        // two bands, row 0 for three.
        int firstBandRow;
    };

    class BandFeedFromEmptyColumn : public ::testing::TestWithParam<BandFeedCase>
    {
    };

    // The three row sends out of the middle row are closed, so the bus send is the only link. Its
    // single bandFeed route goes to splitterTarget and must reach every band row; with two bands,
    // row 0 stays unrouted.
    TEST_P (BandFeedFromEmptyColumn, OneBandFeedRoutesEveryBandRow)
    {
        const auto param = GetParam();
        auto sends = defaultSends();
        for (int target = 0; target < 3; ++target)
            sends[(size_t) rowSend (0, 1, target)] = 0.0f;
        sends[(size_t) busSend (0, 1)] = 1.0f;

        const auto r = resolve ({}, { 1, param.bands, 1, 1 }, sends);

        ASSERT_EQ (r.route.routeCount[0], 1);
        EXPECT_EQ (r.route.routes[0][0], (GridRoute::Route{ 1, (std::uint8_t) param.firstBandRow,
                                                            GridRoute::splitterTarget, Kind::bandFeed }));
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ (routedAt (r, 1, row), row >= param.firstBandRow) << row;
        EXPECT_EQ (r.route.bandSourceColumn[1], 0);
        EXPECT_EQ (r.route.bandSourceRow[1], 1);
    }

    INSTANTIATE_TEST_SUITE_P (Bands, BandFeedFromEmptyColumn,
                              ::testing::Values (BandFeedCase{ 2, 1 }, BandFeedCase{ 3, 0 }));

    // The straight send from row 2 ends in one band row, so it is a bandRowSend and not a
    // bandFeed. It still names column 0, row 2 as the band source. Without a bus send, band row 1
    // gets no signal.
    TEST (GridRoute, SendsIntoBandRowsAreBandRowSendsAndNameTheBandSource)
    {
        Cells exists{};
        exists[(size_t) GridRoute::cellIndex (0, 0)] = true;
        exists[(size_t) GridRoute::cellIndex (0, 2)] = true;
        auto sends = defaultSends();
        sends[(size_t) inputSend (0)] = 1.0f;
        sends[(size_t) inputSend (2)] = 1.0f;

        const auto r = resolve (exists, { 1, 2, 1, 1 }, sends);

        // Row 0 of column 2 is not live (two bands use rows 1 and 2), so only row 2 sends on.
        ASSERT_EQ (r.route.routeCount[0], 1);
        EXPECT_EQ (r.route.routes[0][0], (GridRoute::Route{ 2, 2, 2, Kind::bandRowSend }));
        EXPECT_EQ (r.route.bandSourceColumn[1], 0);
        EXPECT_EQ (r.route.bandSourceRow[1], 2);
        EXPECT_FALSE (routedAt (r, 1, 1));
        EXPECT_TRUE (routedAt (r, 1, 2));
    }

    TEST (GridRoute, ASplitColumnVisitsItsRowsFromTheBottom)
    {
        const auto r = resolve ({}, { 1, 1, 1, 3 }, defaultSends());
        // Column 4 with three bands: the middle-row wire feeds its middle band only (no bus send).
        ASSERT_EQ (r.route.routeCount[2], 1);
        EXPECT_EQ (r.route.routes[2][0], (GridRoute::Route{ 1, 1, 1, Kind::bandRowSend }));

        // The bus send feeds all three bands, so all three rows reach the output. The array
        // comparison also fixes their order: a split column lists its rows as 2, 1, 0.
        auto sends = defaultSends();
        sends[(size_t) busSend (2, 1)] = 1.0f;
        const auto fed = resolve ({}, { 1, 1, 1, 3 }, sends);
        ASSERT_EQ (fed.route.outputRowCount, 3);
        EXPECT_EQ (fed.route.outputRows, (std::array<std::uint8_t, 3>{ 2, 1, 0 }));
    }

    // For a split first column, inputRow[1] shows that the input bus feeds it, and inputBandRow
    // marks direct sends into single band rows. Input send 2 alone routes row 2; opening the bus
    // adds row 1 and keeps row 2.
    TEST (GridRoute, SplitFirstColumnTakesTheInputBusAndItsOwnBandSends)
    {
        auto sends = defaultSends();
        sends[(size_t) inputSend (1)] = 0.0f;
        sends[(size_t) inputSend (2)] = 1.0f;
        const auto withoutBus = resolve ({}, { 2, 1, 1, 1 }, sends);
        EXPECT_FALSE (withoutBus.route.inputRow[1]);
        EXPECT_EQ (withoutBus.route.inputBandRow, (std::array<bool, 3>{ false, false, true }));
        EXPECT_FALSE (routedAt (withoutBus, 0, 1));
        EXPECT_TRUE (routedAt (withoutBus, 0, 2));

        sends[(size_t) GridRoute::inputBusSend] = 1.0f;
        const auto withBus = resolve ({}, { 2, 1, 1, 1 }, sends);
        EXPECT_TRUE (withBus.route.inputRow[1]);
        EXPECT_TRUE (routedAt (withBus, 0, 1));
        EXPECT_TRUE (routedAt (withBus, 0, 2));
    }

    // resolve sees the send value, already 0, and drops the route. resolveSmoothed keeps it while
    // either the current gain or the target of the ramp is not zero; here the fade stands at 0.5
    // on its way to 0, and dropping the route now would cut the signal off in mid-fade.
    TEST (GridRoute, AFadingSendRoutesOnlyWithSmoothedGains)
    {
        Cells exists{};
        exists[(size_t) GridRoute::cellIndex (1, 1)] = true;
        exists[(size_t) GridRoute::cellIndex (2, 0)] = true;
        auto sends = defaultSends();
        auto ramps = rampsAtRest (sends);
        // "s2r2_to_r1" was just lowered to 0 and is still fading out.
        auto& fading = ramps[(size_t) rowSend (1, 1, 0)];
        fading.length = 960;
        fading.snap (0.5f);
        fading.setTarget (0.0f);
        sends[(size_t) rowSend (1, 1, 0)] = 0.0f;

        const std::array<int, 4> bands{ 1, 1, 1, 1 };
        Resolved smoothed;
        GridRoute::resolveSmoothed (smoothed.route, smoothed.routed, exists, bands.data(), ramps.data());
        const auto target = resolve (exists, bands, sends);

        EXPECT_TRUE (routedAt (smoothed, 2, 0));
        EXPECT_FALSE (routedAt (target, 2, 0));
        EXPECT_EQ (smoothed.route.routeCount[1], target.route.routeCount[1] + 1);

        // A send just raised from 0 has not moved yet but already routes.
        auto rising = rampsAtRest (defaultSends());
        rising[(size_t) rowSend (1, 1, 0)].length = 960;
        rising[(size_t) rowSend (1, 1, 0)].setTarget (0.5f);
        Resolved raised;
        GridRoute::resolveSmoothed (raised.route, raised.routed, exists, bands.data(), rising.data());
        EXPECT_TRUE (routedAt (raised, 2, 0));
    }

    // All three target cells exist, so a missing route can only be due to the send value. NaN and
    // minus infinity count as closed, which leaves the straight send into row 1 as the single
    // route.
    TEST (GridRoute, NonFiniteSendValuesDoNotConnect)
    {
        auto sends = defaultSends();
        sends[(size_t) rowSend (0, 1, 0)] = std::numeric_limits<float>::quiet_NaN();
        sends[(size_t) rowSend (0, 1, 2)] = -std::numeric_limits<float>::infinity();
        Cells exists{};
        for (int row = 0; row < 3; ++row)
            exists[(size_t) GridRoute::cellIndex (1, row)] = true;
        const auto r = resolve (exists, { 1, 1, 1, 1 }, sends);
        EXPECT_EQ (r.route.routeCount[0], 1);
        EXPECT_FALSE (routedAt (r, 1, 0));
        EXPECT_FALSE (routedAt (r, 1, 2));
    }

    // Forcing makes the two-band column resolve with one band, so its bus feed is no longer a
    // bandFeed. The open bus send from row 0 becomes a rowSend into row 1, provided the column
    // really has more than one band.
    TEST (GridRoute, ForcedColumnCountsBusSendsAsSendsIntoItsBandRows)
    {
        Cells exists{};
        exists[(size_t) GridRoute::cellIndex (0, 0)] = true;
        exists[(size_t) GridRoute::cellIndex (1, 1)] = true;
        exists[(size_t) GridRoute::cellIndex (1, 2)] = true;
        auto sends = defaultSends();
        sends[(size_t) inputSend (0)] = 1.0f;
        sends[(size_t) inputSend (1)] = 0.0f;
        sends[(size_t) rowSend (0, 0, 0)] = 0.0f;
        sends[(size_t) busSend (0, 0)] = 1.0f;

        // Row 0 is no band row of two bands, so its bus send stands for a send into the first band row.
        const auto forced = resolve (exists, { 1, 2, 1, 1 }, sends, 1);
        EXPECT_EQ (forced.route.bands[1], 1);
        ASSERT_EQ (forced.route.routeCount[0], 1);
        EXPECT_EQ (forced.route.routes[0][0], (GridRoute::Route{ 0, 1, 1, Kind::rowSend }));

        const auto unforced = resolve (exists, { 1, 2, 1, 1 }, sends);
        EXPECT_EQ (unforced.route.routes[0][0].kind, Kind::bandFeed);

        // A one-band column gains nothing from being forced.
        EXPECT_EQ (resolve (exists, { 1, 1, 1, 1 }, sends, 1).route.routeCount[0], 0);
    }

    TEST (GridRoute, OutOfRangeBandCountsAndForcedColumnsAreHarmless)
    {
        const auto sends = defaultSends();
        // Band counts are clamped to 1 to 3, so 0 and -4 become 1 and 9 becomes 3. Forced columns
        // 7 and -3 give the same route as forcing none.
        EXPECT_EQ (resolve ({}, { 0, -4, 9, 1 }, sends).route.bands, (std::array<int, 4>{ 1, 1, 3, 1 }));
        EXPECT_EQ (resolve ({}, { 1, 1, 1, 1 }, sends, 7).route, resolve ({}, { 1, 1, 1, 1 }, sends).route);
        EXPECT_EQ (resolve ({}, { 1, 1, 1, 1 }, sends, -3).route, resolve ({}, { 1, 1, 1, 1 }, sends).route);
    }

    TEST (GridRoute, TheFullGridStaysWithinTheRouteCapacity)
    {
        Cells exists;
        exists.fill (true);
        Sends sends;
        sends.fill (1.0f);
        for (const int bands : { 1, 2, 3 })
        {
            const auto r = resolve (exists, { 1, bands, bands, bands }, sends);
            for (int transition = 0; transition < 3; ++transition)
                EXPECT_LE (r.route.routeCount[(size_t) transition], GridRoute::maxRoutes);
        }
        // Each of the 3 source rows has 3 row sends and 1 bus send into a three-band column: 3 *
        // (3 + 1) = 12 routes.
        EXPECT_EQ (resolve (exists, { 1, 3, 1, 1 }, sends).route.routeCount[0], 12);
    }

    TEST (GridRoute, TheFormsAgreeAtRestOnRandomGrids)
    {
        // The fixed seed draws the same grids on each run with a given standard library, so the
        // trial number printed on failure leads back to one grid. Reordering the draws below
        // changes the grids.
        std::mt19937 random (20261227);
        std::uniform_int_distribution<int> coin (0, 1), bandPick (1, 3), valuePick (0, 2);
        const float values[] = { 0.0f, 50.0f, 100.0f };

        for (int trial = 0; trial < 2000; ++trial)
        {
            Cells exists;
            for (auto& flag : exists)
                flag = coin (random) == 1;
            std::array<int, 4> bands;
            for (auto& count : bands)
                count = bandPick (random);
            Sends sends;
            for (auto& value : sends)
                value = values[valuePick (random)];
            // Snapped ramps have no fade that only resolveSmoothed could see, so route and routed
            // cells must match the result from the plain values in full.
            const auto ramps = rampsAtRest (sends);

            const auto byValues = resolve (exists, bands, sends);
            Resolved smoothed;
            GridRoute::resolveSmoothed (smoothed.route, smoothed.routed, exists, bands.data(), ramps.data());

            ASSERT_EQ (byValues.route, smoothed.route) << trial;
            ASSERT_EQ (byValues.routed, smoothed.routed) << trial;
        }
    }

    // A routed cell gets its counter refilled to tailSamples. An unrouted one runs while the
    // counter is above 0 and loses blockSamples each call, stopping at 0. The check comes before
    // the subtraction, so the last 36 samples still give a whole block of 64, and a tail of 100
    // lasts two blocks.
    TEST (GridRoute, TailHoldKeepsAStoppedCellRunningForItsLookahead)
    {
        Cells exists{};
        exists[(size_t) GridRoute::cellIndex (1, 0)] = true;
        exists[(size_t) GridRoute::cellIndex (1, 1)] = true;
        const auto r = resolve (exists, { 1, 1, 1, 1 }, defaultSends());
        Cells neutral{};
        neutral.fill (true);
        std::array<int, GridRoute::cells> counters{};
        const int row0 = GridRoute::cellIndex (1, 0), row1 = GridRoute::cellIndex (1, 1);

        GridRoute::ColumnTail tail;
        // tail holds pointers, so neutral and counters must outlive it, and the later change to
        // neutral takes effect without setting tail up again.
        tail.neutral = &neutral;
        tail.tailSamples = 100;
        tail.blockSamples = 64;
        tail.holdCounters = &counters;

        // Row 1 is routed and runs; row 0 is live but neutral and unrouted, so it stays off.
        auto routed = r.routed;
        // routed is both input and output of this call. The steps below therefore clear the cell
        // again before the next call, or it would count as still routed and refill its counter.
        GridRoute::updateColumnLiveWithTail (r.route, routed, 1, tail);
        EXPECT_TRUE (routed[(size_t) row1]);
        EXPECT_FALSE (routed[(size_t) row0]);
        EXPECT_EQ (counters[(size_t) row1], 100);
        EXPECT_EQ (counters[(size_t) row0], 0);

        // Row 1 stops being routed: it runs on while its counter lasts (100 -> 36 -> 0).
        routed[(size_t) row1] = false;
        GridRoute::updateColumnLiveWithTail (r.route, routed, 1, tail);
        EXPECT_TRUE (routed[(size_t) row1]);
        EXPECT_EQ (counters[(size_t) row1], 36);
        routed[(size_t) row1] = false;
        GridRoute::updateColumnLiveWithTail (r.route, routed, 1, tail);
        EXPECT_TRUE (routed[(size_t) row1]);
        EXPECT_EQ (counters[(size_t) row1], 0);
        routed[(size_t) row1] = false;
        GridRoute::updateColumnLiveWithTail (r.route, routed, 1, tail);
        EXPECT_FALSE (routed[(size_t) row1]);

        // A stage that is not neutral, or a kept-live column, runs without being routed.
        neutral[(size_t) row0] = false;
        GridRoute::updateColumnLiveWithTail (r.route, routed, 1, tail);
        EXPECT_TRUE (routed[(size_t) row0]);
        EXPECT_FALSE (routed[(size_t) row1]);
        // keepLive is enough on its own: row 1 is neutral, unrouted and out of tail at this point.
        tail.keepLive = true;
        GridRoute::updateColumnLiveWithTail (r.route, routed, 1, tail);
        EXPECT_TRUE (routed[(size_t) row1]);
        // A cell that does not exist never runs, whatever its counter says.
        EXPECT_FALSE (routed[(size_t) GridRoute::cellIndex (1, 2)]);
    }

    // The other reasons to run are absent: the cells start unrouted, all stages are neutral and
    // the counters are 0. Row 2 runs for its pending reset alone, while row 1, a band row as well,
    // stays off.
    TEST (GridRoute, APendingCrossoverResetKeepsItsBandRowRunning)
    {
        const auto r = resolve ({}, { 1, 2, 1, 1 }, defaultSends());
        Cells neutral;
        neutral.fill (true);
        std::array<int, GridRoute::cells> counters{};
        GridRoute::ColumnTail tail;
        tail.neutral = &neutral;
        tail.holdCounters = &counters;
        tail.crossoverResetPending = { false, false, true };

        Cells routed{};
        GridRoute::updateColumnLiveWithTail (r.route, routed, 1, tail);
        EXPECT_FALSE (routed[(size_t) GridRoute::cellIndex (1, 1)]);
        EXPECT_TRUE (routed[(size_t) GridRoute::cellIndex (1, 2)]);

        // Columns 9 and -1 lie outside the grid; the test asks only that these calls return.
        GridRoute::updateColumnLiveWithTail (r.route, routed, 9, tail);
        GridRoute::updateColumnLiveWithTail (r.route, routed, -1, tail);
    }
} // namespace
} // namespace shaper
