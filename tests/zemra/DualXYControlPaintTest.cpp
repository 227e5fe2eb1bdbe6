/*
 * Draws a DualXYControl into an off-screen image and checks single pixels, readout strings and the
 * record that painting leaves in view(). The tests configure a fresh control, size it, call
 * snapshot, and then read the image or the view, so the setup has to come before the paint.
 * Expected colours come from the control's own scheme, not from fixed numbers. The last two tests
 * also switch on the recording of painted texts, which lives outside the control and has to be
 * switched off again.
 */
#include "XYControlRig.h"
#include "editor/PixelProbe.h"
#include "state/TuneKeys.h"
#include "ui/skin/Contrast.h"
#include "zemra/DualXYControl.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using shaper::test::alphaAt;
using shaper::test::blankImage;
using shaper::test::pixelAt;
using zemra::DualXYControl;
using zemra::DualXYFace;

// Calls paint directly instead of going through a window, so one snapshot adds exactly one to
// paintCount. The control needs its size first, because the image takes its width and height from
// it.
juce::Image snapshot (DualXYControl& control)
{
    auto image = blankImage (control.getWidth(), control.getHeight());
    juce::Graphics g (image);
    control.paint (g);
    return image;
}

// Replaces the live keyboard reading with an empty set of modifiers, so a key held on the machine
// running the tests cannot change which face or side is painted.
void quietModifiers (DualXYControl& control)
{
    control.options().modifierReader = [] { return juce::ModifierKeys(); };
}

// In 100 x 60 the face is a square of side 60 with (100 - 60) / 2 = 20 px left over on each side.
// Its columns therefore run from 20 to 79: those two carry the border, while 19 and 80 still show
// the background.
TEST (DualXYControlPaint, AWideControlPaintsItsFaceInTheCentredSquare)
{
    DualXYControl control;
    quietModifiers (control);
    control.setSize (100, 60);
    const auto image = snapshot (control);
    const auto& scheme = control.view().scheme;

    EXPECT_EQ (pixelAt (image, 10, 30), scheme.background.getARGB());
    EXPECT_EQ (pixelAt (image, 90, 30), scheme.background.getARGB());
    EXPECT_EQ (pixelAt (image, 20, 15), scheme.border.getARGB());
    EXPECT_EQ (pixelAt (image, 79, 15), scheme.border.getARGB());
    EXPECT_EQ (pixelAt (image, 19, 15), scheme.background.getARGB());
    EXPECT_EQ (pixelAt (image, 80, 15), scheme.background.getARGB());
    EXPECT_EQ (control.view().paintCount, 1);
}

// Same geometry as the unplated case, but the strip beside the square must keep the blank image's
// zero alpha. The border check shows that the face itself is still painted.
TEST (DualXYControlPaint, APlatedControlLeavesItsGroundUnfilled)
{
    DualXYControl control;
    quietModifiers (control);
    control.setSize (100, 60);
    control.options().plated = true;
    const auto image = snapshot (control);
    EXPECT_EQ (alphaAt (image, 10, 30), 0);
    EXPECT_EQ (pixelAt (image, 20, 15), control.view().scheme.border.getARGB());
}

// On a ring, x runs through the items: the whole part picks one and the fraction is the blend
// towards the next, so 1.5 is halfway from TRI to SQR. Both -0.25 and 9.5 land on the seam where
// the ring closes from SAW to SINE. On a pad the sign picks the word and the size gives the
// percentage. Values very near an item or zero, such as 2.01 and 0.01, show the bare name or a
// dash.
TEST (DualXYControlPaint, BuiltInReadoutsNameRingItemsCountsAndPadSlopes)
{
    struct Case
    {
        bool ring;
        juce::Point<float> value;
        const char* x;
        const char* y;
    };
    const Case cases[] = {
        { true, { 1.5f, 2.5f }, "TRI -> SQR 50 %", "x2.5" },  { true, { 2.01f, 3.0f }, "SQR", "x3" },
        { true, { -0.25f, 0.0f }, "SAW -> SINE 75 %", "x0" }, { true, { 9.5f, 16.0f }, "SAW -> SINE 50 %", "x16" },
        { false, { 0.35f, -0.2f }, "S+ 35 %", "EXP 20 %" },   { false, { -0.5f, 0.01f }, "S- 50 %", "-" },
        { false, { 0.0f, 0.7f }, "-", "LOG 70 %" },
    };
    for (const auto& c : cases)
    {
        DualXYControl control;
        control.setFace (c.ring ? shaper::test::ringFace() : DualXYFace{});
        // The ring reads its value from the alt face position and the pad from the main one, so
        // the setter has to match the face.
        if (c.ring)
            control.setAltFacePosition (c.value.x, c.value.y);
        else
            control.setPosition (c.value.x, c.value.y);
        juce::String x, y;
        control.faceReadouts (0, x, y);
        EXPECT_EQ (x, c.x);
        EXPECT_EQ (y, c.y);
    }
}

