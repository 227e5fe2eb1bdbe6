/*
 * Checks how a look-and-feel object turns a palette into component colours, fonts, tooltip
 * positions and pixels. The fixture builds the object from a palette of distinct colours, and the
 * drawing tests let it paint into a small off-screen image and compare chosen pixels with colours
 * worked out here. Exact comparisons rely on the integer formula in brighterBits, while blended
 * pixels go through expectNear with a tolerance. Some tests touch state that outlives them, namely
 * the current skin, the image cache and the default typeface, so they restore it at the end or use
 * a key that does not collide.
 */
#include "ui/ZemraLookAndFeel.h"
#include "ui/skin/Contrast.h"

#include "editor/PixelProbe.h"
#include "ui/skin/SkinLibrary.h"

#include <gtest/gtest.h>

namespace
{
using namespace shaper::ui;
using shaper::test::blankImage;
using shaper::test::pixelAt;

// Every member distinct, so a swapped identifier shows.
skin::Palette distinctPalette()
{
    // The members knobTop, track and faderFill are left unset, which lets the derived colour test
    // see the fallbacks first and the explicit values afterwards.
    skin::Palette p;
    p.bg = juce::Colour (0xff010203);
    p.panel = juce::Colour (0xff112233);
    p.panel2 = juce::Colour (0xff203040);
    p.line = juce::Colour (0xff405060);
    p.accent = juce::Colour (0xffe04010);
    p.accent2 = juce::Colour (0xfff0a050);
    p.dim = juce::Colour (0xff607080);
    p.analyzer = juce::Colour (0xff00c0c0);
    p.text = juce::Colour (0xffeeddcc);
    return p;
}

// The brighter rule written out: 255 - f (255 - c) truncated, f = 1 / (1 + k).
juce::uint32 brighterBits (juce::Colour c, float k)
{
    // The cast truncates, so the results are exact bits and not rounded ones. For red 64 and k
    // 0.12, f is 0.8929, 255 - 0.8929 * 191 is 84.46 and the channel becomes 84. The line colour
    // 0xff405060 turns into 0xff546271 this way. Alpha is passed through unchanged.
    const float f = 1.0f / (1.0f + k);
    const auto up = [f] (int v) { return static_cast<juce::uint32> (255 - f * static_cast<float> (255 - v)); };
    return (static_cast<juce::uint32> (c.getAlpha()) << 24) | up (c.getRed()) << 16 | up (c.getGreen()) << 8 |
           up (c.getBlue());
}

// Gives the colour expected when over is painted on under at the given opacity. withAlpha replaces
// the alpha that over already had instead of multiplying it.
juce::Colour blend (juce::Colour under, juce::Colour over, float alpha)
{
    return under.overlaidWith (over.withAlpha (alpha));
}

// Compares red, green and blue but not alpha, so a caller that cares about opacity has to check it
// separately. The tolerance is per channel, in steps of 0 to 255.
void expectNear (juce::Colour actual, juce::Colour expected, int tolerance, const char* what)
{
    EXPECT_NEAR (actual.getRed(), expected.getRed(), tolerance) << what;
    EXPECT_NEAR (actual.getGreen(), expected.getGreen(), tolerance) << what;
    EXPECT_NEAR (actual.getBlue(), expected.getBlue(), tolerance) << what;
}

// Gives each test a fresh look and feel with a known palette. The order of the members matters:
// they are initialised as declared, so the palette must stand before the object that is built from
// it.
struct LookFixture : ::testing::Test
{
    skin::Palette palette = distinctPalette();
    ZemraLookAndFeel lookAndFeel{ palette };
};

TEST_F (LookFixture, PaletteFillsTheTwentyNineColourIds)
{
    const auto& p = palette;
    // The cast selects the overload that takes an alpha byte. A plain int would be ambiguous
    // between that one and the overload taking a float from 0 to 1. Byte 140 is an opacity of
    // about 0.55, 71 about 0.28 and 89 about 0.35.
    const auto a = [] (juce::Colour c, int byte) { return c.withAlpha (static_cast<juce::uint8> (byte)); };
    const std::pair<int, juce::Colour> expected[] = {
        { juce::TextButton::buttonColourId, p.panel2 },
        { juce::TextButton::buttonOnColourId, a (p.accent, 140) },
        { juce::TextButton::textColourOffId, p.text },
        { juce::TextButton::textColourOnId, p.bg },
        { juce::ToggleButton::textColourId, p.text },
        { juce::ToggleButton::tickColourId, p.accent },
        { juce::ComboBox::backgroundColourId, p.panel2 },
        { juce::ComboBox::textColourId, p.text },
        { juce::ComboBox::outlineColourId, p.line },
        { juce::ComboBox::arrowColourId, p.accent },
        { juce::PopupMenu::backgroundColourId, p.panel },
        { juce::PopupMenu::textColourId, p.text },
        { juce::PopupMenu::highlightedBackgroundColourId, a (p.accent, 71) },
        { juce::PopupMenu::highlightedTextColourId, p.accent2 },
        { juce::Slider::textBoxTextColourId, p.text },
        { juce::Slider::textBoxOutlineColourId, juce::Colour (0x00000000) },
        { juce::AlertWindow::backgroundColourId, p.panel },
        { juce::AlertWindow::textColourId, p.text },
        { juce::AlertWindow::outlineColourId, p.line },
        { juce::TextEditor::backgroundColourId, p.bg },
        { juce::TextEditor::textColourId, p.text },
        { juce::TextEditor::outlineColourId, p.line },
        { juce::TextEditor::focusedOutlineColourId, p.accent },
        { juce::TextEditor::highlightColourId, a (p.accent, 89) },
        { juce::TextEditor::highlightedTextColourId, p.text },
        { juce::CaretComponent::caretColourId, p.accent2 },
        { juce::TooltipWindow::backgroundColourId, p.panel2 },
        { juce::TooltipWindow::textColourId, p.text },
        { juce::TooltipWindow::outlineColourId, p.line },
    };
    // Guards the length of the table above, so an entry that is dropped or added by accident is
    // noticed. It does not count the ids that the look and feel itself sets.
    ASSERT_EQ (std::size (expected), 29u);
    // Colours are compared as ARGB words, which includes the alpha of the translucent entries. A
    // failure prints the id in hexadecimal, the form in which JUCE declares its colour ids.
    for (const auto& [id, colour] : expected)
        EXPECT_EQ (lookAndFeel.findColour (id).getARGB(), colour.getARGB()) << std::hex << id;

    // Setting a palette on an existing object must refresh the stored colours as well. Changing
    // one member and reading one id that depends on it is enough to show that the table is filled
    // again.
    auto other = palette;
    other.panel2 = juce::Colour (0xff998877);
    lookAndFeel.setPalette (other);
    EXPECT_EQ (lookAndFeel.findColour (juce::TextButton::buttonColourId).getARGB(), 0xff998877u);
}

TEST (DerivedColours, OptionalMembersOrTheirFallbacksToTheBit)
{
    auto p = distinctPalette();
    // With no explicit member the knob top is panel2 made brighter by 0.38, so red 32 becomes 255
    // - 223 / 1.38, truncated to 93. The track is derived from the line colour in the same way,
    // while the fader fill ends in accent2 untouched.
    EXPECT_EQ (knobTopColour (p).getARGB(), brighterBits (p.panel2, 0.38f));
    EXPECT_EQ (trackColour (p).getARGB(), brighterBits (p.line, 0.1f));
    EXPECT_EQ (faderFillEnd (p).getARGB(), p.accent2.getARGB());
    p.knobTop = juce::Colour (0xff123456);
    p.track = juce::Colour (0xff654321);
    p.faderFill = juce::Colour (0xff336699);
    EXPECT_EQ (knobTopColour (p).getARGB(), 0xff123456u);
    EXPECT_EQ (trackColour (p).getARGB(), 0xff654321u);
    // Unlike the knob top and the track, an explicit fader fill is not returned as it is: the end
    // colour is a brighter shade of it. For 0xff336699 and 0.35 the channels 51, 102 and 153
    // become 103, 141 and 179.
    EXPECT_EQ (faderFillEnd (p).getARGB(), brighterBits (juce::Colour (0xff336699), 0.35f));
}

// Paints one button background on a transparent image of the button's size and returns it. The
// Graphics object is local, so it is gone before the caller reads a pixel.
juce::Image buttonImage (ZemraLookAndFeel& lookAndFeel, juce::TextButton& button, juce::Colour background,
                         bool highlighted, bool down)
{
    auto image = blankImage (button.getWidth(), button.getHeight());
    juce::Graphics g (image);
    lookAndFeel.drawButtonBackground (g, button, background, highlighted, down);
    return image;
}

TEST_F (LookFixture, DarkButtonsAreFlatWithAnInnerRingAndLightUpWhenPressed)
{
    juce::TextButton button;
    button.setSize (80, 30);
    const juce::Colour dark (0xff202020);

    // Hovering brightens the fill by 0.07, which takes the grey level 32 to 46. The centre and a
    // point near the left edge must both have exactly this colour, which rules out a gradient or
    // glow. Column 1 lies on the ring and must be lighter than the fill.
    for (const bool highlighted : { false, true })
    {
        const auto fill = highlighted ? dark.brighter (0.07f) : dark;
        const auto resting = buttonImage (lookAndFeel, button, dark, highlighted, false);
        EXPECT_EQ (pixelAt (resting, 40, 15), fill.getARGB()) << "flat, no glow";
        EXPECT_EQ (pixelAt (resting, 5, 15), fill.getARGB());
        EXPECT_GT (resting.getPixelAt (1, 15).getRed(), fill.getRed() + (highlighted ? 10 : 2)) << "the inner ring";
    }

    const auto pressed = buttonImage (lookAndFeel, button, dark, false, true);
    // The pressed fill is first brightened by 0.14, from 32 to 59, and then covered at 0.3 by the
    // brightened accent, whose red is 228. That gives a red of about 59 * 0.7 + 228 * 0.3 = 110.
    expectNear (pressed.getPixelAt (40, 15), blend (dark.brighter (0.14f), palette.accent.brighter (0.15f), 0.3f), 4,
                "pressed glow 0.3");
    button.setToggleState (true, juce::dontSendNotification);
    const auto toggled = buttonImage (lookAndFeel, button, dark, false, false);
    // A toggled button that is not held down keeps its base colour unbrightened and gets a
    // stronger glow: red is about 32 * 0.52 + 228 * 0.48 = 126.
    expectNear (toggled.getPixelAt (40, 15), blend (dark, palette.accent.brighter (0.15f), 0.48f), 4, "toggled 0.48");
}

TEST_F (LookFixture, CeilingButtonGlowsByItsClampedClipGlow)
{
    juce::TextButton button;
    button.setSize (80, 30);
    // The glow is tied to this component ID, and its strength is read from the clipGlow property
    // set in the loop.
    button.setComponentID ("ceilBtn");
    const juce::Colour bright (0xff808080);
    struct Case
    {
        juce::var glow;
        float amount;
    };
    // Numbers are clamped to 0 to 1, so 5 counts as 1 and -2 as 0. A missing value, a string and a
    // NaN count as 0; the string is not parsed, even though it spells a number. The grey level 128
    // becomes about 173, 182 or 189 for the amounts 0, 0.5 and 1, far enough apart for a tolerance
    // of 2.
    for (const auto& c : { Case{ juce::var(), 0.0f }, Case{ 5.0, 1.0f }, Case{ -2, 0.0f }, Case{ 0.5, 0.5f },
                           Case{ "0.7", 0.0f }, Case{ std::nan (""), 0.0f } })
    {
        // One button serves all the cases, so a void value has to remove the property instead of
        // leaving an earlier one in place.
        if (c.glow.isVoid())
            button.getProperties().remove ("clipGlow");
        else
            button.getProperties().set ("clipGlow", c.glow);
        const auto image = buttonImage (lookAndFeel, button, bright, false, false);
        // No text of the value: JUCE's number formatting cannot take a NaN.
        expectNear (image.getPixelAt (40, 15), bright.brighter (0.55f + 0.4f * c.amount), 2, "clip glow case");
    }
}

TEST_F (LookFixture, TextButtonFontOrder)
{
    juce::TextButton button;
    struct Case
    {
        juce::var fontPx, bigText, smallText;
        float height;
        bool bold;
    };
    // The order is a numeric fontPx, then bigText, then smallText, then the plain 12 px font.
    // Values of the wrong type are passed over: the string "big" falls through to bigText, and
    // "yes" does not count as true. The 22 px case is larger than the button height of 20 given
    // below, so fontPx is not limited by it.
    for (const auto& c : { Case{ 22, true, true, 22.0f, true }, Case{ {}, true, true, 15.0f, true },
                           Case{ {}, {}, true, 10.5f, true }, Case{ {}, {}, {}, 12.0f, false },
                           Case{ "big", true, {}, 15.0f, true }, Case{ {}, "yes", {}, 12.0f, false } })
    {
        button.getProperties().clear();
        if (!c.fontPx.isVoid())
            button.getProperties().set ("fontPx", c.fontPx);
        if (!c.bigText.isVoid())
            button.getProperties().set ("bigText", c.bigText);
        if (!c.smallText.isVoid())
            button.getProperties().set ("smallText", c.smallText);
        const auto font = lookAndFeel.getTextButtonFont (button, 20);
        EXPECT_FLOAT_EQ (font.getHeight(), c.height);
        EXPECT_EQ (font.isBold(), c.bold);
    }
}

TEST_F (LookFixture, ToggleBoxAndMenuSeparator)
{
    juce::ToggleButton toggle;
    toggle.setSize (60, 20);
    for (const bool on : { false, true })
    {
        toggle.setToggleState (on, juce::dontSendNotification);
        auto image = blankImage (60, 20);
        {
            juce::Graphics g (image);
            lookAndFeel.drawToggleButton (g, toggle, false, false);
        }
        // Box (1, 2, 16, 16); when on, the inner square (4.2, 5.2, 9.6, 9.6) is filled with the accent.
        EXPECT_EQ (pixelAt (image, 9, 10), on ? palette.accent.getARGB() : palette.panel2.getARGB());
        // Column 3 lies inside the box but left of the inner square, which starts at 4.2, so it
        // keeps the box colour in both states.
        EXPECT_EQ (pixelAt (image, 3, 10), palette.panel2.getARGB());
    }

    auto menu = blankImage (100, 9);
    {
        juce::Graphics g (menu);
        lookAndFeel.drawPopupMenuItem (g, { 0, 0, 100, 9 }, true, true, false, false, false, {}, {}, nullptr, nullptr);
    }
    // A 1-pixel line at y round(4.5 - 0.5) = 4 from x 8 to 92.
    EXPECT_EQ (pixelAt (menu, 50, 4), brighterBits (palette.line, 0.12f));
    EXPECT_EQ (menu.getPixelAt (50, 3).getAlpha(), 0);
    EXPECT_EQ (menu.getPixelAt (50, 5).getAlpha(), 0);
    // Columns 7 and 92 are the first ones outside the line, since its right end at 92 is
    // exclusive.
    EXPECT_EQ (menu.getPixelAt (7, 4).getAlpha(), 0);
    EXPECT_EQ (menu.getPixelAt (92, 4).getAlpha(), 0);
}

TEST_F (LookFixture, MenuBackgroundAndDisabledComboArrow)
{
    auto menu = blankImage (100, 50);
    {
        juce::Graphics g (menu);
        lookAndFeel.drawPopupMenuBackground (g, 100, 50);
    }
    EXPECT_EQ (pixelAt (menu, 50, 25), palette.panel.getARGB());
    EXPECT_EQ (pixelAt (menu, 0, 25), brighterBits (palette.line, 0.12f));

    juce::ComboBox box;
    // The box does not own the look and feel, so the pointer is cleared again below while both
    // objects still exist.
    box.setLookAndFeel (&lookAndFeel);
    box.setSize (100, 24);
    for (const bool enabled : { true, false })
    {
        box.setEnabled (enabled);
        auto image = blankImage (100, 24);
        {
            juce::Graphics g (image);
            lookAndFeel.drawComboBox (g, 100, 24, false, 0, 0, 0, 0, box);
        }
        // The two opacities lie far apart: over panel2 the accent gives a red of about 214 at 0.95
        // and about 109 at 0.4. The button rectangle is passed as zeros, so the arrow's place at x
        // 87 cannot come from it.
        expectNear (image.getPixelAt (87, 12), blend (palette.panel2, palette.accent, enabled ? 0.95f : 0.4f), 2,
                    enabled ? "enabled arrow" : "disabled arrow");
    }
    box.setLookAndFeel (nullptr);
}

TEST_F (LookFixture, BarAtItsMinimumDrawsBackgroundAndOutlineOnly)
{
    juce::Slider slider (juce::Slider::LinearBar, juce::Slider::NoTextBox);
    slider.setColour (juce::Slider::trackColourId, juce::Colour (0xff00ff00));
    slider.setSize (100, 20);
    struct Case
    {
        float position;
        bool filled;
    };
    // The position is in pixels. Half a pixel still counts as empty, while 80 covers the probe at
    // x 30 with the opaque track colour.
    for (const auto& c : { Case{ 0.0f, false }, Case{ 0.5f, false }, Case{ 80.0f, true } })
    {
        auto image = blankImage (100, 20);
        {
            juce::Graphics g (image);
            lookAndFeel.drawLinearSlider (g, 0, 0, 100, 20, c.position, 0, 100, juce::Slider::LinearBar, slider);
        }
        if (c.filled)
        {
            EXPECT_EQ (pixelAt (image, 30, 10), 0xff00ff00u);
        }
        else
        {
            // The image starts out transparent, so the alpha read here is that of the background
            // itself: 115 of 255, or about 0.45.
            EXPECT_EQ (image.getPixelAt (30, 10).getAlpha(), 115) << "the background only";
            expectNear (image.getPixelAt (30, 10), palette.bg, 1, "background colour");
        }
        EXPECT_EQ (pixelAt (image, 0, 10), brighterBits (palette.line, 0.12f)) << "outline";
    }

    slider.getProperties().set ("paintDimA", 0.5);
    auto dimmed = blankImage (100, 20);
    {
        juce::Graphics g (dimmed);
        lookAndFeel.drawLinearSlider (g, 0, 0, 100, 20, 80.0f, 0, 100, juce::Slider::LinearBar, slider);
    }
    // The dimming has to act on the finished bar. A half-opaque fill over a background that was
    // itself dimmed to about 0.225 would add up to about 0.61, or 156, and not to 128.
    EXPECT_NEAR (dimmed.getPixelAt (30, 10).getAlpha(), 128, 1) << "paintDimA 0.5 halves the fill";
}

TEST_F (LookFixture, KnobImagesAreCachedAndAtLeastSixPixels)
{
    auto p = palette;
    p.knobRim = juce::Colour (0xff0a0b0c); // a key no other test uses
    lookAndFeel.setPalette (p);
    // The image cache is shared by the whole process, so the miss has to be seen before drawing
    // for the hit afterwards to mean anything. A 7 pixel slider leads to a knob image of 6 pixels.
    EXPECT_FALSE (juce::ImageCache::getFromHashCode ((juce::int64) lookAndFeel.proceduralKnobKey (6)).isValid());

    juce::Slider rotary (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    rotary.setSize (7, 7);
    auto image = blankImage (7, 7);
    {
        juce::Graphics g (image);
        lookAndFeel.drawRotarySlider (g, 0, 0, 7, 7, 0.5f, -2.0f, 2.0f, rotary);
    }
    EXPECT_TRUE (juce::ImageCache::getFromHashCode ((juce::int64) lookAndFeel.proceduralKnobKey (6)).isValid());
    EXPECT_EQ (lookAndFeel.knobImage (2).getWidth(), 6);

    const auto first = lookAndFeel.knobImage (40);
    const auto again = lookAndFeel.knobImage (40);
    // Comparing two juce::Image objects tests whether they refer to the same pixel data, not
    // whether the pixels look alike, so a second rendering would fail here.
    EXPECT_EQ (first, again) << "the same shared pixels";
    EXPECT_EQ (first.getWidth(), 40);
    EXPECT_EQ (first.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_GT (first.getPixelAt (20, 20).getAlpha(), 250);
}

TEST_F (LookFixture, SkinKnobIsRescaledPerSizeAndPerGeneration)
{
    skin::Skin skin;
    skin.knob = blankImage (10, 10);
    skin.knob.clear (skin.knob.getBounds(), juce::Colour (0xffff0000));
    skin::setCurrent (skin);
    const auto small = lookAndFeel.knobImage (20);
    const auto large = lookAndFeel.knobImage (30);
    EXPECT_EQ (small.getWidth(), 20);
    EXPECT_EQ (large.getWidth(), 30);
    EXPECT_EQ (pixelAt (small, 10, 10), 0xffff0000u);
    EXPECT_EQ (lookAndFeel.knobImage (20), small);

    // The very same skin is set again, so neither the source image nor the size has changed. A
    // cache keyed on these two alone would hand back the old image.
    skin::setCurrent (skin);
    const auto afterChange = lookAndFeel.knobImage (20);
    EXPECT_FALSE (afterChange == small) << "a new generation rescales again";
    // An invalid source gives an invalid image, and a size of zero or less is raised to one pixel.
    EXPECT_EQ (cachedSkinImage (juce::Image(), 5, 5, 65), juce::Image());
    EXPECT_EQ (cachedSkinImage (skin.knob, 0, -4, 99).getWidth(), 1);
    // The current skin is global, so it has to be reset for the tests that follow. The checks
    // above are EXPECTs, which do not leave the test early, so this line is still reached when one
    // fails.
    skin::resetForTesting();
}

TEST_F (LookFixture, TooltipOpensAwayFromTheNearEdgesInsideTheParent)
{
    const juce::Rectangle<int> parent (0, 0, 400, 300);
    struct Case
    {
        juce::Point<int> pointer;
        bool left, above;
    };
    // Each corner of the parent is tried. At (390, 290) the tip must end left of and above the
    // pointer, at (10, 10) it must reach past it to the right and below. Both outcomes are
    // compared, so a tip that opens to the wrong side fails too.
    for (const auto& c : { Case{ { 390, 290 }, true, true }, Case{ { 10, 10 }, false, false },
                           Case{ { 399, 5 }, true, false }, Case{ { 5, 299 }, false, true } })
    {
        const auto bounds = lookAndFeel.getTooltipBounds ("Drag: moves the value", c.pointer, parent);
        EXPECT_TRUE (parent.contains (bounds)) << c.pointer.toString();
        EXPECT_EQ (bounds.getRight() <= c.pointer.x, c.left) << c.pointer.toString();
        EXPECT_EQ (bounds.getBottom() <= c.pointer.y, c.above) << c.pointer.toString();
    }
}

TEST (ZemraLookAndFeel, MenuSectionHeadersReadOnTheMenuOfALightSkin)
{
    // Only the panel and the text are made light-skin colours; the rest stays as built in. A
    // header colour taken over unadjusted could therefore be too faint on the pale panel. This id
    // is not part of the table of 29 checked above.
    skin::Palette light = skin::builtInPalette();
    light.panel = juce::Colour (0xffeeeae2);
    light.text = juce::Colour (0xff1e1c1a);
    const ZemraLookAndFeel lookAndFeel (light);
    const auto header = lookAndFeel.findColour (juce::PopupMenu::headerTextColourId);
    const auto ground = lookAndFeel.findColour (juce::PopupMenu::backgroundColourId);
    EXPECT_EQ (ground.getARGB(), light.panel.getARGB());
    EXPECT_GE (skin::contrastRatio (header, ground), skin::minimumTextContrast) << header.toDisplayString (true);
}

TEST (DefaultTypeface, OnlyAnInstalledLucidaBecomesTheDefaultSansSerif)
{
    // The list of installed fonts is replaced by a fixed one, so the result does not depend on the
    // machine that runs the test.
    ZemraLookAndFeel::setTypefaceList ([] { return juce::StringArray{ "DejaVu Sans", "lucida sans unicode" }; });
    ZemraLookAndFeel::applyDefaultTypeface();
    EXPECT_EQ (ZemraLookAndFeel::appliedDefaultTypeface(), juce::String()) << "the match is case-sensitive";

    ZemraLookAndFeel::setTypefaceList ([] { return juce::StringArray{ "DejaVu Sans", "Lucida Sans Unicode" }; });
    {
        // Constructing an object is enough to apply the typeface, with no explicit call. The
        // second construction below must leave the name as it is.
        const ZemraLookAndFeel made;
    }
    EXPECT_EQ (ZemraLookAndFeel::appliedDefaultTypeface(), "Lucida Sans Unicode");
    {
        const ZemraLookAndFeel second;
    }
    EXPECT_EQ (ZemraLookAndFeel::appliedDefaultTypeface(), "Lucida Sans Unicode");

    // Back to the framework's own default for the tests that follow.
    juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypefaceName ({});
    ZemraLookAndFeel::setTypefaceList ({});
}

} // namespace
