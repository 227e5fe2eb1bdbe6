#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>

namespace shaper
{

// Small value functions that the grid and link operations share with the editor and the curve code.

/** -1..1 onto 0..1, and back. */
inline float toUnipolar (float v) noexcept
{
    return (v + 1.0f) * 0.5f;
}
inline float toBipolar (float v) noexcept
{
    return 2.0f * v - 1.0f;
}

/** The parameter's value clamped to 0..1 in its plain range; 0 for none. */
inline float plainValueOf (const juce::RangedAudioParameter* parameter) noexcept
{
    if (parameter == nullptr)
        return 0.0f;
    return parameter->getNormalisableRange().convertFrom0to1 (std::clamp (parameter->getValue(), 0.0f, 1.0f));
}

/** The parameter's plain value snapped to its range's legal values (its interval), as a partner
    stage takes it when values are copied or linked. */
inline float snappedPlainValueOf (const juce::RangedAudioParameter& parameter) noexcept
{
    const auto& range = parameter.getNormalisableRange();
    return range.snapToLegalValue (range.convertFrom0to1 (std::clamp (parameter.getValue(), 0.0f, 1.0f)));
}

/** t^3 (t (6t - 15) + 10) with t clamped to 0..1. */
inline float smootherStep (float t) noexcept
{
    t = std::clamp (t, 0.0f, 1.0f);
    return t * t * t * (t * (6.0f * t - 15.0f) + 10.0f);
}

/** 0 outside (lo, hi), rising and falling by smootherStep within width of either end, 1 between
    (and everywhere inside when width is not above 0). */
inline float edgeWindow (float x, float lo, float hi, float width) noexcept
{
    if (x <= lo || x >= hi)
        return 0.0f;
    if (width <= 0.0f)
        return 1.0f;
    if (x < lo + width)
        return smootherStep ((x - lo) / width);
    if (x > hi - width)
        return smootherStep ((hi - x) / width);
    return 1.0f;
}

} // namespace shaper
