// The audio engine's oversamplers: the set built at prepare, the builds the tick serves for the
// render path's requests, the block's choice and the switch to a new factor or filter kind. The
// builds run on the message thread; the choice and the switch run on the audio thread, where
// nothing allocates, locks or waits.

#include "processor/audio/AudioEngine.h"

#include "processor/QualityPreset.h"

#include <algorithm>

namespace shaper
{

namespace
{
    constexpr int alwaysBuiltIndices = 4; // 2x, 4x, 8x and 16x exist after every prepare
} // namespace

void AudioEngine::clearOversamplers (int workFactor)
{
    oversamplerSet.clear();
    oversamplerSet.ensureWorkBuffers (workFactor, std::max (1, services.maximumBlockSize()));
}

void AudioEngine::buildPreparedOversamplers (int block)
{
    for (int index = 0; index < alwaysBuiltIndices; ++index)
        oversamplerSet.buildNormal (index, block);
    oversamplerSet.requestedFilterType.store (reader.readChoice (parameters.hqFilter, 0, choice::filterRateD));
    const int chosenIndex = reader.readChoice (parameters.osFactor, 0, choice::os64x) - 1;
    if (chosenIndex >= OversamplerSet::firstBuiltOnDemand)
        oversamplerSet.buildNormal (chosenIndex, block);
    if (reader.readSwitch (parameters.osHQ, false) && chosenIndex >= 0)
        buildHqOversampler (chosenIndex);

    // No choice yet: the first block takes the oversampling switch.
    oversamplerSet.currentIndex = OversamplerSet::noChoice;
}

void AudioEngine::buildOversampler (int index)
{
    if (index >= OversamplerSet::firstBuiltOnDemand && index < OversamplerSet::numFactors &&
        !oversamplerSet.isReady (index, false))
        oversamplerSet.buildNormal (index, std::max (1, services.maximumBlockSize()));
}

void AudioEngine::buildHqOversampler (int index)
{
    oversamplerSet.buildHighQuality (index, std::max (1, services.maximumBlockSize()),
                                     oversamplerSet.requestedFilterType.load(), telemetry.baseSampleRate.load());
}

void AudioEngine::applyPendingOversamplerBuilds()
{
    const int normalIndex = oversamplerSet.normalRequest.load();
    if (normalIndex >= OversamplerSet::firstBuiltOnDemand && !oversamplerSet.isReady (normalIndex, false))
        buildOversampler (normalIndex);

    const int highQualityIndex = oversamplerSet.highQualityRequest.load();
    if (highQualityIndex >= 0 && highQualityIndex < OversamplerSet::numFactors)
        buildHqOversampler (highQualityIndex);
}

void AudioEngine::resetCurrentOversamplers() noexcept
{
    oversamplerSet.resetIfReady (oversamplerSet.currentIndex, false);
    oversamplerSet.resetIfReady (oversamplerSet.currentIndex, true);
}

void AudioEngine::chooseOversampling (int numSamples) noexcept
{
    int index = reader.readChoice (parameters.osFactor, 0, choice::os64x) - 1;

    // 32x and 64x are built by the tick on request; 16x carries the audio until then.
    if (index >= OversamplerSet::firstBuiltOnDemand)
    {
        if (oversamplerSet.isReady (index, false))
            oversamplerSet.normalRequest.store (OversamplerSet::none);
        else
        {
            oversamplerSet.normalRequest.store (index);
            index = OversamplerSet::firstBuiltOnDemand - 1;
        }
    }

    bool highQuality = false;
    if (reader.readSwitch (parameters.osHQ, false) && index >= 0)
    {
        const int filterType = reader.readChoice (parameters.hqFilter, 0, choice::filterRateD);
        if (oversamplerSet.isReady (index, true) && oversamplerSet.builtFilterType (index) == filterType)
        {
            highQuality = true;
            oversamplerSet.highQualityRequest.store (OversamplerSet::none);
        }
        else
        {
            oversamplerSet.requestedFilterType.store (filterType);
            oversamplerSet.highQualityRequest.store (index);
        }
    }

    if (index != oversamplerSet.currentIndex || highQuality != oversamplerSet.currentHighQuality)
        switchOversampling (index, highQuality, numSamples);
}

void AudioEngine::switchOversampling (int index, bool highQuality, int numSamples) noexcept
{
    oversamplerSet.currentIndex = index;
    oversamplerSet.currentHighQuality = highQuality;

    const int factor = OversamplerSet::factorOf (index);
    const double rate = telemetry.baseSampleRate.load() * factor;
    telemetry.internalRate = rate;

    // The stage EQs follow the new rate (preparing an engine allocates nothing); an engine the
    // message thread makes meanwhile at the old rate is re-prepared by its next sync.
    stageKernel.eqRefreshPending.store (1);
    for (int stage = 0; stage < numStages; ++stage)
        stageEqs.prepareStageEqEngines (stage, rate, factor * std::max (1, services.maximumBlockSize()));

    // Everything touched here was sized by prepare for the largest factor, so re-preparing for the
    // new rate allocates nothing.
    prepareBandSplitters (rate, factor * std::max (1, numSamples));
    prepareStageSmoothers (rate);
    prepareSendRamps (rate);

    prepareClipStages (rate);
    setDcBlockerRate (rate);

    resetOutputGainRamp (rate);

    oversamplerSet.resetIfReady (index, false);
    oversamplerSet.resetIfReady (index, true);
    dryPath.noteRouteCleared();
    clearLookaheadRings (factor, true);
    // The block that switched decides its latency with the rest of its plan.
}

} // namespace shaper
