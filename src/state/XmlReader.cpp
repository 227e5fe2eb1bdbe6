/*
 * Scans outside XML byte by byte against a small grammar and hands JUCE only a text that passed.
 * The byte overload of read checks size and encoding and forwards to the text overload, which
 * scans, parses the accepted text and then drops repeated attributes. XmlScan is used once per
 * text: its methods share one cursor, each starting where the last one stopped and moving it past
 * what it recognised. The first failure is recorded with its position, and false then travels up
 * through all callers, so nothing is scanned after it.
 */
#include "state/XmlReader.h"

#include "state/ValidText.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <unordered_set>
#include <utility>
#include <vector>

namespace shaper
{
namespace
{
    // Far more than any settings file or SVG element holds; it bounds the work of keeping one value
    // per key, which JUCE's attribute setter does with a search per key.
    constexpr int maxAttributesPerElement = 1024;
    constexpr int maxDecimalReferenceDigits = 12; // JUCE's own limits: a longer run reads as garbage
    constexpr int maxHexReferenceDigits = 8;
    constexpr std::uint64_t highestCodePoint = 0x10ffff;
    // The surrogate range is reserved for the halves of UTF-16 pairs, so a number in it is no
    // character by itself.
    constexpr std::uint64_t firstSurrogate = 0xd800;
    constexpr std::uint64_t lastSurrogate = 0xdfff;

    bool isSpace (char c) noexcept
    {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n';
    }

    // No byte of a multi-byte UTF-8 character falls in these ranges, so names are ASCII only,
    // while text and attribute values may hold other characters.
    bool isNameStart (char c) noexcept
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
    }

    bool isNameChar (char c) noexcept
    {
        return isNameStart (c) || (c >= '0' && c <= '9') || c == '.' || c == '-';
    }

