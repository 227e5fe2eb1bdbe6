/*
 * Plays mouse, wheel, double-click and modifier-key gestures on a control in a 200 px square rig
 * and checks the values it ends up with and the callbacks its owner receives. A typical test sets
 * the faces and start positions, attaches a Calls recorder, sends a press, some drags and a
 * release, then reads the control's view. Key changes in the middle of a drag go through the rig's
 * held field, followed by a poll or another drag. Pad values live in mainPos and ring values in
 * altPos, with x as the angle and y as the count, even when the ring is the only face.
 */
#include "XYControlRig.h"
#include "zemra/DualXYControl.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using shaper::test::XYControlRig;
using zemra::DualXYFace;

// What the owner of a control was told, in order.
struct Calls
{
    std::vector<juce::String> log;
    std::vector<juce::Point<float>> mainValues, altValues;

    // The lambdas capture this, so the recorder has to stay at the same address for as long as the
    // control may call back. Tests attach it after placing the start positions, which keeps the
    // log to the gesture alone.
    void attach (zemra::DualXYControl& control)
    {
        control.callbacks().onGestureBegin = [this] { log.push_back ("begin"); };
        control.callbacks().onGestureEnd = [this] { log.push_back ("end"); };
        control.callbacks().onMainMoved = [this] (float x, float y)
        {
            log.push_back ("main");
            mainValues.push_back ({ x, y });
        };
        control.callbacks().onAltMoved = [this] (float x, float y)
        {
            log.push_back ("alt");
            altValues.push_back ({ x, y });
        };
    }

    int count (const juce::String& what) const { return (int) std::count (log.begin(), log.end(), what); }
};

// The middle of the 200 px square, where the handle of a bipolar pad at (0, 0) sits.
const juce::Point<float> centre{ 100.0f, 100.0f };
const juce::ModifierKeys shiftHeld{ juce::ModifierKeys::shiftModifier };
const juce::ModifierKeys altHeld{ juce::ModifierKeys::altModifier };

// A default face is a bipolar pad, so on the 200 px rig one unit is 100 px.
DualXYFace padFace()
{
    return {};
}

TEST (DualXYControlGestures, AFastRingDragTurnsOneItemPer70PixelsAndCountsOnePer16)
{
    struct Case
    {
        juce::Point<float> by;
        float startCount;
        juce::Point<float> expected; // (angle, count)
    };
    // Right turns the angle up and upward motion raises the count: 140 / 70 = 2 items, and 32 px
    // up is 32 / 16 = 2 counts, so 3 becomes 5. From 15 the same drag would reach 17 and stops at
    // 16; 48 px down from 1 would reach -2 and stops at 0. The angle has no such limits and goes
    // to -1.
    const Case cases[] = {
        { { 140.0f, 0.0f }, 3.0f, { 2.0f, 3.0f } }, { { -70.0f, 0.0f }, 3.0f, { -1.0f, 3.0f } },
        { { 0.0f, -32.0f }, 3.0f, { 0.0f, 5.0f } }, { { 0.0f, -32.0f }, 15.0f, { 0.0f, 16.0f } },
        { { 0.0f, 48.0f }, 1.0f, { 0.0f, 0.0f } },
    };
    for (const auto& c : cases)
    {
        XYControlRig rig (200, 200);
        rig.control.setFace (shaper::test::ringFace());
        rig.control.setAltFacePosition (0.0f, c.startCount);
        Calls calls;
        calls.attach (rig.control);

        rig.press (centre);
        rig.dragBy (centre, c.by, 5.0f, 300.0f);
        rig.release (centre + c.by);

        EXPECT_EQ (rig.control.view().sides[0].altPos, c.expected) << c.by.toString();
        // However many drag events the motion is split into, the owner sees a single begin and a
        // single end, with the end last.
        EXPECT_EQ (calls.count ("begin"), 1);
        EXPECT_EQ (calls.count ("end"), 1);
        EXPECT_EQ (calls.log.back(), "end");
        EXPECT_EQ (calls.altValues.back(), c.expected);
    }
}

