// The stage probe's per-block decisions on the processor: whether the analysis feed wants a probed
// stage, which one, and the latency base of its taps. Audio thread; nothing here allocates.

#include "processor/ShaperAudioProcessor.h"

#include "engine/GridRoute.h"

#include <algorithm>

namespace shaper
{

void ShaperAudioProcessor::selectProbeStage() noexcept
{
    auto& feed = tapFeed;
    feed.probeWanted = feed.feedWanted2 && (analysis::TapFeed::isProbePoint (feed.tap2) ||
                                            (feed.feedWanted4 && (analysis::TapFeed::isProbePoint (feed.tapA) ||
                                                                  analysis::TapFeed::isProbePoint (feed.tapB))));

    // Only the metered variants run the probe-aware stage call, so without metering no stage is
    // probed and the kernel choice is not held back by one.
    const int request = feed.probeStageRequest;
    const bool fits = std::max (1, maximumBlockSize) <= feed.probeCapacity() && feed.historyMask > 0;
    const bool exists =
        request >= 0 && request < numStages &&
        cellGrid[(size_t) GridRoute::cellIndex (stageColumnDigit (request) - 1, stageRowDigit (request) - 1)];
    feed.probeStage = metering && feed.probeWanted && exists && fits ? request : analysis::TapFeed::noStage;

    feed.probeCount = 0;
    feed.decimationCounter = 0;
    feed.probeLatency = 0.0f;
    feed.probeLatencyBase =
        oversamplers.currentIndex >= 0
            ? 0.5f * oversamplers.latencyOf (oversamplers.currentIndex, oversamplers.currentHighQuality)
            : 0.0f;
}

} // namespace shaper
