#include "processor/ShaperAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <memory>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
constexpr int benchStage = shaper::c2r2;

shaper::CurveTable constantTable (float value)
{
    shaper::CurveTable table;
    shaper::CurveTable::makeBlank (table);
    for (int i = 0; i < shaper::CurveTable::totalPointCount; ++i)
        table.point (i) = value;
    table.setFlagWord (shaper::CurveTable::flagFineValid);
    return table;
}

void setPlain (shaper::ShaperAudioProcessor& processor, const char* name, float value)
{
    auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (
        processor.parameters().getParameter (juce::String (shaper::stagePrefix (benchStage)) + name));
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

/** A prepared processor whose stage holds 16 saved frames, sits between four cells and has
    taken its bank over; the calling thread is recorded as the audio thread. */
std::unique_ptr<shaper::ShaperAudioProcessor> makeGridProcessor()
{
    std::unique_ptr<shaper::ShaperAudioProcessor> processor (
        static_cast<shaper::ShaperAudioProcessor*> (createPluginFilter()));
    processor->prepareToPlay (48000.0, 512);
    auto& record = processor->stageArea().stage (benchStage);
    for (int cell = 0; cell < shaper::framesPerSet; ++cell)
        record.layers[0].storeFrame (cell, constantTable (0.05f * (float) cell - 0.4f));
    setPlain (*processor, "framePos", 1.25f);
    setPlain (*processor, "framePosY", 1.5f);
    processor->frames().refreshGridCells();
    processor->frames().ensureFrameBanks();
    processor->frames().publishStageFrames (benchStage);
    auto& frames = record.frames;
    if (frames.bankExchange.take())
        frames.currentBank = frames.bankExchange.frontSlot();
    processor->setAudioThreadId (shaper::currentThreadIdentity());
    processor->frames().gridStep();
    return processor;
}

// The audio side's bilinear blend of four bank frames into audio model A's base table.
void gridBlend (benchmark::State& state)
{
    auto processor = makeGridProcessor();
    for (auto _ : state)
        benchmark::DoNotOptimize (processor->frames().gridBlend (benchStage));
    processor->setAudioThreadId (shaper::noThread);
}
BENCHMARK (gridBlend);

// Baking all sixteen frames through layer A's curve and handing the set to player A.
void gridRebakeSixteenFrames (benchmark::State& state)
{
    auto processor = makeGridProcessor();
    auto& audio = processor->stageArea().stage (benchStage).audio;
    for (auto _ : state)
    {
        audio.gridComplete = 0;
        benchmark::DoNotOptimize (processor->frames().gridRebake (benchStage, true, -1.0f));
    }
    processor->setAudioThreadId (shaper::noThread);
}
BENCHMARK (gridRebakeSixteenFrames)->Unit (benchmark::kMicrosecond);

// A tick's grid work when nothing moved (range 0), and when every stage blends again (range 1).
void refreshGridCellsPerTick (benchmark::State& state)
{
    auto processor = makeGridProcessor();
    processor->setAudioThreadId (shaper::noThread);
    const bool reblend = state.range (0) != 0;
    for (auto _ : state)
    {
        if (reblend)
            processor->frames().gridCache (benchStage).x = -1.0f;
        processor->frames().refreshGridCells();
    }
}
BENCHMARK (refreshGridCellsPerTick)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);

void syncGridCellsPerTick (benchmark::State& state)
{
    auto processor = makeGridProcessor();
    processor->setAudioThreadId (shaper::noThread);
    processor->frames().syncGridCells();
    for (auto _ : state)
        processor->frames().syncGridCells();
}
BENCHMARK (syncGridCellsPerTick)->Unit (benchmark::kMicrosecond);
} // namespace
