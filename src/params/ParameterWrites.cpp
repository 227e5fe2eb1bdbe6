/*
 * Converts values to the 0..1 range and hands them to setValueNotifyingHostOrDefer inside a
 * ProgrammaticChange scope. The plain-value writers go through normalisedFromPlain, while the
 * normalised writer passes its number on as it is.
 */
#include "params/ParameterWrites.h"

#include "params/DeferredHostWrites.h"
#include "params/ProgrammaticChange.h"

#include <cmath>

namespace shaper
{

float normalisedFromPlain (const juce::RangedAudioParameter& parameter, float plainValue)
{
    const auto& range = parameter.getNormalisableRange();
    // Snapping comes first, so a value between two steps compares equal to the one it lands on:
    // with steps of 0.5 over a linear 0..10, 3.3 becomes 3.5 and gives 0.35, not 0.33.
    return range.convertTo0to1 (range.snapToLegalValue (plainValue));
}

void setParameterProgrammatically (juce::RangedAudioParameter& parameter, float plainValue)
{
    const ProgrammaticChange scope;
    setValueNotifyingHostOrDefer (parameter, normalisedFromPlain (parameter, plainValue));
}

void setParameterProgrammaticallyIfChanged (juce::RangedAudioParameter* parameter, float plainValue)
{
    if (parameter == nullptr)
        return;

    const float target = normalisedFromPlain (*parameter, plainValue);

    if (std::abs (valueAfterDeferredWrites (*parameter) - target) <= normalisedWriteTolerance)
        return;

    const ProgrammaticChange scope;
    setValueNotifyingHostOrDefer (*parameter, target);
}

void setNormalisedProgrammaticallyIfChanged (juce::AudioProcessorParameter* parameter, float normalisedValue)
{
    if (parameter == nullptr)
        return;

    if (std::abs (valueAfterDeferredWrites (*parameter) - normalisedValue) <= normalisedWriteTolerance)
        return;

    const ProgrammaticChange scope;
    setValueNotifyingHostOrDefer (*parameter, normalisedValue);
}

} // namespace shaper
