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
