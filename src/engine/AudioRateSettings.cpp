/*
 * Prepares what the audio-rate processors read: the per-block targets with their change test, and
 * the coefficients worked out from the rate, the oversampling factor and the breath colour. A
 * processor follows the targets only when their revision differs from the one it holds, so a reset
 * must leave the revision standing. Slews, filters and envelopes are scaled to the oversampled
 * rate, the noise colour to the rate before oversampling.
 */
#include "engine/AudioRateSettings.h"

#include "chain/SignalPrimitives.h"

#include <algorithm>
#include <cmath>

namespace shaper
{

namespace
{
    constexpr double twoPi = 6.283185307179586;
    // The settings slew over 20 ms; the constants are single-precision values used in double maths.
    constexpr double slewSeconds = (double) 0.02f;
    constexpr double envelopeReleaseSeconds = (double) 0.05f;
    constexpr double envelopeAverageSeconds = (double) 0.03f;
    constexpr double detectorHz = 150.0;
    constexpr double depthMapHz = 20.0;
    constexpr double lowestSubHz = 15.0;
    constexpr int noisePointsPerUpdate = 32;
    constexpr double freqOctavesPerSlew = 8.643856; // log2 of 400
    constexpr double widthOctavesPerSlew = 3.75;
} // namespace

void AudioRateSettings::restart() noexcept
{
    // Starting again from 0 could repeat a revision a processor already holds, and process would
    // then skip followSettings despite new targets.
    const auto kept = revision;
    *this = AudioRateSettings{};
    revision = kept;
}

bool AudioRateSettings::sameWatchedFields (const AudioRateSettings& other) const noexcept
{
    // Exact comparison: a NaN never equals its copy, so it always counts as a change.
    return subDepth == other.subDepth && subTone == other.subTone && breathPlace == other.breathPlace &&
           breathAmount == other.breathAmount && breathTrack == other.breathTrack && trackScale == other.trackScale &&
           zeroOffset == other.zeroOffset && jitterFreq == other.jitterFreq && jitterAmount == other.jitterAmount &&
           erodeFreq == other.erodeFreq && erodeAmount == other.erodeAmount && erodeBlend == other.erodeBlend &&
           erodeWidth == other.erodeWidth && erodeStereo == other.erodeStereo;
}

void AudioRateCoefficients::compute (double oversampledRate, int oversamplingFactor, float breathColor) noexcept
{
    const double rate = oversampledRate > 1.0 ? oversampledRate : 48000.0;
    const int factor = std::max (1, oversamplingFactor);

    // The fraction of a full slew per oversampled sample: at 48000, 0.02 s is 960 samples, so
    // 1/960.
    const double slew = 1.0 / (slewSeconds * rate);
    slewStep = (float) slew;
    detectorCoef = 1.0 - std::exp (-twoPi * detectorHz / rate);
    envelopeRelease = (float) std::exp (-1.0 / (envelopeReleaseSeconds * rate));
    envelopeAverageCoef = (float) (1.0 - std::exp (-1.0 / (envelopeAverageSeconds * rate)));

    const auto colour = noiseColour (rate / factor, factor, breathColor);
    colorCoef = colour.coefficient;
    colorGain = colour.gain;

    sampleRate = rate;
    noiseRate = rate / factor;
    oversampling = factor;
    invOversampling = (float) (1.0 / factor);
    updateInterval = noisePointsPerUpdate * factor;
    invUpdateInterval = (float) (1.0 / (noisePointsPerUpdate * factor));
    // The share of the 20 ms slew that 32 base-rate samples cover: 32/960 at a base rate of 48000,
    // so 30 such spans fill it.
    colorStep = (float) (noisePointsPerUpdate / (slewSeconds * rate / factor));
    // Half a period of 15 Hz in oversampled samples, rounded down: 1600 at 48000.
    maxPeriodSamples = (int) (rate * 0.5 / lowestSubHz);
    depthMapCoef = (float) (1.0 - std::exp (-twoPi * depthMapHz / rate));
    freqStep = (float) (freqOctavesPerSlew * (double) slewStep);
    widthStep = (float) (widthOctavesPerSlew * (double) slewStep);
}

} // namespace shaper
