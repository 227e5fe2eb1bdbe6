#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace shaper::ui
{

// The small markup of tooltips, help sections and tour callouts: "**bold**", "*italic*", "- "
// bullet lines and hard line breaks. Pure functions; message thread in practice.

/** One piece of a line: plain, bold or italic, never both. */
struct MarkupRun
{
    juce::String text;
    bool bold = false;
    bool italic = false;
};

/** One line of parsed text. */
struct MarkupLine
{
    std::vector<MarkupRun> runs;
    bool bullet = false;
};

/** The lines of a filled text. Every break is a line; unbalanced or empty markers stay as text. */
std::vector<MarkupLine> parseTooltipMarkup (const juce::String& text);

} // namespace shaper::ui
