// The processor's side of the editor's meters: the input peak hold, the clip stages' overs, the DC
// blocker's engagement, the meter switch and the per-stage reset of the render path's own state.

#include "processor/ShaperAudioProcessor.h"

namespace shaper
{

float ShaperAudioProcessor::peakHold() const noexcept
{
    return renderEngine.inputPeakHold().load (std::memory_order_relaxed);
}

void ShaperAudioProcessor::clearPeakHold() noexcept
{
    renderEngine.inputPeakHold().store (0.0f, std::memory_order_relaxed);
}

float ShaperAudioProcessor::inputOverCeilingDb() const noexcept
{
    return renderEngine.inputOverCeilingDb();
}

float ShaperAudioProcessor::outputOverCeilingDb() const noexcept
{
    return renderEngine.outputOverCeilingDb();
}

bool ShaperAudioProcessor::dcBlockerEngaged() const noexcept
{
    return renderEngine.asymmetricSourcePresent();
}

void ShaperAudioProcessor::resetStageState (int stage) noexcept
{
    renderEngine.requestStageReset (stage);
}

void ShaperAudioProcessor::setMetersWanted (bool wanted) noexcept
{
    renderEngine.kernelState().metersWanted.store (wanted ? 1 : 0, std::memory_order_relaxed);
}

bool ShaperAudioProcessor::areMetersWanted() const noexcept
{
    return renderEngine.kernelState().metersWanted.load (std::memory_order_relaxed) != 0;
}

} // namespace shaper
