#pragma once

#include <juce_graphics/juce_graphics.h>

#include <map>

namespace shaper::ui
{

// Process-wide overrides of layout and fonts, keyed by a name such as "tooltip.body": a font height
// and style that replace a caller's default. Created on first use and kept until the process ends;
// message thread only.
class TuneRegistry
{
public:
    struct Entry
    {
        float fontHeight = 0.0f; // 0: the caller's height and style stand
        int fontStyle = juce::Font::plain;
        juce::String typefaceName;   // empty: the default typeface
        juce::Rectangle<int> bounds; // in the editor root's coordinates
        bool hasBounds = false;
        int intValue = 0;
        bool hasIntValue = false;
        juce::String text;
        bool hasText = false; // with an empty text: blanks the element's text
        bool hidden = false;

        /** The entry replaces an element's text: the flag is set or the text is not empty. */
        bool overridesText() const noexcept { return hasText || text.isNotEmpty(); }
    };

    /** The key's entry, or null when it has none. */
    const Entry* find (const juce::String& key) const;

    /** The key's entry for writing, created when absent; bumps the generation. */
    Entry& entry (const juce::String& key);

    /** The key's font override: a height above 0 replaces the caller's height and style. */
    void setFont (const juce::String& key, float height, int styleFlags, const juce::String& typefaceName = {});

    /** Drops the key's entry. */
    void remove (const juce::String& key);

    /** When the key's entry sets a height, that height with its style and typeface; else the given
        height and style on the default typeface. */
    juce::Font font (const char* key, float defaultHeight, int defaultStyle) const;

    /** Bumped whenever an entry is created, changed or removed; part of cache keys. */
    unsigned generation() const noexcept { return generationCount; }

private:
    std::map<juce::String, Entry> entries;
    unsigned generationCount = 0;
};

using TuneEntry = TuneRegistry::Entry;

/** The process-wide registry. */
TuneRegistry& tuneRegistry();

} // namespace shaper::ui
