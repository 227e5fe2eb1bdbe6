#include "processor/ShaperAudioProcessor.h"

#include "params/ParameterWrites.h"
#include "state/MorphWeights.h"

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

// A full state for cell `cell`: every morph row off its default and every stage layer's curve bent.
void makeFullState (ShaperAudioProcessor& processor, int cell)
{
    for (const auto& [id, row] : processor.morphRowById)
    {
        auto* parameter = processor.parameters.getParameter (id);
        shaper::setNormalisedProgrammaticallyIfChanged (parameter, (float) ((cell * 7 + row) % 16) / 15.0f);
    }
    for (int stage = 0; stage < shaper::numStages; ++stage)
        for (auto& curve : processor.stageArea.stage (stage).layers)
        {
            auto node = curve.nodes[1];
            node.y = 0.05f * (float) (cell % 8) - 0.2f;
            curve.replaceNodeClamped (1, node);
        }
}

// A processor with all sixteen cells filled, prepared, built and published.
std::unique_ptr<ShaperAudioProcessor> makeSixteenCells()
{
    auto processor = makeProcessor();
    for (int cell = 0; cell < shaper::morphCellCount; ++cell)
    {
        makeFullState (*processor, cell);
        processor->storeMorphCell (cell);
    }
    processor->buildMorphCellTables();
    return processor;
}

// One engine step's blend on the audio side with sixteen filled cells: range 0 while the position
// moves (every row re-evaluated), 1 while it rests (rows whose value stands are skipped).
void morphBlendStep (benchmark::State& state)
{
    auto processor = makeSixteenCells();
    const auto* set = processor->newestMorphCellSet();
    auto& position = *processor->parameters.getParameter ("morphPos");
    const bool moving = state.range (0) == 0;
    int step = 0;
    for (auto _ : state)
    {
        if (moving)
            position.setValueNotifyingHost ((float) (step++ % 300) / 300.0f);
        benchmark::DoNotOptimize (processor->applyMorphBlend (set, true));
    }
    state.SetLabel (moving ? "moving" : "resting");
}
BENCHMARK (morphBlendStep)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);

// Rebuilding the blend rows from sixteen full cells.
void prepareSixteenCells (benchmark::State& state)
{
    auto processor = makeSixteenCells();
    for (auto _ : state)
        processor->prepareMorphCells();
}
BENCHMARK (prepareSixteenCells)->Unit (benchmark::kMillisecond);

// The weights at a moving point with all sixteen cells filled.
void cellWeightsSixteen (benchmark::State& state)
{
    std::array<bool, 16> filled{};
    filled.fill (true);
    std::array<int, 4> cells{};
    std::array<float, 4> weights{};
    float x = 0.0f;
    for (auto _ : state)
    {
        x = x > 2.9f ? 0.013f : x + 0.0137f;
        benchmark::DoNotOptimize (shaper::morph::cellWeights (filled, x, 3.0f - x, cells, weights));
    }
}
BENCHMARK (cellWeightsSixteen);

// Storing a full state into a cell.
void storeFullCell (benchmark::State& state)
{
    auto processor = makeProcessor();
    makeFullState (*processor, 5);
    for (auto _ : state)
        benchmark::DoNotOptimize (processor->storeMorphCell (5));
}
BENCHMARK (storeFullCell)->Unit (benchmark::kMillisecond);

} // namespace
