/*
 * Answers where one path lies relative to another. realPath and isInsideByRealPath ask the file
 * system and see through links; isSameOrInside and rebasePath compare the written paths only, so
 * they also work for items that no longer exist.
 */
#include "state/LibraryPaths.h"

#include <climits>
#include <cstdlib>
#include <memory>

namespace shaper::presets
{

juce::File realPath (const juce::File& item)
{
    const auto path = item.getFullPathName();
    if (path.isEmpty())
        return {};

    // Given a null buffer, realpath allocates the result with malloc, so it has to be released
    // with free.
    const std::unique_ptr<char, decltype (&std::free)> resolved (::realpath (path.toRawUTF8(), nullptr), &std::free);
    if (resolved == nullptr)
        return {};
    return juce::File (juce::String::fromUTF8 (resolved.get()));
}

bool isInsideByRealPath (const juce::File& item, const juce::File& folder)
{
    if (folder.getFullPathName().isEmpty())
        return false;

    const auto resolvedItem = realPath (item);
    const auto resolvedFolder = realPath (folder);
    if (resolvedItem == juce::File() || resolvedFolder == juce::File() || resolvedItem == resolvedFolder)
        return false;
    return resolvedItem.isAChildOf (resolvedFolder);
}

bool isSameOrInside (const juce::File& folder, const juce::File& path)
{
    if (path.getFullPathName().isEmpty() || folder.getFullPathName().isEmpty())
        return false;
    return path == folder || path.isAChildOf (folder);
}

juce::File rebasePath (const juce::File& path, const juce::File& oldFolder, const juce::File& newFolder)
{
    if (!isSameOrInside (oldFolder, path))
        return path;
    if (path == oldFolder)
        return newFolder;
    // With old folder /a/b and new folder /a/c, the path /a/b/x/y becomes /a/c/x/y.
    return newFolder.getChildFile (path.getRelativePathFrom (oldFolder));
}

} // namespace shaper::presets
