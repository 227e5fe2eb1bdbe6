#pragma once

#include "engine/GridRoute.h"
#include "engine/StereoBoundary.h"

#include <array>
#include <cstdint>

namespace shaper
{

// The general kernel's plan of one block: which cells carry signal and which run, the input rows,
// the send routes between the columns with their stereo boundaries, the band rows' boundaries of
// split columns and the output taps of the last column. Built on the audio thread before the
// general kernel's sample loop, lives in its block context; no allocation.
struct GridPlan
{
    static constexpr int columns = GridRoute::columns;
    static constexpr int rows = GridRoute::rows;
    static constexpr int cells = GridRoute::cells;

    std::array<bool, cells> cellPresent{};
    std::array<bool, columns> columnPresent{};
    std::array<int, columns> bandCount{ 1, 1, 1, 1 };
    std::array<std::array<int, 2>, columns> splitSource{};
    std::array<bool, rows> rowTakesInput{};
    std::array<bool, rows> inputBandRow{};
    std::array<int, GridRoute::transitions> routeCount{};
    std::array<std::array<SendRoute, GridRoute::maxRoutes>, GridRoute::transitions> routes{};
    std::array<StereoBoundary, cells> bandRowBoundary{};
    int tapCount = 0;
    std::array<std::int8_t, rows> tapRow{ -1, -1, -1 };
    std::array<StereoBoundary, rows> tapBoundary{};
    std::array<bool, cells> liveCell{};

    /** [audio thread] The plan from the cells' created flags, the four band counts and the
        smoothed send ramps (routing order, GridRoute's 43). With tails (one per column) the live
        flags of each column follow the tail-hold rule before its sends are collected; without, a
        cell runs when routed. Every boundary starts as identity. */
    static void build (GridPlan& plan, const std::array<bool, cells>& cellCreated, const int* bandCounts,
                       const LinearRamp* sendRamps,
                       const std::array<GridRoute::ColumnTail, columns>* tails = nullptr) noexcept;
};

} // namespace shaper
