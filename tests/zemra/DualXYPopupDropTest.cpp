/*
 * Covers dragging a control, or a set of controls, from the pop-up's panel onto its XY surface.
 * The first tests call the functions in zemra::drop directly with tables of numbers: which axis a
 * point stands for, the words shown, where the plate goes and the angle on a ring. The later ones
 * open a pop-up, put a drag into its state, paint it and read back pixels and dropHint. The hint
 * is filled in while painting, so a test has to paint before it reads it. Tune entries and the key
 * source outlive a single test, so whoever sets them also takes them back.
 */
#include "PopupFixture.h"
#include "ScriptedPanel.h"
#include "XYControlRig.h"

#include "editor/KeyState.h"
#include "state/TuneRegistry.h"
#include "zemra/DualXYPopupDrop.h"

#include <gtest/gtest.h>

namespace
{
using shaper::test::PanelScript;
using shaper::test::pixelAt;
using shaper::test::PopupFixture;
using Target = zemra::drop::Target;

// Starts at the origin, so a point is just 200 times its fraction and the case table can be read
// in fractions.
const juce::Rectangle<float> square (0, 0, 200, 200);

// The diagonal runs from the lower left corner to the upper right, with y growing downwards, so Y
// needs rx + ry < 1. 0.2 + 0.3 = 0.5 gives Y and 0.6 + 0.5 = 1.1 gives X, while 0.5 + 0.5 lies
// exactly on the line and goes to X.
TEST (PopupDropTarget, OneControlLandsOnYInTheUpperLeftHalfAndOnXFromTheDiagonalOn)
{
    struct Case
    {
        float rx, ry;
        // 1 is a single control and 2 a set. A set yields both even at (0.1, 0.1), a point that
        // would mean Y for one control.
        int kind;
        Target expected;
    };
    const Case cases[] = {
        { 0.2f, 0.3f, 1, Target::y }, { 0.6f, 0.5f, 1, Target::x },    { 0.5f, 0.5f, 1, Target::x },
        { 0.9f, 0.9f, 1, Target::x }, { 0.1f, 0.1f, 2, Target::both },
    };
    for (const auto& c : cases)
        EXPECT_EQ (zemra::drop::targetAt (c.kind, { 200.0f * c.rx, 200.0f * c.ry }, square), c.expected)
            << c.rx << ", " << c.ry;
}

TEST (PopupDropTexts, LabelsSubtitlesAndHintsSayWhatTheDropChanges)
{
    struct Case
    {
        const char* what;
        int kind;
        // NONE is worded as clearing the axis, not as a drop, and QUAD as a set that fills four
        // axes where another set fills two.
        const char* name;
        // What the target axis holds already. When it equals name, the texts are the same as for
        // an axis that holds nothing.
        const char* occupant;
        Target target;
        // Turns the axis names into CTRL X and CTRL Y; for a set other than QUAD the label becomes
        // CTRL X+Y.
        bool ctrl;
        const char* label;
        const char* subtitle;
        const char* hint;
    };
    const Case cases[] = {
        { "an empty X", 1, "DRIVE", "", Target::x, false, "X", "", "DRIVE on X\nRelease to put DRIVE on X." },
        { "a filled Y with Ctrl", 1, "DRIVE", "TILT", Target::y, true, "CTRL Y", "replaces TILT",
          "DRIVE on CTRL Y\nRelease to put DRIVE on CTRL Y;\nit replaces TILT, which moves\nto MORE CONTROLS." },
        { "the axis that holds it", 1, "DRIVE", "DRIVE", Target::x, false, "X", "",
          "DRIVE on X\nRelease to put DRIVE on X." },
        { "NONE on a filled X", 1, "NONE", "TILT", Target::x, false, "X", "clears TILT",
          "Clear X\nRelease to clear X; TILT moves\nto MORE CONTROLS." },
        { "NONE on an empty axis", 1, "NONE", "", Target::y, false, "Y", "clears the axis",
          "Clear Y\nRelease to clear Y." },
        { "the QUAD set", 2, "QUAD", "", Target::both, false, "ALL 4", "X, Y, CTRL X, CTRL Y",
          "QUAD on all four axes\nRelease to load the whole set:\nX, Y, CTRL X and CTRL Y." },
        { "another set with Ctrl", 2, "FOLDS", "", Target::both, true, "CTRL X+Y", "both axes",
          "FOLDS on CTRL X+Y\nRelease to load the whole set." },
    };
    for (const auto& c : cases)
    {
        const auto t = zemra::drop::texts (c.kind, c.name, c.occupant, c.target, c.ctrl);
        EXPECT_EQ (t.label, juce::String (c.label)) << c.what;
        EXPECT_EQ (t.subtitle, juce::String (c.subtitle)) << c.what;
        // The cancel line ends each of these hints, so it is joined on here and left out of the
        // table.
        EXPECT_EQ (t.hint, juce::String (c.hint) + "\nEsc or release off the pad: cancel.") << c.what;
    }
}

// A set's plate is centred: (260 - 54) / 2 = 103. A single control's plate is 196 by 54 and rests
// in its own half, 12 below the top for Y and 16 above the bottom for X. When the pointer comes
// too near, the plate moves to 32 beyond it: Y goes down to 30 + 32 = 62, X up to 230 - 32 - 54 =
// 144.
TEST (PopupDropPlate, PlacedByTargetAndKeptClearOfThePointer)
{
    struct Case
    {
        const char* what;
        juce::Rectangle<float> surface;
        int kind;
        Target target;
        juce::Point<float> pointer;
        juce::Rectangle<float> expected;
    };
    const juce::Rectangle<float> wide (0, 0, 260, 260);
    // The last surface is only 100 high. X would rest at 100 - 16 - 54 = 30, too near a pointer at
    // 60, and moving above it gives 60 - 32 - 54 = -26, so the plate stops at 8.
    const Case cases[] = {
        { "set, centred", wide, 2, Target::both, { 30, 30 }, { 12, 103, 236, 54 } },
        { "Y at the top left", wide, 1, Target::y, { 200, 200 }, { 18, 12, 196, 54 } },
        { "Y under the pointer box", wide, 1, Target::y, { 40, 30 }, { 18, 62, 196, 54 } },
        { "X at the bottom right", wide, 1, Target::x, { 250, 60 }, { 54, 190, 196, 54 } },
        { "X above the pointer box", wide, 1, Target::x, { 250, 230 }, { 54, 144, 196, 54 } },
        { "X never above 8 below the top", { 0, 0, 260, 100 }, 1, Target::x, { 250, 60 }, { 54, 8, 196, 54 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (zemra::drop::plateRect (c.kind, c.target, c.surface, c.pointer), c.expected) << c.what;
}

// A turn is a fraction of a full circle in coordinates where y points down: straight above the
// centre is 0, to the right 0.25, and to the left 0.75 rather than -0.25.
TEST (PopupDropRing, TurnsStartAtTheTopAndGrowClockwise)
{
    float turn = -1.0f;
    // Half a pixel from the centre gives no usable direction, so the call returns false. The calls
    // below use ASSERT so that a turn left over from an earlier call is not compared.
    EXPECT_FALSE (zemra::drop::ringTurn ({ 100.0f, 100.5f }, { 100, 100 }, turn)) << "within a pixel of the centre";
    ASSERT_TRUE (zemra::drop::ringTurn ({ 100, 40 }, { 100, 100 }, turn));
    EXPECT_NEAR (turn, 0.0f, 1.0e-6f);
    ASSERT_TRUE (zemra::drop::ringTurn ({ 160, 100 }, { 100, 100 }, turn));
    EXPECT_NEAR (turn, 0.25f, 1.0e-6f);
    ASSERT_TRUE (zemra::drop::ringTurn ({ 40, 100 }, { 100, 100 }, turn));
    EXPECT_NEAR (turn, 0.75f, 1.0e-6f);
}

// A full-size pop-up whose surface a tune key pins to 260 by 260 at (22, 38), with a scripted panel
// dragging over it.
struct DropRig
{
    PopupFixture f;
    PanelScript script;
    const juce::Rectangle<float> u{ 22, 38, 260, 260 };

    // The bounds are pinned before the pop-up opens, so it is laid out with them from the start.
    // animating is cleared after opening, so that a paint shows the settled pop-up and pixels can
    // be compared.
    DropRig()
    {
        auto& entry = shaper::ui::tuneRegistry().entry ("padPopup.surface");
        entry.bounds = u.toNearestInt();
        entry.hasBounds = true;
        f.control.setScheme (shaper::test::plainScheme());
        shaper::test::giveScriptedPanel (f.control, script);
        f.openLarge ({ 0, 0, 900, 700 }, true);
        zemra::PopupTestAccess::state (f.popup()).animating = false;
    }

    // The registry outlives the rig; without this the pinned bounds would carry over into pop-ups
    // of later tests.
    ~DropRig() { shaper::ui::tuneRegistry().remove ("padPopup.surface"); }

    // Sets the drag state directly instead of sending mouse events, so no press in the panel is
    // needed. The point is in the pop-up's coordinates, which is why callers add the surface's
    // origin.
    juce::Image paintWithDragAt (juce::Point<float> at)
    {
        zemra::PopupTestAccess::state (f.popup()).controlDragOver = true;
        zemra::PopupTestAccess::state (f.popup()).dragPoint = at;
        return f.paintPopup();
    }

    // Clearing the flag is enough for a baseline image; dragPoint keeps its last value.
    juce::Image paintWithoutDrag()
    {
        zemra::PopupTestAccess::state (f.popup()).controlDragOver = false;
        return f.paintPopup();
    }
};

TEST (PopupDropPreview, QuadLightsBothAxesWithACentredPlateAndNoBands)
{
    DropRig rig;
    rig.script.kind = 2;
    rig.script.name = "QUAD";
    const auto baseline = rig.paintWithoutDrag();
    const auto image = rig.paintWithDragAt ({ rig.u.getX() + 30, rig.u.getY() + 30 });
    const auto bright = rig.f.control.view().scheme.bright.getARGB();
    const auto& u = rig.u;

    // With the surface at (22, 38), the middle of its left edge is (22, 168) and the middle of its
    // bottom edge (152, 298).
    EXPECT_EQ (pixelAt (image, (int) u.getX(), (int) u.getCentreY()), bright) << "Y glow bar";
    EXPECT_EQ (pixelAt (image, (int) u.getCentreX(), (int) u.getBottom()), bright) << "X glow bar";
    // The plate of the table above, 12 in and 236 wide, spans x from 34 to 270 here. Samples just
    // inside and just outside each end pin its width as well as its place.
    const int plateLeft = (int) u.getX() + 12, plateRight = plateLeft + 236, plateMid = (int) u.getCentreY();
    EXPECT_EQ (pixelAt (image, plateLeft + 3, plateMid), bright) << "plate's left end";
    EXPECT_NE (pixelAt (image, plateLeft - 2, plateMid), bright);
    EXPECT_EQ (pixelAt (image, plateRight - 3, plateMid), bright) << "plate's right end";
    EXPECT_NE (pixelAt (image, plateRight + 1, plateMid), bright);
    // The plate starts 103 below the surface's top, so it cannot change a pixel 60 below it; only
    // shading could.
    EXPECT_EQ (pixelAt (image, (int) u.getX() + 100, (int) u.getY() + 60),
               pixelAt (baseline, (int) u.getX() + 100, (int) u.getY() + 60))
        << "no shading band over the face";
    EXPECT_TRUE (rig.f.popup().state().dropHint.startsWith ("QUAD on all four axes\n"));
}

TEST (PopupDropPreview, OneControlShadesTheBandsAndLightsOnlyItsAxis)
{
    DropRig rig;
    rig.script.kind = 1;
    rig.script.name = "DRIVE";
    const auto baseline = rig.paintWithoutDrag();
    const auto& u = rig.u;
    const auto bright = rig.f.control.view().scheme.bright.getARGB();
    // 100 + 60 is below 260, so this point is in the Y half. It has to change even while the drag
    // is over X, so the shading is not limited to the target's half.
    const juce::Point<int> bandA ((int) u.getX() + 100, (int) u.getY() + 60);

    // 200 + 150 = 350 is past the diagonal at 260, hence X.
    const auto onX = rig.paintWithDragAt ({ u.getX() + 200, u.getY() + 150 });
    EXPECT_EQ (pixelAt (onX, (int) u.getCentreX(), (int) u.getBottom()), bright) << "X glows";
    EXPECT_NE (pixelAt (onX, (int) u.getX(), (int) u.getCentreY()), bright) << "Y does not";
    EXPECT_NE (pixelAt (onX, bandA.x, bandA.y), pixelAt (baseline, bandA.x, bandA.y)) << "band A shaded";
    EXPECT_EQ (rig.f.popup().state().dropHint,
               "DRIVE on X\nRelease to put DRIVE on X.\nEsc or release off the pad: cancel.");
    EXPECT_EQ (rig.f.popup().aboutText(), rig.f.popup().state().dropHint) << "the ABOUT box shows the hint";

    // Ctrl comes from the fixture's modifiers, as no mouse event is sent here. The pointer at (30,
    // 60) means Y, since 90 is below 260, and occupant slot 3 is the one that answers for CTRL Y.
    rig.f.modifiers = juce::ModifierKeys (juce::ModifierKeys::commandModifier);
    rig.script.occupants[3] = "TILT";
    rig.paintWithDragAt ({ u.getX() + 30, u.getY() + 60 });
    EXPECT_TRUE (rig.f.popup().state().dropHint.startsWith ("DRIVE on CTRL Y\n")) << rig.f.popup().state().dropHint;
    EXPECT_TRUE (rig.f.popup().state().dropHint.contains ("it replaces TILT, which moves\nto MORE CONTROLS."));
}

TEST (PopupDropPreview, NothingOutsideTheSurfaceAndAReleaseThereDropsNothing)
{
    DropRig rig;
    rig.script.kind = 1;
    rig.script.name = "DRIVE";
    const auto baseline = rig.paintWithoutDrag();
    // Only 4 pixels past the right edge, so a surface check with more slack than that would show
    // up here.
    const juce::Point<float> outside (rig.u.getRight() + 4, rig.u.getCentreY());
    const auto image = rig.paintWithDragAt (outside);
    EXPECT_TRUE (rig.f.popup().state().dropHint.isEmpty());
    EXPECT_TRUE (shaper::test::samePixels (image, baseline));

    // A press in the panel takes the drag; its release off the pad drops nothing.
    const auto press = rig.f.popup().layout().panelRect().getCentre();
    // This script makes the mouse events of one press; rig.script is the panel's record of what it
    // was told.
    const auto script = rig.f.onPopup (press);
    rig.f.popup().mouseDown (script.press());
    ASSERT_TRUE (rig.f.popup().state().controlDragOver);
    rig.f.popup().mouseDrag (script.event (outside, shaper::test::leftButton));
    rig.f.popup().mouseUp (script.event (outside, {}));
    // The panel still hears of the release once, which ends its drag, but it gets no pad drop.
    EXPECT_TRUE (rig.script.padDrops.empty());
    EXPECT_EQ (rig.script.ups, 1);
}

TEST (PopupDropPreview, ARingPreviewsTheDropAngleButNotAtItsCentre)
{
    DropRig rig;
    rig.f.control.setFace (shaper::test::ringFace());
    // The rig opened the pop-up before the ring was set. Opening it again means animating has to
    // be cleared again too.
    rig.f.openLarge ({ 0, 0, 900, 700 }, true);
    zemra::PopupTestAccess::state (rig.f.popup()).animating = false;
    rig.script.kind = 1;
    rig.script.ringDropAllowed = true;
    rig.script.ringItems = { "SINE", "NEW", "TRI" };

    const auto centre = rig.u.getCentre();
    rig.paintWithDragAt (centre);
    EXPECT_TRUE (rig.script.ringPreviewTurns.empty()) << "no angle at the centre";

    // 50 to the right of the centre is a quarter turn clockwise. The list was still empty after
    // the paint at the centre, so a size of 1 means one preview request for this paint.
    rig.paintWithDragAt (centre + juce::Point<float> (50, 0));
    ASSERT_EQ (rig.script.ringPreviewTurns.size(), 1u);
    EXPECT_NEAR (rig.script.ringPreviewTurns[0], 0.25f, 1.0e-5f);
    EXPECT_EQ (rig.f.popup().state().ringDropItems, rig.script.ringItems);
    EXPECT_TRUE (rig.f.popup().state().dropHint.isEmpty()) << "only a pad face writes a hint";
}

TEST (PopupDropPreview, ExpandedPopupTintsTheTargetHalfWithoutPlateOrHint)
{
    PopupFixture f;
    PanelScript script;
    f.control.setScheme (shaper::test::plainScheme());
    shaper::test::giveScriptedPanel (f.control, script);
    f.openLarge ({ 0, 0, 600, 400 }, false);
    zemra::PopupTestAccess::state (f.popup()).animating = false;
    script.kind = 1;
    script.name = "DRIVE";
    const auto baseline = f.paintPopup();

    zemra::PopupTestAccess::state (f.popup()).controlDragOver = true;
    // 250 / 300 + 180 / 200 = 1.73, well past the diagonal at 1.
    zemra::PopupTestAccess::state (f.popup()).dragPoint = { 250, 180 }; // lower right of the 300 x 200 surface: X
    const auto image = f.paintPopup();
    EXPECT_TRUE (f.popup().state().dropHint.isEmpty());
    // As fractions, (250, 150) adds up to 1.58 and lies in the X half; (60, 30) adds up to 0.35
    // and lies in the Y half.
    EXPECT_NE (pixelAt (image, 250, 150), pixelAt (baseline, 250, 150)) << "the X half is tinted";
    EXPECT_EQ (pixelAt (image, 60, 30), pixelAt (baseline, 60, 30)) << "the Y half is not";
    EXPECT_NE (pixelAt (image, 150, 198), pixelAt (baseline, 150, 198)) << "the X edge bar";
    EXPECT_GT (image.getPixelAt (150, 198).getRed(), 200) << "in the bright colour";
}

TEST (PopupDropPreview, EscapeCancelsThePanelDragAndKeepsThePopupOpen)
{
    DropRig rig;
    bool escape = false;
    shaper::ui::KeyStateSource keys;
    // The lambda refers to a local variable, so the source has to be reset before the test ends.
    // The checks below are EXPECT, not ASSERT, so that a failed one still reaches the reset.
    keys.isKeyDown = [&escape] (int) { return escape; };
    shaper::ui::setKeyStateSource (keys);
    rig.script.kind = 1;
    rig.f.pointAtPopup();
    // The first poll sees the key up, so the second sees it go down. That one press is spent on
    // the panel's drag and does not close the pop-up as well.
    rig.f.control.pollModifiers();
    escape = true;
    rig.f.control.pollModifiers();
    EXPECT_EQ (rig.script.cancels, 1);
    EXPECT_TRUE (rig.f.control.isPopupOpen());
    shaper::ui::setKeyStateSource ({});
}

} // namespace
