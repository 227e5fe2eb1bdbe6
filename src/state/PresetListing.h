#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace shaper::presets
{

/** Every regular file with the extension ".quorvanelpreset" (letter case ignored) in the folder and
    all its subfolders (folder links followed, each folder entered once, at most 32 levels down),
    sorted by full path with letter case ignored; empty when the folder does not exist. Message
    thread. */
std::vector<juce::File> listPresetFiles (const juce::File& presetFolder);

/** The same for the preset folder of the settings. */
std::vector<juce::File> listPresetFiles();

} // namespace shaper::presets
