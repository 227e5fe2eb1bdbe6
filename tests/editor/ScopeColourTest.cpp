/*
 * Covers the colours of the two scope traces: the four pad faces that edit them, the picture
 * painted behind the pad, and the lists of recent and stage swatches. A face code from 0 to 3 ties
 * the tests together: its lowest bit picks the trace, and codes 2 and 3 are the Ctrl faces, which
 * put brightness on x instead of hue. Saturation is on y for all four. The colours live in the
 * processor's two stored words, where 0 stands for the skin's default, and the tests write those
 * words directly to set up a case.
 */
#include "editor/EditorFixture.h"
#include "ui/skin/GlobalColours.h"

#include <array>
#include <cstdint>

namespace shaper::test
{
namespace
{
    using ScopeColour = EditorFixture;

    // Builds a colour at an exact distance per channel from a given one, with its own alpha. For
    // example, a channel of 254 moved by 3 would be 257, so it becomes 251 instead. Clamping would
    // shorten the step and could turn a row that expects "too far" into a near one.
    std::uint32_t withChannels (std::uint32_t word, int dr, int dg, int db, std::uint32_t alpha = 0xff)
    {
        // A step that would leave 0..255 goes the other way, so the distance is always the one asked.
        const auto shifted = [word] (int shift, int delta)
        {
            const int channel = (int) ((word >> shift) & 0xffu);
            const int moved = channel + delta >= 0 && channel + delta <= 255 ? channel + delta : channel - delta;
            return (std::uint32_t) moved << shift;
        };
        return (alpha << 24) | shifted (16, dr) | shifted (8, dg) | shifted (0, db);
    }

    // Returns a reference for both seeding and reading. Trace 0 is the first word and any other
    // number the second.
    std::uint32_t& storedWord (ShaperAudioProcessor& processor, int trace)
    {
        auto& ui = processor.editorSide().uiProperties();
        return trace == 0 ? ui.scopeCol1 : ui.scopeCol2;
    }

    // Pins how the claim is wired, without moving anything. The faces are listed in code order:
    // main, alt, Ctrl and Ctrl with Alt. Unipolar faces fit the 0..1 range of hue, saturation and
    // brightness, so positions need no conversion from -1..1.
    TEST_F (ScopeColour, TheClaimPutsBothTracesOnFourUnipolarPadFaces)
    {
        auto& shown = open();
        const auto* claim = shown.dock().findDockClaim ("scopeColour");
        ASSERT_NE (claim, nullptr);
        struct Row
        {
            const zemra::DualXYFace* face;
            const char* x;
            const char* name;
        };
        const Row rows[]{ { &claim->mainFace, "HUE", "LAYER 1" },
                          { &claim->altFace, "HUE", "LAYER 2" },
                          { &claim->ctrlFace, "BRIGHT", "LAYER 1 BRIGHT" },
                          { &claim->ctrlAltFace, "BRIGHT", "LAYER 2 BRIGHT" } };
        for (const auto& row : rows)
        {
            SCOPED_TRACE (row.name);
            EXPECT_EQ (row.face->kind, zemra::DualXYFace::pad);
            EXPECT_EQ (row.face->xCaption, row.x);
            EXPECT_EQ (row.face->yCaption, "SAT");
            EXPECT_EQ (row.face->name, row.name);
            EXPECT_TRUE (row.face->unipolar);
            EXPECT_EQ (row.face->ringMax, 16.0f);
            EXPECT_TRUE (row.face->items.isEmpty());
        }
        EXPECT_TRUE (claim->hasCtrlMain && claim->hasCtrlAlt);
        EXPECT_FALSE (claim->singleFace);
        EXPECT_EQ (claim->config, &shown.dock().getDragConfig (ui::DockedControl::DragConfig::scopeColour));
        EXPECT_TRUE (claim->onMainMoved && claim->onAltMoved && claim->onCtrlMainMoved && claim->onCtrlAltMoved);
        EXPECT_TRUE (claim->facePosition && claim->defaultPosition && claim->readoutText && claim->onInstall &&
                     claim->padBackdrop);
    }

