#include "processor/MotionClock.h"

#include <algorithm>

namespace shaper
{

void MotionClock::publish (double start, double wallNow) noexcept
{
    const auto s = sequence.load (std::memory_order_relaxed);
    // Release stores of the pair: a reader that sees either new value also sees the odd count.
    sequence.store (s + 1, std::memory_order_relaxed);
    blockStart.store (start, std::memory_order_release);
    wallAtBlockStart.store (wallNow, std::memory_order_release);
    sequence.store (s + 2, std::memory_order_release);
}

double MotionClock::now (double wallNow) const noexcept
{
    const double fixed = fixedTime.load (std::memory_order_relaxed);
    if (fixed >= 0.0)
        return fixed;

    for (int attempt = 0; attempt < maxReadAttempts; ++attempt)
    {
        const auto before = sequence.load (std::memory_order_acquire);
        if (before == 0)
            return -1.0;
        if ((before & 1) != 0)
            continue;
        // Acquire loads keep the second look at the counter after them.
        const double start = blockStart.load (std::memory_order_acquire);
        const double wall = wallAtBlockStart.load (std::memory_order_acquire);
        if (sequence.load (std::memory_order_relaxed) == before)
            return start + std::clamp (wallNow - wall, 0.0, maxWallLead);
    }
    return -1.0;
}

bool MotionClock::running (double wallNow) const noexcept
{
    if (!hasBlock())
        return false;
    if (fixedTime.load (std::memory_order_relaxed) >= 0.0)
        return true;
    return wallNow - wallAtBlockStart.load (std::memory_order_relaxed) < runningTimeout;
}

} // namespace shaper
