#pragma once

#include "params/LinkState.h"

#include <juce_data_structures/juce_data_structures.h>

namespace shaper
{

// The "LINKS" tree form of a LinkState inside the plug-in state: one "C" child per group and stage
// that holds a link id, curve-part bits or exclusions. The reader takes outside data (host states,
// presets, undo blobs): it never fails, clamps what it keeps and skips what it cannot place.
// Message thread.

/** Exclusion names kept per group and stage; a longer list in outside data is cut here. */
constexpr int maxExclusionsPerStage = 256;

/** The "LINKS" tree, or an invalid tree when no stage is linked, flagged or excluding a name. */
juce::ValueTree writeLinksTree (const LinkState& state);

/** The link state a "LINKS" tree describes; the default state for an invalid tree or another type. */
LinkState readLinksTree (const juce::ValueTree& tree);

} // namespace shaper
