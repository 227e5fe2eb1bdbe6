/*
 * Turns the tour text into pages of steps in one pass over its lines. Comments go first, then
 * everything through the first "---", and the lines after it are sorted into headings, target
 * lines and callout text. A step stays in the StepBuilder until the next heading or the end of the
 * text moves it into the last page. Parsing leaves "{cmd}" and "{alt}" in place; fillKeyNames is a
 * separate step.
 */
#include "ui/help/TourText.h"

#include "ui/help/TextLines.h"
#include "ui/help/TooltipTable.h"

#include <QuorvanelData.h>

#include <algorithm>
#include <limits>

namespace shaper::ui
{

namespace
{
    bool startsWith (const std::u32string& line, const std::u32string& prefix)
    {
        // A line shorter than the prefix compares unequal, so no length check is needed.
        return line.compare (0, prefix.size(), prefix) == 0;
    }

    bool isTargetLine (const std::u32string& line)
    {
        const auto text = trimBoth (line);
        return text.size() >= 3 && (text[0] == U'a' || text[0] == U'A') && (text[1] == U't' || text[1] == U'T') &&
               text[2] == U':';
    }

    void addTargets (const std::u32string& line, juce::StringArray& targets)
    {
        const auto afterColon = line.substr (line.find (U':') + 1);
        size_t start = 0;

        // Start may equal the size, as after a trailing comma; substr then gives an empty piece,
        // which is dropped. "at: a, ,b" yields "a" and "b".
        while (start <= afterColon.size())
        {
            auto end = afterColon.find (U',', start);

            if (end == std::u32string::npos)
                end = afterColon.size();

            const auto piece = trimBoth (afterColon.substr (start, end - start));

            if (!piece.empty())
                targets.add (fromCodePoints (piece));

            start = end + 1;
        }
    }

    // A step collects its callout lines as they come; finishing it trims the body.
    struct StepBuilder
    {
        TourStep step;
        std::u32string body;
        bool open = false;

        void finish (std::vector<TourPage>& pages)
        {
            // Does nothing without an open step, so every heading and the end of the text can call
            // it. An open step implies that a page exists for pages.back().
            if (!open)
                return;

            step.body = fromCodePoints (trimBoth (body));
            pages.back().steps.push_back (std::move (step));
            step = {};
            body.clear();
            open = false;
        }
    };
} // namespace

juce::String tourText()
{
    return fromCodePoints (decodeUtf8 (QuorvanelData::TourText_md, (size_t) QuorvanelData::TourText_mdSize));
}

juce::String stripHtmlComments (const juce::String& text)
{
    return removeHtmlComments (text, std::numeric_limits<size_t>::max());
}

std::vector<TourPage> parseTour (const juce::String& text)
{
    const auto lines = splitLines (toCodePoints (stripHtmlComments (text)));
    std::vector<TourPage> pages;

    size_t index = 0;

    // Everything up to and including the first "---" line is the editing guide.
    while (index < lines.size() && trimBoth (lines[index]) != U"---")
        ++index;

    if (index == lines.size())
        return pages;

    StepBuilder current;

    for (++index; index < lines.size(); ++index)
    {
        // Only the end is trimmed, so an indented "## " is not a heading.
        const auto line = trimEnd (lines[index]);

        if (startsWith (line, U"## "))
        {
            current.finish (pages);

            // A step ahead of any page heading gets a page with an empty title.
            if (pages.empty())
                pages.emplace_back();

            current.step.title = fromCodePoints (trimBoth (line.substr (3)));
            current.open = true;
        }
        else if (startsWith (line, U"# "))
        {
            current.finish (pages);
            pages.push_back ({ fromCodePoints (trimBoth (line.substr (2))), {} });
        }
        else if (!current.open)
        {
            continue; // text between a page heading and its first step never shows
        }
        else if (isTargetLine (line))
        {
            addTargets (line, current.step.at);
        }
        else if (!line.empty() || !current.body.empty())
        {
            // Blank lines before the first callout text are dropped, while later ones stay as
            // paragraph breaks.
            current.body += line;
            current.body += U'\n';
        }
    }

    // No heading follows the last step, so it would be lost without this call.
    current.finish (pages);

    pages.erase (std::remove_if (pages.begin(), pages.end(), [] (const TourPage& page) { return page.steps.empty(); }),
                 pages.end());
    return pages;
}

juce::String fillKeyNames (const juce::String& text)
{
    return text.replace ("{cmd}", commandKeyName()).replace ("{alt}", altKeyName());
}

} // namespace shaper::ui
