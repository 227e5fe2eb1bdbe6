#include "state/TuneRegistry.h"

namespace shaper::ui
{

const TuneRegistry::Entry* TuneRegistry::find (const juce::String& key) const
{
    const auto found = entries.find (key);
    return found == entries.end() ? nullptr : &found->second;
}

TuneRegistry::Entry& TuneRegistry::entry (const juce::String& key)
{
    ++generationCount;
    return entries[key];
}

void TuneRegistry::setFont (const juce::String& key, float height, int styleFlags, const juce::String& typefaceName)
{
    auto& entry = entries[key];
    entry.fontHeight = height;
    entry.fontStyle = styleFlags;
    entry.typefaceName = typefaceName;
    ++generationCount;
}

void TuneRegistry::remove (const juce::String& key)
{
    if (entries.erase (key) > 0)
        ++generationCount;
}

juce::Font TuneRegistry::font (const char* key, float defaultHeight, int defaultStyle) const
{
    const auto* entry = find (juce::String::fromUTF8 (key));

    if (entry == nullptr || !(entry->fontHeight > 0.0f))
        return juce::Font (defaultHeight, defaultStyle);

    if (entry->typefaceName.isEmpty())
        return juce::Font (entry->fontHeight, entry->fontStyle);

    return juce::Font (entry->typefaceName, entry->fontHeight, entry->fontStyle);
}

TuneRegistry& tuneRegistry()
{
    static TuneRegistry registry;
    return registry;
}

} // namespace shaper::ui
