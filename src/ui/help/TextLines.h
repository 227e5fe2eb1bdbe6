#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace shaper::ui
{

// Small text helpers shared by the help parsers: code-point strings, line splitting and comment
// removal. Pure functions; any thread.

/** UTF-8 bytes as code points; every malformed sequence becomes U+FFFD, one byte at a time. */
std::u32string decodeUtf8 (const char* bytes, size_t size);

/** The text as code points, decoded as decodeUtf8 does. */
std::u32string toCodePoints (const juce::String& text);

/** Code points back to a juce::String. */
juce::String fromCodePoints (const std::u32string& codePoints);

/** The text cut at every line feed, carriage return and line feed, or lone carriage return. A text
    ending in a break gives a last, empty line; an empty text gives no lines. */
std::vector<std::u32string> splitLines (const std::u32string& text);

/** The text with HTML comments removed: each "<!--" through the next "-->", or to the end when none
    follows; at most maxComments of them, the rest left as written. */
juce::String removeHtmlComments (const juce::String& text, size_t maxComments);

/** True for the blanks that trimming removes (JUCE's notion of white space). */
bool isBlank (char32_t c) noexcept;

/** The line without its trailing blanks. */
std::u32string trimEnd (const std::u32string& line);

/** The line without leading and trailing blanks. */
std::u32string trimBoth (const std::u32string& line);

} // namespace shaper::ui
