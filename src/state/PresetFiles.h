#pragma once

#include "state/PresetInfo.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cstdint>
#include <map>
#include <optional>

namespace shaper::presets
{

// Library files on disk (presets, grid banks, part files): one value tree in JUCE's binary stream
// form with a "META" child. Writes merge the metadata and replace the file through the checked
// replace, so a failed save keeps the old file; reads check the bytes before JUCE parses them and
// cache each file's record by size and last-write time. Message thread only (the cache has no lock).

/** The largest library file read: twice and more a full preset (about 20 MB) for presets and part
    files, and likewise a full grid bank (about 300 MB) for ".quorvanelgrid" files. */
inline constexpr std::int64_t maxPresetFileBytes = std::int64_t (64) << 20;
inline constexpr std::int64_t maxGridFileBytes = std::int64_t (640) << 20;

/** The read cap for a library file, by its extension. */
std::int64_t maxLibraryFileBytes (const juce::File& file);

/** The tree in a library file: a regular file under its cap holding exactly one whole value tree
    (isWholeValueTree: bounded, and every text valid UTF-8); an invalid tree otherwise. */
juce::ValueTree readLibraryTree (const juce::File& file);

/** Writes a library tree through the checked replace and records its metadata in the cache; text
    that is not valid UTF-8 is mended (and logged) first, and a tree the reader would refuse (over
    the cap or its bounds) is not written (false, logged), so a written file always reads back. */
bool writeLibraryTree (const juce::File& target, juce::ValueTree tree);

/** The info to store when the target is written at the moment now: the target's "id" and
    "created" kept when it has an id, else a new id and created = now; modified = now; savedBy the
    program version; name, author, pack, authorUrl and description trimmed. */
PresetInfo mergeMetaForSave (const PresetInfo& info, const juce::File& target, std::int64_t nowMilliseconds);

/** Writes the blob's tree with its merged metadata to the target (a blank name becomes the file
    name, no info takes the "presetAuthor" setting as author); false, and the old file untouched,
    when the blob is not a value tree or the replace failed. */
bool writeFileWithMeta (const juce::File& target, const juce::MemoryBlock& stateBlob,
                        const std::optional<PresetInfo>& info);

/** The file's metadata, empty for anything that is not a readable library file; served from the
    cache while the file's size and last-write time stay the same. */
PresetInfo readPresetInfo (const juce::File& file);

/** Rewrites a library file with its metadata name replaced by the trimmed new name (times and id
    kept); false, and nothing changed, when the file is not a readable library tree or the replace
    failed. */
bool renameInMeta (const juce::File& file, const juce::String& newName);

/** One cached record and what it was read from. */
struct CachedPresetInfo
{
    std::int64_t sizeInBytes = 0;
    std::int64_t lastWriteMilliseconds = 0;
    PresetInfo info;
};

/** The process-wide metadata cache, by full path (exact text). Entries are added or replaced. */
std::map<juce::String, CachedPresetInfo>& presetInfoCache();

} // namespace shaper::presets
