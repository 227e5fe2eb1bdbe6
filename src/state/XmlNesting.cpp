/*
 * Walks XML text once with a single cursor and builds no tree. Both public functions stop at a
 * "<", look at what follows it, and let a skip helper carry the cursor past the whole construct,
 * so that a "<" or ">" inside a comment, a CDATA section or a quoted value is not taken for
 * markup. The skip helpers take the cursor by reference and return false when the text ends first,
 * at which both callers give up. The two startsWith helpers take it by value and so only look
 * ahead.
 */
#include "state/XmlNesting.h"

namespace shaper
{
namespace
{
    using Chars = juce::String::CharPointerType;

    // The end test comes before the read, so a text shorter than the literal gives false instead
    // of running past its terminator.
    bool startsWith (Chars p, const char* literal) noexcept
    {
        for (; *literal != 0; ++literal, ++p)
            if (p.isEmpty() || *p != static_cast<juce::juce_wchar> (*literal))
                return false;
        return true;
    }

    // Both sides are folded to lower case, so a doctype keyword in mixed case is found too.
    bool startsWithIgnoringCase (Chars p, const char* literal) noexcept
    {
        for (; *literal != 0; ++literal, ++p)
            if (p.isEmpty() || juce::CharacterFunctions::toLowerCase (*p) !=
                                   juce::CharacterFunctions::toLowerCase (static_cast<juce::juce_wchar> (*literal)))
                return false;
        return true;
    }

    // Moves p just past the first occurrence of the terminator; false when the text ends first.
    bool skipPast (Chars& p, const char* terminator) noexcept
    {
        for (; !p.isEmpty(); ++p)
            if (startsWith (p, terminator))
            {
                // The match is already proven, so stepping once per terminator character cannot
                // pass the end of the text.
                for (auto* t = terminator; *t != 0; ++t)
                    ++p;
                return true;
            }
        return false;
    }

    // From just after "<!", moves past the declaration's closing ">", skipping quoted text and a
    // bracketed internal subset (which may hold ">" of its own).
    bool skipDeclaration (Chars& p) noexcept
    {
        // A ">" ends the declaration only outside quotes and brackets: after "[" the count is 1
        // and the ">" of an inner entity declaration is passed over; "]" brings it back to 0 and
        // the next ">" ends the scan. A stray "]" makes the count negative, which still lets ">"
        // end it.
        int brackets = 0;
        juce::juce_wchar quote = 0;
        for (; !p.isEmpty(); ++p)
        {
            const auto c = *p;
            if (quote != 0)
            {
                if (c == quote)
                    quote = 0;
            }
            else if (c == '"' || c == '\'')
                quote = c;
            else if (c == '[')
                ++brackets;
            else if (c == ']')
                --brackets;
            else if (c == '>' && brackets <= 0)
            {
                ++p;
                return true;
            }
        }
        return false;
    }

    // From just after "<", moves past the tag's closing ">"; tells whether it closed itself ("/>").
    bool skipTag (Chars& p, bool& selfClosing) noexcept
    {
        juce::juce_wchar quote = 0;
        // Follows quoted characters as well: for a value that ends in a slash, the closing quote
        // is the last character before ">", so the tag does not count as self-closing.
        juce::juce_wchar previous = 0;
        for (; !p.isEmpty(); ++p)
        {
            const auto c = *p;
            if (quote != 0)
            {
                if (c == quote)
                    quote = 0;
            }
            else if (c == '"' || c == '\'')
                quote = c;
            else if (c == '>')
            {
                selfClosing = previous == '/';
                ++p;
                return true;
            }
            previous = c;
        }
        return false;
    }
} // namespace

bool xmlNestsWithin (const juce::String& text, int maxDepth, int maxElements) noexcept
{
    int depth = 0;
    int elements = 0;
    auto p = text.getCharPointer();
    while (!p.isEmpty())
    {
        if (*p != '<')
        {
            ++p;
            continue;
        }
        ++p;
        // The comment and CDATA tests must precede the plain "!" test, which matches both and
        // would end them at their first ">".
        if (startsWith (p, "!--"))
        {
            if (!skipPast (p, "-->"))
                return false;
        }
        else if (startsWith (p, "![CDATA["))
        {
            if (!skipPast (p, "]]>"))
                return false;
        }
        else if (startsWith (p, "!"))
        {
            ++p;
            if (!skipDeclaration (p))
                return false;
        }
        else if (startsWith (p, "?"))
        {
            if (!skipPast (p, "?>"))
                return false;
        }
        else
        {
            // At the end of the text this reads the terminator, and skipTag then returns false.
            const bool closing = *p == '/';
            bool selfClosing = false;
            if (!skipTag (p, selfClosing))
                return false;
            if (closing)
                --depth;
            else
            {
                // Self-closing elements count here but leave the depth alone. With maxDepth 2, an
                // element holding a second one that holds a self-closing third passes: depth
                // reaches 2, elements 3.
                if (++elements > maxElements)
                    return false;
                if (!selfClosing && ++depth > maxDepth)
                    return false;
            }
        }
    }
    return true;
}

std::optional<juce::String> withoutDoctype (const juce::String& text)
{
    juce::String result;
    auto p = text.getCharPointer();
    // Start of the text not yet in the result. Each removed declaration flushes what stands before
    // it and moves this mark past its end.
    auto copiedUpTo = p;
    const auto flush = [&] (Chars end) { result += juce::String (copiedUpTo, end); };

    while (!p.isEmpty())
    {
        if (*p != '<')
        {
            ++p;
            continue;
        }
        const auto tagStart = p;
        ++p;
        // Comments and CDATA sections are passed whole, so a doctype written inside one is kept as
        // plain content.
        if (startsWith (p, "!--"))
        {
            if (!skipPast (p, "-->"))
                return std::nullopt;
        }
        else if (startsWith (p, "![CDATA["))
        {
            if (!skipPast (p, "]]>"))
                return std::nullopt;
        }
        else if (startsWithIgnoringCase (p, "!DOCTYPE"))
        {
            ++p;
            if (!skipDeclaration (p))
                return std::nullopt;
            flush (tagStart);
            copiedUpTo = p;
        }
    }
    flush (p);
    return result;
}

} // namespace shaper
