#pragma once

#include "processor/Oversampler.h"

#include <memory>
#include <vector>

namespace shaper
{

/** A two-channel cascade of 2x half-band polyphase allpass IIR stages that gives exactly the
    framework's polyphase IIR oversampler's samples: the same filter designs, the same arithmetic
    in the same order, the same snapping of tiny filter states after each block and the same
    fractional delay for a whole-sample latency. Both channels and both polyphase branches of one
    sample share an SSE register, so a stereo sample costs one pass through the allpass chain.
    Built on the message thread by the OversamplerSet; processed on the audio thread. */
class IirOversampler final : public Oversampler
{
public:
    struct StageDesign
    {
        float widthUp, stopUpDb, widthDown, stopDownDb;
    };

    /** [message thread] Designs the stages (the first one at the host rate) for blocks of up to
        maxBlockSize host samples. Given a `bufferDonor` of the same stage count and block size, the
        stages work in its buffers instead of buffers of their own. A stage buffer holds nothing
        from one block to the next, so two oversamplers may share them as long as one finishes its
        block (processSamplesDown) before the other starts one (processSamplesUp) on the same
        thread; a donor of another shape is ignored. */
    IirOversampler (const std::vector<StageDesign>& designs, int maxBlockSize,
                    const IirOversampler* bufferDonor = nullptr);

    juce::dsp::AudioBlock<float> processSamplesUp (const juce::dsp::AudioBlock<const float>& input) noexcept override;
    void processSamplesDown (juce::dsp::AudioBlock<float>& output) noexcept override;
    void reset() noexcept override;
    float getLatencyInSamples() const noexcept override { return latencySamples + fractionalDelay; }

    /** [any thread] Whether the two work in the same stage buffers. */
    bool sharesBuffersWith (const IirOversampler& other) const noexcept { return buffers == other.buffers; }

    /** One direction of one stage: the allpass steps of the direct and the delayed branch, four
        lanes a step (left direct, left delayed, right direct, right delayed). When the delayed
        branch has one step fewer, its lanes of the last step are unused and stay zero. */
    struct Branches
    {
        int steps = 0;
        bool delayedShort = false;
        std::vector<float> coefficients, state;

        void assign (const juce::dsp::FilterDesign<float>::IIRPolyphaseAllpassStructure& structure);
        void snapToZero() noexcept;
    };

private:
    struct Stage
    {
        Branches up, down;
        float delayedDown[2] = { 0.0f, 0.0f };
        juce::AudioBuffer<float>* buffer = nullptr;
    };

    // One buffer per stage at its output rate; shared with a donor's twin, hence the shared owner
    // (either may be freed first).
    using StageBuffers = std::vector<juce::AudioBuffer<float>>;

    void upStage (Stage& stage, const float* const* input, size_t numChannels, size_t numSamples) noexcept;
    void downStage (Stage& stage, float* const* output, size_t numChannels, size_t numSamples) noexcept;

    // The framework's Thiran delay line of under two samples reduces to a one-sample allpass:
    // out = previous in + alpha (in - previous out), which runs here on both channels at once.
    // Any other split of the delay keeps the framework's own line.
    struct ThiranAllpass
    {
        float alpha = 0.0f;
        float previousInput[2] = { 0.0f, 0.0f }, previousOutput[2] = { 0.0f, 0.0f };
        bool inUse = false;

        void set (float delaySamples) noexcept;
        void process (float* const* channels, size_t numChannels, size_t numSamples) noexcept;
    };

    std::vector<Stage> stages;
    std::shared_ptr<StageBuffers> buffers;
    int blockCapacity = 0;
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Thiran> delay{ 8 };
    ThiranAllpass allpassDelay;
    float latencySamples = 0.0f, fractionalDelay = 0.0f;
};

} // namespace shaper
