/*
 * Checks what loadFolder makes of a skin folder: the values, images and messages it returns for
 * complete, missing, malformed and hostile input. Each test lays out a folder on disk, loads it,
 * and then looks at the fields and the message list of the resulting Skin. A bad theme does not
 * make the call fail: a fallback value stands in, and in many cases a message says why. Where a
 * message is expected its full text is matched, and some tests also fix its position, so wording
 * and reporting order are part of what is tested.
 */
#include "SkinTestSupport.h"

#include "ui/skin/SkinImages.h"
#include "ui/skin/SkinLoader.h"
#include "ui/skin/ThemeFile.h"

namespace shaper::ui::skin
{
namespace
{
    using namespace test;

    // GoogleTest constructs the fixture anew for each test. Within one test, the files written for
    // an earlier load are still there for the next one, and several tests build on that.
    class ThemeLoader : public ::testing::Test
    {
    protected:
        // The folder name matters: a theme without a usable name takes it, which is why tests
        // expect the name Brass. This only builds a path and creates nothing on disk.
        juce::File skinFolder() const { return temp / "Brass"; }

        // Overwrites theme.json and loads the folder again, leaving its other files in place, so a
        // test can write its images once and try many themes against them. The folder need not
        // exist beforehand.
        Skin loadWithTheme (const juce::String& theme)
        {
            writeText (skinFolder().getChildFile ("theme.json"), theme);
            return loadFolder (skinFolder());
        }

        // Listed in the order in which loading reports them, because two tests compare the
        // complete message list, where a changed order would fail as well.
        static juce::StringArray missingImages()
        {
            return { "missing background.jpg/.png", "missing frame.png", "missing panel.jpg/.png" };
        }

        // Matches a whole message, not a part of one. When a message is reworded, change the
        // negative checks too: EXPECT_FALSE on this holds for any text that no message equals.
        static bool has (const Skin& skin, const juce::String& message) { return skin.messages.contains (message); }

        TempFolder temp;
    };

    // With no theme.json, the defaults differ from those of an empty theme: the panel values here
    // are 0.42 and 0.3 with polish on, while "{}" gives 0 and 1 with polish off.
    TEST_F (ThemeLoader, FolderWithoutThemeOrImages)
    {
        skinFolder().createDirectory();
        const auto skin = loadFolder (skinFolder());
        EXPECT_EQ (skin.name, "Brass");
        EXPECT_EQ (skin.folder, skinFolder().getFullPathName());
        // The two palettes fall back to different sources: main to a default-constructed Palette,
        // chrome to the built-in one. Both still take the folder's name.
        EXPECT_EQ (skin.main.accent.getARGB(), Palette().accent.getARGB());
        EXPECT_EQ (skin.chrome.accent.getARGB(), builtInPalette().accent.getARGB());
        EXPECT_EQ (skin.main.name, "Brass");
        EXPECT_EQ (skin.chrome.name, "Brass");
        EXPECT_FLOAT_EQ (skin.panelDarken, 0.42f);
        EXPECT_FLOAT_EQ (skin.panelOpacity, 0.3f);
        EXPECT_TRUE (skin.wellPolish);
        EXPECT_FALSE (skin.frameOnTop);
        // A missing theme is reported once, with no "missing key" line for the colours it would
        // have held; the image messages follow it.
        juce::StringArray expected ("missing theme.json");
        expected.addArray (missingImages());
        EXPECT_EQ (skin.messages, expected);
    }

    // An absent folder still yields a complete skin, with an empty folder path to tell it from a
    // loaded one. The images are not reported as missing here; the one message covers everything.
    TEST_F (ThemeLoader, MissingFolderGivesTheBuiltInSkin)
    {
        const auto skin = loadFolder (temp / "absent");
        EXPECT_EQ (skin.name, "Copper Zemra");
        EXPECT_TRUE (skin.folder.isEmpty());
        EXPECT_EQ (skin.messages, juce::StringArray ("skin folder not found"));
    }

