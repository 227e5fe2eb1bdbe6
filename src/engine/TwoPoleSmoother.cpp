/*
 * Moves the two poles at segment starts and derives the linear slope that the inline stepping in
 * the header follows. A change of target takes effect at the next segment start.
 */
#include "engine/TwoPoleSmoother.h"

#include <cmath>

namespace shaper
{

void TwoPoleSmoother::snap (float value, float exactValue) noexcept
{
    target = firstPole = secondPole = value;
    exactGain = current = exactValue;
    step = 0.0f;
    remaining = 0;
    active = converged = false;
}

void TwoPoleSmoother::setTarget (float value, float exactValue) noexcept
{
    if (value == target && exactValue == exactGain)
        return;
    target = value;
    exactGain = exactValue;
    active = true;
    // A segment already landing must not jump to the new exactGain at its end, before the poles
    // have moved towards it.
    converged = false;
}

void TwoPoleSmoother::movePoles() noexcept
{
    firstPole += (target - firstPole) * coefficient;
    secondPole += (firstPole - secondPole) * coefficient;
    const float tolerance = decibels ? gainTolerance : plainTolerance;
    float goal;
    if (std::abs (target - firstPole) <= tolerance && std::abs (target - secondPole) <= tolerance)
    {
        goal = exactGain;
        firstPole = secondPole = target;
        converged = true;
    }
    else
    {
        goal = !decibels ? secondPole : (secondPole > -1000.0f ? std::pow (10.0f, secondPole * 0.05f) : 0.0f);
        converged = false;
    }
    // This call already takes the first of the 16 steps, which leaves 15.
    remaining = segment - 1;
    step = (goal - current) * (1.0f / (float) segment);
    current += step;
}

} // namespace shaper
