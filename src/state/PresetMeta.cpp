#include "state/PresetMeta.h"
#include "state/StateTreeKeys.h"

#include <cstring>
#include <ctime>

namespace shaper::presets
{
namespace
{
    using statekeys::metaType;

    // In the order a new META tree gets them.
    const char* const fieldNames[] = { "name", "author",  "authorUrl", "pack",    "description",
                                       "tags", "created", "modified",  "savedBy", "id" };

    juce::String fieldText (const PresetInfo& info, int field)
    {
        switch (field)
        {
        case 0:
            return info.name;
        case 1:
            return info.author;
        case 2:
            return info.authorUrl;
        case 3:
            return info.pack;
        case 4:
            return info.description;
        case 5:
            return info.tags.joinIntoString (", ");
        case 6:
            return info.created;
        case 7:
            return info.modified;
        case 8:
            return info.savedBy;
        default:
            return info.id;
        }
    }

    constexpr int millisecondsPerSecond = 1000;
    constexpr int firstYearOfTm = 1900;
} // namespace

bool isLibraryRoot (const juce::ValueTree& tree)
{
    return tree.hasType (statekeys::stateRootType) || tree.hasType (statekeys::partRootType);
}

juce::ValueTree getMeta (const juce::ValueTree& tree)
{
    return isLibraryRoot (tree) ? tree.getChildWithName (metaType) : juce::ValueTree();
}

juce::StringArray splitTags (const juce::String& text)
{
    juce::StringArray pieces;
    pieces.addTokens (text, ",", "\"");
    pieces.trim();
    pieces.removeEmptyStrings (true);
    return pieces;
}

PresetInfo infoFromMeta (const juce::ValueTree& meta)
{
    // JUCE's binary tree reader keeps a text's bytes as they come, and its string operations run
    // past the end of a text that is not UTF-8; such a text from a damaged file reads as empty.
    const auto text = [&meta] (const char* name)
    {
        const auto value = meta.getProperty (name).toString();
        const auto* bytes = value.toRawUTF8();
        return juce::CharPointer_UTF8::isValidString (bytes, (int) std::strlen (bytes)) ? value : juce::String();
    };
    PresetInfo info;
    info.name = text ("name");
    info.author = text ("author");
    info.authorUrl = text ("authorUrl");
    info.pack = text ("pack");
    info.description = text ("description");
    info.tags = splitTags (text ("tags"));
    info.created = text ("created");
    info.modified = text ("modified");
    info.savedBy = text ("savedBy");
    info.id = text ("id");
    return info;
}

juce::ValueTree writeMetaTree (juce::ValueTree meta, const PresetInfo& info)
{
    if (!meta.isValid())
        meta = juce::ValueTree (metaType);
    for (int field = 0; field < (int) std::size (fieldNames); ++field)
        meta.setProperty (fieldNames[field], fieldText (info, field), nullptr);
    return meta;
}

void setMeta (juce::ValueTree& root, const PresetInfo& info)
{
    auto existing = root.getChildWithName (metaType);
    if (existing.isValid() && root.hasType (statekeys::partRootType))
    {
        writeMetaTree (existing, info);
        return;
    }
    // Every META goes, not only the first: a second one (which no writer of ours makes) would
    // otherwise become the one read, and the info just put in would never show.
    for (auto old = existing; old.isValid(); old = root.getChildWithName (metaType))
        root.removeChild (old, nullptr);
    root.appendChild (writeMetaTree ({}, info), nullptr);
}

juce::String formatTimestamp (std::int64_t millisecondsSince1970)
{
    // Floor division, so a moment before 1970 still falls in its own second.
    auto seconds = millisecondsSince1970 / millisecondsPerSecond;
    if (millisecondsSince1970 % millisecondsPerSecond < 0)
        --seconds;
    const auto moment = static_cast<std::time_t> (seconds);
    std::tm parts{};
    if (::gmtime_r (&moment, &parts) == nullptr)
        return {};
    return juce::String::formatted ("%04d-%02d-%02dT%02d:%02d:%02dZ", parts.tm_year + firstYearOfTm, parts.tm_mon + 1,
                                    parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
}

juce::String newIdentifier()
{
    return juce::Uuid().toDashedString();
}

} // namespace shaper::presets
