#include "parts/PartApply.h"
#include "parts/PartFiles.h"
#include "processor/ShaperAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <memory>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
using namespace shaper;

std::unique_ptr<ShaperAudioProcessor> makeProcessor()
{
    return std::unique_ptr<ShaperAudioProcessor> (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
}

// Capturing a pad part from the processor: the state tree for parts plus the payload.
void capturePadKinds (benchmark::State& state)
{
    auto processor = makeProcessor();
    const int kind = static_cast<int> (state.range (0));
    parts::Address address;
    address.stage = 5;
    address.pad = 1;
    for (auto _ : state)
        benchmark::DoNotOptimize (parts::capturePartFromProcessor (*processor, kind, address, "b", {}));
}

// Applying a pad part as one whole-state step (the step's two state captures included).
void applyPadKinds (benchmark::State& state)
{
    auto processor = makeProcessor();
    const int kind = static_cast<int> (state.range (0));
    parts::Address address;
    address.stage = 0;
    address.pad = 6;
    const auto part = parts::capturePartFromProcessor (*processor, kind, address, "b", {});
    address.stage = 7;
    address.pad = 2;
    for (auto _ : state)
        benchmark::DoNotOptimize (parts::applyPart (*processor, part, address));
}

BENCHMARK (capturePadKinds)
    ->Arg (parts::tame)
    ->Arg (parts::warpPad)
    ->Arg (parts::warpBank)
    ->Unit (benchmark::kMillisecond);
BENCHMARK (applyPadKinds)
    ->Arg (parts::tame)
    ->Arg (parts::warpPad)
    ->Arg (parts::warpBank)
    ->Unit (benchmark::kMillisecond);

} // namespace
