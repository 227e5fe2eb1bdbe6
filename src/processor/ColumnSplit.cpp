/*
 * Keeps the filters of a one-, two- or three-band split in step with the requested band count and
 * the two crossover frequencies. A new count either switches at once or starts a crossfade, which
 * clears just the sections coming into use and marks the crossovers that must jump. The crossover
 * update then turns the parameters into log targets and the glide moves the cut-offs toward them,
 * so targets have to be updated before a glide step. While crossoversInitialised is false, the
 * next update jumps instead of leaving the move to the glide.
 */
#include "processor/ColumnSplit.h"

#include <algorithm>
#include <cmath>

namespace shaper
{

namespace
{
    constexpr int numChannels = 2;
    constexpr float secondCrossoverSpacing = 1.1f;

    void prepareSection (juce::dsp::LinkwitzRileyFilter<float>& section, const juce::dsp::ProcessSpec& spec,
                         juce::dsp::LinkwitzRileyFilterType type)
    {
        section.setType (type);
        section.prepare (spec);
        section.reset();
    }
} // namespace

void ColumnSplit::prepare (double sampleRate, int blockSize)
{
    using Type = juce::dsp::LinkwitzRileyFilterType;
    const juce::dsp::ProcessSpec spec{ sampleRate > 0.0 ? sampleRate : 48000.0, (juce::uint32) std::max (1, blockSize),
                                       (juce::uint32) numChannels };

    prepareSection (splitLow, spec, Type::lowpass);
    prepareSection (splitHigh, spec, Type::lowpass);
    prepareSection (allpassLow, spec, Type::allpass);
    prepareSection (allpassTop, spec, Type::allpass);

    for (auto& pair : busPairs2)
    {
        prepareSection (pair.sectionA, spec, Type::lowpass);
        prepareSection (pair.sectionB, spec, Type::lowpass);
    }
    for (size_t i = 0; i < busPairs3.size(); ++i)
    {
        prepareSection (busPairs3[i].sectionA, spec, Type::lowpass);
        prepareSection (busPairs3[i].sectionB, spec, i == 0 ? Type::allpass : Type::lowpass);
    }
    // The two arrays differ in length and therefore in type, so one loop reaches all five pairs
    // through pointers.
    for (auto* pair : { &busPairs2[0], &busPairs2[1], &busPairs3[0], &busPairs3[1], &busPairs3[2] })
    {
        pair->cutoff1 = pair->cutoff2 = 0.0f;
        pair->inUse = false;
        pair->counter = 0;
    }

    fading = false;
    fromCount = toCount = 1;
    fadePosition = 0.0f;
    // Drops a request raised before preparation, so it cannot turn a later count change into a
    // fade.
    fadeRequest.store (0);
    holdCounters = {};
}

void ColumnSplit::resetFilters() noexcept
{
    for (auto* section : { &splitLow, &splitHigh, &allpassLow, &allpassTop })
        section->reset();
    for (auto* pair : { &busPairs2[0], &busPairs2[1], &busPairs3[0], &busPairs3[1], &busPairs3[2] })
    {
        pair->sectionA.reset();
        pair->sectionB.reset();
    }
}

ColumnSplit::BandPass ColumnSplit::updateBandCount (int requested, bool primed, bool legacySmoothing,
                                                    std::atomic<int>& revision) noexcept
{
    if (fading)
    {
        // Going back to where the fade came from turns it round in place; a third count waits.
        if (requested == fromCount && requested != toCount)
        {
            // Swapping the ends and mirroring the position keeps the same point between the two
            // layouts: 1 to 3 bands at 0.25 becomes 3 to 1 at 0.75.
            std::swap (fromCount, toCount);
            fadePosition = 1.0f - fadePosition;
            currentCount = toCount;
            fadeRequest.store (0);
        }
        // A third count is not stored; once fading is false again it still differs from
        // currentCount and is handled then.
        return { toCount, true };
    }

    if (requested != currentCount)
    {
        // Taken only when the count differs, so a request raised while the counts agree stays
        // pending for the next change.
        const bool requestedFade = fadeRequest.exchange (0) != 0;
        if (requestedFade || (primed && !legacySmoothing))
        {
            startFade (requested, revision);
            return { toCount, true };
        }

        // Switched at once: the column now holds the new layout, so no later block fades in from
        // the old count.
        currentCount = requested;
    }

    return { requested, false };
}

void ColumnSplit::startFade (int requested, std::atomic<int>& revision) noexcept
{
    const int from = currentCount;
    fading = true;
    fromCount = from;
    toCount = requested;
    fadePosition = 0.0f;

    // Sections the old layout already used keep their state, so going from 2 to 3 bands leaves
    // splitLow running; clearing it would cut into a sounding signal.
    if (from < 2 && requested >= 2)
        splitLow.reset();
    if (requested == 3 && from != 3)
    {
        splitHigh.reset();
        allpassLow.reset();
    }
    if (requested == 2 && from != 2)
        allpassTop.reset();

    // One band has no running crossover to glide from, so the next update jumps to the targets.
    if (from == 1)
        crossoversInitialised = false;
    // The first crossover goes on gliding here; only the second has no current value to start
    // from.
    if (from == 2 && requested == 3)
        snapSecondCrossover = true;
    // With three bands the glide does not retune allpassTop, so it has to catch up with the first
    // crossover's present, possibly mid-glide, cut-off.
    if (from == 3 && requested == 2)
        allpassTop.setCutoffFrequency (std::exp (currentLog[0]));

    currentCount = requested;
    revision.fetch_add (1);
}

void ColumnSplit::resetSectionsFor (int bandCount) noexcept
{
    if (bandCount == sectionsResetFor)
        return;

    for (auto* section : { &splitLow, &splitHigh, &allpassLow, &allpassTop })
        section->reset();
    sectionsResetFor = bandCount;
    crossoversInitialised = false;
}

std::array<float, 2> ColumnSplit::crossoverTargetsHz (int bandCount, float xover1Hz, float xover2Hz,
                                                      double internalRate) noexcept
{
    // At 48 kHz the limit is 21600 Hz, which keeps cut-offs below half the rate.
    const float limit = crossoverLimitOfRate * (float) internalRate;
    const float first = xover1Hz < lowestCrossoverHz ? lowestCrossoverHz : std::min (limit, xover1Hz);

    if (bandCount < 3)
        return { first, first };

    // With a first crossover of 1000 Hz, a second parameter of 500 gives 1100 and one of 5000
    // gives 5000. Near the top the limit wins over the spacing: 21000 at 48 kHz gives 21600, not
    // 23100.
    float second = std::min (limit, secondCrossoverSpacing * first);
    if (xover2Hz >= second)
        second = std::min (limit, xover2Hz);
    return { first, second };
}

void ColumnSplit::updateCrossovers (int bandCount, float xover1Hz, float xover2Hz, double internalRate) noexcept
{
    const auto targetsHz = crossoverTargetsHz (bandCount, xover1Hz, xover2Hz, internalRate);
    targetLog = { std::log (targetsHz[0]), std::log (targetsHz[1]) };

    // Without initialised crossovers this is skipped, because the full jump below sets both
    // anyway.
    if (snapSecondCrossover && crossoversInitialised && bandCount == 3)
    {
        currentLog[1] = targetLog[1];
        crossoverHz[1] = targetsHz[1];
        splitHigh.setCutoffFrequency (targetsHz[1]);
        allpassLow.setCutoffFrequency (targetsHz[1]);
        snapSecondCrossover = false;
    }

    if (crossoversInitialised)
        return;

    currentLog = targetLog;
    crossoverHz = targetsHz;
    splitLow.setCutoffFrequency (targetsHz[0]);
    if (bandCount == 3)
    {
        splitHigh.setCutoffFrequency (targetsHz[1]);
        allpassLow.setCutoffFrequency (targetsHz[1]);
    }
    else
        allpassTop.setCutoffFrequency (targetsHz[0]);
    crossoversInitialised = true;
}

void ColumnSplit::glideCrossovers (int bandCount, float coefficient) noexcept
{
    if (bandCount < 2)
        return;

    const float firstDistance = targetLog[0] - currentLog[0];
    if (std::abs (firstDistance) > glideSettledLog)
    {
        // Equal steps in logs are equal frequency ratios: from 1000 toward 2000 Hz, a coefficient
        // of 0.5 lands near 1414 Hz.
        currentLog[0] += firstDistance * coefficient;
        const float cutoffHz = std::exp (currentLog[0]);
        crossoverHz[0] = cutoffHz;
        splitLow.setCutoffFrequency (cutoffHz);
        if (bandCount == 2)
            allpassTop.setCutoffFrequency (cutoffHz);
    }

    if (bandCount < 3)
        return;

    const float secondDistance = targetLog[1] - currentLog[1];
    if (std::abs (secondDistance) > glideSettledLog)
    {
        currentLog[1] += secondDistance * coefficient;
        const float cutoffHz = std::exp (currentLog[1]);
        crossoverHz[1] = cutoffHz;
        splitHigh.setCutoffFrequency (cutoffHz);
        allpassLow.setCutoffFrequency (cutoffHz);
    }
}

} // namespace shaper
