#include "RealtimeFactor.h"
#include "processor/ShaperAudioProcessor.h"

#include <cmath>
#include <memory>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int channelsWithSidechain = 4;

// The patch a new instance starts with after its first tick ("Great": 8x oversampling), with its one
// live stage c2r2 playing a soft curve, as a host renders it.
std::unique_ptr<shaper::ShaperAudioProcessor> makeDefaultPatch()
{
    std::unique_ptr<shaper::ShaperAudioProcessor> processor (
        static_cast<shaper::ShaperAudioProcessor*> (createPluginFilter()));
    processor->tick (shaper::ShaperAudioProcessor::tickSeconds);
    processor->prepareToPlay (sampleRate, blockSize);

    auto& player = processor->stageArea.stage (shaper::c2r2).players[0];
    if (auto* table = player.acquireStagingTable())
    {
        for (int i = 0; i < shaper::CurveTable::totalPointCount; ++i)
            table->point (i) = std::tanh (2.0f * shaper::CurveTable::pointInput (i));
        table->setFlagWord (shaper::CurveTable::flagFineValid);
        table->identity = false;
        player.publish (player.getLastClaimedSlot(), false, 0.001f);
    }
    return processor;
}

void defaultPatchBlock (benchmark::State& state)
{
    auto processor = makeDefaultPatch();
    juce::AudioBuffer<float> source (channelsWithSidechain, blockSize), buffer (channelsWithSidechain, blockSize);
    source.clear();
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < blockSize; ++i)
            source.setSample (channel, i, 0.5f * std::sin (0.013f * (float) i * (float) (channel + 1)));
    juce::MidiBuffer midi;
    for (int warmUp = 0; warmUp < 8; ++warmUp)
    {
        buffer.makeCopyOf (source, true);
        processor->processBlock (buffer, midi);
        processor->tick (shaper::ShaperAudioProcessor::tickSeconds);
    }

    const shaper::bench::RealtimeFactor realtime (blockSize, sampleRate);
    for (auto _ : state)
    {
        buffer.makeCopyOf (source, true);
        processor->processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    state.SetLabel (std::to_string (processor->getFrameState().variant == shaper::KernelVariant::plain));
    realtime.report (state);
}

// The sub-block EQ update when nothing changed: the fast path every 32 samples takes.
void updateEqsFastPath (benchmark::State& state)
{
    auto processor = makeDefaultPatch();
    processor->updateEqs (32);
    const shaper::bench::RealtimeFactor realtime (32, sampleRate);
    for (auto _ : state)
        processor->updateEqs (32);
    realtime.report (state);
}
} // namespace

BENCHMARK (defaultPatchBlock);
BENCHMARK (updateEqsFastPath);
