#pragma once

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <memory>

namespace shaper
{

/** One two-channel oversampler as the audio engine drives it: up, render, down, block by block.
    Owned by the OversamplerSet, built on the message thread; the audio thread calls process and
    reset only after the set published it. */
class Oversampler
{
public:
    virtual ~Oversampler() = default;

    /** [audio thread] Upsamples a block; the returned block carries both channels at the high rate. */
    virtual juce::dsp::AudioBlock<float>
    processSamplesUp (const juce::dsp::AudioBlock<const float>& input) noexcept = 0;

    /** [audio thread] Downsamples the block last returned by processSamplesUp into output. */
    virtual void processSamplesDown (juce::dsp::AudioBlock<float>& output) noexcept = 0;

    /** [audio thread] Clears every filter state. */
    virtual void reset() noexcept = 0;

    /** [any thread] The latency at the host rate, a whole number of samples. */
    virtual float getLatencyInSamples() const noexcept = 0;
};

/** The framework's own oversampler behind the engine's interface (the high-quality FIR chains).
    Owned by the OversamplerSet; processed on the audio thread. The framework's chain takes blocks of
    exactly its two channels (its whole-sample delay refuses fewer), so a mono block goes through a
    two-channel scratch made with it for blocks of up to `maxBlockSize` samples. */
class FrameworkOversampler final : public Oversampler
{
public:
    FrameworkOversampler (std::unique_ptr<juce::dsp::Oversampling<float>> built, int maxBlockSize)
        : oversampling (std::move (built))
        , monoScratch (scratchChannels, std::max (1, maxBlockSize))
    {
        monoScratch.clear();
    }

    juce::dsp::AudioBlock<float> processSamplesUp (const juce::dsp::AudioBlock<const float>& input) noexcept override
    {
        if (input.getNumChannels() >= (size_t) scratchChannels)
            return oversampling->processSamplesUp (input);

        const auto numSamples = std::min (input.getNumSamples(), (size_t) monoScratch.getNumSamples());
        for (int channel = 0; channel < scratchChannels; ++channel)
            juce::FloatVectorOperations::copy (monoScratch.getWritePointer (channel), input.getChannelPointer (0),
                                               (int) numSamples);
        return oversampling->processSamplesUp (
            juce::dsp::AudioBlock<const float> (monoScratch).getSubBlock (0, numSamples));
    }

    void processSamplesDown (juce::dsp::AudioBlock<float>& output) noexcept override
    {
        if (output.getNumChannels() >= (size_t) scratchChannels)
        {
            oversampling->processSamplesDown (output);
            return;
        }

        const auto numSamples = std::min (output.getNumSamples(), (size_t) monoScratch.getNumSamples());
        auto scratch = juce::dsp::AudioBlock<float> (monoScratch).getSubBlock (0, numSamples);
        oversampling->processSamplesDown (scratch);
        juce::FloatVectorOperations::copy (output.getChannelPointer (0), monoScratch.getReadPointer (0),
                                           (int) numSamples);
    }

    void reset() noexcept override { oversampling->reset(); }
    float getLatencyInSamples() const noexcept override { return oversampling->getLatencyInSamples(); }

private:
    static constexpr int scratchChannels = 2;

    std::unique_ptr<juce::dsp::Oversampling<float>> oversampling;
    juce::AudioBuffer<float> monoScratch;
};

} // namespace shaper
