#include "params/ParamIds.h"
#include "parts/MaskedLoad.h"
#include "parts/PartApply.h"
#include "parts/PartFiles.h"
#include "processor/ShaperAudioProcessor.h"
#include "support/FreshTempFolder.h"
#include "support/LargestState.h"

#include "support/ConstantCurveTable.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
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

// A stage part of the largest state: capture from the processor (the state tree for parts plus
// the payload), and apply as one whole-state step, alternating two targets so that every apply
// changes the state and records.
void captureStageLargest (benchmark::State& state)
{
    auto processor = makeProcessor();
    const auto blob = test::largestStateBlob (*processor);
    processor->setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
    parts::Address address;
    address.stage = 5;
    for (auto _ : state)
        benchmark::DoNotOptimize (parts::capturePartFromProcessor (*processor, parts::stage, address, "s", {}));
}

void applyStageLargest (benchmark::State& state)
{
    auto processor = makeProcessor();
    const auto blob = test::largestStateBlob (*processor);
    processor->setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
    parts::Address from;
    from.stage = 5;
    const auto first = parts::capturePartFromProcessor (*processor, parts::stage, from, "a", {});
    from.stage = 0;
    const auto second = parts::capturePartFromProcessor (*processor, parts::stage, from, "b", {});
    parts::Address to;
    to.stage = 11;
    bool flip = false;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (parts::applyPart (*processor, flip ? second : first, to));
        flip = !flip;
    }
}

// A preset load that keeps pad 1 (masks 14 and 15) against the plain load (15 and 15), two
// presets loaded in turn so that every load changes the state.
void loadPresetMaskedBench (benchmark::State& state)
{
    const auto folder = test::makeFreshTempFolder ("quorvanel-parts-bench");
    juce::File presets[2];
    for (int i = 0; i < 2; ++i)
    {
        auto source = makeProcessor();
        for (int stage = 0; stage < 12; ++stage)
            source->parameters()
                .getParameter (stagePrefixString (stage) + "drive")
                ->setValueNotifyingHost (0.3f + 0.3f * static_cast<float> (i));
        presets[i] = folder.getChildFile ("P" + juce::String (i) + ".quorvanelpreset");
        source->stateCodec().savePresetFile (presets[i], std::nullopt);
    }
    auto processor = makeProcessor();
    const auto layout = static_cast<unsigned> (state.range (0));
    int next = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (parts::loadPresetMasked (*processor, presets[next], layout, 15));
        next ^= 1;
    }
    folder.deleteRecursively (false);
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
BENCHMARK (captureStageLargest)->Unit (benchmark::kMillisecond);
BENCHMARK (applyStageLargest)->Unit (benchmark::kMillisecond);
BENCHMARK (loadPresetMaskedBench)->Arg (15)->Arg (14)->Unit (benchmark::kMillisecond);

// The largest curve state a processor holds: every layer of the twelve stages at 32 nodes with
// bent and folded segments, a fold ring of eight shapes, a stored base table and 16 saved frames.
void fillLargestCurves (ShaperAudioProcessor& processor)
{
    const std::uint8_t ring[] = { 3, 1, 2, 4, 0, 2, 1, 3 };
    const auto table = test::constantTable (0.25f);
    for (int stage = 0; stage < 12; ++stage)
    {
        for (int layer = 0; layer < 2; ++layer)
        {
            auto& curve = processor.stageArea().stage (stage).layers[static_cast<size_t> (layer)];
            curve.setFoldBank (ring, 8);
            for (int n = 1; curve.nodes.size() < 32; ++n)
                curve.insertNode (-0.99f + 0.0625f * static_cast<float> (n), 0.5f * std::sin (static_cast<float> (n)));
            for (int s = 0; s + 1 < static_cast<int> (curve.nodes.size()); ++s)
            {
                curve.setSegmentBendRest (s, 0.25f, -0.125f);
                curve.setSegmentFoldShapeRest (s, 0.5f * static_cast<float> (s % 8), 2.0f);
            }
            curve.setBaseTable (table);
            while (curve.frameCount() < 16 && curve.appendFrame (curve, table))
            {
            }
            processor.model().commitCurveEdit (stage, layer, -1.0f);
        }
    }
    processor.history().undoManager().clearUndoHistory();
}

// Capturing a curve or segment part on the largest curve state: the state tree for parts plus
// the payload.
void captureCurveKinds (benchmark::State& state)
{
    auto processor = makeProcessor();
    fillLargestCurves (*processor);
    parts::Address address;
    address.stage = 5;
    address.layer = 1;
    address.segment = 17;
    const int kind = static_cast<int> (state.range (0));
    for (auto _ : state)
        benchmark::DoNotOptimize (parts::capturePartFromProcessor (*processor, kind, address, "b", {}));
}

// Applying a curve part (32 nodes, 16 frames, base table) or a segment part (into all 31
// segments) on the largest curve state, as one whole-state step with its two state captures.
// The part alternates between two sources so that every apply changes the target.
void applyCurveKinds (benchmark::State& state)
{
    auto processor = makeProcessor();
    fillLargestCurves (*processor);
    const int kind = static_cast<int> (state.range (0));
    parts::Address address;
    address.segment = 3;
    address.stage = 5;
    const auto first = parts::capturePartFromProcessor (*processor, kind, address, "b", {});
    address.stage = 6;
    address.layer = 1;
    address.segment = 4;
    const auto second = parts::capturePartFromProcessor (*processor, kind, address, "b", {});
    address.stage = 7;
    address.layer = 0;
    bool flip = false;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (parts::applyPart (*processor, flip ? second : first, address));
        flip = !flip;
    }
}

BENCHMARK (captureCurveKinds)->Arg (parts::curve)->Arg (parts::segment)->Unit (benchmark::kMillisecond);
BENCHMARK (applyCurveKinds)->Arg (parts::curve)->Arg (parts::segment)->Unit (benchmark::kMillisecond);

} // namespace
