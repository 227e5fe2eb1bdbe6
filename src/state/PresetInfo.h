#pragma once

#include <juce_core/juce_core.h>

namespace shaper::presets
{

// The metadata of a preset, grid-bank or part file: what its "META" child holds. A plain value;
// any thread.
struct PresetInfo
{
    juce::String name;
    juce::String author;
    juce::String authorUrl;
    juce::String pack;
    juce::String description;
    juce::StringArray tags;
    juce::String created;  // time stamp of the first save
    juce::String modified; // time stamp of the latest save
    juce::String savedBy;  // program version that wrote the file
    juce::String id;       // stays with the file across saves

    bool operator== (const PresetInfo& other) const
    {
        return name == other.name && author == other.author && authorUrl == other.authorUrl && pack == other.pack &&
               description == other.description && tags == other.tags && created == other.created &&
               modified == other.modified && savedBy == other.savedBy && id == other.id;
    }
    bool operator!= (const PresetInfo& other) const { return !(*this == other); }
};

} // namespace shaper::presets
