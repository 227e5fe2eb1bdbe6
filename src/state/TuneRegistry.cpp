/*
 * Holds tuned overrides of fonts, texts, bounds and numbers in two maps: one turns a key into an
 * integer id, the other turns that id into an entry. Every read goes through find(), which gives a
 * key its id even when no entry exists, so reads also change the registry. Writers get their entry
 * from entry(), which raises the generation. Nothing here locks.
 */
#include "state/TuneRegistry.h"

namespace shaper::ui
{

int TuneEntry::styleFlags() const noexcept
{
    return (bold ? juce::Font::bold : 0) | (italic ? juce::Font::italic : 0);
}

int TuneRegistry::keyId (const juce::String& key)
{
    // emplace leaves a known key's id alone, so nextId moves on only after a real insertion: two
    // new keys get 1 and 2, and asking for the first again still gives 1.
    const auto [position, inserted] = keyIds.emplace (key, nextId);
    if (inserted)
        ++nextId;
    return position->second;
}

int TuneRegistry::keyId (const char* key)
{
    return keyId (key == nullptr ? juce::String() : juce::String::fromUTF8 (key));
}

const TuneEntry* TuneRegistry::find (const juce::String& key)
{
    const auto found = entries.find (keyId (key));
    return found == entries.end() ? nullptr : &found->second;
}

const TuneEntry* TuneRegistry::find (const char* key)
{
    return find (key == nullptr ? juce::String() : juce::String::fromUTF8 (key));
}

TuneEntry& TuneRegistry::entry (const juce::String& key)
{
    // Counts the request, before the caller has written anything and whether or not a value then
    // changes.
    ++generationCount;
    return entries[keyId (key)];
}

juce::Font TuneRegistry::font (const char* key, float defaultHeight, int defaultStyle)
{
    const auto* tuned = find (key);
    // Written as a negated comparison so that a NaN height also falls back to the default.
    if (tuned == nullptr || !(tuned->fontHeight > 0.0f))
        return juce::Font (defaultHeight, defaultStyle);

    if (tuned->typefaceName.isEmpty())
        return juce::Font (tuned->fontHeight, tuned->styleFlags());
    return juce::Font (tuned->typefaceName, tuned->fontHeight, tuned->styleFlags());
}

juce::String TuneRegistry::text (const char* key, const juce::String& defaultText)
{
    const auto* tuned = find (key);
    // The flag lets an entry blank a text on purpose: hasText with an empty text returns the empty
    // string, not the default.
    return tuned != nullptr && (tuned->hasText || tuned->text.isNotEmpty()) ? tuned->text : defaultText;
}

juce::Rectangle<int> TuneRegistry::bounds (const char* key, juce::Rectangle<int> defaultBounds)
{
    const auto* tuned = find (key);
    return tuned != nullptr && tuned->hasBounds ? tuned->bounds : defaultBounds;
}

int TuneRegistry::intValue (const char* key, int defaultValue)
{
    const auto* tuned = find (key);
    return tuned != nullptr && tuned->hasIntValue ? tuned->intValue : defaultValue;
}

float TuneRegistry::floatValue (const char* key, float defaultValue)
{
    const auto* tuned = find (key);
    if (tuned == nullptr)
        return defaultValue;
    if (tuned->hasFloat1)
        return tuned->float1;
    if (tuned->hasFloat2)
        return tuned->float2;
    return tuned->hasFloat3 ? tuned->float3 : defaultValue;
}

bool TuneRegistry::isHidden (const char* key)
{
    const auto* tuned = find (key);
    return tuned != nullptr && tuned->hidden;
}

void TuneRegistry::setFont (const juce::String& key, float height, int styleFlags, const juce::String& typefaceName)
{
    auto& tuned = entry (key);
    tuned.fontHeight = height;
    tuned.bold = (styleFlags & juce::Font::bold) != 0;
    tuned.italic = (styleFlags & juce::Font::italic) != 0;
    tuned.typefaceName = typefaceName;
}

void TuneRegistry::remove (const juce::String& key)
{
    // Erases the whole entry, including bounds, text and hidden flag, so references from entry()
    // to it dangle afterwards. The key keeps its id for a later entry.
    if (entries.erase (keyId (key)) > 0)
        ++generationCount;
}

TuneRegistry& tuneRegistry()
{
    // A function-local static: safe against concurrent first use, never destroyed before exit.
    static TuneRegistry registry;
    return registry;
}

} // namespace shaper::ui
