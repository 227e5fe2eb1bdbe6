/*
 * Times processBlock of a freshly created processor at 48 kHz for three block sizes and reports
 * the result as a realtime factor.
 */
#include "RealtimeFactor.h"
#include "processor/ShaperAudioProcessor.h"

#include <memory>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
void passThroughBlock (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    constexpr double sampleRate = 48000.0;
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    processor->prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (4, blockSize);
    // All four channels get the same half-scale sine, written once before timing; processBlock
    // works in place, so each later pass takes in what the last one left.
    for (int channel = 0; channel < 4; ++channel)
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (channel, i, 0.5f * std::sin (0.01f * (float) i));
    juce::MidiBuffer midi;

    const shaper::bench::RealtimeFactor realtime (blockSize, sampleRate);
    for (auto _ : state)
    {
        processor->processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    realtime.report (state);
}
} // namespace

BENCHMARK (passThroughBlock)->Arg (64)->Arg (512)->Arg (4096);
