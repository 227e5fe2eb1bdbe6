/*
 * Decides, once per block, whether a moved position should be taken at once, glided to, or left
 * alone. update compares the new targets with the stored ones, and the sample count since the last
 * change tells a steady sweep from a lone move. That count has to grow through unchanged blocks
 * too, so update is meant to run for every block.
 */
#include "processor/FramePositionGlide.h"

#include <algorithm>
#include <cmath>

namespace shaper
{

namespace
{
    constexpr float smallStep = 0.5f;        // changes below this count as parts of a sweep
    constexpr float averageWeight = 0.25f;   // weight of the newest interval in the average
    constexpr float intervalStretch = 1.25f; // a sweep glides a little longer than its step interval
} // namespace

FramePositionGlide::Move FramePositionGlide::update (float x, float y, int numSamples, int window, int glideLength,
                                                     bool gridActive, bool legacy) noexcept
{
    if (!initialised)
    {
        initialised = true;
        targetX = x;
        targetY = y;
        sinceChange = countLimit;
        return { true, true, 0 };
    }

    if (x == targetX && y == targetY)
    {
        // Summed in 64 bits and capped, so a long rest cannot overflow the counter.
        sinceChange = (int) std::min<long long> ((long long) sinceChange + numSamples, countLimit);
        return {};
    }

    const float dx = std::abs (x - targetX);
    const float dy = std::abs (y - targetY);
    targetX = x;
    targetY = y;

    if (legacy)
        return { true, !gridActive, gridActive ? std::max (1, glideLength) : 0 };

    const int previous = sinceChange;
    sinceChange = std::min (numSamples, window + 1);

    if (!gridActive)
    {
        average = 0.0f;
        return { true, true, 0 };
    }

    int length = glideLength;
    // With an average of 400 and a new interval of 480, the average becomes 420 and the glide 525
    // samples, unless glideLength is longer.
    if (previous <= window && std::max (dx, dy) < smallStep)
    {
        average = average == 0.0f ? (float) previous : average + ((float) previous - average) * averageWeight;
        length = std::max (length, (int) (average * intervalStretch));
    }
    else
        average = 0.0f;

    return { true, false, std::max (1, length) };
}

} // namespace shaper
