#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

namespace shaper::ui
{

// The release notes: an embedded Markdown-like text of "## <version>" headings and bullet lines,
// and the version arithmetic that picks the entries a user has not seen. Pure functions; message
// thread in practice.

/** The program's current version. */
constexpr const char* currentVersion = "0.9.0";

/** One release of the notes. */
struct WhatsNewEntry
{
    juce::String version; // as written in the heading, trimmed
    juce::StringArray bullets;
};

/** The embedded notes, empty when the resource is absent. */
juce::String whatsNewText();

/** Reads "a.b.c": three pieces of one to six digits each. False, and the numbers untouched, otherwise. */
bool parseVersion (const juce::String& text, std::array<int, 3>& numbers);

/** -1, 0 or 1; a version that does not parse sorts below one that does, two that do not are equal. */
int compareVersions (const juce::String& a, const juce::String& b);

/** The entries of a notes text in text order; headings whose version does not parse are skipped
    together with their bullets. */
std::vector<WhatsNewEntry> parseWhatsNew (const juce::String& text);

/** The entries up to the current version and, when the last seen version parses, newer than it. */
std::vector<WhatsNewEntry> filterWhatsNew (const std::vector<WhatsNewEntry>& entries, const juce::String& lastSeen,
                                           const juce::String& current);

} // namespace shaper::ui
