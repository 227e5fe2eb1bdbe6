#include "processor/IdentityCurveTable.h"
#include "processor/ShaperAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
constexpr int benchStage = shaper::c2r2;

std::unique_ptr<shaper::ShaperAudioProcessor> makeProcessor()
{
    return std::unique_ptr<shaper::ShaperAudioProcessor> (
        static_cast<shaper::ShaperAudioProcessor*> (createPluginFilter()));
}

shaper::CurveTable constantTable (float value)
{
    shaper::CurveTable table;
    shaper::CurveTable::makeBlank (table);
    for (int i = 0; i < shaper::CurveTable::totalPointCount; ++i)
        table.point (i) = value;
    table.setFlagWord (shaper::CurveTable::flagFineValid);
    return table;
}

/** Frames in the first n cells of the snake order the import fills. */
void storeFrames (shaper::model::CurveModel& layer, int n)
{
    static const int cells[] = { 5, 0, 1, 2, 3, 7, 6, 4, 8, 9, 10, 11, 15, 14, 13, 12 };
    for (int k = 0; k < n; ++k)
        layer.storeFrame (cells[k], constantTable (0.1f * (float) k - 0.5f));
}

// The relaxation and blend of the empty cells, with 1 or 15 saved frames.
void fillFrameGrid (benchmark::State& state)
{
    std::array<bool, shaper::framesPerSet> set{};
    std::array<const float*, shaper::framesPerSet> saved{};
    std::vector<std::vector<float>> tables;
    const int count = (int) state.range (0);
    for (int k = 0; k < count; ++k)
    {
        const int cell = (5 + 3 * k) % shaper::framesPerSet;
        tables.emplace_back ((size_t) shaper::CurveTable::totalPointCount, 0.01f * (float) k);
        set[(size_t) cell] = true;
        saved[(size_t) cell] = tables.back().data();
    }
    auto storage = std::make_unique<shaper::FrameSet>();
    std::array<bool, shaper::framesPerSet> filled{};
    for (auto _ : state)
    {
        shaper::FrameGrid::fillFrameGrid (set, saved, shaper::identityCurveTable, *storage, filled);
        benchmark::DoNotOptimize (storage->data());
    }
}
BENCHMARK (fillFrameGrid)->Arg (1)->Arg (15);

// The filled tables of an unchanged grid, read from the stage's cache.
void frameGridTablesFromCache (benchmark::State& state)
{
    auto processor = makeProcessor();
    auto& layer = processor->stageArea().stage (benchStage).layers[0];
    storeFrames (layer, 4);
    shaper::FrameGrid::FrameTableRefs out;
    processor->frames().frameGridTables (layer, benchStage, out);
    for (auto _ : state)
    {
        processor->frames().frameGridTables (layer, benchStage, out);
        benchmark::DoNotOptimize (out.data());
    }
}
BENCHMARK (frameGridTablesFromCache);

// A frame-bank publication after the saved frames changed: fill, bake of the ghost, copies.
void publishStageFrames (benchmark::State& state)
{
    auto processor = makeProcessor();
    auto& layer = processor->stageArea().stage (benchStage).layers[0];
    storeFrames (layer, (int) state.range (0));
    processor->frames().ensureFrameBanks();
    for (auto _ : state)
    {
        ++layer.framesRevision; // a new signature, so the bank is rebuilt
        processor->frames().publishStageFrames (benchStage);
        auto& exchange = processor->stageArea().stage (benchStage).frames.bankExchange;
        benchmark::DoNotOptimize (exchange.take());
    }
}
BENCHMARK (publishStageFrames)->Arg (1)->Arg (15);
} // namespace
