// Quality presets, oversampler builds and the renderer's oversampling choice of
// ShaperAudioProcessor: the presets and builds run in the tick, the choice in the renderer.

#include "processor/ShaperAudioProcessor.h"

#include "engine/Decibels.h"
#include "params/ProgrammaticChange.h"
#include "processor/QualityPreset.h"

#include <algorithm>
#include <cmath>

namespace shaper
{

namespace
{
} // namespace

//==============================================================================
void ShaperAudioProcessor::setChoiceParameter (const juce::String& id, int index)
{
    auto* parameter = dynamic_cast<juce::AudioParameterChoice*> (parameters.getParameter (id));
    if (parameter == nullptr || parameter->getIndex() == index)
        return;

    const ProgrammaticChange programmatic;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) index));
}

void ShaperAudioProcessor::setBoolParameter (const juce::String& id, bool value)
{
    auto* parameter = dynamic_cast<juce::AudioParameterBool*> (parameters.getParameter (id));
    if (parameter == nullptr || parameter->get() == value)
        return;

    const ProgrammaticChange programmatic;
    parameter->setValueNotifyingHost (value ? 1.0f : 0.0f);
}

void ShaperAudioProcessor::applyQualityPreset()
{
    const auto& p = cachedParameters;
    if (p.quality == nullptr || p.ceilLevel == nullptr)
        return;

    const int quality = juce::roundToInt (read (p.quality, (float) QualityPreset::custom));
    const int ceiling = juce::roundToInt (read (p.ceilLevel, 0.0f));

    auto clampLimitFor = [] (const QualityPreset& row, int effectiveCeiling)
    { return effectiveCeiling == choice::ceilingHard ? row.clampLimit : (int) choice::limitBypass; };

    if (quality == lastAppliedQuality && ceiling == lastAppliedCeiling)
    {
        if (!QualityPreset::isPreset (quality))
            return;

        // The clamp settings count only while a ceiling is on.
        const auto& row = QualityPreset::row (quality);
        const int effective = std::clamp (ceiling, 0, row.highestCeiling);
        const bool osHQ = parameterReader.readSwitch (p.osHQ, false);
        const bool matches =
            parameterReader.readChoice (p.osFactor, 0, choice::os64x) == row.osFactor &&
            parameterReader.readSwitch (p.clipAdaa, false) == row.clipAdaa && osHQ == row.osHQ &&
            (!osHQ || parameterReader.readChoice (p.hqFilter, 0, choice::filterRateD) == row.hqFilter) &&
            (effective == 0 ||
             (parameterReader.readChoice (p.clampMode, 0, choice::clampOs2Aa) == row.clampMode &&
              parameterReader.readChoice (p.clampLim, 0, choice::limitLimLa32) == clampLimitFor (row, effective)));

        if (!matches)
        {
            setChoiceParameter ("quality", QualityPreset::custom);
            lastAppliedQuality = QualityPreset::custom;
        }
        return;
    }

    // The ceiling the user asked for is kept apart, so that a preset's cap is undone later.
    if (ceiling != lastAppliedCeiling || requestedCeiling == -2)
        requestedCeiling = ceiling;

    if (!QualityPreset::isPreset (quality))
    {
        if (lastAppliedCeiling != -2 && ceiling != lastAppliedCeiling)
        {
            setChoiceParameter ("clampMode", choice::clampOs4Aa);
            setChoiceParameter ("clampLim", requestedCeiling < choice::ceilingHard ? (int) choice::limitBypass
                                                                                   : (int) choice::limitLimLa16);
        }
        lastAppliedCeiling = ceiling;
    }
    else
    {
        const auto& row = QualityPreset::row (quality);
        const int effective = std::clamp (requestedCeiling, 0, row.highestCeiling);
        setChoiceParameter ("osFactor", row.osFactor);
        setBoolParameter ("clipAdaa", row.clipAdaa);
        setBoolParameter ("osHQ", row.osHQ);
        setChoiceParameter ("hqFilter", row.hqFilter);
        setChoiceParameter ("clampMode", row.clampMode);
        setChoiceParameter ("clampLim", clampLimitFor (row, effective));
        if (ceiling != effective)
            setChoiceParameter ("ceilLevel", effective);
        lastAppliedCeiling = effective;
    }

    lastAppliedQuality = quality;
}

