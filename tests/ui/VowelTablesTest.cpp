/*
 * Checks the parsers for the glyph, word and status tables, first on small texts written in the
 * tests and then on the built-in data. Glyph rows are combined with example words by set and
 * vowel, the omitted vowel is left out of the language lists, and the status rows decide whether a
 * language is labelled as measured. The parsers face malformed input here, and a bad row has to
 * disappear without taking its neighbours with it.
 */
#include "ui/VowelTables.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace shaper::vowel
{
namespace
{
    // Rows in the tests below follow this column order, with empty fields for values that do not
    // matter to the case.
    const char* header = "set,vowel,round,F1,F2,F3,pad_x,pad_y,onpad,tq7_engine5,tq7_onesheet,tq7_twosheet,src\n";

    std::vector<Glyph> glyphsOf (const juce::String& rows, const juce::String& words = {})
    {
        return parseGlyphTable (juce::String (header) + rows, words);
    }

    int indexOf (const char* set, const char* vowel)
    {
        const auto& table = glyphTable();
        for (size_t i = 0; i < table.size(); ++i)
            if (table[i].set == set && table[i].vowel == juce::String::fromUTF8 (vowel))
                return (int) i;
        return -1;
    }
} // namespace

TEST (VowelTables, OnPadAndPassFieldsAreReadWithoutRegardToCase)
{
    struct Case
    {
        const char* onpad;
        const char* check;
        bool onPad, pass, omitted;
    };
    const Case cases[] = {
        { "True ", "PASS -1.0%", true, true, false }, { "true", "pass", true, true, false },
        { "yes", "FAIL +3.0%", false, false, false }, { "True", "no-F3", true, false, false },
        { "True", "rhotic-omit", true, false, true },
    };
    for (const auto& c : cases)
    {
        // The onpad value is quoted so that the blank after "True " is part of the field. The
        // check text lands in the first of the three tq7 columns.
        const auto glyphs = glyphsOf (juce::String ("X,i,0,,,,0.5,0.5,\"") + c.onpad + "\"," + c.check + ",,,\n");
        ASSERT_EQ (glyphs.size(), 1u) << c.onpad;
        EXPECT_EQ (glyphs[0].onPad, c.onPad) << c.onpad;
        EXPECT_EQ (glyphs[0].pass, c.pass) << c.check;
        EXPECT_EQ (glyphs[0].omitted, c.omitted) << c.check;
    }
}

TEST (VowelTables, RowsWithoutNumericPadPlacesAreDropped)
{
    const auto glyphs = glyphsOf ("A,i,1,300,2300,,0.5x,0.25,True,PASS,,,\n"
                                  "A,e,0,,,,none,0.25,True,PASS,,,\n"
                                  "A,o,0,,,,0.1,,True,PASS,,,\n"
                                  ",u,0,,,,0.1,0.1,True,PASS,,,\n"
                                  "A,,0,,,,0.1,0.1,True,PASS,,,\n"
                                  "A,a,0,,,,1e999,0.1,True,PASS,,,\n"
                                  "A,y,0,,,,-0.2,x7,True,PASS,,,\n");
    // Five of the seven rows go: pad_x without a number, an empty pad_y, an empty set, an empty
    // vowel, and 1e999, which is too large for a finite number. "0.5x" is kept and read up to the
    // letter.
    ASSERT_EQ (glyphs.size(), 2u);
    EXPECT_EQ (glyphs[0].vowel, "i");
    EXPECT_FLOAT_EQ (glyphs[0].padX, 0.5f);
    EXPECT_FLOAT_EQ (glyphs[0].padY, 0.25f);
    EXPECT_TRUE (glyphs[0].round);
    EXPECT_FLOAT_EQ (glyphs[0].f1, 300.0f);
    // An empty formant field reads as 0 and does not cost the row its place.
    EXPECT_FLOAT_EQ (glyphs[0].f3, 0.0f);
    EXPECT_EQ (glyphs[1].vowel, "y");
    EXPECT_FLOAT_EQ (glyphs[1].padX, -0.2f);
    EXPECT_FLOAT_EQ (glyphs[1].padY, 0.0f); // a digit, but no leading number
}

TEST (VowelTables, QuotesLineEndsCommentsAndColumnOrderAreHonoured)
{
    // The text mixes all three line endings, has a blank line and an indented comment, and puts
    // the columns in another order, so fields must be found by header name.
    const juce::String glyphs =
        "# a comment\r\n\r\n  # another\rvowel,pad_y,set,pad_x\r\ni,0.2,A,0.3\r\n\"e\",0.4,A,0.6\n";
    const juce::String words = "#\nset,vowel,word,gloss_en,word_source,word_label\n"
                               "A,i,\"one, two \"\"three\"\"\",,,Teaching example (not from source)\n"
                               "A,e,first,,,source\nA,e,  later ,,,DESCRIPTOR\nA,x,,,,source\n";
    const auto table = parseGlyphTable (glyphs, words);
    ASSERT_EQ (table.size(), 2u);
    EXPECT_FLOAT_EQ (table[0].padX, 0.3f);
    EXPECT_FLOAT_EQ (table[0].padY, 0.2f);
    EXPECT_FALSE (table[0].onPad); // no onpad column
    EXPECT_EQ (table[0].word, "one, two \"three\"");
    // The label also contains the word "source", yet must be recognised as a teaching example.
    EXPECT_EQ (table[0].wordKind, teachingWord);
    EXPECT_EQ (table[1].vowel, "e");
    // Two word rows name the same vowel. The later one wins, with the blanks around its word
    // trimmed and its label matched without regard to case. The row for x matches no glyph and
    // adds nothing.
    EXPECT_EQ (table[1].word, "later");
    EXPECT_EQ (table[1].wordKind, descriptorWord);
}

TEST (VowelTables, CorruptTextYieldsNoRowsAndNoCrash)
{
    const char* inputs[] = { "", "\"", ",,,,\n\"\"\"\n\r\r\r", "set,vowel\n\"unterminated,0.5,0.5",
                             "garbage,\"\n,\"\"\"\",\n" };
    for (const auto* text : inputs)
    {
        // The same text serves as both glyphs and words, so each parser path meets the stray
        // quotes.
        EXPECT_TRUE (parseGlyphTable (text, text).empty()) << text;
        EXPECT_TRUE (parseStatusTable (text).empty()) << text;
    }
}

TEST (VowelTables, StatusRowsByPositionLaterRowsReplaceEarlier)
{
    const auto table = parseStatusTable ("# c\nset,status,label\nA,listener-verified\nB,measured,Bee\n"
                                         "A,measured,\nonly\n,measured,x\nC,Listener-verified,\n");
    // A, B and C remain; the header, the row with one field and the row without a set are dropped.
    // A's second row replaces its listener-verified status.
    ASSERT_EQ (table.size(), 3u);
    EXPECT_TRUE (table.at ("A").measured);
    EXPECT_EQ (table.at ("B").label, "Bee");
    // The capital L keeps this from matching "listener-verified", so the set counts as measured.
    EXPECT_TRUE (table.at ("C").measured); // the status is compared exactly
}

TEST (VowelTables, BuiltInTablesHoldEveryRowAndOmitTheRhoticVowel)
{
    EXPECT_EQ (glyphTable().size(), 101u);
    EXPECT_EQ (setStatusTable().size(), 12u);
    // One fewer than the table: the rhotic vowel is the only omitted row, and "All" leaves it out
    // too.
    EXPECT_EQ (glyphsForLanguage ("All").size(), 100u);

    const auto rhotic = indexOf ("American", "ɝ");
    // Stops the test here if the vowel is missing, before -1 could be used as an index.
    ASSERT_GE (rhotic, 0);
    EXPECT_TRUE (glyphTable()[(size_t) rhotic].omitted);
    const auto american = glyphsForLanguage ("American");
    EXPECT_EQ (american.size(), 11u);
    EXPECT_EQ (std::find (american.begin(), american.end(), rhotic), american.end());

    // Each built-in glyph must have found its example word, so a spelling that differs between the
    // two tables shows up here.
    for (size_t i = 0; i < glyphTable().size(); ++i)
        EXPECT_NE (glyphTable()[i].wordKind, noWord) << i;
    EXPECT_EQ (glyphTable()[(size_t) indexOf ("Cardinal", "ʌ")].word,
               juce::String::fromUTF8 ("open-mid back unrounded (\xe2\x89\x88 English cup, which is more central)"));
    EXPECT_TRUE (glyphsForLanguage ("Klingon").empty());
}

TEST (VowelTables, LanguagesComeInChooserOrderWithTheirLabels)
{
    const juce::StringArray expected{ "American", "British", "German",   "French",   "Dutch",   "Swedish", "Cardinal",
                                      "Estonian", "Korean",  "Mandarin", "Romanian", "Turkish", "All" };
    EXPECT_EQ (languageList(), expected);
    // Zed comes first in the rows but has no fixed place in the order, so it follows British.
    // "All" closes the list.
    EXPECT_EQ (buildLanguageList (glyphsOf ("Zed,i,0,,,,0.1,0.1,True,PASS,,,\nBritish,i,0,,,,0.1,0.1,True,PASS,,,\n")),
               (juce::StringArray{ "British", "Zed", "All" }));

    struct Case
    {
        const char* language;
        const char* label;
    };
    // A set missing from the status table, such as Elvish, keeps its own name and counts as
    // measured. "All" is not a set and gets no suffix.
    const Case cases[] = { { "American", "English (US)" },
                           { "British", "English (UK) (measured)" },
                           { "German", "German (measured)" },
                           { "Cardinal", "IPA reference (measured)" },
                           { "All", "All" },
                           { "Elvish", "Elvish (measured)" } };
    for (const auto& c : cases)
        EXPECT_EQ (languageLabel (c.language), c.label) << c.language;
    EXPECT_FALSE (isMeasured ("American"));
    EXPECT_TRUE (isMeasured ("Elvish"));
    EXPECT_EQ (juce::String (defaultLanguage()), "American");
}

} // namespace shaper::vowel
