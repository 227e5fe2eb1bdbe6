/*
 * Times the hand-over of curves from the publishing side to the audio side, the audio side's own
 * rebakes, and the construction of a processor. Publisher and consumer run on the same thread, so
 * the figures hold the cost of the work without contention between threads. A publication or bake
 * leaves state behind, so the loops mark curves dirty or request bakes again, and consume, reset
 * or cancel the results before the next round. Where a real-time factor is reported, the cost is
 * set against the audio duration that the work has to fit into.
 */
#include "RealtimeFactor.h"
#include "processor/ShaperAudioProcessor.h"
#include "processor/SlotExchange.h"

#include <memory>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
using shaper::ShaperAudioProcessor;
constexpr double sampleRate = 48000.0;
constexpr double stepSeconds = 1.0 / 90.0;

// Publishes the initial curves and advances the audio clock by one block, so the benchmarks start
// after this first hand-over.
std::unique_ptr<ShaperAudioProcessor> makePrepared (int blockSize)
{
    std::unique_ptr<ShaperAudioProcessor> processor (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
    processor->prepareToPlay (sampleRate, blockSize);
    processor->curveBridge().publishCurves (-1.0f);
    processor->curveBridge().advanceAudioClock (blockSize, false);
    return processor;
}

// A curve of 32 nodes, the most a layer holds: the slowest one to bake.
void makeWorstCaseCurve (shaper::model::CurveModel& curve)
{
    // The loop ends on the node count, so nodes the curve already has count towards the 32.
    for (int i = 0; curve.nodes.size() < (size_t) shaper::model::CurveModel::maxNodes; ++i)
        curve.insertNode (-0.95f + 0.06f * (float) i, 0.8f * std::sin (0.7f * (float) i));
}

// One full round trip: write the back slot, publish, take, read the front slot. The changing value
// gives each publication new content.
void slotExchangePublishAndTake (benchmark::State& state)
{
    shaper::SlotExchange<int> exchange;
    int value = 0;
    for (auto _ : state)
    {
        exchange.backSlot() = ++value;
        exchange.publish();
        benchmark::DoNotOptimize (exchange.take());
        benchmark::DoNotOptimize (exchange.frontSlot());
    }
}

void publishStageCurvesPerStage (benchmark::State& state)
{
    auto processor = makePrepared (512);
    auto& stage = processor->stageArea().stage (shaper::c2r2);
    stage.layers[0].insertNode (0.3f, 0.6f);
    for (auto _ : state)
    {
        // The flag is raised again each time so that the layer counts as changed and is published
        // anew.
        stage.curveDirty[0] = true;
        processor->curveBridge().publishStageCurves (shaper::c2r2, -1.0f);
        // These two lines play the consumer: they take the snapshot and mark the published
        // sequence as consumed, so the next iteration does not meet an outstanding publication.
        // Their cost is included in the timing.
        stage.curvePublication.exchange.take();
        stage.curvePublication.consumedSequence.store (stage.curvePublication.publishedSequence);
    }
}

void takeOverOfTwelveDirtyStages (benchmark::State& state)
{
    constexpr int blockSize = 512;
    auto processor = makePrepared (blockSize);
    const auto realtime = shaper::bench::RealtimeFactor (blockSize, sampleRate);
    for (auto _ : state)
    {
        // Marking, publishing and resetting the players happen with the clock stopped, leaving
        // only takeOverSnapshots in the measurement. The players are reset so that what an earlier
        // take-over left in them does not carry into the next one.
        state.PauseTiming();
        processor->curveBridge().markAllStagesDirty();
        processor->curveBridge().publishCurves (-1.0f);
        for (int id = 0; id < shaper::numStages; ++id)
            for (auto& player : processor->stageArea().stage (id).players)
                player.takeOverReset();
        state.ResumeTiming();
        processor->curveBridge().takeOverSnapshots();
    }
    realtime.report (state);
}

void rebakeStageWorstCase (benchmark::State& state)
{
    auto processor = makePrepared (512);
    auto& audio = processor->stageArea().stage (shaper::c2r2).audio;
    makeWorstCaseCurve (audio.audioModels[0]);
    const auto realtime = shaper::bench::RealtimeFactor::forAudioSeconds (stepSeconds);
    for (auto _ : state)
    {
        // Requests a bake of the first layer only, which is the one given 32 nodes above.
        audio.rebakeRequested = { 1, 0 };
        processor->curveBridge().scheduleStageRebake (shaper::c2r2, -1.0f, -1.0f);
        processor->curveBridge().rebakeStage (shaper::c2r2);
        // Scheduling and baking can leave timed frames for either player. Cancelling both keeps
        // them from piling up over the iterations, and is timed along with the bake.
        processor->curveBridge().cancelTimedFrames (shaper::c2r2, 0);
        processor->curveBridge().cancelTimedFrames (shaper::c2r2, 1);
    }
    realtime.report (state);
}

void engineStepWithTwelveRebakes (benchmark::State& state)
{
    // 48000 / 90 is 533.33, which truncates to 533. The extra sample makes it 534, so one advance
    // of the clock covers a whole step.
    const int stepSamples = (int) (sampleRate * stepSeconds) + 1;
    auto processor = makePrepared (stepSamples);
    for (int id = 0; id < shaper::numStages; ++id)
        makeWorstCaseCurve (processor->stageArea().stage (id).audio.audioModels[0]);
    const auto realtime = shaper::bench::RealtimeFactor (stepSamples, sampleRate);
    for (auto _ : state)
    {
        // Every stage asks for its first layer again, so each step carries twelve worst-case
        // bakes. Unlike the take-over benchmark, the requests and the player resets below are
        // inside the timing.
        for (int id = 0; id < shaper::numStages; ++id)
            processor->stageArea().stage (id).audio.rebakeRequested = { 1, 0 };
        processor->curveBridge().scheduleAllRebakes (-1.0f);
        processor->curveBridge().advanceAudioClock (stepSamples, false);
        for (int id = 0; id < shaper::numStages; ++id)
            for (auto& player : processor->stageArea().stage (id).players)
                player.takeOverReset();
    }
    realtime.report (state);
}

void constructionWithTwentyFourPlayers (benchmark::State& state)
{
    for (auto _ : state)
    {
        // The processor goes out of scope at the end of the iteration, so its destruction is timed
        // as well.
        std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
        benchmark::DoNotOptimize (processor.get());
    }
    // The players' frame sets (six per player) live on the heap beside the processor object, for
    // the players of stages with frames to play only: none in a fresh instance.
    constexpr double playerFrameSetBytes = 6.0 * sizeof (shaper::FrameSet);
    // A separate instance, built after the loop, supplies the memory counters without affecting
    // the time.
    const auto fresh =
        std::unique_ptr<ShaperAudioProcessor> (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
    int playersWithFrameSets = 0;
    for (int id = 0; id < shaper::numStages; ++id)
        for (auto& player : fresh->stageArea().stage (id).players)
            playersWithFrameSets += player.ensureTables() ? 1 : 0;
    // sizeof covers the object itself and not what it allocates, hence the separate counter for
    // the players' heap tables.
    state.counters["processor_bytes"] = benchmark::Counter ((double) sizeof (ShaperAudioProcessor));
    state.counters["player_heap_bytes"] = benchmark::Counter ((double) playersWithFrameSets * playerFrameSetBytes);
}
} // namespace

BENCHMARK (slotExchangePublishAndTake);
BENCHMARK (publishStageCurvesPerStage);
BENCHMARK (takeOverOfTwelveDirtyStages);
BENCHMARK (rebakeStageWorstCase);
BENCHMARK (engineStepWithTwelveRebakes);
BENCHMARK (constructionWithTwentyFourPlayers)->Unit (benchmark::kMillisecond);
