/*
 * Maps each quality choice to a fixed row of detail settings and keeps the parameters in line with
 * that row. Each apply pass compares the current quality and ceiling with those it last recorded.
 * If neither changed, it checks the details against the row and may switch to custom; otherwise it
 * writes the row, or for custom adjusts only the clamp settings. The requested ceiling is stored
 * separately from the applied one, which lets a capped ceiling come back under a later preset.
 */
#include "processor/QualityPreset.h"

#include "processor/parameters/ProcessorParameters.h"

#include <algorithm>
#include <cstddef>

namespace shaper
{

namespace
{
    using namespace choice;

    // The row index is the quality value itself and the columns follow the member order of the
    // struct, so reordering either changes what a stored choice means.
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
    // There is no range check: custom is 8, one past the last row, so callers test isPreset first.
    return table[(std::size_t) quality];
}

bool QualityPresetSync::Details::operator== (const Details& other) const noexcept
{
    return osFactor == other.osFactor && hqFilter == other.hqFilter && clampMode == other.clampMode &&
           clampLimit == other.clampLimit && clipAdaa == other.clipAdaa && osHQ == other.osHQ;
}

QualityPresetSync::Details QualityPresetSync::readDetails (ProcessorParameters& parameters) noexcept
{
    const auto& p = parameters.cached();
    const auto& reader = parameters.reader();
    Details details;
    // The last argument here and in the next three reads is the final entry of its enum, so
    // appending a choice means updating it.
    details.osFactor = reader.readChoice (p.osFactor, 0, choice::os64x);
    details.hqFilter = reader.readChoice (p.hqFilter, 0, choice::filterRateD);
    details.clampMode = reader.readChoice (p.clampMode, 0, choice::clampOs2Aa);
    details.clampLimit = reader.readChoice (p.clampLim, 0, choice::limitLimLa32);
    details.clipAdaa = reader.readSwitch (p.clipAdaa, false);
    details.osHQ = reader.readSwitch (p.osHQ, false);
    return details;
}

bool QualityPresetSync::detailsMatch (const Details& details, int quality, int effectiveCeiling) noexcept
{
    const auto& row = QualityPreset::row (quality);
    // Row 7 names limitLimLa32 but allows only ceilingSoft, so its expected limit is limitBypass.
    const int clampLimit = effectiveCeiling == choice::ceilingHard ? row.clampLimit : (int) choice::limitBypass;
    // The filter is compared only while osHQ is on, so changing hqFilter under row 4 does not
    // leave the preset.
    return details.osFactor == row.osFactor && details.clipAdaa == row.clipAdaa && details.osHQ == row.osHQ &&
           (!details.osHQ || details.hqFilter == row.hqFilter) &&
           (effectiveCeiling == 0 || (details.clampMode == row.clampMode && details.clampLimit == clampLimit));
}

void QualityPresetSync::forgetApplied (ProcessorParameters& parameters) noexcept
{
    lastAppliedQuality = notApplied;
    lastAppliedCeiling = notApplied;
    // Call this once the restored values are in place, since the next pass treats any difference
    // from this snapshot as a host write.
    detailsWhenForgotten = readDetails (parameters);
}

void QualityPresetSync::apply (ProcessorParameters& parameters)
{
    const auto& p = parameters.cached();
    const auto& reader = parameters.reader();
    if (p.quality == nullptr || p.ceilLevel == nullptr)
        return;

    const int quality = juce::roundToInt (reader.read (p.quality, (float) QualityPreset::custom));
    const int ceiling = juce::roundToInt (reader.read (p.ceilLevel, 0.0f));

    if (quality == lastAppliedQuality && ceiling == lastAppliedCeiling)
    {
        if (!QualityPreset::isPreset (quality))
            return;

        const int effective = std::clamp (ceiling, 0, QualityPreset::row (quality).highestCeiling);
        if (!detailsMatch (readDetails (parameters), quality, effective))
        {
            parameters.setChoiceParameter ("quality", QualityPreset::custom);
            // Recording custom here makes the next pass see no change and return early.
            lastAppliedQuality = QualityPreset::custom;
        }
        return;
    }

    // The ceiling the user asked for is kept apart, so that a preset's cap is undone later.
    if (ceiling != lastAppliedCeiling || requestedCeiling == notApplied)
        requestedCeiling = ceiling;

    if (!QualityPreset::isPreset (quality))
    {
        // A first pass under custom leaves the clamp settings alone; only a later ceiling move,
        // say from 0 to 2, selects clampOs4Aa with limitLimLa16.
        if (lastAppliedCeiling != notApplied && ceiling != lastAppliedCeiling)
        {
            parameters.setChoiceParameter ("clampMode", choice::clampOs4Aa);
            parameters.setChoiceParameter ("clampLim", requestedCeiling < choice::ceilingHard
                                                           ? (int) choice::limitBypass
                                                           : (int) choice::limitLimLa16);
        }
        lastAppliedCeiling = ceiling;
        lastAppliedQuality = quality;
        return;
    }

    const auto& row = QualityPreset::row (quality);
    // With 2 requested, row 7 gives 1; moving on to row 3 gives 2 again, because the request was
    // kept.
    const int effective = std::clamp (requestedCeiling, 0, row.highestCeiling);
    // On the first pass after construction or a restore, a detail a host has written meanwhile
    // stays the host's: the row goes in as if it had been applied before that write, and the next
    // pass finds the preset left ("Custom") as it would then have.
    const bool firstPass = lastAppliedQuality == notApplied;
    const auto now = firstPass ? readDetails (parameters) : Details{};
    // After the first pass this is false for every field, so the empty Details above is never
    // compared.
    const auto hostMoved = [&] (auto Details::*field)
    { return firstPass && now.*field != detailsWhenForgotten.*field; };
    if (!hostMoved (&Details::osFactor))
        parameters.setChoiceParameter ("osFactor", row.osFactor);
    if (!hostMoved (&Details::clipAdaa))
        parameters.setBoolParameter ("clipAdaa", row.clipAdaa);
    if (!hostMoved (&Details::osHQ))
        parameters.setBoolParameter ("osHQ", row.osHQ);
    if (!hostMoved (&Details::hqFilter))
        parameters.setChoiceParameter ("hqFilter", row.hqFilter);
    if (!hostMoved (&Details::clampMode))
        parameters.setChoiceParameter ("clampMode", row.clampMode);
    if (!hostMoved (&Details::clampLimit))
        parameters.setChoiceParameter ("clampLim",
                                       effective == choice::ceilingHard ? row.clampLimit : (int) choice::limitBypass);
    if (ceiling != effective)
        parameters.setChoiceParameter ("ceilLevel", effective);
    // Storing the capped value rather than the one read keeps the next pass from taking the cap
    // for a new user request.
    lastAppliedCeiling = effective;
    lastAppliedQuality = quality;
}

} // namespace shaper
