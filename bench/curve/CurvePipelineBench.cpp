/*
 * Measures the stages between an edited curve and a finished lookup table: a full bake, one slice
 * of a live bake, single-point evaluation, breakpoint collection and edge analysis. All but the
 * edge analysis start from worstCaseCurve, which loads a model with nodes, a base table and two
 * chain algorithms. Tables are blanked and scratch memory is allocated before the loops, so the
 * timed code works on prepared storage.
 */
#include "RealtimeFactor.h"
#include "chain/CurveTable.h"
#include "curve/BakeScratch.h"
#include "curve/ChainLowering.h"
#include "curve/CurveModel.h"
#include "curve/SoftEdge.h"

#include <cmath>
#include <memory>
#include <vector>

using shaper::CurveTable;
using shaper::model::BakeScratch;
using shaper::model::Breakpoints;
using shaper::model::CurveModel;
using shaper::model::CurveNode;
using shaper::model::EvalOps;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;        // one block of the processor's live re-bake
constexpr int liveSliceEntries = 520; // base-layer entries baked per audio block

/** 32 nodes, every segment bent, folded and windowed, rounded corners, a base table and a chain
    with a value warp and a low-pass run: the most work one bake can be given. */
std::unique_ptr<CurveModel> worstCaseCurve (float symW)
{
    auto curve = std::make_unique<CurveModel>();
    std::vector<CurveNode> list;
    for (int i = 0; i < CurveModel::maxNodes; ++i)
    {
        CurveNode node;
        node.x = -1.0f + 2.0f * (float) i / (float) (CurveModel::maxNodes - 1);
        node.y = 0.8f * std::sin (3.0f * node.x);
        node.smooth = 0.4f;
        node.tilt = 0.7f;
        node.skew = 0.3f;
        node.squeeze = 0.6f;
        node.bendS = 0.25f;
        node.foldCount = 2.0f;
        node.shapeW1 = 0.75f;
        list.push_back (node);
    }
    curve->setNodes (std::move (list));
    curve->baseTable.assign (CurveModel::baseTableSize, 0.0f);
    for (int i = 0; i < CurveModel::baseTableSize; ++i)
        curve->baseTable[(size_t) i] = 0.9f * std::tanh (2.0f * CurveTable::pointInput (i));
    curve->setAlgoControl ("warp.gamma", 0, 0.3f);
    curve->setAlgoControl ("curve.lp", 0, 0.2f);
    curve->symW = symW;
    // These calls come last so that they see the final nodes, table, controls and symW.
    curve->syncMirrors();
    curve->preallocate();
    return curve;
}

void curveFullBake (benchmark::State& state)
{
    // Arguments 0, 1 and 2 become symW 0, 0.5 and 1.
    auto curve = worstCaseCurve (float (state.range (0)) / 2.0f);
    auto table = std::make_unique<CurveTable>();
    CurveTable::makeBlank (*table);
    auto scratch = std::make_unique<BakeScratch>();
    bool flip = false;
    for (auto _ : state)
    {
        // A moved node changes the shape, so every run cache is rebuilt as after a real edit.
        flip = !flip;
        // Node 5 keeps its x and switches between heights 0.2 and 0.25, so two passes in a row
        // never bake the same shape.
        curve->setNodePosition (5, curve->nodes[5].x, flip ? 0.2f : 0.25f);
        curve->bake (*table, scratch.get());
        benchmark::DoNotOptimize (table->coarse[100]);
    }
    state.counters["entries_per_s"] =
        benchmark::Counter (double (CurveModel::baseTableSize), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK (curveFullBake)->Arg (0)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);

// One slice of the live base-layer bake, against the time budget of the block it runs in.
void curveBakeRangeSlice (benchmark::State& state)
{
    auto curve = worstCaseCurve (0.0f);
    auto table = std::make_unique<CurveTable>();
    CurveTable::makeBlank (*table);
    auto scratch = std::make_unique<BakeScratch>();
    int from = 0;
    // One slice stands for a block of 512 / 48000 s, about 10.7 ms, so a slice that takes 0.107 ms
    // of CPU time reads about 100.
    const shaper::bench::RealtimeFactor realtime (blockSize, sampleRate);
    for (auto _ : state)
    {
        curve->bakeRange (*table, from, from + liveSliceEntries, scratch.get());
        // The slices start at 0, 520, 1040 and so on, and return to 0 once the end reaches
        // baseTableSize. The last slice's end may lie past the table size, so bakeRange must
        // accept that.
        from = from + liveSliceEntries >= CurveModel::baseTableSize ? 0 : from + liveSliceEntries;
        benchmark::DoNotOptimize (table->fine[10]);
    }
    realtime.report (state);
}
BENCHMARK (curveBakeRangeSlice)->Unit (benchmark::kMicrosecond);

void curveEvaluateTransfer (benchmark::State& state)
{
    auto curve = worstCaseCurve (0.5f);
    EvalOps ops;
    buildEvalOps (*curve, ops, nullptr);
    curve->evaluate (0.0f); // run caches current
    const auto edge = shaper::makeSoftEdge (0.1f, 0.9f);
    float x = -1.0f;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (curve->evaluateTransfer (ops, x, false, &edge));
        // Sweeps the input from -1 to just over 1 in steps of 0.001, so about 2000 calls cross all
        // segments before it starts again.
        x = x > 1.0f ? -1.0f : x + 0.001f;
    }
}
BENCHMARK (curveEvaluateTransfer);

void curveCollectBreakpoints (benchmark::State& state)
{
    auto curve = worstCaseCurve (1.0f);
    // One Breakpoints object is reused for all passes, so its construction is not timed.
    Breakpoints points;
    for (auto _ : state)
    {
        curve->collectBreakpoints (points);
        benchmark::DoNotOptimize (points.count);
    }
}
BENCHMARK (curveCollectBreakpoints);

void curveTableEdgeAnalysis (benchmark::State& state)
{
    // Two jumps close together: 0.3 and 0.31 are about ten coarse points of 1/1024 apart, with
    // plateaus at -0.5, 0.1 and 0.5.
    const auto step = [] (float x) { return x < 0.3f ? -0.5f : (x < 0.31f ? 0.1f : 0.5f); };
    auto table = std::make_unique<CurveTable>();
    CurveTable::makeBlank (*table);
    for (int i = 0; i < CurveTable::totalPointCount; ++i)
        table->point (i) = step (CurveTable::pointInput (i));
    table->identity = false;
    table->setFlagWord (CurveTable::flagFineValid);
    // Built from the same function that filled the table, so the samples and the evaluator agree.
    const auto evaluator = CurveTable::EdgeEvaluator::of (step);
    for (auto _ : state)
        benchmark::DoNotOptimize (CurveTable::findEdges (*table, evaluator, 0, 0));
}
BENCHMARK (curveTableEdgeAnalysis)->Unit (benchmark::kMicrosecond);

} // namespace