// Turning the orientation off swaps the words of the y slope: -0.2 reads EXP 20 % by default and
// LOG 20 % here. A readoutText callback replaces both built-in texts and receives the surface
// index that faceReadouts was given.
TEST (DualXYControlPaint, PadReadoutsFollowTheOrientationAndTheOwnersTexts)
{
    DualXYControl control;
    control.setFace (DualXYFace{});
    control.setPosition (0.0f, -0.2f);
    control.setOrientation (false);
    juce::String x, y;
    control.faceReadouts (0, x, y);
    EXPECT_EQ (y, "LOG 20 %");

    int asked = -1;
    control.callbacks().readoutText = [&asked] (int surface, juce::String& a, juce::String& b)
    {
        asked = surface;
        a = "A";
        b = "B";
    };
    control.faceReadouts (1, x, y);
    EXPECT_EQ (asked, 1);
    EXPECT_EQ (x + y, "AB");
}

// The first word goes when it matches the caption, whatever the case. A shared beginning can be
// enough: FEEDBACK and FEED_BK share FEED and the word is dropped, DRIVE and DRV share just DR and
// it stays. An empty caption or a leading space leaves the readout untouched.
TEST (DualXYControlPaint, ReadoutsDropAWordTheCaptionAlreadySays)
{
    struct Case
    {
        const char* readout;
        const char* caption;
        const char* shown;
    };
    const Case cases[] = {
        { "SLEW 12 ms", "SLEW", "12 ms" },      { "slew 12 ms", "Slew-rate", "12 ms" },
        { "DRIVE 3 dB", "DRV", "DRIVE 3 dB" },  { "12 ms", "SLEW", "12 ms" },
        { "SLEW 12 ms", "", "SLEW 12 ms" },     { " SLEW 12", "SLEW", " SLEW 12" },
        { "FEEDBACK 20 %", "FEED_BK", "20 %" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (zemra::readoutWithoutName (c.readout, c.caption), c.shown) << c.readout << " / " << c.caption;
}

// The view's line texts are read after a paint with countLine on. The name comes from the x
// caption, and the value is the y position 2.5 written as a count.
TEST (DualXYControlPaint, RingRecordsCarryTheCountLineTexts)
{
    DualXYControl control;
    quietModifiers (control);
    control.setSize (120, 120);
    auto face = shaper::test::ringFace();
    face.countLine = true;
    face.xCaption = "FOLDS";
    control.setFace (face);
    control.setAltFacePosition (0.0f, 2.5f);
    snapshot (control);
    EXPECT_EQ (control.view().ringLineName, "FOLDS");
    EXPECT_EQ (control.view().ringLineValue, "x2.5");
}

TEST (DualXYControlPaint, HugeStepCountsDrawAtMostTheCappedGrid)
{
    // Without the cap each of these paints would loop two billion times.
    DualXYControl control;
    quietModifiers (control);
    control.setSize (80, 80);
    control.options().ownConfig.snapX = control.options().ownConfig.snapY = true;
    control.options().ownConfig.stepsX = control.options().ownConfig.stepsY = std::numeric_limits<int>::max();
    snapshot (control);
    EXPECT_EQ (control.view().paintCount, 1);

    // A ring takes its grid from the count and angle steps instead of the x and y steps, so it
    // needs its own oversized values. The second paint on the same control brings the count to 2.
    control.setFace (shaper::test::ringFace());
    control.options().ownConfig.snapCount = control.options().ownConfig.snapAngle = true;
    control.options().ownConfig.countSteps = control.options().ownConfig.angleSteps = std::numeric_limits<int>::max();
    snapshot (control);
    EXPECT_EQ (control.view().paintCount, 2);
}

// Compares two paints that differ in snapping alone, so the test needs no knowledge of the grid's
// colour. Four steps over 81 px put a line near 81 / 4 = 20, and column 30 lies between that line
// and the next one near 40.
TEST (DualXYControlPaint, XSnappingDrawsItsGridLinesAtTheSteps)
{
    DualXYControl control;
    quietModifiers (control);
    control.setSize (81, 81);
    auto face = DualXYFace{};
    face.showTitle = true;
    control.setFace (face);
    control.setHandleBox (0.02f, 0.02f); // no slope labels or curve over the grid
    // Parks the handle in the bottom left corner, away from the two pixels compared below.
    control.setPosition (-1.0f, -1.0f);

    const auto plain = snapshot (control);
    control.options().ownConfig.snapX = true;
    control.options().ownConfig.stepsX = 4;
    const auto snapped = snapshot (control);
    // The line at a quarter of the square, halfway up: there only with snapping.
    EXPECT_NE (pixelAt (snapped, 20, 60), pixelAt (plain, 20, 60));
    EXPECT_EQ (pixelAt (snapped, 30, 60), pixelAt (plain, 30, 60));
}

TEST (DualXYControlPaint, AHandleBoxIsDrawnWhereTheHandleIs)
{
    DualXYControl control;
    quietModifiers (control);
    control.setSize (100, 100);
    // Positions run from -1 to 1 with y pointing up: x is (0.5 + 1) / 2 * 100 = 75 and y is (1 -
    // 0.5) / 2 * 100 = 25.
    control.setPosition (0.5f, 0.5f); // pixel (75, 25)
    control.setHandleBox (0.2f, 0.2f);
    const auto image = snapshot (control);
    // The box's fill over the ground, composed by the same renderer.
    auto reference = blankImage (1, 1);
    {
        // The fill is translucent, so the expected colour is blended by JUCE too, which gives it
        // the same rounding. The block ends the graphics context before the pixel is read.
        juce::Graphics g (reference);
        g.fillAll (control.view().scheme.background);
        g.setColour (control.view().scheme.bright.withAlpha ((juce::uint8) 0x24));
        g.fillRect (0, 0, 1, 1);
    }
    EXPECT_EQ (pixelAt (image, 75, 25), pixelAt (reference, 0, 0));
    EXPECT_EQ (pixelAt (image, 30, 70), control.view().scheme.background.getARGB()); // no labels, curve or stem
}

// The square starts at x = 20, so column 22 lies just inside its left edge. The paint without
// highlight proves that the pixel was not bright already.
TEST (DualXYControlPaint, HighlightDrawsTheBrightFrame)
{
    DualXYControl control;
    quietModifiers (control);
    control.setSize (100, 60);
    const auto before = snapshot (control);
    control.options().highlight = true;
    const auto lit = snapshot (control);
    EXPECT_NE (pixelAt (before, 22, 30), control.view().scheme.bright.getARGB());
    EXPECT_EQ (pixelAt (lit, 22, 30), control.view().scheme.bright.getARGB());
}

// Both faces are plain pads and look alike, so the test asks the view which one was drawn.
// altForFace picks the face without any key being held.
TEST (DualXYControlPaint, PaintingAPadTellsWhetherItWasTheAltFace)
{
    DualXYControl control;
    quietModifiers (control);
    control.setSize (60, 60);
    control.setFaces (DualXYFace{}, DualXYFace{});
    control.options().altForFace = true;
    snapshot (control);
    EXPECT_TRUE (control.view().drawingAltFace);
    control.options().altForFace = false;
    snapshot (control);
    EXPECT_FALSE (control.view().drawingAltFace);
}

} // namespace

TEST (DualXYControlPaint, TheXPolesKeepToTheirSidesOfTheRestingHandle)
{
    for (const int side : { 138, 175, 400 })
    {
        DualXYControl control;
        quietModifiers (control);
        control.setSize (side, side);
        DualXYFace face;
        face.xCaption = "STRETCH X";
        face.yCaption = "STRETCH Y";
        control.setFace (face);

        // Recording is switched on just before the paint and off before the first ASSERT, since a
        // failing ASSERT leaves the test at once and would leave recording on for later tests.
        shaper::ui::setPaintedTextRecording (true);
        snapshot (control);
        std::vector<juce::Rectangle<float>> poles;
        // Each axis writes two poles, one starting with a minus and one ending with a plus. The
        // letter X occurs in STRETCH X but not in STRETCH Y, so this keeps the two x poles.
        for (const auto& text : shaper::ui::paintedTexts())
            if (text.key == "pad.poleLabel" && (text.text.startsWith ("- ") || text.text.endsWith (" +")) &&
                text.text.contains ("X"))
                poles.push_back (text.bounds);
        shaper::ui::setPaintedTextRecording (false);

        ASSERT_EQ (poles.size(), 2u) << side;
        EXPECT_FALSE (poles[0].intersects (poles[1]))
            << side << ": " << poles[0].toString() << " and " << poles[1].toString();
        // The handle rests at the centre of the face: no pole box reaches under its disc.
        const auto centre = juce::Rectangle<float> ((float) side, (float) side).getCentre();
        // The disc's radius is 4.5 % of the side, for example 18 px at 400, and at least 4.5 px.
        // The check uses the square around the disc, which is stricter than the circle.
        const float radius = std::max (0.045f * (float) side, 4.5f);
        for (const auto& pole : poles)
            EXPECT_FALSE (pole.intersects (juce::Rectangle<float> (2 * radius, 2 * radius).withCentre (centre)))
                << side << ": " << pole.toString();
    }
}

TEST (DualXYControlPaint, AxisCaptionsReadOnTheGroundWhenTheSkinsLineColourIsTooDark)
{
    // A light skin's blue accent turns the line colour into a dark blue that does not read on the
    // near-black ground; the slope ends and the poles are written lighter than it, the grid not.
    const juce::Colour ground (0xff05070c), darkLine (0xff344c8a);
    ASSERT_FALSE (shaper::ui::skin::readsOn (darkLine, ground));

    DualXYFace poles;
    poles.xCaption = "STRETCH X";
    poles.yCaption = "STRETCH Y";
    const DualXYFace slopes = DualXYControl::Side::defaultMainFace();
    // The cast gives both list entries the same pointer type; without it the type of the list
    // could not be deduced, as poles is not const.
    for (const DualXYFace* face : { &slopes, static_cast<const DualXYFace*> (&poles) })
    {
        DualXYControl control;
        quietModifiers (control);
        control.setSize (200, 200);
        auto scheme = control.view().scheme;
        scheme.background = ground;
        scheme.line = darkLine;
        control.setScheme (scheme);
        control.setFace (*face);

        shaper::ui::setPaintedTextRecording (true);
        const auto image = snapshot (control);
        std::vector<shaper::ui::PaintedText> captions;
        for (const auto& text : shaper::ui::paintedTexts())
            if (text.key == "pad.slopeLabel" || text.key == "pad.poleLabel")
                captions.push_back (text);
        shaper::ui::setPaintedTextRecording (false);
        ASSERT_EQ (captions.size(), 4u) << (face == &poles ? "poles" : "slopes");

        for (const auto& caption : captions)
        {
            // Glyph edges blend into the ground, so the pixel with the highest contrast stands for
            // the caption. 1.0 is the ratio of two equal colours, the lowest there is.
            double best = 1.0;
            // Clipping to the image keeps the pixel loops inside it when a caption's box reaches
            // over the edge.
            const auto box = caption.bounds.getSmallestIntegerContainer().getIntersection (image.getBounds());
            for (int y = box.getY(); y < box.getBottom(); ++y)
                for (int x = box.getX(); x < box.getRight(); ++x)
                    best = std::max (best, shaper::ui::skin::contrastRatio (image.getPixelAt (x, y), ground));
            EXPECT_GE (best, shaper::ui::skin::minimumTextContrast) << caption.text;
        }
    }
}
