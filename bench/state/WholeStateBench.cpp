#include "support/LargestState.h"

#include <benchmark/benchmark.h>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace shaper
{
namespace
{
    std::unique_ptr<ShaperAudioProcessor> makeProcessor()
    {
        return std::unique_ptr<ShaperAudioProcessor> (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
    }

    /** The state of a processor whose drive and one curve differ from a fresh one's. */
    juce::MemoryBlock editedState (float amount)
    {
        auto source = makeProcessor();
        source->parameters().getParameter ("c1r1_drive")->setValueNotifyingHost (amount);
        source->model().curveForEdit (3, 0).nodes[0].y = amount;
        juce::MemoryBlock bytes;
        source->getStateInformation (bytes);
        return bytes;
    }

    // A host restore of a fresh processor's state and of the largest state.
    void restoreBench (benchmark::State& state, bool largest)
    {
        auto processor = makeProcessor();
        juce::MemoryBlock blob;
        if (largest)
            blob = test::largestStateBlob (*processor);
        else
            processor->getStateInformation (blob);
        for (auto _ : state)
            processor->setStateInformation (blob.getData(), (int) blob.getSize());
        state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) blob.getSize());
    }

    void BM_SetStateDefault (benchmark::State& state)
    {
        restoreBench (state, false);
    }
    BENCHMARK (BM_SetStateDefault)->Unit (benchmark::kMillisecond);

    void BM_SetStateLargest (benchmark::State& state)
    {
        restoreBench (state, true);
    }
    BENCHMARK (BM_SetStateLargest)->Unit (benchmark::kMillisecond);

    // The capture every commit makes, with all 24 layers written.
    void BM_CaptureCurveSnapshotLargest (benchmark::State& state)
    {
        auto processor = makeProcessor();
        const auto blob = test::largestStateBlob (*processor);
        processor->setStateInformation (blob.getData(), (int) blob.getSize());
        CurveSnapshot snapshot;
        for (auto _ : state)
        {
            processor->history().captureCurveSnapshot (snapshot);
            benchmark::DoNotOptimize (snapshot.treeBytes.getData());
        }
    }
    BENCHMARK (BM_CaptureCurveSnapshotLargest)->Unit (benchmark::kMicrosecond);

    // A preset load recorded as one whole-state step: two presets loaded in turn, so that every
    // load changes the state and records.
    void BM_PresetLoadStep (benchmark::State& state)
    {
        auto processor = makeProcessor();
        const juce::MemoryBlock presets[] = { editedState (0.3f), editedState (0.6f) };
        int next = 0;
        for (auto _ : state)
        {
            const auto& bytes = presets[next];
            next ^= 1;
            benchmark::DoNotOptimize (
                processor->history().applyStateBlobUndoable (bytes.getData(), bytes.getSize(), "Load preset", 1, {}));
        }
    }
    BENCHMARK (BM_PresetLoadStep)->Unit (benchmark::kMillisecond);

    // Undoing that step and redoing it: two whole-state restores.
    void BM_PresetLoadUndoRedo (benchmark::State& state)
    {
        auto processor = makeProcessor();
        const auto preset = editedState (0.4f);
        processor->history().applyStateBlobUndoable (preset.getData(), preset.getSize(), "Load preset", 1, {});
        for (auto _ : state)
        {
            processor->history().undo();
            processor->history().redo();
        }
    }
    BENCHMARK (BM_PresetLoadUndoRedo)->Unit (benchmark::kMillisecond);

} // namespace
} // namespace shaper
