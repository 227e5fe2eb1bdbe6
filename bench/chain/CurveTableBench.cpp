/*
 * Compares the plain table lookup with the edge-aware one in four modes. Both benchmarks build a
 * tanh table and a fixed set of 4096 inputs before timing, then sum the lookups so the results
 * count as used. The edge-aware run adds a recorded jump to the table and moves half of the inputs
 * close to it.
 */
#include "chain/CurveTable.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace
{
using shaper::CurveTable;

constexpr int inputCount = 4096;

// Inputs over the whole range, one in eight quiet enough for the fine section.
std::vector<float> makeInputs()
{
    // The fixed seed gives every run the same inputs, so timings stay comparable.
    std::mt19937 random (1);
    std::uniform_real_distribution<float> loud (-1.0f, 1.0f);
    std::uniform_real_distribution<float> quiet (-0.007f, 0.007f);
    std::vector<float> inputs ((size_t) inputCount);
    for (size_t i = 0; i < inputs.size(); ++i)
        inputs[i] = (i % 8 == 0) ? quiet (random) : loud (random);
    return inputs;
}

std::unique_ptr<CurveTable> makeTable (bool withEdges)
{
    auto table = std::make_unique<CurveTable>();
    CurveTable::makeBlank (*table);
    for (int i = 0; i < CurveTable::totalPointCount; ++i)
    {
        const float x = CurveTable::pointInput (i);
        table->point (i) = std::tanh (2.5f * x) + (withEdges && x >= 0.3f ? 0.2f : 0.0f);
    }
    table->setFlagWord (CurveTable::flagFineValid);
    table->identity = false;

    if (withEdges)
    {
        // One recorded jump at x = 0.3 (between coarse points 1331 and 1332) in a few cells.
        CurveTable::Edge edge{};
        // Points sit 1/1024 apart from -1, so (0.3 + 1) * 1024 = 1331.2 falls between these two.
        edge.first = 1331;
        edge.last = 1332;
        edge.x = 0.3f;
        // Each side is continued past the jump: the left branch takes points 1332 and 1333 with
        // the 0.2 step removed, the right branch takes 1331 and 1330 with it added.
        edge.left1 = table->coarse[1332] - 0.2f;
        edge.left2 = table->coarse[1333] - 0.2f;
        edge.right1 = table->coarse[1331] + 0.2f;
        edge.right2 = table->coarse[1330] + 0.2f;
        table->coarseEdges[0] = edge;
        // One mask bit covers eight cells. Cells 1330 to 1332 all give 166 when divided by 8,
        // which is word 5, bit 6.
        for (int cell = edge.first - 1; cell <= edge.last; ++cell)
            table->coarseEdgeMask[(cell / 8) / 32] |= 1u << ((cell / 8) % 32);
        table->setFlagWord (CurveTable::flagFineValid | (1u << 16));
    }
    return table;
}

void reportPerLookup (benchmark::State& state)
{
    state.SetItemsProcessed (state.iterations() * inputCount);
    state.counters["s_per_lookup"] = benchmark::Counter (
        (double) inputCount, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void plainLookup (benchmark::State& state)
{
    const int mode = (int) state.range (0);
    const auto table = makeTable (false);
    const auto inputs = makeInputs();

    for (auto _ : state)
    {
        float sum = 0.0f;
        for (const float x : inputs)
            sum += CurveTable::lookup (*table, x, mode);
        benchmark::DoNotOptimize (sum);
    }
    reportPerLookup (state);
}

// The inputs moved to the jump are the even ones, which include every quiet one (each eighth), so
// none are left aimed at the fine section.
void edgeAwareLookup (benchmark::State& state)
{
    const int mode = (int) state.range (0);
    const auto table = makeTable (true);
    auto inputs = makeInputs();
    // Half of the inputs near the jump, where the record search runs.
    for (size_t i = 0; i < inputs.size(); i += 2)
        inputs[i] = 0.3f + (inputs[i] * 0.002f);

    for (auto _ : state)
    {
        float sum = 0.0f;
        for (const float x : inputs)
            sum += CurveTable::lookupEdgeAware (*table, x, mode);
        benchmark::DoNotOptimize (sum);
    }
    reportPerLookup (state);
}
} // namespace

BENCHMARK (plainLookup)->ArgName ("mode")->DenseRange (0, 3);
BENCHMARK (edgeAwareLookup)->ArgName ("mode")->DenseRange (0, 3);
