#include "parts/WavFile.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
using namespace shaper::wt;

// The largest file the reader admits as samples go: 512 frames of 2048 float samples, written by
// the system's own writer (one channel, so the parse is bounded by the copy of every sample).
void parseAtTheCap (benchmark::State& state)
{
    std::vector<float> samples (std::size_t (maxWavFrames) * 2048);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = std::sin (float (i) * 0.003f);
    const auto file = writeWavetableWav (samples, {});

    WavImage image;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (parseWavImage (file.getData(), file.getSize(), image));
        benchmark::DoNotOptimize (image.samples.data());
    }
    state.SetBytesProcessed (std::int64_t (state.iterations()) * std::int64_t (file.getSize()));
}

BENCHMARK (parseAtTheCap)->Unit (benchmark::kMillisecond);

} // namespace
