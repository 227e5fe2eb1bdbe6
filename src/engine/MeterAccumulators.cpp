/*
 * Resets the block-local meter figures and publishes them through relaxed atomics; each figure
 * stands alone, so a reader may see values from two different blocks.
 */
#include "engine/MeterAccumulators.h"

#include <algorithm>
#include <cmath>

namespace shaper
{

void MeterAccumulators::reset() noexcept
{
    inputPeak = {};
    stagePeak = {};
    drivenPeak = {};
    detectorLevel = {};
    // noteDynamicGain can just lower a gain, so it must start from 1; the member initialiser's 0
    // would show as -80 dB.
    for (auto& channels : dynamicGain)
        channels = { 1.0f, 1.0f };
}

void MeterAccumulators::writeBack (MeterFigures& figures, bool stereo) const noexcept
{
    constexpr auto order = std::memory_order_relaxed;

    for (int stage = 0; stage < numStages; ++stage)
    {
        // The hold is raised here and not cleared, so a short peak outlasts later quiet blocks.
        auto& hold = figures.stages[(size_t) stage].stagePeakHold;
        if (stagePeak[(size_t) stage] > hold.load (order))
            hold.store (stagePeak[(size_t) stage], order);
    }

    for (int stage = 0; stage < numStages; ++stage)
    {
        figures.stages[(size_t) stage].stagePeak.store (stagePeak[(size_t) stage], order);
        figures.stages[(size_t) stage].stageDrivenPeak.store (drivenPeak[(size_t) stage], order);
    }

    figures.inputPeakLeft.store (inputPeak[0], order);
    figures.inputPeakRight.store (stereo ? inputPeak[1] : inputPeak[0], order);

    for (int stage = 0; stage < numStages; ++stage)
    {
        const auto& gains = dynamicGain[(size_t) stage];
        // The floor keeps log10 away from 0: a gain of 0.5 gives about -6 dB, and 0 gives -80.
        const float deepest = std::max (std::min (gains[0], gains[1]), smallestShownGain);
        const auto& levels = detectorLevel[(size_t) stage];
        figures.stages[(size_t) stage].stageGainReductionDb.store (20.0f * std::log10 (deepest), order);
        figures.stages[(size_t) stage].stageDetectorLevel.store (std::max (levels[0], levels[1]), order);
    }
}

} // namespace shaper
