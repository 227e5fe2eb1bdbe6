// The audio engine's frame around the stage grid at the oversampled rate: the clip stages before
// and after the grid with the detail-preserve stage, the DC blocker with its switch and fade, the
// output ceiling at the host rate and the dynamics coefficients. Prepare and the resets run where
// each function says; the steps run on the audio thread and nothing there allocates, locks or
// waits.

#include "processor/audio/AudioEngine.h"

#include "engine/DetailPreserve.h"
#include "processor/QualityPreset.h"
#include "processor/bridge/CurveBridge.h"

#include <algorithm>
#include <utility>

namespace shaper
{

namespace
{
    // The DC blocker's switch fades out over 20 ms at the host rate.
    constexpr double dcFadeSeconds = 0.02;
} // namespace

void AudioEngine::bindClipStages (const CachedParameters::ClipStage& input,
                                  const CachedParameters::ClipStage& output) noexcept
{
    inputClip.bind (input);
    outputClip.bind (output);
}

void AudioEngine::prepareClipping (double sampleRate, int block)
{
    prepareClipStages (sampleRate);
    oversamplingManager.prepare (block, sampleRate, clampMode());
}

void AudioEngine::prepareClipStages (double sampleRate) noexcept
{
    for (auto [stage, state] : { std::pair{ &inputClip, &inputClipState }, std::pair{ &outputClip, &outputClipState } })
    {
        stage->prepare (sampleRate);
        state->reset (sampleRate);
    }
}

void AudioEngine::resetClipping (double sampleRate) noexcept
{
    oversamplingManager.reset();
    prepareClipStages (sampleRate);
}

bool AudioEngine::ceilingOn() const noexcept
{
    return read (parameters.ceilLevel, 0.0f) >= 0.5f;
}

int AudioEngine::clampMode() const noexcept
{
    return reader.readChoice (parameters.clampMode, 0, choice::clampOs2Aa);
}

int AudioEngine::clampLimit() const noexcept
{
    return reader.readChoice (parameters.clampLim, 0, choice::limitLimLa32);
}

int AudioEngine::clipStageDelaySamples (int factorIndex) const noexcept
{
    const auto& p = parameters;
    if (!reader.readSwitch (p.clipAdaa, false))
        return 0;

    // The anti-aliased clip is the mean over the segment from the previous sample, half a sample
    // late at the stage's rate; a stage delays only while it runs (the output stage also while its
    // detail switch holds it on).
    const bool inputRuns = reader.readSwitch (p.inputClip.on, true);
    const bool outputRuns =
        reader.readSwitch (p.outputClip.on, true) || reader.readSwitch (p.outputClip.detailOn, false);
    const int halfSamples = (inputRuns ? 1 : 0) + (outputRuns ? 1 : 0);

    // halfSamples / (2 x factor) host samples, to the nearest whole one with a half rounding down.
    const int factor = OversamplerSet::factorOf (factorIndex);
    return (halfSamples + factor - 1) / (2 * factor);
}

bool AudioEngine::ceilingBounds() const noexcept
{
    const int level = reader.readChoice (parameters.ceilLevel, choice::ceilingOff, choice::ceilingHard);
    return level == choice::ceilingSoft || (level == choice::ceilingHard && clampLimit() != choice::limitBypass);
}

void AudioEngine::applyOutputCeiling (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    oversamplingManager.process (buffer, numChannels, numSamples, ceilingOn(), clampMode(), clampLimit());
}

void AudioEngine::boundOutput (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    // "Soft" keeps the oversampled clip's rounded edges and leaves out the limit stage after it,
    // whose band-limited return can overshoot full scale; the limiter without look-ahead lets its
    // attack through; a blend with the dry signal or delta listen adds what the ceiling never saw.
    // The ceiling still lets none of it out.
    if (ceilingBounds())
        OversamplingManager::boundAtFullScale (buffer.getArrayOfWritePointers(),
                                               std::min (numChannels, buffer.getNumChannels()), numSamples);
}

void AudioEngine::prepareDcBlocker (double sampleRate) noexcept
{
    // A one-pole high-pass around 3 Hz.
    setDcBlockerRate (sampleRate);
    dc.fadePosition = 0.0f;
}

void AudioEngine::setDcBlockerRate (double sampleRate) noexcept
{
    for (auto& channel : dc.channels)
        channel = { dcBlockerPole (sampleRate), 0.0f, 0.0f };
}

void AudioEngine::clearDcBlocker() noexcept
{
    for (auto& channel : dc.channels)
        channel.x1 = channel.y1 = 0.0f;
}

bool AudioEngine::asymmetricSourcePresent() const noexcept
{
    // The message side's asymmetry flags change under the edit lock; the audio side reads the
    // shared flag that both sides keep.
    if (bridge.isAnyStageAsymmetric())
        return true;
    for (const auto& addresses : parameters.stages)
        if (read (addresses.asym, 0.0f) > 0.0f &&
            (read (addresses.time, 0.0f) > 0.0f || read (addresses.atk, 0.0f) > 0.0f))
            return true;
    return false;
}

void AudioEngine::updateDcSwitch() noexcept
{
    const bool wanted = read (parameters.dcBlockOn, 1.0f) > 0.5f && asymmetricSourcePresent();

    if (services.legacySmoothing())
        dc.fadePosition = wanted ? 1.0f : 0.0f;
    else if (wanted && dc.fadePosition == 0.0f)
    {
        // Switching on from rest takes full effect at once; only switching off fades.
        clearDcBlocker();
        dc.fadePosition = 1.0f;
    }

    dc.wanted = wanted;
    dc.fading = wanted ? dc.fadePosition < 1.0f : dc.fadePosition > 0.0f;
    const double factor = (double) oversamplingFactor();
    dc.fadeStep =
        wanted || dc.fading ? (float) (1.0 / (telemetry.baseSampleRate.load() * dcFadeSeconds * factor)) : 0.0f;
}

void AudioEngine::applyDcBlocker (float* const* channels, int numChannels, int numSamples) noexcept
{
    // At rest the blocker runs plainly; while it fades, its dry/wet ramp moves toward the target.
    if (dc.wanted && !dc.fading)
        dcBlock (channels, numChannels, numSamples, dc.channels.data());
    else if (dc.fading)
        dc.fadePosition = dcBlockWithFade (channels, numChannels, numSamples, dc.channels.data(), dc.fadePosition,
                                           dc.wanted ? 1.0f : 0.0f, dc.fadeStep);
}

void AudioEngine::runDetailPreserve (float* const* channels, int numChannels, int numSamples,
                                     const ClipDetailScratch& detail, bool inDetailActive,
                                     bool outDetailActive) noexcept
{
    constexpr int perSide = DetailPreserve::nodesPerSide;
    DetailPreserve::Side input{ inDetailActive,
                                detail.inputDetail.getArrayOfReadPointers(),
                                detail.inputWeights.data(),
                                stageFrame.detailNodes.data(),
                                stageFrame.detailNodeActive.data(),
                                &inputClipState.characterRamp,
                                inputClip.characterTarget(),
                                &stageFrame.inDetailWasActive };
    DetailPreserve::Side output{ outDetailActive,
                                 detail.outputDetail.getArrayOfReadPointers(),
                                 detail.outputWeights.data(),
                                 stageFrame.detailNodes.data() + perSide,
                                 stageFrame.detailNodeActive.data() + perSide,
                                 &outputClipState.characterRamp,
                                 outputClip.characterTarget(),
                                 &stageFrame.outDetailWasActive };
    DetailPreserve::process (channels, numChannels, numSamples, input, output);
}

void AudioEngine::dynamicsCoefficients (int stage, float timeMs, float atkMs, double rate, double& releaseMul,
                                        double& attackCoef) noexcept
{
    if (stage < 0 || stage >= numStages)
    {
        releaseMul = attackCoef = 0.0;
        return;
    }
    stageFrame.dynamicsCaches[(size_t) stage].coefficients (timeMs, atkMs, rate, releaseMul, attackCoef);
}

} // namespace shaper
