#pragma once

#include "ui/skin/Palette.h"
#include "ui/skin/Skin.h"

#include <juce_core/juce_core.h>

namespace shaper::ui::skin
{

// Readers of "theme.json", a file that skin makers write by hand: every reader takes what fits its
// rule and otherwise leaves the caller's default. Message thread (they keep no state).

inline constexpr std::int64_t maxThemeBytes = 1'048'576;
inline constexpr int maxThemeNesting = 32;
/** JUCE's JSON parser reads integers and exponents without an overflow check; a theme with a
    longer run of digits outside its strings is not parsed. */
inline constexpr int maxThemeDigits = 9;

/** True for a JSON object; juce::var also calls an array an object. */
bool isJsonObject (const juce::var& value);

/** The theme object of a regular file of at most 1 MiB nesting at most 32 levels, with no number
    of more than 9 digits in a row; nothing else. */
std::optional<juce::var> readThemeFile (const juce::File& file);

/** Six hex digits after optional blanks and one "#", as an opaque colour; nothing otherwise. */
std::optional<juce::Colour> parseColour (const juce::var& value);

/** Reads the colour keys into the palette. With an empty prefix a missing required key is reported. */
void parseColours (const juce::var& object, Palette& palette, juce::StringArray& messages, const juce::String& prefix);

/** JSON true or false, or an integer (non-zero is true); else the default. */
bool themeBool (const juce::var& object, const juce::String& key, bool defaultValue);

/** A JSON integer, or a number with a fraction truncated toward zero, clamped; else the default. */
int themeInt (const juce::var& object, const juce::String& key, int defaultValue, int minimum, int maximum);

/** Any value as a number (true 1, false 0, text read as a decimal, anything else 0), clamped; the
    default when the key is absent. */
float themeNumber (const juce::var& object, const juce::String& key, float defaultValue, float minimum, float maximum);

/** The trimmed text of a JSON string; empty for anything else. */
juce::String themeText (const juce::var& object, const juce::String& key);

/** A plate's fit; an unknown one is reported and stretches. */
PlateFit parseFit (const juce::var& value, const juce::String& slotName, juce::StringArray& messages);

} // namespace shaper::ui::skin
