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

std::unique_ptr<shaper::ShaperAudioProcessor> makeProcessor (int quality)
{
    std::unique_ptr<shaper::ShaperAudioProcessor> processor (
        static_cast<shaper::ShaperAudioProcessor*> (createPluginFilter()));
    auto* parameter = processor->parameters.getParameter ("quality");
    parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) quality));
    processor->tick (shaper::ShaperAudioProcessor::tickSeconds);
    processor->prepareToPlay (sampleRate, blockSize);
    return processor;
}

juce::AudioBuffer<float> makeSignal()
{
    juce::AudioBuffer<float> buffer (channelsWithSidechain, blockSize);
    buffer.clear();
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (channel, i, 0.7f * std::sin (0.013f * (float) i * (float) (channel + 1)));
    return buffer;
}

// One stereo 512-sample block at 48 kHz through the empty grid, per "quality" preset 0..7.
void renderBlockPerQualityPreset (benchmark::State& state)
{
    auto processor = makeProcessor ((int) state.range (0));
    const auto source = makeSignal();
    juce::AudioBuffer<float> buffer (channelsWithSidechain, blockSize);
    juce::MidiBuffer midi;

    // The first blocks switch to the factor and let the tick build what the preset asks for.
    for (int warmUp = 0; warmUp < 4; ++warmUp)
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

    state.SetLabel (processor->parameters.getParameter ("quality")->getCurrentValueAsText().toStdString());
    realtime.report (state);
}

// A block while the idle gate has suspended processing: only the input test and bookkeeping.
void suspendedBlock (benchmark::State& state)
{
    auto processor = makeProcessor (4);
    juce::AudioBuffer<float> buffer (channelsWithSidechain, blockSize);
    juce::MidiBuffer midi;
    while (!processor->getIdleGate().isSuspended())
    {
        buffer.clear();
        processor->processBlock (buffer, midi);
    }

    const shaper::bench::RealtimeFactor realtime (blockSize, sampleRate);
    for (auto _ : state)
    {
        buffer.clear();
        processor->processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    realtime.report (state);
}
} // namespace

BENCHMARK (renderBlockPerQualityPreset)->DenseRange (0, 7);
BENCHMARK (suspendedBlock);
