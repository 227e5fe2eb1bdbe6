#pragma once

#include "parts/PadApply.h"

namespace shaper::parts
{

// The warp values of a stage: every control of every chain op whose algorithm is registered and
// is no segment recipe (bends and folds keep their values in the segments). Message thread.

/** The warp control entries of the stage layer with their default values, in chain order. */
juce::Array<ControlWrite> listWarpControls (ShaperAudioProcessor& processor, int stage, int layer);

/** Every warp value of both layers holds its default; a stage outside 0-11 counts as default. */
bool warpValuesAreDefault (ShaperAudioProcessor& processor, int stage);

/** Writes every warp control's default on layer A, then layer B; returns true. */
bool resetWarpValues (ShaperAudioProcessor& processor, int stage);

/** The undoable "Reset warp values"; false, with no step, for a stage outside 0-11 or one whose
    warp values are all default. */
bool resetWarpValuesStep (ShaperAudioProcessor& processor, int stage);

} // namespace shaper::parts