    // The value of the digit, or -1 for a character that is none in this base: "f" gives 15 in hex
    // and -1 in decimal.
    int digitValue (char c, bool hex) noexcept
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (hex && c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (hex && c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    // One pass over the bytes against the subset the reader accepts; it stops at the first thing
    // outside it and remembers where. Every loop advances, so the scan ends on any text.
    class XmlScan
    {
    public:
        XmlScan (const char* text, std::size_t size, const XmlReader::Limits& readLimits) noexcept
            : data (text)
            , end (size)
            , limits (readLimits)
        {
            // start stays behind the byte-order mark while position moves on, so accepted() can
            // leave the mark out of its copy.
            position = start = byteOrderMarkLength (data, end);
        }

        // The order of the calls is the grammar: what may precede the root, the root at depth 0,
        // what may follow it. The flag given to misc allows a DOCTYPE before the root alone.
        // Anything left after the last misc refuses the text.
        bool document()
        {
            return misc (true) && element (0) && misc (false) &&
                   (position == end || fail ("more after the root element"));
        }

        juce::String error() const
        {
            int line = 1;
            for (std::size_t i = 0; i < failedAt && i < end; ++i)
                line += data[i] == '\n' ? 1 : 0;
            return "line " + juce::String (line) + ": " + reason;
        }

        /** The text JUCE is given: no byte-order mark, no DOCTYPE. */
        juce::String accepted() const
        {
            // The cuts are in text order and do not overlap, because misc adds them as the cursor
            // advances, so copying the gaps between them is enough. With start 0, one cut from 5
            // to 20 and end 30, bytes 0 to 4 and 20 to 29 are written.
            juce::MemoryOutputStream out;
            std::size_t from = start;
            for (const auto& [cutStart, cutEnd] : cuts)
            {
                out.write (data + from, cutStart - from);
                from = cutEnd;
            }
            out.write (data + from, end - from);
            return out.toUTF8();
        }

    private:
        // Keeps the first reason and position, so a caller that also fails on the way out cannot
        // replace the precise cause. It returns false so that a method can record and leave in one
        // statement.
        bool fail (const juce::String& why)
        {
            if (reason.isEmpty())
            {
                reason = why;
                failedAt = position;
            }
            return false;
        }

        // Does not move the cursor. The length test keeps the comparison inside the data, and as
        // the cursor does not pass the end, the subtraction cannot wrap. The cast through unsigned
        // char keeps bytes above 127 from turning negative before they are folded.
        bool startsWith (const char* literal, bool ignoringCase = false) const noexcept
        {
            const auto length = std::strlen (literal);
            if (end - position < length)
                return false;
            for (std::size_t i = 0; i < length; ++i)
            {
                const char a = data[position + i];
                const char b = literal[i];
                if (ignoringCase ? juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) (unsigned char) a) !=
                                       juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) (unsigned char) b)
                                 : a != b)
                    return false;
            }
            return true;
        }

        void skipSpace() noexcept
        {
            while (position < end && isSpace (data[position]))
                ++position;
        }

        // Callers step over the opening first, so the dashes that open a comment cannot also close
        // it. On failure the cursor stays put, and the error names the line where the unclosed
        // construct began rather than the last line.
        bool skipPast (const char* terminator, const char* whatIsOpen)
        {
            const auto length = std::strlen (terminator);
            for (auto at = position; at + length <= end; ++at)
                if (std::memcmp (data + at, terminator, length) == 0)
                {
                    position = at + length;
                    return true;
                }
            return fail (juce::String (whatIsOpen) + " is not closed");
        }

        // Gives the name as an offset and a length into the data, without a copy. On failure the
        // cursor is unmoved and no reason is recorded, since the callers word their own.
        bool name (std::size_t& nameStart, std::size_t& nameLength) noexcept
        {
            if (position >= end || !isNameStart (data[position]))
                return false;
            nameStart = position;
            while (position < end && isNameChar (data[position]))
                ++position;
            nameLength = position - nameStart;
            return true;
        }

        // White space, comments, instructions and, before the root, DOCTYPEs.
        bool misc (bool prolog)
        {
            // Anything unknown, the end of the text included, ends the loop with true: whether it
            // may stand there is for element or document to decide.
            for (;;)
            {
                skipSpace();
                if (startsWith ("<?"))
                {
                    position += 2;
                    if (!skipPast ("?>", "an instruction"))
                        return false;
                }
                else if (startsWith ("<!--"))
                {
                    position += 4;
                    if (!skipPast ("-->", "a comment"))
                        return false;
                }
                else if (startsWith ("<!DOCTYPE", true))
                {
                    // After the root prolog is false, so a DOCTYPE there is refused even when the
                    // limits allow dropping one.
                    if (!prolog || !limits.dropDoctype)
                        return fail ("a DOCTYPE is not read here");
                    // The cut runs from the "<" to just past the closing ">", so no part of the
                    // declaration reaches the accepted text.
                    const auto cutStart = position;
                    position += 2;
                    if (!skipDeclaration())
                        return false;
                    cuts.emplace_back (cutStart, position);
                }
                else
                    return true;
            }
        }

        // From just after "<!", past the declaration's ">", over quoted text and a bracketed
        // internal subset (which holds ">" of its own).
        bool skipDeclaration()
        {
            // Brackets inside quotes do not count, so an entity value holding "]" leaves the
            // subset open. A declaration that does not end takes the cursor to the end of the
            // data, and the error then names the last line.
            int brackets = 0;
            char quote = 0;
            for (; position < end; ++position)
            {
                const char c = data[position];
                if (quote != 0)
                    quote = c == quote ? 0 : quote;
                else if (c == '"' || c == '\'')
                    quote = c;
                else if (c == '[')
                    ++brackets;
                else if (c == ']')
                    --brackets;
                else if (c == '>' && brackets <= 0)
                {
                    ++position;
                    return true;
                }
            }
            return fail ("a DOCTYPE is not closed");
        }

        // The caller stands on the "&"; on success the cursor is past the ";". Names are checked
        // for form only: a name that is no predefined entity passes as well.
        bool reference()
        {
            ++position; // the "&"
            if (position < end && data[position] == '#')
            {
                ++position;
                const bool hex = position < end && (data[position] == 'x' || data[position] == 'X');
                if (hex)
                    ++position;
                // Cannot overflow: 12 decimal digits stay below a million million and 8 hex digits
                // fill 32 bits. Hex 41 goes 4, then 4 * 16 + 1 = 65.
                std::uint64_t value = 0;
                int digits = 0;
                for (; position < end && data[position] != ';'; ++position)
                {
                    const int digit = digitValue (data[position], hex);
                    if (digit < 0)
                        return fail ("a character reference holds another character than a digit");
                    // Leading zeros count towards the limit too, because digits are counted and
                    // not the size of the value.
                    if (++digits > (hex ? maxHexReferenceDigits : maxDecimalReferenceDigits))
                        return fail ("a character reference is too long");
                    value = value * (hex ? 16u : 10u) + (std::uint64_t) digit;
                }
                if (position >= end)
                    return fail ("a character reference is not closed by \";\"");
                // The digit count catches a reference with nothing between "#" and ";". Zero is
                // refused as well, since it would end a null-terminated text early.
                if (digits == 0 || value == 0 || value > highestCodePoint ||
                    (value >= firstSurrogate && value <= lastSurrogate))
                    return fail ("a character reference names no character");
                ++position;
                return true;
            }

            std::size_t nameStart = 0, nameLength = 0;
            if (!name (nameStart, nameLength) || position >= end || data[position] != ';')
                return fail ("an \"&\" begins no reference (write &amp;)");
            ++position;
            return true;
        }

        // Expects the cursor on the first byte of the name, as element has skipped the white
        // space, and leaves it just past the closing quote.
        bool attribute()
        {
            std::size_t nameStart = 0, nameLength = 0;
            if (!name (nameStart, nameLength))
                return fail ("a tag holds a character that begins no attribute");
            skipSpace();
            if (position >= end || data[position] != '=')
                return fail ("an attribute without \"=\"");
            ++position;
            skipSpace();
            if (position >= end || (data[position] != '"' && data[position] != '\''))
                return fail ("an attribute value without quotes");
            // The value ends at the same kind of quote that opened it, so an apostrophe may stand
            // inside double quotes.
            const char quote = data[position++];
            while (position < end && data[position] != quote)
            {
                if (data[position] == '<')
                    return fail ("a \"<\" inside an attribute value (write &lt;)");
                // reference moves past its own ";", so the single step below is for ordinary bytes
                // only.
                if (data[position] == '&')
                {
                    if (!reference())
                        return false;
                }
                else
                    ++position;
            }
            if (position >= end)
                return fail ("an attribute value is not closed");
            ++position;
            return true;
        }

        // depth is the number of elements already open around this one. It calls content, which
        // calls it back for each child, so the depth limit below also bounds the stack used here.
        bool element (int depth)
        {
            if (position >= end || data[position] != '<')
                return fail (depth == 0 ? "no root element" : "an element was expected");
            ++position;
            std::size_t nameStart = 0, nameLength = 0;
            if (!name (nameStart, nameLength))
                return fail ("an element without a name");
            // Counted before the comparison, so with a limit of 256 the 256th element passes and
            // the 257th fails. Self-closing elements count as well.
            if (++elements > limits.maxElements)
                return fail ("more than " + juce::String (limits.maxElements) + " elements");

            for (int attributes = 0;; ++attributes)
            {
                skipSpace();
                if (position >= end)
                    return fail ("a tag is not closed");
                if (startsWith ("/>"))
                {
                    position += 2;
                    return true;
                }
                if (data[position] == '>')
                {
                    ++position;
                    // Checked before going down a level. With maxDepth 8, an element at depth 7
                    // may hold content; one at depth 8 passes only if it closes itself, because
                    // that return comes earlier.
                    if (depth + 1 > limits.maxDepth)
                        return fail ("elements nest deeper than " + juce::String (limits.maxDepth));
                    return content (nameStart, nameLength, depth + 1);
                }
                // Stands after the tests for the end of the tag, so an element with exactly 1024
                // attributes passes and the 1025th is refused.
                if (attributes == maxAttributesPerElement)
                    return fail ("more than " + juce::String (maxAttributesPerElement) + " attributes on one element");
                if (!attribute())
                    return false;
            }
        }

        // JUCE's reader skips white space, comments and instructions looking for the next tag and,
        // finding text instead, rolls back to read it as text; its text reader stops at the
        // instruction, so the pair repeats for ever. Only markup may follow an instruction.
        bool markupFollowsInstruction() noexcept
        {
            // A run of instructions shares the markup after it: found once, it covers them all.
            if (position <= markupFoundAt)
                return true;
            // Looks ahead on a copy. The comments and instructions passed here are scanned again
            // by content, which moves the real cursor and reports any that are not closed.
            auto at = position;
            for (;;)
            {
                while (at < end && isSpace (data[at]))
                    ++at;
                const auto rest = end - at;
                const char* terminator = nullptr;
                std::size_t opening = 0;
                if (rest >= 4 && std::memcmp (data + at, "<!--", 4) == 0)
                {
                    terminator = "-->";
                    opening = 4;
                }
                else if (rest >= 2 && std::memcmp (data + at, "<?", 2) == 0)
                {
                    terminator = "?>";
                    opening = 2;
                }
                else
                {
                    // Set before the answer is known, which is harmless: when the answer is false,
                    // content fails and the scan ends, so the stored offset is used only after a
                    // true one. In a run of two instructions before a tag, the second call returns
                    // at once.
                    markupFoundAt = at;
                    // A closing tag begins with "<" too, so an instruction may be the last thing
                    // in an element. The end of the text may not follow.
                    return at < end && data[at] == '<';
                }

                const auto length = std::strlen (terminator);
                auto close = at + opening;
                while (close + length <= end && std::memcmp (data + close, terminator, length) != 0)
                    ++close;
                if (close + length > end)
                    return false;
                at = close + length;
            }
        }

        // Starts just after the opening tag's ">" and returns true just past the matching closing
        // tag. The name arrives as a range of the data, and depth already includes this element.
        bool content (std::size_t nameStart, std::size_t nameLength, int depth)
        {
            for (;;)
            {
                // Checked on every round, since each branch may have moved the cursor to the end.
                // The name is ASCII, so its byte length is also the number of characters the
                // String takes.
                if (position >= end)
                    return fail ("<" + juce::String (juce::CharPointer_UTF8 (data + nameStart), nameLength) +
                                 "> is not closed");
                const char c = data[position];
                if (c == '&')
                {
                    if (!reference())
                        return false;
                    continue;
                }
                if (c != '<')
                {
                    ++position;
                    continue;
                }

                if (startsWith ("</"))
                {
                    position += 2;
                    std::size_t closeStart = 0, closeLength = 0;
                    // The lengths are compared first, so the memory comparison covers two ranges
                    // of equal length. Names must match in case as well.
                    if (!name (closeStart, closeLength) || closeLength != nameLength ||
                        std::memcmp (data + closeStart, data + nameStart, nameLength) != 0)
                        return fail ("a closing tag names another element");
                    skipSpace();
                    if (position >= end || data[position] != '>')
                        return fail ("a closing tag is not closed");
                    ++position;
                    return true;
                }
                // The comment and CDATA forms must be tried before the general "<!" below, which
                // refuses whatever declaration is left. element comes last and takes any other
                // "<".
                if (startsWith ("<!--"))
                {
                    position += 4;
                    if (!skipPast ("-->", "a comment"))
                        return false;
                }
                else if (startsWith ("<![CDATA["))
                {
                    position += 9;
                    if (!skipPast ("]]>", "a CDATA section"))
                        return false;
                }
                else if (startsWith ("<?"))
                {
                    position += 2;
                    if (!skipPast ("?>", "an instruction"))
                        return false;
                    if (!markupFollowsInstruction())
                        return fail ("an instruction inside an element is followed by text");
                }
                else if (startsWith ("<!"))
                    return fail ("a declaration inside an element");
                else if (!element (depth))
                    return false;
            }
        }

        // Borrowed from the caller, like the limits below; both must outlive the scan.
        const char* data;
        std::size_t end;
        std::size_t start = 0;
        std::size_t position = 0;
        const XmlReader::Limits& limits;
        int elements = 0;
        // Offset where the last look past an instruction stopped; it spares a run of instructions
        // from being searched again from each of its members.
        std::size_t markupFoundAt = 0;
        // Start and past-the-end offsets of the removed DOCTYPEs, in text order.
        std::vector<std::pair<std::size_t, std::size_t>> cuts;
        // Empty until something fails, which is how fail knows the first failure.
        juce::String reason;
        std::size_t failedAt = 0;
    };

    // JUCE keeps every copy of a repeated key, its lookups see the first and its removal removes
    // the first, which uncovers the next: only the first stays, so that a key removed is gone.
    void keepFirstOfEachKey (juce::XmlElement& root)
    {
        // A list of elements still to visit replaces recursion, so a deep tree costs heap and not
        // stack. The order of visits does not matter, as each element is treated by itself.
        std::vector<juce::XmlElement*> pending{ &root };
        while (!pending.empty())
        {
            auto* element = pending.back();
            pending.pop_back();

            // Of a=1, b=2, a=3 the pairs a=1 and b=2 are kept, in that order. The strings are
            // copied because the attributes they came from are about to be removed.
            std::unordered_set<juce::String> seen;
            std::vector<std::pair<juce::String, juce::String>> firsts;
            bool repeated = false;
            for (int i = 0; i < element->getNumAttributes(); ++i)
            {
                if (seen.insert (element->getAttributeName (i)).second)
                    firsts.emplace_back (element->getAttributeName (i), element->getAttributeValue (i));
                else
                    repeated = true;
            }
            if (repeated)
            {
                // All attributes go before the kept ones return: setting a key that still exists
                // would change one copy and leave the others. Elements without a repeat are left
                // as they are.
                element->removeAllAttributes();
                for (const auto& [key, value] : firsts)
                    element->setAttribute (key, value);
            }

            for (auto* child : element->getChildIterator())
                pending.push_back (child);
        }
    }
} // namespace

