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
} // namespace

BENCHMARK (strokeFitConstruction)->Arg (2049)->Arg (300)->Unit (benchmark::kMillisecond);
