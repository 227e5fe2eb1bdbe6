#pragma once

#include <juce_graphics/juce_graphics.h>

#include <map>

namespace shaper::ui
{

/** One element's overrides: bounds in the editor root's coordinates, font, an integer and three
    floats whose meaning the element's paint code decides, a text and a hidden flag. Everything
    starts unset, so an entry changes nothing until a field is set. */
struct TuneEntry
{
    juce::Rectangle<int> bounds;
    bool hasBounds = false;
    float fontHeight = 0.0f; // above 0: replaces the caller's height and style
    bool bold = false;
    bool italic = false;
    juce::String typefaceName; // empty: the default typeface
    int intValue = 0;
    bool hasIntValue = false;
    float float1 = 0.0f;
    bool hasFloat1 = false;
    float float2 = 0.0f;
    bool hasFloat2 = false;
    float float3 = 0.0f;
    bool hasFloat3 = false;
    juce::String text;
    bool hasText = false;
    bool hidden = false;

    /** The style flags of the font fields (bold 1, italic 2). */
    int styleFlags() const noexcept;
    /** The entry replaces an element's text: the flag is set or the text is not empty. */
    bool overridesText() const noexcept { return hasText || text.isNotEmpty(); }
};

// The process-wide overrides of layout and type, keyed by dotted user-interface keys such as
// "curveEditor" or "tooltip.body". It holds no defaults of its own: a key without an entry leaves
// every caller's default in force. Created on first use and kept until the process ends; message
// thread only.
class TuneRegistry
{
public:
    using Entry = TuneEntry;

    /** The key's id, given from 1 upward as keys are first seen; a null key is the empty key. */
    int keyId (const char* key);
    int keyId (const juce::String& key);

    /** The key's entry, or null when it has none (the key is interned either way). */
    const TuneEntry* find (const juce::String& key);
    const TuneEntry* find (const char* key);

    /** The key's entry for writing, created when absent; every call bumps the generation. */
    TuneEntry& entry (const juce::String& key);

    /** The key's font: an entry with a height above 0 gives its height, style and typeface;
        otherwise the default height and style (bold 1, italic 2) on the default typeface. */
    juce::Font font (const char* key, float defaultHeight, int defaultStyle);

    /** Single fields, each falling back to the caller's default when the entry lacks it. */
    juce::String text (const char* key, const juce::String& defaultText);
    juce::Rectangle<int> bounds (const char* key, juce::Rectangle<int> defaultBounds);
    int intValue (const char* key, int defaultValue);
    /** The first of the three floats that is set, in order. */
    float floatValue (const char* key, float defaultValue);
    bool isHidden (const char* key);

    /** Shorthands of entry(): the font fields, and dropping the entry's font override. */
    void setFont (const juce::String& key, float height, int styleFlags, const juce::String& typefaceName = {});
    void remove (const juce::String& key);

    /** Increased by 1 every time an entry is requested for writing; starts at 1. */
    unsigned generation() const noexcept { return generationCount; }

private:
    std::map<juce::String, int> keyIds;
    std::map<int, TuneEntry> entries;
    int nextId = 1;
    unsigned generationCount = 1;
};

/** The process-wide registry. */
TuneRegistry& tuneRegistry();

} // namespace shaper::ui
