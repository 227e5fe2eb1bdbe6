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

void setPlain (shaper::ShaperAudioProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.parameters().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// A processor whose frame does all its work: the DC blocker on (an asymmetric stage with
// dynamics), an output gain below unity, at the oversampling choice (0 off, 2 for 4x).
std::unique_ptr<shaper::ShaperAudioProcessor> makeFramedProcessor (float osFactorChoice)
{
    std::unique_ptr<shaper::ShaperAudioProcessor> processor (
        static_cast<shaper::ShaperAudioProcessor*> (createPluginFilter()));
    setPlain (*processor, "quality", 8.0f);
    setPlain (*processor, "osFactor", osFactorChoice);
    setPlain (*processor, "idleSuspend", 0.0f);
    setPlain (*processor, "dcBlockOn", 1.0f);
    setPlain (*processor, "c2r2_asym", 50.0f);
    setPlain (*processor, "c2r2_time", 10.0f);
    setPlain (*processor, "outGain", -3.0f);
    processor->prepareToPlay (sampleRate, blockSize);
    processor->tick (shaper::ShaperAudioProcessor::tickSeconds);
    return processor;
}

// One stereo block through the frame around the grid, at 1x (range 0) or 4x (range 2).
void stageFrameBlock (benchmark::State& state)
{
    auto processor = makeFramedProcessor ((float) state.range (0));
    juce::AudioBuffer<float> buffer (channelsWithSidechain, blockSize);
    juce::MidiBuffer midi;

    const shaper::bench::RealtimeFactor realtime (blockSize, sampleRate);
    for (auto _ : state)
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (channel, i, 0.2f + 0.3f * std::sin (0.013f * (float) i));
        processor->processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    realtime.report (state);
}

// The processor's simple-grid test on the default grid, once per block.
void processorSimpleGrid (benchmark::State& state)
{
    auto processor = makeFramedProcessor (0.0f);
    const shaper::bench::RealtimeFactor realtime (blockSize, sampleRate);
    for (auto _ : state)
    {
        int splitColumn = -1, splitBands = 1;
        bool simple = processor->grid().isSimpleGrid (splitColumn, splitBands);
        benchmark::DoNotOptimize (simple);
    }
    realtime.report (state);
}
} // namespace

BENCHMARK (stageFrameBlock)->ArgName ("osFactor")->Arg (0)->Arg (2);
BENCHMARK (processorSimpleGrid);
