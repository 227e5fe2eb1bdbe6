/*
 * Answers routing questions by index arithmetic on flat send arrays and by checks on a resolved
 * route. For the simple-grid test, findSplitColumn comes first: its column and band count are what
 * isSimpleRoute and isCellOnSimplePath take as arguments. isSimpleRoute then walks the transitions
 * from left to right and gives up at the first condition that fails. The lookahead methods turn
 * times into samples and add them up along the grid.
 */
#include "engine/GridQueries.h"

#include "engine/StageId.h"

#include <algorithm>
#include <cmath>

namespace shaper
{

namespace
{
    constexpr int middleRow = 1;
    // Keeps the rounding inside an int for absurd lookahead settings; far beyond any ring length.
    constexpr double longestLookaheadSamples = 1.0e8;

    const LinearRamp& rowSendRamp (const LinearRamp* ramps, int column, int row, int target) noexcept
    {
        // Nine sends per transition, three targets for each source row: column 1, row 1, target 1
        // is index 9 + 3 + 1 = 13.
        return ramps[9 * column + 3 * row + target];
    }
} // namespace

int GridQueries::cellOfStage (int stage) noexcept
{
    if (stage < 0 || stage >= numStages)
        return -1;
    // The digits of a stage count from 1, the cell's column and row from 0.
    return GridRoute::cellIndex (stageColumnDigit (stage) - 1, stageRowDigit (stage) - 1);
}

bool GridQueries::isStageRouted (const std::array<bool, GridRoute::cells>& routed, int stage) noexcept
{
    const int cell = cellOfStage (stage);
    return cell >= 0 && routed[(size_t) cell];
}

int GridQueries::activeRowOfColumn (const std::array<bool, GridRoute::cells>& exists, const int* bandCounts,
                                    const float* sendValues, int column) noexcept
{
    if (column < 0 || column >= GridRoute::columns)
        return -1;

    GridRoute route;
    std::array<bool, GridRoute::cells> routed{};
    GridRoute::resolve (route, routed, exists, bandCounts, sendValues, column);

    // The middle row wins even when the row above it is routed as well.
    if (routed[(size_t) GridRoute::cellIndex (column, middleRow)])
        return middleRow;
    for (int row = 0; row < GridRoute::rows; ++row)
        if (routed[(size_t) GridRoute::cellIndex (column, row)])
            return row;
    return -1;
}

int GridQueries::lookaheadSamples (float lookMs, double hostRate, bool columnPrepared) noexcept
{
    const double samples = (double) lookMs * 0.001 * hostRate;
    // The finite test must come before the rounding, since a NaN or an infinity has no integer
    // value. 5 ms at 48000 Hz gives 240 samples.
    if (!columnPrepared || !std::isfinite (samples) || samples <= 0.0)
        return 0;
    return (int) std::lround (std::min (samples, longestLookaheadSamples));
}

int GridQueries::gridLookaheadSamples (const std::array<bool, GridRoute::cells>& routed,
                                       const std::array<int, GridRoute::cells>& lookaheadByCell) noexcept
{
    int total = 0;
    for (int column = 0; column < GridRoute::columns; ++column)
    {
        // Rows of a column run side by side and columns one after another, so the largest counts
        // per column and the columns add up: 100 and 240 in one column and 48 in the next give
        // 288.
        int largest = 0;
        for (int row = 0; row < GridRoute::rows; ++row)
        {
            const auto cell = (size_t) GridRoute::cellIndex (column, row);
            if (routed[cell])
                largest = std::max (largest, lookaheadByCell[cell]);
        }
        total += largest;
    }
    return total;
}

float GridQueries::busSendGain (const float* sendValues, int sourceColumn, int row) noexcept
{
    // The input bus has a single send, so the row is ignored here, even one out of range.
    if (sourceColumn == -1)
        return sendValues[GridRoute::inputBusSend];
    if (sourceColumn < 0 || sourceColumn >= GridRoute::transitions || row < 0 || row >= GridRoute::rows)
        return 0.0f;
    // Three bus sends per transition: column 2, row 1 lies 7 places after the first.
    return sendValues[GridRoute::firstBusSend + 3 * sourceColumn + row];
}

bool GridQueries::findSplitColumn (const int* bandCounts, int& splitColumn, int& splitBands) noexcept
{
    splitColumn = -1;
    splitBands = 1;
    for (int column = 0; column < GridRoute::columns; ++column)
    {
        if (bandCounts[column] <= 1)
            continue;
        // Counts of 1, 2, 2, 1 stop here with column 1 and 2 bands already reported, so a caller
        // must look at the answer before using them.
        if (splitColumn >= 0)
            return false;
        splitColumn = column;
        splitBands = std::min (bandCounts[column], GridRoute::rows);
    }
    // With no split the index is -1 and the answer true; a split at index 0 answers false, though
    // its index and count are still filled in.
    return splitColumn != 0;
}

bool GridQueries::isSimpleRoute (const GridRoute& route, const LinearRamp* sendRamps, int splitColumn,
                                 int splitBands) noexcept
{
    using Kind = GridRoute::Kind;

    // A ramp that is still moving fails as well, even when it is heading for 1. With the first
    // column not live, this send is not looked at.
    if (route.columnLive[0] && !atRestAt (sendRamps[GridRoute::firstInputSend + middleRow], 1.0f))
        return false;
    if (route.inputRow[0] || !route.inputRow[1] || route.inputRow[2])
        return false;

    const bool split = splitColumn >= 0;
    for (int column = 0; column < GridRoute::transitions; ++column)
    {
        const auto& routes = route.routes[(size_t) column];
        const int count = route.routeCount[(size_t) column];

        // Up to the split column, or everywhere without one, exactly one route must leave the
        // middle row.
        if (!split || column < splitColumn)
        {
            if (count != 1 || routes[0].sourceRow != middleRow)
                return false;
            const auto& only = routes[0];
            // A band feed is exempt from the target row check; it is accepted further down only on
            // the transition into the split column.
            if (only.kind != Kind::bandFeed && only.targetRow != middleRow)
                return false;
            // The last step before the split must be a band feed, and its level comes from the bus
            // send of the middle row, not from a row send.
            if (column + 1 == splitColumn)
            {
                if (only.kind != Kind::bandFeed ||
                    !atRestAt (sendRamps[GridRoute::firstBusSend + 3 * column + middleRow], 1.0f))
                    return false;
            }
            else if (only.kind == Kind::rowSend)
            {
                // A wire has no gain checked here, while a row send has to rest at unity.
                if (!atRestAt (rowSendRamp (sendRamps, column, middleRow, middleRow), 1.0f))
                    return false;
            }
            else if (only.kind != Kind::wire)
                return false;
            continue;
        }

        // From the split on, no later column may be live, so the bands only have to be carried
        // through to the output.
        if (route.columnLive[(size_t) column + 1])
            return false;
        if (column == splitColumn)
        {
            if (count != splitBands)
                return false;
            // The bands are listed from row 2 upwards: two bands must come from rows 2 and 1, in
            // that order, each wired to the middle row.
            for (int k = 0; k < count; ++k)
                if (routes[(size_t) k].sourceRow != 2 - k || routes[(size_t) k].targetRow != middleRow ||
                    routes[(size_t) k].kind != Kind::wire)
                    return false;
        }
        else if (count != 1 || routes[0].sourceRow != middleRow || routes[0].kind != Kind::wire)
            return false;
    }

    // A split last column has no transition after it, so the loop above never saw its bands; they
    // are checked at the output instead, in the same order 2, 1, 0.
    if (splitColumn == GridRoute::columns - 1)
    {
        if (route.outputRowCount != splitBands)
            return false;
        for (int k = 0; k < splitBands; ++k)
        {
            const int row = 2 - k;
            if (route.outputRows[(size_t) k] != row || !atRestAt (sendRamps[GridRoute::firstOutputSend + row], 1.0f))
                return false;
        }
        return true;
    }

    return route.outputRowCount == 1 && route.outputRows[0] == middleRow &&
           atRestAt (sendRamps[GridRoute::firstOutputSend + middleRow], 1.0f);
}

bool GridQueries::isCellOnSimplePath (int column, int row, int splitColumn, int splitBands) noexcept
{
    // With a split at column 2, columns 0 and 1 accept just the middle row, while columns 2 and 3
    // accept the band rows.
    if (splitColumn >= 0 && column >= splitColumn)
        return GridRoute::isBandRow (splitBands, row);
    return row == middleRow;
}

} // namespace shaper
