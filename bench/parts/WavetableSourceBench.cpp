#include "parts/WavetableSource.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
// A source at the 4 MiB cap: copy, fingerprint and registration (float or 16-bit storage).
void makeSourceAtTheCap (benchmark::State& state)
{
    const bool pcm16 = state.range (0) != 0;
    const int frames = pcm16 ? 1024 : 512;
    std::vector<float> samples ((size_t) frames * 2048);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = std::sin (0.001f * (float) i);
    for (auto _ : state)
        benchmark::DoNotOptimize (shaper::wt::makeSource (samples.data(), samples.size(), 2048, frames, pcm16));
    state.SetBytesProcessed ((std::int64_t) state.iterations() * 4194304);
}
BENCHMARK (makeSourceAtTheCap)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
} // namespace

#include "chain/CurveTable.h"
#include "parts/FrameConditioning.h"

#include <memory>

namespace
{
// One frame into a table: 2048 samples (copied by the resampler), and the largest frame the WAV
// cap admits, a single 16-bit mono frame of 2^24 samples (2 ceil(3c) kernel taps per point).
void conditionOneFrame (benchmark::State& state)
{
    const int n = (int) state.range (0);
    std::vector<float> samples ((size_t) n);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = std::sin (0.0007f * (float) i) + 0.1f * std::sin (0.05f * (float) i);
    auto table = std::make_unique<shaper::CurveTable>();
    float used = 0.0f;
    for (auto _ : state)
    {
        shaper::CurveTable::makeBlank (*table);
        benchmark::DoNotOptimize (shaper::wt::conditionFrame (samples.data(), n, 0.3f, 30.0f, -1.0f, *table, used));
    }
}
BENCHMARK (conditionOneFrame)->Arg (2048)->Arg (1 << 24)->Unit (benchmark::kMillisecond);
} // namespace
