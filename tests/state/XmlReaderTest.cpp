/*
 * Tests an XML reader that scans the text before JUCE's parser gets it. The scan returns an error,
 * empty when the text passes, and hands back the text to be parsed; read gives either a root
 * element or an error. Most tests call only the scan, through refusal and passes, while the others
 * go through read and inspect the resulting elements. Fixed cases cover limits, refusals and
 * duplicate keys, and a fuzz loop at the end checks the same promises on mutated documents.
 */
#include "state/XmlReader.h"
#include "support/RawText.h"

#include "support/Mutations.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <unordered_set>

namespace shaper
{
namespace
{
    // With dropDoctype left at false a DOCTYPE is refused outright; with true it is cut from the
    // text and reading goes on.
    XmlReader::Limits limits (int maxDepth, int maxElements = 100, bool dropDoctype = false)
    {
        return XmlReader::Limits{ maxDepth, maxElements, dropDoctype };
    }

    // Runs the scan alone and drops the accepted text, so JUCE's parser is never entered. An empty
    // result means that the text passed.
    juce::String refusal (const juce::String& text, const XmlReader::Limits& readLimits = limits (8))
    {
        juce::String accepted;
        return XmlReader::scan (text, readLimits, accepted);
    }

    bool passes (const juce::String& text, const XmlReader::Limits& readLimits)
    {
        return refusal (text, readLimits).isEmpty();
    }

    TEST (XmlReader, CountsOnlyElementsThatOpen)
    {
        const std::pair<const char*, int> depths[] = {
            { "<a/>", 0 },
            { "<a></a>", 1 },
            { "<a><b/><c></c></a>", 2 },
            { "<a x=\"/>\"><b></b></a>", 2 },
            { "<a x='>'><!-- <b><c><d> --><![CDATA[<e><f>]]><?pi <g>?></a>", 1 },
        };
        // Passing at the exact depth and failing one below pins the count from both sides. A text
        // of depth 0 has no lower limit to try.
        for (const auto& [text, depth] : depths)
        {
            EXPECT_TRUE (passes (text, limits (depth))) << text << ": " << refusal (text, limits (depth));
            if (depth > 0)
            {
                EXPECT_FALSE (passes (text, limits (depth - 1))) << text;
            }
        }
        // The "<x>" in the entity's value is no element. Only a and b open, since c closes itself,
        // so the depth is 2: a limit of 2 passes and 1 is refused.
        EXPECT_TRUE (passes ("<!DOCTYPE a [<!ENTITY e \"<x>\">]><a><b><c/></b></a>", limits (2, 100, true)));
        EXPECT_FALSE (passes ("<!DOCTYPE a [<!ENTITY e \"<x>\">]><a><b><c/></b></a>", limits (1, 100, true)));
        // One a and three b make four elements against a limit of 3, although the depth is only 1.
        EXPECT_FALSE (passes ("<a><b/><b/><b/></a>", limits (8, 3)));
        for (const auto* unended : { "<a><!-- x", "<a><![CDATA[ x", "<a x=\"", "<!DOCTYPE a [", "<?pi" })
            EXPECT_FALSE (passes (unended, limits (8, 100, true))) << unended;
    }

    TEST (XmlReader, DoctypeIsCutWithItsSubsetWhenAsked)
    {
        // The quoted ">" in the entity's value must not end the DOCTYPE early, or the rest of the
        // subset would be left in front of the root.
        const auto svg =
            XmlReader::read ("<?xml version=\"1.0\"?><!DOCTYPE svg SYSTEM \"/x\" [<!ENTITY a \">\">]><svg>&a;</svg>",
                             limits (8, 100, true));
        ASSERT_NE (svg.root, nullptr) << svg.error;
        EXPECT_EQ (svg.root->getTagName(), "svg");
        EXPECT_EQ (svg.root->getAllSubText(), "a"); // the entity reads as its name

        // The handed back text shows what was cut: a DOCTYPE inside a comment stays, and the
        // keyword is recognised in lower case too.
        juce::String accepted;
        EXPECT_EQ (XmlReader::scan ("<!-- <!DOCTYPE kept> --><a/>", limits (8, 100, true), accepted), "");
        EXPECT_EQ (accepted, "<!-- <!DOCTYPE kept> --><a/>");
        EXPECT_EQ (XmlReader::scan ("<!doctype a><a/>", limits (8, 100, true), accepted), "");
        EXPECT_EQ (accepted, "<a/>");
        EXPECT_FALSE (passes ("<!DOCTYPE a [ <a/>", limits (8, 100, true)));
        EXPECT_FALSE (passes ("<!DOCTYPE a><a/>", limits (8)));
    }

