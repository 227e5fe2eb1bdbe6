#pragma once

#include "engine/LinearRamp.h"

#include <array>
#include <cstdint>

namespace shaper
{

// The resolved routing of the stage grid for one block: which cells are live, where the input
// enters column 1, the ordered routes between neighbouring columns, the rows that reach the output
// and the band sources of split columns. A plain value built from scratch by every resolution (on
// the caller's stack) and never shared; safe on any thread, no allocation.
//
// Columns and rows count from 0 here; cell tables are column-major (index 3 x column + row). Send
// arrays (values or ramps) are in routing order: 27 row sends (9 x column + 3 x row + target), 9
// bus sends (3 x column + row), "in_r1".."in_r3", "in_bus", "out_r1".."out_r3".
struct GridRoute
{
    static constexpr int columns = 4;
    static constexpr int rows = 3;
    static constexpr int cells = columns * rows;
    static constexpr int transitions = columns - 1;
    static constexpr int maxRoutes = 12;
    static constexpr int sendCount = 43;
    static constexpr int firstBusSend = 27;
    static constexpr int firstInputSend = 36;
    static constexpr int inputBusSend = 39;
    static constexpr int firstOutputSend = 40;
    // Target index of a route that feeds the receiving column's band splitter.
    static constexpr std::uint8_t splitterTarget = 3;

    enum class Kind : std::uint8_t
    {
        rowSend = 0,
        wire = 1,
        bandFeed = 2,
        bandRowSend = 3
    };

    // One packed route between two neighbouring columns.
    struct Route
    {
        std::uint8_t sourceRow = 0;
        std::uint8_t targetRow = 0;
        std::uint8_t target = 0;
        Kind kind = Kind::rowSend;

        bool operator== (const Route& other) const noexcept
        {
            return sourceRow == other.sourceRow && targetRow == other.targetRow && target == other.target &&
                   kind == other.kind;
        }
    };

    // Which sends connect, in routing order, whatever gain source they were read from.
    struct Connections
    {
        std::array<bool, sendCount> connected{};

        bool rowSend (int column, int row, int target) const noexcept
        {
            return connected[(size_t) (9 * column + 3 * row + target)];
        }
        bool busSend (int column, int row) const noexcept
        {
            return connected[(size_t) (firstBusSend + 3 * column + row)];
        }
        bool inputSend (int row) const noexcept { return connected[(size_t) (firstInputSend + row)]; }
        bool inputBus() const noexcept { return connected[(size_t) inputBusSend]; }
        bool outputSend (int row) const noexcept { return connected[(size_t) (firstOutputSend + row)]; }

        /** Parameter gains: a send connects when its value is above 0 (a NaN never does). */
        static Connections fromValues (const float* sendValues) noexcept;
        /** Smoothed gains: a send connects while its ramp's value or target is not 0. */
        static Connections fromRamps (const LinearRamp* sendRamps) noexcept;
    };

    std::array<bool, cells> live{};
    std::array<bool, columns> columnLive{};
    std::array<bool, rows> inputRow{};
    std::array<bool, rows> inputBandRow{};
    std::array<std::array<Route, maxRoutes>, transitions> routes{};
    std::array<int, transitions> routeCount{};
    std::array<std::uint8_t, rows> outputRows{};
    int outputRowCount = 0;
    std::array<int, columns> bands{ 1, 1, 1, 1 };
    std::array<int, columns> bandSourceColumn{ -1, -1, -1, -1 };
    std::array<int, columns> bandSourceRow{ -1, -1, -1, -1 };

    static constexpr int cellIndex (int column, int row) noexcept { return rows * column + row; }

    /** Flags and counts 0, band counts 1, band sources -1. */
    void reset() noexcept;

    /** The forms of the resolution; all reset the route and fill it and `routed` (12 cell flags).
        Band counts outside 1..3 are clamped. Parameter gains with an optional forced column (a
        column index 0..3; any other value forces nothing): */
    static void resolve (GridRoute& route, std::array<bool, cells>& routed, const std::array<bool, cells>& exists,
                         const int* bandCounts, const float* sendValues, int forcedColumn = -1) noexcept;
    /** Smoothed gains, no forced column. */
    static void resolveSmoothed (GridRoute& route, std::array<bool, cells>& routed,
                                 const std::array<bool, cells>& exists, const int* bandCounts,
                                 const LinearRamp* sendRamps) noexcept;
    struct ColumnTail;

    /** The rule both forms share, on connections already read. With tails (one per column), each
        column's live flags follow updateColumnLiveWithTail before its sends are collected. */
    static void resolveConnections (GridRoute& route, std::array<bool, cells>& routed,
                                    const std::array<bool, cells>& exists, const int* bandCounts,
                                    const Connections& sends, int forcedColumn,
                                    const std::array<ColumnTail, columns>* tails = nullptr) noexcept;

    /** Stores the route at the end of the transition's list and marks its target cell routed. A full
        list keeps its routes. */
    static void appendRoute (GridRoute& route, std::array<bool, cells>& routed, int transition, Route packed) noexcept;

    /** A live column keeps `routed` only on its live cells; an empty one keeps only its middle row. */
    static void finishColumn (const GridRoute& route, std::array<bool, cells>& routed, int column) noexcept;

    // What the per-column live update of a band-count transition needs besides the route.
    struct ColumnTail
    {
        const std::array<bool, cells>* neutral = nullptr; // by cell: the cell's stage is neutral
        bool keepLive = false;
        std::array<bool, rows> crossoverResetPending{}; // by row: the band row's pair waits for a reset
        int tailSamples = 0;
        int blockSamples = 0;
        std::array<int, cells>* holdCounters = nullptr;
    };

    /** Starts the live cells of the column that must run (not neutral, kept live, or a band row
        whose crossover waits for its reset), holds each running cell for the tail length and lets a
        held one run while its counter, lowered by the block length, lasts; then finishes the column. */
    static void updateColumnLiveWithTail (const GridRoute& route, std::array<bool, cells>& routed, int column,
                                          const ColumnTail& tail) noexcept;

    /** Row visiting order of a column: 0, 1, 2 unsplit; 2, 1, 0 split. */
    static int visitRow (int bandCount, int position) noexcept { return bandCount > 1 ? 2 - position : position; }
    /** Whether a row carries a band of a column with the band count. */
    static bool isBandRow (int bandCount, int row) noexcept { return bandCount >= 2 && row >= rows - bandCount; }

    bool operator== (const GridRoute& other) const noexcept;
    bool operator!= (const GridRoute& other) const noexcept { return !(*this == other); }
};

} // namespace shaper
