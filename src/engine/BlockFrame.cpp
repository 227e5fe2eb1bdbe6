/*
 * Measures, filters and scales a block of samples in place. The DC blocker is a one-pole high-pass
 * whose last input and output live in the caller's entries, so each block continues the previous
 * one, and the plain and the fading version can take over from each other on the same state. The
 * fade and the output gain both move once per sample, equally for all channels.
 */
#include "engine/BlockFrame.h"

#include <cmath>

namespace shaper
{

namespace
{
    // 3 Hz: 2 pi x 3 over the rate.
    constexpr double dcCornerRadians = 6.0 * 3.14159265358979323846;

    void raise (float& peak, float sample) noexcept
    {
        const float magnitude = std::abs (sample);
        if (magnitude > peak)
            peak = magnitude;
    }

    // One step of the mix toward its target. Summing a float step leaves a rounding residue near the
    // end, so a step that ends within half a step of the target lands on it: the fade then takes
    // exactly 1 / step samples instead of one more.
    float stepToward (float mix, float target, float step) noexcept
    {
        const float halfStep = 0.5f * step;
        if (target > mix)
            return mix + step >= target - halfStep ? target : mix + step;
        // A mix already at the target comes here too and stays put, as one step below it is still
        // under target + halfStep.
        return mix - step <= target + halfStep ? target : mix - step;
    }

    float channelPeak (const float* samples, int numSamples, float peak) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
            raise (peak, samples[i]);
        return peak;
    }
} // namespace

void channelPeaks (const float* const* channels, int numChannels, int numSamples, float& left, float& right) noexcept
{
    if (numChannels <= 0)
        return;
    left = channelPeak (channels[0], numSamples, left);
    right = channelPeak (channels[numChannels > 1 ? 1 : 0], numSamples, right);
}

float blockPeak (const float* const* channels, int numChannels, int numSamples) noexcept
{
    float peak = 0.0f;
    for (int channel = 0; channel < numChannels; ++channel)
        peak = channelPeak (channels[channel], numSamples, peak);
    return peak;
}

float dcBlockerPole (double rate) noexcept
{
    // Negated so that a NaN rate also gives 1; with that pole the input differences simply sum
    // back to the input.
    if (!(rate > 0.0))
        return 1.0f;
    return 1.0f - (float) (dcCornerRadians / rate);
}

void dcBlock (float* const* channels, int numChannels, int numSamples, DcBlockerChannel* entries) noexcept
{
    for (int channel = 0; channel < numChannels; ++channel)
    {
        float* samples = channels[channel];
        auto& entry = entries[channel];
        const float pole = entry.coefficient;
        float x1 = entry.x1, y1 = entry.y1;

        auto step = [&] (float& sample)
        {
            const float x = sample;
            const float y = x - x1 + pole * y1;
            x1 = x;
            y1 = y;
            sample = y;
        };

        // Groups of four, then the rest: 10 samples run as 8 and 2. Each step needs the previous
        // output, so the order is fixed.
        int i = 0;
        for (; i + 4 <= numSamples; i += 4)
        {
            step (samples[i]);
            step (samples[i + 1]);
            step (samples[i + 2]);
            step (samples[i + 3]);
        }
        for (; i < numSamples; ++i)
            step (samples[i]);

        entry.x1 = x1;
        entry.y1 = y1;
    }
}

float dcBlockWithFade (float* const* channels, int numChannels, int numSamples, DcBlockerChannel* entries, float mix,
                       float target, float step) noexcept
{
    float finalMix = mix;
    for (int channel = 0; channel < numChannels; ++channel)
    {
        float* samples = channels[channel];
        auto& entry = entries[channel];
        float m = mix;
        for (int i = 0; i < numSamples; ++i)
        {
            const float x = samples[i];
            // The filter feeds back its own output, not the mixed sample, so its state is the same
            // whatever the mix.
            const float y = entry.coefficient * entry.y1 + (x - entry.x1);
            entry.x1 = x;
            entry.y1 = y;
            samples[i] = x + (y - x) * m;
            m = stepToward (m, target, step);
        }
        // Every channel ends on the same mix, so the last one written serves; without channels the
        // incoming mix is returned.
        finalMix = m;
    }
    return finalMix;
}

void applyGainRamp (float* const* channels, int numChannels, int numSamples, LinearRamp& ramp) noexcept
{
    if (!ramp.isRamping() && ramp.target == 1.0f)
        return;

    for (int i = 0; i < numSamples; ++i)
    {
        // Drawn once per sample, outside the channel loop; inside it, stereo would run through the
        // ramp twice as fast.
        const float gain = ramp.next();
        for (int channel = 0; channel < numChannels; ++channel)
            channels[channel][i] *= gain;
    }
}

} // namespace shaper
