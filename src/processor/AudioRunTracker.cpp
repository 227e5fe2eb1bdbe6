#include "processor/AudioRunTracker.h"

#include <juce_core/juce_core.h>

#include <algorithm>

namespace shaper
{

bool AudioRunTracker::flowing (std::uint32_t blockCount, double sampleRate, int blockSize)
{
    const double now = clock ? clock() : juce::Time::getMillisecondCounterHiRes();
    if (blockCount != lastCount)
    {
        lastCount = blockCount;
        lastMoveMs = now;
    }
    const double rate = sampleRate > 0.0 ? sampleRate : 48000.0;
    const double twoBlocksMs = 2000.0 * std::max (1, blockSize) / rate;
    return now - lastMoveMs < std::max (minimumWindowMs, twoBlocksMs);
}

} // namespace shaper
