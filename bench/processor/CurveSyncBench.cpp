/*
 * Times curve work on a complete processor: syncing gliding nodes on the model side or the audio
 * side, a tick with nothing changed, committing an edit to a full layer, and applying node lanes
 * from the pool. Each benchmark builds its own processor and does its one-off setup before the
 * timed loop, so construction and first-time work stay out of the figures. The curves are edited
 * directly through the stage area, and the calls that react to such edits are what is measured.
 * The whole run stays on one thread, so the audio-side case has to record that thread as the audio
 * thread first and clear it afterwards.
 */
#include "processor/ShaperAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
using shaper::ShaperAudioProcessor;
constexpr int blockSize = 512;
// About 11.1 ms. Against the 200 ms written to smoothMs below, one step is roughly an eighteenth
// of the smoothing time.
constexpr float step = 1.0f / 90.0f;

std::unique_ptr<ShaperAudioProcessor> makeProcessor()
{
    // The factory hands over ownership through a base pointer. The downcast is unchecked, so it
    // relies on the linked factory creating a ShaperAudioProcessor.
    std::unique_ptr<ShaperAudioProcessor> processor (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
    // Calling prepareToPlay directly does not store the rate and block size in the JUCE base
    // class, so they are set first for code that asks getSampleRate() or getBlockSize().
    processor->setRateAndBufferSizeDetails (48000.0, blockSize);
    processor->prepareToPlay (48000.0, blockSize);
    return processor;
}

void setPlain (ShaperAudioProcessor& processor, const juce::String& id, float value)
{
    // An unknown id returns null and is skipped, leaving the patch as it was. The host-facing
    // setter takes 0..1, hence the conversion from the plain value.
    if (auto* parameter = processor.parameters().getParameter (id))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// Every stage split, both layers of every stage with a node still gliding.
void moveEveryLayer (ShaperAudioProcessor& processor, bool audioSide, float y)
{
    for (int stage = 0; stage < shaper::numStages; ++stage)
        for (int layer = 0; layer < 2; ++layer)
        {
            auto& record = processor.stageArea().stage (stage);
            auto& curve = audioSide ? record.audio.audioModels[(size_t) layer] : record.layers[(size_t) layer];
            // Inserting only while there are fewer than three nodes lets repeated calls move the
            // same node 1 instead of adding one per iteration.
            if (curve.nodes.size() < 3)
                curve.insertNode (0.2f, 0.0f);
            curve.moveNode (1, 0.2f, y);
        }
}

// Argument 1 times the model-side sync, argument 2 the audio-side one. The edits go to the
// matching set of curves, because each sync works from its own side's models.
void engineModelSyncGliding (benchmark::State& state)
{
    const int mode = (int) state.range (0);
    auto processor = makeProcessor();
    setPlain (*processor, "c2r1_chanInd", 0.5f);
    setPlain (*processor, "smoothMs", 200.0f);
    if (mode == 2)
        processor->setAudioThreadId (shaper::currentThreadIdentity());
    int i = 0;
    for (auto _ : state)
    {
        // The target never rests: y follows 0.5 * sin (0.1 * i), so it starts at about 0.050, then
        // 0.099, and stays within -0.5..0.5. Moving the nodes is part of the measured time in both
        // modes.
        moveEveryLayer (*processor, mode == 2, 0.5f * std::sin (0.1f * (float) ++i));
        benchmark::DoNotOptimize (mode == 2 ? processor->curveBridge().syncAudioSide (step, step)
                                            : processor->model().syncModelSide (step, -1.0f));
    }
    // The thread id is cleared before the release ring is drained, so the draining happens with no
    // thread recorded as the audio thread.
    processor->setAudioThreadId (shaper::noThread);
    processor->curveBridge().drainReleaseRing();
}
BENCHMARK (engineModelSyncGliding)->Arg (1)->Arg (2);

void idleTick (benchmark::State& state)
{
    auto processor = makeProcessor();
    // The first tick also applies a new instance's starting patch, so it runs untimed.
    processor->tick (ShaperAudioProcessor::tickSeconds);
    for (auto _ : state)
        processor->tick (ShaperAudioProcessor::tickSeconds);
}
BENCHMARK (idleTick);

// Fills the first layer of c2r2 to its node limit, then binds and unbinds nodes 1 to 16 in turn.
// Both node benchmarks below start from this state.
void claimSixteen (ShaperAudioProcessor& processor)
{
    auto& curve = processor.stageArea().stage (shaper::c2r2).layers[0];
    // The limit is on the node count, not on i, so nodes the layer already holds are included.
    // Starting from two nodes, 30 insertions would place x from -0.95 to 0.79.
    for (int i = 0; curve.nodes.size() < (size_t) shaper::model::CurveModel::maxNodes; ++i)
        curve.insertNode (-0.95f + 0.06f * (float) i, 0.8f * std::sin (0.7f * (float) i));
    curve.ensureNodeUids();
    for (int node = 1; node <= 16; ++node)
    {
        processor.model().bindNodeSlot (shaper::c2r2, node, 0);
        processor.model().unbindNodeSlot (shaper::c2r2, node, 0);
    }
}

void commitCurveEditThirtyTwoNodes (benchmark::State& state)
{
    auto processor = makeProcessor();
    claimSixteen (*processor);
    auto& curve = processor->stageArea().stage (shaper::c2r2).layers[0];
    int i = 0;
    for (auto _ : state)
    {
        // Passing the node's own x back keeps it between its neighbours. Only y changes, from
        // about 0.060 at i = 1, so there is a new curve to commit each time.
        curve.setNodePosition (5, curve.nodes[5].x, 0.3f * std::sin (0.2f * (float) ++i));
        processor->model().commitCurveEdit (shaper::c2r2, 0, -1.0f);
    }
}
BENCHMARK (commitCurveEditThirtyTwoNodes);

void applyNodeLanesSixteenSlots (benchmark::State& state)
{
    auto processor = makeProcessor();
    claimSixteen (*processor);
    // Commits the 32 inserted nodes up front, so that this larger change is not part of the lane
    // timing.
    processor->model().commitCurveEdit (shaper::c2r2, 0, -1.0f);
    auto& curve = processor->stageArea().stage (shaper::c2r2).layers[0];
    auto& pool = processor->pools().nodePool();
    int i = 0;
    for (auto _ : state)
    {
        // The increment comes before the modulo: the first iteration uses slot 1, and the
        // sixteenth wraps to slot 0.
        auto* lane = pool.laneParameter (++i % 16, 4);
        lane->setValueNotifyingHost ((i % 2) != 0 ? 0.3f : 0.7f);
        bool moved = false;
        benchmark::DoNotOptimize (processor->model().applyNodeLanes (shaper::c2r2, 0, curve, true, false, moved));
    }
}
BENCHMARK (applyNodeLanesSixteenSlots);

} // namespace
