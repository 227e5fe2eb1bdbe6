/*
 * Turns band counts, cell presence and send gains into one GridRoute, together with the `routed`
 * flags the caller owns. Gains are first reduced to on/off connections, and one shared resolver
 * works from those. It settles which cells are live, seeds column 0 from the input, and walks the
 * columns left to right. A column's `routed` flags are finished before its sends are collected,
 * because sends start only from routed cells and mark the cells they reach in the next column.
 */
#include "engine/GridRoute.h"

#include <algorithm>

namespace shaper
{

namespace
{
    int clampedBands (int bandCount) noexcept
    {
        return std::clamp (bandCount, 1, GridRoute::rows);
    }

    bool isRouted (const std::array<bool, GridRoute::cells>& routed, int column, int row) noexcept
    {
        return routed[(size_t) GridRoute::cellIndex (column, row)];
    }

    void setRouted (std::array<bool, GridRoute::cells>& routed, int column, int row) noexcept
    {
        routed[(size_t) GridRoute::cellIndex (column, row)] = true;
    }

    // The forced column is resolved as unsplit; its real band count still decides which of its rows
    // the bus feeds would have reached.
    struct Forcing
    {
        int column = -1;
        int realBands = 1;

        bool applies (int target) const noexcept { return column == target && realBands > 1; }

        /** The row of the forced column that a bus send from source row s stands for. */
        int busTargetRow (int sourceRow) const noexcept
        {
            // With two real bands, sources 1 and 2 stand for their own rows while source 0 stands
            // for row 3 - 2 = 1, the first band row; with three, each source stands for its own
            // row.
            return GridRoute::isBandRow (realBands, sourceRow) ? sourceRow : GridRoute::rows - realBands;
        }
    };

    void resolveInputs (GridRoute& route, std::array<bool, GridRoute::cells>& routed,
                        const GridRoute::Connections& sends, const Forcing& forcing) noexcept
    {
        const int b = route.bands[0];
        // The bus of a forced first column counts as a send to its middle row, so forcing the
        // column does not cut off the input.
        auto inputConnected = [&] (int row)
        { return sends.inputSend (row) || (forcing.applies (0) && row == 1 && sends.inputBus()); };

        // An empty first column takes the input on row 1 whatever the sends say, as that is the
        // one row finishColumn keeps for it. A split column cannot be empty.
        if (b == 1 && !route.columnLive[0])
            route.inputRow[1] = true;
        else if (b == 1)
        {
            for (int row = 0; row < GridRoute::rows; ++row)
                route.inputRow[(size_t) row] = route.live[(size_t) row] && inputConnected (row);
        }
        else
        {
            // In a split first column, row 1 of `inputRow` means the splitter's entry, fed by the
            // input bus. The row's own send is kept apart in `inputBandRow`.
            route.inputRow[1] = sends.inputBus();
            for (int row = 0; row < GridRoute::rows; ++row)
            {
                // Only row 0 of a two-band column gets here: it lies above the bands and takes its
                // own send.
                if (!GridRoute::isBandRow (b, row))
                {
                    route.inputRow[(size_t) row] = route.live[(size_t) row] && inputConnected (row);
                    continue;
                }
                route.inputBandRow[(size_t) row] = inputConnected (row);
                if (sends.inputBus() || inputConnected (row))
                    setRouted (routed, 0, row);
            }
        }

        for (int row = 0; row < GridRoute::rows; ++row)
            if (route.inputRow[(size_t) row])
                setRouted (routed, 0, row);
    }

