#include "curve/StrokeFit.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

using shaper::model::StrokeFit;
using shaper::model::StrokeInput;

namespace
{
std::unique_ptr<StrokeInput> wavyStroke (int first, int last)
{
    auto stroke = std::make_unique<StrokeInput>();
    for (int i = 0; i < StrokeFit::samplePoints; ++i)
    {
        const float x = StrokeFit::sampleX (i);
        stroke->values[i] = 0.7f * std::sin (4.0f * x) + 0.2f * std::sin (11.0f * x);
    }
    stroke->first = first;
    stroke->last = last;
    return stroke;
}

/** Construction at the end of a stroke: greedy split and both seed programmes. */
void strokeFitConstruction (benchmark::State& state)
{
    const auto stroke = wavyStroke (0, int (state.range (0)) - 1);
    for (auto _ : state)
    {
        StrokeFit fit (*stroke);
        benchmark::DoNotOptimize (fit.seedCount);
    }
}

/** The draw mode's refinement of a full-range stroke: 8 ms advance calls, one per editor frame,
    until every count is done; "frames" counts the calls. */
void strokeFitAdvanceToDone (benchmark::State& state)
{
    const auto stroke = wavyStroke (0, StrokeFit::lastSample);
    const StrokeFit fresh (*stroke);
    int frames = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto fit = std::make_unique<StrokeFit> (fresh);
        state.ResumeTiming();
        frames = 1;
        while (!fit->advance (*stroke, 8.0))
            ++frames;
        benchmark::DoNotOptimize (fit->done.data());
    }
    state.counters["frames"] = frames;
}

/** A synchronous finish of the largest count of a full-range stroke from a fresh fit: every lower
    count finalised, count 32 polished. */
void strokeFitFinish32 (benchmark::State& state)
{
    const auto stroke = wavyStroke (0, StrokeFit::lastSample);
    const StrokeFit fresh (*stroke);
    for (auto _ : state)
    {
        state.PauseTiming();
        auto fit = std::make_unique<StrokeFit> (fresh);
        state.ResumeTiming();
        benchmark::DoNotOptimize (fit->finish (*stroke, 32).size());
    }
}
} // namespace

BENCHMARK (strokeFitConstruction)->Arg (2049)->Arg (300)->Unit (benchmark::kMillisecond);
BENCHMARK (strokeFitAdvanceToDone)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (strokeFitFinish32)->Unit (benchmark::kMillisecond)->Iterations (3);