TEST (DualXYControlGestures, ASteadySlowDragAppliesTheFinestScaleOfTheMotion)
{
    // Both speeds are at or below the curve's minSpeed of 25, so both have to give the same
    // smallest scale.
    for (const float speed : { 25.0f, 10.0f })
    {
        XYControlRig rig (200, 200);
        rig.control.setFace (shaper::test::ringFace());

        rig.press (centre);
        juce::Point<float> at = centre;
        // A drag starts out counted as fast, so the first pixels move the ring by more than 0.18
        // of their distance. Measuring only after these 60 events keeps that start out of the
        // result.
        for (int i = 0; i < 60; ++i) // the smoothed speed settles at the pointer's
        {
            at.x += 1.0f;
            rig.drag (at, 1000.0 / speed);
        }
        const float before = rig.control.view().sides[0].altPos.x;
        for (int i = 0; i < 20; ++i)
        {
            at.x += 1.0f;
            rig.drag (at, 1000.0 / speed);
        }
        const float moved = rig.control.view().sides[0].altPos.x - before;
        // 20 px at full scale would be 20 / 70 = 0.286 items; at 0.18 it is about 0.051.
        EXPECT_NEAR (moved / (20.0f / 70.0f), 0.18f, 1.0e-4f) << speed;
    }
}

TEST (DualXYControlGestures, WithBothShiftModesLockingThePadWaitsThenMovesOneAxis)
{
    struct Case
    {
        juce::Point<float> first, second, third;
        juce::Point<float> afterFirst, afterSecond, afterThird;
    };
    // 200 px square, bipolar: 100 px per unit.
    const Case cases[] = {
        { { 1.0f, -1.0f }, { 3.0f, -1.0f }, { 10.0f, -8.0f }, { 0.0f, 0.0f }, { 0.03f, 0.0f }, { 0.1f, 0.0f } },
        { { 1.0f, -1.0f }, { 1.0f, -3.0f }, { 8.0f, -10.0f }, { 0.0f, 0.0f }, { 0.0f, 0.03f }, { 0.0f, 0.1f } },
    };
    for (const auto& c : cases)
    {
        XYControlRig rig (200, 200);
        rig.control.setFace (padFace());
        rig.press (centre, shiftHeld);
        const juce::Point<float> steps[] = { c.first, c.second, c.third };
        const juce::Point<float> values[] = { c.afterFirst, c.afterSecond, c.afterThird };
        for (int i = 0; i < 3; ++i)
        {
            // The steps are offsets from the press point, not from the previous step.
            rig.drag (centre + steps[i]);
            EXPECT_NEAR (rig.control.view().sides[0].mainPos.x, values[i].x, 1.0e-6f) << i;
            EXPECT_NEAR (rig.control.view().sides[0].mainPos.y, values[i].y, 1.0e-6f) << i;
        }
    }
}

TEST (DualXYControlGestures, PushingPastAnEdgeComesBackAtOnceOnlyWithEdgeFollow)
{
    // The pointer goes 40 px past the edge, to 240, and then turns back. With edge follow the drag
    // is re-anchored there, so 230 gives 0.9 and 190 gives 0.5. Without it the value still counts
    // from the press at 100: 230 would be 1.3 and stays clamped at 1, and 190 gives 0.9.
    for (const bool follow : { false, true })
    {
        XYControlRig rig (200, 200);
        auto face = padFace();
        face.edgeFollow = follow;
        rig.control.setFace (face);

        rig.press (centre);
        rig.drag ({ 200.0f, 100.0f });
        rig.drag ({ 240.0f, 100.0f });
        EXPECT_EQ (rig.control.view().sides[0].mainPos.x, 1.0f);
        rig.drag ({ 230.0f, 100.0f });
        EXPECT_FLOAT_EQ (rig.control.view().sides[0].mainPos.x, follow ? 0.9f : 1.0f) << follow;
        rig.drag ({ 190.0f, 100.0f });
        EXPECT_FLOAT_EQ (rig.control.view().sides[0].mainPos.x, follow ? 0.5f : 0.9f) << follow;
    }
}

