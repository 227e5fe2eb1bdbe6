/*
 * Two single-pass checks that read JSON text without parsing it and stop at the first excess. Each
 * keeps its state in locals and tracks double-quoted strings, so brackets and digits inside them
 * do not count.
 */
#include "state/JsonNesting.h"

namespace shaper
{

bool jsonNestsWithin (const juce::String& text, int maxDepth) noexcept
{
    int depth = 0;
    bool inString = false;
    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (inString)
        {
            if (c == '\\')
            {
                // Stepping over the escaped character keeps \" from ending the string. The end
                // test must follow, or the loop's own step would run past the terminator.
                ++p;
                if (p.isEmpty())
                    break;
            }
            else if (c == '"')
                inString = false;
        }
        else if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
        {
            // With maxDepth 2, "[[1]]" passes and "[[[" fails at its third bracket.
            if (++depth > maxDepth)
                return false;
        }
        else if (c == ']' || c == '}')
            --depth;
    }
    return true;
}

bool jsonDigitRunsWithin (const juce::String& text, int maxDigits) noexcept
{
    int run = 0;
    bool inString = false;
    bool inFraction = false; // digits after a decimal point are never accumulated, so any count is safe
    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (inString)
        {
            if (c == '\\')
            {
                ++p;
                if (p.isEmpty())
                    break;
            }
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c >= '0' && c <= '9')
        {
            if (!inFraction && ++run > maxDigits)
                return false;
            continue;
        }
        // Any character that is not a digit ends the run and the fraction, so an exponent is
        // counted afresh: "1.25e400" has runs of 1 and 3, and its 25 is not counted.
        inFraction = c == '.' && run > 0;
        run = 0;
        inString = c == '"';
    }
    return true;
}

} // namespace shaper
