/*
 * Parses the tooltip markup in one pass per line, without nesting: the text is split into lines
 * first, so a marker can't close on a later line.
 */
#include "ui/help/TooltipMarkup.h"

#include "ui/help/TextLines.h"

namespace shaper::ui
{

namespace
{
    // Plain characters collect in pending and are flushed as a run before each span and at the
    // end. "a **b**" gives a plain "a " and a bold "b".
    MarkupLine parseLine (const std::u32string& line)
    {
        MarkupLine parsed;
        size_t i = 0;

        if (line.size() >= 2 && line[0] == U'-' && line[1] == U' ')
        {
            parsed.bullet = true;
            i = 2;
        }

        std::u32string pending;

        const auto addRun = [&parsed] (const std::u32string& text, bool bold, bool italic) {
            parsed.runs.push_back ({ fromCodePoints (text), bold, italic });
        };

        while (i < line.size())
        {
            if (line[i] == U'*')
            {
                // Two stars are tried as bold before one is tried as italic.
                const bool bold = i + 1 < line.size() && line[i + 1] == U'*';
                const std::u32string marker = bold ? U"**" : U"*";
                const auto spanStart = i + marker.size();
                const auto close = line.find (marker, spanStart);

                // An empty span stays text. In "**a*" no "**" closes, so the first star becomes
                // text and the second opens an italic "a".
                if (close != std::u32string::npos && close > spanStart)
                {
                    if (!pending.empty())
                        addRun (pending, false, false);

                    pending.clear();
                    addRun (line.substr (spanStart, close - spanStart), bold, !bold);
                    i = close + marker.size();
                    continue;
                }
            }

            // Any other character, or a star that opens nothing, is text; the next one may open.
            pending.push_back (line[i]);
            ++i;
        }

        if (!pending.empty())
            addRun (pending, false, false);

        return parsed;
    }
} // namespace

std::vector<MarkupLine> parseTooltipMarkup (const juce::String& text)
{
    std::vector<MarkupLine> lines;

    for (const auto& line : splitLines (toCodePoints (text)))
        lines.push_back (parseLine (line));

    return lines;
}

} // namespace shaper::ui