//==============================================================================
void ShaperAudioProcessor::buildOversampler (int index)
{
    if (index >= OversamplerSet::firstBuiltOnDemand && index < OversamplerSet::numFactors &&
        !oversamplers.isReady (index, false))
        oversamplers.buildNormal (index, std::max (1, maximumBlockSize));
}

void ShaperAudioProcessor::buildHqOversampler (int index)
{
    oversamplers.buildHighQuality (index, std::max (1, maximumBlockSize), oversamplers.requestedFilterType.load(),
                                   baseSampleRate.load());
}

void ShaperAudioProcessor::applyPendingOversamplerBuilds()
{
    const int normalIndex = oversamplers.normalRequest.load();
    if (normalIndex >= OversamplerSet::firstBuiltOnDemand && !oversamplers.isReady (normalIndex, false))
        buildOversampler (normalIndex);

    const int highQualityIndex = oversamplers.highQualityRequest.load();
    if (highQualityIndex >= 0 && highQualityIndex < OversamplerSet::numFactors)
        buildHqOversampler (highQualityIndex);
}

//==============================================================================
void ShaperAudioProcessor::chooseOversampling (int numSamples) noexcept
{
    const auto& p = cachedParameters;
    int index = parameterReader.readChoice (p.osFactor, 0, choice::os64x) - 1;

    // 32x and 64x are built by the tick on request; 16x carries the audio until then.
    if (index >= OversamplerSet::firstBuiltOnDemand)
    {
        if (oversamplers.isReady (index, false))
            oversamplers.normalRequest.store (OversamplerSet::none);
        else
        {
            oversamplers.normalRequest.store (index);
            index = OversamplerSet::firstBuiltOnDemand - 1;
        }
    }

    bool highQuality = false;
    if (parameterReader.readSwitch (p.osHQ, false) && index >= 0)
    {
        const int filterType = parameterReader.readChoice (p.hqFilter, 0, choice::filterRateD);
        if (oversamplers.isReady (index, true) && oversamplers.builtFilterType (index) == filterType)
        {
            highQuality = true;
            oversamplers.highQualityRequest.store (OversamplerSet::none);
        }
        else
        {
            oversamplers.requestedFilterType.store (filterType);
            oversamplers.highQualityRequest.store (index);
        }
    }

    if (index != oversamplers.currentIndex || highQuality != oversamplers.currentHighQuality)
        switchOversampling (index, highQuality, numSamples);
}

void ShaperAudioProcessor::switchOversampling (int index, bool highQuality, int numSamples) noexcept
{
    oversamplers.currentIndex = index;
    oversamplers.currentHighQuality = highQuality;

    const int factor = OversamplerSet::factorOf (index);
    const double rate = baseSampleRate.load() * factor;
    internalRate = rate;

    // The stage EQs follow the new rate (preparing an engine allocates nothing); an engine the
    // message thread makes meanwhile at the old rate is re-prepared by its next sync.
    kernelState.eqRefreshPending.store (1);
    for (int stage = 0; stage < numStages; ++stage)
        prepareStageEqEngines (stage, rate, factor * std::max (1, maximumBlockSize));

    // Everything touched here was sized by prepareToPlay for the largest factor, so re-preparing
    // for the new rate allocates nothing.
    prepareBandSplitters (rate, factor * std::max (1, numSamples));
    prepareStageSmoothers (rate);
    renderEngine.prepareSendRamps (rate);

    renderEngine.prepareClipStages (rate);
    renderEngine.setDcBlockerRate (rate);

    renderEngine.resetOutputGainRamp (rate);

    oversamplers.resetIfReady (index, false);
    oversamplers.resetIfReady (index, true);
    clearLookaheadRings (factor, true);
    // The block that switched decides its latency with the rest of its plan.
}

} // namespace shaper
