/*
 * Gathers the tree's raw value addresses into a table that shares the parameter list's indexes.
 */
#include "params/TreeRawValues.h"

namespace shaper
{

void TreeRawValues::build (const juce::Array<juce::AudioProcessorParameter*>& parameters,
                           const juce::AudioProcessorValueTreeState& tree, const ParameterIdFacts& facts)
{
    jassert (facts.size() == parameters.size());
    // Null entries keep the indexes aligned where a parameter is not ranged and is never looked
    // up.
    values.assign ((size_t) parameters.size(), nullptr);
    for (int index = 0; index < parameters.size(); ++index)
        if (facts.at (index).ranged)
            values[(size_t) index] =
                tree.getRawParameterValue (static_cast<juce::RangedAudioParameter*> (parameters[index])->paramID);
}

} // namespace shaper
