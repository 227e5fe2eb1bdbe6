/*
 * Carries stereo frames through the stage grid column by column. prepareBlock comes first in a
 * block: it builds the plan, the old layouts of columns in a band-count transition and the bus
 * flags that the rest read; refreshTransitionMatrices then fills in the old layouts' boundaries.
 * The input fills the first column's rows, a split column's bands are distributed over its rows,
 * sendOn moves the rows to the next column, and output sums the taps. The span forms handle runs
 * of frames without bus rows or old layouts. releaseSilentPairs reads the block's peaks, so it
 * belongs at the end.
 */
#include "engine/GridWalk.h"

#include "engine/GridStereo.h"

namespace shaper
{

namespace
{
    using Kind = GridRoute::Kind;

    constexpr int rows = GridWalk::rows;

    // The band rows of a column that a row-to-row send (or, in the first column, the input) feeds
    // on their bus.
    void markBandRowsFed (int column, int bands, const SendRoute* routes, int routeCount,
                          const std::array<bool, rows>& inputBusRows, std::array<bool, GridWalk::cells>& fed) noexcept
    {
        for (int row = 0; row < rows; ++row)
            fed[(size_t) GridWalk::cellIndex (column, row)] = false;
        if (bands < 2)
            return;
        for (int row = rows - bands; row < rows; ++row)
        {
            bool any = false;
            if (column == 0)
                any = inputBusRows[(size_t) row];
            else
                for (int i = 0; i < routeCount; ++i)
                    any = any || (routes[i].kind == (std::int8_t) Kind::bandRowSend && routes[i].targetRow == row);
            fed[(size_t) GridWalk::cellIndex (column, row)] = any;
        }
    }

    float routeGain (const SendRoute& route, const RouteGains& gains, int column) noexcept
    {
        const auto kind = (Kind) route.kind;
        // Column 1, source row 2, target 0 reads (1 x 3 + 2) x 3 + 0 = 15, the place that send has
        // in routing order. A bus send from the same cell reads 5.
        if (kind == Kind::rowSend || kind == Kind::bandRowSend)
            return gains.rowSendGains[(size_t) ((column * rows + route.sourceRow) * rows + route.targetIndex)];
        if (kind == Kind::bandFeed)
            return gains.busSendGains[(size_t) (column * rows + route.sourceRow)];
        return 1.0f;
    }

    void addRoute (const SendRoute& route, const RouteGains& gains, int column, const GridWalk::Frame& f, bool stereo,
                   GridWalk::Frame& into) noexcept
    {
        // The boundary turns the frame in place, so a copy keeps the source row intact for its
        // other routes.
        GridWalk::Frame value = f;
        if (stereo)
            route.boundary.apply (value[0], value[1]);
        const float gain = routeGain (route, gains, column);
        into[0] += gain * value[0];
        into[1] += gain * value[1];
    }

