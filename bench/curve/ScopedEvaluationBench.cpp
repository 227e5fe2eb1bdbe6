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

constexpr int tablePoints = CurveModel::baseTableSize;

// 32 nodes, every interior node rounded, tilted and skewed, every segment folded (whole or fading
// in) through split-shape windows; argument 1 adds squeeze on every interior node. Both force the
// scope's full path; argument 2 is the same curve with whole folds over full windows and no
// squeeze, which takes the fast path with the cached fold corners.
void buildCurve (CurveModel& curve, int variant)
{
    std::vector<CurveNode> nodes;
    const int n = CurveModel::maxNodes;
    for (int k = 0; k < n; ++k)
    {
        CurveNode node;
        node.x = -1.0f + 2.0f * static_cast<float> (k) / static_cast<float> (n - 1);
        node.y = 0.8f * std::sin (static_cast<float> (k) * 0.7f);
        node.smooth = 0.6f;
        node.tilt = 0.35f;
        node.skew = 0.6f;
        node.squeeze = variant == 1 ? 0.7f : 0.5f;
        node.hardness = 0.3f;
        node.foldShape = 1.5f;
        node.foldSpan = 0.75f;
        if (variant == 2)
            node.foldCount = 3.0f;
        else
        {
            node.bendEL = 0.3f;
            node.foldCount = k % 3 == 0 ? 0.6f : 3.5f;
            node.foldHeight = k % 2 == 0 ? -0.8f : 0.9f;
            node.foldTaper = 0.2f;
            if (k % 2 == 0)
                node.shapeW1 = 0.5f;
            else
                node.shapeW0 = 0.5f;
        }
        nodes.push_back (node);
    }
    curve.setNodes (std::move (nodes));
}

// One bake's node evaluation of all 4102 table points inside a bake scope (scope entry included).
void scopedNodeTable (benchmark::State& state)
{
    CurveModel curve;
    buildCurve (curve, static_cast<int> (state.range (0)));
    auto scratch = std::make_unique<BakeScratch>();
    std::vector<float> table ((size_t) tablePoints);
    for (auto _ : state)
    {
        BakeScope scope (curve, scratch.get());
        fillTableEvaluated (table.data(), 0, [&curve] (float x) { return evaluateNodesScoped (curve, x, true); });
        benchmark::DoNotOptimize (table.data());
    }
    state.SetItemsProcessed (state.iterations() * tablePoints);
}
BENCHMARK (scopedNodeTable)->Arg (0)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);

// The same table without a scope, for comparison.
void unscopedNodeTable (benchmark::State& state)
{
    CurveModel curve;
    buildCurve (curve, static_cast<int> (state.range (0)));
    std::vector<float> table ((size_t) tablePoints);
    for (auto _ : state)
    {
        fillTableEvaluated (table.data(), 0, [&curve] (float x) { return evaluateNodes (curve, x); });
        benchmark::DoNotOptimize (table.data());
    }
    state.SetItemsProcessed (state.iterations() * tablePoints);
}
BENCHMARK (unscopedNodeTable)->Arg (0)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);

// Lowering the catalogue chain, as every bake scope does when it opens.
void lowerCatalogueChain (benchmark::State& state)
{
    CurveModel curve;
    EvalOps ops;
    for (auto _ : state)
    {
        buildEvalOps (curve, ops, nullptr);
        benchmark::DoNotOptimize (ops.opCount);
    }
    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (lowerCatalogueChain)->Unit (benchmark::kMicrosecond);

} // namespace
