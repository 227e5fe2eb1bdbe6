#pragma once

#include "state/PresetInfo.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cstdint>

namespace shaper::presets
{

// The "META" child of library trees ("ZEMRA" presets and grid banks, "ZEMRAPART" part files): ten
// text properties named like the PresetInfo fields, the tags joined with ", ". Any thread.

/** The program version written into "savedBy". */
inline constexpr const char* programVersion = "0.9.0";

/** True when the tree's type is "ZEMRA" or "ZEMRAPART". */
bool isLibraryRoot (const juce::ValueTree& tree);

/** The "META" child of a library-root tree; an invalid tree otherwise. */
juce::ValueTree getMeta (const juce::ValueTree& tree);

/** The record of a META tree (empty fields for absent properties or an invalid tree). */
PresetInfo infoFromMeta (const juce::ValueTree& meta);

/** The tags of a "tags" text: split at commas outside double quotes, trimmed, empty pieces dropped. */
juce::StringArray splitTags (const juce::String& text);

/** Sets the ten properties on the META tree, or on a new one when it is invalid; returns it. */
juce::ValueTree writeMetaTree (juce::ValueTree meta, const PresetInfo& info);

/** Puts the info into the root: a part file's existing META is written in place (its other
    properties and its position stay); any other root loses every META it had and gets a new one
    as its last child. */
void setMeta (juce::ValueTree& root, const PresetInfo& info);

/** "%04d-%02d-%02dT%02d:%02d:%02dZ" of the moment, whole seconds, UTC. */
juce::String formatTimestamp (std::int64_t millisecondsSince1970);

/** A new random identifier: a version-4 UUID in dashed lower-case form. */
juce::String newIdentifier();

} // namespace shaper::presets
