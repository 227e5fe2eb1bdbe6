#include "state/ValidText.h"
#include "ui/help/RichText.h"
#include "ui/help/TextLines.h"
#include "ui/help/TooltipMarkup.h"
#include "ui/help/TooltipTable.h"
#include "ui/help/TourText.h"
#include "ui/help/WhatsNew.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

namespace
{
using namespace shaper::ui;

// Pieces the parsers react to, so random texts reach every branch rather than plain prose.
const char* const tokens[] = {
    "*",
    "**",
    "***",
    "- ",
    "-",
    " ",
    "  ",
    "\t",
    "\n",
    "\r",
    "\r\n",
    ":",
    ".",
    "+",
    ",",
    "#",
    "# ",
    "## ",
    "### ",
    "---",
    "at:",
    "AT:",
    "<!--",
    "-->",
    "Ctrl",
    "Alt",
    "Shift",
    "Esc",
    "Escape",
    "Option",
    "Cmd",
    "click",
    "drag:",
    "x",
    "Z",
    "0",
    "9.",
    "0.9.0",
    "1.2",
    "-1",
    "999999",
    "1234567",
    "99999999999999999999",
    "{cmd}",
    "{alt}",
    "\xe2\x80\xa2",
    "\xc3\xa9",
    "\xe2\x9a\xa0",
};

juce::String randomTokens (std::mt19937& random, int count)
{
    juce::String text;

    for (int i = 0; i < count; ++i)
        text += juce::String::fromUTF8 (tokens[random() % std::size (tokens)]);

    return text;
}

// Corrupt bytes reach the parsers as the system's doors for outside text hand them on: decoded,
// with every byte that begins no well-formed character mended (the framework's own decoding asserts
// on them, and its string functions disagree on where such a character ends).
juce::String decodedAsTheyStand (const std::string& bytes)
{
    return shaper::mendedUtf8 (
        juce::String (juce::CharPointer_UTF8 (bytes.data()), juce::CharPointer_UTF8 (bytes.data() + bytes.size())));
}

juce::String randomBytes (std::mt19937& random, int count)
{
    std::string bytes;

    for (int i = 0; i < count; ++i)
        bytes.push_back ((char) (random() % 255 + 1)); // no NUL: a C string would end there

    return decodedAsTheyStand (bytes);
}

// The shipped text cut short, with some bytes changed and a piece moved elsewhere.
juce::String mutated (std::mt19937& random, const juce::String& shipped)
{
    std::string bytes = shipped.toStdString();
    bytes.resize (random() % (bytes.size() + 1));

    for (int flips = (int) (random() % 8); flips > 0 && !bytes.empty(); --flips)
        bytes[random() % bytes.size()] = (char) (random() % 255 + 1);

    if (bytes.size() > 2)
    {
        const auto from = random() % bytes.size();
        const auto length = random() % (bytes.size() - from);
        bytes.insert (random() % bytes.size(), bytes.substr (from, length));
    }

    return decodedAsTheyStand (bytes);
}

// Cut by decoded characters: the raw text may hold any bytes, which JUCE's own cutting trusts.
juce::String prefixOf (const juce::String& text, size_t characters)
{
    return fromCodePoints (toCodePoints (text).substr (0, characters));
}

void checkMarkup (const juce::String& text)
{
    for (const auto& line : parseTooltipMarkup (text))
    {
        for (const auto& run : line.runs)
        {
            ASSERT_TRUE (run.text.isNotEmpty());
            ASSERT_FALSE (run.bold && run.italic);
        }
    }

    for (const auto& line : splitLines (toCodePoints (text)))
    {
        const auto bits = gestureHighlights (fromCodePoints (line));
        ASSERT_EQ (bits.size(), line.size());
    }
}

void checkTour (const juce::String& text)
{
    for (const auto& page : parseTour (text))
    {
        ASSERT_FALSE (page.steps.empty());

        for (const auto& step : page.steps)
        {
            ASSERT_EQ (step.body, step.body.trim());

            for (const auto& target : step.at)
                ASSERT_TRUE (target.isNotEmpty() && target == target.trim() && !target.containsChar (','));
        }
    }
}

void checkNotes (const juce::String& text)
{
    std::array<int, 3> numbers{};

    for (const auto& entry : parseWhatsNew (text))
    {
        ASSERT_TRUE (parseVersion (entry.version, numbers));
        ASSERT_TRUE (numbers[0] >= 0 && numbers[1] >= 0 && numbers[2] >= 0);

        for (const auto& bullet : entry.bullets)
            ASSERT_TRUE (bullet.isNotEmpty());
    }

    for (const auto& entry : filterWhatsNew (parseWhatsNew (text), prefixOf (text, 8), currentVersion))
        ASSERT_LE (compareVersions (entry.version, currentVersion), 0);

    const int order = compareVersions (text, "0.9.0");
    ASSERT_TRUE (order >= -1 && order <= 1);
    ASSERT_EQ (compareVersions (text, text), 0);
}

TEST (HelpParserFuzz, RandomAndCorruptTextsNeverBreakTheParsers)
{
    std::mt19937 random (4711);
    const auto tour = tourText(), notes = whatsNewText(), help = tooltipText ("drag.help");

    for (int round = 0; round < 2000; ++round)
    {
        juce::String text;

        switch (round % 5)
        {
        case 0:
            text = randomTokens (random, 1 + (int) (random() % 60));
            break;
        case 1:
            text = "---\n" + randomTokens (random, 1 + (int) (random() % 200));
            break;
        case 2:
            text = randomBytes (random, (int) (random() % 300));
            break;
        case 3:
            text = mutated (random, tour);
            break;
        default:
            text = mutated (random, random() % 2 == 0 ? notes : help);
            break;
        }

        SCOPED_TRACE (round);
        ASSERT_NO_FATAL_FAILURE (checkMarkup (text));
        ASSERT_NO_FATAL_FAILURE (checkTour (text));
        ASSERT_NO_FATAL_FAILURE (checkNotes (text));

        // Laying out is the costly step; a share of the rounds is enough to reach its branches.
        if (round % 10 == 0)
        {
            const auto layout = layoutTooltipText (prefixOf (text, 400), juce::Colours::white, juce::Colours::orange,
                                                   defaultMetricsKind);
            // A word longer than the wrap width overhangs it; the size is still a real one.
            ASSERT_TRUE (std::isfinite (layout.getWidth()) && std::isfinite (layout.getHeight()));
            ASSERT_GE (layout.getHeight(), 0.0f);
        }
    }
}

TEST (HelpParserFuzz, LongRunsOfMarkersStayLinear)
{
    // A scan that failed to move on would spin here; these finish at once when every step consumes.
    const auto stars = juce::String::repeatedString ("*", 20000);
    const auto keys = juce::String::repeatedString ("Ctrl+", 5000);
    const auto comments = juce::String::repeatedString ("<!--", 5000);

    EXPECT_EQ (parseTooltipMarkup (stars).size(), 1u);
    EXPECT_EQ (gestureHighlights (keys).size(), (size_t) keys.length());
    EXPECT_TRUE (stripHtmlComments (comments).isEmpty());
    EXPECT_TRUE (parseTour ("---\n" + comments).empty());
    EXPECT_TRUE (parseWhatsNew (comments + "\n## 1.2.3\n- a").empty());
}

TEST (HelpText, MalformedBytesDecodeAsReplacementCharacters)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        std::u32string decoded;
    };
    const Case cases[] = {
        { "ascii", "ab", U"ab" },
        { "two bytes", "\xc3\xa9", U"\u00e9" },
        { "four bytes", "\xf0\x9f\x98\x80", U"\U0001f600" },
        { "lone continuation",
          "\x80"
          "a",
          U"\ufffda" },
        { "cut at the end", "a\xe2\x9a", U"a\ufffd\ufffd" },
        { "cut by ascii",
          "\xe2"
          "a",
          U"\ufffda" },
        { "overlong", "\xc0\xaf", U"\ufffd\ufffd" },
        { "surrogate", "\xed\xa0\x80", U"\ufffd\ufffd\ufffd" },
        { "past the last code point", "\xf4\x90\x80\x80", U"\ufffd\ufffd\ufffd\ufffd" },
        { "no lead", "\xff", U"\ufffd" },
    };

    for (const auto& c : cases)
        EXPECT_TRUE (decodeUtf8 (c.bytes.data(), c.bytes.size()) == c.decoded) << c.what;
}
} // namespace
