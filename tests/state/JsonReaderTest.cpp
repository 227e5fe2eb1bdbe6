#include "state/JsonReader.h"
#include "state/ValidText.h"

#include "support/Mutations.h"

#include <gtest/gtest.h>

namespace shaper
{
namespace
{
    bool passes (const juce::String& text, int maxDepth, int maxDigits = 9)
    {
        return JsonReader::read (text, JsonReader::Limits{ maxDepth, maxDigits }).value.has_value();
    }

    TEST (JsonReader, BracketsInsideStringsDoNotCount)
    {
        EXPECT_TRUE (passes ("{\"a\": [[1]]}", 3));
        EXPECT_FALSE (passes ("{\"a\": [[1]]}", 2));
        EXPECT_TRUE (passes ("{\"a\": \"[[[[\\\"[[\"}", 1));
        EXPECT_TRUE (passes ("{\"a\": '[[[[\\'[[\"'}", 1));
        EXPECT_TRUE (passes ("[][][][]", 1));
    }

    // JUCE's parser takes '...' as a string too: a double quote inside one once hid what followed
    // from the nesting and digit checks, and a "-" at the end made it read past the text.
    TEST (JsonReader, LexesLikeJucesParser)
    {
        const auto hidden = "{\"a\": '\"', \"b\": " + juce::String::repeatedString ("[", 40000) + "1";
        const auto result = JsonReader::read (hidden, JsonReader::Limits{ 32, 9 });
        EXPECT_FALSE (result.value.has_value());
        EXPECT_EQ (result.error, "nested deeper than 32");

        EXPECT_EQ (JsonReader::read ("{\"a\": '\"', \"b\": 12345678901234567890123}", {}).error,
                   "a number longer than 9 digits");
        for (const auto* cut : { "[-", "{\"a\": -", "[- \t", "[-x]" })
            EXPECT_EQ (JsonReader::read (cut, {}).error, "a \"-\" without a digit after it") << cut;
        EXPECT_TRUE (passes ("[- 5, -1.5e-3, 2.25]", 4));
    }

    TEST (JsonReader, SurrogateEscapesPairIntoOneCharacter)
    {
        const auto pair = JsonReader::read ("{\"name\": \"smile \\ud83d\\ude00!\", \"k\\uD83D\\uDE00\": 1}", {});
        ASSERT_TRUE (pair.value.has_value()) << pair.error;
        EXPECT_EQ ((*pair.value)["name"].toString(), juce::String::fromUTF8 ("smile \xf0\x9f\x98\x80!"));
        EXPECT_TRUE (holdsOnlyValidText (*pair.value));

        for (const auto* half : { "[\"\\ud83d\"]", "[\"\\ude00\"]", "[\"\\ud83d\\u0041\"]", "['\\ud83d x']" })
            EXPECT_EQ (JsonReader::read (half, {}).error, "a \\u escape names half a character") << half;
        EXPECT_TRUE (passes ("[\"\\u00e9\\u4e2d\"]", 2));
    }

    TEST (JsonReader, RefusesTextThatIsNotUtf8AndSkipsAByteOrderMark)
    {
        for (const auto* bytes : { "{\"a\": \"\xff\"}", "{\"a\": \"\xc0\xaf\"}", "{\"a\": \"\xed\xa0\x80\"}" })
            EXPECT_EQ (JsonReader::read (bytes, std::strlen (bytes), {}).error, "not UTF-8 text") << bytes;
        const char* marked = "\xef\xbb\xbf{\"a\": 1}";
        EXPECT_TRUE (JsonReader::read (marked, std::strlen (marked), {}).value.has_value());
        EXPECT_TRUE (JsonReader::read ("{\"a\": ", {}).error.startsWith ("not read: "));
    }

    // JUCE turns every key into an identifier, which may not be empty: such a key is refused
    // before the parse, and a value that merely is empty still passes.
    TEST (JsonReader, RefusesAnEmptyKey)
    {
        for (const auto* keyed :
             { "{\"\": 1}", "{\"a\": {'' : 2}}", "{\"\" \t: 1}", "{\"\\u0000x\": 1}", "{\"\"}", "{\"a\": 1, \"\" 2}" })
            EXPECT_EQ (JsonReader::read (keyed, {}).error, "an object has an empty key") << keyed;
        EXPECT_TRUE (passes ("{\"a\": \"\", \"b\": [\"\", ''], \"\\u0041\": 3}", 3));
    }

    // Deterministic mutations of a pack-like object with the fragments the parser trips on: each
    // read ends, and what passes holds only valid UTF-8.
    TEST (JsonReaderFuzz, MutatedTextsEndAndWhatPassesIsValidText)
    {
        const std::string seed = "{\"name\": \"Pack \\u00e9\", \"author\": 'A \\'B\\'', \"url\": \"https://x.y/z\", "
                                 "\"n\": [1, -2.5e-3, {\"deep\": [true, false, null]}], \"d\": \"\\ud83d\\ude00\"}";
        const char* fragments[] = { "'", "\"",  "\\",         "\\u", "\\ud83d", "\\ude00", "[", "{",    "]",
                                    "}", "-",   "9999999999", ".5",  "e99",     ",",       ":", "\xc3", "\xed\xa0\x80",
                                    " ", "null" };
        juce::Random random (0x94b);
        int accepted = 0;
        for (int round = 0; round < 20000; ++round)
        {
            const auto bytes = test::withFragments (seed, fragments, random, 4);
            const auto result = JsonReader::read (bytes.data(), bytes.size(), JsonReader::Limits{ 4, 9 });
            if (!result.value)
            {
                EXPECT_TRUE (result.error.isNotEmpty());
                continue;
            }
            ++accepted;
            EXPECT_TRUE (holdsOnlyValidText (*result.value)) << bytes;
        }
        EXPECT_GT (accepted, 1000);
    }

} // namespace
} // namespace shaper
