/*
 * Times displayToNode on a curve whose chain holds three transforms and two point warps, sweeping
 * the display position so that successive calls solve for different points.
 */
#include "chain/Chain.h"
#include "chain/algo/AlgoCatalogue.h"
#include "curve/DisplayMapping.h"

#include <benchmark/benchmark.h>

#include <memory>

using shaper::model::CurveModel;

namespace
{
shaper::chain::Op opOf (const char* id, std::initializer_list<float> values)
{
    shaper::chain::Op op;
    op.setAlgoId (id);
    // Defaults go in first and the listed values overwrite them from index 0, so controls past the
    // list keep their defaults. The list must not be longer than op.values.
    shaper::algo::defaultControlValues (id, op.values);
    int i = 0;
    for (float v : values)
        op.values[i++] = v;
    return op;
}

/** Every transform and two point warps: the slowest inverse the editor asks for. */
void displayToNodeWithWarpsAndTransforms (benchmark::State& state)
{
    auto curve = std::make_unique<CurveModel>();
    curve->setChain (shaper::chain::makeChain (
        { opOf ("xform.stretch", { 0.3f, -0.2f, 0.1f }), opOf ("xform.radial", { 0.2f, -0.1f }),
          opOf ("xform.skew", { 0.2f, 0.1f, 0.3f }), opOf ("tame.pull", { 0.6f }), opOf ("tame.gravity", { 0.4f }) }));
    curve->baseTable.assign (CurveModel::baseTableSize, 0.25f);
    float X = -0.9f;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (shaper::model::displayToNode (*curve, X, 0.3f * X, 0.5f));
        // X runs from -0.9 to just over 0.9 in steps of 0.01, about 180 calls a sweep.
        X = X > 0.9f ? -0.9f : X + 0.01f;
    }
    state.counters["pointWarps"] = curve->pointWarpCount;
}
} // namespace

BENCHMARK (displayToNodeWithWarpsAndTransforms);
