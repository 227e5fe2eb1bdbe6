/*
 * Checks how a Palette becomes the colours in use. applyPaletteToGlobals copies it into the
 * variables of the colours namespace, filling unset optionals and deriving tints, while
 * retintXYScheme rebuilds the nine-entry scheme of DualXYControl. Both write process-wide state,
 * so tests that change it put it back: the global ones apply a default Palette, the scheme ones
 * use a fixture. The contrast and hue helpers are also tested by themselves, with colours and
 * angles worked out by hand.
 */
#include "ui/skin/Contrast.h"
#include "ui/skin/GlobalColours.h"
#include "zemra/DualXYControl.h"

#include <gtest/gtest.h>

#include <cmath>

namespace shaper::ui::skin
{
namespace
{

    // Comparing the packed value includes alpha, so two colours that differ only in transparency
    // do not count as equal.
    juce::uint32 argb (juce::Colour c)
    {
        return c.getARGB();
    }

    TEST (Palette, EmberAndBuiltInValues)
    {
        const Palette ember;
        const Palette built = builtInPalette();
        struct Row
        {
            // A pointer to member lets one row read the same colour from both palettes.
            juce::Colour Palette::*member;
            juce::uint32 emberValue, builtInValue;
        };
        const Row rows[] = {
            { &Palette::bg, 0xff0a0806, 0xff080807 },        { &Palette::panel, 0xff15100b, 0xff11100e },
            { &Palette::panel2, 0xff1e140d, 0xff17140f },    { &Palette::line, 0xff3a2015, 0xff2c2117 },
            { &Palette::accent, 0xffff5a24, 0xffff9f3d },    { &Palette::accent2, 0xffff9d5a, 0xffffc16d },
            { &Palette::dim, 0xff8a4a26, 0xff6f4a25 },       { &Palette::analyzer, 0xff00b8c0, 0xff00c6c8 },
            { &Palette::input, 0xff4a8dff, 0xff4a8dff },     { &Palette::output, 0xffe9c44f, 0xffe9c44f },
            { &Palette::preEq, 0xffffa52e, 0xffffa52e },     { &Palette::clip, 0xffe0491f, 0xffe0491f },
            { &Palette::warn, 0xffe0574f, 0xffe0574f },      { &Palette::amber, 0xffe8a33d, 0xffe8a33d },
            { &Palette::buttonOff, 0xff2a2a30, 0xff2a2a30 }, { &Palette::well, 0xff23232a, 0xff23232a },
            { &Palette::thumb, 0xffe8e8ec, 0xffe8e8ec },     { &Palette::text, 0xffefe2d4, 0xffe6ddcf },
            { &Palette::textDim, 0xffa88f76, 0xff9a8b78 },
        };
        for (const auto& row : rows)
        {
            EXPECT_EQ (argb (ember.*row.member), row.emberValue);
            EXPECT_EQ (argb (built.*row.member), row.builtInValue);
        }
        for (const auto* p : { &ember, &built })
        {
            // Both palettes carry the same name although their colours differ, for example accent
            // 0xffff5a24 against 0xffff9f3d, so the name cannot tell them apart.
            EXPECT_EQ (p->name, "Ember");
            // The optional colours must start unset. A value here would count as chosen by a skin
            // and switch off the fallbacks tested further down.
            EXPECT_FALSE (p->label || p->meter || p->faderFill || p->knobTop || p->knobRim || p->scopeGround ||
                          p->spectrumGround || p->editorGround || p->track || p->ceilingLine || p->textOnDark ||
                          p->textOnDarkDim);
            EXPECT_FALSE (p->fieldInset);
            EXPECT_EQ (p->curveGlow, 1.0f);
        }
    }

