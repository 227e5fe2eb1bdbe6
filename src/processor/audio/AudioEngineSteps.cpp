// The audio engine's block decisions around the wet path: the transport read from the play head,
// the test that lets a block pass through untouched and the stage probe's choice for the analysis
// feed. Audio thread only; nothing here allocates, locks or waits.

#include "processor/audio/AudioEngine.h"

#include "engine/GridRoute.h"
#include "eqkit/TapFeed.h"
#include "processor/StageRecord.h"

#include <algorithm>
#include <cmath>

namespace shaper
{

namespace
{
    constexpr double jumpToleranceSeconds = 0.01;
} // namespace

void AudioEngine::readTransport (int numSamples) noexcept
{
    std::int64_t position = -1;
    float tempo = 120.0f;
    bool playing = transport.wasPlaying;
    bool isRecording = false;

    if (auto* head = services.playHead())
        if (const auto info = head->getPosition())
        {
            if (const auto samples = info->getTimeInSamples())
                position = *samples;
            if (const auto bpm = info->getBpm(); bpm && std::isfinite (*bpm) && *bpm > 0.0)
                tempo = (float) *bpm;
            playing = info->getIsPlaying();
            isRecording = info->getIsRecording();
        }

    if (playing)
    {
        const double tolerance = std::max ((double) numSamples, jumpToleranceSeconds * telemetry.baseSampleRate.load());
        const bool jumped = transport.wasPlaying && position >= 0 && transport.lastPosition >= 0 &&
                            transport.expectedPosition >= 0 &&
                            (position < transport.lastPosition ||
                             (double) std::llabs (position - transport.expectedPosition) > tolerance);
        // A start or a jump restarts the audio-rate algorithms.
        if (!transport.wasPlaying || jumped)
        {
            realignAudioRateProcessors();
            transport.restarts = transport.restarts + 1;
        }
    }

    transport.wasPlaying = playing;
    transport.lastPosition = position;
    transport.expectedPosition = position >= 0 ? position + numSamples : -1;
    transport.tempo.store (tempo);
    transport.recording = isRecording;
}

bool AudioEngine::canPassThrough() const noexcept
{
    if (oversamplerSet.currentIndex >= 0 || bandFadeBits.load (std::memory_order_relaxed) != 0)
        return false;
    for (int column = 0; column < numColumns; ++column)
        if (stageArea.columnBandCounts[(size_t) column] > 1)
            return false;
    if (!stereoNeutral || !inputClip.isIdle (inputClipState) || !outputClip.isIdle (outputClipState))
        return false;
    if (inputGain.isRamping() || inputGain.target != 1.0f || outputGain.isRamping() || outputGain.target != 1.0f)
        return false;

    for (int stage = 0; stage < numStages; ++stage)
    {
        const auto& smoothing = stageArea.stage (stage).smoothing;
        if (smoothing.driveChanged || smoothing.outputChanged || smoothing.overSlopeChanged ||
            !smoothing.ramps.atRest() || !services.isStageNeutral (stage))
            return false;
    }

    return !plan.generalKernel && !dc.wanted && !dc.fading && !deltaOn && deltaMix <= 0.0f && pureWet &&
           previousPureWet && !metering && !ceilingOn();
}

void AudioEngine::selectProbeStage() noexcept
{
    auto& feed = tapFeed;
    feed.probeWanted = feed.feedWanted2 && (analysis::TapFeed::isProbePoint (feed.tap2) ||
                                            (feed.feedWanted4 && (analysis::TapFeed::isProbePoint (feed.tapA) ||
                                                                  analysis::TapFeed::isProbePoint (feed.tapB))));

    // Only the metered variants run the probe-aware stage call, so without metering no stage is
    // probed and the kernel choice is not held back by one.
    const int request = feed.probeStageRequest;
    const bool fits = std::max (1, services.maximumBlockSize()) <= feed.probeCapacity() && feed.historyMask > 0;
    const bool exists =
        request >= 0 && request < numStages &&
        blockCells[(size_t) GridRoute::cellIndex (stageColumnDigit (request) - 1, stageRowDigit (request) - 1)];
    feed.probeStage = metering && feed.probeWanted && exists && fits ? request : analysis::TapFeed::noStage;

    feed.probeCount = 0;
    feed.decimationCounter = 0;
    feed.probeLatency = 0.0f;
    feed.probeLatencyBase =
        oversamplerSet.currentIndex >= 0
            ? 0.5f * oversamplerSet.latencyOf (oversamplerSet.currentIndex, oversamplerSet.currentHighQuality)
            : 0.0f;
}

} // namespace shaper
