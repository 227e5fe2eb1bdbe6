/*
 * Checks how Telemetry unpacks its 16-bit cell mask into one flag per grid cell, and which values
 * its figures hold before anything has been stored in them. Each mask case uses a new Telemetry
 * object, so no bits carry over from one to the next.
 */
#include "processor/Telemetry.h"
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

namespace shaper::test
{
namespace
{
    struct CellGridCase
    {
        std::uint16_t bits;
        std::vector<int> liveCells; // column x 3 + row
    };

    TEST (TelemetryTest, CellGridReadsOneBitPerCellInColumnRowOrder)
    {
        // Bit n stands for cell n, with three rows to a column. 0x0092 has bits 1, 4 and 7 set,
        // the middle row of the first three columns; 0x0800 is bit 11, the last row of the last
        // column.
        const CellGridCase cases[] = {
            { 0x0000, {} },
            { 0x0001, { 0 } },
            { 0x0800, { 11 } },
            { 0x0092, { 1, 4, 7 } },
            { 0x0fff, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 } },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.bits);
            Telemetry telemetry;
            telemetry.cellGridBits.store (c.bits);
            const auto grid = telemetry.cellGrid();
            // Fatal on purpose: the loop below indexes the grid up to this size.
            ASSERT_EQ (grid.size(), (size_t) (numColumns * numRows));
            for (int cell = 0; cell < numColumns * numRows; ++cell)
            {
                const bool expected = std::find (c.liveCells.begin(), c.liveCells.end(), cell) != c.liveCells.end();
                EXPECT_EQ (grid[(size_t) cell], expected) << "cell " << cell;
            }
        }
    }

    TEST (TelemetryTest, FiguresStartAtTheirNotYetPreparedValues)
    {
        const Telemetry telemetry;
        EXPECT_EQ (telemetry.baseSampleRate.load(), 44100.0);
        EXPECT_EQ (telemetry.internalRate.load(), 48000.0);
        EXPECT_EQ (telemetry.lookaheadCapacity.load(), 0);
        EXPECT_EQ (telemetry.fadeTimeSeconds.load(), -1.0f);
        EXPECT_EQ (telemetry.interpolationMode.load(), -1);
        EXPECT_EQ (telemetry.reportedLatency.load(), 0);
        EXPECT_EQ (telemetry.nonFiniteEvents.load(), 0);
        EXPECT_EQ (telemetry.eqRate.load(), 0.0);
        EXPECT_EQ (telemetry.eqBlockSize.load(), 0);
        EXPECT_EQ (telemetry.eqEngineCount.load(), 0);
        EXPECT_EQ (telemetry.eqRevision.load(), 0);
        // Checked at compile time: loads and stores of these types take no hidden lock on any
        // platform the test builds for.
        static_assert (std::atomic<double>::is_always_lock_free && std::atomic<std::int64_t>::is_always_lock_free &&
                       std::atomic<std::uint16_t>::is_always_lock_free);
    }
} // namespace
} // namespace shaper::test
