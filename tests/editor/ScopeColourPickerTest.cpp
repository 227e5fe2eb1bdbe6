/*
 * Follows a scope trace's colour through its popup: which colour the picker opens on, how a pick
 * reaches the stored word, and what is remembered when the box closes. The popup belongs to a
 * call-out box that goes away through the message loop, so the tests hold its content in a safe
 * pointer and run the loop until that pointer is null. Picks write the trace at once, while the
 * list of recent colours is written on closing. A stored word of 0 means that the trace has no
 * colour of its own and shows the skin's.
 */
#include "ColourPopupProbe.h"
#include "editor/EditorFixture.h"
#include "ui/StageColourPopupContent.h"
#include "ui/skin/GlobalColours.h"

#include <cstdint>

namespace shaper::test
{
namespace
{
    using ScopeColourPicker = EditorFixture;
    using Content = ui::StageColourPopupContent;

    // Returns a reference, so the same call seeds a colour and reads it back. Any trace other than
    // 0 selects the second word, which is why callers mask larger numbers first.
    std::uint32_t& storedWord (ShaperAudioProcessor& processor, int trace)
    {
        auto& ui = processor.editorSide().uiProperties();
        return trace == 0 ? ui.scopeCol1 : ui.scopeCol2;
    }

    // Only the lowest bit of the trace number counts, so trace 3 opens on the second trace's word
    // and the output colour. The row with alpha 0x80 shows that a translucent colour arrives
    // unchanged.
    TEST_F (ScopeColourPicker, OpensOnTheTracesColourWithTheStageSwatchRow)
    {
        struct Row
        {
            int trace;
            std::uint32_t custom;
        };
        const Row rows[]{ { 0, 0 }, { 1, 0 }, { 1, 0xff123456 }, { 0, 0x80ff0000 }, { 3, 0 } };
        for (const auto& row : rows)
        {
            SCOPED_TRACE (testing::Message() << row.trace << " " << std::hex << row.custom);
            auto& shown = open();
            processor->editorSide().uiProperties().stageColours[2] = 0xffe0574f;
            storedWord (*processor, row.trace & 1) = row.custom;
            shown.scopePanel().openScopeColourPicker (row.trace);

            const juce::Component::SafePointer<Content> content (colourContentOf (openCallOutBox (shown)));
            ASSERT_NE (content, nullptr);
            const auto fallback = ((row.trace & 1) == 0 ? ui::colours::input : ui::colours::output).getARGB();
            // The content reports the raw word, 0 included, while its pane shows the fallback in
            // place of 0. With trace 0 and no custom colour, the first is 0 and the second is the
            // input colour.
            EXPECT_EQ (content->getColour(), row.custom);
            EXPECT_EQ (content->getPane().defaultColour, fallback);
            EXPECT_EQ (content->getPane().getColour(), row.custom != 0 ? row.custom : fallback);
            EXPECT_EQ (content->getSwatches(), shown.scopePanel().stagePaletteRow());
            // Stage 2 is the one given this colour, yet it takes the first swatch: stages without
            // a colour leave no gaps in the row.
            EXPECT_EQ (content->getSwatches()[0], 0xffe0574fu);
            openCallOutBox (shown)->dismiss();
            // Dismissing only posts a message, so the content is still alive until the loop has
            // delivered it.
            EXPECT_TRUE (deliverUntilGone (content));
            EXPECT_EQ (openCallOutBox (shown), nullptr);
            editor.reset();
        }
    }

    // The two traces hold different colours, so the colour the picker opens on tells which trace
    // was chosen.
    TEST_F (ScopeColourPicker, AGlyphClickDocksTheClaimAndOpensTheFirstTraceOrWithAltTheSecond)
    {
        using Mods = juce::ModifierKeys;
        struct Row
        {
            Mods mods;
            std::uint32_t expected;
        };
        const Row rows[]{ { Mods (Mods::leftButtonModifier), 0xff112233 },
                          { Mods (Mods::leftButtonModifier | Mods::altModifier), 0xff445566 } };
        for (const auto& row : rows)
        {
            SCOPED_TRACE (row.mods.isAltDown() ? "Alt" : "plain");
            auto& shown = open();
            storedWord (*processor, 0) = 0xff112233;
            storedWord (*processor, 1) = 0xff445566;
            auto& glyph = shown.stagePanel().glyphs().getScopeColourGlyph();
            glyph.setBounds (0, 0, 24, 24);
            const auto time = juce::Time (1000);
            const juce::Point<float> at (12.0f, 12.0f);
            // Press and release share this one event: same position, same time, one click, not
            // dragged. That makes it a plain click, with the modifiers still held on release.
            const juce::MouseEvent click (juce::Desktop::getInstance().getMainMouseSource(), at, row.mods, 0.0f, 0.0f,
                                          0.0f, 0.0f, 0.0f, &glyph, &glyph, time, at, time, 1, false);
            glyph.mouseDown (click);
            glyph.mouseUp (click);

            EXPECT_EQ (shown.dock().getDockBroker().activeClaim(), glyph.getClaim());
            const juce::Component::SafePointer<Content> content (colourContentOf (openCallOutBox (shown)));
            ASSERT_NE (content, nullptr);
            EXPECT_EQ (content->getColour(), row.expected);
            openCallOutBox (shown)->dismiss();
            EXPECT_TRUE (deliverUntilGone (content));
            editor.reset();
        }
    }