juce::String XmlReader::scan (const juce::String& text, const Limits& limits, juce::String& accepted)
{
    // Points into the text's own storage, so the text has to stay alive and unchanged while the
    // scanner runs.
    const auto* bytes = text.toRawUTF8();
    const auto size = std::strlen (bytes);
    if (!isValidUtf8 (bytes, size))
        return "not UTF-8 text";

    XmlScan scanner (bytes, size, limits);
    if (!scanner.document())
        return scanner.error();
    // Reached only on success; after a refusal the caller's string keeps what it held before.
    accepted = scanner.accepted();
    return {};
}

XmlReader::Result XmlReader::read (const juce::String& text, const Limits& limits)
{
    juce::String accepted;
    // An empty error is the sign of success throughout, so the result holds either a root or a
    // reason.
    if (auto error = scan (text, limits, accepted); error.isNotEmpty())
        return { nullptr, error };

    // Parses the accepted text, not the original, so that JUCE does not meet the byte-order mark
    // or a dropped DOCTYPE.
    juce::XmlDocument document (accepted);
    auto root = document.getDocumentElement();
    if (root == nullptr)
        return { nullptr, "not read: " + document.getLastParseError() };
    keepFirstOfEachKey (*root);
    return { std::move (root), {} };
}

XmlReader::Result XmlReader::read (const void* bytes, std::size_t sizeInBytes, const Limits& limits)
{
    // Comes before the pointer test, so no bytes at all, even with a null pointer, are treated as
    // an empty text.
    if (sizeInBytes == 0)
        return read (juce::String(), limits);
    // The length is held to the range of int before the cast below, which would otherwise change
    // it. The bytes are validated before a String is made from them.
    if (bytes == nullptr || sizeInBytes > (std::size_t) INT_MAX || !isValidUtf8 (bytes, sizeInBytes))
        return { nullptr, "not UTF-8 text" };
    return read (juce::String::fromUTF8 (static_cast<const char*> (bytes), (int) sizeInBytes), limits);
}

} // namespace shaper