    // Each text once made JUCE 7's parser loop for ever, read outside the text, take a value
    // for another or hand on text that is no UTF-8; the reader refuses each before JUCE sees it.
    TEST (XmlReader, RefusesWhatJucesParserCannotReadSafely)
    {
        struct Case
        {
            const char* text;
            // Matched as a part of the error, because errors can begin with a line number.
            const char* reason;
        };
        // Several rows sit right at a border. Comments and blanks between an instruction and the
        // text do not hide the text, and a no-break space (\xc2\xa0) counts as text, not as a
        // blank. &#x110000; is one above the last code point, 0x10FFFF, and so names no character,
        // whereas nine hex digits are refused for their length.
        const Case cases[] = {
            { "<a><?x?>b</a>", "an instruction inside an element is followed by text" },
            { "<a>b<!--c--><?x?> <!--d-->&amp;</a>", "an instruction inside an element is followed by text" },
            { "<a><?x?><?y?>z</a>", "an instruction inside an element is followed by text" },
            { "<a><?x?>\xc2\xa0<b/></a>", "an instruction inside an element is followed by text" },
            { "<a>&#x", "a character reference is not closed" },
            { "<a b=\"&#", "a character reference is not closed" },
            { "<a>&#xD800;</a>", "a character reference names no character" },
            { "<a>&#x110000;</a>", "a character reference names no character" },
            { "<a>&#0;</a>", "a character reference names no character" },
            { "<a>&#x;</a>", "a character reference names no character" },
            { "<a>&#x123456789;</a>", "a character reference is too long" },
            { "<a>&#1234567890123;</a>", "a character reference is too long" },
            { "<a>&#12a;</a>", "a character reference holds another character than a digit" },
            { "<a>fish & chips</a>", "an \"&\" begins no reference" },
            { "<a b=\"&\"/>", "an \"&\" begins no reference" },
            { "<a b=c/>", "an attribute value without quotes" },
            { "<a b/>", "an attribute without \"=\"" },
            { "<a b=\"<\"/>", "a \"<\" inside an attribute value" },
            { "<a></b>", "a closing tag names another element" },
            { "<a><b></a></b>", "a closing tag names another element" },
            { "<a><!x></a>", "a declaration inside an element" },
            { "<a><!DOCTYPE b></a>", "a declaration inside an element" },
            { "<!DOCTYPE a><a/>", "a DOCTYPE is not read here" },
            { "<a/><b/>", "more after the root element" },
            { "<a/>text", "more after the root element" },
            { "text<a/>", "no root element" },
            { "", "no root element" },
            { "<1a/>", "an element without a name" },
            { "< a/>", "an element without a name" },
            { "<a \"b\"/>", "a tag holds a character that begins no attribute" },
            { "<a>", "<a> is not closed" },
            { "<a b=\"c\"", "a tag is not closed" },
            { "<a b=\"\xff\"/>", "not UTF-8 text" },
            { "<a b=\"\xc0\xaf\"/>", "not UTF-8 text" },     // an overlong "/", which JUCE's own check lets in
            { "<a b=\"\xed\xa0\x80\"/>", "not UTF-8 text" }, // an encoded surrogate half
        };
        // Only the scan runs here, so that a scan that let one through fails this test rather
        // than hanging it in JUCE's parser.
        for (const auto& c : cases)
        {
            const auto error = refusal (test::rawText (c.text));
            EXPECT_TRUE (error.contains (c.reason)) << c.text << " gave: " << error;
        }
        // The same refusal must come through read. This message stands without a line number, so
        // it is compared whole.
        EXPECT_EQ (XmlReader::read ("<a b=\"\xff\"/>", 9, limits (8)).error, "not UTF-8 text");
    }

