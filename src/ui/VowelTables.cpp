/*
 * Turns the CSV texts built into the program into the glyph table, the status table and the
 * language list. readRows splits a text into rows of fields, and the parsers build glyphs and
 * statuses from them; words come from a second text and are joined to the glyphs by set and vowel.
 * glyphTable, setStatusTable and languageList each build their result once, on the first call, and
 * hand out the same object from then on. The label and index functions read from those tables.
 */
#include "ui/VowelTables.h"

#include <QuorvanelData.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <set>
#include <utility>

namespace shaper::vowel
{
namespace
{
    // A line feed, a carriage return or the pair of them ends one line. Text that ends in a line
    // break yields a last empty line, which readRows drops.
    juce::StringArray splitLines (const juce::String& text)
    {
        juce::StringArray lines;
        auto p = text.getCharPointer();
        auto start = p;
        for (;;)
        {
            const auto c = *p;
            if (c == 0 || c == '\n' || c == '\r')
            {
                lines.add (juce::String (start, p));
                if (c == 0)
                    break;
                ++p;
                if (c == '\r' && *p == '\n')
                    ++p;
                start = p;
                continue;
            }
            ++p;
        }
        return lines;
    }

    // Commas inside quotes belong to the field, and a doubled quote there stands for one quote
    // character: the line "a, b",c gives two fields, the first with its comma. An unclosed quote
    // runs to the end of the line; a quoted field cannot span lines, as the text is split into
    // lines first.
    juce::StringArray splitFields (const juce::String& line)
    {
        juce::StringArray fields;
        juce::String field;
        bool quoted = false;
        for (auto p = line.getCharPointer(); !p.isEmpty(); ++p)
        {
            const auto c = *p;
            if (quoted)
            {
                if (c == '"')
                {
                    if (*(p + 1) == '"')
                    {
                        field += '"';
                        ++p;
                    }
                    else
                    {
                        quoted = false;
                    }
                }
                else
                {
                    field += juce::String::charToString (c);
                }
            }
            else if (c == '"')
            {
                quoted = true;
            }
            else if (c == ',')
            {
                fields.add (field.trim());
                field.clear();
            }
            else
            {
                field += juce::String::charToString (c);
            }
        }
        fields.add (field.trim());
        return fields;
    }

    bool isComment (const juce::String& line)
    {
        const auto trimmed = line.trim();
        return trimmed.isEmpty() || trimmed.startsWithChar ('#');
    }

    juce::String resourceText (const char* data, int size)
    {
        return juce::String::fromUTF8 (data, size);
    }

    // The columns of a header by name; a missing column or a short row reads as empty.
    struct Columns
    {
        explicit Columns (const juce::StringArray& header)
            : names (header)
        {
        }

        // The lookup is case-sensitive, so a header spelt in another case also reads as empty
        // instead of failing.
        juce::String get (const juce::StringArray& row, const char* name) const
        {
            const auto index = names.indexOf (name);
            return index >= 0 && index < row.size() ? row[index] : juce::String();
        }

        juce::StringArray names;
    };

