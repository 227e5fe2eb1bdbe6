/*
 * Times how the grid's sends are resolved into a route, first on a densely connected grid and then
 * on a sparse one. Both benchmarks build their inputs once, keep them constant and resolve into
 * the same route and routed objects on every pass. Gains come in two forms, percent values and
 * ramps holding the same amounts as fractions, and the resolve call chosen decides which is read.
 * The time is set against one 512-sample block at 48 kHz, although no audio is processed.
 */
#include "RealtimeFactor.h"
#include "engine/GridQueries.h"
#include "engine/GridRoute.h"

#include <array>

namespace
{
constexpr int blockSize = 512;
constexpr double sampleRate = 48000.0;

using Cells = std::array<bool, shaper::GridRoute::cells>;

// A busy grid: every cell present, column 3 split in three, every send half open. One resolution
// stands for one block of audio, as the kernels resolve once per block.
struct BusyGrid
{
    Cells exists{};
    std::array<int, 4> bands{ 1, 1, 3, 1 };
    std::array<float, shaper::GridRoute::sendCount> values{};
    std::array<shaper::LinearRamp, shaper::GridRoute::sendCount> ramps{};

    BusyGrid()
    {
        exists.fill (true);
        values.fill (50.0f);
        // A value of 50 becomes a ramp at 0.5, so the parameter and smoothed forms work on equal
        // gains.
        for (size_t i = 0; i < ramps.size(); ++i)
            ramps[i].snap (values[i] * 0.01f);
    }
};

// 0 parameter gains, 1 parameter gains with column 3 forced, 2 smoothed gains.
void gridResolve (benchmark::State& state)
{
    const int form = (int) state.range (0);
    const BusyGrid grid;
    shaper::GridRoute route;
    Cells routed{};
    const shaper::bench::RealtimeFactor realtime (blockSize, sampleRate);
    for (auto _ : state)
    {
        // The last argument is a zero-based column: 2 forces the column that BusyGrid splits in
        // three, and -1 forces none.
        if (form == 2)
            shaper::GridRoute::resolveSmoothed (route, routed, grid.exists, grid.bands.data(), grid.ramps.data());
        else
            shaper::GridRoute::resolve (route, routed, grid.exists, grid.bands.data(), grid.values.data(),
                                        form == 1 ? 2 : -1);
        benchmark::DoNotOptimize (route);
        benchmark::DoNotOptimize (routed);
    }
    realtime.report (state);
}

// The routing half of the simple-grid test on the default grid (which passes every condition).
void simpleGridRouting (benchmark::State& state)
{
    std::array<float, shaper::GridRoute::sendCount> values{};
    // Each column owns nine sends here, and the step of 4 opens a diagonal: 0, 4, 8 for column 0,
    // then 9, 13, 17 and 18, 22, 26.
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            values[(size_t) (9 * column + 4 * row)] = 100.0f;
    values[shaper::GridRoute::firstInputSend + 1] = 100.0f;
    for (int row = 0; row < 3; ++row)
        values[(size_t) (shaper::GridRoute::firstOutputSend + row)] = 100.0f;
    std::array<shaper::LinearRamp, shaper::GridRoute::sendCount> ramps{};
    for (size_t i = 0; i < ramps.size(); ++i)
        ramps[i].snap (values[i] * 0.01f);
    Cells exists{};
    exists[4] = true;
    const std::array<int, 4> bands{ 1, 1, 1, 1 };

    shaper::GridRoute route;
    Cells routed{};
    const shaper::bench::RealtimeFactor realtime (blockSize, sampleRate);
    for (auto _ : state)
    {
        int splitColumn = -1, splitBands = 1;
        bool simple = shaper::GridQueries::findSplitColumn (bands.data(), splitColumn, splitBands);
        shaper::GridRoute::resolveSmoothed (route, routed, exists, bands.data(), ramps.data());
        // The route is resolved whatever findSplitColumn returned, but && skips isSimpleRoute
        // after a false, so the full cost is timed only while the bands pass the first test.
        simple = simple && shaper::GridQueries::isSimpleRoute (route, ramps.data(), splitColumn, splitBands);
        benchmark::DoNotOptimize (simple);
    }
    realtime.report (state);
}
} // namespace

BENCHMARK (gridResolve)->ArgName ("form")->DenseRange (0, 2);
BENCHMARK (simpleGridRouting);
