#include "params/ParameterWrites.h"

#include "params/ProgrammaticChange.h"

#include <cmath>

namespace shaper
{

float normalisedFromPlain (const juce::RangedAudioParameter& parameter, float plainValue)
{
    const auto& range = parameter.getNormalisableRange();
    return range.convertTo0to1 (range.snapToLegalValue (plainValue));
}

void setParameterProgrammatically (juce::RangedAudioParameter& parameter, float plainValue)
{
    const ProgrammaticChange scope;
    parameter.setValueNotifyingHost (normalisedFromPlain (parameter, plainValue));
}

void setParameterProgrammaticallyIfChanged (juce::RangedAudioParameter* parameter, float plainValue)
{
    if (parameter == nullptr)
        return;

    const float target = normalisedFromPlain (*parameter, plainValue);

    if (std::abs (parameter->getValue() - target) <= normalisedWriteTolerance)
        return;

    const ProgrammaticChange scope;
    parameter->setValueNotifyingHost (target);
}

void setNormalisedProgrammaticallyIfChanged (juce::AudioProcessorParameter* parameter, float normalisedValue)
{
    if (parameter == nullptr)
        return;

    if (std::abs (parameter->getValue() - normalisedValue) <= normalisedWriteTolerance)
        return;

    const ProgrammaticChange scope;
    parameter->setValueNotifyingHost (normalisedValue);
}

} // namespace shaper
