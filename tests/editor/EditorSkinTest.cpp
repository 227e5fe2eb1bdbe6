/*
 * Checks what an open editor does when the current skin changes: colours move with their palette
 * slot, captions, pads and plates are restyled, and kept pictures are dropped. Skins are written
 * as folders under three temporary roots, and making one current reaches the editor without a call
 * on the editor itself. A probe label has to be coloured while the skin it is meant to match is
 * shown, because the next change compares it with that skin's colours. Roots, current skin and
 * global colours are shared by the whole process, so the fixture puts them back after each test.
 */
#include "EditorFixture.h"
#include "support/FreshTempFolder.h"
#include "ui/RepaintCounter.h"
#include "ui/curve/CurveEditorTestAccess.h"
#include "ui/skin/GlobalColours.h"
#include "ui/skin/SkinLibrary.h"
#include "ui/skin/SkinTestSupport.h"
#include "zemra/DualXYPopup.h"

namespace shaper::test
{
namespace
{
    namespace skin = ui::skin;

    // The values index the fixture's roots array, so they must follow the order in which SetUp
    // adds the folders.
    enum Root
    {
        builtinRoot = 0,
        commonRoot = 1,
        userRoot = 2
    };

    // Counts the framework's requests to drop a component's kept picture, and its repaints.
    struct PictureCounter : juce::CachedComponentImage
    {
        int released = 0;
        int repaints = 0;

        void paint (juce::Graphics&) override {}
        // Returning false tells JUCE that the repaint ends here: it is counted but not passed on
        // to the parent component.
        bool invalidateAll() override
        {
            ++repaints;
            return false;
        }
        bool invalidate (const juce::Rectangle<int>&) override
        {
            ++repaints;
            return false;
        }
        void releaseResources() override { ++released; }
    };

    // An open editor whose skin roots are three fresh folders. Skins are folders written into one
    // of the roots, loaded by name and installed as current, as a chosen skin is.
    class SkinChange : public EditorFixture
    {
    protected:
        void SetUp() override
        {
            for (const auto* name : { "builtin", "common", "user" })
                roots.add (makeFreshTempFolder (juce::String ("apply-") + name));
            // The roots and the module's state are replaced before the base fixture is set up, so
            // nothing it does can pick up a skin from the real folders.
            skin::setRootsForTesting (roots);
            skin::resetForTesting();
            EditorFixture::SetUp();
        }

        void TearDown() override
        {
            // The probes are children of the editor's content but are owned here. They are
            // detached and destroyed before the base teardown, while their parent is still there
            // to be asked.
            for (auto& probe : probes)
                probe->getParentComponent()->removeChildComponent (probe.get());
            probes.clear();
            EditorFixture::TearDown();
            skin::resetForTesting();
            // The global colours outlive the editor. Without this the next test in the process
            // would start with the last installed skin's palette.
            skin::applyPaletteToGlobals (skin::builtIn().main);
            skin::setRootsForTesting (std::nullopt);
            for (auto& root : roots)
                root.deleteRecursively();
        }

        /** Writes the skin folder with the theme's top-level entries (a plate's image is "wood.png"). */
        juce::File writeSkin (Root root, const juce::String& name, const juce::String& entries)
        {
            // The entries are spliced in between the braces as they are, so callers pass JSON
            // members without an outer pair: accentEntry ("#102030") yields {"accent": "#102030"}.
            // Several entries need their own commas.
            const auto folder = roots[root].getChildFile (name);
            skin::test::writeText (folder.getChildFile ("theme.json"), "{" + entries + "}");
            if (entries.contains ("\"plates\""))
                skin::test::writeImage (folder.getChildFile ("wood.png"), 4, 4, juce::Colours::brown);
            return folder;
        }

        /** Loads the named skin from the roots and makes it current, which every open editor applies. */
        static void install (const juce::String& name)
        {
            // A failed assertion returns from this helper only. The current skin then stays as it
            // was and the calling test goes on.
            auto loaded = skin::loadByName (name);
            ASSERT_EQ (loaded.name, name) << "the folder was found";
            skin::setCurrent (std::move (loaded));
        }

