#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace shaper::parts
{

// The numbering of pads in pad parts and the cut of one pad out of a warp-bank payload.
// Message thread only.

/** 6 stays 6; below 0 gives 0, above 3 gives 3. */
int normalisePadId (int id);

/** The chain's pad number of a slot id: 0-3 stay, 6 gives 4, anything else -1. */
int padChainIndex (int id);

/** True for the TAME pad (6), else bit id of the mask. */
bool padSelected (unsigned mask, int id);

/** Pad i (0-3) of a "WARP_BANK" payload as a "WARP_PAD" payload: its SLOT with "id" 0 and its V
    children with "q" 0; an invalid tree for i above 3 or a pad the bank does not hold. */
juce::ValueTree extractBankPad (const juce::ValueTree& bankPayload, int index);

} // namespace shaper::parts
