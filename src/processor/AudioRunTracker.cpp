/*
 * Judges from a block counter and a clock whether audio is running; flowing records a changed
 * count, so it must be polled for the window to mean anything.
 */
#include "processor/AudioRunTracker.h"

#include <juce_core/juce_core.h>

#include <algorithm>

namespace shaper
{

bool AudioRunTracker::flowing (std::uint32_t blockCount, double sampleRate, int blockSize)
{
    const double now = nowMs();
    if (blockCount != lastCount)
    {
        lastCount = blockCount;
        lastMoveMs = now;
    }
    return now - lastMoveMs < windowMs (sampleRate, blockSize);
}

bool AudioRunTracker::wouldCountFlowing (std::uint32_t blockCount, double sampleRate, int blockSize) const
{
    // A count that moved since the last note would be noted now, which counts as flowing.
    return blockCount != lastCount || nowMs() - lastMoveMs < windowMs (sampleRate, blockSize);
}

double AudioRunTracker::nowMs() const
{
    return clock ? clock() : juce::Time::getMillisecondCounterHiRes();
}

double AudioRunTracker::windowMs (double sampleRate, int blockSize)
{
    const double rate = sampleRate > 0.0 ? sampleRate : 48000.0;
    // Two blocks in milliseconds: 512 samples at 48000 Hz give about 21, so the 250 minimum wins,
    // while 12000 samples give 500.
    const double twoBlocksMs = 2000.0 * std::max (1, blockSize) / rate;
    return std::max (minimumWindowMs, twoBlocksMs);
}

} // namespace shaper
