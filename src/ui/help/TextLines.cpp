#include "ui/help/TextLines.h"

namespace shaper::ui
{

std::u32string decodeUtf8 (const char* bytes, size_t size)
{
    constexpr char32_t replacement = 0xfffd;
    std::u32string result;
    result.reserve (size);

    const auto byteAt = [bytes] (size_t index) { return (unsigned char) bytes[index]; };

    for (size_t i = 0; i < size;)
    {
        const auto lead = byteAt (i);

        if (lead < 0x80)
        {
            result.push_back (lead);
            ++i;
            continue;
        }

        // The lead byte gives the sequence length, its own value bits and the smallest value that
        // needs that many bytes (anything below is an overlong form).
        const size_t length = (lead & 0xe0) == 0xc0 ? 2 : (lead & 0xf0) == 0xe0 ? 3 : (lead & 0xf8) == 0xf0 ? 4 : 0;
        const char32_t smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        char32_t value = lead & (0x7fu >> length);

        bool valid = length > 0 && i + length <= size;

        for (size_t k = 1; valid && k < length; ++k)
        {
            valid = (byteAt (i + k) & 0xc0) == 0x80;
            value = (value << 6) | (byteAt (i + k) & 0x3fu);
        }

        // Overlong forms, surrogates and values past the last code point are no characters.
        valid = valid && value >= smallest && value <= 0x10ffff && !(value >= 0xd800 && value <= 0xdfff);

        result.push_back (valid ? value : replacement);
        i += valid ? length : 1;
    }

    return result;
}

std::u32string toCodePoints (const juce::String& text)
{
    // Decoded from the bytes rather than through JUCE's character pointer, which trusts its input:
    // hand-edited resources may hold any bytes.
    return decodeUtf8 (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

juce::String fromCodePoints (const std::u32string& codePoints)
{
    static_assert (sizeof (juce::CharPointer_UTF32::CharType) == sizeof (char32_t));
    return juce::String (
        juce::CharPointer_UTF32 (reinterpret_cast<const juce::CharPointer_UTF32::CharType*> (codePoints.c_str())));
}

std::vector<std::u32string> splitLines (const std::u32string& text)
{
    std::vector<std::u32string> lines;

    if (text.empty())
        return lines;

    std::u32string current;

    for (size_t i = 0; i < text.size(); ++i)
    {
        const auto c = text[i];

        if (c == U'\n' || c == U'\r')
        {
            if (c == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n')
                ++i;

            lines.push_back (std::move (current));
            current.clear();
        }
        else
        {
            current.push_back (c);
        }
    }

    // Whatever follows the last break is a line too, empty when the text ends in a break.
    lines.push_back (std::move (current));
    return lines;
}

juce::String removeHtmlComments (const juce::String& text, size_t maxComments)
{
    static const std::string open = "<!--", close = "-->";

    // The markers are ASCII, so the UTF-8 bytes can be searched directly.
    const std::string bytes = text.toStdString();
    std::string result;
    result.reserve (bytes.size());

    size_t position = 0;
    size_t removed = 0;

    while (removed < maxComments)
    {
        // A cut joins what stood before and after it, and the two may form a new opening marker;
        // searching the joined text again from its start would find that one first.
        size_t joined = 0;

        for (size_t head = open.size() - 1; head > 0 && position > 0; --head)
        {
            if (result.size() >= head && result.compare (result.size() - head, head, open, 0, head) == 0 &&
                bytes.compare (position, open.size() - head, open, head, open.size() - head) == 0)
            {
                joined = head;
                break;
            }
        }

        size_t contentStart = 0;

        if (joined > 0)
        {
            result.resize (result.size() - joined);
            contentStart = position + open.size() - joined;
        }
        else
        {
            const auto start = bytes.find (open, position);

            if (start == std::string::npos)
                break;

            result.append (bytes, position, start - position);
            contentStart = start + open.size();
        }

        ++removed;
        const auto end = bytes.find (close, contentStart);
        position = end == std::string::npos ? bytes.size() : end + close.size();
    }

    result.append (bytes, position, std::string::npos);
    return juce::String::fromUTF8 (result.data(), (int) result.size());
}

bool isBlank (char32_t c) noexcept
{
    return juce::CharacterFunctions::isWhitespace ((juce::juce_wchar) c);
}

std::u32string trimEnd (const std::u32string& line)
{
    auto end = line.size();

    while (end > 0 && isBlank (line[end - 1]))
        --end;

    return line.substr (0, end);
}

std::u32string trimBoth (const std::u32string& line)
{
    size_t start = 0;

    while (start < line.size() && isBlank (line[start]))
        ++start;

    return trimEnd (line.substr (start));
}

} // namespace shaper::ui