    TEST (XmlReader, ReadsWhatTheSystemAndTheToolsWrite)
    {
        juce::XmlElement written ("ZEMRA-SETTINGS");
        // Quotes, markup characters, a four-byte character, tab, newline and a control character
        // must all survive being written by JUCE and read back.
        written.setAttribute ("presetAuthor", juce::String::fromUTF8 ("Zo\xc3\xab \"Q\" <&> \xf0\x9f\x98\x80\t\n\x01"));
        written.setAttribute ("uiScalePct", 125);

        // These lie close to refused forms but must pass: a byte order mark, comments and line
        // ends around the root, an instruction followed directly by an element, and a reference to
        // an undeclared name.
        const char* texts[] = {
            "\xef\xbb\xbf<a k=\"1\"/>",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- made by hand -->\r\n<a k='1'/>\r\n<!-- end -->",
            "<a><?keep going?><b k=\"1\"/>text<![CDATA[<raw>]]>&lt;&#x41;&#66;&name;</a>",
            "<svg xmlns:xlink=\"http://www.w3.org/1999/xlink\"><g><rect x=\"0\" y=\"0\"/></g></svg>",
        };
        for (const auto* text : texts)
        {
            const auto result = XmlReader::read (juce::String::fromUTF8 (text), limits (8));
            EXPECT_NE (result.root, nullptr) << text << ": " << result.error;
        }

        const auto read = XmlReader::read (written.toString(), limits (8));
        ASSERT_NE (read.root, nullptr) << read.error;
        // With false, the order of the attributes has to match as well.
        EXPECT_TRUE (read.root->isEquivalentTo (&written, false));
    }

    TEST (XmlReader, AKeyWrittenTwiceKeepsItsFirstValue)
    {
        // The first k is empty on purpose: it must still win over "v", so an empty value is not
        // taken for a missing one.
        const auto read = XmlReader::read ("<S k=\"\" k=\"v\" j=\"1\"><c a=\"1\" a=\"2\" a=\"3\"/></S>", limits (8));
        ASSERT_NE (read.root, nullptr) << read.error;
        EXPECT_EQ (read.root->getNumAttributes(), 2);
        EXPECT_EQ (read.root->getAttributeName (0), "k");
        EXPECT_EQ (read.root->getStringAttribute ("k", "absent"), "");
        EXPECT_EQ (read.root->getAttributeName (1), "j");
        // Removing k once must leave none; a second copy kept behind the first would show up here.
        read.root->removeAttribute ("k");
        EXPECT_FALSE (read.root->hasAttribute ("k"));
        ASSERT_NE (read.root->getFirstChildElement(), nullptr);
        EXPECT_EQ (read.root->getFirstChildElement()->getNumAttributes(), 1);
        EXPECT_EQ (read.root->getFirstChildElement()->getStringAttribute ("a"), "1");
    }

    // A long run of instructions is checked once, not once per instruction; an element with
    // more keys than any file of ours holds is refused before JUCE's per-key search sees it.
    TEST (XmlReader, LongRunsStayLinear)
    {
        // Both texts hold 200000 instructions and differ only in what follows the last one: an
        // element passes, text is refused. The answer for the first instruction thus depends on
        // the end of the run, and looking ahead afresh from each would take quadratic time.
        const auto instructions = "<a>" + juce::String::repeatedString ("<?x?>", 200000) + "<b/></a>";
        EXPECT_TRUE (passes (instructions, limits (8)));
        EXPECT_FALSE (passes ("<a>" + juce::String::repeatedString ("<?x?>", 200000) + "b</a>", limits (8)));

        juce::String many = "<a";
        // Writes k0 to k1024, which is 1025 keys and one more than allowed.
        for (int i = 0; i < 1025; ++i)
            many << " k" << i << "=\"\"";
        EXPECT_EQ (refusal (many + "/>"), "line 1: more than 1024 attributes on one element");
        // Cutting at the last blank drops k1024 and leaves exactly 1024 keys, which must still
        // pass.
        EXPECT_TRUE (passes (many.upToLastOccurrenceOf (" ", false, false) + "/>", limits (8)));
    }

    TEST (XmlReader, ErrorsNameTheirLine)
    {
        EXPECT_EQ (refusal ("<a>\n\n<?x?>b</a>"), "line 3: an instruction inside an element is followed by text");
        EXPECT_EQ (refusal ("<a>\r\n<b c=d/></a>"), "line 2: an attribute value without quotes");
    }