    // With no custom colour, three sources must agree for each code: the current position, the
    // claim's default position, and the handle the control shows after installing.
    TEST_F (ScopeColour, WithoutCustomColoursTheHandlesSitAtTheDefaultsAndInstallingClearsTheTitle)
    {
        auto& shown = open();
        auto& docked = shown.dock().getDockedControl();
        auto* claim = shown.dock().findDockClaim ("scopeColour");
        docked.setTitle ("stale");
        shown.dock().getDockBroker().install (claim);
        ASSERT_EQ (shown.dock().getDockBroker().activeClaim(), claim);

        // Listed in code order, so the index is the face code. The second side holds the two Ctrl
        // faces.
        const juce::Point<float> handles[]{ docked.view().sides[0].mainPos, docked.view().sides[0].altPos,
                                            docked.view().sides[1].mainPos, docked.view().sides[1].altPos };
        for (int code = 0; code < 4; ++code)
        {
            SCOPED_TRACE (code);
            const auto home = shown.scopePanel().scopeColourHome (code);
            EXPECT_EQ (shown.scopePanel().scopeColourPosition (code), home);
            // Both start outside 0..1, so a callback that left one of them unwritten could not
            // pass by luck.
            float x = -1.0f, y = -1.0f;
            claim->defaultPosition (code, x, y);
            EXPECT_EQ (juce::Point<float> (x, y), home);
            EXPECT_NEAR (handles[code].x, home.x, 1e-6f);
            EXPECT_NEAR (handles[code].y, home.y, 1e-6f);
        }
        // Trace 1's default is the skin's input colour, trace 2's its output colour.
        float h = 0, s = 0, b = 0;
        ui::colours::output.getHSB (h, s, b);
        // Code 3 is a brightness face, so x is brightness and y is saturation; hue does not appear
        // in the point.
        EXPECT_EQ (shown.scopePanel().scopeColourHome (3), juce::Point<float> (b, s));
        EXPECT_EQ (docked.view().title, juce::String());
    }

    // Both traces start each row from the same mid-range colours, brightness 0.6 and saturation
    // 0.67, so there is a third component that can be seen to survive. Code 0 at (0.25, 0.6) must
    // give hue 0.25 and saturation 0.6 and keep the brightness at 0.6.
    TEST_F (ScopeColour, EachFaceMovesOnlyItsTraceAndItsTwoComponents)
    {
        auto& shown = open();
        auto* claim = shown.dock().findDockClaim ("scopeColour");
        struct Row
        {
            int code;
            float x, y;
        };
        const Row rows[]{ { 0, 0.25f, 0.6f }, { 1, 0.75f, 0.4f }, { 2, 0.3f, 0.5f }, { 3, 0.9f, 0.2f } };
        for (const auto& row : rows)
        {
            SCOPED_TRACE (row.code);
            storedWord (*processor, 0) = 0xff336699;
            storedWord (*processor, 1) = 0xff996633;
            const int trace = row.code & 1;
            const auto before = shown.scopePanel().scopeColourHsb (trace);
            // Taken as a value, not a reference, so it still holds the word from before the move.
            const auto other = storedWord (*processor, 1 - trace);

            // Indexed by face code; the order has to match the codes in the rows.
            const std::array<ui::DockClaim::Moved*, 4> moves{ &claim->onMainMoved, &claim->onAltMoved,
                                                              &claim->onCtrlMainMoved, &claim->onCtrlAltMoved };
            (*moves[(size_t) row.code]) (row.x, row.y);

            EXPECT_EQ (storedWord (*processor, 1 - trace), other) << "the other trace stays";
            EXPECT_EQ (storedWord (*processor, trace) >> 24, 0xffu) << "claim colours are opaque";
            const auto after = shown.scopePanel().scopeColourHsb (trace);
            // One step of an 8-bit channel plus a little for float rounding, since each colour
            // passes through a packed word before it is read back.
            const float tolerance = 1.0f / 255.0f + 1e-3f;
            if (row.code < 2)
            {
                EXPECT_NEAR (after[0], row.x, tolerance);
                EXPECT_NEAR (after[2], before[2], tolerance) << "brightness kept";
            }
            else
            {
                EXPECT_NEAR (after[2], row.x, tolerance);
                EXPECT_NEAR (after[0], before[0], tolerance) << "hue kept";
            }
            // Saturation is a quotient of channels, so rounding weighs more in dark colours. At
            // brightness 0.3 the largest channel is about 76, and half a step already shifts
            // saturation by about 0.0066, more than the single tolerance of about 0.0049.
            EXPECT_NEAR (after[1], row.y, 2.0f * tolerance);
        }
    }

