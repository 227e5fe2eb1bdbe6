// The full audio reset of ShaperAudioProcessor (the idle gate that runs it on suspension is the
// audio engine's). Audio thread only.

#include "processor/ShaperAudioProcessor.h"

#include <algorithm>

namespace shaper
{

void ShaperAudioProcessor::resetAudioState() noexcept
{
    // Everything that feeds back on itself is cleared, so that a non-finite value left anywhere
    // cannot outlive the reset.
    renderEngine.resetGlobalMix();

    renderEngine.resetClipping (telemetryState.internalRate);
    renderEngine.resetCurrentOversamplers();
    renderEngine.clearDcBlocker();

    renderEngine.resetBandSplitters();
    renderEngine.clearLookaheadRings (renderEngine.oversamplingFactor(), true);
    resetAudioRateProcessors();
    for (int stage = 0; stage < numStages; ++stage)
        stageArea.stage (stage).smoothing.clearEnvelopes();
    for (int stage = 0; stage < numStages; ++stage)
        renderEngine.stageEqEngines().refreshStageEqActivity (stage);
    for (auto& node : renderEngine.frameState().detailNodes)
        node.resetDesign();

    inputPeaks = { 0.0f, 0.0f };
}

} // namespace shaper