    // Deterministic mutations of a settings file and of an SVG, with the fragments that matter to
    // JUCE's parser spliced in. The reader ends on each; what it accepts JUCE reads within the
    // limits, with one value per key, and every text is valid UTF-8.
    TEST (XmlReaderFuzz, MutatedDocumentsEndAndWhatPassesStaysWithinTheLimits)
    {
        juce::XmlElement settings ("ZEMRA-SETTINGS");
        settings.setAttribute ("skin", juce::String::fromUTF8 ("Night \xc3\xa9"));
        settings.setAttribute ("presetFolder", "/home/me/Presets & more");
        settings.setAttribute ("uiScalePct", 125);
        // The second seed brings in what the first lacks: a DOCTYPE with an entity, a comment,
        // CDATA, a numeric reference and an instruction.
        const juce::String seeds[] = {
            settings.toString(),
            "<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY a \"b\">]><svg viewBox=\"0 0 2 1\"><!-- c --><g id=\"g\">"
            "<rect width=\"1\" height=\"1\"/><text>&a;<![CDATA[x<y]]>&#233;</text></g><?pi x?><use href=\"#g\"/></svg>",
        };
        const char* fragments[] = {
            "<?x?>", "<!--c-->", "&#x",  "&#xD800;", "&#x10FFFF;",   "&amp;", "&",    "&#",     "<![CDATA[", "]]>",
            "</a>",  "<a>",      "<b/>", "/>",       "\"",           "'",     "=",    "<",      ">",         "\xc3",
            "\xff",  "\xc0\x80", " ",    "x",        "<!DOCTYPE a>", "?>",    "\r\n", "k=\"1\""
        };
        // Tight limits, yet both seeds fit: the SVG has five elements and nests three deep. Its
        // DOCTYPE makes dropping necessary.
        const auto readLimits = limits (4, 40, true);

        // The fixed seed gives the same documents on every run, so a failing one can be
        // reproduced.
        juce::Random random (0x94a);
        int accepted = 0;
        for (int round = 0; round < 20000; ++round)
        {
            const auto bytes = test::withFragments (seeds[round % 2].toStdString(), fragments, random, 4);
            const auto result = XmlReader::read (bytes.data(), bytes.size(), readLimits);
            // A refusal is a valid outcome, but it must come with an error text.
            if (result.root == nullptr)
            {
                EXPECT_TRUE (result.error.isNotEmpty());
                continue;
            }
            ++accepted;

            int elements = 0;
            // Walks the parsed tree and returns its depth, adding each visited element to the
            // outer count on the way. It is a std::function because the lambda has to call itself.
            std::function<int (const juce::XmlElement&)> depthOf = [&] (const juce::XmlElement& element)
            {
                ++elements;
                std::unordered_set<juce::String> keys;
                for (int i = 0; i < element.getNumAttributes(); ++i)
                {
                    EXPECT_TRUE (keys.insert (element.getAttributeName (i)).second) << bytes;
                    EXPECT_TRUE (
                        juce::CharPointer_UTF8::isValidString (element.getAttributeValue (i).toRawUTF8(), INT_MAX));
                }
                int deepest = 0;
                // JUCE keeps text as child elements too; they are skipped because the limits
                // concern tags only.
                for (auto* child : element.getChildIterator())
                    if (!child->isTextElement())
                        deepest = std::max (deepest, depthOf (*child));
                // Only an element with a child element adds a level, so <a><b/></a> gives 1. After
                // parsing, <a></a> looks like <a/> and gives 0 where the scan counted 1; the
                // result can thus be lower than the scan's.
                return deepest + (element.getFirstChildElement() != nullptr ? 1 : 0);
            };
            // This call also fills the element count, so it has to come before the check on it.
            EXPECT_LE (depthOf (*result.root), readLimits.maxDepth) << bytes;
            EXPECT_LE (elements, readLimits.maxElements) << bytes;
        }
        // Guards the loop itself: if nearly all of the 20000 rounds were refused, the checks on
        // accepted documents would prove little.
        EXPECT_GT (accepted, 1000);
    }

} // namespace
} // namespace shaper
