/*
 * Checks that an SVG wordmark either becomes a drawable that can be drawn in reasonable time or is
 * refused with a null pointer. The tests feed WordmarkReader with text through parse or with files
 * through read, and some go through loadFolder to see the same outcome in a skin. Many inputs are
 * small but costly to a plain XML or SVG reader: entities, reference cycles, deep nesting, fine
 * dashes. A regression there may show as a test that does not end, and for one known hang the load
 * runs in a child process first.
 */
#include "SkinTestSupport.h"

#include "support/ChildProcess.h"
#include "support/Mutations.h"
#include "ui/skin/SkinLoader.h"
#include "ui/skin/WordmarkReader.h"

#include <cstdlib>

namespace shaper::ui::skin
{
namespace
{
    using namespace test;

    // Leaves the svg element open, so a test adds its content and the closing tag itself. The
    // viewBox of 20 x 10 is the size that later bounds checks rely on. The raw strings carry their
    // own delimiter because markup such as url(#c) followed by a quote would end a plain one.
    const juce::String svgOpen =
        R"svg(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 20 10">)svg";
    const juce::String plainRect = R"svg(<rect x="0" y="0" width="20" height="10" fill="#ffffff"/>)svg";

    // Each entity repeats the one below it ten times, so e10 would expand to ten to the tenth
    // copies of "lol", some 30 billion characters from a file of a few hundred bytes. The system
    // identifier names a file that a parser might try to open.
    juce::String entityBomb (const juce::String& systemId)
    {
        juce::String doctype = "<!DOCTYPE svg SYSTEM \"" + systemId + "\" [\n<!ENTITY e0 \"lol\">\n";
        for (int level = 1; level <= 10; ++level)
            doctype << "<!ENTITY e" << level << " \""
                    << juce::String::repeatedString ("&e" + juce::String (level - 1) + ";", 10) << "\">\n";
        doctype << "]>\n";
        return "<?xml version=\"1.0\"?>\n" + doctype + svgOpen + plainRect + "<text x=\"1\" y=\"8\">&e10;</text></svg>";
    }

    // The whole-tree size of a drawable, to tell that no expansion took place.
    int countComponents (const juce::Component& component)
    {
        // Starts at one for the component itself, so a drawable without children counts as 1.
        int count = 1;
        for (auto* child : component.getChildren())
            count += countComponents (*child);
        return count;
    }

    TEST (WordmarkReader, EntitiesAreNotExpandedAndTheDoctypeFileIsNeverRead)
    {
        TempFolder temp;
        // Reading a FIFO without a writer would block the test for ever.
        ASSERT_TRUE (makeFifo (temp / "dtd.fifo"));
        // Two dangers in one input: reading the external file would block, and expanding e10 would
        // use up memory. The rect beside the text must still give a drawable, so the entities are
        // passed over rather than being a reason to refuse the file.
        const auto drawable = WordmarkReader::parse (entityBomb ((temp / "dtd.fifo").getFullPathName()));
        ASSERT_NE (drawable, nullptr);
        EXPECT_LT (countComponents (*drawable), 10);

        // The same text again by way of a skin folder, to show that loading a skin gets the same
        // treatment as calling parse directly.
        writeText (temp / "skin/logo.svg", entityBomb ((temp / "dtd.fifo").getFullPathName()));
        writeText (temp / "skin/theme.json", R"svg({"wordmark": "logo.svg"})svg");
        const auto skin = loadFolder (temp / "skin");
        EXPECT_NE (skin.wordmarkDrawable, nullptr);
        EXPECT_FALSE (skin.messages.contains ("unreadable wordmark logo.svg"));
    }

