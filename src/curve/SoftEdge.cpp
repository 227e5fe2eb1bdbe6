/*
 * Blends a curve toward the straight line between its end levels, around x = 0 and near |x| = 1.
 * makeSoftEdge turns two control values into two ramps, and makeSoftRamp gives each its width and
 * strength. recentre works out end levels, which have to be in highLevel and lowLevel before apply
 * draws its line through them with the weight from weightAt. Environment switches pick the ramp
 * strength, the profile and the combined-weight rule; each is held in a function static, so a
 * change after the first read has no effect.
 */
#include "curve/SoftEdge.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace shaper
{
namespace
{
    constexpr float rampSteps = 1024.0f; // ramp lengths count steps of 1/1024 of |x|
    constexpr float quarterGain = 4.0f;

    enum class RampWeight
    {
        squared,
        linear,
        quarter
    };

    // Each switch is read once, thread-safely, on first use (possibly on the audio thread during
    // a bake: getenv and strcmp allocate nothing).
    bool switchEquals (const char* name, const char* expected)
    {
        const char* value = std::getenv (name);
        return value != nullptr && std::strcmp (value, expected) == 0;
    }

    RampWeight rampWeightMode()
    {
        static const RampWeight mode = []
        {
            if (switchEquals ("ZEMRA_SOFT_RAMP", "linear"))
                return RampWeight::linear;
            if (switchEquals ("ZEMRA_SOFT_RAMP", "quarter"))
                return RampWeight::quarter;
            return RampWeight::squared;
        }();
        return mode;
    }

    bool linearProfile()
    {
        static const bool linear = switchEquals ("ZEMRA_SOFT_WEIGHT", "linear");
        return linear;
    }

    bool easeInDc()
    {
        static const bool easeIn = switchEquals ("ZEMRA_SOFT_DC", "easein");
        return easeIn;
    }

    // A NaN passes through because both comparisons are false, so makeSoftEdge tests centreValue
    // before the call.
    float clampUnit (float v)
    {
        return std::min (std::max (v, 0.0f), 1.0f);
    }
} // namespace

SoftRamp makeSoftRamp (float amount) noexcept
{
    if (!(amount > 0.0f))
        return {};

    const float a = clampUnit (amount);
    SoftRamp ramp;
    ramp.amount = amount;
    ramp.width = amount;
    // For an amount of 0.25 the strength is 0.25 in linear mode, 1 in quarter mode and 1 - 0.75 *
    // 0.75 = 0.4375 in squared mode, the default.
    switch (rampWeightMode())
    {
    case RampWeight::linear:
        ramp.weight = a;
        break;
    case RampWeight::quarter:
        ramp.weight = std::min (quarterGain * a, 1.0f);
        break;
    case RampWeight::squared:
        ramp.weight = 1.0f - (1.0f - a) * (1.0f - a);
        break;
    }
    // Limit in floating point first so that no huge amount is converted to an int.
    ramp.length = static_cast<std::int32_t> (std::min (std::ceil (rampSteps * amount), rampSteps));
    return ramp;
}

float softEdgeDc (float amount) noexcept
{
    const float a = clampUnit (amount);
    return easeInDc() ? a * a : a;
}

double softEdgeShape (double u, bool linear) noexcept
{
    const double c = std::min (std::max (u, 0.0), 1.0);
    return linear ? c : (3.0 - 2.0 * c) * c * c;
}

SoftEdge makeSoftEdge (float centreValue, float endValue) noexcept
{
    SoftEdge edge;
    edge.centreRamp = makeSoftRamp (std::isnan (centreValue) ? 0.0f : clampUnit (centreValue));
    // An end value of 0.75 gives an amount of 0.25, so the ramp starts at |x| = 0.75. A negative
    // value counts as 0, and the ramp then covers the whole range.
    edge.endRamp = endValue < 1.0f ? makeSoftRamp (1.0f - std::max (endValue, 0.0f)) : makeSoftRamp (0.0f);
    edge.linear = linearProfile();
    // Two amounts of 0.5 give 1 - 0.5 * 0.5 = 0.75 without easing in; one full amount is enough to
    // reach 1.
    edge.combinedWeight =
        1.0f - (1.0f - softEdgeDc (edge.centreRamp.amount)) * (1.0f - softEdgeDc (edge.endRamp.amount));
    edge.highLevel = 1.0f;
    edge.lowLevel = -1.0f;
    return edge;
}

bool bakedLevelComposeEnabled() noexcept
{
    static const bool enabled = []
    {
        const char* value = std::getenv ("ZEMRA_BAKED_LEVEL_COMPOSE");
        return value != nullptr && value[0] == '1';
    }();
    return enabled;
}

double SoftEdge::weightAt (double magnitude) const noexcept
{
    double sum = 0.0;
    if (centreRamp.isActive() && magnitude < centreRamp.width)
        sum += softEdgeShape (1.0 - magnitude / centreRamp.width, linear) * centreRamp.weight;
    if (endRamp.isActive() && magnitude > 1.0 - endRamp.width)
        sum += softEdgeShape ((magnitude - (1.0 - endRamp.width)) / endRamp.width, linear) * endRamp.weight;
    return sum >= 1.0 ? 1.0 : sum;
}

void SoftEdge::recentre (float valueAtPlusOne, float valueAtMinusOne, float& levelAtPlusOne,
                         float& levelAtMinusOne) const noexcept
{
    levelAtPlusOne = valueAtPlusOne;
    levelAtMinusOne = valueAtMinusOne;
    if (!isActive() || !(combinedWeight > 0.0f))
        return;
    // Values 0.8 and -0.4 with weight 0.5 have mean 0.2, so both drop by 0.1 to 0.7 and -0.5;
    // their distance stays the same.
    const float shift = (valueAtPlusOne + valueAtMinusOne) * 0.5f * combinedWeight;
    levelAtPlusOne -= shift;
    levelAtMinusOne -= shift;
}

float SoftEdge::apply (float x, float value) const noexcept
{
    // A NaN x fails both ramp tests in weightAt, so the weight is 0 and the value is returned
    // unchanged.
    const double w = weightAt (std::min (std::abs (static_cast<double> (x)), 1.0));
    if (!(w > 0.0))
        return value;
    const double s = std::min (std::max (static_cast<double> (x), -1.0), 1.0);
    const double hi = highLevel;
    const double lo = lowLevel;
    const double line = (hi - lo) * 0.5 * s + (hi + lo) * 0.5;
    // At full weight the line is returned directly, so a non-finite value cannot turn the result
    // into NaN.
    if (w >= 1.0)
        return static_cast<float> (line);
    return static_cast<float> (value + (line - value) * w);
}

} // namespace shaper
