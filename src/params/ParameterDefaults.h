#pragma once

#include "params/ParameterIdFacts.h"
#include "params/TreeRawValues.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <unordered_map>
#include <vector>

namespace shaper
{

// The processor's table of every parameter's default (identifier, default plain value and range),
// the list of parameters that belong to the instance rather than to the grid's settings, and the
// seeding that puts every value of a fresh parameter tree exactly on its default. Built once on the
// message thread in the processor's constructor; read-only afterwards.
class ParameterDefaults
{
public:
    struct Record
    {
        juce::String id;
        float defaultValue = 0.0f;
        float rangeStart = 0.0f;
        float rangeEnd = 1.0f;
    };

    /** [message thread] Fills the table and the non-stage list from the processor's flat list, which
        is the tree's own parameters (every identifier in it is one the tree knows); pad lanes get no
        record. */
    void build (const juce::Array<juce::AudioProcessorParameter*>& parameters);
    /** [message thread] The same, with the list's identifier facts at hand. */
    void build (const juce::Array<juce::AudioProcessorParameter*>& parameters, const ParameterIdFacts& facts);

    /** [message thread] Stores each record's default into the tree wherever the stored plain value
        differs from it in any bit; returns how many values it replaced. */
    int seed (juce::AudioProcessorValueTreeState& tree);
    /** [message thread] The same, taking each record's raw value from the tree's addresses by
        flat-list index instead of searching the tree for it (the addresses are this tree's, built
        over the list this table was built from). */
    int seed (juce::AudioProcessorValueTreeState& tree, const TreeRawValues& rawValues);

    /** The record index of an identifier, or -1. */
    int indexOf (const juce::String& id) const;

    const std::vector<Record>& records() const noexcept { return defaults; }

    /** The ranged parameters whose rule scope is not stage-bound, in parameter order. */
    const std::vector<juce::RangedAudioParameter*>& nonStageParameters() const noexcept { return nonStage; }

private:
    template <typename RawOf>
    int seedWith (juce::AudioProcessorValueTreeState& tree, RawOf&& rawOf);

    // Keyed by the identifiers themselves (JUCE strings hash their text), so that building and
    // reading the table makes no converted copy of any identifier.
    std::unordered_map<juce::String, int> indexMap;
    std::vector<Record> defaults;
    std::vector<int> flatIndex; // of each record's parameter in the list the table was built from
    std::vector<juce::RangedAudioParameter*> nonStage;
};

} // namespace shaper
