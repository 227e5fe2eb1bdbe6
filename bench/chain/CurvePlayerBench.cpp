/*
 * Measures what one CurvePlayer::step costs in four situations: a settled table, a running
 * crossfade, a blend of four frames and a ready composite. The playerStep function publishes
 * tables or frames, lets the player take them over, and only then starts the clock. Each pass
 * feeds the same 512-sample block through step, and the results are reported per step and as a
 * multiple of real time.
 */
#include "RealtimeFactor.h"
#include "chain/CurvePlayer.h"

#include <cmath>
#include <memory>

namespace
{
using shaper::CurvePlayer;
using shaper::CurveTable;

constexpr int blockSize = 512;
constexpr double sampleRate = 48000.0;

template <typename Curve>
void fill (CurveTable& table, Curve curve)
{
    for (int i = 0; i < CurveTable::totalPointCount; ++i)
        table.point (i) = curve (CurveTable::pointInput (i));
    table.setFlagWord (CurveTable::flagFineValid);
    table.identity = false;
}

// A null staging table means nothing is published, and the caller is not told.
void publishTable (CurvePlayer& player, float drive, float fadeSeconds)
{
    if (auto* table = player.acquireStagingTable())
    {
        fill (*table, [drive] (float x) { return std::tanh (drive * x); });
        player.publish (player.getLastClaimedSlot(), false, fadeSeconds);
    }
}

void publishFrames (CurvePlayer& player)
{
    if (player.acquireStagingTable() == nullptr)
        return;
    const int slot = player.getLastClaimedSlot();
    auto& frames = player.getStagingFrames (slot);
    // Drives rise by 0.3 per frame (1.0, 1.3, 1.6 and so on), so neighbouring frames hold
    // different curves.
    for (int k = 0; k < shaper::framesPerSet; ++k)
        fill (frames[(size_t) k], [k] (float x) { return std::tanh ((1.0f + 0.3f * (float) k) * x); });
    player.publish (slot, true, -1.0f);
}

enum class Scene
{
    staticTable,
    crossfading,
    blend4,
    composite
};

void playerStep (benchmark::State& state, Scene scene)
{
    auto player = std::make_unique<CurvePlayer>();
    player->setSampleRate (sampleRate);
    player->setInterpolationMode (CurveTable::cubic);

    switch (scene)
    {
    case Scene::staticTable:
        publishTable (*player, 2.0f, -1.0f);
        player->takeOverReset();
        break;
    case Scene::crossfading:
        publishTable (*player, 2.0f, -1.0f);
        player->takeOverReset();
        publishTable (*player, 4.0f, 1.0e4f); // a fade far longer than the run
        player->takeOver();
        break;
    case Scene::blend4:
    case Scene::composite:
        player->setFramePosition (1.5f, 1.5f, 0);
        publishFrames (*player);
        player->takeOverReset();
        break;
    }

    float input[blockSize];
    for (int i = 0; i < blockSize; ++i)
        input[i] = 0.9f * std::sin (0.013f * (float) i);

    bool toggle = false;
    const shaper::bench::RealtimeFactor realtime (blockSize, sampleRate);
    for (auto _ : state)
    {
        if (scene == Scene::blend4)
        {
            // Keep the frame position gliding, so every sample blends four frames.
            toggle = !toggle;
            // Targets flip every 512 steps but each glide is given 2048, so it never arrives.
            player->setFramePosition (toggle ? 1.6f : 1.4f, 1.5f, 4 * blockSize);
        }

        float sum = 0.0f;
        for (const float x : input)
            sum += player->step (x);
        benchmark::DoNotOptimize (sum);
    }

    // Checked after the loop: a run that did not have the composite ready is marked as an error
    // instead of passing for a composite timing.
    if (scene == Scene::composite && !player->isCompositeReady())
        state.SkipWithError ("the composite table was not in use");

    // Inverting the rate gives seconds per step: a pass of 5.12 µs over 512 samples reads 1e-8.
    state.counters["s_per_step"] = benchmark::Counter (
        (double) blockSize, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    realtime.report (state);
}
} // namespace

BENCHMARK_CAPTURE (playerStep, static, Scene::staticTable);
BENCHMARK_CAPTURE (playerStep, crossfading, Scene::crossfading);
BENCHMARK_CAPTURE (playerStep, blend4, Scene::blend4);
BENCHMARK_CAPTURE (playerStep, composite, Scene::composite);
