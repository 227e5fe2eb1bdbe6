#pragma once

#include "parts/PartKinds.h"
#include "state/Slot.h"

#include <juce_data_structures/juce_data_structures.h>

namespace shaper::algo
{
struct AlgoDesc;
} // namespace shaper::algo

namespace shaper::parts
{

// The payload of the pad parts, built from a state tree: SLOT children (one pad with "id" 0, or
// the bank's four pads 0-3) and a "VALUES" child with one V per control of every instance whose
// values live in the curve chain. A pad the stage never stored is captured as its built-in
// routing. Message thread only.

/** The stage's stored pad routings read from the state tree's "SLOTS" child. */
juce::Array<slot::Slot> stageSlotsFromState (const juce::ValueTree& state, int stage);

/** The first routing with the id, else the built-in routing of the id. */
slot::Slot slotOrDefault (const juce::Array<slot::Slot>& slots, int id);

/** The "VALUES" tree of the routings (in payload order) from the stage layer's chain. */
juce::ValueTree buildValuesTree (const juce::ValueTree& state, int stage, int layer,
                                 const juce::Array<slot::Slot>& routings);

/** Appends the V children of one instance of the routing at position q with pad number n. */
void appendInstanceValues (const juce::ValueTree& chain, int n, int q, juce::ValueTree& values,
                           const slot::AlgoInstance& instance);

/** The payload of one pad (the address's pad) or of the bank; rootName empty gives "WARP_BANK"
    for a bank and "WARP_PAD" otherwise. */
juce::ValueTree buildPadPayload (const juce::ValueTree& state, const Address& address, bool bank,
                                 const juce::String& rootName = {});

/** The capture operations of the three pad kinds. */
juce::ValueTree captureWarpPad (ShaperAudioProcessor&, const juce::ValueTree& state, const Address& address);
juce::ValueTree captureTame (ShaperAudioProcessor&, const juce::ValueTree& state, const Address& address);
juce::ValueTree captureWarpBank (ShaperAudioProcessor&, const juce::ValueTree& state, const Address& address);

} // namespace shaper::parts
