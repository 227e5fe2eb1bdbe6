#pragma once

#include "engine/GridRoute.h"

#include <array>

namespace shaper
{

// Questions asked of the grid's routing: which row carries a column's output, the lookahead the
// routed cells add to the latency, and the routing half of the simple-grid test that lets the
// renderer pick a specialised kernel. Pure functions over caller-owned records; safe on any thread,
// no allocation. Arguments out of range answer false, 0 or -1.
struct GridQueries
{
    /** The cell index of a stage, or -1 for a value outside the stages. */
    static int cellOfStage (int stage) noexcept;

    /** Whether the stage's cell is routed; false for a value outside the stages. */
    static bool isStageRouted (const std::array<bool, GridRoute::cells>& routed, int stage) noexcept;

    /** The row carrying the column's output with the column forced unsplit: the middle row when it
        is routed, else the first routed row from the top, else -1 (also for a column outside 0..3). */
    static int activeRowOfColumn (const std::array<bool, GridRoute::cells>& exists, const int* bandCounts,
                                  const float* sendValues, int column) noexcept;

    /** The top of a stage's "look" range. */
    static constexpr float longestLookMs = 10.0f;

    /** A stage's lookahead in host samples: round(look x 0.001 x rate) once its column has its
        lookahead prepared, else 0; 0 for a non-finite or non-positive look or rate. */
    static int lookaheadSamples (float lookMs, double hostRate, bool columnPrepared) noexcept;

    /** Sum over the columns of the largest lookahead among each column's routed cells. */
    static int gridLookaheadSamples (const std::array<bool, GridRoute::cells>& routed,
                                     const std::array<int, GridRoute::cells>& lookaheadByCell) noexcept;

    /** The largest grid lookahead at a rate: the longest look on every column. */
    static int longestGridLookaheadSamples (double hostRate) noexcept
    {
        return GridRoute::columns * lookaheadSamples (longestLookMs, hostRate, true);
    }

    /** "in_bus" for source column -1, else the bus send of the row of that column; 0 outside
        -1..2 and rows 0..2. */
    static float busSendGain (const float* sendValues, int sourceColumn, int row) noexcept;

    /** The one column with more than one band (index and count, or -1 and 1). False when two
        columns are split (the first one is reported) or when column 1 is split. */
    static bool findSplitColumn (const int* bandCounts, int& splitColumn, int& splitBands) noexcept;

    /** The routing conditions of a simple grid on a route resolved with the smoothed gains: the
        input only into the middle row (at rest at unity when column 1 is live), one unity route per
        transition along the middle row up to the split column, the bands wired on through empty
        columns after it, and the output from the middle row (or every band of a split last column)
        at rest at unity. */
    static bool isSimpleRoute (const GridRoute& route, const LinearRamp* sendRamps, int splitColumn,
                               int splitBands) noexcept;

    /** Whether a cell lies on the simple path: a band row of the split in or after the split
        column, else the middle row before it (the middle row anywhere without a split). */
    static bool isCellOnSimplePath (int column, int row, int splitColumn, int splitBands) noexcept;

    /** A ramp at rest at exactly the value: no steps left and that target. */
    static bool atRestAt (const LinearRamp& ramp, float value) noexcept
    {
        return ramp.remaining <= 0 && ramp.target == value;
    }
};

} // namespace shaper
