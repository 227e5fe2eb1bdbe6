#pragma once

#include "params/ParameterIdFacts.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <vector>

namespace shaper
{

// The parameter tree's raw value addresses, index by index of the processor's flat parameter list
// (which is the tree's own parameters): each ranged parameter's address is asked of the tree once,
// so that construction steps that bind parameters by position search the tree for none of them.
// Built on the message thread in the processor's constructor; read-only afterwards.
class TreeRawValues
{
public:
    /** [message thread] Asks the tree for the raw value of every ranged parameter of the list (the
        facts are the list's own). */
    void build (const juce::Array<juce::AudioProcessorParameter*>& parameters,
                const juce::AudioProcessorValueTreeState& tree, const ParameterIdFacts& facts);

    /** The tree's raw value of the parameter at a flat-list index; null for a parameter the tree
        does not hold, one that is not ranged, or an index outside the list. */
    std::atomic<float>* at (int index) const noexcept
    {
        return index >= 0 && index < (int) values.size() ? values[(size_t) index] : nullptr;
    }

    int size() const noexcept { return (int) values.size(); }

private:
    std::vector<std::atomic<float>*> values;
};

} // namespace shaper
