#include "processor/ShaperAudioProcessor.h"
#include "processor/grid/GridTopology.h"
#include "ui/Randomizer.h"
#include "zemra/FrameRatio.h"

#include <benchmark/benchmark.h>

#include <memory>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{

using shaper::Randomizer;
using shaper::ShaperAudioProcessor;

// A roll of every stage holds the edit lock for all its attempts (up to twelve per created stage,
// each copying the stage's curve and evaluating it 1024 times), so its time is the longest the
// message thread keeps the audio side's model edits waiting. Reported against the 16.7 ms frame.
void randomizerAllStagesRoll (benchmark::State& state)
{
    std::unique_ptr<ShaperAudioProcessor> processor (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
    for (int stage = 0; stage < 12; ++stage)
        processor->grid().createCell (stage);
    auto& randomizer = processor->editorSide().randomizer();
    const Randomizer::Target everything{ 3, 8, 0, 0, 0, 1 };

    std::uint64_t seed = 1;
    int attempts = 0;
    {
        const shaper::bench::FrameRatio ratio (state);
        for (auto _ : state)
        {
            const auto result = randomizer.roll (everything, seed++);
            attempts += result.attempts;
            benchmark::DoNotOptimize (result.ok);
        }
    }
    state.counters["attempts"] = state.iterations() > 0 ? (double) attempts / (double) state.iterations() : 0.0;
}

} // namespace

BENCHMARK (randomizerAllStagesRoll)->Unit (benchmark::kMillisecond);