    // An object without keys is a valid theme, so the theme defaults apply and each required
    // colour is reported by itself.
    TEST_F (ThemeLoader, EmptyThemeReportsNineteenKeysAndTakesThemeDefaults)
    {
        const auto skin = loadWithTheme ("{}");
        juce::StringArray expected;
        // The required keys are the first requiredColourKeyCount entries of colourKeys, and they
        // are reported in table order. Moving an optional key in among them would change both the
        // messages and the two positions checked below.
        for (int i = 0; i < requiredColourKeyCount; ++i)
            expected.add ("missing key " + juce::String (colourKeys[static_cast<std::size_t> (i)].key));
        expected.addArray (missingImages());
        EXPECT_EQ (skin.messages, expected);
        EXPECT_EQ (skin.messages[0], "missing key bg");
        EXPECT_EQ (skin.messages[18], "missing key thumb");
        EXPECT_FLOAT_EQ (skin.panelDarken, 0.0f);
        EXPECT_FLOAT_EQ (skin.panelOpacity, 1.0f);
        EXPECT_TRUE (skin.frameOnTop);
        EXPECT_FALSE (skin.wellPolish);
        EXPECT_EQ (skin.collection, "My skins");
        EXPECT_EQ (skin.frameCorner, 96);
        EXPECT_EQ (skin.frameCornerDraw, 26);
        EXPECT_EQ (skin.plateInset, 2);
    }

    TEST_F (ThemeLoader, ColourForms)
    {
        // A colour of 0 marks a value that must be refused; it cannot clash with an accepted one,
        // since those come out with alpha 0xff. Accepted are six hex digits in either case, with
        // one optional # and blanks around them. Eight digits, the three-digit short form and a
        // second # are refused. So is the JSON number 16746496, although it equals 0xff8800: a
        // colour has to be text.
        const std::pair<const char*, juce::uint32> cases[] = {
            { "\"#FF8800\"", 0xffff8800 },
            { "\" ff8800 \"", 0xffff8800 },
            { "\"#ff8800ff\"", 0 },
            { "\"f80\"", 0 },
            { "16746496", 0 },
            { "\"##ff8800\"", 0 },
            { "\"gg8800\"", 0 },
        };
        for (const auto& [value, colour] : cases)
        {
            const auto skin = loadWithTheme (juce::String ("{\"accent\": ") + value + "}");
            if (colour != 0)
            {
                EXPECT_EQ (skin.main.accent.getARGB(), colour) << value;
                EXPECT_FALSE (has (skin, "bad colour for accent")) << value;
            }
            else
            {
                // A refused colour leaves the default of the main palette in place rather than
                // black or a partly read value.
                EXPECT_EQ (skin.main.accent.getARGB(), Palette().accent.getARGB()) << value;
                EXPECT_TRUE (has (skin, "bad colour for accent")) << value;
            }
        }
    }

    TEST_F (ThemeLoader, OptionalColoursAndChromeWithOnlyAccent)
    {
        // Four ways to give an optional or nested colour: label is good, meter is blank, track is
        // a number, and the chrome object holds one good and one bad value.
        const auto skin = loadWithTheme (R"({"bg": "101010", "label": "#202020", "meter": "  ", "track": 7,
                                         "chrome": {"accent": "#303030", "panel": "nope"}})");
        ASSERT_TRUE (skin.main.label.has_value());
        EXPECT_EQ (skin.main.label->getARGB(), 0xff202020u);
        // Blank text counts as not set and raises no message, whereas a value of the wrong type,
        // such as the 7 for track, is reported.
        EXPECT_FALSE (skin.main.meter.has_value());
        EXPECT_FALSE (skin.main.track.has_value());
        EXPECT_TRUE (has (skin, "bad colour for track"));

        EXPECT_EQ (skin.chrome.accent.getARGB(), 0xff303030u);
        // Chrome starts from the main palette and overrides only what its own object gives, so bg
        // and label come from the outer theme. For the same reason the keys it lacks are not
        // reported as missing.
        EXPECT_EQ (skin.chrome.bg.getARGB(), 0xff101010u);
        EXPECT_EQ (skin.chrome.label->getARGB(), 0xff202020u);
        EXPECT_TRUE (has (skin, "chrome: bad colour for panel"));
        for (const auto& message : skin.messages)
            EXPECT_FALSE (message.startsWith ("chrome: missing")) << message;
        // The total proves that nothing else was reported: all required keys but bg, two bad
        // colours (track and chrome's panel), and three missing images. With nineteen required
        // keys that is 18 + 2 + 3 = 23.
        EXPECT_EQ (skin.messages.size(), requiredColourKeyCount - 1 + 2 + 3);
    }

