/*
 * Checks how tooltip markup is split into lines, bullets and plain, bold or italic runs. Each
 * parse result is flattened into one string, so that a whole structure can be compared with a
 * short literal.
 */
#include "ui/help/TooltipMarkup.h"

#include <gtest/gtest.h>

namespace
{
using shaper::ui::parseTooltipMarkup;

// Lines as "|"-separated text; a bullet line starts with "•", runs read {p:...}, {b:...}, {i:...}.
juce::String describe (const std::vector<shaper::ui::MarkupLine>& lines)
{
    juce::StringArray described;

    for (const auto& line : lines)
    {
        juce::String text = line.bullet ? juce::String::fromUTF8 ("\xe2\x80\xa2") : juce::String();

        for (const auto& run : line.runs)
        {
            // Holds for each run of each case: bold and italic exclude each other, and the parser
            // leaves no empty runs behind.
            EXPECT_FALSE (run.bold && run.italic);
            EXPECT_TRUE (run.text.isNotEmpty());
            text << "{" << (run.bold ? "b" : (run.italic ? "i" : "p")) << ":" << run.text << "}";
        }

        described.add (text);
    }

    return described.joinIntoString ("|");
}

struct MarkupCase
{
    const char* text;
    const char* lines;
};

TEST (TooltipMarkup, ParsesRunsBulletsAndBreaks)
{
    // Markers that do not pair up within their line stay as text. A pair closes at the first
    // match: in "***a***" the bold run opens after two stars, takes "*a" up to the next two, and
    // leaves one plain star.
    const MarkupCase cases[] = {
        { "**A** *b* c", "{b:A}{p: }{i:b}{p: c}" },
        { "a**b", "{p:a**b}" },
        { "a****b", "{p:a****b}" },
        { "a**", "{p:a**}" },
        { "**", "{p:**}" },
        { "*", "{p:*}" },
        { "**a*b**", "{b:a*b}" },
        { "*a**b*", "{i:a}{i:b}" },
        { "***a***", "{b:*a}{p:*}" },
        { "**x** **y**", "{b:x}{p: }{b:y}" },
        { "- x", "\xe2\x80\xa2{p:x}" },
        { "- **drag:** move", "\xe2\x80\xa2{b:drag:}{p: move}" },
        { "- ", "\xe2\x80\xa2" },
        { "-x", "{p:-x}" },
        { " - x", "{p: - x}" },
        { "  continued", "{p:  continued}" },
        { "a\nb", "{p:a}|{p:b}" },
        { "a\r\nb", "{p:a}|{p:b}" },
        { "a\rb", "{p:a}|{p:b}" },
        { "a\n\nb", "{p:a}||{p:b}" },
        { "a\r\n\r\n", "{p:a}||" },
        { "a\n", "{p:a}|" },
        { "\n", "|" },
        { "**a\nb**", "{p:**a}|{p:b**}" },
        { "**\xc3\xa9**\xe2\x9a\xa0", "{b:\xc3\xa9}{p:\xe2\x9a\xa0}" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (describe (parseTooltipMarkup (juce::String::fromUTF8 (c.text))), juce::String::fromUTF8 (c.lines))
            << c.text;
}

TEST (TooltipMarkup, EmptyTextHasNoLinesAndAFinalBreakAnEmptyOne)
{
    // Checked on the vector itself, because describe gives an empty string both for no lines and
    // for one line without runs or bullet.
    EXPECT_TRUE (parseTooltipMarkup ({}).empty());

    const auto lines = parseTooltipMarkup ("one\ntwo\n");
    // Stops the test if the count is wrong, since the next checks index the third line.
    ASSERT_EQ (lines.size(), 3u);
    EXPECT_TRUE (lines[2].runs.empty());
    EXPECT_FALSE (lines[2].bullet);
}
} // namespace
