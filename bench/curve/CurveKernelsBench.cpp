/*
 * Times the low-pass and rotation kernels on a tanh curve that is refilled on every pass, so the
 * reported time includes the refill.
 */
#include "curve/CurveKernels.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
void lowPassCurveTable (benchmark::State& state)
{
    shaper::model::LowPassWork work;
    work.reserve();
    std::vector<float> table (shaper::model::runTableSize);
    // The argument is a percentage: 100 becomes 1.0, and the other seven controls stay zero.
    const float controls[8] = { (float) state.range (0) / 100.0f };

    for (auto _ : state)
    {
        // The call gets the table itself to work on, so each pass starts again from the unfiltered
        // curve; k = 1024 is x = 0.
        for (int k = 0; k < shaper::model::runTableSize; ++k)
            table[(size_t) k] = std::tanh (4.0f * ((float) k / 1024.0f - 1.0f));
        shaper::model::lowPassCurve (table.data(), shaper::model::runTableSize, controls, work);
        benchmark::DoNotOptimize (table.data());
    }
}

void rotateCurveTable (benchmark::State& state)
{
    std::vector<float> xs (shaper::model::runTableSize), ys (shaper::model::runTableSize);
    for (auto _ : state)
    {
        for (int k = 0; k < shaper::model::runTableSize; ++k)
            ys[(size_t) k] = std::tanh (3.0f * ((float) k / 1024.0f - 1.0f));
        benchmark::DoNotOptimize (shaper::model::rotateCurve (xs.data(), ys.data(), 0.5f));
    }
}
} // namespace

// Amount 0 reads interpolated samples (narrow kernel); amount 1 reads the running integral.
BENCHMARK (lowPassCurveTable)->Arg (0)->Arg (100);
BENCHMARK (rotateCurveTable);
