/*
 * Checks how the editor's size, scope look and stage layout travel between the processor and the
 * properties of a state tree. The state codec writes them to a root and reads them back, bounding
 * values that are out of range; most land in the editor side's UI properties, the split origins in
 * the stage area's columns. The tests cover what defaults write, what odd input reads as, and a
 * round trip into a second processor. The last test stands apart and checks the function that fits
 * the editor to a display.
 */
#include "support/ProcessorFixture.h"
#include "ui/EditorSize.h"

#include <gtest/gtest.h>

#include <functional>

namespace shaper
{
namespace
{
    // The editor's look and size as root properties: defaults leave the optional ones out, and a
    // read clamps what it finds.
    class UiPropertiesTest : public test::ProcessorFixture
    {
    protected:
        // An empty display area replaces the query for the real one, so that the default editor
        // size doesn't depend on the screen of the machine running the tests.
        void SetUp() override
        {
            ProcessorFixture::SetUp();
            processor->editorSide().setMainDisplayArea ([] { return juce::Rectangle<int>(); });
        }

        juce::ValueTree written() const
        {
            juce::ValueTree root ("ZEMRA");
            processor->stateCodec().writeUiProperties (root);
            return root;
        }
    };

    // A property left at its default is either absent from the root or written regardless, and a
    // change to either list alters what saved states contain. The last check shows that a full
    // state tree carries these properties too.
    TEST_F (UiPropertiesTest, DefaultsWriteOnlyTheAlwaysWrittenProperties)
    {
        const auto root = written();
        for (const char* key : { "stageColours", "cellExists", "splitOrigins", "scopeCol1", "scopeCol2", "slideRead" })
            EXPECT_FALSE (root.hasProperty (key)) << key;
        for (const char* key :
             { "editorW", "editorH", "editorUserSet", "scopeMode", "scopeOpacity", "scopeCrossfade", "vecDecay",
               "vecBright", "vecContrast", "vecBeamW", "vecHuePre", "vecHuePost", "vecBrush", "oscTraceW" })
            EXPECT_TRUE (root.hasProperty (key)) << key;
        EXPECT_TRUE (processor->stateCodec().buildStateTree (false, false, false).hasProperty ("scopeMode"));
    }

    // Out-of-range numbers go to the nearest limit: an opacity of 3 reads as 1.8, a scope mode of
    // 7 as 3 and one of -2 as 0. A colour wider than 32 bits keeps its low 32, so 0x1ff00ff00
    // reads as 0xff00ff00.
    TEST_F (UiPropertiesTest, ReadsClampAndFillAbsentOnes)
    {
        struct Case
        {
            const char* name;
            std::function<void (juce::ValueTree&)> set;
            // The check takes the whole processor because what a read sets is spread over the
            // editor side and the stage area.
            std::function<bool (const ShaperAudioProcessor&)> holds;
        };
        const auto& p = *processor;
        juce::ignoreUnused (p);
        const Case cases[]{
            { "no display and no size", [] (auto&) {},
              [] (const auto& q) {
                  return q.editorSide().uiProperties().editorW == 1366 && q.editorSide().uiProperties().editorH == 1416;
              } },
            { "scopeOpacity 3", [] (auto& r) { r.setProperty ("scopeOpacity", 3.0, nullptr); },
              [] (const auto& q) { return q.editorSide().uiProperties().scopeOpacity == 1.8f; } },
            { "scopeMode 7", [] (auto& r) { r.setProperty ("scopeMode", 7, nullptr); },
              [] (const auto& q) { return q.editorSide().uiProperties().scopeMode == 3; } },
            { "scopeMode -2", [] (auto& r) { r.setProperty ("scopeMode", -2, nullptr); },
              [] (const auto& q) { return q.editorSide().uiProperties().scopeMode == 0; } },
            { "splitOrigins 2", [] (auto& r) { r.setProperty ("splitOrigins", "2", nullptr); },
              [] (const auto& q)
              {
                  // One digit stands for one column, from the first on; the columns that a short
                  // string doesn't reach read as 1.
                  const auto& c = q.stageArea().columns;
                  return c[0].splitOriginRow == 2 && c[1].splitOriginRow == 1 && c[2].splitOriginRow == 1 &&
                         c[3].splitOriginRow == 1;
              } },
            { "splitOrigins 3012", [] (auto& r) { r.setProperty ("splitOrigins", "3012", nullptr); },
              [] (const auto& q)
              {
                  // An invalid digit isn't clamped: the 3 reads as 1, not as 2, and the digits
                  // after it still go to their own columns.
                  const auto& c = q.stageArea().columns;
                  return c[0].splitOriginRow == 1 && c[1].splitOriginRow == 0 && c[2].splitOriginRow == 1 &&
                         c[3].splitOriginRow == 2;
              } },
            { "five stage colours",
              [] (auto& r) { r.setProperty ("stageColours", "ff0000,1,2,abc,ffffffff", nullptr); },
              [] (const auto& q)
              {
                  // The entries are hexadecimal without a prefix, so "abc" is 0xabc. Stages past
                  // the fifth entry read as 0.
                  const auto& c = q.editorSide().uiProperties().stageColours;
                  return c[0] == 0xff0000u && c[1] == 1u && c[3] == 0xabcu && c[4] == 0xffffffffu && c[5] == 0u &&
                         c[11] == 0u;
              } },
            { "an even, too wide beam and a huge decay",
              [] (auto& r)
              {
                  r.setProperty ("vecBeamW", 40.0, nullptr);
                  r.setProperty ("vecDecay", 1.0e9, nullptr);
              },
              [] (const auto& q) {
                  return q.editorSide().uiProperties().vecBeamW == 21.0f &&
                         q.editorSide().uiProperties().vecDecay == 10.0f;
              } },
            { "a beam of 4", [] (auto& r) { r.setProperty ("vecBeamW", 4.0, nullptr); },
              [] (const auto& q) { return q.editorSide().uiProperties().vecBeamW == 5.0f; } },
            { "a scope colour of 64 bits",
              [] (auto& r) { r.setProperty ("scopeCol1", (juce::int64) 0x1ff00ff00, nullptr); },
              [] (const auto& q) { return q.editorSide().uiProperties().scopeCol1 == 0xff00ff00u; } },
        };

        for (const auto& c : cases)
        {
            juce::ValueTree root ("ZEMRA");
            c.set (root);
            // One processor serves all the cases. Filling the colours with 7 first means that the
            // zeros expected after a short list must come from the read itself and not from
            // untouched defaults.
            processor->editorSide().uiProperties().stageColours.fill (7);
            processor->stateCodec().readUiProperties (root);
            EXPECT_TRUE (c.holds (*processor)) << c.name;
        }
    }

