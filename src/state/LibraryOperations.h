#pragma once

#include <juce_core/juce_core.h>

namespace shaper::presets
{

// New folders and new names inside the preset library, from names the user typed. Every name
// passes sanitizeFileName; nothing existing is ever replaced, and a refused or failed operation
// leaves every item where it was. Message thread.

/** Creates the sanitised name as a folder inside the parent (creating the parent first only when
    asked); the new folder, or an empty path when the name is empty, the parent is missing,
    something exists under that name or the creation failed. */
juce::File createSubfolder (const juce::File& parent, const juce::String& typedName, bool createParent);

/** Gives an item inside the library root a new name in its own folder (a file keeps its extension,
    a folder takes the sanitised name whole); returns the item's new path, the unchanged path when
    the name is the same, or an empty path when refused (outside the root, the root itself, an
    empty name, an existing target, a target that appeared meanwhile) or failed. */
juce::File renameItem (const juce::File& item, const juce::String& typedName, const juce::File& libraryRoot);

} // namespace shaper::presets
