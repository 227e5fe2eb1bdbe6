/*
 * Finds a control's neutral value and converts between plain values, 0..1 positions and pad axis
 * positions. fromNormalised and fromPadAxis both end in snap, so toggles and stepped controls land
 * on one of their own values. legalise goes through a juce range instead and can round differently
 * from snap. The methods change nothing in the control and need no order of calls.
 */
#include "chain/algo/AlgoParam.h"

#include "chain/algo/KernelMath.h"
#include "chain/algo/WarpLanes.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace shaper::algo
{

bool AlgoParam::neutralIfAny (float& out) const noexcept
{
    if (hasNeutral != 0)
    {
        // The marker ends the search here: such a control has no neutral even if its lane key
        // names a lane that has one.
        if (neutral == noNeutralMarker)
            return false;

        out = neutral;
        return true;
    }

    const int lane = warpLaneIndex (laneKey);

    if (lane < 0)
        return false;

    out = warpLaneNeutral[(std::size_t) lane];
    return true;
}

bool AlgoParam::hasNeutralValue() const noexcept
{
    float unused = 0.0f;
    return neutralIfAny (unused);
}

float AlgoParam::snap (float value) const noexcept
{
    if (kind == ControlKind::toggle)
        return value >= (min + max) / 2.0f ? max : min;

    if (kind != ControlKind::stepped || steps <= 0 || !(min < max))
        return value;

    // With range 0..1 and 4 steps the step is 0.25: 0.375 lies at 1.5 steps and goes to 2, giving
    // 0.5, while 0.125 lies at 0.5 and goes to 0.
    const double step = ((double) max - (double) min) / steps;
    const double k = kernelmath::roundHalfEven (((double) value - min) / step);
    return (float) (min + k * step);
}

float AlgoParam::neutralValue() const noexcept
{
    // neutralIfAny leaves its argument alone when it returns false, so the default survives.
    float value = def;
    neutralIfAny (value);
    return value;
}

namespace
{
    constexpr float matchTolerance = 1.0e-6f;
    constexpr float toggleThreshold = 0.5f;
    constexpr int legaliseRoundTrips = 2;

    float clamp01 (float x) noexcept
    {
        return std::clamp (x, 0.0f, 1.0f);
    }

    /** A pad curve mode applied to a 0..1 travel: 1 squares it, 2 takes its square root. */
    float shapeTravel (float travel, int curveMode) noexcept
    {
        if (curveMode == 1)
            return travel * travel;
        if (curveMode == 2)
            return std::sqrt (travel);
        return travel;
    }

    float unshapeTravel (float travel, int curveMode) noexcept
    {
        if (curveMode == 1)
            return std::sqrt (travel);
        if (curveMode == 2)
            return travel * travel;
        return travel;
    }
} // namespace

float AlgoParam::fromNormalised (float x) const noexcept
{
    const float position = std::isfinite (x) ? clamp01 (x) : 0.0f;
    const float value = min + position * (max - min);
    // std::clamp needs its bounds in order, so they are sorted first; a range whose min is above
    // its max then still works.
    return snap (std::clamp (value, std::min (min, max), std::max (min, max)));
}

bool AlgoParam::matchesNormalised (float x, float plainValue) const noexcept
{
    if (!std::isfinite (plainValue))
        return false;

    const float wanted = snap (std::clamp (plainValue, std::min (min, max), std::max (min, max)));
    // The tolerance grows with the range: 1e-6 for 0..1, but 4.8e-5 for -24..24.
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
    // Unlike snap, this ignores min and max, and exactly 0.5 counts as off.
    if (kind == ControlKind::toggle)
        return plainValue > toggleThreshold ? 1.0f : 0.0f;

    if (!(max > min))
        return min;

    const juce::NormalisableRange<float> range (min, max, kind == ControlKind::stepped ? 1.0f : 0.0f, 1.0f);
    float value = range.snapToLegalValue (plainValue);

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
            // The curve acts on the distance from the centre and keeps the sign, so both halves
            // mirror each other. Position 0.5 in mode 1 gives travel 0.75, distance 0.5, squared
            // 0.25, and travel 0.625.
            const float fromCentre = 2.0f * travel - 1.0f;
            const float shaped = std::copysign (shapeTravel (std::abs (fromCentre), curveMode), fromCentre);
            travel = (shaped + 1.0f) * 0.5f;
        }
        else
        {
            travel = shapeTravel (travel, curveMode);
        }
    }

    return snap (min + (w0 + travel * (w1 - w0)) * (max - min));
}

float AlgoParam::toPadAxis (float plainValue, float w0, float w1, int curveMode) const noexcept
{
    const float inRange = rangeFraction (plainValue);
    // A window of zero width has no inverse; travel 0 stands in, which comes out as -1 on a
    // bipolar axis and 0 otherwise.
    const float travel = w1 == w0 ? 0.0f : clamp01 ((inRange - w0) / (w1 - w0));

    if (bipolar != 0)
    {
        const float fromCentre = 2.0f * travel - 1.0f;
        return std::copysign (unshapeTravel (std::abs (fromCentre), curveMode), fromCentre);
    }

    return unshapeTravel (travel, curveMode);
}

} // namespace shaper::algo
