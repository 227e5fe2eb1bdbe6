#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>

namespace shaper
{

// What counts as text at every door of outside input and at every save: well-formed UTF-8 in
// its shortest form (RFC 3629: no overlong forms, no surrogate halves, nothing above U+10FFFF),
// without a NUL byte. JUCE's own check lets overlong forms and encoded surrogates through, and its
// string functions then disagree on where a character ends (a tokeniser can copy a negative size).
// Pure functions; any thread.

/** True when the bytes are such text. */
bool isValidUtf8 (const void* bytes, std::size_t sizeInBytes) noexcept;

/** 3 when the bytes begin with UTF-8's byte-order mark, which readers skip; else 0. */
std::size_t byteOrderMarkLength (const void* bytes, std::size_t sizeInBytes) noexcept;

/** True when the string's own bytes are such text. */
bool isValidUtf8 (const juce::String& text) noexcept;

/** The text with every byte that begins no well-formed character replaced by U+FFFD. */
juce::String mendedUtf8 (const juce::String& text);

/** Every text a value holds (itself, the items of an array, the names and values of an object)
    is valid UTF-8. */
bool holdsOnlyValidText (const juce::var& value);

/** Every type, property name and text value of the tree and its children is valid UTF-8. */
bool holdsOnlyValidText (const juce::ValueTree& tree);

/** Mends, in place, every type, property name and text value that is not valid UTF-8 (a mended
    property moves to the end of its tree's properties); returns whether anything was mended. */
bool mendInvalidText (juce::ValueTree& tree);

} // namespace shaper
