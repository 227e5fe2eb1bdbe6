/*
 * Resolves stored band settings into what a design uses: one type out of two, and numbers held
 * within limits.
 */
#include "eqkit/BandParams.h"
#include "eqkit/SampleRate.h"

#include <algorithm>
#include <cmath>

namespace eqkit
{

namespace
{
    constexpr std::int32_t lastContinuousBlendType = 7;
    constexpr float blendSwitchPoint = 0.5f;

    constexpr double minFreqHz = 10.0;
    constexpr double nyquistFactor = 0.495;
    constexpr double minQ = 0.025;
    constexpr double maxQ = 40.0;
    constexpr double gainLimitDb = 30.0;
} // namespace

std::int32_t effectiveType (std::int32_t primaryType, std::int32_t blendType, float blend) noexcept
{
    const bool switchesOver = primaryType > lastContinuousBlendType || blendType > lastContinuousBlendType;
    // Types 3 and 9 at blend 0.5 give 9, while 3 and 5 give 3 at any blend.
    if (primaryType != blendType && switchesOver && blend >= blendSwitchPoint)
        return blendType;
    return primaryType;
}

EffectiveBandParams effectiveBandParams (const BandParams& settings, double sampleRate) noexcept
{
    const double fs = designSampleRate (sampleRate);
    // The outer max keeps the upper bound from falling below the lower one, which std::clamp
    // requires. At 48000 Hz the bound is 23760 Hz.
    const double maxFreqHz = std::max (minFreqHz, nyquistFactor * fs);

    // Clamping on the logarithmic scales the smoothers use is the plain clamp of a positive value.
    const double freq = settings.freq > 0.0f ? std::clamp ((double) settings.freq, minFreqHz, maxFreqHz) : minFreqHz;
    // NaN fails the comparison and so takes the minimum too; std::clamp alone would pass it
    // through.
    const double q = settings.q > 0.0f ? std::clamp ((double) settings.q, minQ, maxQ) : minQ;
    const double gain =
        std::isnan (settings.gain) ? -gainLimitDb : std::clamp ((double) settings.gain, -gainLimitDb, gainLimitDb);
    return { freq, q, gain, (double) settings.slope };
}

} // namespace eqkit
