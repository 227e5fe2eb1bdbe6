/*
 * Saves and loads library files as one value tree each and keeps a cache of their metadata by
 * path. A save parses the state blob, merges its metadata with that of the file already at the
 * target, and hands the tree to writeLibraryTree, which checks it, writes it and refreshes the
 * cache. The merge has to come before the write, since it takes the id from the old file.
 * readPresetInfo parses a file only when its size or time no longer matches the cache.
 */
#include "state/PresetFiles.h"

#include "state/CheckedReplace.h"
#include "state/PresetMeta.h"
#include "state/RegularFile.h"
#include "state/Settings.h"
#include "state/ValidText.h"
#include "state/ValueTreeCheck.h"

#include <sys/stat.h>

namespace shaper::presets
{
namespace
{
    constexpr std::int64_t millisecondsPerSecond = 1000;
    constexpr std::int64_t nanosecondsPerMillisecond = 1000000;

    struct FileStamp
    {
        std::int64_t sizeInBytes = 0;
        std::int64_t lastWriteMilliseconds = 0;
    };

    // The last-write time to the millisecond: JUCE on Linux gives whole seconds, under which two
    // saves of the same size within one second would look unchanged to the cache.
    std::optional<FileStamp> regularFileStamp (const juce::File& file)
    {
        struct stat info
        {
        };
        const auto path = file.getFullPathName();
        // stat follows links, so a link to a regular file counts as one and yields the stamp of
        // the file it leads to.
        if (path.isEmpty() || ::stat (path.toRawUTF8(), &info) != 0 || !S_ISREG (info.st_mode))
            return std::nullopt;
        // 5 s and 250999999 ns give 5250 ms; the rest of the nanoseconds is dropped.
        return FileStamp{ static_cast<std::int64_t> (info.st_size),
                          static_cast<std::int64_t> (info.st_mtim.tv_sec) * millisecondsPerSecond +
                              info.st_mtim.tv_nsec / nanosecondsPerMillisecond };
    }

    juce::ValueTree treeFromBlob (const juce::MemoryBlock& blob)
    {
        if (blob.isEmpty() || !isWholeValueTree (blob.getData(), blob.getSize()))
            return {};
        return juce::ValueTree::readFromData (blob.getData(), blob.getSize());
    }

