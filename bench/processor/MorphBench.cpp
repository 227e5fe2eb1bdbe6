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
    for (const auto& [id, row] : processor.morph().rowById())
    {
        auto* parameter = processor.parameters().getParameter (id);
        shaper::setNormalisedProgrammaticallyIfChanged (parameter, (float) ((cell * 7 + row) % 16) / 15.0f);
    }
    for (int stage = 0; stage < shaper::numStages; ++stage)
        for (auto& curve : processor.stageArea().stage (stage).layers)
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
        processor->morph().storeMorphCell (cell);
    }
    {
        const shaper::ShaperAudioProcessor::EditLock lock (*processor);
        processor->morph().prepareChangedMorphCells();
        processor->morph().bakeAllMorphCells();
    }
    return processor;
}

// One engine step's blend on the audio side with sixteen filled cells: range 0 while the position
// moves (every row re-evaluated), 1 while it rests (rows whose value stands are skipped).
void morphBlendStep (benchmark::State& state)
{
    auto processor = makeSixteenCells();
    const auto* set = processor->morph().newestMorphCellSet();
    auto& position = *processor->parameters().getParameter ("morphPos");
    const bool moving = state.range (0) == 0;
    int step = 0;
    for (auto _ : state)
    {
        if (moving)
            position.setValueNotifyingHost ((float) (step++ % 300) / 300.0f);
        benchmark::DoNotOptimize (processor->morph().applyMorphBlend (set, shaper::MorphEngine::Side::audioThread));
    }
    state.SetLabel (moving ? "moving" : "resting");
}
BENCHMARK (morphBlendStep)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);

// Rebuilding the blend rows from sixteen full cells.
void prepareSixteenCells (benchmark::State& state)
{
    auto processor = makeSixteenCells();
    for (auto _ : state)
        processor->morph().prepareMorphCells();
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
        benchmark::DoNotOptimize (processor->morph().storeMorphCell (5));
}
BENCHMARK (storeFullCell)->Unit (benchmark::kMillisecond);

// The morph step's table blend: 24 tables of four different cells, every call with new weights.
void blendCellTablesFourCells (benchmark::State& state)
{
    auto processor = makeSixteenCells();
    const int cells[4] = { 5, 6, 9, 10 };
    float shift = 0.0f;
    for (auto _ : state)
    {
        shift = shift > 0.2f ? 0.0f : shift + 0.001f;
        const float weights[4] = { 0.25f + shift, 0.25f, 0.25f, 0.25f - shift };
        benchmark::DoNotOptimize (
            processor->morph().blendCellTables (cells, weights, 4, shaper::MorphEngine::Side::messageThread));
    }
    state.SetLabel ("24 tables, 4 cells");
}
BENCHMARK (blendCellTablesFourCells)->Unit (benchmark::kMicrosecond);

// The EQ-node blend over four cells whose nodes differ: range 0 a forced, full blend on every
// call, 1 a repeat with the same cells and weights (the early exit).
void blendEqNodesFourCells (benchmark::State& state)
{
    auto processor = makeProcessor();
    for (int cell = 0; cell < shaper::morphCellCount; ++cell)
    {
        for (int side = 0; side < shaper::eqnode::numSides; ++side)
            for (int node = 0; node < 4; ++node)
                processor->eqNodes().setEqNodeField (side, node, 0, (float) ((cell + node) % 9) - 4.0f, 1);
        processor->morph().storeMorphCell (cell);
    }
    {
        const shaper::ShaperAudioProcessor::EditLock lock (*processor);
        processor->morph().prepareChangedMorphCells();
    }
    processor->morph().publishMorphCells();
    const auto* set = processor->morph().newestMorphCellSet();
    const int cells[4] = { 5, 6, 9, 10 };
    const float weights[4] = { 0.4f, 0.3f, 0.2f, 0.1f };
    const bool full = state.range (0) == 0;
    processor->morph().blendEqNodes (*set, cells, weights, 4, true, shaper::MorphEngine::Side::audioThread);
    for (auto _ : state)
        processor->morph().blendEqNodes (*set, cells, weights, 4, full, shaper::MorphEngine::Side::audioThread);
    state.SetLabel (full ? "full" : "early exit");
}
BENCHMARK (blendEqNodesFourCells)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);

} // namespace