TEST (DualXYControlGestures, APressWithoutMotionIsAClickOnlyWhenOnClickIsSet)
{
    for (const bool withClick : { true, false })
    {
        XYControlRig rig (200, 200);
        rig.control.setFace (padFace());
        Calls calls;
        calls.attach (rig.control);
        int clicks = 0;
        if (withClick)
            rig.control.callbacks().onClick = [&clicks] { ++clicks; };

        // Pressing one pixel beside the handle tells relative motion from a jump: if the handle
        // went to the pointer, the final x would be 0.02 and not 0.01.
        const juce::Point<float> offHandle (101.0f, 100.0f);
        rig.press (offHandle);
        rig.drag ({ 102.0f, 99.0f }); // within the 3 px threshold
        rig.release ({ 102.0f, 99.0f });

        if (withClick)
        {
            // With a click handler set, the small motion is dropped entirely: no main call appears
            // between begin and end.
            EXPECT_EQ (calls.log, (std::vector<juce::String>{ "begin", "end" }));
            EXPECT_EQ (clicks, 1);
        }
        else
        {
            // The handle moves by exactly the pointer's motion: one pixel right, one up.
            ASSERT_EQ (calls.mainValues.size(), 1u);
            EXPECT_FLOAT_EQ (calls.mainValues[0].x, 0.01f);
            EXPECT_FLOAT_EQ (calls.mainValues[0].y, 0.01f);
            EXPECT_EQ (calls.count ("end"), 1);
        }
    }
}

TEST (DualXYControlGestures, JumpOnPressPutsTheHandleUnderThePointerAtOnce)
{
    XYControlRig rig (200, 200);
    auto face = padFace();
    face.jumpOnPress = true;
    face.unipolar = true;
    rig.control.setFace (face);
    Calls calls;
    calls.attach (rig.control);
    // On a unipolar pad the values run from 0 to 1 with y pointing up: x = 50 / 200 = 0.25 and y =
    // 1 - 150 / 200 = 0.25. The value arrives with the press itself, before any drag.
    rig.press ({ 50.0f, 150.0f });
    EXPECT_EQ (calls.log, (std::vector<juce::String>{ "begin", "main" }));
    EXPECT_EQ (rig.control.view().sides[0].mainPos, juce::Point<float> (0.25f, 0.25f));
}

TEST (DualXYControlGestures, WheelStepsTheCountOfARingAndLeavesPadsAlone)
{
    struct Case
    {
        bool ring;
        float deltaY;
        float startCount;
        float count;
        int begins;
    };
    // Only the sign of deltaY matters: -0.2 already adds a full count and 0.5 takes one away.
    // Where the count cannot change, because it is at 0 already, the delta is zero or the face is
    // a pad, no gesture is opened either.
    const Case cases[] = {
        { false, -1.0f, 0.0f, 0.0f, 0 }, { true, -0.2f, 3.0f, 4.0f, 1 }, { true, 0.5f, 3.0f, 2.0f, 1 },
        { true, 0.5f, 0.0f, 0.0f, 0 },   { true, 0.0f, 3.0f, 3.0f, 0 },
    };
    for (const auto& c : cases)
    {
        XYControlRig rig (200, 200);
        rig.control.setFace (c.ring ? shaper::test::ringFace() : padFace());
        rig.control.setAltFacePosition (0.5f, c.startCount);
        Calls calls;
        calls.attach (rig.control);
        juce::MouseWheelDetails wheel{};
        wheel.deltaY = c.deltaY;
        rig.control.mouseWheelMove (rig.script().event (centre, {}, false), wheel);
        EXPECT_EQ (calls.count ("begin"), c.begins);
        EXPECT_EQ (calls.count ("end"), c.begins);
        EXPECT_EQ (rig.control.view().sides[0].altPos.y, c.count);
    }
}

TEST (DualXYControlGestures, AnOwnersWheelHandlerComesFirst)
{
    XYControlRig rig (200, 200);
    rig.control.setFace (shaper::test::ringFace());
    rig.control.setAltFacePosition (0.0f, 3.0f);
    // Returning true means the owner has used the wheel event, so the ring keeps its 3 where it
    // would otherwise step to 4.
    rig.control.callbacks().onWheel = [] (const juce::MouseWheelDetails&) { return true; };
    juce::MouseWheelDetails wheel{};
    wheel.deltaY = -1.0f;
    rig.control.mouseWheelMove (rig.script().event (centre, {}, false), wheel);
    EXPECT_EQ (rig.control.view().sides[0].altPos.y, 3.0f);
}

