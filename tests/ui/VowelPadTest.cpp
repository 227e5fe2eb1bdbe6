/*
 * Checks how a point on the vowel pad is attracted to nearby glyphs, described in words, converted
 * between table, pad and screen coordinates, and painted. Most tests look up a glyph in the
 * built-in table, step a known distance away from it and compare the returned point with the
 * original: an equal point means that nothing pulled. A SnapState passed from call to call carries
 * the latch, so those calls depend on their order and on the time given; with a null state each
 * result stands alone.
 */
#include "ui/VowelPad.h"
#include "ui/VowelGlyphsClear.h"
#include "ui/skin/Contrast.h"

#include <gtest/gtest.h>

namespace shaper::vowel
{
namespace
{
    // Vowels are decoded as UTF-8 because many of the letters lie outside ASCII. A pair that is
    // missing from the table fails the test with its names in the message.
    int indexOf (const char* set, const char* vowel)
    {
        const auto& table = glyphTable();
        for (size_t i = 0; i < table.size(); ++i)
            if (table[i].set == set && table[i].vowel == juce::String::fromUTF8 (vowel))
                return (int) i;
        ADD_FAILURE() << set << " " << vowel;
        return -1;
    }

    // The place as stored in the table, before any orientation is applied.
    juce::Point<float> placeOf (int index)
    {
        const auto& glyph = glyphTable()[(size_t) index];
        return { glyph.padX, glyph.padY };
    }
} // namespace

TEST (VowelPad, CrowdedGlyphsCaptureWithinHalfTheirDistance)
{
    const auto a = indexOf ("Dutch", "ɛ");
    const auto b = indexOf ("Swedish", "ɛ");
    const std::vector<int> pair{ a, b };
    const auto gap = placeOf (a).getDistanceFrom (placeOf (b));
    ASSERT_NEAR (gap, 0.06f, 0.001f);
    // Half of the 0.06 gap is 0.03, which is below the soft cap of 0.05, so the circles of the two
    // glyphs touch but do not overlap. Alone, the glyph gets the full cap.
    EXPECT_FLOAT_EQ (captureRadius (a, pair, captureCap (snapSoft)), 0.5f * gap);
    EXPECT_FLOAT_EQ (captureRadius (a, { a }, captureCap (snapSoft)), 0.05f);

    // Straight out from a, away from b: pulled just inside half the gap, free just beyond it.
    const auto away = (placeOf (a) - placeOf (b)) / gap;
    const auto inside = placeOf (a) + away * 0.028f;
    const auto outside = placeOf (a) + away * 0.032f;
    // At 0.028 in a radius of 0.03 the soft pull gives 0.028^2 / 0.03 = 0.0261, below the 0.0275
    // limit; an unpulled point would stay at 0.028.
    EXPECT_LT (nearestGlyph (inside, pair, snapSoft, nullptr, -1.0).getDistanceFrom (placeOf (a)), 0.0275f);
    EXPECT_EQ (nearestGlyph (outside, pair, snapSoft, nullptr, -1.0), outside);
    EXPECT_EQ (nearestGlyph (inside, pair, snapOff, nullptr, -1.0), inside);
    // With no glyphs to choose from, even hard snapping returns the point unchanged.
    EXPECT_EQ (nearestGlyph (inside, {}, snapHard, nullptr, -1.0), inside);
}

TEST (VowelPad, HardSnapLandsOnTheGlyphInsideHalfItsRadius)
{
    const auto i = indexOf ("American", "i");
    const std::vector<int> alone{ i };
    EXPECT_FLOAT_EQ (captureRadius (i, alone, captureCap (snapHard)), 0.09f);
    const auto centre = placeOf (i);
    const juce::Point<float> left{ -1.0f, 0.0f };
    // Half of the radius 0.09 is 0.045, so a point at 0.03 lands exactly on the glyph.
    EXPECT_EQ (nearestGlyph (centre + left * 0.03f, alone, snapHard, nullptr, -1.0), centre);
    // Beyond 0.045 the pull eases off: (0.06 - 0.045) x 2 = 0.03, a line that reaches the full
    // 0.09 at the rim and so leaves no jump there.
    EXPECT_NEAR (nearestGlyph (centre + left * 0.06f, alone, snapHard, nullptr, -1.0).getDistanceFrom (centre), 0.03f,
                 1.0e-5f);
    // SOFT at 0.03 of radius 0.05: 0.03^2 / 0.05.
    EXPECT_NEAR (nearestGlyph (centre + left * 0.03f, alone, snapSoft, nullptr, -1.0).getDistanceFrom (centre), 0.018f,
                 1.0e-5f);
    // At distance zero there is no direction to pull along; the place itself must come back.
    EXPECT_EQ (nearestGlyph (centre, alone, snapSoft, nullptr, -1.0), centre);
}

TEST (VowelPad, OnlyARestInsideTheCircleLatchesUntilThePointerLeaves)
{
    const auto i = indexOf ("American", "i");
    const std::vector<int> alone{ i };
    const auto centre = placeOf (i);
    SnapState state;
    double now = 1000.0;
    for (int step = 0; step < 30; ++step, now += 20.0)
    {
        // The farthest step is (0.02, 0.029), about 0.035 from the glyph and inside the soft
        // radius of 0.05. A pointer that keeps moving is pulled at each step and does not latch,
        // although it spends 580 ms in the circle.
        const auto point = centre + juce::Point<float> (0.02f, 0.001f * (float) step);
        EXPECT_NE (nearestGlyph (point, alone, snapSoft, &state, now), point) << step;
        EXPECT_EQ (state.latched, -1);
        EXPECT_EQ (state.candidate, i);
    }

    // The loop has already added 20 ms, so the next call comes 420 ms after the last one. That
    // pause counts as the rest, even though the point it brings is a new one.
    now += 400.0;
    const auto rested = centre + juce::Point<float> (0.03f, 0.0f);
    EXPECT_EQ (nearestGlyph (rested, alone, snapSoft, &state, now), rested);
    EXPECT_EQ (state.latched, i);
    // Still inside the radius at 0.04, but latched, so the pointer can be placed freely near the
    // glyph.
    const auto free = centre + juce::Point<float> (0.0f, 0.04f);
    EXPECT_EQ (nearestGlyph (free, alone, snapSoft, &state, now + 20.0), free);

    // 0.07 is outside the radius of 0.05. Leaving clears both the latch and the candidate, which
    // is why the return to 0.02 is pulled again.
    const auto out = centre + juce::Point<float> (0.0f, 0.07f);
    EXPECT_EQ (nearestGlyph (out, alone, snapSoft, &state, now + 40.0), out);
    EXPECT_EQ (state.latched, -1);
    EXPECT_EQ (state.candidate, -1);
    const auto back = centre + juce::Point<float> (0.0f, 0.02f);
    EXPECT_NE (nearestGlyph (back, alone, snapSoft, &state, now + 60.0), back);
}

TEST (VowelPad, OmittedGlyphsAreNeitherPulledTowardsNorNamed)
{
    const auto rhotic = indexOf ("American", "ɝ");
    const auto place = placeOf (rhotic);
    EXPECT_EQ (nearestGlyph (place, { rhotic }, snapHard, nullptr, -1.0), place);
    // The omitted glyph is passed in explicitly and still not found, so the functions skip it
    // themselves and do not rely on the caller's list.
    EXPECT_FALSE (nearestAny (place, { rhotic }).has_value());
    EXPECT_FALSE (describePosition (place, "American").startsWith (juce::String::fromUTF8 ("ɝ")));
    // A language without glyphs has no nearest vowel to name and gets a dash.
    EXPECT_EQ (describePosition (place, "Klingon"), "-");
}

TEST (VowelPad, CaptionsNameTheNearestVowelAndHowCloseItIs)
{
    const auto ae = placeOf (indexOf ("American", "æ"));
    const auto eh = placeOf (indexOf ("American", "ɛ"));
    // Unit vector pointing from one vowel through the other and on, so the first stays the nearer
    // of the two however far the point moves out.
    const auto away = (ae - eh) / ae.getDistanceFrom (eh);
    struct Case
    {
        juce::Point<float> point;
        const char* language;
        const char* text;
    };
    // The wording depends on distance: on the glyph or 0.02 from it the vowel stands alone, at
    // 0.05 it is "near" and at 0.2 "toward". The text around the example word differs between
    // sets. A hex escape takes in every hex digit that follows it, and the space after \xa6 ends
    // it.
    const Case cases[] = {
        { placeOf (indexOf ("American", "i")), "American", "i (heed)" },
        { ae + away * 0.05f, "American", "near \xc3\xa6 (had)" },
        { ae + away * 0.2f, "American", "toward \xc3\xa6 (had)" },
        { placeOf (indexOf ("German", "a")) + juce::Point<float> (0.02f, 0.0f), "German", "a (Sahne) (approx.)" },
        { placeOf (indexOf ("Cardinal", "a")), "Cardinal", "a: open front unrounded (French patte)" },
        { placeOf (indexOf ("French", "i")), "French", "i (e.g. lit)" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (describePosition (c.point, c.language), juce::String::fromUTF8 (c.text)) << c.text;
}

TEST (VowelPad, OrientationFontAndLabelBoxes)
{
    // Orientation 1 swaps the axes. The loop below checks that both orientations can be undone,
    // using values that are exact in binary so that equality holds.
    EXPECT_EQ (toPadPoint ({ 0.2f, 0.7f }, 1), juce::Point<float> (0.7f, 0.2f));
    EXPECT_EQ (toPadPoint ({ 0.25f, 0.75f }, 0), juce::Point<float> (0.75f, 0.25f));
    for (const int orientation : { 0, 1 })
        EXPECT_EQ (toTablePoint (toPadPoint ({ 0.125f, 0.5f }, orientation), orientation),
                   juce::Point<float> (0.125f, 0.5f));
    // The pad's y axis points up and the screen's down: x = 10 + 0.25 x 100 = 35, y = 20 + 0.75 x
    // 40 = 50.
    EXPECT_EQ (padToScreen ({ 0.25f, 0.25f }, { 10.0f, 20.0f, 100.0f, 40.0f }), juce::Point<float> (35.0f, 50.0f));

    // 160 gives 12, a factor of 0.075. At that rate 50 and 300 would give 3.75 and 22.5, so they
    // are held at 8 and 15.
    EXPECT_FLOAT_EQ (glyphFontSize (50.0f), 8.0f);
    EXPECT_FLOAT_EQ (glyphFontSize (300.0f), 15.0f);
    EXPECT_FLOAT_EQ (glyphFontSize (160.0f), 12.0f);
    // Centred on the corner, the 20 by 12 box would start at (-10, 94); it is pushed back inside
    // the area to (0, 88).
    EXPECT_EQ (glyphLabelBox ({ 0.0f, 100.0f }, { 0.0f, 0.0f, 100.0f, 100.0f }, 10.0f),
               juce::Rectangle<float> (0.0f, 88.0f, 20.0f, 12.0f));

    Glyph past;
    past.padX = 0.5f;
    past.padY = 1.2f;
    // After the swap the point is (1.2, 0.5). Its place is held at the right edge, and the edge
    // vector says which way the glyph lies.
    const auto placement = glyphPlacement (past, 1);
    EXPECT_TRUE (placement.pastEdge);
    EXPECT_EQ (placement.pad, juce::Point<float> (1.0f, 0.5f));
    EXPECT_EQ (placement.edge, juce::Point<float> (1.0f, 0.0f));
    EXPECT_FALSE (glyphPlacement (glyphTable()[0], 1).pastEdge);

    EXPECT_EQ (snapModeName (snapHard), "HARD");
    EXPECT_FLOAT_EQ (setAlpha ("American"), 1.0f);
    EXPECT_FLOAT_EQ (setAlpha ("German"), 0.6f);
    EXPECT_TRUE (setMatches ("German", "All"));
    EXPECT_FALSE (setMatches ("German", "Dutch"));
}

TEST (VowelPad, PaintDrawsTheHandleRingAndAnEdgeArrowPointingOut)
{
    juce::Image image (juce::Image::ARGB, 200, 200, true);
    {
        juce::Graphics g (image);
        const GlyphColours colours{ juce::Colours::white, juce::Colours::red, juce::Colours::blue,
                                    juce::Colours::lime };
        // Table (0.5, 0.5) with orientation 1 sits at the screen centre; Klingon draws no glyphs.
        paintGlyphs (g, { 0.0f, 0.0f, 200.0f, 200.0f }, { 0.5f, 0.5f }, "Klingon", 1, colours);
        g.setColour (juce::Colours::blue);
        paintEdgeArrow (g, { 50.0f, 150.0f }, { 1.0f, 0.0f });
    }
    // The Graphics object has gone out of scope here, so the drawing is complete before pixels are
    // read. Of the colours passed, only the lime of the handle has more green than red.
    const auto ring = image.getPixelAt (104, 100); // on the ring, radius 4
    EXPECT_GT (ring.getAlpha(), 60);
    EXPECT_GT (ring.getGreen(), ring.getRed());
    EXPECT_EQ (image.getPixelAt (100, 100).getAlpha(), 0); // hollow
    EXPECT_GT (image.getPixelAt (51, 150).getBlue(), 100); // inside the arrow, behind its tip
    EXPECT_EQ (image.getPixelAt (47, 150).getAlpha(), 0);  // its base is 2 px left of the centre
}

TEST (VowelGlyphs, ALabelUnderAFaceTextMovesToTheNearestClearPlaceInsideThePad)
{
    const juce::Rectangle<float> area (0.0f, 0.0f, 175.0f, 175.0f);
    const juce::Rectangle<float> caption (4.0f, 3.0f, 40.0f, 14.0f);
    const std::vector<juce::Rectangle<float>> keepClear{ caption, { 100.0f, 155.0f, 71.0f, 12.0f } };

    // Under the caption, a little below its middle: it goes below the caption.
    const juce::Rectangle<float> under (10.0f, 8.0f, 20.0f, 12.0f);
    // Down to y = 17 is a move of 9. Going above the caption would need y = -9, outside the pad,
    // and going right would take 34.
    EXPECT_EQ (glyphBoxClearOf (under, area, keepClear), under.withY (caption.getBottom()));
    // Clear of everything: unchanged.
    const juce::Rectangle<float> free (60.0f, 60.0f, 20.0f, 12.0f);
    EXPECT_EQ (glyphBoxClearOf (free, area, keepClear), free);
    // At the bottom edge under the readout: up, never out of the pad.
    const juce::Rectangle<float> low (120.0f, 158.0f, 20.0f, 12.0f);
    const auto moved = glyphBoxClearOf (low, area, keepClear);
    EXPECT_TRUE (area.contains (moved));
    EXPECT_FALSE (moved.intersects (keepClear[1]));
    // Below the readout the box would end at 179, past the pad's 175, so it rests on the readout's
    // upper edge instead.
    EXPECT_EQ (moved.getBottom(), keepClear[1].getY());
    // Nowhere to go: it stays where it was.
    EXPECT_EQ (glyphBoxClearOf (under, area, { area }), under);
}

} // namespace shaper::vowel

namespace shaper::vowel
{
TEST (VowelPad, GlyphColoursGiveWayToColoursThatReadOnThePadsGround)
{
    const juce::Colour ground (0xff0c0805), groundText (0xffece0d3);
    // A light skin: dark text and dim text, a mid blue accent.
    const GlyphColours light{ juce::Colour (0xff1a1c20), juce::Colour (0xff1f3f80), juce::Colour (0xff50545c),
                              juce::Colour (0xff50545c).withAlpha ((juce::uint8) 0xcc) };
    const auto shown = glyphColoursOn (light, ground, groundText);
    // Dark text cannot be read on this dark ground, so it is replaced by exactly the ground's own
    // text colour. The other three may become any colour with enough contrast.
    EXPECT_EQ (shown.normal.getARGB(), groundText.getARGB());
    for (const auto colour : { shown.nearest, shown.edgeArrow, shown.handle })
        EXPECT_GE (ui::skin::contrastRatio (colour.withAlpha ((juce::uint8) 0xff), ground),
                   ui::skin::minimumTextContrast);
    // The correction must keep the handle's transparency, so contrast is measured above with alpha
    // forced to opaque and alpha is checked on its own.
    EXPECT_EQ (shown.handle.getAlpha(), 0xcc);

    // The built-in skin's colours read there already and are kept as they are.
    const GlyphColours dark{ juce::Colour (0xffefe2d4), juce::Colour (0xffff5a24), juce::Colour (0xffa88f76),
                             juce::Colour (0xffa88f76).withAlpha ((juce::uint8) 0xcc) };
    const auto kept = glyphColoursOn (dark, ground, groundText);
    EXPECT_EQ (kept.normal.getARGB(), dark.normal.getARGB());
    EXPECT_EQ (kept.nearest.getARGB(), dark.nearest.getARGB());
    EXPECT_EQ (kept.edgeArrow.getARGB(), dark.edgeArrow.getARGB());
    EXPECT_EQ (kept.handle.getARGB(), dark.handle.getARGB());
}
} // namespace shaper::vowel
