#pragma once

#include <algorithm>
#include <cmath>

namespace shaper
{

// The parts of the chain's latency for one setting, and the two figures made from them: the
// processing latency with its fractions (the delay of the dry and delta paths) and the whole
// samples the host is told. Pure values; any thread.
struct BlockLatency
{
    float manager = 0.0f;
    float oversampler = 0.0f;
    int gridLookahead = 0;
    int clipDelay = 0;

    float processing() const noexcept { return manager + oversampler + (float) gridLookahead + (float) clipDelay; }

    /** Only the sum is taken up to the next whole sample; the parts keep their fractions. The
        clip stages' delay is already whole. */
    int reported (int additional) const noexcept
    {
        const int latency = (int) std::ceil (manager + oversampler + (float) gridLookahead);
        return latency + clipDelay + std::max (0, additional);
    }
};

} // namespace shaper
