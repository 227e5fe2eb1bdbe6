#include "state/JsonReader.h"

#include "state/ValidText.h"

#include <climits>
#include <cstdint>
#include <cstring>

namespace shaper
{
namespace
{
    constexpr int escapeDigits = 4;
    constexpr std::uint32_t firstHighSurrogate = 0xd800;
    constexpr std::uint32_t firstLowSurrogate = 0xdc00;
    constexpr std::uint32_t lastLowSurrogate = 0xdfff;
    constexpr std::uint32_t firstSupplementary = 0x10000;
    constexpr int surrogateBits = 10;

    // JUCE skips what iswspace calls white space; these are the ASCII ones, which it always skips.
    bool isJsonSpace (char c) noexcept
    {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
    }

    bool isDigit (char c) noexcept
    {
        return c >= '0' && c <= '9';
    }

    // One pass over the bytes: it checks the text outside string literals and copies it to the
    // text JUCE is given, with surrogate pairs written as the characters they encode.
    class JsonScan
    {
    public:
        JsonScan (const char* text, std::size_t size, const JsonReader::Limits& readLimits) noexcept
            : data (text)
            , end (size)
            , limits (readLimits)
        {
            position = copiedFrom = byteOrderMarkLength (data, end);
        }

        /** Empty when the text passes; the rewritten text is then in `out`. */
        juce::String run()
        {
            constexpr int maxMaskedDepth = 64;
            std::uint64_t objectLevels = 0;
            char lastMark = 0;
            int depth = 0;
            int digitRun = 0;
            bool inFraction = false;
            while (position < end)
            {
                const char c = data[position];
                if (c == '"' || c == '\'')
                {
                    const auto opened = position;
                    const bool isKey = depth > 0 && depth <= maxMaskedDepth &&
                                       ((objectLevels >> (depth - 1)) & 1u) != 0 &&
                                       (lastMark == '{' || lastMark == ',');
                    if (auto error = stringLiteral (c); error.isNotEmpty())
                        return error;
                    // JUCE makes an identifier of every key before it looks further, and one must
                    // not be empty; a key that begins with an escaped NUL is empty to it too, as
                    // its text ends there.
                    if (isKey && (position - opened == 2 || escapeAt (opened + 1) == 0))
                        return "an object has an empty key";
                    lastMark = c;
                    digitRun = 0;
                    inFraction = false;
                    continue;
                }
                ++position;
                if (isDigit (c))
                {
                    if (!inFraction && ++digitRun > limits.maxDigits)
                        return "a number longer than " + juce::String (limits.maxDigits) + " digits";
                    continue;
                }
                inFraction = c == '.' && digitRun > 0;
                digitRun = 0;
                if (!isJsonSpace (c))
                    lastMark = c;
                if (c == '[' || c == '{')
                {
                    if (++depth > limits.maxDepth)
                        return "nested deeper than " + juce::String (limits.maxDepth);
                    // Which open levels are objects, for the depths a mask holds (deeper ones are
                    // refused by the limit or read as arrays, which only skips the key check).
                    if (depth > 0 && depth <= maxMaskedDepth)
                    {
                        const auto bit = std::uint64_t{ 1 } << (depth - 1);
                        objectLevels = c == '{' ? objectLevels | bit : objectLevels & ~bit;
                    }
                }
                else if (c == ']' || c == '}')
                    --depth;
                else if (c == '-' && !digitFollows())
                    return "a \"-\" without a digit after it";
            }
            flush (end);
            return {};
        }

        juce::MemoryOutputStream out;

    private:
        bool digitFollows() const noexcept
        {
            auto at = position;
            while (at < end && isJsonSpace (data[at]))
                ++at;
            return at < end && isDigit (data[at]);
        }

        void flush (std::size_t upTo)
        {
            out.write (data + copiedFrom, upTo - copiedFrom);
            copiedFrom = upTo;
        }

        /** The value of the \u escape at `at` (the backslash), or -1 when there is none. */
        std::int64_t escapeAt (std::size_t at) const noexcept
        {
            if (end - at < 2 + (std::size_t) escapeDigits || data[at] != '\\' || data[at + 1] != 'u')
                return -1;
            std::uint32_t value = 0;
            for (int i = 0; i < escapeDigits; ++i)
            {
                const int digit =
                    juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) data[at + 2 + (size_t) i]);
                if (digit < 0)
                    return -1;
                value = (value << 4) | (std::uint32_t) digit;
            }
            return value;
        }

        // From the opening quote past the closing one (a backslash escapes the next character).
        juce::String stringLiteral (char quote)
        {
            constexpr std::size_t escapeLength = 2 + escapeDigits;
            ++position;
            while (position < end)
            {
                const char c = data[position];
                if (c == quote)
                {
                    ++position;
                    return {};
                }
                if (c != '\\')
                {
                    ++position;
                    continue;
                }

                const auto value = escapeAt (position);
                if (value < firstHighSurrogate || value > lastLowSurrogate)
                {
                    position = std::min (end, position + 2);
                    continue;
                }
                const auto low = escapeAt (position + escapeLength);
                if (value >= firstLowSurrogate || low < firstLowSurrogate || low > lastLowSurrogate)
                    return "a \\u escape names half a character";

                const auto codePoint = firstSupplementary +
                                       (((std::uint32_t) value - firstHighSurrogate) << surrogateBits) +
                                       ((std::uint32_t) low - firstLowSurrogate);
                flush (position);
                out.appendUTF8Char ((juce::juce_wchar) codePoint);
                position += 2 * escapeLength;
                copiedFrom = position;
            }
            return "a string is not closed";
        }

        const char* data;
        std::size_t end;
        std::size_t position = 0;
        std::size_t copiedFrom = 0;
        const JsonReader::Limits& limits;
    };
} // namespace

JsonReader::Result JsonReader::read (const juce::String& text, const Limits& limits)
{
    const auto* bytes = text.toRawUTF8();
    const auto size = std::strlen (bytes);
    if (!isValidUtf8 (bytes, size))
        return { std::nullopt, "not UTF-8 text" };

    JsonScan scan (bytes, size, limits);
    if (auto error = scan.run(); error.isNotEmpty())
        return { std::nullopt, error };

    juce::var parsed;
    if (const auto result = juce::JSON::parse (scan.out.toUTF8(), parsed); result.failed())
        return { std::nullopt, "not read: " + result.getErrorMessage() };
    if (!holdsOnlyValidText (parsed))
        return { std::nullopt, "a text that is not valid UTF-8" };
    return { parsed, {} };
}

JsonReader::Result JsonReader::read (const void* bytes, std::size_t sizeInBytes, const Limits& limits)
{
    if (sizeInBytes == 0)
        return read (juce::String(), limits);
    if (bytes == nullptr || sizeInBytes > (std::size_t) INT_MAX || !isValidUtf8 (bytes, sizeInBytes))
        return { std::nullopt, "not UTF-8 text" };
    return read (juce::String::fromUTF8 (static_cast<const char*> (bytes), (int) sizeInBytes), limits);
}

} // namespace shaper
