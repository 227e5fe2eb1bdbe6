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
    constexpr int maxVersionDigits = 6;

    bool isDigits (const juce::String& piece)
    {
        return piece.isNotEmpty() && piece.length() <= maxVersionDigits && piece.containsOnly ("0123456789");
    }

    bool startsWith (const std::u32string& line, const std::u32string& prefix)
    {
        return line.compare (0, prefix.size(), prefix) == 0;
    }
} // namespace

juce::String whatsNewText()
{
    return juce::String::fromUTF8 (QuorvanelData::WhatsNew_md, QuorvanelData::WhatsNew_mdSize);
}

bool parseVersion (const juce::String& text, std::array<int, 3>& numbers)
{
    juce::StringArray pieces;
    auto rest = text.trim();

    // Cut at every ".", keeping empty pieces so that "1..2" has three and fails on the middle one.
    for (int dot = rest.indexOfChar ('.'); dot >= 0 && pieces.size() < 3; dot = rest.indexOfChar ('.'))
    {
        pieces.add (rest.substring (0, dot));
        rest = rest.substring (dot + 1);
    }

    pieces.add (rest);

    if (pieces.size() != 3)
        return false;

    for (const auto& piece : pieces)
        if (! isDigits (piece))
            return false;

    for (int i = 0; i < 3; ++i)
        numbers[(size_t) i] = pieces[i].getIntValue();

    return true;
}

int compareVersions (const juce::String& a, const juce::String& b)
{
    std::array<int, 3> left {}, right {};
    const bool leftParses = parseVersion (a, left);
    const bool rightParses = parseVersion (b, right);

    if (! (leftParses && rightParses))
        return (leftParses ? 1 : 0) - (rightParses ? 1 : 0);

    if (left == right)
        return 0;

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
            std::array<int, 3> numbers {};
            inEntry = parseVersion (version, numbers);

            if (inEntry)
                entries.push_back ({ version, {} });

            continue;
        }

        if (! inEntry)
            continue;

        size_t start = 0;

        while (start < line.size() && isBlank (line[start]))
            ++start;

        const auto rest = line.substr (start);

        if (startsWith (rest, U"- ") || startsWith (rest, U"* "))
        {
            const auto bullet = trimBoth (rest.substr (2));

            if (! bullet.empty())
                entries.back().bullets.add (fromCodePoints (bullet));
        }
    }

    return entries;
}

std::vector<WhatsNewEntry> filterWhatsNew (const std::vector<WhatsNewEntry>& entries, const juce::String& lastSeen,
                                           const juce::String& current)
{
    std::array<int, 3> lastSeenNumbers {};
    const bool lastSeenParses = parseVersion (lastSeen, lastSeenNumbers);
    std::vector<WhatsNewEntry> kept;

    for (const auto& entry : entries)
        if (compareVersions (entry.version, current) <= 0
            && (! lastSeenParses || compareVersions (entry.version, lastSeen) > 0))
            kept.push_back (entry);

    return kept;
}

} // namespace shaper::ui
