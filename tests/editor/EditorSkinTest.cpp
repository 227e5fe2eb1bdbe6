#include "EditorFixture.h"
#include "support/FreshTempFolder.h"
#include "ui/skin/GlobalColours.h"
#include "ui/skin/SkinLibrary.h"

namespace shaper::test
{
namespace
{
    namespace skin = ui::skin;

    // An open editor whose skin roots are three fresh folders; skins are installed directly.
    class SkinChange : public EditorFixture
    {
    protected:
        void SetUp() override
        {
            for (const auto* name : { "builtin", "common", "user" })
                roots.add (makeFreshTempFolder (juce::String ("apply-") + name));
            skin::setRootsForTesting (roots);
            skin::resetForTesting();
            EditorFixture::SetUp();
        }

        void TearDown() override
        {
            for (auto& probe : probes)
                probe->getParentComponent()->removeChildComponent (probe.get());
            probes.clear();
            EditorFixture::TearDown();
            skin::resetForTesting();
            skin::applyPaletteToGlobals (skin::builtIn().main);
            skin::setRootsForTesting (std::nullopt);
            for (auto& root : roots)
                root.deleteRecursively();
        }

        static skin::Skin withAccent (juce::Colour accent)
        {
            skin::Skin custom;
            custom.folder = "custom";
            custom.main.accent = accent;
            return custom;
        }

        /** A label in the editor's content coloured with the colour. */
        juce::Label& probe (juce::Colour colour)
        {
            probes.push_back (std::make_unique<juce::Label>());
            auto& label = *probes.back();
            label.setColour (juce::Label::textColourId, colour);
            editor->getContent().addChildComponent (label);
            return label;
        }

        static juce::uint32 textColour (juce::Label& label)
        {
            return label.findColour (juce::Label::textColourId).getARGB();
        }

        juce::Array<juce::File> roots;
        std::vector<std::unique_ptr<juce::Label>> probes;
    };

    TEST_F (SkinChange, ColoursFollowTheirSlotAndKeepTheirAlpha)
    {
        skin::setCurrent (withAccent (juce::Colour (0xff102030)));
        open();
        auto& plain = probe (ui::colours::accent);
        auto& faint = probe (ui::colours::accent.withAlpha ((juce::uint8) 0x80));
        auto& literal = probe (juce::Colour (0xff123457));

        skin::setCurrent (withAccent (juce::Colour (0xffa0b0c0)));
        EXPECT_EQ (textColour (plain), 0xffa0b0c0u);
        EXPECT_EQ (textColour (faint), 0x80a0b0c0u);
        EXPECT_EQ (textColour (literal), 0xff123457u) << "a colour of no slot stays";

        // The same palettes again change nothing.
        skin::setCurrent (withAccent (juce::Colour (0xffa0b0c0)));
        EXPECT_EQ (textColour (plain), 0xffa0b0c0u);
        EXPECT_EQ (textColour (faint), 0x80a0b0c0u);
    }

    TEST_F (SkinChange, ATwinColourStaysWithTheSlotItFirstMatched)
    {
        auto twins = withAccent (juce::Colour (0xff102030));
        twins.main.panel = twins.main.panel2 = juce::Colour (0xff445566);
        skin::setCurrent (twins);
        open();
        auto& label = probe (twins.main.panel2);

        auto next = withAccent (juce::Colour (0xff102030));
        next.main.panel = juce::Colour (0xff010203);
        next.main.panel2 = juce::Colour (0xff0a0b0c);
        skin::setCurrent (next);
        EXPECT_EQ (textColour (label), 0xff010203u) << "the first match is panel";
        EXPECT_EQ ((int) label.getProperties()["jcslot_" + juce::String::toHexString (juce::Label::textColourId)], 1);

        auto third = next;
        third.main.panel = juce::Colour (0xff778899);
        skin::setCurrent (third);
        EXPECT_EQ (textColour (label), 0xff778899u);
    }

    TEST_F (SkinChange, SlotColoursTable)
    {
        skin::Skin custom;
        custom.main.well = juce::Colour (0xff10f020);
        custom.main.accent = juce::Colour (0xff1ef0fc);
        custom.chrome.well = juce::Colour (0xff000000);
        const auto slots = ShaperAudioProcessorEditor::slotColours (custom);
        ASSERT_EQ (slots.size(), 50u);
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
        auto custom = withAccent (juce::Colour (0xff102030));
        custom.main.label = juce::Colour (0xff99aabb);
        custom.main.textOnDark = juce::Colour (0xff0d0e0f);
        skin::Plate plate;
        plate.image = juce::Image (juce::Image::ARGB, 4, 4, true);
        custom.plates["waveform"] = plate;
        custom.plates["spectrum"] = plate;
        skin::setCurrent (custom);

        for (size_t index : { 2u, 3u, 4u, 8u, 17u, 18u, 19u })
            EXPECT_EQ (editor->getCaption (index).findColour (juce::Label::textColourId).getARGB(), 0xcc99aabbu)
                << index;
        EXPECT_EQ (editor->getOutDetailLabel().findColour (juce::Label::textColourId).getARGB(), 0xcc99aabbu);

        const auto plain = zemra::DualXYControl::defaultPalette();
        for (auto& pad : editor->getWarpPads())
        {
            EXPECT_EQ (pad.scheme[5].getARGB(), 0xff0d0e0fu);
            EXPECT_EQ (pad.scheme[6].getARGB(), 0xff0d0e0fu);
            EXPECT_EQ (pad.scheme[4].getARGB(), plain[4].getARGB());
        }
        EXPECT_EQ (editor->getDockedControl().scheme[5].getARGB(), plain[5].getARGB());

        EXPECT_FALSE (editor->getScrollScopeVeil().isOpaque()) << "a waveform plate shows through the veil";
        EXPECT_TRUE (editor->getScrollScopeVeil().plated);
        EXPECT_EQ (editor->spectrumGroundColour (1.0f).getAlpha(), 0) << "a spectrum plate clears the ground";

        skin::setCurrent (withAccent (juce::Colour (0xff102030)));
        EXPECT_TRUE (editor->getScrollScopeVeil().isOpaque());
        EXPECT_EQ (editor->spectrumGroundColour (1.0f).getAlpha(), 0xff);
        EXPECT_EQ (editor->spectrumGroundColour (0.5f).getAlpha(), 128);
        EXPECT_EQ (editor->spectrumGroundColour (0.0f).getAlpha(), 0);
    }

    TEST_F (SkinChange, ASkinChangeDropsTheBake)
    {
        open();
        editor->rebakeSkinForTesting();
        ASSERT_TRUE (editor->getBakedBackground().isValid());
        skin::setCurrent (withAccent (juce::Colour (0xff405060)));
        EXPECT_FALSE (editor->getBakedBackground().isValid());
        EXPECT_FALSE (editor->getPlainBake().isValid());
    }
} // namespace
} // namespace shaper::test
