// The audio engine's dry path: the global mix's proportion, the decision whether the mix, delta
// listen or the host-bypass crossfade needs the dry signal in this block, the input kept, and the
// route that gives the dry the wet path's own linear filters (the oversampler's twin around the
// anti-aliased clips' averages, the ceiling's twin) before it is aligned and mixed. Audio thread
// only; nothing here allocates, locks or waits.

#include "processor/audio/AudioEngine.h"

#include <algorithm>

namespace shaper
{

void AudioEngine::updateGlobalMixInput (juce::AudioBuffer<float>&, int, int) noexcept
{
    const float wet = read (parameters.mix, 100.0f) / 100.0f;
    pureWet = wet == 1.0f && plan.processingLatency == 0.0f;
    globalMixSkipped = pureWet && previousPureWet;

    if (!globalMixSkipped && !gate.isSuspended())
    {
        if (previousPureWet)
            resetGlobalMix();
        dryPath.setWetProportion (wet);
    }

    previousPureWet = pureWet;
}

void AudioEngine::keepDryInput (const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    // At a settled full wet the mix changes nothing: the dry path sits out unless delta listen or
    // the bypass crossfade needs it, and only its input is kept for when a consumer comes back.
    const bool suspended = gate.isSuspended();
    const bool mixWanted = !globalMixSkipped && (!dryPath.mixSettledAtFullWet() || !holdingAllowed);
    mixRuns = mixWanted && !suspended;
    dryWanted = !suspended && (mixWanted || deltaOn || deltaMix > 0.0f || crossfadeWantsDry);
    dryHeld = !suspended && !globalMixSkipped && !dryWanted;
    dryRoutePlain = true;

    if (suspended || (globalMixSkipped && !dryWanted))
    {
        dryPath.forget();
        return;
    }
    dryPath.keep (buffer, numChannels, numSamples);
}

void AudioEngine::renderDryPath() noexcept
{
    if (!dryWanted)
    {
        dryPath.sitOut();
        return;
    }
    dryPath.render (dryRoute, plan.dryDelay);
    dryRoutePlain = dryRoute.isEmpty();
}

void AudioEngine::DryRoute::clearRoute() noexcept
{
    const auto& plan = engine.plan;
    if (auto* twin = engine.oversamplerSet.twin (plan.factorIndex, plan.highQuality))
        twin->reset();
    for (auto& clip : clips)
        clip.primed = false;
    engine.oversamplingManager.clearDryTwin();
}

void AudioEngine::DryRoute::runRoute (float* const* channels, int numChannels, int numSamples, bool replaying) noexcept
{
    if (!engine.wetRendered)
        return;

    const auto& plan = engine.plan;
    if (auto* twin = engine.oversamplerSet.twin (plan.factorIndex, plan.highQuality))
    {
        juce::dsp::AudioBlock<float> block (channels, (size_t) numChannels, (size_t) numSamples);
        auto up = twin->processSamplesUp (block).getSubsetChannelBlock (0, (size_t) numChannels);
        std::array<float*, 2> high{ up.getChannelPointer (0), numChannels > 1 ? up.getChannelPointer (1) : nullptr };
        averageClips (high.data(), numChannels, (int) up.getNumSamples(), replaying);
        twin->processSamplesDown (block);
    }
    else
        averageClips (channels, numChannels, numSamples, replaying);

    engine.oversamplingManager.runDryTwin (channels, numChannels, numSamples);
}

bool AudioEngine::DryRoute::isEmpty() const noexcept
{
    const auto& plan = engine.plan;
    return !engine.wetRendered || (engine.oversamplerSet.twin (plan.factorIndex, plan.highQuality) == nullptr &&
                                   !engine.inputClipState.averaged && !engine.outputClipState.averaged &&
                                   !engine.oversamplingManager.dryTwinRoutes());
}

void AudioEngine::DryRoute::averageClips (float* const* channels, int numChannels, int numSamples,
                                          bool replaying) noexcept
{
    average (channels, numChannels, numSamples, engine.inputClipState, clips[0], replaying);
    average (channels, numChannels, numSamples, engine.outputClipState, clips[1], replaying);
}

void AudioEngine::DryRoute::average (float* const* channels, int numChannels, int numSamples,
                                     const ClipStageState& stage, ClipAverage& state, bool replaying) noexcept
{
    // The anti-aliased clip inside its knee: the mean of each sample and the one before, blended
    // in by the stage's enable ramp as the block stepped it (a replay holds the block's first value).
    if (!stage.averaged)
    {
        state.primed = false;
        return;
    }
    if (numSamples <= 0)
        return;
    if (!state.primed)
    {
        for (int channel = 0; channel < numChannels; ++channel)
            state.previous[(size_t) channel] = channels[channel][0];
        state.primed = true;
    }

    state.enable = stage.averagedEnable;
    const float held = stage.averagedEnable.isRamping() ? stage.averagedEnable.current : stage.averagedEnable.target;
    for (int i = 0; i < numSamples; ++i)
    {
        const float enable = replaying ? held : state.enable.next();
        for (int channel = 0; channel < numChannels; ++channel)
        {
            float& previous = state.previous[(size_t) channel];
            const float x = channels[channel][i];
            const float mean = 0.5f * (previous + x);
            channels[channel][i] = enable >= 1.0f ? mean : x + (mean - x) * enable;
            previous = x;
        }
    }
}

} // namespace shaper
