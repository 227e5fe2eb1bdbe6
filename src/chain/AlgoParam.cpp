/*
 * Converts a control's value between its plain range, a normalised 0..1 position and a pad axis
 * position. Both roads into plain values end in snap, so toggles and stepped controls land on
 * their permitted values, while the roads out return unsnapped fractions. legalise takes a
 * separate road through a JUCE range and gives toggles as 0 or 1 instead of min or max. Nothing
 * here changes the record, so the calls need no order.
 */
#include "chain/AlgoParam.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace shaper::algo
{

namespace
{
    constexpr float matchTolerance = 1.0e-6f;
    constexpr float toggleThreshold = 0.5f;
    constexpr int legaliseRoundTrips = 2;

    float clamp01 (float x) noexcept
    {
        return std::clamp (x, 0.0f, 1.0f);
    }

    /** Applies a pad curve mode to a 0..1 travel: 1 squares, 2 takes the square root. */
    float shape (float travel, int curveMode) noexcept
    {
        if (curveMode == 1)
            return travel * travel;
        if (curveMode == 2)
            return std::sqrt (travel);
        return travel;
    }

    /** The inverse of shape. */
    float unshape (float travel, int curveMode) noexcept
    {
        if (curveMode == 1)
            return std::sqrt (travel);
        if (curveMode == 2)
            return travel * travel;
        return travel;
    }
} // namespace

// With min 0, max 10 and 4 steps the step is 2.5, so 6 becomes 2.4 steps, rounds to 2 and gives 5.
float AlgoParam::snap (float value) const noexcept
{
    if (kind == toggle)
        return value >= (min + max) * 0.5f ? max : min;

    if (kind == stepped && steps > 0 && min < max)
    {
        const float step = (max - min) / (float) steps;
        return min + std::nearbyint ((value - min) / step) * step;
    }

    return value;
}

float AlgoParam::fromNormalised (float x) const noexcept
{
    // Tested before the clamp, because std::clamp passes a NaN through. Positive infinity also
    // counts as 0 here, not as 1.
    const float position = std::isfinite (x) ? clamp01 (x) : 0.0f;
    const float value = min + position * (max - min);
    // std::clamp needs its bounds in order, so they are sorted for a range whose min lies above
    // its max.
    return snap (std::clamp (value, std::min (min, max), std::max (min, max)));
}

bool AlgoParam::matchesNormalised (float x, float plainValue) const noexcept
{
    if (!std::isfinite (plainValue))
        return false;

    // The plain value gets the same clamp and snap as the position, so a 0..1 toggle matches x =
    // 0.9 with 0.7: both become 1.
    const float wanted = snap (std::clamp (plainValue, std::min (min, max), std::max (min, max)));
    const float tolerance = matchTolerance * std::max (1.0f, std::abs (max - min));
    return std::abs (fromNormalised (x) - wanted) <= tolerance;
}

float AlgoParam::rangeFraction (float plainValue) const noexcept
{
    if (max == min)
        return 0.0f;
    return clamp01 ((plainValue - min) / (max - min));
}

float AlgoParam::legalise (float plainValue) const noexcept
{
    if (kind == toggle)
        return plainValue > toggleThreshold ? 1.0f : 0.0f;

    // Written as a negation so that a NaN bound also ends here.
    if (!(max > min))
        return min;

    const juce::NormalisableRange<float> range (min, max, kind == stepped ? 1.0f : 0.0f, 1.0f);
    float value = range.snapToLegalValue (plainValue);

    // The trip to 0..1 and back can move a float by a rounding error; the result has already been
    // through it.
    for (int i = 0; i < legaliseRoundTrips; ++i)
        value = range.snapToLegalValue (range.convertFrom0to1 (range.convertTo0to1 (value)));

    return value;
}

float AlgoParam::fromPadAxis (float position, float w0, float w1, int curveMode) const noexcept
{
    float travel = clamp01 (bipolar != 0 ? (position + 1.0f) * 0.5f : position);

    if (curveMode == 1 || curveMode == 2)
    {
        if (bipolar != 0)
        {
            // A bipolar control is curved outwards from its centre. Position -0.5 in mode 1 gives
            // travel 0.25, then -0.5 from the centre, -0.25 once squared, and travel 0.375.
            const float fromCentre = 2.0f * travel - 1.0f;
            const float shaped = std::copysign (shape (std::abs (fromCentre), curveMode), fromCentre);
            travel = (shaped + 1.0f) * 0.5f;
        }
        else
        {
            travel = shape (travel, curveMode);
        }
    }

    // A window with w0 above w1 runs the axis backwards. snap does not clamp, so the window itself
    // must stay within 0..1.
    return snap (min + (w0 + travel * (w1 - w0)) * (max - min));
}

float AlgoParam::toPadAxis (float plainValue, float w0, float w1, int curveMode) const noexcept
{
    const float inRange = rangeFraction (plainValue);
    // A window without width has no inverse, so its start is taken instead of dividing by zero.
    const float travel = w1 == w0 ? 0.0f : clamp01 ((inRange - w0) / (w1 - w0));

    if (bipolar != 0)
    {
        const float fromCentre = 2.0f * travel - 1.0f;
        return std::copysign (unshape (std::abs (fromCentre), curveMode), fromCentre);
    }

    return unshape (travel, curveMode);
}

} // namespace shaper::algo
