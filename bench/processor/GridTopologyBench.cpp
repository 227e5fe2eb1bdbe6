/*
 * Times structural edits of the stage grid, the routing matrix read and an idle band
 * reconciliation. The edits are arranged to be repeatable: a swap is undone by the next swap, an
 * added band is removed again, and created cells are deleted before the next round. Without that,
 * later iterations would work on a different grid from the first.
 */
#include "processor/ShaperAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <memory>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

// The grid structure operations the editor's stage map and band overlay run on the message thread,
// and the band reconciliation every tick runs.
namespace
{
// The processor is left unprepared, since nothing here renders audio.
std::unique_ptr<shaper::ShaperAudioProcessor> makeProcessor()
{
    return std::unique_ptr<shaper::ShaperAudioProcessor> (
        static_cast<shaper::ShaperAudioProcessor*> (createPluginFilter()));
}

void setPlain (shaper::ShaperAudioProcessor& processor, const juce::String& id, float plain)
{
    if (auto* parameter = processor.parameters().getParameter (id))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

// A stage with something in every part: 24 nodes on both layers, twelve EQ nodes on both EQs and
// its levels moved.
void fillStage (shaper::ShaperAudioProcessor& processor, int stage, float offset)
{
    {
        // The inner scope ends the edit lock once both layers are filled, before the EQ fields,
        // parameters and cell are set.
        const shaper::ShaperAudioProcessor::EditLock lock (processor);
        for (int layer = 0; layer < 2; ++layer)
        {
            auto& curve = processor.stageArea().stage (stage).layers[(size_t) layer];
            // The 22 insertions run from x = -0.95 to 0.835, and join the nodes a layer already
            // has to make 24.
            for (int n = 0; n < 22; ++n)
                curve.insertNode (-0.95f + 0.085f * (float) n, offset + 0.02f * (float) n - 0.2f);
            curve.ensureNodeUids();
        }
    }
    // The EQ sides of a stage lie numStages apart, so a side index is either the stage itself or
    // the stage plus numStages. With an offset of 0.1, field 0 runs from 1.0 at node 0 to 6.5 at
    // node 11.
    for (int side : { stage, stage + shaper::numStages })
        for (int node = 0; node < 12; ++node)
            processor.eqNodes().setEqNodeField (side, node, 0, offset * 10.0f + (float) node * 0.5f, 0);
    const auto prefix = shaper::stagePrefixString (stage);
    setPlain (processor, prefix + "drive", 6.0f + offset);
    setPlain (processor, prefix + "outGain", -3.0f);
    setPlain (processor, prefix + "mix", 70.0f);
    processor.grid().createCell (stage);
}

// The offsets 0.1 and -0.1 give the two stages different contents, so a swap has real differences
// to exchange. Both stay full throughout, whichever way round they are.
void swapTwoFullStages (benchmark::State& state)
{
    auto processor = makeProcessor();
    fillStage (*processor, shaper::c1r2, 0.1f);
    fillStage (*processor, shaper::c3r2, -0.1f);
    for (auto _ : state)
        processor->grid().swapStages (shaper::c1r2, shaper::c3r2, "Swap stages");
}
BENCHMARK (swapTwoFullStages)->Unit (benchmark::kMillisecond);

// The reported time covers the pair, adding and removing, not either one alone.
void addAndRemoveBand (benchmark::State& state)
{
    auto processor = makeProcessor();
    for (auto _ : state)
    {
        processor->grid().addBand (1, 1000.0f);
        processor->grid().removeBand (1, false);
    }
}
BENCHMARK (addAndRemoveBand)->Unit (benchmark::kMillisecond);

void createThreeCells (benchmark::State& state)
{
    auto processor = makeProcessor();
    for (auto _ : state)
    {
        processor->grid().createCells ({ shaper::c1r1, shaper::c1r2, shaper::c1r3 }, 0, -1);
        // Only the creation is timed. The cells are deleted with the clock stopped, so the next
        // iteration creates them anew.
        state.PauseTiming();
        for (int stage : { shaper::c1r1, shaper::c1r2, shaper::c1r3 })
            processor->grid().deleteCell (stage);
        state.ResumeTiming();
    }
}
BENCHMARK (createThreeCells)->Unit (benchmark::kMillisecond);

void routingMatrix (benchmark::State& state)
{
    auto processor = makeProcessor();
    // Three extra cells in different columns give the matrix more than the starting grid to
    // describe.
    processor->grid().createCells ({ shaper::c1r1, shaper::c3r2, shaper::c4r3 }, 0, -1);
    std::array<float, 36> gains{};
    for (auto _ : state)
    {
        processor->grid().routingMatrix (gains);
        benchmark::DoNotOptimize (gains);
    }
}
BENCHMARK (routingMatrix);

// A tick's band reconciliation with nothing to do: no band row to create, no edited hidden stage.
void idleSyncColumnBands (benchmark::State& state)
{
    auto processor = makeProcessor();
    for (auto _ : state)
        processor->grid().syncColumnBands();
}
BENCHMARK (idleSyncColumnBands);
} // namespace
