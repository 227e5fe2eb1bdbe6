#pragma once

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace shaper::bench::reference
{

// Bare signal chains built from the framework alone, measured beside the plug-in in the same run
// so that its speed reads as a ratio rather than as a machine-dependent number. Stereo, in place,
// on buffers of at most the block size given at construction.

/** The framework's polyphase IIR oversampler with `stages` 2x stages (2 = 4x, 3 = 8x), designed
    as the plug-in's normal oversamplers are: the first stage half as wide as the others, every
    further stage 10 dB shallower, integer latency. */
std::unique_ptr<juce::dsp::Oversampling<float>> makeIirOversampler (int stages, int blockSize);

/** One bare shaping stage: a drive gain, a 2049-point table over [-1, 1] read with linear
    interpolation, a peak envelope (attack and release one-poles on the magnitude, coefficients
    fixed at construction) that scales the shaped signal, and a dry/wet mix. One loop per
    channel over the block. */
class BareStage
{
public:
    static constexpr int points = 2049;

    BareStage (float steepness, double oversampledRate);

    void process (float* samples, int numSamples, int channel) noexcept;

    /** One sample of one channel (0 or 1). */
    float processSample (float x, int channel) noexcept { return step (x, envelope[(size_t) channel]); }

private:
    float step (float x, float& env) const noexcept
    {
        constexpr float pointsPerUnit = 0.5f * (float) (points - 1);
        const float driven = std::clamp (x * drive, -1.0f, 1.0f);
        const float position = (driven + 1.0f) * pointsPerUnit;
        const int i = std::min ((int) position, points - 2);
        const float t = position - (float) i;
        const float shaped = table[(size_t) i] + t * (table[(size_t) i + 1] - table[(size_t) i]);

        const float magnitude = std::abs (x);
        const float coefficient = magnitude > env ? attack : release;
        env = magnitude + coefficient * (env - magnitude);

        return x + (shaped * (0.5f + 0.5f * env) - x) * mix;
    }

    std::array<float, points> table{};
    std::array<float, 2> envelope{};
    float drive = 1.4125f; // +3 dB
    float attack = 0.0f, release = 0.0f;
    float mix = 0.8f;
};

/** `stageCount` bare stages inside an IIR oversampler of `oversamplingStages` stages. Each stage
    runs over the whole block in turn, or, `perSample`, every sample runs through all stages before
    the next (the same work in the order a per-sample engine takes it). */
class BareChain
{
public:
    BareChain (int stageCount, int oversamplingStages, int blockSize, double sampleRate, bool perSample = false);

    void process (juce::AudioBuffer<float>& stereo) noexcept;

private:
    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler;
    std::vector<BareStage> stages;
    bool perSample;
};

/** The naive chain: per stage the framework's Gain and a WaveShaper of std::tanh, inside the
    same IIR oversampler. */
class NaiveChain
{
public:
    NaiveChain (int stageCount, int oversamplingStages, int blockSize, double sampleRate);

    void process (juce::AudioBuffer<float>& stereo) noexcept;

private:
    struct Stage
    {
        juce::dsp::Gain<float> gain;
        juce::dsp::WaveShaper<float> shaper{ [] (float x) { return std::tanh (x); } };
    };

    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler;
    std::vector<Stage> stages;
};

/** The oversampler by itself: up and straight back down, nothing between. */
class OversamplerAlone
{
public:
    OversamplerAlone (int oversamplingStages, int blockSize);

    void process (juce::AudioBuffer<float>& stereo) noexcept;

private:
    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler;
};

} // namespace shaper::bench::reference