TEST (DualXYControlGestures, ShiftDoubleClickResetsBothFacesInOneGesture)
{
    XYControlRig rig (200, 200);
    auto main = padFace();
    // Both homes differ from the positions set below, so each face has a real change to report.
    main.defaultPos = { 0.5f, -0.5f };
    auto alt = shaper::test::ringFace();
    alt.defaultPos = { 2.0f, 4.0f };
    rig.control.setFaces (main, alt);
    rig.control.setPosition (0.1f, 0.1f);
    rig.control.setAltFacePosition (1.0f, 1.0f);
    Calls calls;
    calls.attach (rig.control);

    // Shift widens the reset to both faces, yet the owner gets one begin and one end around the
    // two moves. The side must not stay latched afterwards.
    rig.control.mouseDoubleClick (rig.script().event (centre, shiftHeld, false));
    EXPECT_EQ (calls.log, (std::vector<juce::String>{ "begin", "main", "alt", "end" }));
    EXPECT_EQ (rig.control.view().sides[0].mainPos, main.defaultPos);
    EXPECT_EQ (rig.control.view().sides[0].altPos, alt.defaultPos);
    EXPECT_FALSE (rig.control.view().sideLatched);
}

TEST (DualXYControlGestures, DoubleClickResetsTheFaceAltPicksAndTheOwnerMayMoveTheHome)
{
    XYControlRig rig (200, 200);
    rig.control.setFaces (padFace(), shaper::test::ringFace());
    rig.control.setPosition (0.3f, 0.3f);
    rig.control.setAltFacePosition (2.0f, 2.0f);
    // The owner can overwrite the home position through the references. Surface 1 is the alt face
    // here; other surfaces keep the values they were passed.
    rig.control.callbacks().defaultPosition = [] (int surface, float& x, float& y)
    {
        if (surface == 1)
            x = 1.5f, y = 8.0f;
    };
    Calls calls;
    calls.attach (rig.control);

    // Alt held during the double click selects the alt face alone, so the main face stays at 0.3.
    rig.control.mouseDoubleClick (rig.script().event (centre, altHeld, false));
    EXPECT_EQ (calls.log, (std::vector<juce::String>{ "begin", "alt", "end" }));
    EXPECT_EQ (rig.control.view().sides[0].altPos, juce::Point<float> (1.5f, 8.0f));
    EXPECT_EQ (rig.control.view().sides[0].mainPos, juce::Point<float> (0.3f, 0.3f));

    // An owner handler that returns true takes over the double click, and the reset no longer
    // happens.
    rig.control.callbacks().onDoubleClick = [] { return true; };
    rig.control.mouseDoubleClick (rig.script().event (centre, {}, false));
    EXPECT_EQ (rig.control.view().sides[0].mainPos, juce::Point<float> (0.3f, 0.3f));
}

TEST (DualXYControlGestures, ARightPressOnAControlThatIsNotInteractiveDoesNothing)
{
    XYControlRig rig (200, 200, false);
    Calls calls;
    calls.attach (rig.control);
    int offered = 0;
    // Counts the offers and returns true, which tells the control that the owner handled the
    // click.
    rig.control.callbacks().onContextClick = [&offered] (juce::Point<int>, bool) { return ++offered > 0; };
    rig.control.mouseDown (rig.script().event (centre, shaper::test::rightButton, false));
    EXPECT_EQ (offered, 0);
    EXPECT_TRUE (calls.log.empty());

    // The same press is repeated once the control is interactive, which shows that the flag alone
    // held it back. A right press still opens no gesture.
    rig.control.setInteractive();
    rig.control.mouseDown (rig.script().event (centre, shaper::test::rightButton, false));
    EXPECT_EQ (offered, 1);
    EXPECT_TRUE (calls.log.empty());
}

