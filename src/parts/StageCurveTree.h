#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace shaper::parts
{

// A stage layer's curve taken out of a state tree so that it can stand on its own in a part:
// the stage keys go, the layer is named. Message thread only.

/** A copy of the curve without the "stage" and "second" properties a state tree's curve carries. */
juce::ValueTree stripStageKeys (const juce::ValueTree& curve);

/** A deep copy of the state's curve of the stage and layer without its stage keys and with
    "layer" set; a "CURVE" with "neutral" true and "layer" when the state holds none (a layer at
    its reset state is left out of the state). */
juce::ValueTree stageCurveTree (const juce::ValueTree& state, int stage, int layer);

} // namespace shaper::parts
