/*
 * Runs a state-variable band-pass whose coefficients move in straight lines from one design to the
 * next. The first update designs at once; later ones advance the glide and compare the inputs once
 * per interval, so the costly redesign stays rare. processSample uses what update left in current,
 * so update comes first for each sample.
 */
#include "chain/SmoothedBandpass.h"

#include <algorithm>
#include <cmath>

namespace shaper
{

namespace
{

    BandpassCoefficients designFromLog2 (float log2FrequencyHz, float bandwidthOctaves, double sampleRate) noexcept
    {
        return designBandpassSvf (std::exp2 (double (log2FrequencyHz)), double (bandwidthOctaves), sampleRate);
    }

} // namespace

void SmoothedBandpass::update (float log2FrequencyHz, float bandwidthOctaves, double sampleRate,
                               int checkInterval) noexcept
{
    const int interval = std::max (checkInterval, 1);

    if (!initialised)
    {
        current = target = designFromLog2 (log2FrequencyHz, bandwidthOctaves, sampleRate);
        lastLog2Frequency = log2FrequencyHz;
        lastBandwidth = bandwidthOctaves;
        lastSampleRate = sampleRate;
        remainingSteps = 0;
        samplesUntilCheck = interval;
        initialised = true;
        return;
    }

    if (remainingSteps > 0)
    {
        // With an interval of 4, a change seen on call n moves the coefficients on calls n+1 to
        // n+3 and lands on n+4, where copying the target drops the rounding error of the
        // additions.
        if (--remainingSteps == 0)
        {
            current = target;
        }
        else
        {
            current.a1 += increment.a1;
            current.a2 += increment.a2;
            current.a3 += increment.a3;
            current.gain += increment.gain;
        }
    }

    if (--samplesUntilCheck > 0)
        return;

    samplesUntilCheck = interval;

    if (log2FrequencyHz == lastLog2Frequency && bandwidthOctaves == lastBandwidth && sampleRate == lastSampleRate)
        return;

    current = target;
    target = designFromLog2 (log2FrequencyHz, bandwidthOctaves, sampleRate);
    lastLog2Frequency = log2FrequencyHz;
    lastBandwidth = bandwidthOctaves;
    lastSampleRate = sampleRate;

    const float steps = float (interval);
    increment.a1 = (target.a1 - current.a1) / steps;
    increment.a2 = (target.a2 - current.a2) / steps;
    increment.a3 = (target.a3 - current.a3) / steps;
    increment.gain = (target.gain - current.gain) / steps;
    remainingSteps = interval;
}

float SmoothedBandpass::processSample (float input) noexcept
{
    const float w3 = input - z2;
    const float w1 = current.a1 * z1 + current.a2 * w3;
    const float w2 = z2 + current.a2 * z1 + current.a3 * w3;
    // Trapezoidal integration: w1 is the midpoint of the old and new state, so the new state is 2
    // w1 - z1. With z1 = 0.2 and w1 = 0.3 it becomes 0.4.
    z1 = 2.0f * w1 - z1;
    z2 = 2.0f * w2 - z2;
    return w1 * current.gain;
}

} // namespace shaper