TEST (DualXYControlGestures, AltMidDragSwitchesTheFaceWithoutAJump)
{
    XYControlRig rig (200, 200);
    rig.control.setFaces (padFace(), shaper::test::ringFace());
    rig.control.setAltFacePosition (1.0f, 4.0f);
    rig.press (centre);
    rig.drag ({ 120.0f, 100.0f });
    EXPECT_FLOAT_EQ (rig.control.view().sides[0].mainPos.x, 0.2f);

    // The pointer stands still while Alt goes down, so it is the poll that has to notice the key
    // and switch the face.
    rig.held = altHeld;
    rig.control.pollModifiers();
    EXPECT_EQ (rig.control.view().drag.face, 1);
    EXPECT_TRUE (rig.control.view().drag.ring);
    EXPECT_EQ (rig.control.activeFace(), 1);

    // Dragging to the same point again must leave the ring at (1, 4): the switch anchors the new
    // face at the current pointer position. From there 190 - 120 = 70 px is one item, so the angle
    // goes from 1 to 2, while the pad keeps its 0.2.
    rig.drag ({ 120.0f, 100.0f });
    EXPECT_EQ (rig.control.view().sides[0].altPos, juce::Point<float> (1.0f, 4.0f));
    rig.drag ({ 190.0f, 100.0f });
    EXPECT_FLOAT_EQ (rig.control.view().sides[0].altPos.x, 2.0f);
    EXPECT_FLOAT_EQ (rig.control.view().sides[0].mainPos.x, 0.2f);
}

TEST (DualXYControlGestures, ACtrlPressDragsSideBAndCallsItsCallbacks)
{
    XYControlRig rig (200, 200);
    const auto main = padFace();
    // Side B gets a main face only; a null pointer stands for a face it does not have.
    rig.control.setCtrlFaces (&main, nullptr);
    std::vector<juce::Point<float>> ctrlValues;
    rig.control.callbacks().onCtrlMainMoved = [&ctrlValues] (float x, float y) { ctrlValues.push_back ({ x, y }); };
    Calls calls;
    calls.attach (rig.control);

    // JUCE's command modifier is Ctrl on Windows and Linux and Cmd on macOS. Held at the press, it
    // puts the whole gesture on side B.
    rig.press (centre, juce::ModifierKeys (juce::ModifierKeys::commandModifier));
    EXPECT_EQ (rig.control.shownSide(), 1);
    rig.drag ({ 150.0f, 100.0f });
    rig.release ({ 150.0f, 100.0f });
    // One value for one drag: the release at the same point adds no second call.
    ASSERT_EQ (ctrlValues.size(), 1u);
    EXPECT_FLOAT_EQ (ctrlValues[0].x, 0.5f);
    EXPECT_EQ (calls.count ("main"), 0);
    EXPECT_EQ (rig.control.view().lastMainPos, ctrlValues[0]);
    EXPECT_EQ (rig.control.view().sides[0].mainPos, juce::Point<float>());
}

TEST (DualXYControlGestures, RingDragsLockTheCursorPastThreePixelsAndReleaseItAtTheEnd)
{
    for (const bool ring : { true, false })
    {
        XYControlRig rig (200, 200);
        rig.control.setFace (ring ? shaper::test::ringFace() : padFace());
        rig.press (centre);
        // 2 px is still under the threshold and 4 px is past it. The third drag checks that the
        // lock is engaged once per gesture, not once per event; a pad never engages it.
        rig.drag ({ 102.0f, 100.0f });
        EXPECT_EQ (rig.sink.engageCount, 0);
        rig.drag ({ 104.0f, 100.0f });
        EXPECT_EQ (rig.sink.engageCount, ring ? 1 : 0);
        rig.drag ({ 110.0f, 100.0f });
        EXPECT_EQ (rig.sink.engageCount, ring ? 1 : 0);
        rig.release ({ 110.0f, 100.0f });
        EXPECT_EQ (rig.sink.releaseCount, ring ? 1 : 0);
        EXPECT_FALSE (rig.sink.pointerHidden);
    }
}

