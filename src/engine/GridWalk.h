#pragma once

#include "engine/BusSplitter.h"
#include "engine/ColumnTransition.h"
#include "engine/GridPlan.h"
#include "engine/RouteGains.h"
#include "engine/SplitWalk.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace shaper
{

struct GridStereo;

// The sample path of the general kernels (renderGeneral and renderBandTransition): any grid, all
// three rows of every column, split columns with their bus rows, full send lists and the output
// taps, and for columns changing their band count the previous layout beside the new one with the
// cells fed a crossfade of both. One per kernel block context: the owner borrows it the columns'
// sections and bus pairs and the send smoothers, the kernel builds the plan per block and runs a
// frame per oversampled sample. Audio thread only; no allocation, no lock.
struct GridWalk
{
    static constexpr int columns = GridPlan::columns;
    static constexpr int rows = GridPlan::rows;
    static constexpr int cells = GridPlan::cells;
    static constexpr int cutoffCheckInterval = 32;
    static constexpr float silentBandLevel = 1.0e-7f;
    using Frame = std::array<float, 2>;
    using Section = juce::dsp::LinkwitzRileyFilter<float>;

    // Borrowed per column: its four crossover sections and its current crossovers (Hz).
    struct Column
    {
        SplitWalk::Sections sections;
        const std::array<float, 2>* crossoverHz = nullptr;
    };

    // Borrowed for the block.
    std::array<Column, columns> columnState{};
    BusSplitter splitter;
    LinearRamp* sendRamps = nullptr; // 43, routing order
    std::array<int, columns> bandCounts{ 1, 1, 1, 1 };
    std::array<int, cells>* holdCounters = nullptr;

    // The block.
    bool stereo = true;
    bool metering = false;
    GridPlan plan;
    RouteGains gains;
    bool routesRamping = false;
    std::array<bool, columns> hasBus{};
    std::array<bool, cells> busRowActive{};
    std::array<bool, cells> busSplitRow{};
    std::array<float, cells> busBandPeak{};
    std::array<float, 2> inputPeak{ 0.0f, 0.0f };

    // The band-count transition: per column its flag, previous layout and position.
    std::array<bool, columns> inTransition{};
    std::array<int, columns> oldBandCounts{ 1, 1, 1, 1 };
    std::array<ColumnTransition, columns> transition{};
    std::array<float, columns> transitionPosition{};
    float transitionStep = 0.0f;
    std::array<bool, columns> oldHasBus{};
    std::array<bool, cells> oldBusRowActive{};
    std::array<bool, cells> oldBusSplitRow{};
    std::array<float, cells> oldBusBandPeak{};

    static constexpr int cellIndex (int column, int row) noexcept { return rows * column + row; }

    /** [audio thread] The block's plan from the cells' created flags and `bandCounts` with the
        smoothed sends; the live cells follow the tail-hold rule (neutral cells by cell, each
        column's tail its lookahead, transitioning columns kept live). Then the rows fed on their
        bus, the bus pairs in and out of use, the split flags and the route-gain decision. Each
        transitioning column's previous layout is resolved for its count in `oldBandCounts`. */
    void prepareBlock (const std::array<bool, cells>& cellCreated, const std::array<bool, cells>& neutralCells,
                       const int* columnLookahead, int blockSamples) noexcept;

    /** [audio thread] The previous layouts' route and band-row boundaries of the transitioning
        columns, after the plan's own (refreshGridStereoMatrices). */
    void refreshTransitionMatrices (const GridStereo& view) noexcept;

    /** [audio thread] The 43 routing gains of this sample. */
    void advanceRouteGains() noexcept;

    /** [audio thread] Every pair in use takes the column's current crossovers where they differ
        from what it was set to (due every 32 samples). */
    void updateBusCutoffs() noexcept;

    /** [audio thread] After the block: a pair in use whose row was not fed this block counts the
        samples its band stayed below 1e-7 and is released after two periods of its cut-off. */
    void releaseSilentPairs (int blockSamples, double rate) noexcept;

    /** [audio thread] One layout's rows of a split column from the split outputs (low/high of
        the first split, low3/mid/high of three bands): the band rows, row 0 through the top
        all-pass in two bands, the bus bands, the band-row boundaries in stereo. */
    struct SplitOutputs
    {
        std::array<Frame, 5> values{}; // lo, hi, low3, mid, high
    };
    void distributeBands (int column, int bands, const Frame* sourceRows, const SplitOutputs& split,
                          const StereoBoundary* bandRowBoundary, bool busFlag, const std::array<bool, cells>& busSplit,
                          const Frame* busFrames, std::array<float, cells>& peaks, Frame* outRows) noexcept;

    /** [audio thread] One frame of renderGeneral in place; visit (column, row, left, right) runs
        the cell's stage. */
    template <typename Visit>
    void generalSamplePath (float& left, float& right, Visit&& visit) noexcept
    {
        notePeak (left, right);
        Frame rowsNow[rows]{}, bus[rows]{};
        feedInput (left, right, rowsNow, bus);

        for (int column = 0; column < columns; ++column)
        {
            runColumn (column, rowsNow, bus, visit);
            if (column < columns - 1)
                sendOn (column, rowsNow, bus, nullptr, nullptr);
        }
        output (rowsNow, left, right);
    }

    /** The most frames one `generalChunkPath` call takes. */
    static constexpr int chunkFrames = 32;

    /** [audio thread] Whether the block's plan lets `generalChunkPath` stand for frame-by-frame
        calls: no column splits into bands and none is changing its band count. */
    bool chunkable() const noexcept
    {
        for (int column = 0; column < columns; ++column)
            if (plan.bandCount[(size_t) column] >= 2 || inTransition[(size_t) column] || hasBus[(size_t) column])
                return false;
        return true;
    }

    /** A column visitor (column, live rows, frames, count) made of a frame visitor (column, row,
        left, right) called on each live row's frames in turn, row by row. */
    template <typename Visit>
    static auto frameByFrame (Visit& visit) noexcept
    {
        return [&visit] (int column, const std::array<bool, rows>& live, Frame* frames, int count)
        {
            for (int row = 0; row < rows; ++row)
                if (live[(size_t) row])
                    for (int k = 0; k < count; ++k)
                        visit (column, row, frames[row * chunkFrames + k][0], frames[row * chunkFrames + k][1]);
        };
    }

    /** [audio thread] `count` (1 to chunkFrames) frames of renderGeneral in place, column by
        column: the live cells of a column take all the frames at once (visitColumn (column, live
        rows, frames, count): row r's frame k at frames[r x chunkFrames + k], each cell's frames
        side by side in frame order) before the sends carry them on, so a stage runs one loop over the
        frames instead of waiting on the whole walk, and the cells of a column, which share
        nothing, may run side by side. The same samples as `count` generalSamplePath calls when
        the plan is `chunkable`, every cell keeps its state to itself, and nothing the frames read
        (the routing gains, the matrices, the stage settings) changes between them: the owner
        calls it only then. Right may be null. */
    template <typename VisitColumn>
    void generalChunkPath (float* left, float* right, int count, VisitColumn&& visitColumn) noexcept
    {
        count = std::clamp (count, 0, chunkFrames);
        // Row r's frames at r x chunkFrames: a cell's frames lie side by side, so that every pass
        // over them (the stages', the sends', the taps') reads and writes one run of memory. The
        // sends carry one column's rows into the other buffer, which then stands for the next
        // column's. A chunkable plan feeds no bus rows.
        Frame buffers[2][rows * chunkFrames];
        Frame* rowsNow = buffers[0];
        Frame* nextRows = buffers[1];
        for (int k = 0; k < count; ++k)
            notePeak (left[k], right != nullptr ? right[k] : 0.0f);
        feedInputSpan (left, right, count, rowsNow);

        for (int column = 0; column < columns; ++column)
        {
            std::array<bool, rows> live{};
            bool any = false;
            for (int row = 0; row < rows; ++row)
            {
                live[(size_t) row] = plan.liveCell[(size_t) cellIndex (column, row)];
                any = any || live[(size_t) row];
            }
            if (any)
                visitColumn (column, live, rowsNow, count);
            if (!stereo)
                for (int row = 0; row < rows; ++row)
                    if (live[(size_t) row])
                        for (int k = 0; k < count; ++k)
                            rowsNow[row * chunkFrames + k][1] = 0.0f;
            if (column < columns - 1)
            {
                sendOnSpan (column, rowsNow, nextRows, count);
                std::swap (rowsNow, nextRows);
            }
        }
        outputSpan (rowsNow, count, left, right);
    }

    /** [audio thread] One frame of renderBandTransition in place. */
    template <typename Visit>
    void transitionSamplePath (float& left, float& right, Visit&& visit) noexcept
    {
        notePeak (left, right);
        std::array<float, columns> position{};
        for (int column = 0; column < columns; ++column)
            if (inTransition[(size_t) column])
            {
                position[(size_t) column] = transitionPosition[(size_t) column];
                transitionPosition[(size_t) column] = std::min (1.0f, position[(size_t) column] + transitionStep);
            }

        Frame rowsNow[rows]{}, bus[rows]{};
        Frame oldRows[columns][rows]{}, oldBus[columns][rows]{};
        feedInput (left, right, rowsNow, bus);
        if (inTransition[0])
            feedOldInput (left, right, oldRows[0], oldBus[0]);

        for (int column = 0; column < columns; ++column)
        {
            if (inTransition[(size_t) column])
                runTransitionColumn (column, position[(size_t) column], rowsNow, bus, oldRows[column], oldBus[column],
                                     visit);
            else
                runColumn (column, rowsNow, bus, visit);
            if (column < columns - 1)
                sendOn (column, rowsNow, bus, inTransition[(size_t) column + 1] ? oldRows[column + 1] : nullptr,
                        oldBus[column + 1]);
        }
        output (rowsNow, left, right);
    }

private:
    void notePeak (float left, float right) noexcept
    {
        if (!metering)
            return;
        inputPeak[0] = std::max (std::abs (left), inputPeak[0]);
        if (stereo)
            inputPeak[1] = std::max (std::abs (right), inputPeak[1]);
    }

    void applyBoundary (const StereoBoundary& boundary, Frame& f) const noexcept
    {
        if (stereo)
            boundary.apply (f[0], f[1]);
    }

    void feedInput (float left, float right, Frame* rowsNow, Frame* bus) const noexcept;
    void feedOldInput (float left, float right, Frame* oldRows, Frame* oldBus) const noexcept;
    void splitColumn (int column, int bands, int otherBands, const Frame* source, SplitOutputs& out) noexcept;
    void sendOn (int column, Frame* rowsNow, Frame* bus, Frame* oldRows, Frame* oldBus) const noexcept;
    /** feedInput on `count` frames into their rows (row r's frame k at r x chunkFrames + k, every
        row written),
        for a plan without bus rows; right may be null. */
    void feedInputSpan (const float* left, const float* right, int count, Frame* rowsNow) const noexcept;
    /** sendOn (without a previous layout, for a plan without bus rows) on `count` frames, row r's
        frame k at r x chunkFrames + k, from `rowsNow` into `nextRows`: route by route over the frames, each
        target summed in route order as sendOn sums it. */
    void sendOnSpan (int column, const Frame* rowsNow, Frame* nextRows, int count) const noexcept;
    void output (const Frame* rowsNow, float& left, float& right) const noexcept;
    /** output on `count` frames, tap by tap over the frames, each frame summed in tap order as
        output sums it; right may be null. */
    void outputSpan (const Frame* rowsNow, int count, float* left, float* right) const noexcept;

    template <typename Visit>
    void runCell (int column, int row, Frame& f, Visit& visit) noexcept
    {
        visit (column, row, f[0], f[1]);
        if (!stereo)
            f[1] = 0.0f;
    }

    template <typename Visit>
    void runColumn (int column, Frame* rowsNow, Frame* bus, Visit& visit) noexcept
    {
        const int bands = plan.bandCount[(size_t) column];
        if (bands < 2)
        {
            for (int row = 0; row < rows; ++row)
                if (plan.liveCell[(size_t) cellIndex (column, row)])
                    runCell (column, row, rowsNow[row], visit);
            return;
        }

        SplitOutputs split;
        splitColumn (column, bands, 1, rowsNow, split);
        Frame bandRows[rows]{};
        distributeBands (column, bands, rowsNow, split, &plan.bandRowBoundary[(size_t) cellIndex (column, 0)],
                         hasBus[(size_t) column], busSplitRow, bus, busBandPeak, bandRows);
        // Row 0 of two bands carries its all-passed signal on, whether or not its cell runs.
        if (bands == 2)
            rowsNow[0] = bandRows[0];
        for (int row = rows - bands; row < rows; ++row)
            if (plan.liveCell[(size_t) cellIndex (column, row)])
            {
                rowsNow[row] = bandRows[row];
                runCell (column, row, rowsNow[row], visit);
            }
        for (int row = 0; row < rows - bands; ++row)
            if (plan.liveCell[(size_t) cellIndex (column, row)])
                runCell (column, row, rowsNow[row], visit);
    }

    template <typename Visit>
    void runTransitionColumn (int column, float p, Frame* rowsNow, Frame* bus, Frame* oldRows, Frame* oldBus,
                              Visit& visit) noexcept
    {
        const auto& record = transition[(size_t) column];
        const int oldBands = record.oldBandCount;
        const int bands = plan.bandCount[(size_t) column];

        SplitOutputs split;
        if (oldBands >= 2 || bands >= 2)
            splitColumn (column, bands, oldBands, bands >= 2 ? rowsNow : oldRows, split);

        Frame previous[rows]{}, next[rows]{};
        distributeBands (column, oldBands, oldRows, split, record.oldBandRowBoundary.data(), oldHasBus[(size_t) column],
                         oldBusSplitRow, oldBus, oldBusBandPeak, previous);
        distributeBands (column, bands, rowsNow, split, &plan.bandRowBoundary[(size_t) cellIndex (column, 0)],
                         hasBus[(size_t) column], busSplitRow, bus, busBandPeak, next);

        for (int row = 0; row < rows; ++row)
        {
            if (!plan.liveCell[(size_t) cellIndex (column, row)])
                continue;
            Frame f{ p * next[row][0] + (1.0f - p) * previous[row][0],
                     stereo ? (1.0f - p) * previous[row][1] + p * next[row][1] : 0.0f };
            runCell (column, row, f, visit);
            rowsNow[row] = f;
        }
    }
};

} // namespace shaper