        void installNew (Root root, const juce::String& name, const juce::String& entries)
        {
            writeSkin (root, name, entries);
            install (name);
        }

        static juce::String accentEntry (const char* hex) { return juce::String ("\"accent\": \"") + hex + "\""; }

        /** A label in the editor's content coloured with the colour. */
        juce::Label& probe (juce::Colour colour)
        {
            // Each label is held through a pointer, so a reference handed out earlier stays valid
            // when a later probe makes the vector grow.
            probes.push_back (std::make_unique<juce::Label>());
            auto& label = *probes.back();
            label.setColour (juce::Label::textColourId, colour);
            // The label is added without being made visible. A skin change has to recolour hidden
            // components as well.
            editor->getContent().addChildComponent (label);
            return label;
        }

        static juce::uint32 textColour (juce::Label& label)
        {
            return label.findColour (juce::Label::textColourId).getARGB();
        }

        /** Pixels of the curve editor's own paint that it left fully transparent. */
        int clearCurvePixels()
        {
            auto& curve = editor->curvePanel().area().getCurveEditor();
            // Every fourth pixel both ways is sampled, so the count is about a sixteenth of the
            // clear area. It is meant for comparing two skins, not as an area.
            const auto image = curve.createComponentSnapshot (curve.getLocalBounds(), false);
            int clear = 0;
            for (int y = 0; y < image.getHeight(); y += 4)
                for (int x = 0; x < image.getWidth(); x += 4)
                    clear += image.getPixelAt (x, y).getAlpha() == 0 ? 1 : 0;
            return clear;
        }

        juce::Array<juce::File> roots;
        std::vector<std::unique_ptr<juce::Label>> probes;
    };

    TEST_F (SkinChange, ColoursFollowTheirSlotAndKeepTheirAlpha)
    {
        // This skin is current before the editor opens, so its accent is what the probes below are
        // matched against.
        installNew (builtinRoot, "First", accentEntry ("#102030"));
        open();
        ASSERT_EQ (ui::colours::accent.getARGB(), 0xff102030u);
        auto& plain = probe (ui::colours::accent);
        // Only the red, green and blue parts have to match a slot. The label's own alpha is
        // carried over, so 0x80102030 becomes 0x80a0b0c0.
        auto& faint = probe (ui::colours::accent.withAlpha ((juce::uint8) 0x80));
        auto& literal = probe (juce::Colour (0xff123457));

        installNew (commonRoot, "Second", accentEntry ("#a0b0c0"));
        EXPECT_EQ (textColour (plain), 0xffa0b0c0u);
        EXPECT_EQ (textColour (faint), 0x80a0b0c0u);
        EXPECT_EQ (textColour (literal), 0xff123457u) << "a colour of no slot stays";

        // A skin whose palettes equal the shown one's changes nothing, even when it is another folder.
        installNew (userRoot, "Second copy", accentEntry ("#a0b0c0"));
        // Going back to the earlier folder is a second change between equal palettes, and it too
        // must leave the three labels alone.
        install ("Second");
        EXPECT_EQ (textColour (plain), 0xffa0b0c0u);
        EXPECT_EQ (textColour (faint), 0x80a0b0c0u);
        EXPECT_EQ (textColour (literal), 0xff123457u);
    }

    TEST_F (SkinChange, ATwinColourStaysWithTheSlotItFirstMatched)
    {
        // Two slots share #445566, so the colour alone cannot tell which one a label belongs to.
        installNew (userRoot, "Twins", accentEntry ("#102030") + ", \"panel\": \"#445566\", \"panel2\": \"#445566\"");
        open();
        auto& label = probe (juce::Colour (0xff445566));

        installNew (builtinRoot, "Next", accentEntry ("#102030") + ", \"panel\": \"#010203\", \"panel2\": \"#0a0b0c\"");
        EXPECT_EQ (textColour (label), 0xff010203u) << "the first match is panel";
        // The chosen slot is kept as a property of the label, named after the colour id in hex.
        // Later changes can then go by the slot and need not match the colour again.
        EXPECT_EQ ((int) label.getProperties()["jcslot_" + juce::String::toHexString (juce::Label::textColourId)], 1);

        // Only panel moves here while panel2 keeps #0a0b0c, so a label tied to the wrong twin
        // would not reach #778899.
        installNew (commonRoot, "Third", accentEntry ("#102030") + ", \"panel\": \"#778899\", \"panel2\": \"#0a0b0c\"");
        EXPECT_EQ (textColour (label), 0xff778899u) << "and follows panel from then on";
    }

