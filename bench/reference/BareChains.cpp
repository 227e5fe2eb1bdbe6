/*
 * Builds the reference chains that the plug-in is measured against. Each chain raises the first
 * two channels to the higher rate, works on the oversampler's internal buffer, and writes the
 * result back over the input on the way down. Filter state, and in BareStage the envelopes, carry
 * over from block to block, so one chain object serves one continuous stereo stream.
 */
#include "reference/BareChains.h"

#include <cmath>

namespace shaper::bench::reference
{

std::unique_ptr<juce::dsp::Oversampling<float>> makeIirOversampler (int stages, int blockSize)
{
    using Oversampling = juce::dsp::Oversampling<float>;
    auto oversampler = std::make_unique<Oversampling> (2);
    // The constructor given only a channel count puts in a dummy 1x stage, which has to go before
    // the real ones are added.
    oversampler->clearOversamplingStages();
    for (int stage = 0; stage < stages; ++stage)
    {
        // For three stages the transition widths are 0.05, 0.10, 0.10 going up and 0.06, 0.12,
        // 0.12 coming down; the stopbands are -90, -80, -70 dB and -75, -65, -55 dB.
        const float widthScale = stage == 0 ? 0.5f : 1.0f;
        const float shallower = 10.0f * (float) stage;
        oversampler->addOversamplingStage (Oversampling::filterHalfBandPolyphaseIIR, 0.10f * widthScale,
                                           -90.0f + shallower, 0.12f * widthScale, -75.0f + shallower);
    }
    oversampler->setUsingIntegerLatency (true);
    // Comes after the stages are added, because it sizes the buffers of those present; blockSize
    // is the largest block at the base rate.
    oversampler->initProcessing ((size_t) blockSize);
    return oversampler;
}

//==============================================================================
BareStage::BareStage (float steepness, double oversampledRate)
{
    // Spreads the points evenly over [-1, 1]: index 0 is -1, 1024 is 0 and 2048 is 1.
    for (int i = 0; i < points; ++i)
        table[(size_t) i] = std::tanh (steepness * (-1.0f + 2.0f * (float) i / (float) (points - 1)));
    // One-pole coefficients for 2 ms attack and 50 ms release. They depend on the rate the stage
    // really runs at: at 192 kHz the attack is exp(-1/384), about 0.9974.
    attack = (float) std::exp (-1.0 / (0.002 * oversampledRate));
    release = (float) std::exp (-1.0 / (0.050 * oversampledRate));
}

void BareStage::process (float* samples, int numSamples, int channel) noexcept
{
    // The envelope stays in a local for the loop: the samples could alias it.
    float env = envelope[(size_t) channel];
    for (int n = 0; n < numSamples; ++n)
        samples[n] = step (samples[n], env);
    envelope[(size_t) channel] = env;
}

//==============================================================================
BareChain::BareChain (int stageCount, int oversamplingStages, int blockSize, double sampleRate, bool sampleOrder)
    : oversampler (makeIirOversampler (oversamplingStages, blockSize))
    , perSample (sampleOrder)
{
    // Each stage doubles the rate, so 48 kHz with two stages gives 192 kHz.
    const double oversampledRate = sampleRate * (double) (1 << oversamplingStages);
    for (int s = 0; s < stageCount; ++s)
        stages.emplace_back (1.0f + 0.1f * (float) s, oversampledRate);
}

void BareChain::process (juce::AudioBuffer<float>& stereo) noexcept
{
    juce::dsp::AudioBlock<float> block (stereo);
    auto up = oversampler->processSamplesUp (block.getSubsetChannelBlock (0, 2));
    const int numSamples = (int) up.getNumSamples();
    for (int channel = 0; channel < 2; ++channel)
    {
        float* samples = up.getChannelPointer ((size_t) channel);
        if (!perSample)
            for (auto& stage : stages)
                stage.process (samples, numSamples, channel);
        else
            for (int n = 0; n < numSamples; ++n)
            {
                // Each stage keeps one envelope per channel and sees the same samples in the same
                // sequence in both branches, so the order changes the speed but not the output.
                float x = samples[n];
                for (auto& stage : stages)
                    x = stage.processSample (x, channel);
                samples[n] = x;
            }
    }
    auto out = block.getSubsetChannelBlock (0, 2);
    oversampler->processSamplesDown (out);
}

//==============================================================================
NaiveChain::NaiveChain (int stageCount, int oversamplingStages, int blockSize, double sampleRate)
    : oversampler (makeIirOversampler (oversamplingStages, blockSize))
    , stages ((size_t) stageCount)
{
    // Gain and shaper run inside the oversampler, so they need its rate and its longer blocks: 512
    // samples with two stages become 2048.
    const juce::dsp::ProcessSpec spec{ sampleRate * (double) (1 << oversamplingStages),
                                       (juce::uint32) (blockSize << oversamplingStages), 2 };
    for (auto& stage : stages)
    {
        stage.gain.prepare (spec);
        stage.gain.setGainDecibels (3.0f);
        // Follows the gain setting so that the smoother stands at the 3 dB target with no ramp
        // left.
        stage.gain.reset();
        stage.shaper.prepare (spec);
    }
}

void NaiveChain::process (juce::AudioBuffer<float>& stereo) noexcept
{
    juce::dsp::AudioBlock<float> block (stereo);
    auto up = oversampler->processSamplesUp (block.getSubsetChannelBlock (0, 2));
    // A replacing context reads and writes the same block, so each stage takes the output of the
    // one before.
    const juce::dsp::ProcessContextReplacing<float> context (up);
    for (auto& stage : stages)
    {
        stage.gain.process (context);
        stage.shaper.process (context);
    }
    auto out = block.getSubsetChannelBlock (0, 2);
    oversampler->processSamplesDown (out);
}

//==============================================================================
OversamplerAlone::OversamplerAlone (int oversamplingStages, int blockSize)
    : oversampler (makeIirOversampler (oversamplingStages, blockSize))
{
}

void OversamplerAlone::process (juce::AudioBuffer<float>& stereo) noexcept
{
    juce::dsp::AudioBlock<float> block (stereo);
    auto stereoBlock = block.getSubsetChannelBlock (0, 2);
    oversampler->processSamplesUp (stereoBlock);
    // Reads the oversampler's internal buffer, filled by the call above, and uses stereoBlock only
    // as the destination.
    oversampler->processSamplesDown (stereoBlock);
}

} // namespace shaper::bench::reference
