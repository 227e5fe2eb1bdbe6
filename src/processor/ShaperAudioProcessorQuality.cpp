// Quality presets of ShaperAudioProcessor, run by the tick (the oversamplers, their builds and the
// block's oversampling choice are the audio engine's).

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
    // A failed cast covers both an unknown id and a parameter of another type. The index check
    // spares the host a notification for a value that already stands.
    auto* parameter = dynamic_cast<juce::AudioParameterChoice*> (parameterTree.getParameter (id));
    if (parameter == nullptr || parameter->getIndex() == index)
        return;

    // The guard has to be alive during the notification: parameterChanged checks it and then does
    // not take the write as a sign that the host has set the instance up.
    const ProgrammaticChange programmatic;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) index));
}

void ShaperAudioProcessor::setBoolParameter (const juce::String& id, bool value)
{
    auto* parameter = dynamic_cast<juce::AudioParameterBool*> (parameterTree.getParameter (id));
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

    // The row's limiter counts at the hard ceiling alone; other levels get the bypass entry. The
    // matching check and the apply path share this rule, or a preset just applied could be judged
    // as edited.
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
        // The filter choice is skipped while osHQ is off, so changing it then does not drop the
        // preset.
        const bool matches =
            parameterReader.readChoice (p.osFactor, 0, choice::os64x) == row.osFactor &&
            parameterReader.readSwitch (p.clipAdaa, false) == row.clipAdaa && osHQ == row.osHQ &&
            (!osHQ || parameterReader.readChoice (p.hqFilter, 0, choice::filterRateD) == row.hqFilter) &&
            (effective == 0 ||
             (parameterReader.readChoice (p.clampMode, 0, choice::clampOs2Aa) == row.clampMode &&
              parameterReader.readChoice (p.clampLim, 0, choice::limitLimLa32) == clampLimitFor (row, effective)));

        if (!matches)
        {
            // Custom is also recorded as applied, so the next tick does not see this write as a
            // new quality change.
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
        // While lastAppliedCeiling is still -2, the first pass leaves the clamp settings as it
        // found them.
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
        // If a row allows 1 and the user asked for 2, ceilLevel becomes 1 while requestedCeiling
        // stays 2; a later row that allows 2 then gives clamp (2, 0, 2) = 2 back.
        const int effective = std::clamp (requestedCeiling, 0, row.highestCeiling);
        setChoiceParameter ("osFactor", row.osFactor);
        setBoolParameter ("clipAdaa", row.clipAdaa);
        setBoolParameter ("osHQ", row.osHQ);
        setChoiceParameter ("hqFilter", row.hqFilter);
        setChoiceParameter ("clampMode", row.clampMode);
        setChoiceParameter ("clampLim", clampLimitFor (row, effective));
        if (ceiling != effective)
            setChoiceParameter ("ceilLevel", effective);
        // Storing the capped value, not the one read at the top, keeps the next tick from
        // mistaking the cap for a new request.
        lastAppliedCeiling = effective;
    }

    lastAppliedQuality = quality;
}

} // namespace shaper
