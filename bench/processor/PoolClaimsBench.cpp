/*
 * Measures pool and EQ-node edits on a real processor: host writes to a claimed lane, linked node
 * edits, the relabel pass over curve claims, and a set-and-reset pair. Each benchmark builds its
 * own processor and makes its claims or links before the loop, so that setup stays out of the
 * timing. No audio is prepared or processed here.
 */
#include "params/LinkState.h"
#include "processor/ShaperAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <memory>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
std::unique_ptr<shaper::ShaperAudioProcessor> makeProcessor()
{
    return std::unique_ptr<shaper::ShaperAudioProcessor> (
        static_cast<shaper::ShaperAudioProcessor*> (createPluginFilter()));
}

void linkEq (shaper::ShaperAudioProcessor& processor, std::initializer_list<int> stages)
{
    // The same id in every listed stage is what links them to each other.
    for (int stage : stages)
        processor.links().state().linkIds[(size_t) shaper::eqGroup][(size_t) stage] = 1;
    const shaper::ShaperAudioProcessor::EditLock lock (processor);
}

// A host write of a claimed EQ lane, as the audio thread delivers it.
void hostEqLaneWrite (benchmark::State& state)
{
    auto processor = makeProcessor();
    processor->pools().assignEqSlot (0, 1, 0);
    auto* lane = processor->pools().eqPool().laneParameter (0, 0);
    int i = 0;
    for (auto _ : state)
        lane->setValueNotifyingHost ((float) (++i % 100) / 100.0f);
}
BENCHMARK (hostEqLaneWrite);

// A user edit of an EQ node with three EQ-linked stages.
void eqNodeChangedThreeLinked (benchmark::State& state)
{
    auto processor = makeProcessor();
    linkEq (*processor, { 0, 1, 2 });
    int i = 0;
    // The value climbs from -11 to 11 and drops to -12 on every 24th pass, so no call repeats the
    // previous one.
    for (auto _ : state)
        processor->eqNodes().setEqNodeField (0, 1, 0, (float) (++i % 24) - 12.0f, 0);
}
BENCHMARK (eqNodeChangedThreeLinked);

// The tick's relabel check with 24 claims (16 nodes, 8 segments) on a stage's curve.
void refreshSlotNodeIndexes (benchmark::State& state)
{
    auto processor = makeProcessor();
    auto& curve = processor->stageArea().stage (0).layers[0];
    {
        const shaper::ShaperAudioProcessor::EditLock lock (*processor);
        for (int n = 0; n < 16; ++n)
            curve.insertNode (-0.9f + 0.1f * (float) n, 0.0f);
        // Runs after the last insertion, so that all sixteen new nodes are there to receive their
        // uids.
        curve.ensureNodeUids();
    }
    for (int slot = 0; slot < 16; ++slot)
        processor->pools().assignCurveSlot (true, 0, slot + 1, 0, slot);
    for (int slot = 0; slot < 8; ++slot)
        processor->pools().assignCurveSlot (false, 0, slot + 1, 0, slot);
    for (auto _ : state)
        processor->pools().refreshCurveSlotNodeIndexes();
}
BENCHMARK (refreshSlotNodeIndexes);

void resetOneEqNode (benchmark::State& state)
{
    auto processor = makeProcessor();
    for (auto _ : state)
    {
        // Moves the field first so that the reset has a change to undo; the figure covers both
        // calls.
        processor->eqNodes().setEqNodeField (3, 2, 0, 6.0f, 0);
        processor->eqNodes().resetEqNode (3, 2);
    }
}
BENCHMARK (resetOneEqNode);

} // namespace