    TEST (Palette, ColourKeysComeInReadingOrder)
    {
        const char* expected[] = { "bg",           "panel",       "panel2",         "line",         "accent",
                                   "accent2",      "dim",         "analyzer",       "text",         "textDim",
                                   "input",        "output",      "preEq",          "clip",         "warn",
                                   "amber",        "buttonOff",   "well",           "thumb",        "label",
                                   "meter",        "faderFill",   "knobTop",        "knobRim",      "scopeGround",
                                   "track",        "ceilingLine", "spectrumGround", "editorGround", "textOnDark",
                                   "textOnDarkDim" };
        // Asserted first because the loop uses the index of colourKeys on the expected array as
        // well.
        ASSERT_EQ (colourKeys.size(), std::size (expected));
        for (std::size_t i = 0; i < colourKeys.size(); ++i)
        {
            EXPECT_STREQ (colourKeys[i].key, expected[i]);
            // Required keys fill the front of the list, so a required key placed after an optional
            // one, or a count left unchanged, fails here.
            EXPECT_EQ (colourKeys[i].isRequired(), static_cast<int> (i) < requiredColourKeyCount);
        }
    }

    // The 27 variables with their "Ember" values; the tints are well 0xff23232a plus their offsets.
    TEST (GlobalColours, EmberValuesOfAllVariables)
    {
        applyPaletteToGlobals (Palette());
        using namespace colours;
        // With no optionals set, label and meter take accent, ceilingLine takes warn, and the text
        // colours for dark grounds take the plain ones. The tints add per channel: wellCool is
        // 0x23 + 12, 0x23 + 12 and 0x2a + 16, which gives 0x2f2f3a.
        const std::pair<juce::Colour*, juce::uint32> rows[] = {
            { &panel, 0xff15100b },          { &text, 0xffefe2d4 },          { &textDim, 0xffa88f76 },
            { &textOnDark, 0xffefe2d4 },     { &textOnDarkDim, 0xffa88f76 }, { &accent, 0xffff5a24 },
            { &preEq, 0xffffa52e },          { &input, 0xff4a8dff },         { &output, 0xffe9c44f },
            { &well, 0xff23232a },           { &clip, 0xffe0491f },          { &warn, 0xffe0574f },
            { &amber, 0xffe8a33d },          { &buttonOff, 0xff2a2a30 },     { &thumb, 0xffe8e8ec },
            { &label, 0xffff5a24 },          { &meter, 0xffff5a24 },         { &ceilingLine, 0xffe0574f },
            { &spectrumGround, 0xff070709 }, { &scopeGround, 0xff06070b },   { &wellCool, 0xff2f2f3a },
            { &wellWarm, 0xff332d2e },       { &wellLift, 0xff33333a },      { &rim, 0xff3a3a42 },
            { &rimBright, 0xff44444c },      { &rimCool, 0xff464652 },       { &rimWarm, 0xff4b4242 },
        };
        for (const auto& [variable, value] : rows)
            EXPECT_EQ (argb (*variable), value);
        EXPECT_EQ (activePalette.name, "Ember");
    }

    TEST (GlobalColours, NearWhiteTranslucentWellCapsTintsAndMakesThemOpaque)
    {
        Palette p;
        // Red 0xf8 is 248, so even the smallest red offset, 12, passes 255 and must stop there
        // instead of wrapping. Green and blue leave room for the small offsets: wellWarm gets 240
        // + 10 = 0xfa and 250 + 4 = 0xfe.
        p.well = juce::Colour (0x80f8f0fa);
        applyPaletteToGlobals (p);
        using namespace colours;
        for (const auto* tint : { &wellCool, &wellWarm, &wellLift, &rim, &rimBright, &rimCool, &rimWarm })
        {
            EXPECT_EQ (tint->getAlpha(), 0xff);
            EXPECT_EQ (tint->getRed(), 0xff);
            EXPECT_GE (tint->getGreen(), 0xf0 + 10);
            EXPECT_GE (tint->getBlue(), 0xfa + 4);
        }
        EXPECT_EQ (argb (wellWarm), 0xfffffafeu);
        EXPECT_EQ (argb (rimCool), 0xffffffffu);
        // Only the tints become opaque; the well itself keeps its alpha of 0x80.
        EXPECT_EQ (argb (well), 0x80f8f0fa);
        // The variables outlive the test, so the default colours are put back for whatever runs
        // next.
        applyPaletteToGlobals (Palette());
    }