    TEST_F (SkinChange, SlotColoursTable)
    {
        skin::Skin custom;
        // Green is close to the top so that the lighter shades run into the limit. Slot 19 adds
        // 12, 12 and 16 and gives 1c fc 30; slot 20 adds 16 to red and blue, while green stops at
        // ff.
        custom.main.well = juce::Colour (0xff10f020);
        // Chosen so that the shade in slot 24 is limited at both ends: red 30 - 31 stops at 0,
        // green 240 + 12 gives 252, and blue 252 + 6 stops at 255.
        custom.main.accent = juce::Colour (0xff1ef0fc);
        // Black lets slot 44 show the bare offsets of the first well shade: 12, 12 and 16, which
        // is 0c0c10.
        custom.chrome.well = juce::Colour (0xff000000);
        const auto slots = ui::SkinApplier::slotColours (custom);
        // The rows below index the table up to 49, so a shorter one has to end the test here.
        ASSERT_EQ (slots.size(), 50u);
        // The chrome palette repeats the main palette's layout 25 slots higher: bg at 0 and 25,
        // well at 17 and 42, its first shade at 19 and 44, the accent shade at 24 and 49.
        const std::pair<size_t, juce::uint32> rows[] = {
            { 0, custom.main.bg.getARGB() },
            { 4, 0xff1ef0fc },
            { 17, 0xff10f020 },
            { 18, custom.main.thumb.getARGB() },
            { 19, 0xff1cfc30 },
            { 20, 0xff20ff30 },
            { 21, 0xff27ff38 },
            { 22, 0xff33ff48 },
            { 23, 0xff31ff42 },
            { 24, 0xff00fcff },
            { 25, custom.chrome.bg.getARGB() },
            { 42, 0xff000000 },
            { 44, 0xff0c0c10 },
        };
        for (const auto& [index, expected] : rows)
            EXPECT_EQ (slots[index].getARGB(), expected) << index;
        const auto a = custom.chrome.accent;
        EXPECT_EQ (slots[49].getARGB(), juce::Colour ((juce::uint8) std::max (0, a.getRed() - 31),
                                                      (juce::uint8) std::min (255, a.getGreen() + 12),
                                                      (juce::uint8) std::min (255, a.getBlue() + 6), (juce::uint8) 0xff)
                                            .getARGB());
    }

    TEST_F (SkinChange, CaptionsWarpPadsAndPlates)
    {
        open();
        auto& pad = editor->padPanel().getWarpPads()[1];
        pad.openPopup ({ 100, 100 }, false, nullptr, {});
        ASSERT_TRUE (pad.isPopupOpen());
        // The component takes ownership of the counter, so the raw pointer may be read only while
        // the pop-up exists.
        auto* popupCounter = new PictureCounter();
        pad.view().popup->setCachedComponentImage (popupCounter);
        // Opening the pop-up and attaching the counter can cause repaints of their own, so
        // counting starts after both.
        popupCounter->repaints = 0;

        installNew (commonRoot, "Plated",
                    accentEntry ("#102030") + R"(, "label": "#99aabb", "textOnDark": "#0d0e0f", "plates": {
                        "waveform": {"image": "wood"}, "spectrum": {"image": "wood"},
                        "transfer-editor": {"image": "wood"}})");

        // Captions take the skin's label colour at alpha 0xcc, so #99aabb is read back as
        // 0xcc99aabb.
        for (size_t index : { 2u, 3u, 4u, 8u, 17u, 18u, 19u })
            EXPECT_EQ (editor->getCaption (index).findColour (juce::Label::textColourId).getARGB(), 0xcc99aabbu)
                << index;
        EXPECT_EQ (editor->globalStrip().controls().outDetailLabel().findColour (juce::Label::textColourId).getARGB(),
                   0xcc99aabbu);