    // An even width moves up to the next odd one: 8 gives 9, 20 gives 21 and 0 gives 1, while 7
    // stays. The upper limit is itself odd, so 40 ends at 21 and the result is odd there too.
    TEST_F (UiPropertiesTest, ABeamWidthReadsAsTheOddWidthAtOrAboveItsRoundedValue)
    {
        const struct
        {
            double stored;
            float read;
        } cases[]{ { 8.0, 9.0f }, { 0.0, 1.0f },   { 40.0, 21.0f }, { 2.5, 3.0f },
                   { 2.0, 3.0f }, { 20.0, 21.0f }, { 7.0, 7.0f } };
        for (const auto& c : cases)
        {
            juce::ValueTree root ("ZEMRA");
            root.setProperty ("vecBeamW", c.stored, nullptr);
            processor->stateCodec().readUiProperties (root);
            EXPECT_EQ (processor->editorSide().uiProperties().vecBeamW, c.read) << c.stored;
        }
    }

    TEST_F (UiPropertiesTest, MovedPropertiesRoundTrip)
    {
        auto& ui = processor->editorSide().uiProperties();
        ui.editorW = 900;
        ui.editorH = 933;
        ui.editorUserSet = true;
        // Colours are written in hexadecimal without leading zeros, so this one appears as "ff00"
        // in the third of the twelve entries.
        ui.stageColours[2] = 0x00ff00;
        ui.cellMask = 0x0f0;
        // The top bit is set, which puts the value beyond a signed 32-bit integer; the trip must
        // bring it back unchanged.
        ui.scopeCol2 = 0x80112233u;
        ui.vecHuePost = 0.2f;
        // The split origins are written as one digit per column, so a 0 in the last column beside
        // three default 1s gives "1110".
        processor->stageArea().columns[3].splitOriginRow = 0;
        const auto root = written();
        EXPECT_EQ (root["stageColours"].toString(), "0,0,ff00,0,0,0,0,0,0,0,0,0");
        EXPECT_EQ (root["splitOrigins"].toString(), "1110");

        // This processor is built here and not by the fixture, so it needs its own empty display
        // area before it reads.
        ShaperAudioProcessor other;
        other.editorSide().setMainDisplayArea ([] { return juce::Rectangle<int>(); });
        other.stateCodec().readUiProperties (root);
        const auto& read = other.editorSide().uiProperties();
        EXPECT_EQ (read.editorW, 900);
        EXPECT_EQ (read.editorH, 933);
        // Reading a size that the user had set raises the initial flag as well, which the writing
        // side never set here.
        EXPECT_TRUE (read.editorUserSet && read.editorUserSetInitial);
        EXPECT_EQ (read.stageColours, ui.stageColours);
        EXPECT_EQ (read.cellMask, 0x0f0u);
        EXPECT_EQ (read.scopeCol2, 0x80112233u);
        EXPECT_EQ (read.vecHuePost, 0.2f);
        EXPECT_EQ (other.stageArea().columns[3].splitOriginRow, 0);
    }

    // The percentage applies to the available height, and the width follows at about 0.965 of it:
    // 80 % of 1040 is 832, which gives 803. Where that is too wide, the width takes all there is
    // and the height follows instead, so 400 gives 414 with no percentage taken off the width. The
    // height stops at 1888 however large the display, and an empty area still gives 1 by 1, never
    // a zero size.
    TEST (EditorSize, FitsTheAvailableArea)
    {
        struct Case
        {
            int width, height, percent, expectedWidth, expectedHeight;
        };
        const Case cases[]{
            { 1920, 1040, 80, 803, 832 },
            { 400, 1040, 80, 400, 414 },     // the width limits
            { 8000, 4000, 100, 1822, 1888 }, // the height cap
            { 0, 0, 80, 1, 1 },
        };
        for (const auto& c : cases)
        {
            const auto size = ui::editorSizeFor (c.width, c.height, c.percent);
            EXPECT_EQ (size.width, c.expectedWidth) << c.width << " x " << c.height;
            EXPECT_EQ (size.height, c.expectedHeight) << c.width << " x " << c.height;
        }
    }

} // namespace
} // namespace shaper
