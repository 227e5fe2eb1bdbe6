// The audio-rate algorithms on the processor: the per-block settings of every stage layer, the
// revisions, and the resets at prepare, after non-finite audio and on a transport start or jump.
// Audio thread (prepare: before any block); nothing here allocates, locks or waits.

#include "processor/ShaperAudioProcessor.h"

namespace shaper
{

void ShaperAudioProcessor::updateAudioRateSettings() noexcept
{
    const int factor = renderEngine.oversamplingFactor();
    const double oversampledRate = telemetryState.baseSampleRate.load (std::memory_order_relaxed) * factor;
    // While the idle gate holds the render path suspended, a stage whose settings nothing has
    // moved keeps them rather than reading them again.
    const bool renderSuspended = renderEngine.idleGate().isSuspended();

    for (int stage = 0; stage < numStages; ++stage)
    {
        auto& record = stageArea.stage (stage);
        const std::array<const model::CurveModel*, 2> models{ &record.audio.audioModels[0],
                                                              &record.audio.audioModels[1] };
        const std::array<const CurvePlayer*, 2> players{ &record.players[0], &record.players[1] };
        if (renderSuspended)
            record.audioRate.updateWhileSuspended (models, players, oversampledRate, factor, audioRateRevisionCounter);
        else
            record.audioRate.update (models, players, oversampledRate, factor, audioRateRevisionCounter);
    }
}

void ShaperAudioProcessor::bumpAudioRateRevisions (int stage,
                                                   const std::array<AudioRateSettings, 2>& oldSettings) noexcept
{
    if (stage >= 0 && stage < numStages)
        stageArea.stage (stage).audioRate.bumpRevisions (oldSettings, audioRateRevisionCounter);
}

void ShaperAudioProcessor::resetAudioRateProcessors() noexcept
{
    for (int stage = 0; stage < numStages; ++stage)
        stageArea.stage (stage).audioRate.reset (stage);
    renderEngine.forgetTransportPosition();
}

void ShaperAudioProcessor::resetSubTrackers() noexcept
{
    for (int stage = 0; stage < numStages; ++stage)
        stageArea.stage (stage).audioRate.resetSubTrackers();
}

void ShaperAudioProcessor::realignAudioRateProcessors() noexcept
{
    for (int stage = 0; stage < numStages; ++stage)
        stageArea.stage (stage).audioRate.realign();
}

} // namespace shaper
