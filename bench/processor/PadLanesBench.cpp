#include "chain/PadOps.h"
#include "params/ProgrammaticChange.h"
#include "processor/ShaperAudioProcessor.h"
#include "state/DefaultPadRoutes.h"
#include "state/SlotSections.h"

#include <benchmark/benchmark.h>

#include <memory>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
using shaper::ShaperAudioProcessor;
constexpr int blockSize = 512;
constexpr int c2r2 = 8;

std::unique_ptr<ShaperAudioProcessor> makeProcessor()
{
    std::unique_ptr<ShaperAudioProcessor> processor (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
    processor->setRateAndBufferSizeDetails (48000.0, blockSize);
    processor->prepareToPlay (48000.0, blockSize);
    return processor;
}

// The built-in bank of a stage rebuilt against the curve's own chain: the matching and install of a
// routing change that changes nothing.
void BM_BuildAndInstallPadChain (benchmark::State& state)
{
    auto processor = makeProcessor();
    const auto bank = shaper::slot::readStageSlots (processor->model().slotRoutingTree(), c2r2);
    auto& curve = processor->stageArea().stage (c2r2).layers[0];
    for (auto _ : state)
    {
        std::vector<shaper::chain::OpMatch> matches;
        auto ops = shaper::chain::buildPadOps (bank, &curve.chain->ops, matches, 0);
        benchmark::DoNotOptimize (curve.installPadChain (std::move (ops), matches));
    }
}
BENCHMARK (BM_BuildAndInstallPadChain);

// The audio poll of one stage's 80 lanes, every lane moved since the last poll.
void BM_PollLaneValuesAudio (benchmark::State& state)
{
    auto processor = makeProcessor();
    std::vector<juce::AudioProcessorParameter*> lanes;
    for (int pad = 0; pad < 5; ++pad)
        for (int side = 0; side < 2; ++side)
            for (int lane = 0; lane < 8; ++lane)
                lanes.push_back (processor->pads().laneParameter (c2r2, pad, side, lane));
    float value = 0.1f;
    for (auto _ : state)
    {
        state.PauseTiming();
        value = value > 0.8f ? 0.1f : value + 0.01f;
        for (auto* lane : lanes)
            lane->setValue (value);
        state.ResumeTiming();
        bool moved = false;
        benchmark::DoNotOptimize (processor->pads().pollLaneValues (c2r2, true, moved, 2));
    }
}
BENCHMARK (BM_PollLaneValuesAudio);

// The write-back of all twelve stages with nothing to write (audio stopped).
void BM_SyncPadLanes (benchmark::State& state)
{
    auto processor = makeProcessor();
    for (auto _ : state)
    {
        for (int stage = 0; stage < shaper::numStages; ++stage)
        {
            processor->model().stageEditState (stage).writeBackPending.store (true);
            processor->model().stageEditState (stage).writeBackForced.store (true);
        }
        processor->pads().syncPadLanes();
    }
}
BENCHMARK (BM_SyncPadLanes);

// One stage's live control tables rebuilt keeping their values.
void BM_RemapStageLanes (benchmark::State& state)
{
    auto processor = makeProcessor();
    for (auto _ : state)
        processor->pads().remapStageLanes (c2r2, true);
}
BENCHMARK (BM_RemapStageLanes);

// One host change of a parameter that the hold guard listens to (no gesture open).
void BM_HandOnLanesPerChange (benchmark::State& state)
{
    auto processor = makeProcessor();
    auto& guard = processor->pads().handOnLanes();
    const int count = processor->getParameters().size();
    int index = 0;
    for (auto _ : state)
    {
        guard.parameterValueChanged (index, 0.5f);
        index = index + 1 == count ? 0 : index + 1;
    }
}
BENCHMARK (BM_HandOnLanesPerChange);

// The live control update of one stage layer in the audio-side synchronisation.
void BM_ApplyLiveControls (benchmark::State& state)
{
    auto processor = makeProcessor();
    auto& model = processor->stageArea().stage (c2r2).audio.audioModels[0];
    for (auto _ : state)
    {
        bool stepped = false;
        benchmark::DoNotOptimize (processor->pads().applyLiveControls (c2r2, 0, model, 0.3f, stepped, false));
    }
}
BENCHMARK (BM_ApplyLiveControls);

} // namespace