    // The sample points follow from the geometry. The disc reaches about 11 px from the centre, so
    // x = 15 and x = 27 fall well inside its two halves.
    TEST_F (ScopeColourPicker, TheGlyphShowsBothTracesInsideAHueRing)
    {
        auto& shown = open();
        storedWord (*processor, 0) = 0xff10ff10;
        storedWord (*processor, 1) = 0xff1010ff;
        auto& glyph = shown.stagePanel().glyphs().getScopeColourGlyph();
        glyph.setBounds (0, 0, 42, 42);
        const auto image = glyph.createComponentSnapshot (glyph.getLocalBounds(), false, 1.0f);
        // The box is (1, 1, 40, 40), the ring 36 across round (21, 21), the disc 22.32 across.
        EXPECT_EQ (image.getPixelAt (15, 21).getARGB(), 0xff10ff10u) << "left half: the first trace";
        EXPECT_EQ (image.getPixelAt (27, 21).getARGB(), 0xff1010ffu) << "right half: the second trace";
        // About 16 px above the centre and just right of it: beyond the disc's 11.16 px radius,
        // within the ring's 18.
        const auto top = image.getPixelAt (22, 5);
        EXPECT_GT (top.getRed(), 200) << "the ring's first segment, hue 0, starts at twelve o'clock";
        EXPECT_LT (top.getGreen(), 100);
        EXPECT_EQ (image.getPixelAt (2, 21).getARGB(), ui::colours::well.getARGB()) << "outside the ring: the well";
    }

    // Two different swatches are picked in turn. Both reach the trace, but only the second enters
    // the recent list, so dragging through colours would not flood it.
    TEST_F (ScopeColourPicker, PicksReachTheTraceWithTheirAlphaAndTheLastIsRemembered)
    {
        auto& shown = open();
        // Held by reference because the tree may still be invalid at this point; a copy of an
        // invalid tree would not see the one created later.
        auto& prefs = processor->editorSide().uiPreferencesTree();
        processor->editorSide().uiProperties().stageColours[0] = 0xffe0574f;
        processor->editorSide().uiProperties().stageColours[1] = 0x80ff9f43;
        shown.scopePanel().openScopeColourPicker (1);
        juce::Component::SafePointer<Content> content (colourContentOf (openCallOutBox (shown)));
        ASSERT_NE (content, nullptr);

        content->selectSwatch (0);
        EXPECT_EQ (storedWord (*processor, 1), 0xffe0574fu) << "every pick shows at once";
        content->selectSwatch (1);
        EXPECT_EQ (storedWord (*processor, 1), 0x80ff9f43u) << "picker colours keep their alpha";
        EXPECT_EQ (storedWord (*processor, 0), 0u);
        EXPECT_FALSE (prefs.isValid() && prefs.hasProperty ("recentColours")) << "nothing remembered while open";

        openCallOutBox (shown)->dismiss();
        EXPECT_TRUE (deliverUntilGone (content));
        ASSERT_TRUE (prefs.isValid());
        EXPECT_EQ (prefs["recentColours"].toString(), "80ff9f43,0,0,0,0,0,0,0");
    }

    // Merely opening the picker on a trace without a colour must not turn the fallback it shows
    // into a custom colour or a recent one.
    TEST_F (ScopeColourPicker, ClosingWithoutAPickRemembersNothing)
    {
        auto& shown = open();
        auto& prefs = processor->editorSide().uiPreferencesTree();
        shown.scopePanel().openScopeColourPicker (0);
        juce::Component::SafePointer<Content> content (colourContentOf (openCallOutBox (shown)));
        ASSERT_NE (content, nullptr);
        openCallOutBox (shown)->dismiss();
        EXPECT_TRUE (deliverUntilGone (content));
        EXPECT_FALSE (prefs.isValid() && prefs.hasProperty ("recentColours"));
        EXPECT_EQ (storedWord (*processor, 0), 0u);
    }

    // The tree and the stored words belong to the processor, so they can still be compared after
    // the editor has gone.
    TEST_F (ScopeColourPicker, AnEditorDeletedUnderAnOpenPickerIsNotCalledBack)
    {
        auto& shown = open();
        auto& prefs = processor->editorSide().uiPreferencesTree();
        shown.scopePanel().openScopeColourPicker (0);
        juce::Component::SafePointer<Content> content (colourContentOf (openCallOutBox (shown)));
        ASSERT_NE (content, nullptr);
        content->getPane().setColour (0xff00ff00);
        content->selectSwatch (0); // empty row: nothing
        // A change through the pane, as the user makes it.
        ASSERT_TRUE (content->getPane().onColourChanged);
        content->getPane().onColourChanged (0xff00ff00);
        EXPECT_EQ (storedWord (*processor, 0), 0xff00ff00u);
        // A deep copy; a second handle to the same tree would compare equal whatever happened to
        // it.
        const auto prefsBefore = prefs.createCopy();

        editor.reset();
        // The box's content outlives the editor until the loop runs; its last report must not
        // reach the editor that is gone.
        ASSERT_NE (content, nullptr);
        // Destroying the content here is the moment at which it would report its last colour.
        EXPECT_TRUE (deliverUntilGone (content));
        EXPECT_TRUE (prefs.isEquivalentTo (prefsBefore)) << "the gone editor remembered nothing";
    }
} // namespace
} // namespace shaper::test