    TEST (GlobalColours, UnsetOptionalsFallBackAndSetOnesCount)
    {
        Palette p;
        p.accent = juce::Colour (0xff123456);
        p.warn = juce::Colour (0xff654321);
        applyPaletteToGlobals (p);
        EXPECT_EQ (argb (colours::label), 0xff123456u);
        EXPECT_EQ (argb (colours::meter), 0xff123456u);
        EXPECT_EQ (argb (colours::ceilingLine), 0xff654321u);
        // The two scope grounds fall back to fixed colours, so the changed accent and warn leave
        // them as they were.
        EXPECT_EQ (argb (colours::spectrumGround), 0xff070709u);
        EXPECT_EQ (argb (colours::scopeGround), 0xff06070bu);

        p.label = juce::Colour (0xff010203);
        p.ceilingLine = juce::Colour (0xff040506);
        p.spectrumGround = juce::Colour (0xff070809);
        p.textOnDark = juce::Colour (0xff0a0b0c);
        // Applying the palette again must replace the fallbacks from the first call with the
        // colours that are now set.
        applyPaletteToGlobals (p);
        EXPECT_EQ (argb (colours::label), 0xff010203u);
        EXPECT_EQ (argb (colours::ceilingLine), 0xff040506u);
        EXPECT_EQ (argb (colours::spectrumGround), 0xff070809u);
        EXPECT_EQ (argb (colours::textOnDark), 0xff0a0b0cu);
        applyPaletteToGlobals (Palette());
    }

    // Restores the shared scheme in the destructor, which runs even when an assertion ends the
    // test body early, so a retint does not leak into later tests.
    class XYScheme : public ::testing::Test
    {
    protected:
        ~XYScheme() override { zemra::DualXYControl::defaultPalette() = zemra::DualXYControl::baseScheme(); }
    };

    TEST_F (XYScheme, EmberAccentKeepsTheBaseButFollowsALabel)
    {
        // The accent stays at Ember's default, which keeps the base scheme. The text, panel2 and
        // analyzer colours are changed to show that they have no effect in that case.
        Palette p;
        p.text = juce::Colour (0xff111111);
        p.panel2 = juce::Colour (0xff222222);
        p.analyzer = juce::Colour (0xff333333);
        // A label that reads on the controls' dark ground (a dark one gives way, see below).
        p.label = juce::Colour (0xffc4c4c4);
        retintXYScheme (p);

        const auto base = zemra::DualXYControl::baseScheme();
        const auto& scheme = zemra::DualXYControl::defaultPalette();
        // Entry 6 is left out because it alone follows the label.
        for (int i : { 0, 1, 2, 3, 4, 5, 7, 8 })
            EXPECT_EQ (argb (scheme[i]), argb (base[i])) << i;
        EXPECT_EQ (argb (scheme[6]), 0xffc4c4c4u);

        // The retint must start from the base each time: with the label gone, entry 6 goes to the
        // base's text entry 5 and does not keep the earlier label colour.
        p.label.reset();
        retintXYScheme (p);
        EXPECT_EQ (argb (scheme[6]), argb (base[5]));
    }

    TEST_F (XYScheme, ALightSkinsDarkTextGivesWayToTextThatReadsOnTheDarkGround)
    {
        // A light skin: dark text and label, with and without a text colour for dark grounds.
        Palette p;
        p.accent = juce::Colour (0xff2480ff);
        p.text = juce::Colour (0xff1a1c20);
        p.label = juce::Colour (0xff30343a);
        retintXYScheme (p);
        // A reference, so the checks after later retints see the new entries without fetching the
        // scheme again.
        const auto& scheme = zemra::DualXYControl::defaultPalette();
        const auto base = zemra::DualXYControl::baseScheme();
        // The accent differs from Ember's, so the palette's text would normally be used. It is too
        // dark for the ground in entry 0, and without textOnDark both text entries fall back to
        // the base's entry 5.
        EXPECT_EQ (argb (scheme[5]), argb (base[5]));
        EXPECT_EQ (argb (scheme[6]), argb (base[5]));
        EXPECT_GE (contrastRatio (scheme[5], scheme[0]), minimumTextContrast);

        p.textOnDark = juce::Colour (0xfff0f0e8);
        retintXYScheme (p);
        EXPECT_EQ (argb (scheme[5]), 0xfff0f0e8u);
        // The dark label is still set, and it gives way to textOnDark just as the plain text does.
        EXPECT_EQ (argb (scheme[6]), 0xfff0f0e8u);

        // A near-black text for dark grounds does not read there either.
        p.textOnDark = juce::Colour (0xff0d0e0f);
        retintXYScheme (p);
        EXPECT_EQ (argb (scheme[5]), argb (base[5]));
    }

