#include "RealtimeFactor.h"
#include "engine/StageProbe.h"

#include <memory>
#include <vector>

namespace
{
constexpr int blockSize = 512;
constexpr double sampleRate = 48000.0;

// Stage calls that pass the pair on, so the probe's own work is what is measured.
struct PassingCalls
{
    void preEq (int, float&, float&) noexcept {}
    void runStage (int, int, int, float&, float&, float* shaped) noexcept
    {
        if (shaped != nullptr)
            shaped[0] = shaped[1] = 0.0f;
    }
};

// renderMeteredProbe's path over a stereo block at the factor of range 0, c2r2 probed with a
// lookahead, all four middle cells created.
void renderMeteredProbe (benchmark::State& state)
{
    const int factor = (int) state.range (0);
    auto feed = std::make_unique<shaper::analysis::TapFeed>();
    feed->prepare (sampleRate, blockSize);
    feed->probeStage = shaper::c2r2;
    shaper::StageProbe probe;
    probe.feed = feed.get();
    probe.period = factor;
    probe.capacity = blockSize;
    probe.cellCreated.fill (true);
    probe.stageLookahead[shaper::c2r2] = 16 * factor;
    const int samples = blockSize * factor;
    std::vector<float> left ((size_t) samples, 0.25f), right ((size_t) samples, -0.25f);
    float* channels[2] = { left.data(), right.data() };
    PassingCalls calls;

    const shaper::bench::RealtimeFactor realtime (blockSize, sampleRate);
    for (auto _ : state)
    {
        feed->probeCount = 0;
        feed->decimationCounter = 0;
        probe.renderMeteredProbe (channels, samples, factor, calls);
        benchmark::DoNotOptimize (feed->probeCount);
    }
    realtime.report (state);
}
} // namespace

BENCHMARK (renderMeteredProbe)->Arg (1)->Arg (4)->ArgName ("factor");
