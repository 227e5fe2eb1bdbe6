#pragma once

#include "params/ParamIds.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace shaper
{

// What the set-up code asks of each host parameter's identifier (its rule class and scope, whether
// it is a pad lane or a slot lane, its link group, stage and slot, its send and lane addresses),
// worked out in one pass over a flat parameter list. Every instance has the same list, so a table
// made once is kept and handed to every later instance whose identifiers match it. Made on the
// message thread; constant once made, so any thread may read it.
class ParameterIdFacts
{
public:
    struct Entry
    {
        juce::String id; // empty where the parameter is not a ranged one
        bool ranged = false;
        bool padLane = false;     // a pad lane identifier, as the lanes parse it
        bool slotLane = false;    // "eqSlot", "nodeSlot", "segSlot" or "padLane" and a digit
        std::uint32_t scope = 0;  // the rule's scope
        int morphClass = 0;       // the rule's morph class
        int stage = -1;           // of the identifier's stage prefix
        int linkGroup = -1;       // the first link group whose list holds the suffix
        int linkSlot = -1;        // the suffix's position in that group's list
        juce::String linkSuffix;  // the suffix, where there is a link group
        bool routingSend = false; // one of the send identifiers, at sendAddress
        SendAddress sendAddress;
        bool laneAddress = false; // a pad lane spelled without a leading zero, at these numbers
        int laneStage = 0, lanePad = 0, laneSide = 0, lane = 0;
    };

    /** [message thread] The facts of the list, index by index: the kept table when the list's
        identifiers are the ones it was made from, else a new one made from this list (and kept). */
    static std::shared_ptr<const ParameterIdFacts> of (const juce::Array<juce::AudioProcessorParameter*>& parameters);

    int size() const noexcept { return (int) entries.size(); }
    /** The facts of the parameter at a flat index; an empty entry out of range. */
    const Entry& at (int index) const noexcept
    {
        return index >= 0 && index < size() ? entries[(size_t) index] : none();
    }

private:
    explicit ParameterIdFacts (const juce::Array<juce::AudioProcessorParameter*>& parameters);
    static const Entry& none() noexcept;
    bool describes (const juce::Array<juce::AudioProcessorParameter*>& parameters) const;

    std::vector<Entry> entries;
};

} // namespace shaper
