// The preparation side of ShaperAudioProcessor: prepareToPlay, the one latency formula and the
// rule for telling the host about a new latency. Message thread, while no block renders.

#include "processor/ShaperAudioProcessor.h"

#include "chain/SignalPrimitives.h"
#include "processor/QualityPreset.h"
#include "processor/audio/BlockLatency.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace shaper
{

namespace
{
    constexpr int maxRenderedChannels = 2;
    constexpr double fallbackRate = 48000.0;
    constexpr double lookaheadSeconds = 0.01; // the longest lookahead a stage may ask for
    constexpr double detailGlideSeconds = 0.015;
    constexpr int highestOversamplingFactor = 64;
    constexpr int preparedSplitBlockFactor = 8; // band splitters see the block at up to 8x first
    constexpr int preparedWorkFactor = 16;      // work buffers up to the largest factor built at prepare

    int nextPowerOfTwoAbove (int value) noexcept
    {
        int power = 1;
        while (power <= value)
            power <<= 1;
        return power;
    }
} // namespace

void ShaperAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    const auto& p = processorParameters.cached();
    hostSetUp.store (true, std::memory_order_relaxed);
    hostStarted.store (true, std::memory_order_relaxed);
    hostReportsClosed.store (false);

    // 1. Frame banks and morph cells, published under the edit lock like every publication.
    {
        const EditLock lock (*this);
        frames().ensureFrameBanks();
        morph().publishMorphCells();
    }

    // 2. Rates and block size. A rate that is not positive prepares everything for 48 kHz.
    const double rate = sampleRate > 0.0 ? sampleRate : fallbackRate;
    telemetryState.baseSampleRate.store (rate);
    telemetryState.internalRate = rate;
    // The audio clock runs at the rate the host gave; a rate that is not positive stops it.
    bridge.setClockRate (sampleRate);
    for (int stage = 0; stage < numStages; ++stage)
        for (auto& player : stageRecords.stage (stage).players)
            player.setSampleRate (rate);
    setRateAndBufferSizeDetails (rate, maximumExpectedSamplesPerBlock);
    maximumBlockSize = std::max (0, maximumExpectedSamplesPerBlock);
    const int block = std::max (1, maximumBlockSize);

    // 3. Curve-player fade time (the players take it once they are part of the stage records).
    telemetryState.fadeTimeSeconds = renderEngine.syncedParameterSeconds (p.fadeMs, 10.0f, p.fadeSync);

    // 4. DC blocker: a one-pole high-pass around 3 Hz; the detail paths start over.
    renderEngine.prepareDcBlocker (rate);
    renderEngine.frameState().inDetailWasActive = renderEngine.frameState().outDetailWasActive = false;
    for (auto& node : renderEngine.frameState().detailNodes)
    {
        // The detail nodes' settings glide over 15 ms at the base rate.
        for (auto [smoother, address, absent] : { std::tuple{ &node.gain, node.gainValue, 0.0f },
                                                  std::tuple{ &node.frequency, node.frequencyValue, 1000.0f },
                                                  std::tuple{ &node.q, node.qValue, 0.707f } })
        {
            smoother->reset (rate, detailGlideSeconds);
            smoother->setCurrentAndTargetValue (read (address, absent));
        }
        node.resetDesign();
        node.active = false;
    }
    renderEngine.kernelState().eqRefreshPending.store (1);

    // 5. Lookahead capacity: 10 ms at the highest factor, as a power of two strictly above it.
    telemetryState.lookaheadCapacity =
        nextPowerOfTwoAbove ((int) std::ceil (rate * lookaheadSeconds) * highestOversamplingFactor);

    // 6. Audio-rate reseed, transport markers and the stages' envelopes; the probe's arrays.
    renderEngine.resetAudioRateProcessors();
    tapFeed.prepare (rate, block);
    renderEngine.forgetTransportPosition();
    for (int stage = 0; stage < numStages; ++stage)
        stageRecords.stage (stage).smoothing.clearEnvelopes();
    renderEngine.kernelState().glidesPrimed = false;

    // 7. Sidechain detector and lookahead rings.
    renderEngine.ensureLookaheadRings (isNonRealtime());
    renderEngine.clearLookaheadRings (renderEngine.oversamplingFactor(), true);
    renderEngine.prepareSidechain (block);

    // 8-9. Clip stages and output manager; work buffers up to 16x, which are the clip stages'
    // detail scratch: 32x and 64x run only once built, and their build makes a larger set first.
    renderEngine.prepareClipping (rate, block);
    renderEngine.clearOversamplers (preparedWorkFactor);

    // 10. Every curve layer is baked afresh for the new rate.
    for (int stage = 0; stage < numStages; ++stage)
        stageRecords.stage (stage).curveDirty = { true, true };

    // 11. Stage EQ engines for the base rate: offline every side gets one now, in realtime only the
    // sides with a node on (the others when a node is switched on).
    for (int stage = 0; stage < numStages; ++stage)
        renderEngine.stageEqEngines().prepareStageEqEngines (stage, rate, block);
    for (int side = 0; side < StageKernelState::eqSides; ++side)
        eqNodeModel.ensureEqEngine (side, isNonRealtime());
    renderEngine.kernelState().eqRefreshPending.store (1);

    // 13. Band splitters, gain ramps, stage smoothers and send ramps at the base rate.
    renderEngine.prepareBandSplitters (rate, preparedSplitBlockFactor * block);
    renderEngine.prepareGainRamps (rate);
    renderEngine.prepareStageSmoothers (rate);
    renderEngine.prepareSendRamps (rate);

    // 14-16. Oversamplers: 2x to 16x always; 32x, 64x and the high-quality ones only when chosen.
    // 17. No choice yet: the first block takes the oversampling switch.
    renderEngine.buildPreparedOversamplers (block);

    // 18-20. The engine's global mix and delta listen.
    renderEngine.prepare (rate, block);

    // 21. Latency of the chosen setting.
    const int chosenIndex = processorParameters.reader().readChoice (p.osFactor, 0, choice::os64x) - 1;
    const bool highQuality = processorParameters.reader().readSwitch (p.osHQ, false) &&
                             renderEngine.oversamplers().isReady (chosenIndex, true);
    telemetryState.reportedLatency.store (computeLatency (chosenIndex, highQuality, renderEngine.ceilingOn(),
                                                          renderEngine.clampMode(), renderEngine.clampLimit(),
                                                          nullptr));
    reportLatencyIfChanged();

    // 22-23. Host bypass: one second beyond the largest block lets the dry path carry any latency.
    dryAlignment.prepare (maxRenderedChannels, maximumBlockSize + (int) std::ceil (rate));
    bypass.prepare (rate, maximumBlockSize);

    // 26. Idle gate.
    renderEngine.idleGate().prepare (rate);
}

int ShaperAudioProcessor::computeLatency (int factorIndex, bool highQuality, bool ceilingEnabled, int clampModeIndex,
                                          int clampLimitIndex, const int* bandCounts) const noexcept
{
    const BlockLatency latency{ renderEngine.ceilingLatency (ceilingEnabled, clampModeIndex, clampLimitIndex),
                                renderEngine.oversamplers().latencyOf (factorIndex, highQuality),
                                gridTopology.gridLookaheadSamples (bandCounts),
                                renderEngine.clipStageDelaySamples (factorIndex) };
    return latency.reported (additionalLatencyForTesting.load());
}

void ShaperAudioProcessor::reportLatencyIfChanged()
{
    const int latency = telemetryState.reportedLatency.load();

    // The framework's setter tells the host only when the figure actually changed.
    if (latency != getLatencySamples())
        setLatencySamples (latency);
}

} // namespace shaper
