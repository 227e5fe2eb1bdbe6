#include "engine/ThreadIdentity.h"
#include "processor/ShaperAudioProcessor.h"
#include "state/DefaultPadRoutes.h"
#include "state/SlotTree.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

// Motion capture and the live curve update: the per-block audio work, one time slice of a partial
// bake, the live evaluator's per-sample cost against a plain table lookup, and recording a point.

namespace
{
using shaper::ShaperAudioProcessor;
constexpr int blockSize = 512;
constexpr double rate = 48000.0;
constexpr int numStages = 12;

std::unique_ptr<ShaperAudioProcessor> makeProcessor()
{
    std::unique_ptr<ShaperAudioProcessor> processor (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
    processor->setRateAndBufferSizeDetails (rate, blockSize);
    processor->prepareToPlay (rate, blockSize);
    return processor;
}

/** Runs the call as the rendering thread would. */
template <typename Call>
void asAudioThread (ShaperAudioProcessor& processor, Call&& call)
{
    processor.setAudioThreadId (shaper::currentThreadIdentity());
    call();
    processor.setAudioThreadId (shaper::noThread);
}

/** Routes warp.gamma onto the first pad of a stage's layer A; its uid, 0 when refused. */
std::uint32_t routeGamma (ShaperAudioProcessor& processor, int stage)
{
    auto routing = shaper::defaultPadRoute (0);
    routing.main = shaper::slot::makeSingleSide ("warp.gamma", 5);
    juce::Array<shaper::slot::Slot> list;
    list.add (routing);
    if (!processor.pads().setStageRoutingTree (stage, shaper::slot::writeSlotList (list), 0))
        return 0;
    for (const auto& op : processor.stageArea().stage (stage).layers[0].chain->ops)
        if (op.hasAlgoId ("warp.gamma") && op.padSlot != shaper::chain::Op::noPad)
            return op.uid;
    return 0;
}

// One block's consumption with 8 active motions in every one of the 12 stages.
void BM_ConsumeMotionEvents12x8 (benchmark::State& state)
{
    auto processor = makeProcessor();
    double wall = 0.0;
    processor->motion().wallClock = [&wall] { return wall; };
    asAudioThread (*processor, [&] { processor->motion().consumeMotionEvents (blockSize, false); });
    float value = 0.0f;
    for (auto _ : state)
    {
        state.PauseTiming();
        value = value > 0.9f ? 0.0f : value + 0.01f;
        for (int stage = 0; stage < numStages; ++stage)
            for (int k = 0; k < 8; ++k)
                processor->motion().recordSegmentMotion (stage, 0, 100u + (std::uint32_t) k, k, value, value + 0.05f);
        wall += blockSize / rate;
        state.ResumeTiming();
        asAudioThread (*processor, [&] { processor->motion().consumeMotionEvents (blockSize, false); });
    }
    int active = 0;
    for (int stage = 0; stage < numStages; ++stage)
        active += processor->motion().audioActiveCount (stage);
    state.counters["activeSlots"] = active;
}
BENCHMARK (BM_ConsumeMotionEvents12x8);

// One block's live curve update with a dragged warp on the first layer of each of the 12 stages
// (the layers' live controls gathered as well, up to 24 each).
void BM_UpdateLiveCurves12Layers (benchmark::State& state)
{
    auto processor = makeProcessor();
    std::uint32_t uids[numStages]{};
    for (int stage = 0; stage < numStages; ++stage)
        uids[stage] = routeGamma (*processor, stage);
    const auto& param = shaper::algo::find ("warp.gamma")->controls[0];
    int move = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        const float u = 0.5f + 0.45f * std::sin (0.1f * (float) ++move);
        for (int stage = 0; stage < numStages; ++stage)
            if (uids[stage] != 0)
                processor->pads().setInstanceControl (stage, 0, uids[stage], 0,
                                                      param.min + u * (param.max - param.min));
        state.ResumeTiming();
        asAudioThread (*processor, [&] { processor->liveCurves().updateLiveCurves (blockSize); });
    }
    int controls = 0;
    for (int stage = 0; stage < numStages; ++stage)
        controls += processor->liveCurves().liveBake (stage, 0).controlCount;
    state.counters["liveControls"] = controls;
    state.counters["bakesRun"] = processor->liveCurves().liveBakeCounters().totalRun.load();
}
BENCHMARK (BM_UpdateLiveCurves12Layers);

// One time slice of a partial table: 520 entries of the audio copy's range bake.
void BM_PartialBake520 (benchmark::State& state)
{
    auto processor = makeProcessor();
    routeGamma (*processor, 8);
    auto& copy = processor->stageArea().stage (8).audio.audioModels[0];
    shaper::CurveTable table;
    shaper::CurveTable::makeBlank (table);
    int from = 0;
    for (auto _ : state)
    {
        copy.bakeRange (table, from, from + 520, nullptr);
        from = from + 520 >= shaper::CurveTable::totalPointCount ? 0 : from + 520;
        benchmark::DoNotOptimize (table.coarse[0]);
    }
}
BENCHMARK (BM_PartialBake520);

// 512 samples through a player while the live evaluator runs (range 0) and through the plain
// table lookup it bakes into (range 1).
void BM_LiveEvaluatorAgainstTableLookup (benchmark::State& state)
{
    auto processor = makeProcessor();
    const auto uid = routeGamma (*processor, 8);
    const auto& param = shaper::algo::find ("warp.gamma")->controls[0];
    auto& player = processor->stageArea().stage (8).players[0];
    const bool live = state.range (0) == 0;
    if (live)
    {
        processor->pads().beginPadGesture (8, 0);
        for (int move = 0; move < 40 && !player.isLive(); ++move)
        {
            processor->pads().setInstanceControl (8, 0, uid, 0,
                                                  param.min + (0.3f + 0.01f * (float) move) * (param.max - param.min));
            asAudioThread (*processor, [&] { processor->liveCurves().updateLiveCurves (blockSize); });
            for (int i = 0; i < blockSize; ++i)
                player.step (0.0f);
        }
        if (!player.isLive())
            state.SkipWithError ("the live evaluator never started");
    }
    const shaper::CurveTable* table = player.getCurrentTable();
    float x = -1.0f;
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int i = 0; i < blockSize; ++i)
        {
            x = x >= 1.0f ? -1.0f : x + 1.0f / 256.0f;
            sum += live ? player.step (x) : shaper::CurveTable::lookup (*table, x, shaper::CurveTable::linear);
        }
        benchmark::DoNotOptimize (sum);
    }
    state.SetItemsProcessed (state.iterations() * blockSize);
}
BENCHMARK (BM_LiveEvaluatorAgainstTableLookup)->Arg (0)->Arg (1);

// Recording one point of a pad-control motion on the message side.
void BM_RecordMotion (benchmark::State& state)
{
    auto processor = makeProcessor();
    double wall = 0.0;
    processor->motion().wallClock = [&wall] { return wall; };
    asAudioThread (*processor, [&] { processor->motion().consumeMotionEvents (blockSize, false); });
    int count = 0;
    for (auto _ : state)
    {
        wall += 0.005;
        processor->motion().recordMotion (8, 0, 3, 0, 77u, 0.2f, 0.3f, std::nanf (""), std::nanf (""));
        if (++count % 32 == 0)
        {
            state.PauseTiming();
            asAudioThread (*processor, [&] { processor->motion().consumeMotionEvents (blockSize, false); });
            state.ResumeTiming();
        }
    }
}
BENCHMARK (BM_RecordMotion);
} // namespace
