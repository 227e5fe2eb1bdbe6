#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <utility>

namespace shaper::ui
{

// The texts of every tooltip and help section, one compiled-in table sorted by identifier. Texts are
// written in the help markup with "{cmd}" and "{alt}" for key names, which the lookup fills.
// Constant data and pure functions; message thread in practice.

/** One row of the table: an identifier ending in ".tooltip" or ".help" and its text. */
struct TooltipRow
{
    const char* id;
    const char* text;
};

/** The number of rows: 116 tooltips and 8 help sections. */
constexpr size_t tooltipRowCount = 124;

/** The rows, sorted by identifier in byte order (so "B" before "a", "." before letters). */
extern const std::array<TooltipRow, tooltipRowCount> tooltipTable;

/** The text of the identifier with its key names filled, or the missing marker and the identifier. */
juce::String tooltipText (const char* id);

/** As tooltipText, then each "{key}" replaced by its value, pair by pair in the given order. */
juce::String tooltipTextWith (const char* id, std::initializer_list<std::pair<const char*, juce::String>> values);

/** The eight help sections in display order. */
juce::StringArray helpSectionIds();

/** The visible names of the command and alternate keys. */
const char* commandKeyName();
const char* altKeyName();

/** What a control shows in place of a text it has no row for, before the identifier. */
juce::String missingTextMarker();

} // namespace shaper::ui
