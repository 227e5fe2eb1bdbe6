#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <vector>

namespace shaper::vowel
{

// The vowel pad's data: which vowels each language set has, where they sit on the pad, an example
// word for each, and which sets were confirmed by listening. Three comma-separated tables built into
// the program; read once, on first use, and never changed after. The readers take the text itself so
// that any rows can be fed to them.

/** What kind of example a glyph's word is. */
enum WordKind : int
{
    noWord = 0,
    sourceWord = 1,
    descriptorWord = 2,
    teachingWord = 3
};

struct Glyph
{
    juce::String set, vowel;
    bool round = false;
    float f1 = 0.0f, f2 = 0.0f, f3 = 0.0f;
    float padX = 0.0f, padY = 0.0f;
    bool onPad = false;
    bool pass = false;
    /** Left off the pad: never shown, picked or described. */
    bool omitted = false;
    juce::String word;
    int wordKind = noWord;
};

struct SetStatus
{
    bool measured = true;
    juce::String label;
};

using StatusMap = std::map<juce::String, SetStatus>;

/** Splits a table's text into its rows of trimmed fields: comments and blank lines dropped, the
    header first. Double quotes group fields that hold commas; two inside give one. */
std::vector<juce::StringArray> readRows (const juce::String& text);

/** The status rows after the header, by position (set, status, label); a later row replaces an
    earlier one of the same set. */
StatusMap parseStatusTable (const juce::String& text);

/** The glyph rows (columns by header name) with their words from the word table; rows without a
    set, a vowel or numeric pad places are dropped. */
std::vector<Glyph> parseGlyphTable (const juce::String& glyphText, const juce::String& wordText);

/** The leading decimal of a field holding at least one digit, when it is finite. */
bool readNumber (const juce::String& field, float& value);

/** The built-in tables, read on first use (thread-safe) and kept. */
const std::vector<Glyph>& glyphTable();
const StatusMap& setStatusTable();

/** The glyph indices of a set ("All": every set) in table order, omitted glyphs left out. */
std::vector<int> glyphsForLanguage (const juce::String& language);
/** The chooser's languages: the common sets first, the rest alphabetically, "All" last. */
const juce::StringArray& languageList();
/** The language list of a glyph table. */
juce::StringArray buildLanguageList (const std::vector<Glyph>& glyphs);

juce::String displayName (const juce::String& set);
juce::String languageLabel (const juce::String& language);
/** True unless the status table marks the set listener-verified. */
bool isMeasured (const juce::String& set);
inline const char* defaultLanguage() noexcept
{
    return "American";
}

} // namespace shaper::vowel
