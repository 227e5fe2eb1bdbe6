#pragma once

#include "parts/PartKinds.h"

#include <juce_data_structures/juce_data_structures.h>

namespace shaper::parts
{

// Curve parts: the shape of one curve layer (its nodes with their segment recipes, the stored base
// table, the saved frames and the fold-shape ring), without the layer's chain, symmetry and slot
// values, which stay with the layer it is applied to. Capture reads a state tree; apply writes the
// processor's curve model inside the caller's whole-state step (which holds the edit lock), and
// loads the result on a scratch model first, so that a part the curve reader refuses changes
// nothing. Message thread only.

/** A copy of the curve without its "stage" and "second" properties. */
juce::ValueTree stripStageKeys (const juce::ValueTree& curve);

/** The state's curve of the stage layer as a free-standing "CURVE" tree with "layer" set; a tree
    with only "neutral" = true and "layer" when the state holds no curve there (a curve at its
    reset state is left out of a state). */
juce::ValueTree stageCurveTree (const juce::ValueTree& state, int stage, int layer);

/** The "CURVE" child of a curve part: "layer", then either "neutral" or the curve's "base",
    "foldBank", "NODE" and "FRAMES" (nothing else of the curve). */
juce::ValueTree curvePartTree (const juce::ValueTree& state, int stage, int layer);

/** The capture of kind curve: "CURVE_PART" holding curvePartTree at the address. */
juce::ValueTree captureCurvePart (ShaperAudioProcessor&, const juce::ValueTree& state, const Address& address);

/** The apply of kind curve: replaces nodes, frames, base table and (when the part has one) the
    fold ring of the address's layer, keeping everything else of it; false, nothing changed, for a
    payload without "CURVE" or a curve the reader refuses. The error text is left alone. */
bool applyCurvePart (ShaperAudioProcessor& processor, const juce::ValueTree& payload, const Address& address,
                     juce::String* error);

} // namespace shaper::parts
