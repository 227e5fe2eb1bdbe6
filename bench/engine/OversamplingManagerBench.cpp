/*
 * Measures the safety ceiling on stereo 512-sample blocks at 48 kHz for a given mode and limit.
 * The manager is prepared once with the same mode that every process call then passes, so no mode
 * change falls into the timing. Both channels are refilled before each call from a sine peaking at
 * 1.3, so the input never depends on the previous output.
 */
#include "RealtimeRatio.h"
#include "engine/OversamplingManager.h"

#include <algorithm>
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
    // Eight blocks of an overshooting sine, made before timing starts.
    std::vector<float> source (8 * blockSize);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = 1.3f * std::sin (0.027f * (float) i);
    int block = 0;
    for (auto _ : state)
    {
        const auto* from = source.data() + (block % 8) * blockSize;
        std::copy (from, from + blockSize, left.begin());
        std::copy (from, from + blockSize, right.begin());
        manager.process (channels, 2, blockSize, true, mode, limit);
        benchmark::DoNotOptimize (left.data());
        ++block;
    }
    shaper::bench::reportRealtimeRatio (state, blockSize, sampleRate);
}
} // namespace

BENCHMARK (safetyCeiling)
    ->ArgNames ({ "mode", "limit" })
    ->ArgsProduct ({ benchmark::CreateDenseRange (0, 11, 1), { 0 } });
// The limits vary for mode 2 only, and limit 0 is left out because the registration above already
// runs it: 16 cases in all instead of 60.
BENCHMARK (safetyCeiling)
    ->ArgNames ({ "mode", "limit" })
    ->ArgsProduct ({ { 2 }, benchmark::CreateDenseRange (1, 4, 1) });
