/*
 * Walks a folder for preset files by name and sorts the result by full path; the version without
 * an argument passes in the folder from the settings.
 */
#include "state/PresetListing.h"

#include "state/FolderWalk.h"
#include "state/Settings.h"

#include <algorithm>

namespace shaper::presets
{

std::vector<juce::File> listPresetFiles (const juce::File& presetFolder)
{
    auto files = FolderWalk::regularFiles (presetFolder, [] (const juce::String& name)
                                           { return name.endsWithIgnoreCase (".quorvanelpreset"); });
    // Ordering by full path rather than name keeps equal names in different folders in a fixed
    // order.
    std::sort (files.begin(), files.end(),
               [] (const juce::File& a, const juce::File& b)
               { return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0; });
    return files;
}

std::vector<juce::File> listPresetFiles()
{
    return listPresetFiles (settings::presetFolder());
}

} // namespace shaper::presets