    /** addRoute on `count` frames side by side, the gain and the boundary taken once. A target's
        first route starts its sum from 0 as addRoute's target does, without a pass clearing the
        frames before. */
    template <bool first, bool turned>
    void addRouteSpan (const StereoBoundary& b, float gain, const GridWalk::Frame* from, GridWalk::Frame* to,
                       int count) noexcept
    {
        for (int k = 0; k < count; ++k)
        {
            float l = from[k][0], r = from[k][1];
            if constexpr (turned)
            {
                // The new left is held back because the right still needs the old one.
                const float turnedLeft = b.m0 * l + b.m1 * r;
                r = b.m2 * l + b.m3 * r;
                l = turnedLeft;
            }
            to[k][0] = (first ? 0.0f : to[k][0]) + gain * l;
            to[k][1] = (first ? 0.0f : to[k][1]) + gain * r;
        }
    }
} // namespace

void GridWalk::prepareBlock (const std::array<bool, cells>& cellCreated, const std::array<bool, cells>& neutralCells,
                             const int* columnLookahead, int blockSamples) noexcept
{
    inputPeak = { 0.0f, 0.0f };
    busBandPeak.fill (0.0f);
    oldBusBandPeak.fill (0.0f);
    splitter.busSplitCount = 0;
    routesRamping = RouteGains::anyRamping (sendRamps);

    std::array<GridRoute::ColumnTail, columns> tails{};
    for (int column = 0; column < columns; ++column)
    {
        auto& tail = tails[(size_t) column];
        tail.neutral = &neutralCells;
        // A column in transition has two layouts in play, so its live cells keep running even when
        // neutral and unfed.
        tail.keepLive = inTransition[(size_t) column];
        tail.tailSamples = columnLookahead[column];
        tail.blockSamples = blockSamples;
        tail.holdCounters = holdCounters;
    }
    GridPlan::build (plan, cellCreated, bandCounts.data(), sendRamps, &tails);

    for (int column = 0; column < columns; ++column)
    {
        const int bands = plan.bandCount[(size_t) column];
        // Routes are stored by the column they leave, so those arriving in column 2 are in list 1.
        const auto* routes = column > 0 ? plan.routes[(size_t) column - 1].data() : nullptr;
        const int count = column > 0 ? plan.routeCount[(size_t) column - 1] : 0;
        markBandRowsFed (column, bands, routes, count, plan.inputBandRow, busRowActive);
    }

    // The previous layouts, each with only its own column at the old count; the tails of the
    // block are held once, by the plan above.
    for (auto& tail : tails)
        tail.holdCounters = nullptr;
    for (int column = 0; column < columns; ++column)
    {
        auto& record = transition[(size_t) column];
        // Starting from a default record leaves a column outside a transition with no old routes
        // and clears what an earlier transition stored.
        record = ColumnTransition{};
        for (int row = 0; row < rows; ++row)
            oldBusRowActive[(size_t) cellIndex (column, row)] = false;
        if (!inTransition[(size_t) column])
            continue;

        // If column 1 goes from 3 bands to 2, this build has 3 there and the new counts elsewhere,
        // so the old layout is fed by the neighbours as they now are.
        auto oldCounts = bandCounts;
        oldCounts[(size_t) column] = std::clamp (oldBandCounts[(size_t) column], 1, 3);
        GridPlan old;
        GridPlan::build (old, cellCreated, oldCounts.data(), sendRamps, &tails);

        record.oldBandCount = oldCounts[(size_t) column];
        record.oldSplitSource = old.splitSource[(size_t) column];
        if (column > 0)
        {
            record.oldRouteCount = old.routeCount[(size_t) column - 1];
            for (int i = 0; i < record.oldRouteCount; ++i)
                record.oldRoutes[(size_t) i] = old.routes[(size_t) column - 1][(size_t) i];
        }
        record.oldInputRows = old.rowTakesInput;
        record.oldInputBusRows = old.inputBandRow;
        record.oldColumnPresent = old.columnPresent[0];
        markBandRowsFed (column, record.oldBandCount, record.oldRoutes.data(), record.oldRouteCount,
                         record.oldInputBusRows, oldBusRowActive);
    }

    // Bus pairs: a pair of a layout in use comes into use (from reset) when its row is fed; the
    // pairs of a layout no longer in use are released.
    for (int column = 0; column < columns; ++column)
    {
        const int bands = plan.bandCount[(size_t) column];
        // 0 equals neither layout, so a column at rest keeps just the pairs of its current band
        // count.
        const int oldBands = inTransition[(size_t) column] ? transition[(size_t) column].oldBandCount : 0;
        for (const int layout : { 2, 3 })
            for (int row = rows - layout; row < rows; ++row)
            {
                BusFilterPair* pair = splitter.pairOf (column, layout, row);
                if (pair == nullptr)
                    continue;
                // Pairs are looked up by layout as well as by row, so an old and a new split can
                // run side by side. Those of a layout in neither role are reset once and freed.
                if (layout != bands && layout != oldBands)
                {
                    if (pair->inUse)
                    {
                        pair->resetForUse();
                        pair->inUse = false;
                    }
                    continue;
                }
                const auto cell = (size_t) cellIndex (column, row);
                const bool fed = layout == bands ? busRowActive[cell] : oldBusRowActive[cell];
                // An unfed pair that is in use stays so, because its filters may still ring;
                // releaseSilentPairs frees it later.
                if (!fed)
                    continue;
                // The reset happens just when a pair comes into use; repeating it while fed would
                // cut the filter state every block.
                if (!pair->inUse)
                {
                    pair->resetForUse();
                    pair->inUse = true;
                }
                pair->counter = 0;
            }

        hasBus[(size_t) column] = oldHasBus[(size_t) column] = false;
        for (int row = 0; row < rows; ++row)
        {
            const auto cell = (size_t) cellIndex (column, row);
            const auto* pair = splitter.pairOf (column, bands, row);
            // These flags follow use, not feeding: a pair whose feed has stopped still adds its
            // ring-out to the band.
            busSplitRow[cell] = pair != nullptr && pair->inUse;
            hasBus[(size_t) column] = hasBus[(size_t) column] || busSplitRow[cell];
            const auto* oldPair = splitter.pairOf (column, oldBands, row);
            oldBusSplitRow[cell] = oldPair != nullptr && oldPair->inUse;
            oldHasBus[(size_t) column] = oldHasBus[(size_t) column] || oldBusSplitRow[cell];
        }
    }
}

void GridWalk::refreshTransitionMatrices (const GridStereo& view) noexcept
{
    for (int column = 0; column < columns; ++column)
    {
        if (!inTransition[(size_t) column])
            continue;
        auto& record = transition[(size_t) column];
        // Old routes into the bands arrive in the basis of the old split source, so they need that
        // stage rather than the current one.
        const int splitStage = view.cellStage (record.oldSplitSource[0], record.oldSplitSource[1]);
        for (int i = 0; i < record.oldRouteCount; ++i)
        {
            auto& route = record.oldRoutes[(size_t) i];
            const int a = column == 0 ? -1 : view.cellStage (column - 1, route.sourceRow);
            const auto kind = (Kind) route.kind;
            const int b = kind == Kind::bandFeed || kind == Kind::bandRowSend
                              ? splitStage
                              : view.cellStage (column, route.targetRow);
            view.stageBoundary (a, b, route.boundary);
        }
        // Set for all rows first, since the loop below reaches band rows only: with two old bands,
        // row 0 stays at identity.
        for (auto& boundary : record.oldBandRowBoundary)
            boundary.setIdentity();
        const int oldBands = record.oldBandCount;
        if (oldBands >= 2)
            for (int row = rows - oldBands; row < rows; ++row)
                view.stageBoundary (splitStage, view.cellStage (column, row), record.oldBandRowBoundary[(size_t) row]);
    }
}

void GridWalk::advanceRouteGains() noexcept
{
    // Feeding, sending and output all read their gains from here. The span forms read each gain
    // once for a whole run, so a run must not cross a gain change.
    gains.advance (sendRamps);
}

void GridWalk::updateBusCutoffs() noexcept
{
    for (int column = 0; column < columns; ++column)
    {
        const auto* crossovers = columnState[(size_t) column].crossoverHz;
        if (crossovers == nullptr)
            continue;
        const float first = (*crossovers)[0], second = (*crossovers)[1];
        const int oldBands = inTransition[(size_t) column] ? transition[(size_t) column].oldBandCount : 0;
        // Both splits follow the crossovers, as the old one still runs during a transition. An old
        // count of 0 is skipped.
        for (const int layout : { plan.bandCount[(size_t) column], oldBands })
        {
            if (layout < 2)
                continue;
            for (int row = rows - layout; row < rows; ++row)
            {
                BusFilterPair* pair = splitter.pairOf (column, layout, row);
                if (pair == nullptr || !pair->inUse)
                    continue;
                // Comparing with the stored value avoids setting the filter again for an unchanged
                // frequency. A value of 0, below 0 or NaN is refused and the pair keeps its last
                // cut-off.
                if (first != pair->cutoff1 && first > 0.0f)
                {
                    pair->cutoff1 = first;
                    pair->sectionA.setCutoffFrequency (first);
                }
                if (layout == 3 && second != pair->cutoff2 && second > 0.0f)
                {
                    pair->cutoff2 = second;
                    pair->sectionB.setCutoffFrequency (second);
                }
            }
        }
    }
}

void GridWalk::releaseSilentPairs (int blockSamples, double rate) noexcept
{
    for (int column = 0; column < columns; ++column)
    {
        const int bands = plan.bandCount[(size_t) column];
        const int oldBands = inTransition[(size_t) column] ? transition[(size_t) column].oldBandCount : 0;
        for (const int layout : { bands, oldBands })
        {
            if (layout < 2)
                continue;
            const bool current = layout == bands;
            for (int row = rows - layout; row < rows; ++row)
            {
                BusFilterPair* pair = splitter.pairOf (column, layout, row);
                const auto cell = (size_t) cellIndex (column, row);
                if (pair == nullptr || !pair->inUse || (current ? busRowActive[cell] : oldBusRowActive[cell]))
                    continue;
                const float peak = current ? busBandPeak[cell] : oldBusBandPeak[cell];
                // One block at or above the threshold starts the count again, so the silence has
                // to be unbroken.
                pair->counter = peak < silentBandLevel ? pair->counter + blockSamples : 0;
                // Two periods of the cut-off in silence: the pair has rung out.
                const int rungOut = (int) std::ceil (2.0 * rate / std::max (1.0, (double) pair->cutoff1));
                if (pair->counter >= rungOut)
                {
                    pair->resetForUse();
                    pair->inUse = false;
                }
            }
        }
    }
}

// Runs the column's crossover once per frame for both layouts, since its filters keep state and a
// second pass would disturb it. Outputs 0 and 1 are low and high for two bands; 2, 3 and 4 are
// low, middle and top for three.
void GridWalk::splitColumn (int column, int bands, int otherBands, const Frame* source, SplitOutputs& out) noexcept
{
    const auto& sections = columnState[(size_t) column].sections;
    if (sections.splitLow == nullptr)
        return;
    // The first column's bus input sits on row 1. Elsewhere the band feeds arrive at the first
    // band row, row 1 for two bands and row 0 for three; when `bands` is no split, `otherBands`
    // decides.
    const int inputRow = column == 0 ? 1 : rows - (bands >= 2 ? bands : otherBands);
    const bool three = bands == 3 || otherBands == 3;
    const int channels = stereo ? 2 : 1;
    for (int channel = 0; channel < channels; ++channel)
    {
        const auto ch = (size_t) channel;
        float low = 0.0f, high = 0.0f;
        sections.splitLow->processSample (channel, source[inputRow][ch], low, high);
        out.values[0][ch] = low;
        out.values[1][ch] = high;
        if (three)
        {
            // Low skips the second split that middle and top go through; the allpass in its place
            // keeps its phase in step with theirs.
            out.values[2][ch] = sections.allpassLow->processSample (channel, low);
            float middle = 0.0f, top = 0.0f;
            sections.splitHigh->processSample (channel, high, middle, top);
            out.values[3][ch] = middle;
            out.values[4][ch] = top;
        }
    }
}

void GridWalk::distributeBands (int column, int bands, const Frame* sourceRows, const SplitOutputs& split,
                                const StereoBoundary* bandRowBoundary, bool busFlag,
                                const std::array<bool, cells>& busSplit, const Frame* busFrames,
                                std::array<float, cells>& peaks, Frame* outRows) noexcept
{
    // All rows are copied first, which is the entire job for an unsplit column and carries row 0
    // through a two-band one.
    for (int row = 0; row < rows; ++row)
        outRows[row] = sourceRows[row];
    if (bands < 2)
        return;

    if (bands == 3)
    {
        outRows[0] = split.values[4];
        outRows[1] = split.values[3];
        outRows[2] = split.values[2];
    }
    else
    {
        outRows[1] = split.values[1];
        outRows[2] = split.values[0];
        // Row 0 bypasses the two-band split, so it goes through an allpass, where there is one, to
        // stay in phase with the bands below.
        if (auto* top = columnState[(size_t) column].sections.allpassTop)
        {
            outRows[0][0] = top->processSample (0, sourceRows[0][0]);
            if (stereo)
                outRows[0][1] = top->processSample (1, sourceRows[0][1]);
        }
    }

    // Bus bands are added before the boundary because they arrive in the same basis as the split
    // signal, and one turn then serves both.
    if (busFlag)
        splitter.addBusBands (column, bands, busSplit, busFrames, outRows, peaks, stereo);

    // The boundaries are indexed by row alone, so the pointer has to start at the column's row 0.
    if (stereo)
        for (int row = rows - bands; row < rows; ++row)
            bandRowBoundary[row].apply (outRows[row][0], outRows[row][1]);
}

void GridWalk::feedInput (float left, float right, Frame* rowsNow, Frame* bus) const noexcept
{
    const bool present = plan.columnPresent[0];
    for (int row = 0; row < rows; ++row)
    {
        // Rows without input are left untouched, so the caller has to clear them beforehand;
        // feedInputSpan clears them itself.
        if (!plan.rowTakesInput[(size_t) row])
            continue;
        float g = 1.0f;
        // An empty first column passes the input at unity. In a present one, row 1 takes its own
        // gain when unsplit but the bus gain when split, because it is then the splitter's entry.
        if (present)
            g = row != 1 ? gains.inRowGains[(size_t) row]
                         : (plan.bandCount[0] < 2 ? gains.inRowGains[1] : gains.inBusGain);
        rowsNow[row] = { g * left, g * right };
    }
    // The band rows' own input sends go to the bus. A row number doubles as the cell index here,
    // as column 0 starts at 0.
    if (hasBus[0])
        for (int row = 0; row < rows; ++row)
            if (busRowActive[(size_t) row])
                bus[row] = { gains.inRowGains[(size_t) row] * left, gains.inRowGains[(size_t) row] * right };
}

void GridWalk::feedInputSpan (const float* left, const float* right, int count, Frame* rowsNow) const noexcept
{
    // Each row owns chunkFrames places, so frame k of row 2 sits at 2 x chunkFrames + k; a longer
    // count would run into the next row.
    count = std::clamp (count, 0, chunkFrames);
    const bool present = plan.columnPresent[0];
    for (int row = 0; row < rows; ++row)
    {
        Frame* to = rowsNow + row * chunkFrames;
        if (!plan.rowTakesInput[(size_t) row])
        {
            for (int k = 0; k < count; ++k)
                to[k] = { 0.0f, 0.0f };
            continue;
        }
        float g = 1.0f;
        if (present)
            g = row != 1 ? gains.inRowGains[(size_t) row]
                         : (plan.bandCount[0] < 2 ? gains.inRowGains[1] : gains.inBusGain);
        if (right != nullptr)
            for (int k = 0; k < count; ++k)
                to[k] = { g * left[k], g * right[k] };
        else
            for (int k = 0; k < count; ++k)
                to[k] = { g * left[k], g * 0.0f };
    }
}

void GridWalk::feedOldInput (float left, float right, Frame* oldRows, Frame* oldBus) const noexcept
{
    const auto& record = transition[0];
    for (int row = 0; row < rows; ++row)
    {
        if (!record.oldInputRows[(size_t) row])
            continue;
        // As in the new layout, the input crosses an empty first column at unity.
        float g = 1.0f;
        if (record.oldColumnPresent)
            g = row != 1 ? gains.inRowGains[(size_t) row]
                         : (record.oldBandCount < 2 ? gains.inRowGains[1] : gains.inBusGain);
        oldRows[row] = { g * left, g * right };
    }
    if (oldHasBus[0])
        for (int row = 0; row < rows; ++row)
            if (oldBusRowActive[(size_t) row])
                oldBus[row] = { gains.inRowGains[(size_t) row] * left, gains.inRowGains[(size_t) row] * right };
}

void GridWalk::sendOn (int column, Frame* rowsNow, Frame* bus, Frame* oldRows, Frame* oldBus) const noexcept
{
    const int target = column + 1;
    // Several routes can read one source row, so the sums build up in separate arrays and replace
    // the rows at the end.
    Frame next[rows]{}, nextBus[rows]{};
    const bool targetBus = hasBus[(size_t) target];
    for (int i = 0; i < plan.routeCount[(size_t) column]; ++i)
    {
        const auto& route = plan.routes[(size_t) column][(size_t) i];
        const auto& f = rowsNow[route.sourceRow];
        // Row sends into bands bypass the splitter's entry and go to the bus of their row; with no
        // active bus row they are dropped.
        if ((Kind) route.kind == Kind::bandRowSend)
        {
            if (targetBus && busRowActive[(size_t) cellIndex (target, route.targetRow)])
                addRoute (route, gains, column, f, stereo, nextBus[route.targetRow]);
        }
        else
            addRoute (route, gains, column, f, stereo, next[route.targetRow]);
    }

    // The old layout is fed from the same source rows, so this must come before they are
    // overwritten below. It adds to `oldRows` and `oldBus`, which the caller has to clear first.
    if (oldRows != nullptr)
    {
        const auto& record = transition[(size_t) target];
        for (int i = 0; i < record.oldRouteCount; ++i)
        {
            const auto& route = record.oldRoutes[(size_t) i];
            const auto& f = rowsNow[route.sourceRow];
            if ((Kind) route.kind == Kind::bandRowSend)
            {
                if (oldBusRowActive[(size_t) cellIndex (target, route.targetRow)])
                    addRoute (route, gains, column, f, stereo, oldBus[route.targetRow]);
            }
            else
                addRoute (route, gains, column, f, stereo, oldRows[route.targetRow]);
        }
    }

    for (int row = 0; row < rows; ++row)
    {
        rowsNow[row] = next[row];
        bus[row] = nextBus[row];
    }
}

// The two arrays must not overlap, as target rows are written while later routes still read the
// sources.
void GridWalk::sendOnSpan (int column, const Frame* rowsNow, Frame* nextRows, int count) const noexcept
{
    count = std::clamp (count, 0, chunkFrames);
    // Only the frames of the run are written, and each target's first route writes them rather
    // than adding to cleared ones: clearing the whole array cost as much as the routes themselves.
    std::array<bool, rows> reached{};
    for (int i = 0; i < plan.routeCount[(size_t) column]; ++i)
    {
        const auto& route = plan.routes[(size_t) column][(size_t) i];
        // A band row's bus feed goes nowhere without bus rows.
        if ((Kind) route.kind == Kind::bandRowSend)
            continue;
        const float gain = routeGain (route, gains, column);
        const Frame* from = rowsNow + route.sourceRow * chunkFrames;
        Frame* to = nextRows + route.targetRow * chunkFrames;
        const bool first = !reached[(size_t) route.targetRow];
        reached[(size_t) route.targetRow] = true;
        if (stereo && !route.boundary.identity)
        {
            if (first)
                addRouteSpan<true, true> (route.boundary, gain, from, to, count);
            else
                addRouteSpan<false, true> (route.boundary, gain, from, to, count);
        }
        else if (first)
            addRouteSpan<true, false> (route.boundary, gain, from, to, count);
        else
            addRouteSpan<false, false> (route.boundary, gain, from, to, count);
    }
    // Rows no route reached would otherwise pass on the frames of an earlier run.
    for (int row = 0; row < rows; ++row)
        if (!reached[(size_t) row])
            for (int k = 0; k < count; ++k)
                nextRows[row * chunkFrames + k] = { 0.0f, 0.0f };
}

void GridWalk::output (const Frame* rowsNow, float& left, float& right) const noexcept
{
    float l = 0.0f, r = 0.0f;
    for (int tap = 0; tap < plan.tapCount; ++tap)
    {
        const int row = plan.tapRow[(size_t) tap];
        Frame f = rowsNow[row];
        if (stereo)
            plan.tapBoundary[(size_t) tap].apply (f[0], f[1]);
        const float gain = gains.outRowGains[(size_t) row];
        l += gain * f[0];
        r += gain * f[1];
    }
    left = l;
    // Mono work leaves the right channel out, so it is set to 0 rather than to a leftover sum.
    right = stereo ? r : 0.0f;
}

void GridWalk::outputSpan (const Frame* rowsNow, int count, float* left, float* right) const noexcept
{
    count = std::clamp (count, 0, chunkFrames);
    // Sums are kept locally so that `left` and `right` are written just once, after all taps are
    // read; a null `right` is allowed.
    float l[chunkFrames], r[chunkFrames];
    for (int k = 0; k < count; ++k)
        l[k] = r[k] = 0.0f;
    for (int tap = 0; tap < plan.tapCount; ++tap)
    {
        const int row = plan.tapRow[(size_t) tap];
        const auto& boundary = plan.tapBoundary[(size_t) tap];
        const float gain = gains.outRowGains[(size_t) row];
        const Frame* from = rowsNow + row * chunkFrames;
        if (stereo && !boundary.identity)
            for (int k = 0; k < count; ++k)
            {
                Frame f = from[k];
                boundary.apply (f[0], f[1]);
                l[k] += gain * f[0];
                r[k] += gain * f[1];
            }
        else
            for (int k = 0; k < count; ++k)
            {
                l[k] += gain * from[k][0];
                r[k] += gain * from[k][1];
            }
    }
    for (int k = 0; k < count; ++k)
        left[k] = l[k];
    if (right != nullptr)
        for (int k = 0; k < count; ++k)
            right[k] = stereo ? r[k] : 0.0f;
}

} // namespace shaper
