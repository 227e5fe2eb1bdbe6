#include "processor/QualityPreset.h"

#include "processor/parameters/ProcessorParameters.h"

#include <algorithm>
#include <cstddef>

namespace shaper
{

namespace
{
    using namespace choice;

    constexpr std::array<QualityPreset, QualityPreset::numPresets> table{ {
        { osOff, false, false, filterCheap, clampOff, limitHard, ceilingOff },       // Bad
        { osOff, true, false, filterCheap, clampOff, limitHard, ceilingOff },        // Cheap
        { os2x, true, false, filterCheap, clampOs2Aa, limitLim, ceilingHard },       // Economy
        { os4x, true, false, filterCheap, clampOs4Aa, limitLimLa16, ceilingHard },   // Good
        { os8x, true, false, filterCheap, clampOs4Aa, limitLimLa16, ceilingHard },   // Great
        { os16x, true, true, filterCheap, clampOs16Aa, limitLimLa16, ceilingHard },  // High
        { os32x, true, true, filterDeeper, clampOs16Aa, limitLimLa32, ceilingHard }, // Excellent
        { os64x, true, true, filterDeeper, clampOs16Aa, limitLimLa32, ceilingSoft }, // Immaculate
    } };
} // namespace

const QualityPreset& QualityPreset::row (int quality) noexcept
{
    return table[(std::size_t) quality];
}

void QualityPresetSync::apply (ProcessorParameters& parameters)
{
    const auto& p = parameters.cached();
    const auto& reader = parameters.reader();
    if (p.quality == nullptr || p.ceilLevel == nullptr)
        return;

    const int quality = juce::roundToInt (reader.read (p.quality, (float) QualityPreset::custom));
    const int ceiling = juce::roundToInt (reader.read (p.ceilLevel, 0.0f));

    auto clampLimitFor = [] (const QualityPreset& row, int effectiveCeiling)
    { return effectiveCeiling == choice::ceilingHard ? row.clampLimit : (int) choice::limitBypass; };

    if (quality == lastAppliedQuality && ceiling == lastAppliedCeiling)
    {
        if (!QualityPreset::isPreset (quality))
            return;

        // The clamp settings count only while a ceiling is on.
        const auto& row = QualityPreset::row (quality);
        const int effective = std::clamp (ceiling, 0, row.highestCeiling);
        const bool osHQ = reader.readSwitch (p.osHQ, false);
        const bool matches =
            reader.readChoice (p.osFactor, 0, choice::os64x) == row.osFactor &&
            reader.readSwitch (p.clipAdaa, false) == row.clipAdaa && osHQ == row.osHQ &&
            (!osHQ || reader.readChoice (p.hqFilter, 0, choice::filterRateD) == row.hqFilter) &&
            (effective == 0 ||
             (reader.readChoice (p.clampMode, 0, choice::clampOs2Aa) == row.clampMode &&
              reader.readChoice (p.clampLim, 0, choice::limitLimLa32) == clampLimitFor (row, effective)));

        if (!matches)
        {
            parameters.setChoiceParameter ("quality", QualityPreset::custom);
            lastAppliedQuality = QualityPreset::custom;
        }
        return;
    }

    // The ceiling the user asked for is kept apart, so that a preset's cap is undone later.
    if (ceiling != lastAppliedCeiling || requestedCeiling == notApplied)
        requestedCeiling = ceiling;

    if (!QualityPreset::isPreset (quality))
    {
        if (lastAppliedCeiling != notApplied && ceiling != lastAppliedCeiling)
        {
            parameters.setChoiceParameter ("clampMode", choice::clampOs4Aa);
            parameters.setChoiceParameter ("clampLim", requestedCeiling < choice::ceilingHard
                                                           ? (int) choice::limitBypass
                                                           : (int) choice::limitLimLa16);
        }
        lastAppliedCeiling = ceiling;
    }
    else
    {
        const auto& row = QualityPreset::row (quality);
        const int effective = std::clamp (requestedCeiling, 0, row.highestCeiling);
        parameters.setChoiceParameter ("osFactor", row.osFactor);
        parameters.setBoolParameter ("clipAdaa", row.clipAdaa);
        parameters.setBoolParameter ("osHQ", row.osHQ);
        parameters.setChoiceParameter ("hqFilter", row.hqFilter);
        parameters.setChoiceParameter ("clampMode", row.clampMode);
        parameters.setChoiceParameter ("clampLim", clampLimitFor (row, effective));
        if (ceiling != effective)
            parameters.setChoiceParameter ("ceilLevel", effective);
        lastAppliedCeiling = effective;
    }

    lastAppliedQuality = quality;
}

} // namespace shaper
