/*
 * Checks what GridQueries answers about a grid of four columns and three rows: the cell of a
 * stage, the active row of a column, the lookahead, and whether a route is simple. For the last,
 * one helper chains the steps: percent sends become resting ramps, findSplitColumn accepts or
 * refuses the band counts, resolveSmoothed builds the route and isSimpleRoute judges it. Columns
 * and rows count from 0 in the calls, while stage names such as c2r1 count from 1.
 */
#include "engine/GridQueries.h"

#include "engine/StageId.h"

#include "GridSends.h"

#include <gtest/gtest.h>

#include <limits>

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
    using Ramps = std::array<LinearRamp, GridRoute::sendCount>;

    Sends defaultSends()
    {
        // Sends are percentages, so 100 becomes a gain of 1.0 in rampsAtRest. A simple route needs
        // unity, and a lower level here would fail the tests that expect one.
        return test::defaultSends (100.0f);
    }

    Ramps rampsAtRest (const Sends& sends)
    {
        Ramps ramps{};
        for (size_t i = 0; i < ramps.size(); ++i)
        {
            // One test later calls setTarget on these ramps and expects them to be still moving,
            // so they get a length here. The snap puts them at rest, 50 percent at a gain of 0.5.
            ramps[i].length = 960;
            ramps[i].snap (sends[i] * 0.01f);
        }
        return ramps;
    }

    Cells cellsOf (std::initializer_list<std::pair<int, int>> columnRows)
    {
        Cells exists{};
        for (const auto& [column, row] : columnRows)
            exists[(size_t) GridRoute::cellIndex (column, row)] = true;
        return exists;
    }

    bool simple (const Cells& exists, std::array<int, 4> bands, const Ramps& ramps)
    {
        int splitColumn = -1, splitBands = 1;
        // Band counts that findSplitColumn refuses end the check before a route is resolved, so
        // false can come from the band counts alone, as with { 1, 2, 3, 1 }, or from
        // isSimpleRoute.
        if (!GridQueries::findSplitColumn (bands.data(), splitColumn, splitBands))
            return false;
        GridRoute route;
        Cells routed{};
        GridRoute::resolveSmoothed (route, routed, exists, bands.data(), ramps.data());
        return GridQueries::isSimpleRoute (route, ramps.data(), splitColumn, splitBands);
    }

    TEST (GridQueries, CellOfStageFollowsThePrefixes)
    {
        EXPECT_EQ (GridQueries::cellOfStage (c1r1), 0);
        EXPECT_EQ (GridQueries::cellOfStage (c2r2), 4);
        EXPECT_EQ (GridQueries::cellOfStage (c4r3), 11);
        EXPECT_EQ (GridQueries::cellOfStage (c2r1), 3);
        for (const int bad : { -1, 12, 1000 })
        {
            EXPECT_EQ (GridQueries::cellOfStage (bad), -1);
            Cells all;
            // Every cell is marked routed, so false can only come from the refused stage id and
            // not from a cleared flag.
            all.fill (true);
            EXPECT_FALSE (GridQueries::isStageRouted (all, bad));
        }
    }

    // With two bands, column 0 uses rows 1 and 2. The input bus makes row 1 active although its
    // own send is 0. With the bus closed too, nothing reaches the column and the answer is -1,
    // until the send into row 2 opens.
    TEST (GridQueries, ActiveRowOfASplitFirstColumnFedOnlyByTheInputBus)
    {
        auto sends = defaultSends();
        sends[(size_t) inputSend (1)] = 0.0f;
        sends[(size_t) GridRoute::inputBusSend] = 100.0f;
        const auto exists = cellsOf ({ { 0, 1 }, { 0, 2 } });
        const std::array<int, 4> bands{ 2, 1, 1, 1 };

        EXPECT_EQ (GridQueries::activeRowOfColumn (exists, bands.data(), sends.data(), 0), 1);

        sends[(size_t) GridRoute::inputBusSend] = 0.0f;
        EXPECT_EQ (GridQueries::activeRowOfColumn (exists, bands.data(), sends.data(), 0), -1);
        sends[(size_t) inputSend (2)] = 100.0f;
        EXPECT_EQ (GridQueries::activeRowOfColumn (exists, bands.data(), sends.data(), 0), 2);

        for (const int bad : { -1, 4, 99 })
            EXPECT_EQ (GridQueries::activeRowOfColumn (exists, bands.data(), sends.data(), bad), -1);
    }

    TEST (GridQueries, ActiveRowPrefersTheMiddleRowThenTheTopmost)
    {
        auto sends = defaultSends();
        sends[(size_t) inputSend (0)] = 100.0f;
        sends[(size_t) inputSend (2)] = 100.0f;
        const std::array<int, 4> bands{ 1, 1, 1, 1 };
        EXPECT_EQ (
            GridQueries::activeRowOfColumn (cellsOf ({ { 0, 0 }, { 0, 1 }, { 0, 2 } }), bands.data(), sends.data(), 0),
            1);
        EXPECT_EQ (GridQueries::activeRowOfColumn (cellsOf ({ { 0, 0 }, { 0, 2 } }), bands.data(), sends.data(), 0), 0);
        EXPECT_EQ (GridQueries::activeRowOfColumn (cellsOf ({ { 0, 2 } }), bands.data(), sends.data(), 0), 2);
    }

    // The setting is milliseconds * rate / 1000, rounded to nearest: 0.0105 ms at 48000 is 0.504
    // samples, hence 1. An unprepared state, a negative setting or a non-finite setting or rate
    // gives 0, and a huge setting stops at 100000000 instead of overflowing the int.
    TEST (GridQueries, LookaheadRoundsTheSettingAndRefusesBadInput)
    {
        struct Case
        {
            float lookMs;
            double rate;
            bool prepared;
            int expected;
        };
        const Case cases[] = {
            { 5.0f, 48000.0, true, 240 },
            { 0.01f, 48000.0, true, 0 }, // 0.48 samples
            { 0.0105f, 48000.0, true, 1 },
            { 5.0f, 48000.0, false, 0 },
            { -3.0f, 48000.0, true, 0 },
            { std::numeric_limits<float>::quiet_NaN(), 48000.0, true, 0 },
            { std::numeric_limits<float>::infinity(), 48000.0, true, 0 },
            { 5.0f, std::numeric_limits<double>::quiet_NaN(), true, 0 },
            { 3.0e38f, 48000.0, true, 100000000 },
        };
        for (const auto& c : cases)
            EXPECT_EQ (GridQueries::lookaheadSamples (c.lookMs, c.rate, c.prepared), c.expected) << c.lookMs;
    }

    // Within a column the largest routed value counts, and the columns add up. Column 1 gives max
    // (7, 5) = 7, column 2 has no routed cell and adds 0, so the total is 19.
    TEST (GridQueries, GridLookaheadSumsTheLargestRoutedCellPerColumn)
    {
        std::array<int, GridRoute::cells> lookahead{};
        lookahead[(size_t) GridRoute::cellIndex (0, 1)] = 10;
        lookahead[(size_t) GridRoute::cellIndex (1, 0)] = 7;
        lookahead[(size_t) GridRoute::cellIndex (1, 2)] = 30; // not routed: ignored
        lookahead[(size_t) GridRoute::cellIndex (1, 1)] = 5;
        lookahead[(size_t) GridRoute::cellIndex (3, 1)] = 2;
        const auto routed = cellsOf ({ { 0, 1 }, { 1, 0 }, { 1, 1 }, { 3, 1 } });
        EXPECT_EQ (GridQueries::gridLookaheadSamples (routed, lookahead), 10 + 7 + 2);
        EXPECT_EQ (GridQueries::gridLookaheadSamples ({}, lookahead), 0);
    }

    TEST (GridQueries, BusSendGainReadsTheInputBusOrARowBusSend)
    {
        Sends sends{};
        sends[(size_t) GridRoute::inputBusSend] = 40.0f;
        sends[(size_t) busSend (2, 1)] = 75.0f;
        EXPECT_EQ (GridQueries::busSendGain (sends.data(), -1, 0), 40.0f);
        EXPECT_EQ (GridQueries::busSendGain (sends.data(), 2, 1), 75.0f);
        EXPECT_EQ (GridQueries::busSendGain (sends.data(), 0, 1), 0.0f);
        // Column 3 has no next column to feed, so it is out of range here, just like column -2 and
        // rows 3 and -1.
        for (const auto& [column, row] :
             { std::pair{ 3, 0 }, std::pair{ -2, 0 }, std::pair{ 1, 3 }, std::pair{ 1, -1 } })
            EXPECT_EQ (GridQueries::busSendGain (sends.data(), column, row), 0.0f);
    }

    TEST (GridQueries, FindSplitColumn)
    {
        struct Case
        {
            std::array<int, 4> bands;
            bool accepted;
            int column;
            int count;
        };
        // A refusal still reports the first split column: { 1, 2, 3, 1 } is refused for its second
        // split, { 2, 1, 1, 1 } because the split may not be in the first column.
        const Case cases[] = {
            { { 1, 1, 1, 1 }, true, -1, 1 }, { { 1, 3, 1, 1 }, true, 1, 3 },  { { 1, 1, 1, 2 }, true, 3, 2 },
            { { 1, 2, 3, 1 }, false, 1, 2 }, { { 2, 1, 1, 1 }, false, 0, 2 },
        };
        for (const auto& c : cases)
        {
            // Starting from 99 shows that both outputs are written in each case, refused ones
            // included.
            int column = 99, count = 99;
            EXPECT_EQ (GridQueries::findSplitColumn (c.bands.data(), column, count), c.accepted);
            EXPECT_EQ (column, c.column);
            EXPECT_EQ (count, c.count);
        }
    }

    TEST (GridQueries, TheDefaultGridIsSimple)
    {
        const auto ramps = rampsAtRest (defaultSends());
        EXPECT_TRUE (simple ({}, { 1, 1, 1, 1 }, ramps));
        EXPECT_TRUE (simple (cellsOf ({ { 1, 1 }, { 0, 1 }, { 3, 1 } }), { 1, 1, 1, 1 }, ramps));
    }

    TEST (GridQueries, SimpleRouteRejections)
    {
        struct Case
        {
            const char* what;
            Cells exists;
            std::array<int, 4> bands;
            int send;
            float value;
        };
        const Case cases[] = {
            { "input into row 1", cellsOf ({ { 0, 0 }, { 0, 1 } }), { 1, 1, 1, 1 }, inputSend (0), 100.0f },
            { "middle input below unity", cellsOf ({ { 0, 1 } }), { 1, 1, 1, 1 }, inputSend (1), 50.0f },
            { "row send below unity", cellsOf ({ { 0, 1 }, { 1, 1 } }), { 1, 1, 1, 1 }, rowSend (0, 1, 1), 50.0f },
            { "a second route", cellsOf ({ { 0, 1 }, { 1, 0 }, { 1, 1 } }), { 1, 1, 1, 1 }, rowSend (0, 1, 0), 100.0f },
            { "output below unity", {}, { 1, 1, 1, 1 }, outputSend (1), 50.0f },
            { "split fed by a row send", {}, { 1, 2, 1, 1 }, busSend (0, 1), 0.0f },
            { "bus send below unity", {}, { 1, 2, 1, 1 }, busSend (0, 1), 50.0f },
            { "live column after the split", cellsOf ({ { 2, 1 } }), { 1, 2, 1, 1 }, busSend (0, 1), 100.0f },
        };
        for (const auto& c : cases)
        {
            auto sends = defaultSends();
            if (c.bands[1] > 1)
                sends[(size_t) busSend (0, 1)] = 100.0f;
            // The case's value is written last, so it replaces the 100 just given to the bus send
            // where a case sets that same send.
            sends[(size_t) c.send] = c.value;
            EXPECT_FALSE (simple (c.exists, c.bands, rampsAtRest (sends))) << c.what;
        }
    }

    TEST (GridQueries, OneSplitColumnFedByItsBusIsSimple)
    {
        auto sends = defaultSends();
        // The default straight send would be a second feed into the split column, so it is closed
        // and the bus send is the one way in.
        sends[(size_t) rowSend (0, 1, 1)] = 0.0f;
        sends[(size_t) busSend (0, 1)] = 100.0f;
        EXPECT_TRUE (simple ({}, { 1, 2, 1, 1 }, rampsAtRest (sends)));
        EXPECT_TRUE (simple ({}, { 1, 3, 1, 1 }, rampsAtRest (sends)));

        auto last = defaultSends();
        last[(size_t) rowSend (2, 1, 1)] = 0.0f;
        last[(size_t) busSend (2, 1)] = 100.0f;
        EXPECT_TRUE (simple ({}, { 1, 1, 1, 3 }, rampsAtRest (last)));
        // With three bands in the last column, row 0 reaches the output as well, so its output
        // send must be at unity too.
        last[(size_t) outputSend (0)] = 50.0f;
        EXPECT_FALSE (simple ({}, { 1, 1, 1, 3 }, rampsAtRest (last)));
    }

    TEST (GridQueries, TwoSplitColumnsAreNotSimple)
    {
        auto sends = defaultSends();
        sends[(size_t) busSend (0, 1)] = 100.0f;
        EXPECT_FALSE (simple ({}, { 1, 2, 3, 1 }, rampsAtRest (sends)));
    }

    TEST (GridQueries, ARampStillMovingIsNotAtRest)
    {
        auto ramps = rampsAtRest (defaultSends());
        EXPECT_TRUE (GridQueries::atRestAt (ramps[(size_t) outputSend (1)], 1.0f));
        // The target equals the value asked for, but the current gain is still 0.5, so being at
        // rest needs both to match.
        ramps[(size_t) outputSend (1)].snap (0.5f);
        ramps[(size_t) outputSend (1)].setTarget (1.0f);
        EXPECT_FALSE (GridQueries::atRestAt (ramps[(size_t) outputSend (1)], 1.0f));
        EXPECT_FALSE (simple ({}, { 1, 1, 1, 1 }, ramps));
    }

    // The arguments are column, row, split column and band count, with -1 for no split. Before the
    // split only the middle row is on the path; from the split on, its band rows are. Cell (3, 0)
    // therefore needs three bands, as two use rows 1 and 2.
    TEST (GridQueries, SimplePathCells)
    {
        EXPECT_TRUE (GridQueries::isCellOnSimplePath (2, 1, -1, 1));
        EXPECT_FALSE (GridQueries::isCellOnSimplePath (2, 0, -1, 1));
        EXPECT_TRUE (GridQueries::isCellOnSimplePath (0, 1, 2, 2));
        EXPECT_FALSE (GridQueries::isCellOnSimplePath (0, 2, 2, 2));
        EXPECT_TRUE (GridQueries::isCellOnSimplePath (2, 2, 2, 2));
        EXPECT_TRUE (GridQueries::isCellOnSimplePath (3, 1, 2, 2));
        EXPECT_FALSE (GridQueries::isCellOnSimplePath (3, 0, 2, 2));
        EXPECT_TRUE (GridQueries::isCellOnSimplePath (3, 0, 2, 3));
    }
} // namespace
} // namespace shaper