    TEST_F (XYScheme, ThePopupShadeCarriesTheTextWrittenOnIt)
    {
        // The pop-up's tabs, chips and boxes fill with entry 7 and write entry 5 on it.
        Palette light;
        light.accent = juce::Colour (0xff2468c8);
        light.text = juce::Colour (0xff1a1c20);
        light.panel2 = juce::Colour (0xffe0dbd0);
        retintXYScheme (light);
        const auto& scheme = zemra::DualXYControl::defaultPalette();
        // A pale panel2 under light text would be unreadable, so entry 7 is judged against both
        // text entries and not against a fixed colour.
        EXPECT_GE (contrastRatio (scheme[5], scheme[7]), minimumTextContrast);
        EXPECT_GE (contrastRatio (scheme[6], scheme[7]), minimumTextContrast);

        // A dark skin's own panel colour carries its light text and stays.
        Palette dark;
        dark.accent = juce::Colour (0xff2480ff);
        dark.text = juce::Colour (0xffe8e8ec);
        dark.panel2 = juce::Colour (0xff1a1c24);
        retintXYScheme (dark);
        EXPECT_EQ (argb (scheme[7]), 0xff1a1c24u);
    }

    TEST (Contrast, ALiftedColourReadsAndKeepsItsHueAndAlpha)
    {
        const juce::Colour nearBlack (0xff05070c), paper (0xffe8e4dc);
        const juce::Colour darkBlue (0xff344c8a);
        // A colour that already has enough contrast must come back unchanged, bit for bit.
        EXPECT_EQ (argb (liftedToRead (juce::Colour (0xffece0d3), nearBlack)), 0xffece0d3u) << "already reads";

        const auto lifted = liftedToRead (darkBlue, nearBlack);
        EXPECT_GE (contrastRatio (lifted, nearBlack), minimumTextContrast);
        // A jump straight to white would also pass the minimum, so this upper bound is what
        // catches a lift that goes too far.
        EXPECT_LT (contrastRatio (lifted, nearBlack), 4.0) << "no further than it needs";
        EXPECT_GT (lifted.getBlue(), lifted.getRed()) << "still a blue";

        // On a light ground the adjustment has to go the other way, towards dark.
        const auto darkened = liftedToRead (juce::Colour (0xffb0b8c8), paper);
        EXPECT_GE (contrastRatio (darkened, paper), minimumTextContrast);
        EXPECT_LT (darkened.getPerceivedBrightness(), 0.6f);

        EXPECT_EQ (liftedToRead (darkBlue.withAlpha ((juce::uint8) 0x80), nearBlack).getAlpha(), 0x80);
    }

    TEST (Contrast, RatiosFollowLuminanceAndTheFallbackPicksTheBetterOfBlackAndWhite)
    {
        // The ratio is (lighter + 0.05) / (darker + 0.05) on luminance, so white and black give
        // 1.05 / 0.05 = 21, and equal colours give 1.
        EXPECT_NEAR (contrastRatio (juce::Colours::black, juce::Colours::white), 21.0, 1e-9);
        EXPECT_NEAR (contrastRatio (juce::Colour (0xff777777), juce::Colour (0xff777777)), 1.0, 1e-9);
        EXPECT_NEAR (contrastRatio (juce::Colours::white, juce::Colours::black), 21.0, 1e-9) << "either order";
        const juce::Colour dim (0xffa88f76), brightOrange (0xffff8a3c), nearBlack (0xff0c0805);
        EXPECT_TRUE (readsOn (dim, nearBlack));
        EXPECT_FALSE (readsOn (dim, brightOrange));
        // Mind the argument order: readsOn takes the text colour first, readableOn takes the
        // ground first. The wanted colour is returned if it reads; otherwise black or white is,
        // whichever contrasts more, so orange gets black and near-black gets white.
        EXPECT_EQ (argb (readableOn (brightOrange, dim)), 0xff000000u);
        EXPECT_EQ (argb (readableOn (nearBlack, juce::Colour (0xff202020))), 0xffffffffu);
        EXPECT_EQ (argb (readableOn (nearBlack, dim)), argb (dim));
    }

