#include "engine/StageDynamics.h"

#include "chain/CurvePlayer.h"

#include <algorithm>
#include <cmath>

namespace shaper
{

namespace
{
    constexpr float gateFloor = 3.1623e-5f;
    constexpr float gateSpan = 2.84607e-4f;

    double follow (double envelope, double value, const StageDynamics::Settings& s) noexcept
    {
        if (!s.enabled)
            return value;
        if (s.attackOn && value > envelope)
            return value + (envelope - value) * s.attackCoef;
        return std::max (envelope * s.releaseMul, value);
    }
} // namespace

void StageDynamics::resetMeters() noexcept
{
    levelMeters.fill (0.0f);
    gainMeters.fill (1.0f);
}

float StageDynamics::shapeSample (CurvePlayer& player, bool layerActive, float detector, float sample, bool advance,
                                  int stage, int channel, float overSlope) noexcept
{
    if (!layerActive)
    {
        histogram (stage, sample);
        return sample;
    }

    const auto& s = settings[(size_t) stage];
    const size_t meter = (size_t) (2 * stage + channel);
    const double pos = std::max (0.0f, detector);
    const double neg = s.sidechain ? pos : (double) std::max (0.0f, -detector);

    auto& posEnvelope = (*envelopes[(size_t) stage].positive)[(size_t) channel];
    auto& negEnvelope = (*envelopes[(size_t) stage].negative)[(size_t) channel];
    posEnvelope = follow (posEnvelope, pos, s);
    negEnvelope = follow (negEnvelope, neg, s);
    const float larger = (float) std::max (posEnvelope, negEnvelope);
    levelMeters[meter] = std::max (levelMeters[meter], larger);

    if (record != nullptr)
    {
        float value = sample;
        if (s.enabled)
        {
            if (s.asymBlend > 0.0f)
                value = sample >= 0.0f ? (float) posEnvelope : (float) negEnvelope;
            else
                value = sample < 0.0f ? -larger : larger;
        }
        histogram (stage, value);
    }

    if (!s.enabled)
        return player.evaluateWithOverSlope (legacySign, sample, advance, overSlope);

    const auto ratio = [&] (float v, bool step) noexcept
    { return std::clamp (player.evaluateWithOverSlope (legacySign, v, step, overSlope) / v, -ratioLimit, ratioLimit); };
    const float p = std::max (envelopeFloor, (float) posEnvelope);
    const float n = std::max (envelopeFloor, (float) negEnvelope);
    const float m = std::max (p, n);

    float gain;
    if (s.asymBlend <= 0.0f)
        gain = ratio (m, advance);
    else if (s.asymBlend >= 1.0f)
    {
        const float gp = ratio (p, advance);
        const float gn = ratio (-n, false);
        gain = sample >= 0.0f ? gp : gn;
    }
    else
    {
        const float g0 = ratio (m, advance);
        const float gp = ratio (p, false);
        const float gn = ratio (-n, false);
        gain = g0 + ((sample >= 0.0f ? gp : gn) - g0) * s.asymBlend;
    }

    if (s.sidechain)
    {
        const float a = std::clamp ((larger - gateFloor) / gateSpan, 0.0f, 1.0f);
        gain = 1.0f + (gain - 1.0f) * a * a * (3.0f - 2.0f * a);
    }

    gainMeters[meter] = std::min (gainMeters[meter], std::abs (gain));
    return gain * sample;
}

} // namespace shaper
