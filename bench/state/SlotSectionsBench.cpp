#include "state/SlotSections.h"
#include "state/SlotTestTrees.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace shaper;

constexpr int stageCount = 12;
constexpr int segmentsPerStage = 31;
constexpr std::uint32_t firstNodeUid = 1000;

slot::Slot movedBender (int index)
{
    auto routing = defaultPadRoute (slot::Slot::benderId);
    routing.main.mix = 0.5f + 0.01f * (float) index;
    return routing;
}

/** The largest routing tree a session holds: plugin-wide routings, and in each of the 12 sections
    all five pads moved and a bender entry for each of the 31 segments of a 32-node curve. */
juce::ValueTree fullTree()
{
    auto tree = slot::writeSlotList ({ test::movedSlot (5), test::movedSlot (4) });
    for (int stage = 0; stage < stageCount; ++stage)
    {
        juce::Array<slot::Slot> pads;
        for (const int id : { 0, 1, 2, 3, 6 })
            pads.add (test::movedSlot (id));
        tree = slot::replaceStageSlots (tree, stage, slot::writeSlotList (pads));
        for (int segment = 0; segment < segmentsPerStage; ++segment)
            tree = slot::replaceSegmentSlot (tree, stage, firstNodeUid + (std::uint32_t) segment,
                                             firstNodeUid + (std::uint32_t) segment + 1, movedBender (segment));
    }
    return tree;
}

void readStageSlotsOfAFullTree (benchmark::State& state)
{
    const auto tree = fullTree();
    for (auto _ : state)
        benchmark::DoNotOptimize (slot::readStageSlots (tree, 7));
}

void replaceSegmentSlotOfAFullTree (benchmark::State& state)
{
    const auto tree = fullTree();
    const auto routing = movedBender (40);
    for (auto _ : state)
        benchmark::DoNotOptimize (slot::replaceSegmentSlot (tree, 7, firstNodeUid + 15, firstNodeUid + 16, routing));
}

void mergeSlotListOfAFullTree (benchmark::State& state)
{
    const auto tree = fullTree();
    const auto list = slot::copyStageSlotsTree (tree, 3);
    for (auto _ : state)
        benchmark::DoNotOptimize (slot::mergeSlotList (tree, 7, list));
}
/** The floor of every function that returns a new tree: one deep copy of the input. */
void deepCopyOfAFullTree (benchmark::State& state)
{
    const auto tree = fullTree();
    for (auto _ : state)
        benchmark::DoNotOptimize (tree.createCopy());
}
} // namespace

// Each runs on every pad edit.
BENCHMARK (readStageSlotsOfAFullTree)->Unit (benchmark::kMicrosecond);
BENCHMARK (replaceSegmentSlotOfAFullTree)->Unit (benchmark::kMicrosecond);
BENCHMARK (mergeSlotListOfAFullTree)->Unit (benchmark::kMicrosecond);
BENCHMARK (deepCopyOfAFullTree)->Unit (benchmark::kMicrosecond);