    float numberOr0 (const juce::String& field)
    {
        float value = 0.0f;
        return readNumber (field, value) ? value : 0.0f;
    }
} // namespace

std::vector<juce::StringArray> readRows (const juce::String& text)
{
    std::vector<juce::StringArray> rows;
    for (const auto& line : splitLines (text))
    {
        auto trimmedLine = line;
        while (trimmedLine.endsWithChar ('\r'))
            trimmedLine = trimmedLine.dropLastCharacters (1);
        if (!isComment (trimmedLine))
            rows.push_back (splitFields (trimmedLine));
    }
    return rows;
}

bool readNumber (const juce::String& field, float& value)
{
    // A field without a digit fails and leaves value as it was. One with a digit but no leading
    // number, such as x1, succeeds with 0, and text after a leading number is ignored, so 0.4 ca
    // reads as 0.4.
    if (!field.containsAnyOf ("0123456789"))
        return false;

    // The framework's own reader skips white space and a sign and reads 0 where no number leads;
    // from_chars does the same here without its exponent overflow on long digit runs.
    const char* begin = field.toRawUTF8();
    const char* end = begin + std::strlen (begin);
    while (begin != end && juce::CharacterFunctions::isWhitespace (*begin))
        ++begin;
    bool negative = false;
    if (begin != end && (*begin == '+' || *begin == '-'))
        negative = *begin++ == '-';

    double number = 0.0;
    const auto [stop, error] = std::from_chars (begin, end, number);
    juce::ignoreUnused (stop);
    if (error == std::errc::invalid_argument || (begin != end && (*begin == '-' || *begin == '+')))
        number = 0.0; // no number leads, or a second sign
    else if (error != std::errc())
        return false;

    const auto result = (float) (negative ? -number : number);
    // A number such as 1e60 fits a double but not a float, and is refused here with value
    // unchanged.
    if (!std::isfinite (result))
        return false;
    value = result;
    return true;
}

StatusMap parseStatusTable (const juce::String& text)
{
    StatusMap table;
    const auto rows = readRows (text);
    // Row 0 is the header; the columns are read by position here, not by name. A set listed twice
    // keeps its later row.
    for (size_t i = 1; i < rows.size(); ++i)
    {
        const auto& row = rows[i];
        if (row.size() < 2 || row[0].isEmpty())
            continue;
        SetStatus status;
        // Any text other than this exact one counts as measured.
        status.measured = row[1] != "listener-verified";
        status.label = row.size() >= 3 ? row[2] : juce::String();
        table[row[0]] = status;
    }
    return table;
}

std::vector<Glyph> parseGlyphTable (const juce::String& glyphText, const juce::String& wordText)
{
    std::vector<Glyph> glyphs;
    const auto rows = readRows (glyphText);
    if (!rows.empty())
    {
        const Columns columns (rows.front());
        for (size_t i = 1; i < rows.size(); ++i)
        {
            const auto& row = rows[i];
            Glyph glyph;
            glyph.set = columns.get (row, "set");
            glyph.vowel = columns.get (row, "vowel");
            // A row without a set, a vowel or a readable pair of coordinates is dropped, since the
            // glyph could be neither looked up nor placed; the F columns fall back to 0 instead.
            if (glyph.set.isEmpty() || glyph.vowel.isEmpty() || !readNumber (columns.get (row, "pad_x"), glyph.padX) ||
                !readNumber (columns.get (row, "pad_y"), glyph.padY))
                continue;

            glyph.round = columns.get (row, "round") == "1";
            glyph.f1 = numberOr0 (columns.get (row, "F1"));
            glyph.f2 = numberOr0 (columns.get (row, "F2"));
            glyph.f3 = numberOr0 (columns.get (row, "F3"));
            glyph.onPad = columns.get (row, "onpad").equalsIgnoreCase ("True");
            // One column drives two flags. A text that begins with PASS and also contains omit
            // sets both, and isSnapTarget then refuses the glyph.
            const auto check = columns.get (row, "tq7_engine5");
            glyph.pass = check.startsWithIgnoreCase ("PASS");
            glyph.omitted = check.containsIgnoreCase ("omit");
            glyphs.push_back (std::move (glyph));
        }
    }

    // The key needs the set as well as the vowel, because the same vowel can occur in several
    // sets. A repeated pair keeps its last word.
    std::map<std::pair<juce::String, juce::String>, std::pair<juce::String, int>> words;
    const auto wordRows = readRows (wordText);
    if (!wordRows.empty())
    {
        const Columns columns (wordRows.front());
        for (size_t i = 1; i < wordRows.size(); ++i)
        {
            const auto& row = wordRows[i];
            const auto word = columns.get (row, "word");
            if (word.isEmpty())
                continue;
            const auto label = columns.get (row, "word_label");
            const int kind = label.startsWithIgnoreCase ("teaching") ? teachingWord
                             : label.equalsIgnoreCase ("descriptor") ? descriptorWord
                                                                     : sourceWord;
            words[{ columns.get (row, "set"), columns.get (row, "vowel") }] = { word, kind };
        }
    }

    for (auto& glyph : glyphs)
    {
        const auto found = words.find ({ glyph.set, glyph.vowel });
        if (found != words.end())
        {
            glyph.word = found->second.first;
            glyph.wordKind = found->second.second;
        }
    }
    return glyphs;
}

const std::vector<Glyph>& glyphTable()
{
    // The table is parsed on the first call and stays unchanged, so the indices that
    // glyphsForLanguage returns stay valid.
    static const std::vector<Glyph> table =
        parseGlyphTable (resourceText (QuorvanelData::VowelGlyphs_csv, QuorvanelData::VowelGlyphs_csvSize),
                         resourceText (QuorvanelData::VowelWords_csv, QuorvanelData::VowelWords_csvSize));
    return table;
}

const StatusMap& setStatusTable()
{
    static const StatusMap table =
        parseStatusTable (resourceText (QuorvanelData::VowelStatus_csv, QuorvanelData::VowelStatus_csvSize));
    return table;
}

// Glyphs that did not pass or lie off the pad stay in the list; only omitted ones go. An unknown
// language gives an empty list, for which nearestGlyph returns the point unchanged and
// describePosition a dash.
std::vector<int> glyphsForLanguage (const juce::String& language)
{
    std::vector<int> indices;
    const auto& glyphs = glyphTable();
    const bool all = language == "All";
    for (size_t i = 0; i < glyphs.size(); ++i)
        if (!glyphs[i].omitted && (all || glyphs[i].set == language))
            indices.push_back ((int) i);
    return indices;
}

juce::StringArray buildLanguageList (const std::vector<Glyph>& glyphs)
{
    std::set<juce::String> sets;
    for (const auto& glyph : glyphs)
        sets.insert (glyph.set);

    juce::StringArray list;
    // erase tells whether the set was present and also removes it, so the second loop adds only
    // the rest, in sorted order. The sets Dutch, Cardinal and American give American, Dutch,
    // Cardinal, All.
    for (const char* common : { "American", "British", "German", "French", "Dutch", "Swedish", "Cardinal" })
        if (sets.erase (common) > 0)
            list.add (common);
    for (const auto& other : sets)
        list.add (other);
    list.add ("All");
    return list;
}

const juce::StringArray& languageList()
{
    static const juce::StringArray list = buildLanguageList (glyphTable());
    return list;
}

juce::String displayName (const juce::String& set)
{
    if (set == "American")
        return "English (US)";
    if (set == "British")
        return "English (UK)";
    return set;
}

// A set missing from the status table is treated as measured, so any other status has to be stated
// there.
bool isMeasured (const juce::String& set)
{
    const auto& table = setStatusTable();
    const auto found = table.find (set);
    return found == table.end() || found->second.measured;
}

// A label in the status table wins over displayName. With no status row, American becomes English
// (US) (measured).
juce::String languageLabel (const juce::String& language)
{
    if (language == "All")
        return "All";
    const auto& table = setStatusTable();
    const auto found = table.find (language);
    auto label =
        found != table.end() && found->second.label.isNotEmpty() ? found->second.label : displayName (language);
    if (isMeasured (language))
        label << " (measured)";
    return label;
}

} // namespace shaper::vowel
