#pragma once

#include <juce_core/juce_core.h>

namespace shaper::presets
{

// Path questions of the preset library. Paths compare as the file system does: on Linux letter
// case counts, so two names that differ only in case are two items. Message thread.

/** The path the file system reports for the item, links resolved (realpath(3)); empty when the
    item does not exist or cannot be reached. */
juce::File realPath (const juce::File& item);

/** True when the item lies inside the folder (at any depth, not the folder itself) once both are
    resolved with realPath; false when either does not resolve or the folder path is empty. */
bool isInsideByRealPath (const juce::File& item, const juce::File& folder);

/** True when the path is the folder itself or lies inside it, comparing the paths as written;
    false for an empty path. */
bool isSameOrInside (const juce::File& folder, const juce::File& path);

/** Where the path lies once the old folder has become the new folder; the path itself when it
    is neither the old folder nor inside it. */
juce::File rebasePath (const juce::File& path, const juce::File& oldFolder, const juce::File& newFolder);

} // namespace shaper::presets
