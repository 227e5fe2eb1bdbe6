#pragma once

#include "state/PresetInfo.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace shaper::presets
{

// Packs of the preset library and the two grouped listings of the preset menu. A pack is a folder
// with a "pack.json" object; presets below it take its name, author and url where their own
// metadata leaves them empty. Folder paths compare as the file system does (letter case counts on
// Linux). Message thread; nothing here changes a file.

/** The fields of a "pack.json" and the folder that holds it. */
struct PackInfo
{
    juce::String name; // a pack without a name counts as no pack
    juce::String author;
    juce::String url;
    juce::String description;
    juce::File folder;
};

/** One listed preset: its file and its metadata, normally completed from its pack. */
struct PresetEntry
{
    juce::File file;
    PresetInfo info;
};

/** One group of a listing: its name, the author all its presets share (empty when they differ or
    the listing does not use it) and its presets in order. */
struct PresetGroup
{
    juce::String name;
    juce::String author;
    std::vector<PresetEntry> entries;
};

/** "pack.json" is outside input: files over this size are not read. */
inline constexpr std::int64_t maxPackJsonBytes = 64 * 1024;

/** Arrays and objects nest at most this deep in a "pack.json" that is parsed. */
inline constexpr int maxPackJsonDepth = 32;

/** A number in a "pack.json" that is parsed has at most this many digits in a row. */
inline constexpr int maxPackJsonDigits = 9;

/** The pack described by "pack.json" in the folder; empty when the file is not a regular file
    within the size cap, not UTF-8, nested too deep, holds a number too long, is not a JSON object
    or has no "name". */
PackInfo readPackJson (const juce::File& folder);

/** The nearest pack from the preset's folder up to the library root (the preset's own folder is
    always consulted, nothing above the root ever); empty when there is none. */
PackInfo findPackInfo (const juce::File& presetFile, const juce::File& libraryRoot);

/** The info with its empty pack, author and authorUrl taken from a named pack. */
PresetInfo applyPackDefaults (const PresetInfo& info, const PackInfo& pack);

/** The preset's cached metadata completed from its pack. */
PresetInfo presetInfoWithPack (const juce::File& presetFile, const juce::File& libraryRoot);

/** The second menu line: "by " author, " · " and the pack, either part alone, or empty. */
juce::String presetByline (const PresetInfo& info);

/** The by-pack listing: pack groups in natural order, "Not in a pack" last when not empty. */
std::vector<PresetGroup> groupByPack (const std::vector<PresetEntry>& entries);

/** The by-designer listing; presets without an author join the own group. */
std::vector<PresetGroup> groupByAuthor (const std::vector<PresetEntry>& entries, const juce::String& ownAuthorName);

/** The own author name trimmed, or "My presets" when that is empty. */
juce::String ownPresetsGroupName (const juce::String& ownAuthorName);

} // namespace shaper::presets
