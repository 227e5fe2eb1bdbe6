/*
 * Runs the grid's per-block calls eight times under an allocation guard and expects a count of
 * zero. The arrays, the cache and the meter figures are set up before the guard starts, while the
 * route and the accumulators are made anew in each pass. Each pass resolves the route first, since
 * the tail update and the queries after it read that route.
 */
#include "engine/DynamicsCoefficientCache.h"
#include "engine/GridQueries.h"
#include "engine/GridRoute.h"
#include "engine/KernelSelection.h"
#include "engine/MeterAccumulators.h"
#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

namespace shaper
{
namespace
{
    // Everything the kernels run per block on the audio thread, on a busy grid: resolutions in all
    // forms, the simple-grid routing test, the tail update, the variant choice, the coefficient
    // cache and a metered block's accumulators and write-back.
    TEST (GridAudioPaths, AllocateNothing)
    {
        std::array<bool, GridRoute::cells> exists;
        exists.fill (true);
        std::array<float, GridRoute::sendCount> values;
        values.fill (50.0f);
        std::array<LinearRamp, GridRoute::sendCount> ramps{};
        for (auto& ramp : ramps)
            ramp.snap (0.5f);
        // Columns 1 and 3, counted from zero, are split, into three and two bands.
        const std::array<int, 4> bands{ 1, 3, 1, 2 };
        std::array<bool, GridRoute::cells> neutral{};
        // Kept outside the loop so that the tail counters carry over from block to block.
        std::array<int, GridRoute::cells> counters{};
        MeterFigures figures;
        DynamicsCoefficientCache cache;

        // Starts after the setup, so only the loop is measured. The expectations inside the loop
        // run under it too and must not allocate when they pass.
        test::ScopedAllocationGuard guard;
        for (int block = 0; block < 8; ++block)
        {
            // The three resolutions write to the same route and routed arrays, so the calls
            // further down see the result of the smoothed one.
            GridRoute route;
            std::array<bool, GridRoute::cells> routed{};
            GridRoute::resolve (route, routed, exists, bands.data(), values.data(), block % 4);
            GridRoute::resolve (route, routed, exists, bands.data(), values.data());
            GridRoute::resolveSmoothed (route, routed, exists, bands.data(), ramps.data());
            GridRoute::ColumnTail tail{ &neutral, false, { false, true, false }, 64, 32, &counters };
            for (int column = 0; column < 4; ++column)
                GridRoute::updateColumnLiveWithTail (route, routed, column, tail);

            int splitColumn = -1, splitBands = 1;
            // When findSplitColumn returns false, the && skips isSimpleRoute and the grid counts
            // as not simple.
            const bool simple = GridQueries::findSplitColumn (bands.data(), splitColumn, splitBands) &&
                                GridQueries::isSimpleRoute (route, ramps.data(), splitColumn, splitBands);
            EXPECT_EQ (KernelSelection::choose (false, !simple, splitColumn, true, -1, 0), KernelVariant::general);
            EXPECT_GE (GridQueries::activeRowOfColumn (exists, bands.data(), values.data(), 1), 0);

            double release = 0.0, attack = 0.0;
            // The release time goes from 10 to 17 ms, so each pass misses the cache and takes the
            // computing path.
            cache.coefficients (10.0f + (float) block, 1.0f, 96000.0, release, attack);

            // The accumulators live for one block: they are reset before anything is noted and
            // written back last, into figures that outlive the loop.
            MeterAccumulators meters;
            meters.reset();
            meters.noteStage (c2r2, 0.5f, 2.0f);
            meters.noteDynamicGain (c2r2, 0, 0.5f);
            meters.writeBack (figures, true);
        }
        EXPECT_EQ (guard.count(), 0u);
    }
} // namespace
} // namespace shaper
