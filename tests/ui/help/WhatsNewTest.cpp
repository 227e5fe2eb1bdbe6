/*
 * Checks the release notes from raw text to the entries picked for display. parseWhatsNew turns
 * text into versioned entries with bullets, parseVersion and compareVersions settle which versions
 * are valid and how they order, and filterWhatsNew picks the entries between the last seen version
 * and the current one. Tables of cases feed most checks, and a failing case prints its input or
 * its label. The tests share no mutable state, so they can run in any order.
 */
#include "ui/help/WhatsNew.h"

#include <gtest/gtest.h>

namespace
{
using namespace shaper::ui;

TEST (WhatsNew, ShippedNotesAreOneEntryWithCrLfLines)
{
    const auto text = whatsNewText();
    // The exact byte count pins the shipped text, so an edit to the notes that changes its length
    // needs a new number here. A CRLF line end counts as two bytes.
    EXPECT_EQ (text.getNumBytesAsUTF8(), 486u);
    EXPECT_TRUE (text.contains ("\r\n## 0.9.0\r\n- First Early Access release.\r\n"));
    // Once the CRLF pairs are taken out, a newline still present is one that had no carriage
    // return before it.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));

    const auto entries = parseWhatsNew (text);
    ASSERT_EQ (entries.size(), 1u);
    EXPECT_EQ (entries[0].version, "0.9.0");
    EXPECT_EQ (entries[0].bullets, juce::StringArray ("First Early Access release."));
    EXPECT_STREQ (currentVersion, "0.9.0");
}

TEST (WhatsNew, VersionsParseAsThreeShortNumbers)
{
    struct Case
    {
        const char* text;
        bool parses;
        std::array<int, 3> numbers;
    };
    // Blanks around the whole version are accepted, but not inside it as in "1. 2.3". A part of
    // six digits passes and one of seven fails; the twenty-digit part, far beyond an int, must
    // fail too. Leading zeros are harmless: 007.08.9 gives 7, 8 and 9.
    const Case cases[] = {
        { "0.9.0", true, { 0, 9, 0 } },
        { " 0.9.0 ", true, { 0, 9, 0 } },
        { "999999.0.12", true, { 999999, 0, 12 } },
        { "007.08.9", true, { 7, 8, 9 } },
        { "0.9", false, {} },
        { "1.2.3.4", false, {} },
        { "1.a.3", false, {} },
        { "1.-2.3", false, {} },
        { "1.+2.3", false, {} },
        { "1234567.0.0", false, {} },
        { "1..3", false, {} },
        { "1.2.", false, {} },
        { ".1.2", false, {} },
        { "1. 2.3", false, {} },
        { "99999999999999999999.0.0", false, {} },
        { "", false, {} },
        { "v1.2.3", false, {} },
    };

    for (const auto& c : cases)
    {
        // No valid part is negative, so a number that a successful parse left unwritten shows up
        // as -1. After a failed parse the array is not checked.
        std::array<int, 3> numbers{ -1, -1, -1 };
        EXPECT_EQ (parseVersion (c.text, numbers), c.parses) << c.text;

        if (c.parses)
        {
            EXPECT_EQ (numbers, c.numbers) << c.text;
        }
    }
}

TEST (WhatsNew, VersionsCompareWithUnparseableOnesLowest)
{
    struct Case
    {
        const char* a;
        const char* b;
        int order;
    };
    // Parts compare as numbers, so 0.9.0 is below 0.10.0 although its text sorts after it. An
    // unparseable version is below even 0.0.0, and two unparseable ones are equal: "x" against
    // "0.9" gives 0.
    const Case cases[] = {
        { "0.9.0", "0.9.0", 0 }, { "0.9.0", "0.10.0", -1 }, { "1.0.0", "0.99.99", 1 }, { "0.8.2", "0.9.0", -1 },
        { "0.9.1", "0.9.0", 1 }, { "x", "0.0.0", -1 },      { "0.0.0", "x", 1 },       { "x", "0.9", 0 },
        { "", "", 0 },           { " 0.9.0", "0.9.0 ", 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (compareVersions (c.a, c.b), c.order) << c.a << " vs " << c.b;
}

juce::StringArray versionsOf (const std::vector<WhatsNewEntry>& entries)
{
    juce::StringArray versions;

    for (const auto& entry : entries)
        versions.add (entry.version);

    return versions;
}

// Holds one version above currentVersion (1.0.0), one equal to it and two below, plus a bullet
// before the first heading and a two-part heading, both of which the parser must drop.
const juce::String notes = "intro\n- ignored before any heading\n## 1.0.0\n- future\n## 0.9.0\n- now\n"
                           "## 0.9\n- skipped\n## 0.8.2\n- older\n## 0.8.0\n- oldest\n";

TEST (WhatsNew, FilterKeepsWhatIsNewerThanLastSeenUpToNow)
{
    const auto entries = parseWhatsNew (notes);
    ASSERT_EQ (versionsOf (entries), juce::StringArray ("1.0.0", "0.9.0", "0.8.2", "0.8.0"));

    struct Case
    {
        const char* lastSeen;
        juce::StringArray kept;
    };
    // An entry is kept when lastSeen < version <= current. With 0.8.2 last seen only 0.9.0
    // remains, and 1.0.0 is cut as lying in the future. An empty or garbage lastSeen ranks lowest
    // and so lets the older entries through.
    const Case cases[] = {
        { "0.8.2", { "0.9.0" } },
        { "0.9.0", {} },
        { "", { "0.9.0", "0.8.2", "0.8.0" } },
        { "garbage", { "0.9.0", "0.8.2", "0.8.0" } },
        { "0.1.0", { "0.9.0", "0.8.2", "0.8.0" } },
        { "2.0.0", {} },
    };

    for (const auto& c : cases)
        EXPECT_EQ (versionsOf (filterWhatsNew (entries, c.lastSeen, currentVersion)), c.kept) << c.lastSeen;
}

TEST (WhatsNew, ParsesBulletsAndSkipsBadHeadings)
{
    struct Case
    {
        const char* what;
        const char* text;
        const char* entries; // "version: bullet, bullet; version: ..."
    };
    // A bullet needs a blank after its marker, so "-x" is ignored, and a heading needs one after
    // "##". Comments go before lines are read: one that spans two lines swallows the "- b" inside
    // it, and one left open hides the rest of the text.
    const Case cases[] = {
        { "two-part heading skips its bullets", "## 0.9\n- a\n## 0.9.0\n- b", "0.9.0: b" },
        { "star bullets", "## 1.2.3\n* a\n  - b\n\t* c", "1.2.3: a, b, c" },
        { "empty bullets", "## 1.2.3\n- \n-    \n*\t\n- x", "1.2.3: x" },
        { "other lines ignored", "## 1.2.3\ntext\n-x\n+ y\n- z  ", "1.2.3: z" },
        { "heading trimmed", "##    1.2.3   \n- a", "1.2.3: a" },
        { "no heading", "- a\n# 1.2.3\n##1.2.3\n- b", "" },
        { "comment", "## 1.2.3\n- a<!-- hidden\n- b -->\n- c", "1.2.3: a, c" },
        { "open comment", "## 1.2.3\n- a\n<!--\n## 2.0.0\n- b", "1.2.3: a" },
        { "CR ends", "## 1.2.3\r- a\r\n- b", "1.2.3: a, b" },
        { "empty", "", "" },
    };

    for (const auto& c : cases)
    {
        juce::StringArray described;

        for (const auto& entry : parseWhatsNew (c.text))
            described.add (entry.version + ": " + entry.bullets.joinIntoString (", "));

        EXPECT_EQ (described.joinIntoString ("; "), juce::String (c.entries)) << c.what;
    }
}

TEST (WhatsNew, StopsRemovingCommentsAfterAThousand)
{
    juce::String text = "## 1.2.3\n";

    for (int i = 0; i < 1000; ++i)
        text << "- <!--c-->k" << i << "\n";

    // This is comment number 1001, one past the limit, so its marks must survive as the bullet's
    // text while bullet 999 still loses its own.
    text << "- <!--kept-->\n";

    const auto entries = parseWhatsNew (text);
    ASSERT_EQ (entries.size(), 1u);
    ASSERT_EQ (entries[0].bullets.size(), 1001);
    EXPECT_EQ (entries[0].bullets[999], "k999");
    EXPECT_EQ (entries[0].bullets[1000], "<!--kept-->");
}
} // namespace
