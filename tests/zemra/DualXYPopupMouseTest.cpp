/*
 * Sends mouse events straight to the pop-up's handlers and checks who takes them: tabs, chips,
 * range bars or the surface. Where regions overlap or a press hits nothing, the order in which the
 * pop-up asks them decides, and several tests pin that order. Results are read from the control's
 * view, from the pop-up's state or from counters in callbacks. The large and the compact pop-up
 * treat the same gesture differently, so each test opens the size it needs before it takes points
 * from the layout.
 */
#include "PopupFixture.h"
#include "ScriptedPanel.h"
#include "XYControlRig.h"

#include "state/TuneRegistry.h"
#include "zemra/DualXYPopupHelp.h"

#include <gtest/gtest.h>

namespace
{
using shaper::test::leftButton;
using shaper::test::PanelScript;
using shaper::test::PopupFixture;
using shaper::test::rightButton;

const juce::ModifierKeys shiftLeft (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);

// Presses and releases at one point. The release carries no modifiers, as the button is up by
// then; mods counts for the press only.
void click (PopupFixture& f, juce::Point<float> at, juce::ModifierKeys mods = leftButton)
{
    const auto script = f.onPopup (at, mods);
    f.popup().mouseDown (script.press());
    f.popup().mouseUp (script.event (at, {}));
}

zemra::DualXYFace padFace()
{
    zemra::DualXYFace face;
    face.kind = zemra::DualXYFace::pad;
    return face;
}

TEST (PopupMouse, ATabWinsOverAChipUnderTheSamePoint)
{
    PopupFixture f;
    int switched = 0;
    f.control.callbacks().chipsProvider = [&switched] (int)
    {
        auto chips = shaper::test::toggleChips (1);
        // The row key ties the chip row to the tune entry below, which is how the test can move
        // the chip under the tab.
        chips[0].rowKey = "popupTest.rowUnderTab";
        chips[0].setOn = [&switched] (bool) { ++switched; };
        return chips;
    };
    f.control.setFace (padFace());
    f.openLarge ({ 0, 0, 900, 700 }, true);
    auto& popup = f.popup();
    const auto tabs = popup.layout().faceTabsRect();
    // The second tab, taken from the left end of the tab row: it starts 80 in and is 74 wide.
    const juce::Rectangle<float> ctrlTab (tabs.getX() + 80, tabs.getY(), 74, tabs.getHeight());
    auto& entry = shaper::ui::tuneRegistry().entry ("popupTest.rowUnderTab");
    entry.bounds = ctrlTab.toNearestInt();
    entry.hasBounds = true;
    // The tune entry was added after the pop-up had opened, so the layout has to be refreshed
    // before the chip is found at its new place.
    f.control.contentChanged();
    ASSERT_EQ (popup.layout().chipAt (ctrlTab.getCentre(), 1), 0) << "the chip lies under the tab";

    click (f, ctrlTab.getCentre());
    // A chip asked before the tabs would have counted a switch here and left the side unforced.
    EXPECT_EQ (switched, 0);
    EXPECT_EQ (f.control.view().forcedSide, 1) << "the CTRL tab forces side B";
    EXPECT_EQ (popup.state().surfaceDrag.face, 0) << "and keeps MAIN";
    shaper::ui::tuneRegistry().remove ("popupTest.rowUnderTab");
}

TEST (PopupMouse, ACompactRightClickDoesNothing)
{
    PopupFixture f;
    // Counts gestures, so that a press that starts one and ends it without moving the handle would
    // be caught too.
    int begins = 0;
    f.control.callbacks().onGestureBegin = [&begins] { ++begins; };
    f.control.openPopupAt ({ 450, 350 }, false);
    const auto before = f.control.view().sides[0].mainPos;
    click (f, { 100, 100 }, rightButton);
    EXPECT_EQ (begins, 0);
    EXPECT_FALSE (f.popup().state().surfaceDrag.active);
    EXPECT_TRUE (f.control.isPopupOpen());
    EXPECT_EQ (f.control.view().sides[0].mainPos, before);
}

TEST (PopupMouse, ShiftDoubleClickOnThePadResetsAllFourSurfaces)
{
    PopupFixture f;
    const auto face = padFace();
    f.control.setFaces (face, face);
    f.control.setCtrlFaces (&face, &face);
    // All four handles are moved off zero first, since (0, 0) is the position that the reset
    // gives.
    f.control.setPosition (0.5f, 0.5f);
    f.control.setAltFacePosition (0.5f, 0.5f);
    f.control.setCtrlPosition (0.5f, 0.5f);
    f.control.setCtrlAltPosition (0.5f, 0.5f);
    f.openLarge ({ 0, 0, 900, 700 }, true);
    const auto centre = f.popup().layout().surfaceRect().getCentre();

    f.popup().mouseDoubleClick (f.onPopup (centre, shiftLeft).press());
    // Side 0 holds the main and Alt positions, side 1 those of CTRL and CTRL+ALT, so two sides
    // with two positions each cover the four surfaces.
    for (int side = 0; side < 2; ++side)
    {
        EXPECT_EQ (f.control.view().sides[(std::size_t) side].mainPos, juce::Point<float>()) << side;
        EXPECT_EQ (f.control.view().sides[(std::size_t) side].altPos, juce::Point<float>()) << side;
    }
}

TEST (PopupMouse, StepChipsTakeClicksWheelAndDoubleClicksWithoutResettingThePad)
{
    PopupFixture f;
    int cycled = 0;
    f.control.callbacks().onConfigCycled = [&cycled] { ++cycled; };
    f.control.setPosition (0.5f, 0.5f);
    // Snap off and no steps is the starting point for the counts below: the click gives 1, the
    // wheel then 2.
    f.control.view().config->snapX = false;
    f.control.view().config->stepsX = 0;
    f.openLarge ({ 0, 0, 900, 700 }, true);
    auto& popup = f.popup();
    const auto chips = popup.axisChips();
    int stepsChip = -1;
    // Looks for the X chip without shift by its fields, so the test does not depend on the order
    // of the chips.
    for (int i = 0; i < 4; ++i)
        if (chips[(std::size_t) i].axis == 0 && !chips[(std::size_t) i].shift)
            stepsChip = i;
    ASSERT_GE (stepsChip, 0);
    const auto at = chips[(std::size_t) stepsChip].area.getCentre();

    click (f, at);
    EXPECT_TRUE (f.control.view().config->snapX) << "a click switches snap on";
    EXPECT_EQ (f.control.view().config->stepsX, 1) << "with one step";
    juce::MouseWheelDetails wheel{};
    // A negative deltaY adds a step. Its size is not a factor in the expected value: 0.2 moves the
    // count by one.
    wheel.deltaY = -0.2f;
    popup.mouseWheelMove (f.onPopup (at).press(), wheel);
    EXPECT_EQ (f.control.view().config->stepsX, 2);
    // One report for the click and one for the wheel.
    EXPECT_EQ (cycled, 2);

    EXPECT_EQ (popup.state().pressedStepChip, -1);

    // In the compact pop-up a double-click outside the chips would reset the pad.
    f.control.closePopup();
    // What made the pop-up open large is taken away, so that the next opening is a compact one.
    // The handle is still at (0.5, 0.5), since nothing above has moved it.
    f.control.popupSetup().areaProvider = {};
    f.control.popupSetup().popupMode = false;
    f.control.openPopupAt ({ 450, 350 }, false);
    ASSERT_FALSE (f.popup().state().large);
    for (const auto& chip : f.popup().axisChips())
    {
        f.popup().mouseDoubleClick (f.onPopup (chip.area.getCentre()).press());
        EXPECT_EQ (f.control.view().sides[0].mainPos, juce::Point<float> (0.5f, 0.5f)) << "the pad keeps its handle";
    }
    // The counterpart to the loop: the same double-click on the surface does reset, so the chips
    // were what held it back.
    f.popup().mouseDoubleClick (f.onPopup ({ 100, 100 }).press());
    EXPECT_EQ (f.control.view().sides[0].mainPos, juce::Point<float>()) << "the surface resets";
}

// The window from 0.2 to 0.8 is grabbed in its middle, so a drag moves both ends and keeps the
// width of 0.6. From 0.5 to 0.6 is a shift of 0.1, which gives 0.3 to 0.9.
TEST (PopupMouse, ARangeBarDragCommitsOnceOnReleaseAndADoubleClickResets)
{
    PopupFixture f;
    PanelScript script;
    script.ranges[0] = { 0.2f, 0.8f };
    shaper::test::giveScriptedPanel (f.control, script);
    f.openLarge ({ 0, 0, 900, 700 }, true);
    auto& popup = f.popup();
    const auto bar = popup.layout().rangeXRect();
    // Fractions run along the track, which has its own origin and length, and not along the whole
    // bar.
    const auto track = popup.rangeBarTrack (0);
    const auto along = [&] (float fraction)
    { return juce::Point<float> (track.originX + fraction * track.length, bar.getCentreY()); };

    popup.updateHoverHelp (along (0.5f));
    EXPECT_EQ (popup.state().hoverHelp, zemra::help::rangeText (0));
    EXPECT_TRUE (popup.state().hoverHelp.startsWith ("X range\nHow much of its control the X axis\ntravels."));

    const auto script1 = f.onPopup (along (0.5f));
    popup.mouseDown (script1.press());
    ASSERT_EQ (popup.state().activeRange, 0) << "the window grabbed";
    popup.mouseDrag (script1.event (along (0.55f), leftButton));
    popup.mouseDrag (script1.event (along (0.6f), leftButton));
    popup.mouseUp (script1.event (along (0.6f), {}));
    int commits = 0;
    // Each entry holds the low end, the high end and the commit flag at positions 1, 2 and 3. The
    // drags send values with the flag off, so the panel can follow them before the final one.
    for (const auto& set : script.rangeSets)
        commits += std::get<3> (set) ? 1 : 0;
    EXPECT_EQ (commits, 1) << "drags never commit, the release once";
    EXPECT_NEAR (std::get<1> (script.rangeSets.back()), 0.3f, 1.0e-4f);
    EXPECT_NEAR (std::get<2> (script.rangeSets.back()), 0.9f, 1.0e-4f);
    EXPECT_EQ (popup.state().activeRange, -1);

    popup.mouseDoubleClick (f.onPopup (along (0.5f)).press());
    EXPECT_EQ (script.rangeResets, std::vector<int>{ 0 });

    // A pop-up closed mid-drag: the release finds no panel and commits nothing.
    const auto script2 = f.onPopup (along (0.5f));
    popup.mouseDown (script2.press());
    ASSERT_EQ (popup.state().activeRange, 0);
    const auto setsBefore = script.rangeSets.size();
    // Closing happens between press and release. The release must still set activeRange back to
    // -1, or the next drag would start with a range held.
    popup.close();
    popup.mouseUp (script2.event (along (0.7f), {}));
    EXPECT_EQ (script.rangeSets.size(), setsBefore);
    EXPECT_EQ (popup.state().activeRange, -1);
}

// The point is 2 below the chip strip, outside the pad's own area. In the compact pop-up such a
// press falls through to the surface and starts a gesture instead of being lost.
TEST (PopupMouse, ACompactPressBelowThePadThatHitsNothingDragsTheSurface)
{
    PopupFixture f;
    int begins = 0;
    f.control.callbacks().onGestureBegin = [&begins] { ++begins; };
    f.control.openPopupAt ({ 450, 350 }, false);
    const auto strip = f.popup().layout().chipStripRect();
    // Confirms that no chip claims the point, so the gesture below can only come from the surface.
    ASSERT_EQ (f.popup().axisChipAt ({ strip.getX() + 1, strip.getBottom() + 2 }), -1);
    f.popup().mouseDown (f.onPopup ({ strip.getX() + 1, strip.getBottom() + 2 }).press());
    EXPECT_EQ (begins, 1);
    EXPECT_TRUE (f.popup().state().surfaceDrag.active);
}

TEST (PopupMouse, CompactRingHitTestPassesTheCornersThrough)
{
    PopupFixture f;
    f.control.setFace (shaper::test::ringFace());
    f.control.openPopupAt ({ 450, 350 }, false);
    // A fixed size gives the table known numbers: a square of 200 for the ring, centred on (100,
    // 100), and 52 below it for the chips.
    f.popup().setSize (200, 252);
    struct Case
    {
        int x, y;
        bool hit;
    };
    // (5, 5) and (195, 195) are about 134 from the centre, outside the ring's circle, so the click
    // goes to what lies beneath. (100, 10) is 90 away and hits. (5, 210) is below the square,
    // where the circle no longer counts.
    const Case cases[] = {
        { 5, 5, false }, { 100, 10, true }, { 100, 100, true }, { 195, 195, false }, { 5, 210, true }
    };
    for (const auto& c : cases)
        EXPECT_EQ (f.popup().hitTest (c.x, c.y), c.hit) << c.x << ", " << c.y;
    // The size is unchanged, so the same corner point now hits because of the face alone.
    f.control.setFace (padFace());
    EXPECT_TRUE (f.popup().hitTest (5, 5)) << "a pad takes every point";
}

} // namespace