TEST (DualXYControlGestures, FineModeDrivesTheFineValueWhileTheCommandKeyIsHeld)
{
    XYControlRig rig (200, 200);
    rig.control.setFace (shaper::test::ringFace());
    rig.control.setAltFacePosition (0.0f, 2.0f);
    std::vector<float> fine;
    // Fine mode reads its start value through fineValue and writes through onFineValue; the ring's
    // own position takes no part in it.
    rig.control.callbacks().onFineValue = [&fine] (float v) { fine.push_back (v); };
    rig.control.callbacks().fineValue = [] { return 0.25f; };

    rig.press (centre);
    // The key goes down after the press. Side B has no faces in this test, so the key selects fine
    // mode rather than the other side.
    rig.held = juce::ModifierKeys (juce::ModifierKeys::commandModifier);
    rig.drag ({ 100.0f, 100.0f });
    // The first drag only anchors and reports the 0.25 it read. Then 20 px up adds 0.1, which is
    // 200 px per unit, while the same motion would have raised the count by 1.25.
    rig.drag ({ 100.0f, 80.0f });
    ASSERT_EQ (fine.size(), 2u);
    EXPECT_FLOAT_EQ (fine[0], 0.25f);
    EXPECT_FLOAT_EQ (fine[1], 0.35f);
    EXPECT_EQ (rig.control.view().sides[0].altPos.y, 2.0f);
}

TEST (DualXYControlGestures, ShiftSnapsTheRingAngleToWholeItems)
{
    XYControlRig rig (200, 200);
    rig.control.setFace (shaper::test::ringFace());
    rig.press (centre, shiftHeld);
    rig.drag ({ 150.0f, 100.0f }); // 0.71 items
    EXPECT_EQ (rig.control.view().sides[0].altPos.x, 1.0f);
    // Snapping applies to the result and not to the drag's running angle. Had the drag gone on
    // from the snapped 1.0, 30 px back would give 0.57 and round to 1 again.
    rig.drag ({ 120.0f, 100.0f }); // 0.29 items
    EXPECT_EQ (rig.control.view().sides[0].altPos.x, 0.0f);
}

TEST (DualXYControlGestures, NudgesStepTheActiveFace)
{
    struct Case
    {
        bool ring;
        bool unipolar;
        int dx, dy;
        bool fine;
        juce::Point<float> start, expected;
        bool changed;
    };
    // A plain step is 0.02 on a bipolar pad, and 0.05 items or 0.16 counts on a ring; the fine
    // step on a unipolar pad is 0.001. Positive dy raises the value. A nudge against a limit
    // returns false and opens no gesture.
    const Case cases[] = {
        { false, false, 1, 0, false, { 0.0f, 0.0f }, { 0.02f, 0.0f }, true },
        { false, true, 0, -1, true, { 0.5f, 0.5f }, { 0.5f, 0.499f }, true },
        { false, false, 1, 1, false, { 1.0f, 1.0f }, { 1.0f, 1.0f }, false },
        { true, false, 1, 1, false, { 0.0f, 4.0f }, { 0.05f, 4.16f }, true },
        { true, false, 0, -1, false, { 0.0f, 0.0f }, { 0.0f, 0.0f }, false },
    };
    for (const auto& c : cases)
    {
        XYControlRig rig (200, 200);
        auto face = c.ring ? shaper::test::ringFace() : padFace();
        face.unipolar = c.unipolar;
        rig.control.setFace (face);
        // Both positions are set because the active value sits in mainPos for a pad and in altPos
        // for a ring.
        rig.control.setPosition (c.start.x, c.start.y);
        rig.control.setAltFacePosition (c.start.x, c.start.y);
        Calls calls;
        calls.attach (rig.control);

        EXPECT_EQ (rig.control.nudge (c.dx, c.dy, c.fine), c.changed);
        const auto value = c.ring ? rig.control.view().sides[0].altPos : rig.control.view().sides[0].mainPos;
        EXPECT_NEAR (value.x, c.expected.x, 1.0e-6f);
        EXPECT_NEAR (value.y, c.expected.y, 1.0e-5f);
        EXPECT_EQ (calls.count ("begin"), c.changed ? 1 : 0);
        EXPECT_EQ (calls.count ("end"), c.changed ? 1 : 0);
    }
}

