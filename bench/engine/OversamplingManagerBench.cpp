#include "OvershootingBlocks.h"
#include "RealtimeFactor.h"
#include "engine/OversamplingManager.h"

#include <cmath>
#include <vector>

namespace
{
constexpr int blockSize = 512;
constexpr double sampleRate = 48000.0;

// The safety ceiling per clamp mode (0-11) and clamp limit (0-4), stereo, with a signal that
// overshoots full scale.
void safetyCeiling (benchmark::State& state)
{
    const int mode = (int) state.range (0), limit = (int) state.range (1);
    shaper::OversamplingManager manager;
    manager.prepare (blockSize, sampleRate, mode);

    std::vector<float> left (blockSize), right (blockSize);
    float* channels[] = { left.data(), right.data() };
    const shaper::bench::OvershootingBlocks source (blockSize, 1.3f, 0.027f);
    int block = 0;
    const shaper::bench::RealtimeFactor realtime (blockSize, sampleRate);
    for (auto _ : state)
    {
        source.copyInto (block, left.data(), right.data());
        manager.process (channels, 2, blockSize, true, mode, limit);
        benchmark::DoNotOptimize (left.data());
        ++block;
    }
    realtime.report (state);
}
} // namespace

BENCHMARK (safetyCeiling)
    ->ArgNames ({ "mode", "limit" })
    ->ArgsProduct ({ benchmark::CreateDenseRange (0, 11, 1), { 0 } });
BENCHMARK (safetyCeiling)
    ->ArgNames ({ "mode", "limit" })
    ->ArgsProduct ({ { 2 }, benchmark::CreateDenseRange (1, 4, 1) });
