/*
 * Compares two ways of filling one curve table by evaluating the nodes at each point: inside a
 * bake scope opened anew for every table, and with no scope at all. Both runs take the same folded
 * curve variants and count table points as items, so their rates can be set side by side. A third
 * run times chain lowering alone, on a curve left as constructed.
 */
#include "FoldedBenchCurve.h"

#include "curve/BakeScope.h"
#include "curve/BakeScratch.h"
#include "curve/ChainLowering.h"
#include "curve/CurveModel.h"
#include "curve/NodeCurveEvaluation.h"
#include "curve/ScopedEvaluation.h"
#include "curve/TableFill.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
using namespace shaper::model;
using shaper::bench::buildFoldedBenchCurve;
using shaper::bench::plainFoldedVariant;
using shaper::bench::squeezedFoldedVariant;
using shaper::bench::wholeFoldVariant;

// The fill below gets a bare pointer and no length, so the vectors must be sized from this
// constant.
constexpr int tablePoints = CurveModel::baseTableSize;

// One bake's node evaluation of all 4102 table points inside a bake scope (scope entry included).
void scopedNodeTable (benchmark::State& state)
{
    CurveModel curve;
    buildFoldedBenchCurve (curve, static_cast<int> (state.range (0)));
    // Allocated once before the loop and lent to each scope, which keeps this allocation out of
    // the timing.
    auto scratch = std::make_unique<BakeScratch>();
    std::vector<float> table ((size_t) tablePoints);
    for (auto _ : state)
    {
        // Lives for one iteration, so closing the scope is timed as well.
        BakeScope scope (curve, scratch.get());
        fillTableEvaluated (table.data(), 0, [&curve] (float x) { return evaluateNodesScoped (curve, x, true); });
        benchmark::DoNotOptimize (table.data());
    }
    state.SetItemsProcessed (state.iterations() * tablePoints);
}
BENCHMARK (scopedNodeTable)
    ->Arg (plainFoldedVariant)
    ->Arg (squeezedFoldedVariant)
    ->Arg (wholeFoldVariant)
    ->Unit (benchmark::kMicrosecond);

// The same table without a scope, for comparison.
void unscopedNodeTable (benchmark::State& state)
{
    CurveModel curve;
    buildFoldedBenchCurve (curve, static_cast<int> (state.range (0)));
    std::vector<float> table ((size_t) tablePoints);
    for (auto _ : state)
    {
        fillTableEvaluated (table.data(), 0, [&curve] (float x) { return evaluateNodes (curve, x); });
        benchmark::DoNotOptimize (table.data());
    }
    state.SetItemsProcessed (state.iterations() * tablePoints);
}
BENCHMARK (unscopedNodeTable)
    ->Arg (plainFoldedVariant)
    ->Arg (squeezedFoldedVariant)
    ->Arg (wholeFoldVariant)
    ->Unit (benchmark::kMicrosecond);

// Lowering the catalogue chain, as every bake scope does when it opens.
void lowerCatalogueChain (benchmark::State& state)
{
    CurveModel curve;
    // Reused by every iteration, so its construction is not timed.
    EvalOps ops;
    for (auto _ : state)
    {
        buildEvalOps (curve, ops, nullptr);
        benchmark::DoNotOptimize (ops.opCount);
    }
    // One item is a whole lowering here, not a table point.
    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (lowerCatalogueChain)->Unit (benchmark::kMicrosecond);

} // namespace
