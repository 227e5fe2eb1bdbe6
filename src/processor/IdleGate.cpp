/*
 * Watches for silence and tells the engine when it may stop processing, fading the output so that
 * neither the stop nor the restart clicks. Each block runs enterBlock on the input before
 * processing and account on the output after it; enterBlock only plans a wake, and account carries
 * it out once the processed samples exist. When account or countLegacy returns true the gate is
 * not yet suspended: that state changes only in suspend. The fade state and gain persist between
 * blocks, so a fade may span several of them.
 */
#include "processor/IdleGate.h"

#include <algorithm>
#include <cmath>

namespace shaper
{

namespace
{
    constexpr double silenceSeconds = 0.2;
    constexpr double fadeOutSeconds = 0.01;
    constexpr double fadeInSeconds = 0.005;

    int fadeLengthFor (double sampleRate, double seconds) noexcept
    {
        // At least one sample, because applyFade divides by this length.
        return std::max (1, (int) std::lround (sampleRate * seconds));
    }
} // namespace

float blockPeak (const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    float peak = 0.0f;
    for (int channel = 0; channel < numChannels; ++channel)
    {
        const float* samples = buffer.getReadPointer (channel);
        for (int i = 0; i < numSamples; ++i)
            peak = std::max (peak, std::abs (samples[i]));
    }
    return peak;
}

void IdleGate::prepare (double sampleRate) noexcept
{
    // At 44100 Hz this is 8820 samples; account adds the latency to it.
    silenceDuration = (int) (sampleRate * silenceSeconds);
    fadeOutLength = fadeLengthFor (sampleRate, fadeOutSeconds);
    fadeInLength = fadeLengthFor (sampleRate, fadeInSeconds);
    suspended = false;
    silentCount = 0;
    gain = 1.0f;
    fade = Fade::none;
    wakePending = false;
    wakeOffset = 0;
    fadeOutOffset = 0;
    suspendedAfterFade = false;
    suspendNotice.store (false);
}

void IdleGate::enterBlock (const juce::AudioBuffer<float>& input, int numChannels, int numSamples, bool optionOn,
                           bool inputSilent, bool legacy) noexcept
{
    const bool stayIdle = optionOn && inputSilent;

    if (suspended && !stayIdle)
    {
        suspended = false;
        silentCount = 0;
        suspendNotice.store (false, std::memory_order_relaxed);
        if (legacy)
            return;

        // The fade-in is placed so that it ends where the input becomes loud again.
        wakeOffset = numSamples;
        // With the option off there is no search, and the offset falls back to 0 below.
        if (optionOn && !inputSilent)
        {
            for (int channel = 0; channel < numChannels; ++channel)
            {
                const float* samples = input.getReadPointer (channel);
                // The bound shrinks with each find, so later channels search only ahead of the
                // earliest loud sample so far, and the result is the earliest over all channels.
                for (int i = 0; i < std::min (numSamples, wakeOffset); ++i)
                    if (std::abs (samples[i]) >= threshold)
                    {
                        wakeOffset = i;
                        break;
                    }
            }
        }
        if (wakeOffset == numSamples)
            wakeOffset = 0;

        fade = Fade::in;
        wakePending = true;
        gain = 0.0f;
        return;
    }

    // The gain is kept, so the fade-in climbs from wherever the fade-out had got to and the level
    // does not jump.
    if (fade == Fade::out && !stayIdle)
    {
        fade = Fade::in;
        silentCount = 0;
    }
}

bool IdleGate::isSilentOutput (const juce::AudioBuffer<float>& output, int numChannels, int numSamples) const noexcept
{
    // A constant offset counts as silence: only movement around the block's mean is heard.
    for (int channel = 0; channel < numChannels; ++channel)
    {
        const float* samples = output.getReadPointer (channel);
        double sum = 0.0;
        for (int i = 0; i < numSamples; ++i)
            sum += samples[i];
        const float mean = (float) (sum / std::max (1, numSamples));

        // Written as a negated comparison so that a NaN counts as sound and the gate stays open.
        for (int i = 0; i < numSamples; ++i)
            if (!(std::abs (samples[i] - mean) < threshold))
                return false;
    }
    return true;
}

bool IdleGate::account (juce::AudioBuffer<float>& output, int numChannels, int numSamples, bool optionOn,
                        bool inputSilent, int latencySamples) noexcept
{
    int zeroBefore = 0;
    bool enterIdleNow = false;

    if (wakePending)
    {
        wakePending = false;
        const int onset = std::min (numSamples, wakeOffset);
        // With quiet samples ahead of the onset, a fade is needed only if the processed output is
        // audible there. With the onset at 0 it is needed only if the gate closed through a
        // fade-out, since the output then had an audible offset to return to.
        const bool fadeNeeded = onset > 0 ? blockPeak (output, numChannels, onset) >= threshold : suspendedAfterFade;

        // With a fade-in of 221 samples and an onset at 300, samples 0 to 78 are cleared and the
        // ramp runs from 79 to 299. An onset earlier than 221 starts the ramp at 0, and it then
        // ends after the onset.
        if (fadeNeeded)
            zeroBefore = std::max (0, onset - fadeInLength);
        else
        {
            gain = 1.0f;
            fade = Fade::none;
        }
    }

    if (fade != Fade::none)
    {
        if (!optionOn && fade == Fade::out)
            fade = Fade::in;
    }
    else if (optionOn && !suspended)
    {
        // The cheap input flag is tested first, so the output is scanned only when the input is
        // silent.
        const bool silent = inputSilent && isSilentOutput (output, numChannels, numSamples);
        if (!silent)
            silentCount = 0;
        else
        {
            const std::int64_t before = silentCount;
            silentCount += numSamples;
            const std::int64_t due = (std::int64_t) silenceDuration + std::max (0, latencySamples);

            if (silentCount >= due)
            {
                // The output has stopped moving, but it may still hold a constant offset. Under
                // the threshold it can stop at once; otherwise the offset has to be faded away
                // first.
                if (blockPeak (output, numChannels, numSamples) < threshold)
                {
                    suspendedAfterFade = false;
                    enterIdleNow = true;
                }
                else
                {
                    fade = Fade::out;
                    // The fade starts at the sample where the wait runs out, not at the block's
                    // start. With 8820 due and blocks of 512, 17 blocks make 8704, so it begins at
                    // sample 116 of the eighteenth.
                    fadeOutOffset = (int) juce::jlimit<std::int64_t> (0, numSamples, due - before);
                }
            }
        }
    }

    if (fade != Fade::none)
        applyFade (output, numChannels, numSamples, zeroBefore, enterIdleNow);

    return enterIdleNow;
}

void IdleGate::applyFade (juce::AudioBuffer<float>& output, int numChannels, int numSamples, int zeroBefore,
                          bool& enterIdleNow) noexcept
{
    for (int channel = 0; channel < numChannels; ++channel)
        juce::FloatVectorOperations::clear (output.getWritePointer (channel), std::min (zeroBefore, numSamples));

    auto multiplyAll = [&] (int i, float value)
    {
        for (int channel = 0; channel < numChannels; ++channel)
            output.getWritePointer (channel)[i] *= value;
    };

    if (fade == Fade::out)
    {
        const float step = 1.0f / (float) fadeOutLength;
        for (int i = fadeOutOffset; i < numSamples; ++i)
        {
            gain = std::max (0.0f, gain - step);
            multiplyAll (i, gain);
        }
        // Only the block that starts the fade has an offset; later blocks carry on from their
        // first sample.
        fadeOutOffset = 0;

        if (gain <= 0.0f)
        {
            gain = 0.0f;
            fade = Fade::none;
            suspendedAfterFade = true;
            enterIdleNow = true;
        }
        return;
    }

    const float step = 1.0f / (float) fadeInLength;
    // The loop ends once the gain reaches 1, leaving the rest of the block untouched.
    for (int i = zeroBefore; i < numSamples && gain < 1.0f; ++i)
    {
        gain = std::min (1.0f, gain + step);
        multiplyAll (i, gain);
    }
    if (gain >= 1.0f)
    {
        gain = 1.0f;
        fade = Fade::none;
    }
}

bool IdleGate::countLegacy (bool optionOn, bool silent, int numSamples) noexcept
{
    // A single loud block restarts the count, so the silence must be unbroken.
    if (!optionOn || suspended || !silent)
    {
        silentCount = 0;
        return false;
    }

    silentCount += numSamples;
    return silentCount >= silenceDuration;
}

void IdleGate::suspend() noexcept
{
    suspended = true;
    silentCount = 0;
    suspendNotice.store (true, std::memory_order_relaxed);
}

} // namespace shaper
