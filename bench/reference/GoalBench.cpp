#include "RealtimeFactor.h"
#include "eqkit/GlidingBand.h"
#include "processor/BenchPatches.h"
#include "reference/BareChains.h"
#include "reference/MemoryUse.h"

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The audio path's speed goals, each case printed beside the bare chain it is measured against,
// so that one run gives the ratios: run with --benchmark_filter=goal_. The bare chains use the
// same signal, block size and rate as the plug-in cases; every "sideBySide" case alternates the
// plug-in and its references block by block and reports the ratios itself.

namespace
{
using namespace shaper;
using namespace shaper::bench;

constexpr int fullGridOversamplingStages = 2;     // 4x
constexpr int defaultPatchOversamplingStages = 3; // "Great": 8x

// One block of the benchmarks' signal through a bare chain per call.
template <typename Chain>
class ChainRenderer
{
public:
    template <typename... Args>
    explicit ChainRenderer (Args... args)
        : chain (args...)
        , source (sineBlock (0.5f))
        , buffer (patchChannels, patchBlockSize)
    {
    }

    void render() noexcept
    {
        buffer.makeCopyOf (source, true);
        chain.process (buffer);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

private:
    Chain chain;
    juce::AudioBuffer<float> source, buffer;
};

using BareRenderer = ChainRenderer<reference::BareChain>;
using NaiveRenderer = ChainRenderer<reference::NaiveChain>;
using OversamplerRenderer = ChainRenderer<reference::OversamplerAlone>;

template <typename Renderer>
void timeRenderer (benchmark::State& state, Renderer& renderer)
{
    const RealtimeFactor realtime (patchBlockSize, patchSampleRate);
    for (auto _ : state)
        renderer.render();
    realtime.report (state);
}

struct Contestant
{
    std::string name;
    std::function<void()> render;
};

// Renders one block of every contestant per iteration, one after the other, timing each on the
// thread's CPU clock, and reports "<name>_x_realtime" for each and, for every other, the first's
// speed as a share of it, "ratio_to_<name>" (1 is as fast, above 1 faster): a machine whose load
// changes during the run slows them alike, so these ratios hold where separate cases drift apart.
void timeSideBySide (benchmark::State& state, const std::vector<Contestant>& contestants)
{
    std::vector<double> cpuSeconds (contestants.size(), 0.0);
    for (auto _ : state)
        for (size_t c = 0; c < contestants.size(); ++c)
        {
            const double start = RealtimeFactor::threadCpuSeconds();
            contestants[c].render();
            cpuSeconds[c] += RealtimeFactor::threadCpuSeconds() - start;
        }

    const double audioSeconds = (double) state.iterations() * patchBlockSize / patchSampleRate;
    for (size_t c = 0; c < contestants.size(); ++c)
    {
        state.counters[contestants[c].name + "_x_realtime"] = cpuSeconds[c] > 0.0 ? audioSeconds / cpuSeconds[c] : 0.0;
        if (c > 0)
            state.counters["ratio_to_" + contestants[c].name] =
                cpuSeconds[0] > 0.0 ? cpuSeconds[c] / cpuSeconds[0] : 0.0;
    }
}

//==============================================================================
// The full grid: twelve stages with dynamics at 4x, beside twelve bare stages and twelve naive
// ones inside the same oversampler.
void fullGridProject (benchmark::State& state)
{
    auto processor = makeFullGrid (false);
    timeBlocks (state, *processor, sineBlock (0.5f), 8, false);
}

void fullGridBareReference (benchmark::State& state)
{
    BareRenderer renderer (numStages, fullGridOversamplingStages, patchBlockSize, patchSampleRate);
    timeRenderer (state, renderer);
}

void fullGridBarePerSampleReference (benchmark::State& state)
{
    BareRenderer renderer (numStages, fullGridOversamplingStages, patchBlockSize, patchSampleRate, true);
    timeRenderer (state, renderer);
}

void fullGridNaiveReference (benchmark::State& state)
{
    NaiveRenderer renderer (numStages, fullGridOversamplingStages, patchBlockSize, patchSampleRate);
    timeRenderer (state, renderer);
}

void fullGridSideBySide (benchmark::State& state)
{
    auto processor = makeFullGrid (false);
    BlockRenderer project (*processor, sineBlock (0.5f));
    project.warmUp (8, false);
    BareRenderer bare (numStages, fullGridOversamplingStages, patchBlockSize, patchSampleRate);
    BareRenderer barePerSample (numStages, fullGridOversamplingStages, patchBlockSize, patchSampleRate, true);
    NaiveRenderer naive (numStages, fullGridOversamplingStages, patchBlockSize, patchSampleRate);
    timeSideBySide (state, { { "project", [&] { project.render(); } },
                             { "bare", [&] { bare.render(); } },
                             { "barePerSample", [&] { barePerSample.render(); } },
                             { "naive", [&] { naive.render(); } } });
}

// The default patch at "Great": one live stage at 8x, beside one bare stage inside the same
// oversampler.
void defaultPatchProject (benchmark::State& state)
{
    auto processor = makeDefaultPatch();
    timeBlocks (state, *processor, sineBlock (0.5f), 8, true);
}

void defaultPatchBareReference (benchmark::State& state)
{
    BareRenderer renderer (1, defaultPatchOversamplingStages, patchBlockSize, patchSampleRate);
    timeRenderer (state, renderer);
}

void defaultPatchSideBySide (benchmark::State& state)
{
    auto processor = makeDefaultPatch();
    BlockRenderer project (*processor, sineBlock (0.5f));
    project.warmUp (8, true);
    BareRenderer bare (1, defaultPatchOversamplingStages, patchBlockSize, patchSampleRate);
    timeSideBySide (state, { { "project", [&] { project.render(); } }, { "bare", [&] { bare.render(); } } });
}

// The empty grid at "Great" beside the 8x oversampler by itself.
void emptyGridProject (benchmark::State& state)
{
    auto processor = makeEmptyGrid (4);
    timeBlocks (state, *processor, sineBlock (0.5f), 4, true);
}

void emptyGridOversamplerAlone (benchmark::State& state)
{
    OversamplerRenderer renderer (defaultPatchOversamplingStages, patchBlockSize);
    timeRenderer (state, renderer);
}

void emptyGridSideBySide (benchmark::State& state)
{
    auto processor = makeEmptyGrid (4);
    BlockRenderer project (*processor, sineBlock (0.5f));
    project.warmUp (4, true);
    OversamplerRenderer oversampler (defaultPatchOversamplingStages, patchBlockSize);
    timeSideBySide (state,
                    { { "project", [&] { project.render(); } }, { "oversampler", [&] { oversampler.render(); } } });
}

// The default patch on a silent track, once the idle gate has suspended processing.
void silentIdleProject (benchmark::State& state)
{
    auto processor = makeDefaultPatch();
    timeSuspendedBlocks (state, *processor);
}

//==============================================================================
// A whole instance: 1852 parameters, their tree, every listener and every table.
void instanceConstruction (benchmark::State& state)
{
    for (auto _ : state)
    {
        auto processor = makeInstance();
        benchmark::DoNotOptimize (processor.get());
    }
}

// Memory per instance: the growth of malloc's heap and of the resident set over a few live
// instances, once constructed and once playing (prepared, ticked and past their first blocks), in
// MB per instance. A first instance made and dropped beforehand takes the one-off costs (the
// framework's singletons, shared tables) out of the figures.
void instanceMemory (benchmark::State& state)
{
    constexpr int instances = 8;
    constexpr double megabyte = 1024.0 * 1024.0;
    const auto source = sineBlock (0.5f);
    juce::AudioBuffer<float> buffer (patchChannels, patchBlockSize);
    juce::MidiBuffer midi;
    const auto play = [&] (ShaperAudioProcessor& processor)
    {
        processor.prepareToPlay (patchSampleRate, patchBlockSize);
        for (int block = 0; block < 4; ++block)
        {
            buffer.makeCopyOf (source, true);
            processor.processBlock (buffer, midi);
            processor.tick (ShaperAudioProcessor::tickSeconds);
        }
    };
    play (*makeInstance());

    for (auto _ : state)
    {
        // Freed pages go back to the system first, so that the resident growth is the instances'.
        malloc_trim (0);
        const auto before = memoryUse();
        std::vector<std::unique_ptr<ShaperAudioProcessor>> live;
        for (int i = 0; i < instances; ++i)
            live.push_back (makeInstance());
        const auto constructed = memoryUse();
        for (auto& processor : live)
            play (*processor);
        const auto playing = memoryUse();

        state.counters["heap_MB_constructed"] = (constructed.heapBytes - before.heapBytes) / instances / megabyte;
        state.counters["heap_MB_playing"] = (playing.heapBytes - before.heapBytes) / instances / megabyte;
        state.counters["rss_MB_constructed"] =
            (constructed.residentBytes - before.residentBytes) / instances / megabyte;
        state.counters["rss_MB_playing"] = (playing.residentBytes - before.residentBytes) / instances / megabyte;
    }
}

const bool registered = []
{
    benchmark::RegisterBenchmark ("goal_fullGrid4x/project", fullGridProject);
    benchmark::RegisterBenchmark ("goal_fullGrid4x/bareReference", fullGridBareReference);
    benchmark::RegisterBenchmark ("goal_fullGrid4x/barePerSampleReference", fullGridBarePerSampleReference);
    benchmark::RegisterBenchmark ("goal_fullGrid4x/naiveReference", fullGridNaiveReference);
    benchmark::RegisterBenchmark ("goal_fullGrid4x/sideBySide", fullGridSideBySide);
    benchmark::RegisterBenchmark ("goal_defaultPatchGreat/project", defaultPatchProject);
    benchmark::RegisterBenchmark ("goal_defaultPatchGreat/bareReference", defaultPatchBareReference);
    benchmark::RegisterBenchmark ("goal_defaultPatchGreat/sideBySide", defaultPatchSideBySide);
    benchmark::RegisterBenchmark ("goal_emptyGridGreat/project", emptyGridProject);
    benchmark::RegisterBenchmark ("goal_emptyGridGreat/oversampler8x", emptyGridOversamplerAlone);
    benchmark::RegisterBenchmark ("goal_emptyGridGreat/sideBySide", emptyGridSideBySide);
    // Twelve gliding eight-section low passes at 384 kHz, the rate of 8x at 48 kHz.
    benchmark::RegisterBenchmark ("goal_eqLowPass384k/project", engineBlock)
        ->Args ({ 12, lowPassCascadeKind, 384000, 1, 0 });
    benchmark::RegisterBenchmark ("goal_silentIdle/project", silentIdleProject);
    benchmark::RegisterBenchmark ("goal_instance/construction", instanceConstruction)->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark ("goal_instance/memory", instanceMemory)
        ->Iterations (1)
        ->Unit (benchmark::kMillisecond);
    return true;
}();
} // namespace
