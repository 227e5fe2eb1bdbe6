#pragma once

#include <juce_dsp/juce_dsp.h>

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
    Owned by the OversamplerSet; processed on the audio thread. */
class FrameworkOversampler final : public Oversampler
{
public:
    explicit FrameworkOversampler (std::unique_ptr<juce::dsp::Oversampling<float>> built)
        : oversampling (std::move (built))
    {
    }

    juce::dsp::AudioBlock<float> processSamplesUp (const juce::dsp::AudioBlock<const float>& input) noexcept override
    {
        return oversampling->processSamplesUp (input);
    }

    void processSamplesDown (juce::dsp::AudioBlock<float>& output) noexcept override
    {
        oversampling->processSamplesDown (output);
    }

    void reset() noexcept override { oversampling->reset(); }
    float getLatencyInSamples() const noexcept override { return oversampling->getLatencyInSamples(); }

private:
    std::unique_ptr<juce::dsp::Oversampling<float>> oversampling;
};

} // namespace shaper
