/*
 * Checks a strict UTF-8 test, the mending of malformed text, and both applied to whole ValueTrees.
 * The strict test is stricter than JUCE's own, so the malformed strings are built with rawText.
 * Mending must give text that the strict test then accepts, and a second pass must find nothing to
 * do.
 */
#include "state/ValidText.h"
#include "support/RawText.h"

#include <gtest/gtest.h>

#include <cstring>

namespace shaper
{
namespace
{
    using test::rawText;

    TEST (ValidText, ShortestFormsOnly)
    {
        struct Case
        {
            // Measured with strlen, so a case cannot hold a NUL; that one is checked apart, with
            // an explicit length.
            const char* bytes;
            bool valid;
        };
        const Case cases[] = {
            { "", true },
            { "plain", true },
            { "\xc3\xa9", true },          // e acute
            { "\xe2\x82\xac", true },      // euro sign
            { "\xf0\x9f\x98\x80", true },  // beyond 16 bits
            { "\xf4\x8f\xbf\xbf", true },  // U+10FFFF
            { "\xef\xbf\xbe", true },      // U+FFFE, a non-character but a scalar value
            { "\x80", false },             // a continuation byte first
            { "\xc3", false },             // cut
            { "\xc3(", false },            // a lead byte before a plain one
            { "\xe2\x82", false },         // cut
            { "\xc0\xaf", false },         // overlong "/", which JUCE's check lets in
            { "\xe0\x80\xaf", false },     // overlong
            { "\xf0\x80\x80\xaf", false }, // overlong
            { "\xed\xa0\x80", false },     // a surrogate half, which JUCE's check lets in
            { "\xed\xbf\xbf", false },     // a surrogate half
            { "\xf4\x90\x80\x80", false }, // above U+10FFFF
            { "\xf8\x88\x80\x80\x80", false },
            { "\xff", false },
            { "\xfe", false },
        };
        for (const auto& c : cases)
        {
            EXPECT_EQ (isValidUtf8 (c.bytes, std::strlen (c.bytes)), c.valid)
                << juce::String::toHexString (c.bytes, (int) std::strlen (c.bytes));
            EXPECT_EQ (isValidUtf8 (rawText (c.bytes)), c.valid);
        }
        EXPECT_FALSE (isValidUtf8 ("a\0b", 3)) << "a NUL inside";
    }

    TEST (ValidText, MendingReplacesEachBadByte)
    {
        EXPECT_EQ (mendedUtf8 (rawText ("ok\xc3\xa9")), juce::String::fromUTF8 ("ok\xc3\xa9"));
        // Bytes are replaced one by one, not per sequence: the lone \xc3 becomes one U+FFFD and
        // the "(" after it stays, while the three bytes of the surrogate half become three.
        EXPECT_EQ (mendedUtf8 (rawText ("a\xc3(b\xed\xa0\x80")),
                   juce::String::fromUTF8 ("a\xef\xbf\xbd(b\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"));
        EXPECT_TRUE (isValidUtf8 (mendedUtf8 (rawText ("\xff\xfe\xc0\xaf"))));
    }

    TEST (ValidText, TreesAreCheckedAndMendedWhole)
    {
        juce::ValueTree root ("ROOT");
        root.setProperty ("fine", "text", nullptr);
        juce::ValueTree child ("CHILD");
        // The bad text sits inside an array in a child, so both functions must descend into
        // children and into array values.
        child.setProperty ("list", juce::Array<juce::var>{ 1, rawText ("bad\xc3") }, nullptr);
        root.appendChild (child, nullptr);
        juce::ValueTree named (juce::Identifier (rawText ("T\xff")));
        // Here the type, the property name and the value are all malformed, so mending has to
        // rename as well as replace values.
        named.setProperty (juce::Identifier (rawText ("k\xc0\xaf")), rawText ("v\xed\xa0\x80"), nullptr);
        root.appendChild (named, nullptr);

        EXPECT_FALSE (holdsOnlyValidText (root));
        EXPECT_TRUE (mendInvalidText (root));
        EXPECT_TRUE (holdsOnlyValidText (root));
        EXPECT_FALSE (mendInvalidText (root)) << "nothing left to mend";
        EXPECT_EQ (root["fine"].toString(), "text");
        EXPECT_EQ (root.getChild (0)["list"][1].toString(), juce::String::fromUTF8 ("bad\xef\xbf\xbd"));
        EXPECT_EQ (root.getChild (1).getType().toString(), juce::String::fromUTF8 ("T\xef\xbf\xbd"));
        // The mended name must take the place of the old one; a count of two would mean that both
        // were kept.
        EXPECT_EQ (root.getChild (1).getNumProperties(), 1);

        juce::DynamicObject::Ptr object (new juce::DynamicObject());
        object->setProperty ("k", rawText ("\xc3"));
        EXPECT_FALSE (holdsOnlyValidText (juce::var (object.get())));
    }

} // namespace
} // namespace shaper