    TEST_F (XYScheme, OtherAccentTurnsHuesAndTakesPaletteColours)
    {
        Palette p;
        p.accent = juce::Colour (0xff2480ff);
        retintXYScheme (p);
        const auto base = zemra::DualXYControl::baseScheme();
        const auto& scheme = zemra::DualXYControl::defaultPalette();
        for (int i = 0; i <= 4; ++i)
        {
            // Entries 0 to 4 turn by the hue step from Ember's accent to the new one and keep
            // their brightness, so dark grounds stay dark.
            EXPECT_EQ (argb (scheme[i]), argb (rotateSchemeColour (base[i], juce::Colour (0xffff5a24), p.accent)));
            EXPECT_NEAR (scheme[i].getBrightness(), base[i].getBrightness(), 0.01f);
        }
        // The expected values above come from the same rotate function, so this checks separately
        // that the hue really moved from orange towards blue.
        EXPECT_GT (scheme[3].getBlue(), scheme[3].getRed());
        EXPECT_EQ (argb (scheme[5]), argb (p.text));
        // No label is set, so entry 6 takes the text colour like entry 5.
        EXPECT_EQ (argb (scheme[6]), argb (p.text));
        EXPECT_EQ (argb (scheme[7]), argb (p.panel2));
        EXPECT_EQ (argb (scheme[8]), argb (p.analyzer));
    }

    TEST (RotateSchemeColour, SameEndsAndAlpha)
    {
        const juce::Colour c (0x80336699);
        // Equal ends must give the input back exactly, without rounding from a trip through hue
        // and back.
        EXPECT_EQ (argb (rotateSchemeColour (c, juce::Colour (0xff00ff00), juce::Colour (0xff00ff00))), 0x80336699u);
        const auto turned = rotateSchemeColour (c, juce::Colour (0xffff0000), juce::Colour (0xff00ff00));
        EXPECT_EQ (turned.getAlpha(), 0x80);
        // Red to green is a third of a turn. The input's hue is 210 degrees, about 0.583, so the
        // result should be near 0.917; fmod would wrap a sum above 1.
        EXPECT_NEAR (turned.getHue(), std::fmod (c.getHue() + 1.0f / 3.0f, 1.0f), 0.01f);
    }

    TEST (LerpHueDegrees, Cases)
    {
        struct Case
        {
            float a, b, t, expected;
        };
        // The shorter way round is taken: 350 to 10 passes through 0, and 0 to 190 goes back 170
        // degrees, so half of it is -85, or 275. The tie at 180 goes upwards. Results are wrapped
        // below 360, so 400 at the start gives 40. A t of 1.5 stops at the end value, and NaN also
        // gives the end, with -30 wrapped to 330.
        const Case cases[] = {
            { 350.0f, 10.0f, 0.5f, 0.0f },  { 10.0f, 350.0f, 0.5f, 0.0f },  { 0.0f, 180.0f, 0.5f, 90.0f },
            { 0.0f, 190.0f, 0.5f, 275.0f }, { 20.0f, -30.0f, NAN, 330.0f }, { 400.0f, 10.0f, 0.0f, 40.0f },
            { 10.0f, 20.0f, 1.5f, 20.0f },
        };
        for (const auto& c : cases)
            EXPECT_NEAR (lerpHueDegrees (c.a, c.b, c.t), c.expected, 1.0e-3f) << c.a << " " << c.b << " " << c.t;
    }

} // namespace
} // namespace shaper::ui::skin