    std::int64_t nowMilliseconds()
    {
        return juce::Time::currentTimeMillis();
    }
} // namespace

std::map<juce::String, CachedPresetInfo>& presetInfoCache()
{
    static std::map<juce::String, CachedPresetInfo> cache;
    return cache;
}

std::int64_t maxLibraryFileBytes (const juce::File& file)
{
    return file.hasFileExtension ("quorvanelgrid") ? maxGridFileBytes : maxPresetFileBytes;
}

bool writeLibraryTree (const juce::File& target, juce::ValueTree tree)
{
    // What the reader refuses is never written: text that is no valid UTF-8 (which no door lets
    // in) is mended first, on a copy, and said.
    if (!holdsOnlyValidText (tree))
    {
        // A ValueTree is a shared handle, so mending without the copy would change the caller's
        // tree.
        tree = tree.createCopy();
        mendInvalidText (tree);
        juce::Logger::writeToLog ("QUORVANEL library: text that was not valid UTF-8 was mended before writing " +
                                  target.getFullPathName());
    }

    juce::MemoryOutputStream stream;
    tree.writeToStream (stream);
    if ((std::int64_t) stream.getDataSize() > maxLibraryFileBytes (target) ||
        !isWholeValueTree (stream.getData(), stream.getDataSize()))
    {
        juce::Logger::writeToLog ("QUORVANEL library: not written, the file would be larger or deeper than the "
                                  "reader takes -- " +
                                  target.getFullPathName());
        return false;
    }
    if (!replaceFileChecked (target, stream.getData(), stream.getDataSize()))
        return false;

    // File systems stamp times from a coarse clock, so a save of the same size moments after the
    // last one can keep the cached size and time; a save of our own therefore puts what it wrote
    // into the cache itself.
    if (const auto stamp = regularFileStamp (target))
        presetInfoCache()[target.getFullPathName()] =
            CachedPresetInfo{ stamp->sizeInBytes, stamp->lastWriteMilliseconds, infoFromMeta (getMeta (tree)) };
    return true;
}

juce::ValueTree readLibraryTree (const juce::File& file)
{
    const auto bytes = RegularFile::readWhole (file, maxLibraryFileBytes (file));
    return bytes ? treeFromBlob (*bytes) : juce::ValueTree();
}

PresetInfo mergeMetaForSave (const PresetInfo& info, const juce::File& target, std::int64_t now)
{
    const auto existing = RegularFile::isRegular (target) ? readPresetInfo (target) : PresetInfo();
    const auto stamp = formatTimestamp (now);

    auto merged = info;
    // The id and created time passed in are overwritten in both branches; a file with an id but no
    // created time gets the present moment.
    if (existing.id.isNotEmpty())
    {
        merged.id = existing.id;
        merged.created = existing.created.isNotEmpty() ? existing.created : stamp;
    }
    else
    {
        merged.id = newIdentifier();
        merged.created = stamp;
    }
    merged.modified = stamp;
    merged.savedBy = programVersion;
    merged.name = merged.name.trim();
    merged.author = merged.author.trim();
    merged.pack = merged.pack.trim();
    merged.authorUrl = merged.authorUrl.trim();
    merged.description = merged.description.trim();
    return merged;
}

bool writeFileWithMeta (const juce::File& target, const juce::MemoryBlock& stateBlob,
                        const std::optional<PresetInfo>& info)
{
    auto tree = treeFromBlob (stateBlob);
    if (!tree.isValid())
        return false;

    auto record = info.value_or (PresetInfo());
    // Saving to "Soft.quorvanelpreset" with a blank name stores "Soft".
    if (record.name.trim().isEmpty())
        record.name = target.getFileNameWithoutExtension();
    // An info that was given keeps its author even when that is empty; the setting only stands in
    // for a missing info.
    if (!info)
        record.author = settings::getString ("presetAuthor", {});

    setMeta (tree, mergeMetaForSave (record, target, nowMilliseconds()));
    return writeLibraryTree (target, tree);
}

PresetInfo readPresetInfo (const juce::File& file)
{
    // Stamped before reading: if the file is replaced in between, the cache holds the older stamp,
    // and a changed stamp makes the next call read again.
    const auto stamp = regularFileStamp (file);
    if (!stamp)
        return {};

    auto& cache = presetInfoCache();
    const auto path = file.getFullPathName();
    // Equality rather than a later time, so an older file copied back over this one is also read
    // again.
    if (const auto found = cache.find (path); found != cache.end() && found->second.sizeInBytes == stamp->sizeInBytes &&
                                              found->second.lastWriteMilliseconds == stamp->lastWriteMilliseconds)
        return found->second.info;

    const auto info = infoFromMeta (getMeta (readLibraryTree (file)));
    // A regular file that cannot be parsed is stored as an empty record too, so it is not read
    // again until its stamp changes.
    cache[path] = CachedPresetInfo{ stamp->sizeInBytes, stamp->lastWriteMilliseconds, info };
    return info;
}

bool renameInMeta (const juce::File& file, const juce::String& newName)
{
    auto tree = readLibraryTree (file);
    // An unreadable file gives an invalid tree, which has neither root type, so this one test
    // covers both cases.
    if (!isLibraryRoot (tree))
        return false;

    auto info = infoFromMeta (getMeta (tree));
    info.name = newName.trim();
    setMeta (tree, info);
    // Written directly instead of through mergeMetaForSave, which would set a new modified time
    // and savedBy.
    return writeLibraryTree (file, tree);
}

} // namespace shaper::presets
