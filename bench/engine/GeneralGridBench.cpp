#include "RealtimeFactor.h"
#include "eqkit/TapFeed.h"
#include "processor/BenchPatches.h"

#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
using namespace shaper;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int channelsWithSidechain = 4;

// renderGeneral through the processor: 12 stages, dynamics on, 4x, stereo, 48 kHz, 512 (range 0:
// with three bands and bus rows in column 3).
void generalGridBlock (benchmark::State& state)
{
    auto processor = bench::makeFullGrid (state.range (0) != 0);
    bench::timeBlocks (state, *processor, bench::sineBlock (0.5f), 8, false);
    state.SetLabel (processor->audioEngine().frameState().variant == KernelVariant::general ? "general"
                                                                                            : "other variant");
}

// renderBandTransition through the processor: the full grid with column 3 going between one and
// three bands every block (a fade of 480 samples fits one block), so that every block is a
// transition block.
void bandTransitionBlock (benchmark::State& state)
{
    auto processor = bench::makeFullGrid (false);
    const auto source = bench::sineBlock (0.5f);
    juce::AudioBuffer<float> buffer (channelsWithSidechain, blockSize);
    juce::MidiBuffer midi;
    for (int warmUp = 0; warmUp < 8; ++warmUp)
    {
        buffer.makeCopyOf (source, true);
        processor->processBlock (buffer, midi);
    }

    int transitions = 0;
    bool three = false;
    const bench::RealtimeFactor realtime (blockSize, sampleRate);
    for (auto _ : state)
    {
        three = !three;
        bench::setPlain (*processor, "bands", three ? 2.0f : 0.0f);
        buffer.makeCopyOf (source, true);
        processor->processBlock (buffer, midi);
        transitions += processor->audioEngine().frameState().variant == KernelVariant::bandTransition ? 1 : 0;
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    realtime.report (state);
    state.counters["transition_share"] =
        (double) transitions / (double) std::max<benchmark::IterationCount> (1, state.iterations());
}

// feedBlock into both rings (a probe tap and the output, the input and the output) and the
// editor's reads that drain them, per 512-sample block.
void feedAndReadBlock (benchmark::State& state)
{
    auto feed = std::make_unique<analysis::TapFeed>();
    feed->prepare (sampleRate, blockSize);
    feed->tap2 = analysis::engineInput;
    feed->tapA = analysis::engineInput;
    feed->tapB = analysis::engineOutput;
    std::vector<float> left (blockSize), right (blockSize), sink (blockSize);
    for (int i = 0; i < blockSize; ++i)
    {
        left[(size_t) i] = std::sin (0.01f * (float) i);
        right[(size_t) i] = std::cos (0.01f * (float) i);
    }
    const float* output[2] = { left.data(), right.data() };
    feed->copyEngineInput (output, 2, blockSize);
    std::array<std::vector<float>, 4> read{ sink, sink, sink, sink };

    const bench::RealtimeFactor realtime (blockSize, sampleRate);
    for (auto _ : state)
    {
        analysis::feedBlock (*feed, output, 2, blockSize, 37.5f, true, true);
        benchmark::DoNotOptimize (feed->read2 (read[0].data(), read[1].data(), blockSize));
        benchmark::DoNotOptimize (
            feed->read4 (read[0].data(), read[1].data(), read[2].data(), read[3].data(), blockSize));
    }
    realtime.report (state);
}
} // namespace

BENCHMARK (generalGridBlock)->Arg (0)->Arg (1)->ArgName ("bands");
BENCHMARK (bandTransitionBlock);
BENCHMARK (feedAndReadBlock);