    // Near means that no channel differs by more than 3, judged channel by channel: (3, 3, 3)
    // still counts as the default, while (4, 0, 0) does not. Alpha plays no part in the decision,
    // so a translucent near match is stored as 0 as well. A colour that is kept retains its alpha.
    TEST_F (ScopeColour, ColoursNearTheDefaultAreStoredAsTheDefault)
    {
        auto& shown = open();
        const std::uint32_t input = ui::colours::input.getARGB();
        struct Row
        {
            int dr, dg, db;
            std::uint32_t alpha;
            bool storedAsDefault;
        };
        const Row rows[]{
            { 0, 0, 0, 0xff, true },   { 3, -3, 3, 0xff, true }, { -3, 3, -3, 0x80, true }, { 4, 0, 0, 0xff, false },
            { 0, -4, 0, 0xff, false }, { 0, 0, 4, 0x40, false }, { 3, 3, 3, 0x1a, true },   { -4, -4, -4, 0xff, false },
        };
        for (const auto& row : rows)
        {
            SCOPED_TRACE (testing::Message() << row.dr << " " << row.dg << " " << row.db << " alpha " << row.alpha);
            // Starting from an unrelated colour makes a result of 0 prove that the default was
            // written, not that nothing happened.
            storedWord (*processor, 0) = 0xff123456;
            const auto picked = withChannels (input, row.dr, row.dg, row.db, row.alpha);
            shown.scopePanel().setScopeTraceColour (0, picked);
            EXPECT_EQ (storedWord (*processor, 0), row.storedAsDefault ? 0u : picked);
        }
    }

    // Codes 0 and 1 read hue and saturation, code 2 brightness and saturation. Hue is scaled to
    // 360 degrees, so cyan at 0.5 reads 180. The grey's channels are 128 of 255, or 50.2 percent,
    // which reads 50.
    TEST_F (ScopeColour, ReadoutsShowHueInDegreesAndTheRestInPercent)
    {
        auto& shown = open();
        const auto* claim = shown.dock().findDockClaim ("scopeColour");
        struct Row
        {
            std::uint32_t colour;
            int code;
            const char* first;
            const char* second;
        };
        const Row rows[]{
            { 0xffff0000, 0, "HUE 0 deg", "SAT 100 %" },   { 0xff00ffff, 0, "HUE 180 deg", "SAT 100 %" },
            { 0xff808080, 2, "BRIGHT 50 %", "SAT 0 %" },   { 0xff0000ff, 2, "BRIGHT 100 %", "SAT 100 %" },
            { 0xff00ff00, 1, "HUE 120 deg", "SAT 100 %" },
        };
        for (const auto& row : rows)
        {
            SCOPED_TRACE (row.first);
            storedWord (*processor, row.code & 1) = row.colour;
            juce::String first, second;
            claim->readoutText (row.code, first, second);
            EXPECT_EQ (first, row.first);
            EXPECT_EQ (second, row.second);
        }
    }

