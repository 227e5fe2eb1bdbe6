/*
 * Checks which sans-serif typeface the interface ends up with, and the reader that takes line
 * metrics from raw font bytes. The typeface tests replace the list of installed typefaces, which
 * is process-wide state, and then compare fonts with the embedded faces by pointer and by drawn
 * size. The reader's tests build tiny font files in memory, holding little more than the numbers
 * under test, and then leave out, shorten or corrupt parts of them.
 */
#include "ui/EmbeddedTypeface.h"
#include "ui/FontTables.h"
#include "ui/ZemraLookAndFeel.h"

#include <gtest/gtest.h>

#include <vector>

namespace shaper::ui
{
namespace
{

    // The design typeface's proportions the layout's font sizes were chosen for: its x-height and capital
    // height in ems, and the line box JUCE fits into a font height.
    constexpr double designXHeightEms = 0.53;
    constexpr double designCapHeightEms = 0.72;

    // A JUCE font height covers the whole line box, so dividing by the box's height in ems gives
    // the pixels of one em.
    double emPixels (float fontHeight)
    {
        return fontHeight / designLineBox.heightEms();
    }

    // Measures the drawn outline and not the advance or line height, so the result is the real
    // extent of the glyph's shape.
    juce::Rectangle<float> glyphBounds (const juce::Font& font, const juce::String& character)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, character, 0.0f, 0.0f);
        juce::Path outline;
        glyphs.createPath (outline);
        return outline.getBounds();
    }

    class EmbeddedTypefaceTest : public ::testing::Test
    {
    protected:
        // The list is replaced before the look-and-feel is built, so that its constructor already
        // sees a system without the design typeface. The object itself dies at the end of this
        // method; the tests rely on the process-wide effect that stays.
        void SetUp() override
        {
            ZemraLookAndFeel::setTypefaceList ([] { return juce::StringArray{ "DejaVu Sans" }; });
            const ZemraLookAndFeel lookAndFeel;
        }

        // The list is static, so it is put back to an empty function lest later tests see the
        // made-up one.
        void TearDown() override { ZemraLookAndFeel::setTypefaceList ({}); }
    };

    TEST_F (EmbeddedTypefaceTest, WithoutTheDesignTypefaceFontsDrawAtTheDesignTypefacesSizes)
    {
        ASSERT_TRUE (embeddedSansTypefaceInUse());
        for (const float height : { 9.5f, 15.0f, 22.0f, 60.0f })
        {
            const juce::Font font (height);
            // The ascent is the same share of the height at each size: the ascent in ems over the
            // whole line box in ems.
            EXPECT_NEAR (font.getAscent(), height * designLineBox.ascentEms / designLineBox.heightEms(), 0.01)
                << height;
            // The tolerance below is 5% of the em but at least one pixel, so the percentage takes
            // over once an em is larger than 20 pixels.
            const auto em = emPixels (height);
            // Glyph heights are hinted to whole pixels at small sizes, hence a pixel of slack.
            EXPECT_NEAR (glyphBounds (font, "x").getHeight(), designXHeightEms * em, std::max (0.05 * em, 1.0))
                << height;
            EXPECT_NEAR (glyphBounds (font, "H").getHeight(), designCapHeightEms * em, std::max (0.05 * em, 1.0))
                << height;
        }
    }

    // Comparing typeface pointers shows that the very same object is shared, which equal names
    // would not. The width check adds that the bold face really draws differently.
    TEST_F (EmbeddedTypefaceTest, BoldFontsTakeTheBoldFaceAndEveryFontTheSameOneEverywhere)
    {
        const juce::Font plain (20.0f), bold (20.0f, juce::Font::bold);
        EXPECT_EQ (plain.getTypefacePtr(), embeddedSansTypeface (false));
        EXPECT_EQ (bold.getTypefacePtr(), embeddedSansTypeface (true));
        EXPECT_GT (bold.getStringWidth ("PRESERVE"), plain.getStringWidth ("PRESERVE"));

        // A component with its own look-and-feel resolves the same typeface: the rule is process-wide.
        ZemraLookAndFeel own;
        juce::Label label;
        label.setLookAndFeel (&own);
        EXPECT_EQ (label.getFont().getTypefacePtr(), embeddedSansTypeface (false));
        label.setLookAndFeel (nullptr);
    }

    TEST_F (EmbeddedTypefaceTest, TheInstalledDesignTypefaceTakesOverAndTheEmbeddedOneComesBack)
    {
        ZemraLookAndFeel::setTypefaceList ([] { return juce::StringArray{ "Lucida Sans Unicode" }; });
        ZemraLookAndFeel::applyDefaultTypeface();
        EXPECT_FALSE (embeddedSansTypefaceInUse());
        EXPECT_EQ (ZemraLookAndFeel::appliedDefaultTypeface(), "Lucida Sans Unicode");

        // Clears the name the first half left on the default look-and-feel, so the second apply
        // starts from no name.
        juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypefaceName ({});
        ZemraLookAndFeel::setTypefaceList ([] { return juce::StringArray{ "DejaVu Sans" }; });
        ZemraLookAndFeel::applyDefaultTypeface();
        EXPECT_TRUE (embeddedSansTypefaceInUse());
        EXPECT_EQ (ZemraLookAndFeel::appliedDefaultTypeface(), juce::String());
        EXPECT_EQ (juce::Font (12.0f).getTypefacePtr(), embeddedSansTypeface (false));
    }

    // A font file of the sfnt layout with the given tables, each filled from its bytes.
    std::vector<unsigned char> fontFile (const std::vector<std::pair<std::string, std::vector<unsigned char>>>& tables)
    {
        // Twelve bytes of header, then a 16-byte record for each table, then the data. With two
        // tables the first data starts at 12 + 32 = 44.
        std::vector<unsigned char> file (12 + 16 * tables.size());
        // The table count is a big-endian 16-bit number in bytes 4 and 5. Only its low byte is
        // written, so there must be fewer than 256 tables.
        file[5] = (unsigned char) tables.size();
        for (size_t i = 0; i < tables.size(); ++i)
        {
            const auto offset = file.size();
            // Valid only until the insert below, which may move the buffer. The record is
            // therefore filled first, and the pointer is taken anew in each round.
            auto* record = file.data() + 12 + 16 * i;
            // The tag must have four characters: a longer one would run into the fields behind it.
            std::copy (tables[i].first.begin(), tables[i].first.end(), record);
            const auto length = tables[i].second.size();
            // Offset and length are stored with the high byte first: a length of 54 becomes 0, 0,
            // 0, 54.
            for (int b = 0; b < 4; ++b)
            {
                record[8 + b] = (unsigned char) (offset >> (24 - 8 * b));
                record[12 + b] = (unsigned char) (length >> (24 - 8 * b));
            }
            // Tables follow each other without padding: after a 54-byte table at 44 the next one
            // starts at 98.
            file.insert (file.end(), tables[i].second.begin(), tables[i].second.end());
        }
        return file;
    }

    // Everything but the em size stays zero. It is big-endian at byte 18: 2048 becomes 8, 0.
    std::vector<unsigned char> headTable (int unitsPerEm)
    {
        std::vector<unsigned char> head (54);
        head[18] = (unsigned char) (unitsPerEm >> 8);
        head[19] = (unsigned char) unitsPerEm;
        return head;
    }

    // Both values are signed 16-bit numbers in two's complement, high byte first: -483 is stored
    // as FE 1D.
    std::vector<unsigned char> hheaTable (int ascender, int descender)
    {
        std::vector<unsigned char> hhea (36);
        hhea[4] = (unsigned char) (ascender >> 8);
        hhea[5] = (unsigned char) ascender;
        hhea[6] = (unsigned char) (descender >> 8);
        hhea[7] = (unsigned char) descender;
        return hhea;
    }

    // hhea stands before head here and after it in the later test, so tables must be found by tag
    // and not by position. The line box is 1901 + 483 = 2384 units.
    TEST (FontTables, ReadsTheEmAndTheLineBoxOfTheHeaderTables)
    {
        const auto file = fontFile ({ { "hhea", hheaTable (1901, -483) }, { "head", headTable (2048) } });
        const auto metrics = readFontLineMetrics (file.data(), file.size());
        ASSERT_TRUE (metrics.has_value());
        EXPECT_EQ (metrics->unitsPerEm, 2048);
        EXPECT_EQ (metrics->ascender, 1901);
        EXPECT_EQ (metrics->descender, -483);
        EXPECT_NEAR (metrics->lineBoxEms(), 2384.0 / 2048.0, 1e-12);
    }

    TEST (FontTables, RefusesMissingTablesImpossibleNumbersAndEveryCutOrCorruptFile)
    {
        struct Case
        {
            const char* what;
            std::vector<unsigned char> file;
        };
        // Each entry has one fault and is otherwise acceptable. The short head, for instance,
        // comes with a line box of 1 + 1 units, so that its length alone is the reason to refuse
        // it.
        const std::vector<Case> refused{
            { "no hhea", fontFile ({ { "head", headTable (2048) } }) },
            { "no head", fontFile ({ { "hhea", hheaTable (1901, -483) } }) },
            { "a zero em", fontFile ({ { "head", headTable (0) }, { "hhea", hheaTable (1901, -483) } }) },
            { "an empty line box", fontFile ({ { "head", headTable (2048) }, { "hhea", hheaTable (-10, 0) } }) },
            { "a head too short",
              fontFile ({ { "head", std::vector<unsigned char> (10) }, { "hhea", hheaTable (1, -1) } }) },
            { "nothing", {} },
        };
        for (const auto& c : refused)
            EXPECT_FALSE (readFontLineMetrics (c.file.data(), c.file.size()).has_value()) << c.what;
        EXPECT_FALSE (readFontLineMetrics (nullptr, 100).has_value());

        // Every shorter prefix of a good file is refused, never read past its end (the sanitizer tree
        // runs this too); flipped bytes anywhere give a result or a refusal, never a read outside.
        const auto good = fontFile ({ { "head", headTable (2048) }, { "hhea", hheaTable (1901, -483) } });
        // The last table ends at the last byte of the file, so even a cut of one byte takes
        // something from it. Each prefix is copied into its own vector, which lets a sanitizer
        // notice a read past the end.
        for (size_t length = 0; length < good.size(); ++length)
        {
            const std::vector<unsigned char> cut (good.begin(), good.begin() + (std::ptrdiff_t) length);
            EXPECT_FALSE (readFontLineMetrics (cut.data(), cut.size()).has_value()) << length;
        }
        // The fixed seed gives the same 2000 files on each run, so a failure can be repeated.
        juce::Random random (87);
        for (int trial = 0; trial < 2000; ++trial)
        {
            auto corrupt = good;
            for (int flips = 0; flips < 3; ++flips)
                corrupt[(size_t) random.nextInt ((int) corrupt.size())] = (unsigned char) random.nextInt (256);
            const auto metrics = readFontLineMetrics (corrupt.data(), corrupt.size());
            // A flip may hit a byte that does not matter, so either outcome is allowed. An
            // accepted file must still have a positive line box.
            if (metrics)
            {
                EXPECT_GT (metrics->lineBoxEms(), 0.0);
            }
        }
    }

} // namespace
} // namespace shaper::ui
