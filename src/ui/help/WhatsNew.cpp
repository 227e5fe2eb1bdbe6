/*
 * Reads the release notes into entries and picks those to show by comparing version numbers. A "##
 * " heading whose version parses opens an entry, and bullets join the newest entry until the next
 * such heading. parseVersion underlies both the reading and the comparing, so headings, the last
 * seen version and the current one follow the same rules.
 */
#include "ui/help/WhatsNew.h"

#include "ui/help/TextLines.h"

#include <QuorvanelData.h>

namespace shaper::ui
{

namespace
{
    // Comments removed from one notes text at most; the rest stay as written.
    constexpr size_t maxCommentsRemoved = 1000;

    // Longest number of a version piece: keeps every piece far inside an int.
    constexpr size_t maxVersionDigits = 6;

    bool startsWith (const std::u32string& line, const std::u32string& prefix)
    {
        return line.compare (0, prefix.size(), prefix) == 0;
    }
} // namespace

juce::String whatsNewText()
{
    return fromCodePoints (decodeUtf8 (QuorvanelData::WhatsNew_md, (size_t) QuorvanelData::WhatsNew_mdSize));
}

bool parseVersion (const juce::String& text, std::array<int, 3>& numbers)
{
    // Digits gather in a local array, so a failure halfway leaves the caller's numbers alone.
    // Blanks around the version are accepted, blanks inside it are not.
    const auto version = trimBoth (toCodePoints (text));
    std::array<int, 3> parsed{};
    size_t piece = 0, digits = 0;

    for (const auto c : version)
    {
        if (c == U'.')
        {
            // An empty piece fails, as in "1..2", and so does a third dot, which would make piece
            // 3 and index past the array.
            if (digits == 0 || ++piece == parsed.size())
                return false;

            digits = 0;
        }
        else if (c >= U'0' && c <= U'9' && ++digits <= maxVersionDigits)
        {
            parsed[piece] = parsed[piece] * 10 + (int) (c - U'0');
        }
        else
        {
            return false; // a letter, a sign, a blank or a seventh digit
        }
    }

    // Catches input that ends early: "1.2" stops at piece 1, and "1.2." has no digits in its last
    // piece.
    if (piece != parsed.size() - 1 || digits == 0)
        return false;

    numbers = parsed;
    return true;
}

int compareVersions (const juce::String& a, const juce::String& b)
{
    std::array<int, 3> left{}, right{};
    const bool leftParses = parseVersion (a, left);
    const bool rightParses = parseVersion (b, right);

    if (!(leftParses && rightParses))
        return (leftParses ? 1 : 0) - (rightParses ? 1 : 0);

    if (left == right)
        return 0;

    // Arrays compare piece by piece as numbers, so 0.10.0 is newer than 0.9.0, unlike in a text
    // comparison.
    return left < right ? -1 : 1;
}

std::vector<WhatsNewEntry> parseWhatsNew (const juce::String& text)
{
    std::vector<WhatsNewEntry> entries;
    bool inEntry = false;

    for (const auto& rawLine : splitLines (toCodePoints (removeHtmlComments (text, maxCommentsRemoved))))
    {
        const auto line = trimEnd (rawLine);

        if (startsWith (line, U"## "))
        {
            const auto version = fromCodePoints (trimBoth (line.substr (3)));
            std::array<int, 3> numbers{};
            // A heading that fails to parse closes the entry before it, so its bullets are not
            // added to the wrong release. While inEntry is true, entries is not empty and
            // entries.back() is valid.
            inEntry = parseVersion (version, numbers);

            if (inEntry)
                entries.push_back ({ version, {} });

            continue;
        }

        if (!inEntry)
            continue;

        size_t start = 0;

        // Bullets may be indented; nested ones land in the same flat list.
        while (start < line.size() && isBlank (line[start]))
            ++start;

        const auto rest = line.substr (start);

        if (startsWith (rest, U"- ") || startsWith (rest, U"* "))
        {
            const auto bullet = trimBoth (rest.substr (2));

            if (!bullet.empty())
                entries.back().bullets.add (fromCodePoints (bullet));
        }
    }

    return entries;
}

std::vector<WhatsNewEntry> filterWhatsNew (const std::vector<WhatsNewEntry>& entries, const juce::String& lastSeen,
                                           const juce::String& current)
{
    std::array<int, 3> lastSeenNumbers{};
    const bool lastSeenParses = parseVersion (lastSeen, lastSeenNumbers);
    std::vector<WhatsNewEntry> kept;

    // With last seen 0.8.0 and current 0.9.0, 0.8.1 and 0.9.0 are kept and 0.8.0 is dropped. If
    // current does not parse, each entry with a valid version sorts above it and is left out.
    for (const auto& entry : entries)
        if (compareVersions (entry.version, current) <= 0 &&
            (!lastSeenParses || compareVersions (entry.version, lastSeen) > 0))
            kept.push_back (entry);

    return kept;
}

} // namespace shaper::ui
