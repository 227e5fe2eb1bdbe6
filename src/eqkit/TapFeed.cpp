#include "eqkit/TapFeed.h"

#include <algorithm>
#include <cmath>

namespace shaper::analysis
{

namespace
{
    // The history holds 64 x 10 ms, the longest stage lookahead at the highest oversampling.
    constexpr double historySeconds = 0.01;
    constexpr int historyFactor = 64;

    int powerOfTwoAbove (int value) noexcept
    {
        int size = 1;
        while (size <= value)
            size *= 2;
        return size;
    }
} // namespace

void TapFeed::prepare (double sampleRate, int maximumBlockSize)
{
    const auto length = (size_t) std::max (maximumBlockSize, 1);
    for (auto* array : { &stageInputLeft, &stageInputRight, &stageShapedLeft, &stageShapedRight, &stageOutputLeft,
                         &stageOutputRight })
        array->assign (length, 0.0f);

    const double rate = sampleRate > 0.0 && std::isfinite (sampleRate) ? sampleRate : 48000.0;
    const int historyLength = powerOfTwoAbove (historyFactor * (int) std::ceil (historySeconds * rate));
    historyLeft.assign ((size_t) historyLength, 0.0f);
    historyRight.assign ((size_t) historyLength, 0.0f);
    historyMask = historyLength - 1;
    historyIndex = 0;
    probeCount = decimationCounter = 0;
    probeLatency = 0.0f;
}

} // namespace shaper::analysis