TEST (DualXYControlGestures, ALatchedFaceSetByTheOwnerTakesOverTheDragWithoutAJump)
{
    XYControlRig rig (200, 200);
    rig.control.setFaces (padFace(), shaper::test::ringFace());
    rig.control.setAltFacePosition (3.0f, 5.0f);
    rig.press (centre);
    rig.drag ({ 110.0f, 100.0f });

    // The owner changes the face in the middle of the drag, with no key involved. The ring takes
    // over at the current pointer position, so the following 16 px up add one count, 5 to 6, and
    // the angle stays at 3.
    rig.control.setLatchedFace (1);
    EXPECT_EQ (rig.control.view().drag.face, 1);
    EXPECT_TRUE (rig.control.view().drag.ring);
    rig.drag ({ 110.0f, 84.0f });
    EXPECT_EQ (rig.control.view().sides[0].altPos, juce::Point<float> (3.0f, 6.0f));

    rig.control.setFace (padFace());
    rig.control.setLatchedFace (1); // a single-face side only has its MAIN face
    EXPECT_EQ (rig.control.view().drag.face, 0);
}

TEST (DualXYControlGestures, TheCommandKeyMidGestureMovesTheDragToSideB)
{
    XYControlRig rig (200, 200);
    rig.control.setFace (padFace());
    const auto ctrlMain = padFace();
    rig.control.setCtrlFaces (&ctrlMain, nullptr);
    // A start position away from side A's value makes a wrong anchor visible: continuing from side
    // A's 0.2 would give 0.3.
    rig.control.setCtrlPosition (-0.5f, 0.0f);
    std::vector<juce::Point<float>> ctrlValues;
    rig.control.callbacks().onCtrlMainMoved = [&ctrlValues] (float x, float y) { ctrlValues.push_back ({ x, y }); };

    rig.press (centre);
    rig.drag ({ 120.0f, 100.0f });
    // The key goes down during the drag, and the poll moves the gesture to side B without any
    // pointer motion. Side A keeps the 0.2 it had reached, and the release lifts the latch.
    rig.held = juce::ModifierKeys (juce::ModifierKeys::commandModifier);
    rig.control.pollModifiers();
    EXPECT_EQ (rig.control.view().latchedSide, 1);
    EXPECT_EQ (rig.control.shownSide(), 1);

    rig.drag ({ 130.0f, 100.0f });
    ASSERT_EQ (ctrlValues.size(), 1u);
    EXPECT_FLOAT_EQ (ctrlValues[0].x, -0.4f); // re-anchored: ten pixels from where side B was
    EXPECT_FLOAT_EQ (rig.control.view().sides[0].mainPos.x, 0.2f);
    rig.release ({ 130.0f, 100.0f });
    EXPECT_FALSE (rig.control.view().sideLatched);
}

TEST (DualXYControlGestures, ShiftChangingMidDragLetsTheLockDecideAgain)
{
    XYControlRig rig (200, 200);
    rig.control.setFace (padFace());
    rig.press (centre, shiftHeld);
    rig.control.pollModifiers(); // the first tick of the drag sees Shift down
    rig.drag ({ 110.0f, 100.0f });
    // axisLock is 0 for x, 1 for y and -1 while undecided.
    EXPECT_EQ (rig.control.view().drag.axisLock, 0);

    rig.held = {};
    rig.control.pollModifiers();
    EXPECT_EQ (rig.control.view().drag.axisLock, -1);
    rig.held = shiftHeld;
    rig.control.pollModifiers();
    // Now the motion is mostly vertical, 20 px up, so y wins this time. x stays at the 0.1 from
    // the first part of the drag.
    rig.drag ({ 111.0f, 80.0f });
    EXPECT_EQ (rig.control.view().drag.axisLock, 1);
    EXPECT_FLOAT_EQ (rig.control.view().sides[0].mainPos.x, 0.1f);
    EXPECT_FLOAT_EQ (rig.control.view().sides[0].mainPos.y, 0.2f);
}

} // namespace
