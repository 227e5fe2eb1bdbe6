#include "params/EqFields.h"
#include "params/LayoutTestHost.h"
#include "params/ParameterLayout.h"
#include "params/SlotPool.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <memory>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
using LayoutHost = shaper::test::LayoutTestHost;

struct LabelOwner : shaper::pool::Owner
{
    void laneChanged (int, int, juce::AudioProcessorParameter*) override {}
    void hostLaneValue (int, int, float) override {}
    juce::String claimLabel (int key) override { return "C2R1 node " + juce::String (key & 0xFFFF); }
    void pushClaimValues (int, int) override {}
    void parameterInfoChanged() override {}
    juce::String laneNameFor (int, int, const juce::String& defaultName) override { return defaultName; }
};

/** Bytes the allocator has handed out and not yet taken back, mapped blocks included. */
double heapBytesInUse()
{
    const auto info = mallinfo2();
    return double (info.uordblks) + double (info.hblkhd);
}

/** A whole processor instance: 1852 parameters, their tree and every listener. "heap_bytes" is
    what one more instance adds to the heap while it lives, measured once beside the timed loop. */
void processorConstruction (benchmark::State& state)
{
    for (auto _ : state)
    {
        std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
        benchmark::DoNotOptimize (processor.get());
    }
    state.counters["parameters"] = 1852;

    const double before = heapBytesInUse();
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    state.counters["heap_bytes"] =
        benchmark::Counter (heapBytesInUse() - before, benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
}

/** The layout and its parameter tree alone, on a bare processor. */
void layoutConstruction (benchmark::State& state)
{
    for (auto _ : state)
    {
        LayoutHost host;
        benchmark::DoNotOptimize (host.getParameters().size());
    }
}

/** One tick's relabelling of the three pools; state.range(0) = 1 re-claims every curve slot
    between ticks so that no cached title can be reused. */
void refreshLiveNames (benchmark::State& state)
{
    LayoutHost host;
    LabelOwner owner;
    shaper::pool::SlotPool eq (shaper::pool::eqKind(), &owner, shaper::eqfields::makeFieldSpecs());
    shaper::pool::SlotPool node (shaper::pool::nodeKind(), &owner, shaper::pool::nodeLaneDescs());
    shaper::pool::SlotPool seg (shaper::pool::segKind(), &owner, shaper::pool::segmentLaneDescs());
    for (auto* pool : { &eq, &node, &seg })
    {
        pool->bindParameters (host.tree);
        for (int key = 1; key <= pool->slotCount(); ++key)
            pool->claim (key);
    }

    const bool churn = state.range (0) != 0;
    int round = 0;
    for (auto _ : state)
    {
        if (churn)
        {
            state.PauseTiming();
            auto claims = node.claims();
            for (auto& key : claims.keys)
                key += 1000 * (++round % 2 == 0 ? 1 : -1);
            node.setClaims (claims);
            state.ResumeTiming();
        }
        eq.refreshLiveNames();
        node.refreshLiveNames();
        seg.refreshLiveNames();
    }
    state.SetItemsProcessed (state.iterations() * (304 + 128 + 80));
}
} // namespace

BENCHMARK (processorConstruction)->Unit (benchmark::kMillisecond);
BENCHMARK (layoutConstruction)->Unit (benchmark::kMillisecond);
BENCHMARK (refreshLiveNames)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);