    TEST (WordmarkReader, NamespaceEntitiesOfExportersStillDraw)
    {
        // Here the namespace declarations are themselves entity references. Refusing every
        // DOCTYPE, or insisting that each reference be resolved, would lose such files; the width
        // of 20 shows that the rect was really built.
        const juce::String text = R"svg(<?xml version="1.0"?>
<!DOCTYPE svg PUBLIC "-//W3C//DTD SVG 1.1//EN" "http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd" [
  <!ENTITY ns_svg "http://www.w3.org/2000/svg"> <!ENTITY ns_xlink "http://www.w3.org/1999/xlink">
]>
<svg xmlns="&ns_svg;" xmlns:xlink="&ns_xlink;" viewBox="0 0 20 10"><rect width="20" height="10"/></svg>)svg";
        const auto drawable = WordmarkReader::parse (text);
        ASSERT_NE (drawable, nullptr);
        EXPECT_FLOAT_EQ (drawable->getDrawableBounds().getWidth(), 20.0f);
    }

    TEST (WordmarkReader, RefusedStructures)
    {
        // The svg element is a level too, so deep (32) nests 33 elements before the rect is
        // counted. The accepted deep (30) comes to 32 with the rect included.
        const auto deep = [] (int levels)
        {
            return svgOpen + juce::String::repeatedString ("<g>", levels) + plainRect +
                   juce::String::repeatedString ("</g>", levels) + "</svg>";
        };

        // Group r1 uses r0 ten times, r2 uses r1 ten times, and so on to r8, which stands for ten
        // to the eighth rects. The text has only 81 use elements, little nesting and no cycle, so
        // neither a size, a depth nor a cycle check would catch it; the expanded total has to be
        // limited.
        juce::String fanOut = svgOpen + "<defs><rect id=\"r0\" width=\"1\" height=\"1\"/>";
        for (int level = 1; level <= 8; ++level)
        {
            fanOut << "<g id=\"r" << level << "\">";
            for (int i = 0; i < 10; ++i)
                fanOut << "<use xlink:href=\"#r" << (level - 1) << "\"/>";
            fanOut << "</g>";
        }
        fanOut << "</defs><use xlink:href=\"#r8\"/></svg>";

        // The cycles come in several shapes, because a check that looks only for an element naming
        // itself would miss a use inside its own target, a pair that refer to each other, or a
        // reference made by clip-path instead of href.
        const std::pair<const char*, juce::String> refused[] = {
            { "100,000 nested groups", deep (100'000) },
            { "33 levels", deep (32) },
            { "a use inside what it uses", svgOpen + R"svg(<g id="a"><use xlink:href="#a"/></g></svg>)svg" },
            { "a use of itself", svgOpen + R"svg(<use id="u" xlink:href="#u"/></svg>)svg" },
            { "two uses of each other",
              svgOpen + R"svg(<use id="a" xlink:href="#b"/><use id="b" xlink:href="#a"/></svg>)svg" },
            { "a clip path that clips itself",
              svgOpen + R"svg(<clipPath id="c"><rect clip-path="url(#c)" width="1" height="1"/></clipPath></svg>)svg" },
            { "ten to the eighth uses", fanOut },
            { "an unended comment", svgOpen + "<!-- " + plainRect + "</svg>" },
            { "an unended DOCTYPE", "<!DOCTYPE svg [ <!ENTITY a \"b\">" + svgOpen + "</svg>" },
            { "no SVG", "<html/>" },
            { "no XML", "just text" },
        };
        for (const auto& [what, text] : refused)
            EXPECT_EQ (WordmarkReader::parse (text), nullptr) << what;

        EXPECT_NE (WordmarkReader::parse (deep (30)), nullptr);
        // Using one element twice is no cycle. A check that marked targets as visited and never
        // released them would wrongly refuse this.
        EXPECT_NE (WordmarkReader::parse (svgOpen + "<defs><rect id=\"r\" width=\"2\" height=\"2\"/></defs>" +
                                          "<use xlink:href=\"#r\"/><use xlink:href=\"#r\"/></svg>"),
                   nullptr);
    }

    TEST (WordmarkReader, ImagesAreRemovedWhereverTheyPoint)
    {
        TempFolder temp;
        writeImage (temp / "huge.png", 8, 8, juce::Colours::red);
        // The embedded image is a real PNG that can be decoded. With broken data it might be
        // absent from the drawable for that reason alone, and the test would prove nothing.
        juce::MemoryOutputStream png;
        {
            juce::Image image (juce::Image::ARGB, 2, 2, true);
            juce::PNGImageFormat().writeImageToStream (image, png);
        }
        const auto dataUri = "data:image/png;base64," + juce::Base64::toBase64 (png.getData(), png.getDataSize());

        // Covers a path to an existing file, embedded data, and an element written with a
        // namespace prefix inside a group, which a search for the bare tag name would miss.
        for (const auto& image :
             { "<image xlink:href=\"" + (temp / "huge.png").getFullPathName() + "\" width=\"30000\" height=\"20000\"/>",
               "<image xlink:href=\"" + dataUri + "\" width=\"30000\" height=\"20000\"/>",
               "<g><svg:image xmlns:svg=\"http://www.w3.org/2000/svg\" xlink:href=\"" + dataUri + "\"/></g>" })
        {
            const auto drawable = WordmarkReader::parse (svgOpen + plainRect + image + "</svg>");
            ASSERT_NE (drawable, nullptr) << image;
            // An image that was kept would stretch the bounds to as much as 30000 x 20000; staying
            // within 20 x 10 means that only the rect is left.
            const auto bounds = drawable->getDrawableBounds();
            EXPECT_LE (bounds.getWidth(), 20.0f) << image;
            EXPECT_LE (bounds.getHeight(), 10.0f) << image;
        }
        EXPECT_EQ (WordmarkReader::parse ("<image xlink:href=\"" + dataUri + "\"/>"), nullptr);
    }

    // A dash pattern far finer than the path is long makes the stroker emit a dash per step: drawing a
    // 10^6 long line dashed at 0.001 would never end.
    TEST (WordmarkReader, DashPatternsAreDropped)
    {
        // The tag is left open so that each case can add its own attributes and close it. At 0.001
        // a step, the line would need about a billion steps of dash and gap.
        const auto line = R"svg(<path d="M0 0 L1000000 0" stroke="#fff" stroke-width="2" )svg";
        // The pattern can reach the path in four ways: as an attribute, in an inline style,
        // inherited from a group, and through a style sheet class. Removing it from just one of
        // these places would leave the others working.
        for (const auto& dashed : { svgOpen + line + R"svg(stroke-dasharray="0.001"/></svg>)svg",
                                    svgOpen + line + R"svg(style="fill:none;stroke-dasharray:0.001 0.001"/></svg>)svg",
                                    svgOpen + R"svg(<g stroke-dasharray="0.001">)svg" + line + "/></g></svg>",
                                    svgOpen + R"svg(<style>.d { stroke-dasharray: 0.001; }</style>)svg" + line +
                                        R"svg(class="d"/></svg>)svg" })
        {
            const auto drawable = WordmarkReader::parse (dashed);
            ASSERT_NE (drawable, nullptr) << dashed;
            juce::Image image (juce::Image::ARGB, 16, 8, true);
            juce::Graphics g (image);
            // Nothing is compared after drawing; the test passes by getting to the end of the
            // loop. Without this call, a pattern that costs time only when stroked would go
            // unnoticed.
            drawable->drawWithin (g, { 0.0f, 0.0f, 16.0f, 8.0f }, juce::RectanglePlacement::centred, 1.0f);
        }
    }

    TEST (WordmarkReader, FileOverTheCapIsRefused)
    {
        TempFolder temp;
        const auto text = svgOpen + plainRect + "</svg>";
        // The text is plain ASCII, so its length in characters equals its size in bytes and the
        // padding gives exactly maxBytes + 1. Blanks after the root element are valid XML, so size
        // alone decides; the second file, of exactly maxBytes, is accepted.
        writeText (temp / "big.svg", text + juce::String::repeatedString (
                                                " ", static_cast<int> (WordmarkReader::maxBytes) + 1 - text.length()));
        EXPECT_EQ (WordmarkReader::read (temp / "big.svg"), nullptr);
        writeText (temp / "fits.svg", text + juce::String::repeatedString (
                                                 " ", static_cast<int> (WordmarkReader::maxBytes) - text.length()));
        EXPECT_NE (WordmarkReader::read (temp / "fits.svg"), nullptr);
        ASSERT_TRUE (makeFifo (temp / "pipe.svg"));
        EXPECT_EQ (WordmarkReader::read (temp / "pipe.svg"), nullptr);
    }

    // The child: loads the skin folder the parent chose and reports what became of its wordmark.
    TEST (WordmarkReaderChild, LoadsTheSkinFolder)
    {
        const char* folder = std::getenv ("QUORVANEL_WORDMARK_FOLDER");
        // In an ordinary run of the test program the variables are not set and the test skips
        // itself, as it has no folder to load.
        if (std::getenv ("QUORVANEL_WORDMARK_CHILD") == nullptr || folder == nullptr)
            GTEST_SKIP() << "runs as a child of AnInstructionBeforeTextNeitherHangsNorDraws";
        const auto skin = loadFolder (juce::File (juce::String::fromUTF8 (folder)));
        // The parent compares the rest of this line, after the "SKIN " prefix, with a fixed text,
        // so the format must change in both places together.
        std::printf ("SKIN drawable=%d unreadable=%d\n", skin.wordmarkDrawable != nullptr ? 1 : 0,
                     skin.messages.contains ("unreadable wordmark logo.svg") ? 1 : 0);
    }

    // The thirteen bytes that made JUCE's XML parser loop for ever, in a skin's wordmark: the
    // skin loads, with its wordmark listed as unreadable.
    TEST (WordmarkReader, AnInstructionBeforeTextNeitherHangsNorDraws)
    {
        TempFolder temp;
        writeText (temp / "skin/logo.svg", svgOpen + "<?x?>b</svg>");
        writeText (temp / "skin/theme.json", R"({"wordmark": "logo.svg"})");

        juce::StringPairArray environment;
        environment.set ("QUORVANEL_WORDMARK_FOLDER", (temp / "skin").getFullPathName());
        // An endless loop cannot be stopped from inside its own process, so the load runs in a
        // bounded child. The first argument has to match the suite and name of the child test
        // above, and the second the variable that it checks.
        ASSERT_EQ (::shaper::test::runBoundedChildReport ("WordmarkReaderChild.LoadsTheSkinFolder",
                                                          "QUORVANEL_WORDMARK_CHILD", environment, "SKIN "),
                   "drawable=0 unreadable=1");
        // Parsed in this process only after the child has passed: the ASSERT above ends the test
        // first if the child hung, so this call is not reached with a reader that loops.
        EXPECT_EQ (WordmarkReader::parse ("<a><?x?>b</a>"), nullptr);
    }

    TEST (WordmarkReaderFuzz, MutatedSvgNeverCrashesOrHangs)
    {
        // Touches the features that need special treatment: a DOCTYPE with an entity, a gradient
        // pointing at an id that does not exist, a clip path, a use, CDATA and an embedded image.
        // Edits to ids and references can turn these into cycles or dangling links.
        const juce::String seed =
            "<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY a \"b\">]>" + svgOpen +
            R"svg(<defs><linearGradient id="g" xlink:href="#h"><stop offset="0" stop-color="#fff"/></linearGradient>
        <clipPath id="c"><rect width="5" height="5"/></clipPath><g id="r"><rect width="3" height="3"/></g></defs>
        <!-- comment --><g clip-path="url(#c)" fill="url(#g)"><use xlink:href="#r" x="2"/><path d="M0 0 L5 5 Z"/>
        <text x="1" y="2">&a;<![CDATA[x<y]]></text></g><image xlink:href="data:image/png;base64,AAAA"/></svg>)svg";
        const juce::String alphabet = "<>/=\"'#&;![]-?gusevrctidx ()";

        juce::Random random (0x5a9);
        for (int round = 0; round < 3000; ++round)
        {
            auto text = seed;
            const int edits = 1 + random.nextInt (6);
            for (int e = 0; e < edits; ++e)
            {
                const int at = random.nextInt (text.length() + 1);
                const auto c = juce::String::charToString (alphabet[random.nextInt (alphabet.length())]);
                switch (random.nextInt (4))
                {
                case 0:
                    text = text.substring (0, at) + c + text.substring (at);
                    break;
                case 1:
                    text = text.substring (0, at) + text.substring (at + 1 + random.nextInt (12));
                    break;
                case 2:
                    // Repeats up to 40 characters in place, which can double an id, a start tag or
                    // a reference; single-character edits would rarely produce that.
                    text = text.substring (0, at) + text.substring (at, at + 40) + text.substring (at);
                    break;
                default:
                    text = text.substring (0, at) + c + text.substring (at + 1);
                    break;
                }
            }
            // Either result is accepted, since many mutations are no longer SVG. What does come
            // back must also survive drawing, where a damaged path, clip or gradient is first put
            // to use.
            if (auto drawable = WordmarkReader::parse (text))
            {
                juce::Image image (juce::Image::ARGB, 16, 8, true);
                juce::Graphics g (image);
                drawable->drawWithin (g, { 0.0f, 0.0f, 16.0f, 8.0f }, juce::RectanglePlacement::centred, 1.0f);
            }
        }
    }

    // Mutations that splice in what JUCE's XML parser trips on (instructions before text,
    // references cut or to no character, bytes that are no UTF-8): a reading ends, and a wordmark
    // that reads draws.
    TEST (WordmarkReaderFuzz, FragmentsThatTripTheXmlParser)
    {
        // Held as bytes and not as a juce::String, because some fragments are not valid UTF-8:
        // \xc3 starts a two-byte character that never ends, and \xed\xa0\x80 encodes a surrogate.
        // For the same reason each round goes through a file and read, not parse.
        const std::string seed = (svgOpen + "<?keep?><g id=\"g\"><rect width=\"3\" height=\"3\"/></g><!-- c -->"
                                            "<text x=\"1\" y=\"2\">&#233;&amp;</text><use href=\"#g\"/></svg>")
                                     .toStdString();
        const char* fragments[] = { "<?x?>", "b",    "&#x",          "&#xDFFF;", "&#",
                                    "&",     "\xc3", "\xed\xa0\x80", "<!--c-->", "<!DOCTYPE s [<!ENTITY e \"<g>\">]>",
                                    "&e;",   "<g>",  "</g>",         "\"",       "=" };
        TempFolder temp;
        const auto file = temp / "logo.svg";
        juce::Random random (0x94f);
        int drawn = 0;
        for (int round = 0; round < 3000; ++round)
        {
            const auto bytes = ::shaper::test::withFragments (seed, fragments, random, 3, false);
            ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
            auto drawable = WordmarkReader::read (file);
            if (drawable == nullptr)
                continue;
            ++drawn;
            juce::Image image (juce::Image::ARGB, 16, 8, true);
            juce::Graphics g (image);
            drawable->drawWithin (g, { 0.0f, 0.0f, 16.0f, 8.0f }, juce::RectanglePlacement::centred, 1.0f);
        }
        // Guards against an empty success: if nearly all mutated files were refused, the drawing
        // above would hardly run and the test would still pass.
        EXPECT_GT (drawn, 100);
    }

} // namespace
} // namespace shaper::ui::skin
