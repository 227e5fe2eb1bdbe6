#pragma once

#include "parts/PartKinds.h"

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

namespace shaper::parts
{

// Segment parts: one segment recipe (legacy type, bends, fold, window, reverse) with the fold
// ring of the curve it came from, so that applying finds the same fold shape by its id in another
// curve's ring. Applying writes the recipe into chosen segments of a layer, keeping every node's
// position, shaping and identity. Message thread only; apply runs inside the caller's whole-state
// step.

/** A number property (any numeric var) as a float; absent, not a number or an invalid tree give 0. */
float floatProperty (const juce::ValueTree& tree, const juce::Identifier& name);

/** A number property rounded to single precision (beyond its range: infinity); absent, not a
    number or an invalid tree give the fallback. */
double doubleProperty (const juce::ValueTree& tree, const juce::Identifier& name, double fallback);

/** The position in the destination ring of a fold-shape position of the source ring: the same
    shape id with the same fraction. Unchanged when a ring is empty, the position is not finite
    or the destination lacks the shape. */
double remapFoldShape (const std::vector<int>& source, const std::vector<int>& destination, double position);

/** The ring a "bank" text names: the ids between single spaces, each a decimal integer. */
std::vector<int> parseRing (const juce::String& bank);

/** The capture of kind segment: "SEGMENT" with the "SEG" recipe of the address's segment (its
    left node), defaults for a node the curve lacks. */
juce::ValueTree captureSegmentPart (ShaperAudioProcessor&, const juce::ValueTree& state, const Address& address);

/** The apply of kind segment: the recipe into the address's segments (all when the list is
    empty) through the clamped node replacement, one commit; false only for a payload without
    "SEG". The error text is left alone. */
bool applySegmentPart (ShaperAudioProcessor& processor, const juce::ValueTree& payload, const Address& address,
                       juce::String* error);

} // namespace shaper::parts
