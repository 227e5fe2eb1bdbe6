#pragma once

#include "processor/ShaperAudioProcessor.h"

#include <gtest/gtest.h>

#include <memory>

namespace shaper::test
{

// A processor created through the plug-in entry point, as a host would, with a stereo block
// buffer and helpers to fill it.
class ProcessorFixture : public ::testing::Test
{
protected:
    void SetUp() override { processor.reset (static_cast<ShaperAudioProcessor*> (createPluginFilter())); }

    void prepare (double sampleRate = 44100.0, int blockSize = 512)
    {
        processor->prepareToPlay (sampleRate, blockSize);
    }

    /** A stereo buffer (plus the sidechain channels the default layout carries) of a ramp-like,
        never-repeating signal, different on each channel. */
    static juce::AudioBuffer<float> makeSignal (int numChannels, int numSamples, int offset = 0)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (channel, i,
                                  std::sin (0.01f * (float) (i + offset) * (float) (channel + 1)) * 0.5f +
                                      0.0001f * (float) ((i + offset) % 97));
        return buffer;
    }

    /** The processor's whole state as bytes, for never-lost checks that compare before and after. */
    juce::MemoryBlock wholeState()
    {
        juce::MemoryBlock bytes;
        processor->stateCodec().captureWholeState (bytes);
        return bytes;
    }

    /** The undo steps the history holds, counted by undoing them all and redoing them again. */
    int steps()
    {
        int count = 0;
        while (processor->history().undoManager().canUndo() && processor->history().undo())
            ++count;
        for (int i = 0; i < count; ++i)
            processor->history().redo();
        return count;
    }

    std::unique_ptr<ShaperAudioProcessor> processor;
    juce::MidiBuffer midi;
};

/** Publishes a stage's frames as the tick does, inside the edit lock: a publisher outside both the
    lock and the rendering side fails the publication check. */
inline void publishStageFramesAsTheTick (ShaperAudioProcessor& processor, int stage)
{
    const ShaperAudioProcessor::EditLock lock (processor);
    processor.frames().publishStageFrames (stage);
}

} // namespace shaper::test

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();
