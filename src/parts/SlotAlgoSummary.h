#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace shaper::parts
{

/** The one-line summary of a saved pad that the saved-pads browser shows under its name: the
    captions of the registered algorithms on the routing in the part's payload (the main side, then
    the alt side when the routing has one), each once in order of first appearance, joined by ", ";
    "empty" when the routing holds none; an empty text when the payload holds no "SLOT" (so an
    unreadable file, whose tree is invalid, gives an empty text too). Message thread. */
juce::String slotAlgoSummary (const juce::ValueTree& partTree);

} // namespace shaper::parts
