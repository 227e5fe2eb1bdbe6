#include "curve/NodeShaping.h"

#include <algorithm>
#include <cmath>

namespace shaper::model
{

namespace
{
    constexpr float signedKnobScale = 0.9f; // a knob at either end maps to +-0.9
}

float knobToSigned (float k) noexcept
{
    if (k == 0.5f)
        return 0.0f;
    if (k < 0.0f)
        return -signedKnobScale;
    return (std::min (k, 1.0f) - 0.5f) * 2.0f * signedKnobScale;
}

float squeezeExponent (float k) noexcept
{
    if (k == 0.5f)
        return 1.0f;
    return std::exp2 ((std::clamp (k, 0.0f, 1.0f) - 0.5f) * 2.0f);
}

float powerBlend (float u, float p) noexcept
{
    const float v = std::clamp (u, 0.0f, 1.0f);
    // Smootherstep weight 6v^5 - 15v^4 + 10v^3.
    const float h = v * v * v * (6.0f * v * v - 15.0f * v + 10.0f);
    return std::pow (v, p) * (1.0f - h) + h * v;
}

float clampTension (float tension) noexcept
{
    const float t = std::clamp (tension, -1.0f, 1.0f);
    return std::abs (t) < tensionSnapBelow ? 0.0f : t;
}

float wrapFoldShape (float value, int ringSize) noexcept
{
    const float m = static_cast<float> (std::max (ringSize, 1));
    float wrapped = std::fmod (value, m);
    if (wrapped < 0.0f)
        wrapped += m;
    // fmod of a value just below a multiple of m can round up to m itself.
    if (!(wrapped < m) || wrapped < 0.0f)
        wrapped = 0.0f;
    return wrapped;
}

float snapKnob (float value) noexcept
{
    const float v = std::clamp (value, 0.0f, 1.0f);
    return std::abs (v - 0.5f) < knobSnapDistance ? 0.5f : v;
}

float snapBend (float value) noexcept
{
    const float v = std::clamp (value, -1.0f, 1.0f);
    return std::abs (v) < bendSnapBelow ? 0.0f : v;
}

} // namespace shaper::model