        const auto plain = zemra::DualXYControl::defaultPalette();
        for (auto& warpPad : editor->padPanel().getWarpPads())
        {
            // Entries 5 and 6 of the scheme take textOnDark. Entry 4 must still equal the default
            // palette's, which shows that the skin does not replace the whole scheme.
            EXPECT_EQ (warpPad.view().scheme[5].getARGB(), 0xff0d0e0fu);
            EXPECT_EQ (warpPad.view().scheme[6].getARGB(), 0xff0d0e0fu);
            EXPECT_EQ (warpPad.view().scheme[4].getARGB(), plain[4].getARGB());
        }
        // The docked control stands on the warp pads' dark ground and takes their text.
        EXPECT_EQ (editor->dock().getDockedControl().view().scheme[5].getARGB(), 0xff0d0e0fu);
        EXPECT_EQ (editor->dock().getDockedControl().view().scheme[4].getARGB(), plain[4].getARGB());
        EXPECT_GT (popupCounter->repaints, 0) << "an open pad pop-up shows the new scheme";

        EXPECT_FALSE (editor->scopePanel().chrome().getScrollScopeVeil().isOpaque())
            << "a waveform plate shows through the veil";
        EXPECT_TRUE (editor->scopePanel().chrome().getScrollScopeVeil().isPlated());
        EXPECT_EQ (editor->skinApplier().spectrumGroundColour (1.0f).getAlpha(), 0)
            << "a spectrum plate clears the ground";
        EXPECT_TRUE (internals (editor->curvePanel().area().getCurveEditor()).panelFromSkin());
        // This has to be measured before the next skin is installed, since it is compared with the
        // count without a plate.
        const int clearUnderPlate = clearCurvePixels();

        installNew (userRoot, "Bare", accentEntry ("#102030"));
        EXPECT_TRUE (editor->scopePanel().chrome().getScrollScopeVeil().isOpaque());
        EXPECT_FALSE (editor->scopePanel().chrome().getScrollScopeVeil().isPlated());
        EXPECT_EQ (editor->skinApplier().spectrumGroundColour (1.0f).getAlpha(), 0xff);
        // Without a plate the argument becomes the ground's alpha: half of 255 is 127.5, which is
        // rounded up to 128. With the plate above, even 1.0 gave 0.
        EXPECT_EQ (editor->skinApplier().spectrumGroundColour (0.5f).getAlpha(), 128);
        EXPECT_EQ (editor->skinApplier().spectrumGroundColour (0.0f).getAlpha(), 0);
        EXPECT_FALSE (internals (editor->curvePanel().area().getCurveEditor()).panelFromSkin());
        // The added 100 keeps the check meaningful when the plain ground leaves no clear pixel at
        // all: the plate must then still account for more than 100 samples.
        EXPECT_GT (clearUnderPlate, 10 * clearCurvePixels() + 100) << "the curve editor leaves its ground to the plate";
        pad.closePopup();
    }

    TEST_F (SkinChange, ASkinChangeDropsTheBakeAndTheFullAreaPictures)
    {
        open();
        auto popup = std::make_unique<ui::FullAreaPopup> (*editor);
        auto* counter = new PictureCounter();
        popup->setCachedComponentImage (counter);
        popup->open (nullptr, 0);
        // The overlays take the pop-up over here. The counter belongs to the pop-up and moves with
        // it, so the pointer stays usable.
        editor->overlays().setFullAreaPopupForTesting (std::move (popup));
        counter->repaints = 0;
        // A bake is made by hand and checked first. Otherwise the expectations below would also
        // pass for an editor that never had one.
        editor->getSkinBackground().rebake();
        ASSERT_TRUE (editor->getSkinBackground().getBakedBackground().isValid());

        installNew (builtinRoot, "Other", accentEntry ("#405060"));
        EXPECT_FALSE (editor->getSkinBackground().getBakedBackground().isValid());
        EXPECT_FALSE (editor->getSkinBackground().getPlainBake().isValid());
        // Unlike the repaints, this count is not reset after opening, so the skin change must
        // account for the one release since the counter was attached.
        EXPECT_EQ (counter->released, 1);
        EXPECT_GT (counter->repaints, 0);
    }
} // namespace
} // namespace shaper::test