    TEST_F (ThemeLoader, IntegerBoolAndNumberKeys)
    {
        // Numbers are cut towards zero and then held to 1..255: 12.9 gives 12, -12.9 gives 1, and
        // 1e300 gives 255, so the limit has to be applied before any conversion to int could
        // overflow. Text and booleans are not numbers here and leave the default of 96.
        const std::pair<const char*, int> corners[] = { { "0", 1 },       { "300", 255 }, { "12.9", 12 },
                                                        { "\"12\"", 96 }, { "-12.9", 1 }, { "1e300", 255 },
                                                        { "true", 96 } };
        for (const auto& [value, expected] : corners)
            EXPECT_EQ (loadWithTheme (juce::String ("{\"frameCorner\": ") + value + "}").frameCorner, expected)
                << value;

        // Only true and the integer 1 among these turn the flag on. The number 1.0 and the text
        // "true" count as false, without regard to their apparent meaning.
        const std::pair<const char*, bool> polish[] = {
            { "1", true }, { "true", true }, { "0", false }, { "\"true\"", false }, { "1.0", false }
        };
        for (const auto& [value, expected] : polish)
            EXPECT_EQ (loadWithTheme (juce::String ("{\"wellPolish\": ") + value + "}").wellPolish, expected) << value;

        // This key is more lenient than frameCorner: numeric text is read and booleans become 0 or
        // 1. An array gives 0.0, which is not the default of 1.0 that an absent key would give.
        // Results are held to 0..1.
        const std::pair<const char*, float> opacity[] = { { "2", 1.0f },    { "\"0.5\"", 0.5f }, { "false", 0.0f },
                                                          { "true", 1.0f }, { "[1]", 0.0f },     { "-3", 0.0f } };
        for (const auto& [value, expected] : opacity)
            EXPECT_FLOAT_EQ (loadWithTheme (juce::String ("{\"panelOpacity\": ") + value + "}").panelOpacity, expected)
                << value;

        // Each number lies outside its range and must land on the nearest limit: 9 becomes 4, 30
        // becomes 24, 0 becomes 1. Glow and field inset are written once at the top level but must
        // reach both palettes.
        const auto skin = loadWithTheme (R"({"curveGlow": 9, "plateInset": 30, "frameCornerDraw": 0, "fieldInset": 1,
                                         "tileBackground": false, "tilePanel": 0, "frameOnTop": false})");
        EXPECT_FLOAT_EQ (skin.main.curveGlow, 4.0f);
        EXPECT_FLOAT_EQ (skin.chrome.curveGlow, 4.0f);
        EXPECT_EQ (skin.plateInset, 24);
        EXPECT_EQ (skin.frameCornerDraw, 1);
        EXPECT_TRUE (skin.main.fieldInset);
        EXPECT_TRUE (skin.chrome.fieldInset);
        EXPECT_FALSE (skin.tileBackground);
        EXPECT_FALSE (skin.tilePanel);
        EXPECT_FALSE (skin.frameOnTop);
    }

    TEST_F (ThemeLoader, NamesAndCollection)
    {
        const auto longName = juce::String::repeatedString ("n", 65);
        // The family text starts with a blank before its 70 letters. Blanks are trimmed before the
        // cut to 64 characters; cutting first would leave 63 letters and fail the check below.
        auto skin = loadWithTheme ("{\"name\": \"" + longName + "\", \"collection\": \"  Metals  \", \"family\": \" " +
                                   juce::String::repeatedString ("f", 70) + "\"}");
        EXPECT_EQ (skin.name, longName.substring (0, 64));
        EXPECT_EQ (skin.main.name, skin.name);
        EXPECT_EQ (skin.collection, "Metals");
        EXPECT_EQ (skin.family, juce::String::repeatedString ("f", 64));

        // An empty or blank text is treated like an absent key, so the folder name and the default
        // collection come back.
        skin = loadWithTheme (R"({"name": "", "collection": "   "})");
        EXPECT_EQ (skin.name, "Brass");
        EXPECT_EQ (skin.collection, "My skins");
    }

    TEST_F (ThemeLoader, OversizedOrDeepThemeIsNotValidJson)
    {
        // The object itself takes 13 bytes, so the padding brings the file to 1,048,577 bytes, one
        // over 1 MiB. Trailing blanks are valid JSON, which leaves size as the only ground for
        // refusal; with one blank less the same text is read.
        const auto padded = "{\"name\": \"x\"}" + juce::String::repeatedString (" ", 1'048'577 - 13);
        ASSERT_EQ (padded.getNumBytesAsUTF8(), 1'048'577u);
        EXPECT_TRUE (has (loadWithTheme (padded), "theme.json is not valid JSON"));
        EXPECT_FALSE (has (loadWithTheme (padded.dropLastCharacters (1)), "theme.json is not valid JSON"));

        // The outer object counts as the first level, hence levels - 1 brackets: nested (32) is
        // one object around 31 arrays and is still accepted.
        const auto nested = [] (int levels)
        {
            return "{\"deep\": " + juce::String::repeatedString ("[", levels - 1) +
                   juce::String::repeatedString ("]", levels - 1) + "}";
        };
        EXPECT_TRUE (has (loadWithTheme (nested (33)), "theme.json is not valid JSON"));
        EXPECT_FALSE (has (loadWithTheme (nested (32)), "theme.json is not valid JSON"));
        // The text holds 44 opening brackets and ends in an escaped quote. A nesting check that
        // took that quote for the end of the string would lose track of where strings start and
        // stop.
        EXPECT_FALSE (has (loadWithTheme ("{\"s\": \"[[[[" + juce::String::repeatedString ("[", 40) + "\\\"\"}"),
                           "theme.json is not valid JSON"))
            << "brackets inside strings do not count";

        // The top level must be an object; a valid JSON array or string is refused with the same
        // message as a text that breaks off.
        for (const auto* text : { "[1, 2]", "\"text\"", "{\"a\": " })
            EXPECT_TRUE (has (loadWithTheme (text), "theme.json is not valid JSON")) << text;

        // The byte 0xff never occurs in UTF-8, so this file has to be written as raw bytes instead
        // of going through a juce::String.
        writeBytes (skinFolder().getChildFile ("theme.json"), { '{', '"', 'n', 0xff, '"', ':', '1', '}' });
        EXPECT_TRUE (has (loadFolder (skinFolder()), "theme.json is not valid JSON")) << "not UTF-8";
    }

    // JUCE's parser reads '...' as a string, so a double quote inside one once hid the brackets
    // after it from the nesting check, and the parser overflowed the stack; a theme cut after a
    // "-" made it read past the text; two \u escapes of one character gave no valid UTF-8.
    TEST_F (ThemeLoader, WhatJucesParserCannotReadIsNotValidJson)
    {
        // The first two put a double quote inside a single-quoted string and follow it with
        // something a check must still notice: 200,000 brackets, then a 30-digit number. The third
        // ends right after the minus sign. The fourth names only the first half of a surrogate
        // pair, which is no character by itself.
        const juce::String refused[] = {
            "{\"name\": '\"', \"deep\": " + juce::String::repeatedString ("[", 200000) + "}",
            "{\"name\": '\"', \"frameCorner\": 123456789012345678901234567890}",
            "{\"frameCorner\": -",
            "{\"name\": \"half \\ud83c\"}",
        };
        // The refusal has to come before JUCE's parser sees the text. The printed text is cut to
        // 60 characters, as the first case would otherwise fill the log with brackets.
        for (const auto& text : refused)
            EXPECT_TRUE (has (loadWithTheme (text), "theme.json is not valid JSON")) << text.substring (0, 60);

        // Both halves together are one character, U+1F3B8, which takes four bytes in UTF-8. This
        // also shows that single-quoted strings as such are still accepted.
        const auto paired = loadWithTheme ("{\"name\": 'Guitar \\ud83c\\udfb8'}");
        EXPECT_FALSE (has (paired, "theme.json is not valid JSON"));
        EXPECT_EQ (paired.name, juce::String::fromUTF8 ("Guitar \xf0\x9f\x8e\xb8"));
    }

    // The flag of each case says whether it is refused. The limit applies to the integer part and
    // the exponent separately: 0.123456789e-123456789 passes with nine digits in its exponent,
    // while 1234567890.5 fails on ten digits before the point, short as its fraction is.
    TEST_F (ThemeLoader, LongDigitRunsAreNotValidJson)
    {
        // Integers and exponents past nine digits would overflow the parser's accumulators; a
        // fraction's digits are never accumulated, so a long one is fine.
        const std::pair<juce::String, bool> cases[] = {
            { "123456789", false },
            { "0." + juce::String::repeatedString ("3", 40), false },
            { "12." + juce::String::repeatedString ("5", 20) + "e-5", false },
            { "-123456789", false },
            { "1e300", false },
            { "0.123456789e-123456789", false },
            { juce::String::repeatedString ("9", 40), true },
            { "-" + juce::String::repeatedString ("9", 19), true },
            { "1e" + juce::String::repeatedString ("7", 12), true },
            { "2.5E-" + juce::String::repeatedString ("9", 30), true },
            { "1234567890.5", true },
        };
        for (const auto& [number, refused] : cases)
            EXPECT_EQ (has (loadWithTheme ("{\"frameCorner\": " + number + "}"), "theme.json is not valid JSON"),
                       refused)
                << number;

        // The digit count, like the bracket count, must skip string contents, or an ordinary name
        // made of digits would make the whole theme unreadable.
        const auto digitsInText = loadWithTheme ("{\"name\": \"" + juce::String::repeatedString ("7", 40) + "\"}");
        EXPECT_FALSE (has (digitsInText, "theme.json is not valid JSON")) << "digits inside strings do not count";
        EXPECT_EQ (digitsInText.name, juce::String::repeatedString ("7", 40));
    }

    // Opening a FIFO for reading blocks until a writer appears, so both have to be recognised as
    // no regular file before they are opened. If that check were lost, this test would hang rather
    // than fail.
    TEST_F (ThemeLoader, FifoThemeCountsAsMissing)
    {
        skinFolder().createDirectory();
        ASSERT_TRUE (makeFifo (skinFolder().getChildFile ("theme.json")));
        ASSERT_TRUE (makeFifo (skinFolder().getChildFile ("background.png")));
        const auto skin = loadFolder (skinFolder());
        EXPECT_EQ (skin.messages[0], "missing theme.json");
        EXPECT_EQ (skin.messages[1], "missing background.jpg/.png");
    }

    TEST_F (ThemeLoader, ThemeLinkedFromOutsideTheFolderIsNotRead)
    {
        writeText (temp / "elsewhere.json", R"({"name": "Outside"})");
        skinFolder().createDirectory();
        // The link target is a readable and valid theme, so if the link were followed the skin
        // would be called Outside. Falling back to Brass shows that its content had no effect.
        ASSERT_TRUE ((temp / "elsewhere.json").createSymbolicLink (skinFolder().getChildFile ("theme.json"), true));
        const auto skin = loadFolder (skinFolder());
        EXPECT_EQ (skin.name, "Brass");
        EXPECT_EQ (skin.messages[0], "missing theme.json");
    }

    TEST_F (ThemeLoader, Plates)
    {
        writeImage (skinFolder().getChildFile ("wood.png"), 4, 4, juce::Colours::brown);
        writeImage (skinFolder().getChildFile ("edge.png"), 4, 4, juce::Colours::white);
        // Each slot tries a different fault or spelling. Slot names are case-sensitive, so Header
        // is unknown, while the values of fit and frame are trimmed or matched without regard to
        // case. The tone key appears twice on purpose.
        const auto skin = loadWithTheme (R"({"frameOnTop": false, "plates": {
        "Header": {"image": "wood"},
        "header": {"image": 5},
        "input": {"image": "wood", "fit": " Cover ", "focus": [0, 1.5], "overlay": {"color": "#000000", "opacity": 0.5}},
        "output": {"image": "wood.png", "fit": "fill", "focus": [1], "overlay": {"color": "black"}},
        "waveform": {"image": "absent.png"},
        "spectrum": {"image": "wood", "frame": "none"},
        "mix": {"image": "wood", "frame": "edge"},
        "tame": {"image": "wood", "frame": "Default"},
        "soft": {"image": "wood", "frame": "../edge"},
        "tone": {"image": "wood"},
        "tone": {"image": "wood", "fit": "tile"},
        "step": ["image", "wood"]
    }})");

        EXPECT_TRUE (has (skin, "plates: unknown slot Header"));
        EXPECT_TRUE (has (skin, "plates/header: needs an \"image\""));
        EXPECT_TRUE (has (skin, "plates/step: needs an \"image\""));
        EXPECT_TRUE (has (skin, "plates/output: unknown fit fill"));
        EXPECT_TRUE (has (skin, "plates/output: bad overlay colour"));
        EXPECT_TRUE (has (skin, "missing absent.png"));
        // The extension is added to a name that has none before the path is judged, so the message
        // shows ../edge.png although the theme says ../edge.
        EXPECT_TRUE (has (skin, "bad image path ../edge.png"));

        // A plate without a usable image is left out of the map altogether, whereas a bad fit,
        // focus or overlay costs the plate just that one setting.
        EXPECT_EQ (skin.plates.count ("header"), 0u);
        EXPECT_EQ (skin.plates.count ("waveform"), 0u);
        const auto& input = skin.plates.at ("input");
        EXPECT_EQ (input.fit, PlateFit::cover);
        EXPECT_FLOAT_EQ (input.focusX, 0.0f);
        // The focus is taken over as written; 1.5 is not limited to 1 at this stage, so code that
        // uses it has to cope with such values.
        EXPECT_FLOAT_EQ (input.focusY, 1.5f);
        EXPECT_FLOAT_EQ (input.overlayOpacity, 0.5f);
        EXPECT_EQ (input.overlayColour.getARGB(), 0xff000000u);
        const auto& output = skin.plates.at ("output");
        // An unknown fit becomes stretch, a focus without two numbers becomes the centre at 0.5,
        // and an overlay whose colour is bad gets opacity 0, so nothing is laid over the image.
        EXPECT_EQ (output.fit, PlateFit::stretch);
        EXPECT_FLOAT_EQ (output.focusX, 0.5f);
        EXPECT_FLOAT_EQ (output.overlayOpacity, 0.0f);
        // The override flag and the frame image have to be read together. Set with a valid image
        // means a frame of its own (mix), set without one means no frame (spectrum with "none",
        // soft with a refused path), and not set means the skin's common frame (tame).
        EXPECT_TRUE (skin.plates.at ("spectrum").frameOverride);
        EXPECT_FALSE (skin.plates.at ("spectrum").frame.isValid());
        EXPECT_TRUE (skin.plates.at ("mix").frameOverride);
        EXPECT_TRUE (skin.plates.at ("mix").frame.isValid());
        EXPECT_FALSE (skin.plates.at ("tame").frameOverride);
        EXPECT_TRUE (skin.plates.at ("soft").frameOverride);
        EXPECT_FALSE (skin.plates.at ("soft").frame.isValid());
        // Of two entries with the same key the later one wins as a whole.
        EXPECT_EQ (skin.plates.at ("tone").fit, PlateFit::tile);
        EXPECT_TRUE (skin.plates.at ("tone").enabled);
    }

    TEST_F (ThemeLoader, FrameTexts)
    {
        // Images of different widths serve as labels: 3 is the folder's frame.png, 5 the file
        // outside it, and later 7 the named frame, so a width tells which file was loaded.
        writeImage (skinFolder().getChildFile ("frame.png"), 3, 3, juce::Colours::white);
        writeImage (temp / "x.png", 5, 5, juce::Colours::white);
        // A path that leads out of the folder is ignored without a message, and frame.png is used
        // as if the key were absent.
        for (const auto* unsafe : { "../x.png", "D:x.png", "/x.png" })
        {
            const auto skin = loadWithTheme (juce::String ("{\"frameOnTop\": false, \"frame\": \"") + unsafe + "\"}");
            EXPECT_EQ (skin.frame.getWidth(), 3) << unsafe;
            for (const auto& message : skin.messages)
                EXPECT_FALSE (message.containsIgnoreCase ("frame")) << unsafe << ": " << message;
        }

        // A plain name that cannot be loaded also falls back to frame.png, but this time the user
        // is told.
        auto skin = loadWithTheme (R"({"frameOnTop": false, "frame": "wood.jpg"})");
        EXPECT_TRUE (has (skin, "frame \"wood.jpg\" unreadable: using frame.png"));
        EXPECT_EQ (skin.frame.getWidth(), 3);

        // With no file called wood.jpg, the loader also tries the name with .png added, so this
        // oddly named file satisfies the theme and the message goes away.
        writeImage (skinFolder().getChildFile ("wood.jpg.png"), 7, 7, juce::Colours::white);
        skin = loadWithTheme (R"({"frameOnTop": false, "frame": " wood.jpg "})");
        EXPECT_EQ (skin.frame.getWidth(), 7);
        EXPECT_FALSE (has (skin, "frame \"wood.jpg\" unreadable: using frame.png"));

        // Theme text quoted in a message is cut to 64 characters, so a long value cannot flood the
        // list.
        const auto longText = juce::String::repeatedString ("w", 80);
        skin = loadWithTheme ("{\"frame\": \"" + longText + "\"}");
        EXPECT_TRUE (has (skin, "frame \"" + longText.substring (0, 64) + "\" unreadable: using frame.png"));
    }

    // The wordmark may be an SVG, kept as a drawable, or a bitmap, kept as an image. The capital
    // letters in logo.SVG check that the extension is matched without regard to case.
    TEST_F (ThemeLoader, WordmarksKnobAndFaderCap)
    {
        writeText (
            skinFolder().getChildFile ("logo.SVG"),
            R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 20 10"><rect width="20" height="10"/></svg>)");
        writeImage (skinFolder().getChildFile ("sub/logo.png"), 6, 3, juce::Colours::white);
        writeImage (skinFolder().getChildFile ("knob.png"), 9, 9, juce::Colours::white);

        auto skin =
            loadWithTheme (R"({"wordmark": "logo.SVG", "wordmarkTint": " #ffffff ", "knob": "knob", "faderCap": 3})");
        EXPECT_NE (skin.wordmarkDrawable, nullptr);
        ASSERT_TRUE (skin.wordmarkTint.has_value());
        EXPECT_EQ (skin.wordmarkTint->getARGB(), 0xffffffffu);
        EXPECT_EQ (skin.knob.getWidth(), 9);
        // A value of the wrong type leaves the image invalid; here 3 is a number where a file name
        // belongs.
        EXPECT_FALSE (skin.faderCap.isValid());

        // Each load returns a new Skin, so the drawable of the previous theme must be gone, and a
        // blank tint again means none.
        skin = loadWithTheme (R"({"wordmark": "sub/logo.png", "wordmarkTint": "  "})");
        EXPECT_EQ (skin.wordmarkImage.getWidth(), 6);
        EXPECT_EQ (skin.wordmarkDrawable, nullptr);
        EXPECT_FALSE (skin.wordmarkTint.has_value());

        // A path that leaves the folder is "bad", one that names no regular file is "missing". The
        // existing folder sub counts as missing, and sub/logo.png.svg must not be taken for the
        // sub/logo.png that exists.
        const std::pair<const char*, const char*> cases[] = {
            { R"({"wordmark": "../logo.svg"})", "bad wordmark path ../logo.svg" },
            { R"({"wordmark": "~/logo.svg"})", "bad wordmark path ~/logo.svg" },
            { R"({"wordmark": "none.svg"})", "missing wordmark none.svg" },
            { R"({"wordmark": "sub"})", "missing wordmark sub" },
            { R"({"wordmarkTint": "red"})", "bad colour for wordmarkTint" },
            { R"({"wordmark": "sub/logo.png.svg"})", "missing wordmark sub/logo.png.svg" },
        };
        for (const auto& [theme, message] : cases)
            EXPECT_TRUE (has (loadWithTheme (theme), message)) << theme;

        ASSERT_TRUE (makeFifo (skinFolder().getChildFile ("pipe.svg")));
        EXPECT_TRUE (has (loadWithTheme (R"({"wordmark": "pipe.svg"})"), "missing wordmark pipe.svg"));

        // The third outcome: the file exists and is opened, but its g element is never closed, so
        // it is reported as unreadable and not as missing.
        writeText (skinFolder().getChildFile ("bad.svg"), "<svg><g></svg>");
        EXPECT_TRUE (has (loadWithTheme (R"({"wordmark": "bad.svg"})"), "unreadable wordmark bad.svg"));
    }

    TEST_F (ThemeLoader, FrameOnTopKnocksOutTheFrameCentre)
    {
        juce::Image frame (juce::Image::ARGB, 10, 10, false);
        frame.clear (frame.getBounds(), juce::Colours::grey);
        skinFolder().createDirectory();
        {
            // The inner scope closes the stream, and so flushes the PNG, before the folder is
            // loaded. The stream does not create folders, hence the createDirectory call above.
            juce::FileOutputStream out (skinFolder().getChildFile ("frame.png"));
            ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (frame, out));
        }
        // The frame is opaque throughout, so a transparent centre can only come from loading.
        // frameOnTop is on by default in a theme, and without the hole a frame drawn last would
        // cover what lies beneath it.
        EXPECT_EQ (loadWithTheme ("{}").frame.getPixelAt (5, 5).getAlpha(), 0);
        EXPECT_EQ (loadWithTheme (R"({"frameOnTop": false})").frame.getPixelAt (5, 5).getAlpha(), 0xff);
    }

    TEST_F (ThemeLoader, OverBudgetDropsEveryPlate)
    {
        // At four bytes a pixel, 4096 x 4096 takes 67,108,864 bytes, exactly 64 MiB. The
        // background alone just fits, and even the 2 x 2 plate image is then too much.
        writeImage (skinFolder().getChildFile ("background.png"), 4096, 4096, juce::Colours::black);
        writeImage (skinFolder().getChildFile ("wood.png"), 2, 2, juce::Colours::brown);
        const auto skin = loadWithTheme (R"({"plates": {"header": {"image": "wood"}}})");
        EXPECT_TRUE (skin.background.isValid());
        EXPECT_TRUE (skin.plates.empty());
        EXPECT_TRUE (has (skin, "over the 64 MB decoded budget: skipped wood.jpg/.png"));
        EXPECT_TRUE (has (skin, "per-panel images skipped: the pack is over the 64 MB decoded budget"));
        // The budget must not stay active after loadFolder returns, or it would go on counting
        // images decoded for other purposes.
        EXPECT_FALSE (DecodedImageBudget::isActive());
    }

    // Mutations of a theme that uses every key: loading never crashes, and every value stays in range.
    TEST_F (ThemeLoader, FuzzMutatedThemes)
    {
        writeImage (skinFolder().getChildFile ("wood.png"), 3, 3, juce::Colours::brown);
        writeText (skinFolder().getChildFile ("logo.svg"),
                   R"(<svg viewBox="0 0 4 2"><rect width="4" height="2"/></svg>)");
        const juce::String seed = R"({"name": "Fuzz", "bg": "#101010", "accent": "ff8800", "label": "#202020",
        "panelDarken": 0.5, "panelOpacity": "0.25", "wellPolish": 1, "frameOnTop": true, "fieldInset": false,
        "curveGlow": 2, "chrome": {"accent": "#00ff00", "text": "eeeeee"}, "tileBackground": 0, "tilePanel": true,
        "frameCorner": 12.5, "frameCornerDraw": 40, "plateInset": 3, "frame": "wood", "collection": "C",
        "family": "F", "plates": {"header": {"image": "wood", "fit": "cover", "focus": [0.2, 0.8],
        "overlay": {"color": "#000000", "opacity": 0.3}, "frame": "wood"}, "mix": {"image": "wood.png"}},
        "wordmark": "logo.svg", "wordmarkTint": "#ffffff", "knob": "wood", "faderCap": "wood.png"})";
        // Made mostly of JSON punctuation, digits and hex letters, so that an edit tends to change
        // the structure or a value and not merely spoil a name.
        const juce::String alphabet = "{}[]\":,0123456789.-e#abcdefxyz \\/";

        // The fixed seed makes each run repeat the same 400 themes, so a failing round can be
        // reproduced. Adding or reordering calls to random changes all themes that follow.
        juce::Random random (0x7e3e);
        for (int round = 0; round < 400; ++round)
        {
            auto text = seed;
            const int edits = 1 + random.nextInt (5);
            for (int e = 0; e < edits; ++e)
            {
                // The position may equal the length, so text can also be appended, and the
                // argument stays above zero even if earlier edits emptied the text. Substrings
                // that reach past the end are simply cut short.
                const int at = random.nextInt (text.length() + 1);
                const auto c = juce::String::charToString (alphabet[random.nextInt (alphabet.length())]);
                switch (random.nextInt (3))
                {
                case 0:
                    text = text.substring (0, at) + c + text.substring (at);
                    break;
                case 1:
                    // Removes one to eight characters, enough to swallow a quote, a bracket or a
                    // short key at once.
                    text = text.substring (0, at) + text.substring (at + 1 + random.nextInt (8));
                    break;
                default:
                    text = text.substring (0, at) + c + text.substring (at + 1);
                    break;
                }
            }
            const auto skin = loadWithTheme (text);
            // These limits hold whether the mutated theme was read, partly read or refused, so no
            // check is made on which of the three happened.
            EXPECT_GE (skin.panelDarken, 0.0f);
            EXPECT_LE (skin.panelDarken, 1.0f);
            EXPECT_GE (skin.panelOpacity, 0.0f);
            EXPECT_LE (skin.panelOpacity, 1.0f);
            EXPECT_GE (skin.frameCorner, 1);
            EXPECT_LE (skin.frameCorner, 255);
            EXPECT_LE (skin.name.length(), 64);
            EXPECT_FALSE (DecodedImageBudget::isActive());
        }
    }

} // namespace
} // namespace shaper::ui::skin
