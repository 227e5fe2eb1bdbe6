/*
 * Times saving, writing and reading the plugin state, for a fresh processor's state and for the
 * largest one. Each benchmark makes its own processor and prepares its input before the timed
 * loop, so construction stays out of the result. The byte count is the iterations times the size
 * of one blob, which turns the times into throughput.
 */
#include "support/LargestState.h"

#include <benchmark/benchmark.h>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace shaper
{
namespace
{
    // createPluginFilter hands over a raw pointer that the caller must delete, so it goes straight
    // into a unique_ptr. The static_cast is unchecked and relies on the linked plugin being a
    // ShaperAudioProcessor.
    std::unique_ptr<ShaperAudioProcessor> makeProcessor()
    {
        return std::unique_ptr<ShaperAudioProcessor> (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
    }

    // Build, pack and write a fresh processor's state, as a host's save does.
    void BM_SaveDefaultState (benchmark::State& state)
    {
        auto processor = makeProcessor();
        // Declared outside the loop because its size after the last save gives the byte count.
        juce::MemoryBlock block;
        for (auto _ : state)
        {
            processor->getStateInformation (block);
            benchmark::DoNotOptimize (block.getData());
        }
        state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) block.getSize());
    }
    BENCHMARK (BM_SaveDefaultState)->Unit (benchmark::kMicrosecond);

    // Writing the largest state's tree (it is built once, outside the timing).
    void BM_WriteLargestState (benchmark::State& state)
    {
        auto processor = makeProcessor();
        const auto blob = test::largestStateBlob (*processor);
        // The blob is parsed as a bare serialised tree, so the loop times the right write only
        // while the blob has that form.
        const auto tree = juce::ValueTree::readFromData (blob.getData(), blob.getSize());
        for (auto _ : state)
        {
            // A new stream for each pass keeps the writes from piling up behind one another, and
            // makes the growth of its buffer part of the time.
            juce::MemoryOutputStream stream;
            tree.writeToStream (stream);
            benchmark::DoNotOptimize (stream.getData());
        }
        state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) blob.getSize());
    }
    BENCHMARK (BM_WriteLargestState)->Unit (benchmark::kMillisecond);

    void readBench (benchmark::State& state, bool largest)
    {
        auto processor = makeProcessor();
        juce::MemoryBlock blob;
        if (largest)
            blob = test::largestStateBlob (*processor);
        else
            processor->getStateInformation (blob);
        for (auto _ : state)
        {
            // The tree is local to the pass, so releasing it is timed along with the read.
            auto tree = processor->stateCodec().readStateBlob (blob.getData(), blob.getSize());
            benchmark::DoNotOptimize (tree);
        }
        state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) blob.getSize());
    }

    void BM_ReadDefaultState (benchmark::State& state)
    {
        readBench (state, false);
    }
    BENCHMARK (BM_ReadDefaultState)->Unit (benchmark::kMicrosecond);

    void BM_ReadLargestState (benchmark::State& state)
    {
        readBench (state, true);
    }
    BENCHMARK (BM_ReadLargestState)->Unit (benchmark::kMillisecond);

    // Save and restore of the largest state: write its tree, then read it back.
    void BM_RoundTripLargestState (benchmark::State& state)
    {
        auto processor = makeProcessor();
        const auto blob = test::largestStateBlob (*processor);
        const auto tree = juce::ValueTree::readFromData (blob.getData(), blob.getSize());
        for (auto _ : state)
        {
            juce::MemoryOutputStream stream;
            tree.writeToStream (stream);
            // The stream's bytes are read in place, so the stream has to outlive this call.
            auto read = processor->stateCodec().readStateBlob (stream.getData(), stream.getDataSize());
            benchmark::DoNotOptimize (read);
        }
        state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) blob.getSize());
    }
    BENCHMARK (BM_RoundTripLargestState)->Unit (benchmark::kMillisecond);

} // namespace
} // namespace shaper
