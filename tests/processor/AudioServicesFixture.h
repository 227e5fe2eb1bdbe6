#pragma once

#include "support/ProcessorFixture.h"

#include <cmath>

namespace shaper::test
{

// The processor fixture with plain-value parameter writes and a sine source, for the tests of the
// processor's audio services.
class AudioServicesFixture : public ProcessorFixture
{
protected:
    static constexpr int channelsWithSidechain = 4;

    void set (const juce::String& id, float plainValue)
    {
        auto* parameter = processor->parameters().getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    float get (const juce::String& id) const { return processor->parameters().getRawParameterValue (id)->load(); }

    /** Stores a raw value behind the parameter's back, as a corrupt host write or a state might. */
    void poke (const juce::String& id, float rawValue)
    {
        processor->parameterSet().rawParameterValue (id)->store (rawValue);
    }

    void tick() { processor->tick (ShaperAudioProcessor::tickSeconds); }

    /** A sine of the given frequency and peak on both main channels, starting at sample `offset`;
        the sidechain channels stay silent. */
    static juce::AudioBuffer<float> makeSine (int numSamples, double sampleRate, double frequencyHz, float peak,
                                              int offset = 0)
    {
        juce::AudioBuffer<float> buffer (channelsWithSidechain, numSamples);
        buffer.clear();
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (channel, i,
                                  peak * (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequencyHz *
                                                           (double) (i + offset) / sampleRate));
        return buffer;
    }

    void process (juce::AudioBuffer<float>& buffer) { processor->processBlock (buffer, midi); }

    void processSilence (int numBlocks, int blockSize)
    {
        juce::AudioBuffer<float> buffer (channelsWithSidechain, blockSize);
        for (int block = 0; block < numBlocks; ++block)
        {
            buffer.clear();
            process (buffer);
        }
    }
};

} // namespace shaper::test