    // The field is a cached 40 x 40 image. In hue mode its key is the brightness of the trace
    // shown, and with Ctrl it is that trace's hue, each divided into forty steps. Alt switches to
    // the second trace. Changes to anything outside the key must return the same image.
    TEST_F (ScopeColour, ThePadBackgroundIsRebuiltOnlyWhenItsKeyChanges)
    {
        auto& shown = open();
        auto& docked = shown.dock().getDockedControl();
        juce::ModifierKeys mods;
        // The lambda reads the local variable by reference, so assigning to it between paints
        // changes the mode without a real keyboard.
        docked.options().modifierReader = [&mods] { return mods; };
        juce::Image target (juce::Image::ARGB, 80, 80, true);

        const auto paintField = [&]
        {
            juce::Graphics g (target);
            shown.scopePanel().paintScopeColourField (g, target.getBounds().toFloat());
            return shown.scopePanel().getScopeColourField();
        };

        // Trace 1 at brightness 0.5: hue across, saturation up.
        storedWord (*processor, 0) = juce::Colour::fromHSV (0.3f, 0.6f, 0.5f, 1.0f).getARGB();
        const auto first = paintField();
        ASSERT_TRUE (first.isValid());
        EXPECT_EQ (first.getWidth(), 40);
        EXPECT_EQ (first.getHeight(), 40);
        const auto corner = first.getPixelAt (39, 0); // hue near 1, saturation near 1
        EXPECT_EQ (corner.getAlpha(), 255);
        EXPECT_NEAR (corner.getBrightness(), 0.5f, 0.01f);
        // Pixels are sampled at their centres: the bottom row of 40 has saturation 0.5 / 40 =
        // 0.0125, not 0.
        EXPECT_NEAR (first.getPixelAt (0, 39).getSaturation(), 0.0125f, 0.01f);

        struct Row
        {
            std::uint32_t trace1;
            std::uint32_t trace2;
            juce::ModifierKeys mods;
            bool rebuilt;
        };
        const Row rows[]{
            // Only the hue and saturation moved: brightness stays in the same fortieth.
            { juce::Colour::fromHSV (0.7f, 0.2f, 0.5f, 1.0f).getARGB(), 0, {}, false },
            { juce::Colour::fromHSV (0.7f, 0.2f, 0.6f, 1.0f).getARGB(), 0, {}, true },
            { juce::Colour::fromHSV (0.7f, 0.2f, 0.6f, 1.0f).getARGB(), 0, juce::ModifierKeys::ctrlModifier, true },
            // Brightness mode keys on the hue.
            { juce::Colour::fromHSV (0.7f, 0.9f, 0.1f, 1.0f).getARGB(), 0, juce::ModifierKeys::ctrlModifier, false },
            // Alt reads trace 2, back in hue mode; then trace 1 no longer matters.
            { juce::Colour::fromHSV (0.7f, 0.9f, 0.6f, 1.0f).getARGB(),
              juce::Colour::fromHSV (0.1f, 0.9f, 0.6f, 1.0f).getARGB(), juce::ModifierKeys::altModifier, true },
            { 0xff000000, juce::Colour::fromHSV (0.9f, 0.1f, 0.6f, 1.0f).getARGB(), juce::ModifierKeys::altModifier,
              false },
        };
        auto previous = first;
        // Each row is compared with the image left by the row before it, so the rows cannot be
        // reordered or removed independently.
        for (const auto& row : rows)
        {
            SCOPED_TRACE (testing::Message() << std::hex << row.trace1 << " " << row.trace2);
            storedWord (*processor, 0) = row.trace1;
            storedWord (*processor, 1) = row.trace2;
            mods = row.mods;
            const auto shownField = paintField();
            // Image comparison looks at whether both handles share the same pixel data, not at the
            // pixels, so a rebuilt field differs even if it looks identical.
            EXPECT_EQ (shownField != previous, row.rebuilt);
            previous = shownField;
        }

        // The field is drawn at 0.85 over what lies beneath.
        target.clear (target.getBounds(), juce::Colours::black);
        // The earlier paints have built up on the target, so it must be black again before the
        // opacity can be measured: 0.85 * 255 is about 217.
        mods = {};
        storedWord (*processor, 0) = 0xffffffff; // brightness 1: the top right is pure red
        paintField();
        // The target is twice the field's size, so its top right pixel shows the field's (39, 0).
        // Hue and saturation there are 0.9875, which leaves a little blue as well; only red and
        // green are compared.
        const auto drawn = target.getPixelAt (79, 0);
        EXPECT_NEAR (drawn.getRed(), 0.85f * 255.0f, 3.0f);
        EXPECT_LE (drawn.getGreen(), 8);
    }

    // The list holds eight hex words, newest first. A colour already in it moves to the front and
    // the others keep their order: picking c from a,b,c,d gives c,a,b,d. A new colour pushes out
    // the last one. Zero means an empty place and is never put in front, but the list is still
    // written out, padded to eight, and the tree is created if there was none.
    TEST_F (ScopeColour, RecentColoursMoveToTheFrontAndKeepEight)
    {
        open();
        auto& shown = *editor;
        auto& prefs = processor->editorSide().uiPreferencesTree();
        const juce::Identifier key ("recentColours");

        struct Row
        {
            const char* before; // nullptr: no "UIPREFS" tree
            std::uint32_t colour;
            const char* after;
        };
        const Row rows[]{
            { nullptr, 0xff4a8dff, "ff4a8dff,0,0,0,0,0,0,0" },
            { nullptr, 0, "0,0,0,0,0,0,0,0" },
            { "a,b,c,d,e,f,10,11", 0xc, "c,a,b,d,e,f,10,11" },
            { "1,2,3,4,5,6,7,8", 0x9, "9,1,2,3,4,5,6,7" },
            { "1,2,3,4,5,6,7,8", 0x1, "1,2,3,4,5,6,7,8" },
            { "1,2,3,4,5,6,7,8", 0x8, "8,1,2,3,4,5,6,7" },
            { "1,2,3", 0x0, "1,2,3,0,0,0,0,0" },
            { "1,2,3", 0xff00ff00, "ff00ff00,1,2,3,0,0,0,0" },
        };
        for (const auto& row : rows)
        {
            SCOPED_TRACE (row.after);
            // Assigning through the reference replaces the processor's own tree, so each row
            // starts from its stated list and not from the previous result.
            prefs = row.before == nullptr ? juce::ValueTree() : juce::ValueTree ("UIPREFS");
            // An invalid tree cannot hold properties, so that case skips the write.
            if (row.before != nullptr)
                prefs.setProperty (key, row.before, nullptr);
            shown.scopePanel().rememberRecentColour (row.colour);
            ASSERT_TRUE (prefs.isValid());
            EXPECT_EQ (prefs.getType().toString(), "UIPREFS");
            EXPECT_EQ (prefs[key].toString(), row.after);
        }
    }

