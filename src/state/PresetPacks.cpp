/*
 * Finds the pack a preset belongs to, fills gaps in the preset's metadata from it, and sorts
 * presets into menu groups. presetInfoWithPack joins the steps for one file: findPackInfo climbs
 * the folders through readPackJson, and applyPackDefaults merges the result. The grouping
 * functions read no files; they work on entries whose info the caller has already completed, so a
 * preset listed without that step lands under "Not in a pack" or in the own group. No state is
 * kept between calls, so a pack lookup reads the disk anew.
 */
#include "state/PresetPacks.h"

#include "state/JsonReader.h"
#include "state/PresetFiles.h"
#include "state/RegularFile.h"

#include <algorithm>

namespace shaper::presets
{
namespace
{
    bool naturalLess (const juce::String& a, const juce::String& b)
    {
        return a.compareNatural (b, false) < 0;
    }

    juce::String fileStem (const PresetEntry& entry)
    {
        return entry.file.getFileNameWithoutExtension();
    }

    // Letter case is ignored, so "Basses" and "basses" form one group under the spelling met
    // first. The pointer leads into the vector and dies with the next push_back; callers finish
    // with it before adding a group.
    PresetGroup* groupNamed (std::vector<PresetGroup>& groups, const juce::String& name)
    {
        for (auto& group : groups)
            if (group.name.equalsIgnoreCase (name))
                return &group;
        return nullptr;
    }

    void sortGroupsByName (std::vector<PresetGroup>& groups)
    {
        std::sort (groups.begin(), groups.end(),
                   [] (const PresetGroup& a, const PresetGroup& b) { return naturalLess (a.name, b.name); });
    }
} // namespace

PackInfo readPackJson (const juce::File& folder)
{
    if (folder.getFullPathName().isEmpty())
        return {};
    const auto bytes = RegularFile::readWhole (folder.getChildFile ("pack.json"), maxPackJsonBytes);
    if (!bytes)
        return {};

    // JUCE's JSON parser recurses once per level without a limit, reads numbers without an
    // overflow check and past a cut one; the checked reader keeps one bad file in a downloaded
    // pack from overflowing the stack of every listing, and its texts from holding no UTF-8.
    const auto read = JsonReader::read (bytes->getData(), bytes->getSize(),
                                        JsonReader::Limits{ maxPackJsonDepth, maxPackJsonDigits });
    if (!read.value || !read.value->isObject())
        return {};
    const auto& parsed = *read.value;

    // A missing key gives an empty text. Trimming happens before the name test below, so a name of
    // blanks alone counts as no pack.
    const auto field = [&parsed] (const char* key) { return parsed.getProperty (key, {}).toString().trim(); };
    PackInfo pack{ field ("name"), field ("author"), field ("url"), field ("description"), folder };
    return pack.name.isEmpty() ? PackInfo() : pack;
}

PackInfo findPackInfo (const juce::File& presetFile, const juce::File& libraryRoot)
{
    // The folder is read before the stop test, so the root itself is searched too. With root /lib
    // and preset /lib/A/B/x, the order is /lib/A/B, /lib/A, /lib; a preset outside the root gets
    // only its own folder read.
    for (auto folder = presetFile.getParentDirectory();; folder = folder.getParentDirectory())
    {
        if (auto pack = readPackJson (folder); pack.name.isNotEmpty())
            return pack;
        if (folder == libraryRoot || !folder.isAChildOf (libraryRoot) || folder.getParentDirectory() == folder)
            return {};
    }
}

PresetInfo applyPackDefaults (const PresetInfo& info, const PackInfo& pack)
{
    auto completed = info;
    if (pack.name.isEmpty())
        return completed;
    // The three fields are filled independently and the preset's own values win: a preset with an
    // author but no authorUrl keeps its author and still takes the pack's url.
    if (completed.pack.isEmpty())
        completed.pack = pack.name;
    if (completed.author.isEmpty())
        completed.author = pack.author;
    if (completed.authorUrl.isEmpty())
        completed.authorUrl = pack.url;
    return completed;
}

PresetInfo presetInfoWithPack (const juce::File& presetFile, const juce::File& libraryRoot)
{
    return applyPackDefaults (readPresetInfo (presetFile), findPackInfo (presetFile, libraryRoot));
}

juce::String presetByline (const PresetInfo& info)
{
    juce::String line;
    if (info.author.isNotEmpty())
        line << "by " << info.author;
    if (info.pack.isNotEmpty())
    {
        // The separator is added only between two parts, so a pack without an author stands alone.
        // The dot is spelled as UTF-8 bytes and wrapped in CharPointer_UTF8 because a plain char
        // literal is not taken as UTF-8.
        if (line.isNotEmpty())
            line << juce::String (juce::CharPointer_UTF8 (" \xc2\xb7 "));
        line << info.pack;
    }
    return line;
}

std::vector<PresetGroup> groupByPack (const std::vector<PresetEntry>& entries)
{
    std::vector<PresetGroup> groups;
    PresetGroup outside{ "Not in a pack", {}, {} };
    for (const auto& entry : entries)
    {
        if (entry.info.pack.isEmpty())
        {
            outside.entries.push_back (entry);
            continue;
        }
        if (auto* group = groupNamed (groups, entry.info.pack))
        {
            // Once cleared, the author stays empty: a later named author differs from the empty
            // text and clears it again. Authors Ann, Bo, Ann therefore end as empty, not as Ann.
            if (!group->author.equalsIgnoreCase (entry.info.author))
                group->author = {};
            group->entries.push_back (entry);
        }
        else
            groups.push_back ({ entry.info.pack, entry.info.author, { entry } });
    }

    // The packless group is appended after this sort, which keeps it last whatever the pack names
    // are.
    sortGroupsByName (groups);
    if (!outside.entries.empty())
        groups.push_back (std::move (outside));

    // Stable, so presets with equal file names from different folders keep the order of the input.
    for (auto& group : groups)
        std::stable_sort (group.entries.begin(), group.entries.end(),
                          [] (const PresetEntry& a, const PresetEntry& b)
                          { return naturalLess (fileStem (a), fileStem (b)); });
    return groups;
}

std::vector<PresetGroup> groupByAuthor (const std::vector<PresetEntry>& entries, const juce::String& ownAuthorName)
{
    const auto ownGroup = ownPresetsGroupName (ownAuthorName);
    std::vector<PresetGroup> groups;
    for (const auto& entry : entries)
    {
        // Presets without an author take the own group's name before the lookup, so they share one
        // group with presets that carry the user's name as author.
        const auto name = entry.info.author.isNotEmpty() ? entry.info.author : ownGroup;
        if (auto* group = groupNamed (groups, name))
            group->entries.push_back (entry);
        else
            groups.push_back ({ name, {}, { entry } });
    }

    sortGroupsByName (groups);
    for (auto& group : groups)
        std::stable_sort (group.entries.begin(), group.entries.end(),
                          [] (const PresetEntry& a, const PresetEntry& b)
                          {
                              if (a.info.pack != b.info.pack)
                                  return naturalLess (a.info.pack, b.info.pack);
                              return naturalLess (fileStem (a), fileStem (b));
                          });
    return groups;
}

juce::String ownPresetsGroupName (const juce::String& ownAuthorName)
{
    const auto trimmed = ownAuthorName.trim();
    return trimmed.isNotEmpty() ? trimmed : juce::String ("My presets");
}

} // namespace shaper::presets
