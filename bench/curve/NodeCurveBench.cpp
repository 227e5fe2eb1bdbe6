#include "FoldedBenchCurve.h"

#include "curve/CurveModel.h"
#include "curve/NodeCurveEvaluation.h"
#include "curve/SegmentValue.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
using namespace shaper::model;
using shaper::bench::buildFoldedBenchCurve;
using shaper::bench::squeezedFoldedVariant;

constexpr int tablePoints = 4102; // one bake evaluates this many points

void evaluateNodesPerPoint (benchmark::State& state)
{
    CurveModel curve;
    buildFoldedBenchCurve (curve, squeezedFoldedVariant);
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int i = 0; i < tablePoints; ++i)
            sum += evaluateNodes (curve, -1.0f + 2.0f * static_cast<float> (i) / (tablePoints - 1));
        benchmark::DoNotOptimize (sum);
    }
    state.SetItemsProcessed (state.iterations() * tablePoints);
}
BENCHMARK (evaluateNodesPerPoint)->Unit (benchmark::kMicrosecond);

// The overshoot fit on a miss: every iteration changes the right node's height by one float step,
// which changes the fit key. Argument 0: a partial window (warp-map sampling); 1: a full window
// with a negative fold height (grid of plain values).
void overshootFitMiss (benchmark::State& state)
{
    CurveModel curve;
    std::vector<CurveNode> nodes (2);
    nodes[0].x = -1.0f;
    nodes[0].y = -0.9f;
    nodes[0].smooth = 0.0f;
    nodes[0].foldCount = 2.0f;
    nodes[0].foldHeight = -1.0f;
    if (state.range (0) == 0)
    {
        nodes[0].shapeW0 = 0.2f;
        nodes[0].shapeW1 = 0.8f;
    }
    nodes[1].x = 1.0f;
    nodes[1].y = 0.9f;
    curve.setNodes (std::move (nodes));
    const SegmentRecipe recipe = effectiveRecipe (curve, 0);
    const shaper::model::FoldBankView bank{ curve.foldBank.data(), static_cast<int> (curve.foldBank.size()) };
    float y1 = 0.9f;
    for (auto _ : state)
    {
        y1 = std::nextafter (y1, y1 > 0.5f ? 0.0f : 1.0f);
        benchmark::DoNotOptimize (segmentFit (curve, recipe, 0, -0.9f, y1, bank, 0, nullptr));
    }
    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (overshootFitMiss)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);

// The same fit on a hit: the key matches and one table probe answers.
void overshootFitHit (benchmark::State& state)
{
    CurveModel curve;
    std::vector<CurveNode> nodes (2);
    nodes[0].x = -1.0f;
    nodes[0].y = -0.9f;
    nodes[0].foldCount = 2.0f;
    nodes[0].foldHeight = -1.0f;
    nodes[0].shapeW0 = 0.2f;
    nodes[0].shapeW1 = 0.8f;
    nodes[1].x = 1.0f;
    nodes[1].y = 0.9f;
    curve.setNodes (std::move (nodes));
    const SegmentRecipe recipe = effectiveRecipe (curve, 0);
    const shaper::model::FoldBankView bank{ curve.foldBank.data(), static_cast<int> (curve.foldBank.size()) };
    for (auto _ : state)
        benchmark::DoNotOptimize (segmentFit (curve, recipe, 0, -0.9f, 0.9f, bank, 0, nullptr));
    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (overshootFitHit)->Unit (benchmark::kNanosecond);

} // namespace
