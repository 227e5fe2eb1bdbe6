#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace shaper
{

// A value that moves to its target in equal steps over a fixed number of samples, used wherever a
// parameter change must not click (routing sends, gains, the clip stages' settings). Plain data, no
// allocation; every member runs on the audio thread.
struct LinearRamp
{
    float current = 0.0f;
    float target = 0.0f;
    int remaining = 0;
    float step = 0.0f;
    int length = 0;

    /** Whether two targets count as the same: within the float epsilon relative to the larger
        magnitude, or closer than the smallest normal float. */
    static bool sameTarget (float a, float b) noexcept
    {
        const float difference = std::abs (a - b);
        return difference <= std::numeric_limits<float>::epsilon() * std::max (std::abs (a), std::abs (b)) ||
               difference < std::numeric_limits<float>::min();
    }

    /** The value for this sample. The last step lands on the target exactly. */
    float next() noexcept
    {
        if (remaining <= 0)
            return target;

        if (--remaining > 0)
            current += step;
        else
            current = target;
        return current;
    }

    /** As `samples` calls of next() without their values: the ramp moves on by that many steps. */
    void advanceBy (int samples) noexcept
    {
        if (remaining <= 0 || samples <= 0)
            return;
        if (samples >= remaining)
        {
            current = target;
            remaining = 0;
            return;
        }
        remaining -= samples;
        current += step * (float) samples;
    }

    /** Ramps to a new target over the length, or jumps there when the length is 0. A target equal
        to the present one leaves a running ramp alone; a non-finite target is ignored. */
    void setTarget (float newTarget) noexcept
    {
        if (!std::isfinite (newTarget) || sameTarget (newTarget, target))
            return;

        if (length <= 0)
        {
            snap (newTarget);
            return;
        }

        target = newTarget;
        remaining = length;
        step = (target - current) / (float) length;
    }

    /** Jumps to the value at once. A non-finite value is ignored. */
    void snap (float value) noexcept
    {
        if (!std::isfinite (value))
            return;

        current = value;
        target = value;
        remaining = 0;
    }

    /** Sets the ramp length to 20 ms at the rate and stops any ramp at its target. */
    void resetForRate (double sampleRate) noexcept
    {
        length = sampleRate > 0.0 ? (int) std::floor (0.02 * sampleRate) : 0;
        current = target;
        remaining = 0;
    }

    bool isRamping() const noexcept { return remaining > 0; }
};

} // namespace shaper
