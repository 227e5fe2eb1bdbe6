/*
 * Produces a gain sample by sample, either from a linear position shaped by smoothstep or from a
 * cubic. retarget decides which: leaving rest uses the linear path, while a change midway starts
 * the cubic if cubicRetarget is set. While the cubic runs, current stays at its old position and
 * only catches up with target on landing.
 */
#include "eqkit/EnableFade.h"

#include <algorithm>
#include <cmath>

namespace eqkit
{

float EnableFade::advance() noexcept
{
    if (cubicRunning)
    {
        ++cubicCounter;
        const double t = (double) cubicCounter * cubicInverseDuration;
        if (t >= 1.0)
        {
            current = target;
            cubicRunning = false;
            return target;
        }
        return (float) cubicAt (t);
    }
    if (target > current)
        current = std::min (target, current + step);
    else if (target < current)
        current = std::max (target, current - step);
    return smoothstep (current);
}

void EnableFade::retarget (float x) noexcept
{
    if (x == target)
        return;
    if (!cubicRetarget)
    {
        target = x;
        return;
    }
    double v = 0.0, s = 0.0;
    if (cubicRunning)
    {
        const double t = (double) cubicCounter * cubicInverseDuration;
        v = cubicAt (t);
        s = (3.0 * c3 * t * t + 2.0 * c2 * t + c1) * cubicInverseDuration;
    }
    else if (current == target)
    {
        target = x;
        return;
    }
    else
    {
        v = (double) smoothstep (current);
        // The derivative of smoothstep is 6p(1 - p) per unit of position; at p = 0.5 with a step
        // of 0.01 the slope is 0.015 per sample.
        s = 6.0 * (double) current * (1.0 - (double) current) * (double) step;
        if (target < current)
            s = -s;
    }
    const double d = (double) x - v;
    const double e = std::abs (s) * (double) length;
    // From zero slope, a full change of 1 takes length samples and a change of 0.25 takes half of
    // that; a present slope lengthens it.
    const double duration = std::max (1.0, (std::sqrt (9.0 * std::abs (d) + e * e) + e) * (double) length / 3.0);
    cubicRunning = true;
    cubicCounter = 0;
    cubicInverseDuration = 1.0 / duration;
    target = x;
    c0 = v;
    c1 = duration * s;
    c2 = 3.0 * d - 2.0 * duration * s;
    c3 = duration * s - 2.0 * d;
}

void EnableFade::jumpTo (float x) noexcept
{
    current = x;
    target = x;
    cubicRunning = false;
    cubicCounter = 0;
}

void EnableFade::setLength (std::int32_t samples) noexcept
{
    const std::int32_t n = std::max (1, samples);
    length = (float) n;
    step = 1.0f / (float) n;
}

} // namespace eqkit
