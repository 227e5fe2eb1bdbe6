/*
 * Times parameter linking at its separate stages: the listener reacting to a parameter change,
 * putting an event in the queue, draining the queue, and refreshing the derived tables. The
 * listener and enqueue benchmarks empty the queue themselves, because nothing else services it
 * while they run. The drain benchmark refills it with the clock stopped, and the table benchmark
 * works on tables of its own.
 */
#include "processor/ShaperAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <memory>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
using shaper::ShaperAudioProcessor;

std::unique_ptr<ShaperAudioProcessor> makeProcessor()
{
    return std::unique_ptr<ShaperAudioProcessor> (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
}

// Gives the first `members` stages the same gain link id. The ids are written first, so the
// rebuild at the lock's release, when the function returns, already sees them.
void linkGain (ShaperAudioProcessor& processor, int members)
{
    for (int stage = 0; stage < members; ++stage)
        processor.links().state().linkIds[shaper::gainGroup][(size_t) stage] = 1;
    const ShaperAudioProcessor::EditLock lock (processor); // its release rebuilds the tables
}

// One host-automation change of "drive" through the link listener: unlinked (range 0) or
// propagated to 11 partners (range 1), each change queued for the conflict check.
void linkListenerPerChange (benchmark::State& state)
{
    auto processor = makeProcessor();
    if (state.range (0) != 0)
        linkGain (*processor, shaper::numStages);
    auto* drive = processor->parameters().getParameter ("c2r1_drive");
    float value = 0.0f;
    for (auto _ : state)
    {
        // Climbs by 0.01 and returns to 0 once past 0.9, so every write differs from the one
        // before and counts as a change.
        value = value > 0.9f ? 0.0f : value + 0.01f;
        drive->setValueNotifyingHost (value);
        // Emptying the queue each time keeps it from filling up. This is part of the measured cost
        // in both cases.
        processor->links().discardLinkChanges();
    }
}
BENCHMARK (linkListenerPerChange)->Arg (0)->Arg (1);

void enqueueLinkChange (benchmark::State& state)
{
    auto processor = makeProcessor();
    shaper::LinkChangeEvent event;
    event.parameterIndex = 0;
    event.kind = 1;
    int queued = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (processor->links().enqueueLinkChange (event));
        // Discarding after every 500 events keeps the queue from growing without limit. The
        // discard is timed, but its cost is spread over those 500 iterations.
        if (++queued == 500)
        {
            processor->links().discardLinkChanges();
            queued = 0;
        }
    }
}
BENCHMARK (enqueueLinkChange);

// A drain of 511 host-automation events of two linked stages.
void drainLinkQueue (benchmark::State& state)
{
    auto processor = makeProcessor();
    linkGain (*processor, 2);
    shaper::LinkChangeEvent event;
    event.kind = 1;
    const int first = processor->parameters().getParameter ("c2r1_drive")->getParameterIndex();
    const int second = processor->parameters().getParameter ("c3r1_outGain")->getParameterIndex();
    for (auto _ : state)
    {
        state.PauseTiming();
        for (int i = 0; i < 511; ++i)
        {
            // Even i use the first parameter and odd i the second, giving 256 and 255 events. The
            // values cycle from 0 to 0.00006, and the time stamps rise by 1 ms per event.
            event.parameterIndex = i % 2 == 0 ? first : second;
            event.value = (float) (i % 7) * 1.0e-5f;
            event.timeMs = (std::uint32_t) i;
            processor->links().enqueueLinkChange (event);
        }
        state.ResumeTiming();
        // Pending EQ work is serviced before the queue, and both calls are inside the timing.
        processor->eqNodes().servicePendingEq();
        processor->links().serviceLinkQueue();
    }
}
BENCHMARK (drainLinkQueue);

// The derived tables: unchanged link state (range 0) returns at once; a changed one rebuilds.
void refreshLinkTables (benchmark::State& state)
{
    auto processor = makeProcessor();
    shaper::LinkTables tables;
    // The tables are built from the processor's parameters once, before the first refresh.
    tables.build (processor->getParameters(), processor->parameterSet().morphCache(),
                  processor->parameterSet().idFacts());
    shaper::LinkState a, b;
    // State b differs from a by a curve link across all stages and one excluded EQ parameter.
    b.linkIds[shaper::curveGroup].fill (1);
    b.exclusions[shaper::eqGroup][3].add ("eqN2Freq");
    bool flip = false;
    // Starting from a makes range 0 see an unchanged state from the first iteration. With range 1
    // the first call gets b, the next a, and so on, so every call meets a change.
    tables.refresh (a);
    for (auto _ : state)
    {
        if (state.range (0) != 0)
            flip = !flip;
        benchmark::DoNotOptimize (tables.refresh (flip ? b : a));
    }
}
BENCHMARK (refreshLinkTables)->Arg (0)->Arg (1);

} // namespace
