/*
 * Sets the length and slope of a glide once per block, using the count of samples since the last
 * target change as the spacing of automation steps. passBlock supplies that count, so it has to
 * follow each block.
 */
#include "engine/StereoGlide.h"

#include <algorithm>
#include <cmath>

namespace shaper
{

namespace
{
    float difference (float to, float from, float period) noexcept
    {
        // For period 8, going from 7.5 to 0.5 gives +1 and not -7, the short way round.
        return period > 0.0f ? std::remainder (to - from, period) : to - from;
    }
} // namespace

void StereoGlide::retarget (float d, bool glide, int length, int idleLimit, const Rules& rules) noexcept
{
    if (!glide)
    {
        current = target = d;
        remaining = 0;
        step = 0.0f;
        idle = idleLimit + 1;
        return;
    }
    if (d == target)
        return;

    const float jump = difference (d, target, rules.period);
    int samples = std::max (1, length);
    if (idle <= idleLimit && std::abs (jump) < rules.jumpThreshold)
    {
        // Zero means no estimate yet. After that each new spacing pulls it a quarter of the way:
        // 400 then 800 gives 500, hence a glide of 625 samples.
        interval = interval == 0.0f ? (float) idle : interval + ((float) idle - interval) * 0.25f;
        samples = std::max (samples, (int) (interval * 1.25f));
    }
    else
        interval = 0.0f;

    idle = 0;
    target = d;
    remaining = samples;
    step = difference (d, current, rules.period) / (float) samples;
}

void StereoGlide::passBlock (int n, int idleLimit) noexcept
{
    idle = (int) std::min<long long> ((long long) idle + n, (long long) idleLimit + 1);
}

} // namespace shaper
