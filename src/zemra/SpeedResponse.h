#pragma once

#include <algorithm>
#include <cmath>

namespace zemra
{

// How fast a drag moves its value: the pointer's speed mapped to a scale of its movement, fine when
// slow and one to one when fast. A plain value copied into every control's drag configuration;
// pure functions, so any thread may read a copy.
struct SpeedResponse
{
    float maxSpeed = 300.0f; // pixels per second at and above which the scale is 1
    float minSpeed = 25.0f;  // pixels per second at and below which the scale is minScale
    float minScale = 0.18f;  // the finest scale
    float exponent = 0.7f;   // shape of the curve between the two speeds
    float smoothing = 0.04f; // seconds, time constant of the speed smoothing
    bool enabled = true;     // when false every scale is 1

    /** The scale for a speed in pixels per second. */
    float apply (float speed) const noexcept
    {
        if (!enabled)
            return 1.0f;

        const float span = maxSpeed - minSpeed;
        // A degenerate span (equal speeds) is a step: slower is fine, faster is one to one.
        const float t =
            span > 0.0f ? std::clamp ((speed - minSpeed) / span, 0.0f, 1.0f) : (speed > minSpeed ? 1.0f : 0.0f);
        return minScale + (1.0f - minScale) * std::pow (t, exponent);
    }
};

} // namespace zemra