    // Characters that are not hex digits are dropped before an entry is read: "#12" is 0x12, and "
    // a b " is 0xab. An entry with no digits left is 0 but keeps its place, so later colours do
    // not move up. Entries after the eighth are ignored, and missing ones are 0. The number 42 is
    // read by its digits, giving 0x42.
    TEST_F (ScopeColour, StoredRecentColoursReadTheirHexDigitsOnly)
    {
        open();
        auto& prefs = processor->editorSide().uiPreferencesTree();
        using List = std::array<std::uint32_t, 8>;
        struct Row
        {
            juce::var stored; // void: no property
            List expected;
        };
        const Row rows[]{
            { juce::var(), {} },
            { "", {} },
            { "ff0000ff", { 0xff0000ff } },
            { "FF00ff00,#12,zz,,0x1f", { 0xff00ff00, 0x12, 0, 0, 0x1f } },
            { "1,2,3,4,5,6,7,8,9,10", { 1, 2, 3, 4, 5, 6, 7, 8 } },
            { " a b ,-c", { 0xab, 0xc } },
            { 42, { 0x42 } },
        };
        for (const auto& row : rows)
        {
            SCOPED_TRACE (row.stored.toString());
            prefs = juce::ValueTree ("UIPREFS");
            if (!row.stored.isVoid())
                prefs.setProperty ("recentColours", row.stored, nullptr);
            EXPECT_EQ (editor->scopePanel().loadRecentColours(), row.expected);
        }
        // Without any tree the answer is the same as for an empty list: eight zeros.
        prefs = juce::ValueTree();
        EXPECT_EQ (editor->scopePanel().loadRecentColours(), List{});
    }

    // The row is packed from the left without zeros or repeats. Five stages share one colour and
    // take one swatch; the recent list's copy of that colour and its zeros are skipped, so three
    // recent colours follow and four places stay 0.
    TEST_F (ScopeColour, TheSwatchRowShowsStageColoursFirstThenRecentOnes)
    {
        open();
        auto& ui = processor->editorSide().uiProperties();
        auto& prefs = processor->editorSide().uiPreferencesTree();
        using Row = std::array<std::uint32_t, 8>;

        ui.stageColours = {};
        for (int stage : { 0, 3, 4, 7, 11 })
            ui.stageColours[(size_t) stage] = 0xffe0574f;
        prefs = juce::ValueTree ("UIPREFS");
        prefs.setProperty ("recentColours", "ff4a8dff,ffe0574f,ff54d6a0,0,ffb478ff,0,0,0", nullptr);
        // The parentheses around the expected row are needed: the preprocessor would otherwise
        // split the macro's arguments at the commas inside the braces.
        EXPECT_EQ (editor->scopePanel().stagePaletteRow(),
                   (Row{ 0xffe0574f, 0xff4a8dff, 0xff54d6a0, 0xffb478ff, 0, 0, 0, 0 }));

        // Many distinct stage colours fill the row before any recent one gets a place.
        for (size_t stage = 0; stage < ui.stageColours.size(); ++stage)
            ui.stageColours[stage] = 0xff000100u + (std::uint32_t) stage;
        // The recent colours are still stored, but the first eight stages, in stage order, leave
        // no place for them.
        const auto full = editor->scopePanel().stagePaletteRow();
        for (size_t i = 0; i < full.size(); ++i)
            EXPECT_EQ (full[i], 0xff000100u + (std::uint32_t) i);
    }
} // namespace
} // namespace shaper::test
