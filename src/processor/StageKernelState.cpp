/*
 * Counts the selected stage's levels in a histogram.
 */
#include "processor/StageKernelState.h"

#include <algorithm>
#include <cmath>

namespace shaper
{

void StageKernelState::recordStageHistogram (int stage, float value) noexcept
{
    if (stage != histogramStage || stage < 0 || !std::isfinite (value) || std::abs (value) < 1.0e-4f)
        return;
    // A value of 0.5 lands in bin 192; 1 gives 256, clamped to 255.
    const int bin = std::clamp ((int) std::floor ((value * 0.5f + 0.5f) * (float) histogramBins), 0, histogramBins - 1);
    ++histogram[(size_t) bin];
}

} // namespace shaper
