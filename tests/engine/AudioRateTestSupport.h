/*
 * Supplies the audio-rate tests with an identity curve, computed coefficients and an initialised
 * processor for either channel.
 */
#pragma once

#include "engine/AudioRateProcessor.h"
#include "engine/AudioRateSettings.h"

#include <algorithm>
#include <memory>

namespace shaper::test
{

// The identity curve, clamped as a layer curve clamps its input.
struct IdentityCurve
{
    float valueAt (float x) const noexcept { return std::min (1.0f, std::max (-1.0f, x)); }
};

inline AudioRateCoefficients coefficientsAt (double oversampledRate, int factor, float colour = 1.0f)
{
    AudioRateCoefficients coefficients;
    coefficients.compute (oversampledRate, factor, colour);
    return coefficients;
}

inline std::unique_ptr<AudioRateProcessor> freshProcessor (int channel = 0)
{
    auto processor = std::make_unique<AudioRateProcessor>();
    // Channel 1 gets seed 0x1235 and sign -1 where channel 0 gets 0x1234 and 1; the second seed is
    // the same for both.
    processor->init (0x1234u + (std::uint32_t) channel, 0x9E3779B9u, channel == 0 ? 1.0f : -1.0f);
    return processor;
}

} // namespace shaper::test
