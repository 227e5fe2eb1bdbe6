#include "zemra/DragVelocity.h"

#include <cmath>

namespace zemra
{

const SpeedResponse& dragVelocityCurve()
{
    static const SpeedResponse curve;
    return curve;
}

void DragVelocity::reset (const SpeedResponse& curve) noexcept
{
    speed = curve.maxSpeed;
    lastMs = 0.0;
    started = false;
}

float DragVelocity::scaleFor (const SpeedResponse& curve, float dx, float dy, double nowMs) noexcept
{
    // A pause longer than this restarts the measurement from the next sample; the speed is kept.
    constexpr double longestGapMs = 500.0;

    if (!curve.enabled)
        return 1.0f;

    if (dx == 0.0f && dy == 0.0f)
        return 1.0f;

    if (!started)
    {
        lastMs = nowMs;
        started = true;
        return 1.0f;
    }

    const double dtMs = nowMs - lastMs;
    lastMs = nowMs;

    if (!(dtMs > 0.0) || dtMs > longestGapMs)
        return 1.0f;

    const float seconds = (float) (dtMs * 0.001);
    // A non-positive time constant means no smoothing: the new speed is taken as it is.
    const float keep = curve.smoothing > 0.0f ? std::exp (-seconds / curve.smoothing) : 0.0f;
    const float instantSpeed = std::sqrt (dx * dx + dy * dy) / seconds;
    speed += (1.0f - keep) * (instantSpeed - speed);
    return curve.apply (speed);
}

} // namespace zemra