    // Lists the routes from one column to the next in target row order, and within a target in the
    // source's visiting order. `routed` must be final for the source column; the call adds to the
    // flags of the target column.
    void collectSends (GridRoute& route, std::array<bool, GridRoute::cells>& routed, int source,
                       const GridRoute::Connections& sends, const Forcing& forcing) noexcept
    {
        using Kind = GridRoute::Kind;
        const int target = source + 1;
        const int sourceBands = route.bands[(size_t) source];
        const int targetBands = route.bands[(size_t) target];

        auto forEachRoutedSource = [&] (auto&& visit)
        {
            for (int position = 0; position < GridRoute::rows; ++position)
            {
                const int row = GridRoute::visitRow (sourceBands, position);
                if (isRouted (routed, source, row))
                    visit (row);
            }
        };

        // An empty target passes signal along its middle row, so each routed source gets a wire to
        // row 1 and the sends are not consulted.
        if (!route.columnLive[(size_t) target])
        {
            forEachRoutedSource (
                [&] (int row) {
                    GridRoute::appendRoute (route, routed, source, { (std::uint8_t) row, 1, 1, Kind::wire });
                });
            return;
        }

        const bool split = targetBands >= 2;
        const int firstBandRow = GridRoute::rows - targetBands;
        bool anyBandFeed = false;
        int firstBandRowSender = -1;

        for (int row = 0; row < GridRoute::rows; ++row)
        {
            if (!route.live[(size_t) GridRoute::cellIndex (target, row)])
                continue;

            // Band feeds are listed once, at the first band row, ahead of the row sends into it.
            // For two bands that row is 3 - 2 = 1, for three it is 0.
            if (split && row == firstBandRow)
                forEachRoutedSource (
                    [&] (int from)
                    {
                        if (!sends.busSend (source, from))
                            return;
                        GridRoute::appendRoute (
                            route, routed, source,
                            { (std::uint8_t) from, (std::uint8_t) row, GridRoute::splitterTarget, Kind::bandFeed });
                        anyBandFeed = true;
                        // The first feeding source in visiting order becomes the band source and
                        // later ones leave it alone. A split source column is visited from row 2
                        // down to 0, so row 2 wins there.
                        if (route.bandSourceColumn[(size_t) target] < 0)
                        {
                            route.bandSourceColumn[(size_t) target] = source;
                            route.bandSourceRow[(size_t) target] = from;
                        }
                    });

            const bool bandRow = GridRoute::isBandRow (targetBands, row);
            forEachRoutedSource (
                [&] (int from)
                {
                    // A bus send into the forced column stands in for a row send to the row it
                    // would have reached. One test covers both, so a source with both sends still
                    // makes a single route.
                    const bool forced =
                        forcing.applies (target) && sends.busSend (source, from) && forcing.busTargetRow (from) == row;
                    if (!sends.rowSend (source, from, row) && !forced)
                        return;
                    GridRoute::appendRoute (route, routed, source,
                                            { (std::uint8_t) from, (std::uint8_t) row, (std::uint8_t) row,
                                              bandRow ? Kind::bandRowSend : Kind::rowSend });
                    if (bandRow && firstBandRowSender < 0)
                        firstBandRowSender = from;
                });
        }

        // Without a band feed, the first row send into a band row supplies the band source. Target
        // rows are walked from 0, so the lowest-numbered fed band row decides.
        if (route.bandSourceColumn[(size_t) target] < 0 && firstBandRowSender >= 0)
        {
            route.bandSourceColumn[(size_t) target] = source;
            route.bandSourceRow[(size_t) target] = firstBandRowSender;
        }

        // A band feed marks just the first band row when stored, yet the splitter fills them all,
        // so the rest are marked here.
        if (anyBandFeed && split)
            for (int row = firstBandRow; row < GridRoute::rows; ++row)
                setRouted (routed, target, row);
    }
} // namespace

GridRoute::Connections GridRoute::Connections::fromValues (const float* sendValues) noexcept
{
    Connections result;
    for (int send = 0; send < sendCount; ++send)
        result.connected[(size_t) send] = sendValues[send] > 0.0f;
    return result;
}

GridRoute::Connections GridRoute::Connections::fromRamps (const LinearRamp* sendRamps) noexcept
{
    Connections result;
    // Testing both ends keeps a send routed while it fades: from 1 to 0 the current value holds
    // it, from 0 to 1 the target does.
    for (int send = 0; send < sendCount; ++send)
        result.connected[(size_t) send] = sendRamps[send].current != 0.0f || sendRamps[send].target != 0.0f;
    return result;
}

void GridRoute::reset() noexcept
{
    *this = GridRoute{};
}

void GridRoute::resolve (GridRoute& route, std::array<bool, cells>& routed, const std::array<bool, cells>& exists,
                         const int* bandCounts, const float* sendValues, int forcedColumn) noexcept
{
    resolveConnections (route, routed, exists, bandCounts, Connections::fromValues (sendValues), forcedColumn);
}

void GridRoute::resolveSmoothed (GridRoute& route, std::array<bool, cells>& routed,
                                 const std::array<bool, cells>& exists, const int* bandCounts,
                                 const LinearRamp* sendRamps) noexcept
{
    resolveConnections (route, routed, exists, bandCounts, Connections::fromRamps (sendRamps), -1);
}

void GridRoute::resolveConnections (GridRoute& route, std::array<bool, cells>& routed,
                                    const std::array<bool, cells>& exists, const int* bandCounts,
                                    const Connections& sends, int forcedColumn,
                                    const std::array<ColumnTail, columns>* tails) noexcept
{
    route.reset();
    routed.fill (false);

    Forcing forcing;
    if (forcedColumn >= 0 && forcedColumn < columns)
    {
        forcing.column = forcedColumn;
        forcing.realBands = clampedBands (bandCounts[forcedColumn]);
    }

    for (int column = 0; column < columns; ++column)
    {
        const int b = column == forcing.column ? 1 : clampedBands (bandCounts[column]);
        route.bands[(size_t) column] = b;
        bool anyLive = false;
        for (int row = 0; row < rows; ++row)
        {
            // Band rows are live even where no stage exists, because the splitter puts signal
            // there: rows 1 and 2 for two bands, row 0 as well for three.
            const bool bandFilled = row == 0 ? b == 3 : b >= 2;
            const bool isLive = exists[(size_t) cellIndex (column, row)] || bandFilled;
            route.live[(size_t) cellIndex (column, row)] = isLive;
            anyLive = anyLive || isLive;
        }
        route.columnLive[(size_t) column] = anyLive;
    }

    resolveInputs (route, routed, sends, forcing);

    auto finish = [&] (int column)
    {
        if (tails != nullptr)
            updateColumnLiveWithTail (route, routed, column, (*tails)[(size_t) column]);
        else
            finishColumn (route, routed, column);
    };
    for (int transition = 0; transition < transitions; ++transition)
    {
        finish (transition);
        collectSends (route, routed, transition, sends, forcing);
    }
    finish (columns - 1);

    const int lastBands = route.bands[columns - 1];
    // Output rows follow the last column's visiting order, so a three-band column with all rows
    // routed and sent stores 2, 1, 0.
    for (int position = 0; position < rows; ++position)
    {
        const int row = visitRow (lastBands, position);
        if (isRouted (routed, columns - 1, row) && sends.outputSend (row))
            route.outputRows[(size_t) route.outputRowCount++] = (std::uint8_t) row;
    }
}

void GridRoute::appendRoute (GridRoute& route, std::array<bool, cells>& routed, int transition, Route packed) noexcept
{
    int& count = route.routeCount[(size_t) transition];
    // Three bus sends and nine row sends make at most 12 routes per transition, which is the
    // capacity. A route refused here leaves its target cell unmarked too.
    if (count >= maxRoutes)
        return;
    route.routes[(size_t) transition][(size_t) count++] = packed;
    setRouted (routed, transition + 1, packed.targetRow);
}

void GridRoute::finishColumn (const GridRoute& route, std::array<bool, cells>& routed, int column) noexcept
{
    for (int row = 0; row < rows; ++row)
    {
        auto& flag = routed[(size_t) cellIndex (column, row)];
        if (route.columnLive[(size_t) column])
            flag = flag && route.live[(size_t) cellIndex (column, row)];
        else if (row != 1)
            flag = false;
    }
}

void GridRoute::updateColumnLiveWithTail (const GridRoute& route, std::array<bool, cells>& routed, int column,
                                          const ColumnTail& tail) noexcept
{
    if (column < 0 || column >= columns)
        return;

    const int b = route.bands[(size_t) column];
    for (int row = 0; row < rows; ++row)
    {
        const auto cell = (size_t) cellIndex (column, row);
        bool running = routed[cell];
        if (route.live[cell])
        {
            const bool neutral = tail.neutral != nullptr && (*tail.neutral)[cell];
            running = running || !neutral || tail.keepLive;
        }
        if (b > 1 && isBandRow (b, row) && tail.crossoverResetPending[(size_t) row])
            running = true;

        if (tail.holdCounters != nullptr)
        {
            int& counter = (*tail.holdCounters)[cell];
            // A running cell refills its counter. With a tail of 100 and blocks of 64, a cell that
            // stops runs two more blocks as the counter goes 100, 36, 0, and is off in the third.
            if (running)
                counter = tail.tailSamples;
            else if (counter > 0)
            {
                running = true;
                counter = std::max (0, counter - tail.blockSamples);
            }
        }
        routed[cell] = running;
    }

    finishColumn (route, routed, column);
}

bool GridRoute::operator== (const GridRoute& other) const noexcept
{
    if (live != other.live || columnLive != other.columnLive || inputRow != other.inputRow ||
        inputBandRow != other.inputBandRow || routeCount != other.routeCount ||
        outputRowCount != other.outputRowCount || bands != other.bands || bandSourceColumn != other.bandSourceColumn ||
        bandSourceRow != other.bandSourceRow)
        return false;

    // The counts were found equal above, so one bound fits both lists; entries past the counts are
    // not compared.
    for (int transition = 0; transition < transitions; ++transition)
        for (int index = 0; index < routeCount[(size_t) transition]; ++index)
            if (!(routes[(size_t) transition][(size_t) index] == other.routes[(size_t) transition][(size_t) index]))
                return false;
    for (int index = 0; index < outputRowCount; ++index)
        if (outputRows[(size_t) index] != other.outputRows[(size_t) index])
            return false;
    return true;
}

} // namespace shaper
