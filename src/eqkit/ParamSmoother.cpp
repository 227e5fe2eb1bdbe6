/*
 * Moves a parameter to its target in two stages, in a linear or logarithmic domain. A new target
 * starts a ramp point on equal steps; each advance moves that point and pulls current towards it
 * by the coefficient, then converts current to the plain value. Once the ramp is over and current
 * is within epsilon, snap lands exactly on the target and active turns false, so further calls do
 * nothing.
 */
#include "eqkit/ParamSmoother.h"

#include <algorithm>
#include <cmath>

namespace eqkit
{

double ParamSmoother::toDomain (double plain) const noexcept
{
    switch (mode)
    {
    case Mode::log2:
        return std::log2 (plain);
    case Mode::ln:
        return std::log (plain);
    case Mode::linear:
    default:
        return plain;
    }
}

double ParamSmoother::toPlain (double domainValue) const noexcept
{
    switch (mode)
    {
    case Mode::log2:
        return std::exp2 (domainValue);
    case Mode::ln:
        return std::exp (domainValue);
    case Mode::linear:
    default:
        return domainValue;
    }
}

bool ParamSmoother::setTarget (double plain, std::int32_t rampTicks) noexcept
{
    const bool changed = setTargetDomain (toDomain (plain), rampTicks);
    // Replaces the value converted back from the domain, which may be off by rounding, so that
    // snap ends on exactly the number given.
    targetValue = plain;
    return changed;
}

bool ParamSmoother::setTargetDomain (double t, std::int32_t rampTicks) noexcept
{
    const bool changed = !(t == target); // a NaN on either side always counts as a change
    target = t;
    targetValue = toPlain (t);
    // Setting the same target again leaves a running ramp alone instead of restarting it.
    if (changed)
    {
        if (rampTicks < 2 || rampPoint == t)
        {
            rampPoint = t;
            rampStep = 0.0;
            rampStepsLeft = 0;
        }
        else
        {
            rampStepsLeft = rampTicks;
            // Starts from the ramp point, not from current, so a retarget in mid-ramp has no jump:
            // from 0 to 1 in 4 ticks the step is 0.25.
            rampStep = (t - rampPoint) / rampTicks;
        }
    }
    active = !(rampStepsLeft <= 0 && rampPoint == t && current == t);
    return changed;
}

bool ParamSmoother::advance (double coefficient) noexcept
{
    if (!active)
        return false;

    bool settleTest = rampStepsLeft == 0;
    if (rampStepsLeft > 0)
    {
        --rampStepsLeft;
        if (rampStepsLeft == 0)
        {
            // The last tick takes the target itself, so rounding from the repeated additions does
            // not remain.
            rampPoint = target;
            settleTest = true;
        }
        else
        {
            rampPoint += rampStep;
        }
    }

    if (settleTest && std::abs (target - current) <= epsilon)
    {
        const bool differed = target != current;
        snap();
        return differed;
    }

    // A coefficient of 1 follows the ramp point directly; smaller ones lag behind it.
    current += (rampPoint - current) * coefficient;
    value = toPlain (current);
    return true;
}

void ParamSmoother::snap() noexcept
{
    current = target;
    rampPoint = target;
    value = targetValue;
    rampStep = 0.0;
    rampStepsLeft = 0;
    active = false;
}

void ParamSmoother::restAt (double plain) noexcept
{
    current = target = rampPoint = toDomain (plain);
    value = targetValue = plain;
    rampStep = 0.0;
    rampStepsLeft = 0;
    active = false;
}

double smoothingCoefficient (std::int32_t interval, double sampleRate, double timeConstant) noexcept
{
    // The negated comparisons also catch NaN; the result 1.0 means no smoothing.
    if (!(timeConstant > 0.0) || !(sampleRate >= 1.0) || interval < 1)
        return 1.0;
    return 1.0 - std::exp (-(double) interval / (sampleRate * timeConstant));
}

namespace
{
    std::int32_t ticksFor (double seconds, std::int32_t interval, double sampleRate) noexcept
    {
        if (!(seconds > 0.0) || !(sampleRate >= 1.0) || interval < 1)
            return 1;
        const double ticks = seconds * sampleRate / interval;
        if (!(ticks >= 1.0))
            return 1;
        // Limited before the cast, because converting a double beyond the int32 range is
        // undefined.
        return (std::int32_t) std::min (std::floor (ticks), 2147483647.0);
    }
} // namespace

std::int32_t rampTickLimit (double limitSeconds, double timeConstant, std::int32_t interval, double sampleRate) noexcept
{
    // The ramp lasts at most two time constants: at 48000 Hz and interval 32, a limit of 0.5 s
    // gives 750 ticks and a time constant of 0.125 s gives 375, so 375 is returned.
    return std::min (ticksFor (limitSeconds, interval, sampleRate),
                     ticksFor (2.0 * timeConstant, interval, sampleRate));
}

} // namespace eqkit
