/*
 * Measures a clip stage on stereo blocks of 512 samples, with the path argument choosing the knee,
 * detail, anti-aliasing and enable settings. The stage is bound to the addresses of local atomics,
 * so a setting can be stored between blocks without a new bind. Each iteration copies a stretch of
 * sine into both channels before process runs, so one block's output never becomes the next
 * block's input.
 */
#include "RealtimeRatio.h"
#include "engine/ClipStage.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr int blockSize = 512;
constexpr double sampleRate = 48000.0;

// Each path of the clip stage: 0 plain clamp, 1 soft knee, 2 anti-aliased, 3 knee with detail
// capture, 4 anti-aliased with detail, 5 a continuous fade (enable switched every block).
void clipStagePath (benchmark::State& state)
{
    const int path = (int) state.range (0);
    std::atomic<float> on{ 1.0f }, level{ -3.0f }, knee{ path == 0 ? 0.0f : 40.0f },
        detailOn{ path == 3 || path == 4 ? 1.0f : 0.0f }, cutoff{ 1000.0f }, amount{ -6.0f }, character{ 50.0f };
    shaper::ClipStage stage;
    stage.bind ({ &on, &level, &knee, &detailOn, &cutoff, &amount, &character, true });
    stage.prepare (sampleRate);
    shaper::ClipStageState clipState;
    clipState.reset (sampleRate);
    const bool antiAliasing = path == 2 || path == 4;

    std::vector<float> left (blockSize), right (blockSize), detailLeft (blockSize), detailRight (blockSize),
        weights (blockSize);
    float* channels[] = { left.data(), right.data() };
    float* detail[] = { detailLeft.data(), detailRight.data() };
    // Eight blocks of an overshooting sine, made before timing starts.
    std::vector<float> source (8 * blockSize);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = 1.5f * std::sin (0.031f * (float) i);
    int block = 0;
    for (auto _ : state)
    {
        // Block 9 starts at sample 512. The 4096 source samples hold about 20.2 cycles, so the
        // phase jumps at each wrap.
        const auto* from = source.data() + (block % 8) * blockSize;
        std::copy (from, from + blockSize, left.begin());
        std::copy (from, from + blockSize, right.begin());
        // Blocks 0 to 3 store 1, blocks 4 to 7 store 0, and block 8 stores 1 again.
        if (path == 5)
            on = (block / 4) % 2 == 0 ? 1.0f : 0.0f;
        stage.process (channels, detail, weights.data(), 2, blockSize, clipState, antiAliasing);
        benchmark::DoNotOptimize (left.data());
        ++block;
    }
    shaper::bench::reportRealtimeRatio (state, blockSize, sampleRate);
}
} // namespace

BENCHMARK (clipStagePath)->ArgName ("path")->DenseRange (0, 5);
