/*
 * Times reading kept wavetable sources from a state tree, and a full host save and restore that
 * carries them. Both benchmarks first give all twelve stages a source of their own, which makes
 * about 48 MiB of samples in total, so the sources are a large part of the work.
 */
#include "parts/StageSource.h"
#include "processor/ShaperAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
std::unique_ptr<shaper::ShaperAudioProcessor> makeProcessor()
{
    return std::unique_ptr<shaper::ShaperAudioProcessor> (
        static_cast<shaper::ShaperAudioProcessor*> (createPluginFilter()));
}

/** Every stage keeps a different 4 MiB float source. */
void keepTwelveSources (shaper::ShaperAudioProcessor& processor)
{
    // 512 * 2048 is 1,048,576 floats, or 4,194,304 bytes at four bytes each.
    std::vector<float> samples ((size_t) 512 * 2048);
    for (int stage = 0; stage < shaper::numStages; ++stage)
    {
        // The factor stage + 1 changes the frequency, from 0.001 radians per sample at stage 0 to
        // 0.012 at stage 11, so no two stages hold the same samples.
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = std::sin (0.001f * (float) (i + 1) * (float) (stage + 1));
        auto& kept = processor.frames().stageSource (stage);
        kept.source = shaper::wt::makeSource (samples.data(), samples.size(), 2048, 512, false);
        kept.name = "bench.wav";
    }
}

// Reading the twelve sources back from their "WTSRC" children (decode, copy, fingerprint).
void readTwelveSources (benchmark::State& state)
{
    // The tree is written once before the loop, which keeps the encoding out of the timing.
    auto processor = makeProcessor();
    keepTwelveSources (*processor);
    juce::ValueTree tree ("ZEMRA");
    for (int stage = 0; stage < shaper::numStages; ++stage)
        tree.appendChild (shaper::wt::writeSource (stage, processor->frames().stageSource (stage)), nullptr);
    for (auto _ : state)
        processor->frames().readWavetableSources (tree, nullptr);
    // Counts the decoded samples, 12 * 4,194,304 = 50,331,648 bytes per iteration, and not the
    // size of their stored form.
    state.SetBytesProcessed ((std::int64_t) state.iterations() * 12 * 4194304);
}
BENCHMARK (readTwelveSources)->Unit (benchmark::kMillisecond);

// The host's save and restore of a state that carries twelve kept sources.
void saveAndRestoreWithSources (benchmark::State& state)
{
    auto processor = makeProcessor();
    keepTwelveSources (*processor);
    juce::MemoryBlock bytes;
    for (auto _ : state)
    {
        // Each restore reads the block just saved, and the next save starts from the restored
        // state.
        processor->getStateInformation (bytes);
        processor->setStateInformation (bytes.getData(), (int) bytes.getSize());
    }
    // Uses the size of the last save for every iteration and counts it once, although the bytes
    // are both written and read.
    state.SetBytesProcessed ((std::int64_t) state.iterations() * (std::int64_t) bytes.getSize());
}
BENCHMARK (saveAndRestoreWithSources)->Unit (benchmark::kMillisecond);
} // namespace
