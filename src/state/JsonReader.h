#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>

namespace shaper
{

// The one reader of JSON that comes from outside (a skin's theme.json, a pack's pack.json).
// JUCE 7's JSON parser trusts its input: it recurses once per "[" or "{" without a limit, gathers
// an integer's digits in 64 bits and an exponent's in an int without an overflow check, reads past
// the end of the text after a "-" that ends it, and turns the two \u escapes of a character
// beyond the 16-bit range into two encoded surrogate halves, which are no valid UTF-8. So the text
// must be UTF-8 (isValidUtf8; a leading byte-order mark is skipped) and is scanned first, with
// JUCE's own lexing ('...' and "..." are both strings): nesting within a depth, digit runs outside
// string literals within a count (fraction digits, which it drops, not counted), a digit after
// every "-" (white space between allowed, as JUCE skips it), and every \u escape of a surrogate
// half paired with the other half, which the scan writes as the character itself. A text that
// passes is parsed, and the value is taken only when every text in it is valid UTF-8. Any thread.
class JsonReader
{
public:
    struct Limits
    {
        int maxDepth = 32;
        int maxDigits = 9;
    };

    /** The parsed value (an object or an array), or nothing with a one-line reason. */
    struct Result
    {
        std::optional<juce::var> value;
        juce::String error;
    };

    /** Reads UTF-8 bytes. */
    static Result read (const void* bytes, std::size_t sizeInBytes, const Limits& limits);

    /** Reads a text. */
    static Result read (const juce::String& text, const Limits& limits);
};

} // namespace shaper
