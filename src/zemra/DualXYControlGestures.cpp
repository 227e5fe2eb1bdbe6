/*
 * Turns pointer, wheel and nudge input into handle positions on pad and ring faces. mouseDown
 * picks a side and face and latches the side, startDrag records the starting point, and dragTo
 * maps pointer moves through mapPad or mapRing. Both end in writeMain or writeAlt, which store the
 * value and then call the owner. Resets, wheel and nudges use the same two writers, between the
 * gesture callbacks. The helpers take their side from shownSide(), so a side must be latched
 * before work on it starts. A ring keeps its angle in altPos.x and its count in altPos.y,
 * whichever face it is.
 */
#include "zemra/DualXYControl.h"

#include "zemra/DraggingHandCursor.h"

#include <cmath>

namespace zemra
{

namespace
{
    const DualXYFace& faceOf (const DualXYControl::Side& side, int face) noexcept
    {
        return face == 1 ? side.alt : side.main;
    }

    juce::Point<float> pairOf (const DualXYControl::Side& side, int face) noexcept
    {
        return face == 1 ? side.altPos : side.mainPos;
    }

    /** The centred square of side min (width, height) that a pad occupies. */
    struct Square
    {
        float m, left, top;

        Square (float width, float height) noexcept
            : m (std::min (width, height))
            , left ((width - m) / 2.0f)
            , top ((height - m) / 2.0f)
        {
        }
    };

    int roundedDistance (juce::Point<float> a, juce::Point<float> b) noexcept
    {
        return juce::roundToInt (a.getDistanceFrom (b));
    }

    /** A value snapped to n steps across its range: 0..1 (unipolar) or -1..1. */
    float snapPadAxis (float v, int steps, bool unipolar) noexcept
    {
        // A bipolar value is moved to 0..2 first, so that the divisions start at the low edge;
        // four steps then lie at -1, -0.5, 0, 0.5 and 1.
        return unipolar ? snapToDivisions (v, steps, 1.0f) : snapToDivisions (v + 1.0f, steps, 2.0f) - 1.0f;
    }

    /** What Shift's axis lock asks of two axes: 1 when the first locks, plus 2 when the second. */
    int lockCode (int firstShift, int secondShift) noexcept
    {
        // The sum is 0 when neither axis locks and 3 when both do; 3 is the case in which the
        // drag's direction has to decide.
        return (firstShift == DualXYConfig::shiftLocksAxis ? 1 : 0) +
               (secondShift == DualXYConfig::shiftLocksAxis ? 2 : 0);
    }

    /** Decides an undecided axis lock; false while a two-axis lock still waits for a direction. */
    bool decideLock (int& axisLock, int code, float first, float second, float threshold) noexcept
    {
        // The lock is -1 while undecided, 0 when the first axis stays free and 1 when the second
        // does. Once set it holds for the rest of the drag on that face, even if Shift is let go
        // and pressed again.
        if (axisLock >= 0)
            return true;
        if (code == 1)
            axisLock = 0;
        else if (code == 2)
            axisLock = 1;
        else if (std::hypot (first, second) > threshold)
            axisLock = std::abs (first) < std::abs (second) ? 1 : 0;
        return axisLock >= 0;
    }
} // namespace

//==================================================================================================
// Geometry

juce::Point<float> DualXYControl::padPixel (int face, juce::Point<float> value, float width, float height) const
{
    // Screen y grows downwards, hence the subtraction. On a 100 by 60 area the square has side 60
    // and left edge 20, so the bipolar value (0.5, 0.5) lands at (65, 15). mapPad holds the
    // inverse of both formulas, so the two must change together.
    const Square sq (width, height);
    if (faceOf (sides[(size_t) shownSide()], face).unipolar)
        return { sq.left + value.x * sq.m, sq.top + sq.m - value.y * sq.m };
    return { sq.left + sq.m / 2.0f + value.x * sq.m / 2.0f, sq.top + sq.m / 2.0f - value.y * sq.m / 2.0f };
}

bool DualXYControl::popupButtonLive() const
{
    // A press handler is enough by itself, while an open handler also needs showButton to exist
    // and to return true.
    return popupVisible() && (calls.onButtonPress || (calls.onOpenAt && calls.showButton && calls.showButton()));
}

juce::Rectangle<float> DualXYControl::popupButtonRect() const
{
    const Square sq ((float) getWidth(), (float) getHeight());
    // The button takes 16 % of the square's side, held between 12 and 22 pixels, and sits 3 pixels
    // in from the top right corner; a side of 100 gives 16 pixels.
    const float d = juce::jlimit (12.0f, 22.0f, 0.16f * sq.m);
    return { sq.left + sq.m - d - 3.0f, sq.top + 3.0f, d, d };
}

bool DualXYControl::isOnPopupButton (juce::Point<float> point) const
{
    if (!popupButtonLive())
        return false;
    const auto r = popupButtonRect();
    // The hit area reaches 2 pixels beyond the drawn button. Left and top edges count as inside,
    // right and bottom edges as outside.
    return point.x >= r.getX() - 2.0f && point.y >= r.getY() - 2.0f &&
           point.x < r.getX() - 2.0f + std::max (r.getWidth() + 4.0f, 0.0f) &&
           point.y < r.getY() - 2.0f + std::max (r.getHeight() + 4.0f, 0.0f);
}

//==================================================================================================
// Writing user changes

void DualXYControl::writeMain (float x, float y)
{
    const int side = shownSide();
    // The position is stored before the callback runs, so an owner that reads the control from
    // inside it finds the new value. The side index also chooses which of the two callbacks is
    // told.
    sides[(size_t) side].mainPos = { x, y };
    lastMainPos = { x, y };
    if (auto& moved = side == 0 ? calls.onMainMoved : calls.onCtrlMainMoved)
        moved (x, y);
    repaintBoth();
}

void DualXYControl::writeAlt (float x, float y)
{
    const int side = shownSide();
    sides[(size_t) side].altPos = { x, y };
    // The last position is shared by both sides, so it holds the latest alt write regardless of
    // the side it went to.
    lastAltPos = { x, y };
    if (auto& moved = side == 0 ? calls.onAltMoved : calls.onCtrlAltMoved)
        moved (x, y);
    repaintBoth();
}

//==================================================================================================
// Drag logic

void DualXYControl::startDrag (DragState& state, juce::Point<float> point, int face, float width, float height)
{
    const auto& side = sides[(size_t) shownSide()];
    const auto& shown = faceOf (side, face);

    state.face = face;
    state.ring = shown.isRing();
    state.axisLock = -1;
    // A ring drag works from the distance to the press point, so it keeps that point together with
    // the angle and count at that moment.
    if (state.ring)
    {
        state.origin = point;
        state.startAngle = side.altPos.x;
        state.startCount = side.altPos.y;
    }
    else
    {
        // The grab offset is the pointer's distance from the handle. Subtracting it in mapPad
        // keeps the handle still on the press, wherever the pad was hit.
        state.start = pairOf (side, face);
        state.grab = point - padPixel (face, state.start, width, height);
    }
    state.moved = false;
    state.last = state.press = point;
    state.active = true;
    state.velocity.reset (config->speed);

    // With no grab offset the handle goes straight under the pointer. Shift is passed as false, so
    // the jump itself is neither locked nor snap-toggled, and setting moved keeps a later release
    // from counting as a click.
    if (!state.ring && shown.jumpOnPress)
    {
        state.grab = {};
        mapPad (state, point, width, height, false);
        state.moved = true;
    }
}

void DualXYControl::dragTo (DragState& state, juce::Point<float> point, float width, float height, bool shift,
                            bool useClickThreshold)
{
    const double now = nowMs();

    // A slow pointer moves the value less: the reference point takes up the rest of the motion.
    const auto delta = point - state.last;
    const float k = state.velocity.scaleFor (config->speed, delta.x, delta.y, now);
    if (k < 1.0f)
    {
        auto& reference = state.ring ? state.origin : state.grab;
        // With a delta of 10 pixels and a factor of 0.25 the reference moves 7.5 pixels along, so
        // the value changes as if the pointer had moved 2.5.
        reference += delta * (1.0f - k);
    }
    // This has to precede the mapping, because mapRing may call reanchor, which takes state.last
    // as the new reference point.
    state.last = point;

    // Where a click is listened for, small motion writes nothing, and a distance equal to the
    // threshold is still a click. The reference is not moved when the threshold is passed, so the
    // first write also covers the travel made until then.
    if (useClickThreshold && calls.onClick && !state.moved)
    {
        if (opts.clickThreshold * opts.clickThreshold >= point.getDistanceSquaredFrom (state.press))
            return;
        state.moved = true;
    }

    if (state.ring)
        mapRing (state, point, shift);
    else
        mapPad (state, point, width, height, shift);
}

void DualXYControl::mapPad (DragState& state, juce::Point<float> point, float width, float height, bool shift)
{
    const auto& face = faceOf (sides[(size_t) shownSide()], state.face);
    const Square sq (width, height);
    const float lo = face.unipolar ? 0.0f : -1.0f;

    float x, y;
    if (face.unipolar)
    {
        // Inverse of padPixel after the grab offset is taken off: the result is the absolute value
        // under the pointer, not a step added to the previous one.
        x = (point.x - state.grab.x - sq.left) / sq.m;
        y = (sq.top + sq.m - (point.y - state.grab.y)) / sq.m;
    }
    else
    {
        x = (point.x - state.grab.x - sq.left - sq.m / 2.0f) / (sq.m / 2.0f);
        y = -(point.y - state.grab.y - sq.top - sq.m / 2.0f) / (sq.m / 2.0f);
    }
    const float clampedX = juce::jlimit (lo, 1.0f, x);
    const float clampedY = juce::jlimit (lo, 1.0f, y);

    // Past an edge the grab point follows the pointer, so that coming back moves the handle at once.
    if (face.edgeFollow && (clampedX != x || clampedY != y))
    {
        const auto pixel = padPixel (state.face, { clampedX, clampedY }, width, height);
        if (clampedX != x)
            state.grab.x = point.x - pixel.x;
        if (clampedY != y)
            state.grab.y = point.y - pixel.y;
    }
    x = clampedX;
    y = clampedY;

    // Shift inverts the snap setting where it is set to toggle it: it turns snapping on when it is
    // off and off when it is on. A step count of zero leaves the value free.
    const auto& c = *config;
    if (c.snapX != (c.shiftX == DualXYConfig::shiftTogglesSnap && shift) && c.stepsX > 0)
        x = snapPadAxis (x, c.stepsX, face.unipolar);
    if (c.snapY != (c.shiftY == DualXYConfig::shiftTogglesSnap && shift) && c.stepsY > 0)
        y = snapPadAxis (y, c.stepsY, face.unipolar);

    const int code = lockCode (c.shiftX, c.shiftY);
    if (shift && code != 0)
    {
        // The lock comes after snapping, so the held axis returns to its exact starting value even
        // if that lies between two steps. Until the direction is clear, after 0.03 of travel in
        // value units, both axes are held.
        if (!decideLock (state.axisLock, code, x - state.start.x, y - state.start.y, 0.03f))
            x = state.start.x, y = state.start.y;
        else if (state.axisLock == 0)
            y = state.start.y;
        else
            x = state.start.x;
    }

    if (state.face == 1)
        writeAlt (x, y);
    else
        writeMain (x, y);
}

void DualXYControl::mapRing (DragState& state, juce::Point<float> point, bool shift)
{
    const auto& side = sides[(size_t) shownSide()];
    const auto& face = faceOf (side, state.face);
    const auto& c = *config;

    const bool fine = calls.onFineValue && currentModifiers().isCommandDown();
    if (fine != state.fine)
    {
        // Fine mode gives the vertical or horizontal travel another meaning, so the drag starts
        // afresh from the current pointer and values. Without this the travel made in one mode
        // would jump into the other. The fine value starts at 0.5 if the owner supplies none.
        reanchor (state, (float) getWidth(), (float) getHeight());
        state.fineStart = calls.fineValue ? calls.fineValue() : 0.5f;
        state.fine = fine;
    }

    float u = point.x - state.origin.x;
    float v = point.y - state.origin.y;
    if (face.countLine)
    {
        // With the count drawn as a line the axes trade places: dragging up turns the angle and
        // dragging right raises the count. Otherwise right turns the angle and up raises the
        // count.
        u = -(point.y - state.origin.y);
        v = -(point.x - state.origin.x);
    }

    // The angle is measured in items and is not wrapped here; at 40 pixels per item, a start of 1
    // and 60 pixels of travel give 2.5. It may pass the last item or fall below zero, and the
    // painting and readout code wraps it.
    float angle = state.startAngle + u / std::max (c.pxPerItem, 0.001f);
    if (c.snapAngle != (c.shiftAngle == DualXYConfig::shiftTogglesSnap && shift) && c.angleSteps > 0)
        angle = snapToDivisions (angle, c.angleSteps, (float) side.ringItems.size());

    if (state.fine)
    {
        // At 200 pixels for the full range, a start of 0.5 and v of -50 give 0.75. The count stays
        // at its starting value meanwhile, and returning here skips the axis lock.
        const float value = juce::jlimit (0.0f, 1.0f, state.fineStart - v / std::max (c.pxPerFine, 1.0f));
        calls.onFineValue (value);
        writeAlt (angle, state.startCount);
        return;
    }

    float count = state.startCount - v / std::max (c.pxPerCount, 0.001f);
    if (c.snapCount != (c.shiftCount == DualXYConfig::shiftTogglesSnap && shift) && c.countSteps > 0)
        count = snapToDivisions (count, c.countSteps, side.ringMax);
    // Limiting follows snapping, so a step beyond the maximum cannot be written.
    count = juce::jlimit (0.0f, side.ringMax, count);

    const int code = lockCode (c.shiftAngle, c.shiftCount);
    if (shift && code != 0)
    {
        // The threshold is 4 pixels, measured on u and v after any exchange of axes, so code and
        // travel refer to the same axes.
        if (!decideLock (state.axisLock, code, u, v, 4.0f))
            angle = state.startAngle, count = state.startCount;
        else if (state.axisLock == 0)
            count = state.startCount;
        else
            angle = state.startAngle;
    }

    writeAlt (angle, count);
}

void DualXYControl::reanchor (DragState& state, float width, float height)
{
    // Makes the present values and the last pointer position the new start of a running drag, so
    // that the next move continues without a jump.
    if (!state.active)
        return;

    const auto& side = sides[(size_t) shownSide()];
    if (state.ring)
    {
        state.origin = state.last;
        state.startAngle = side.altPos.x;
        state.startCount = side.altPos.y;
    }
    else
    {
        state.start = pairOf (side, state.face);
        state.grab = state.last - padPixel (state.face, state.start, width, height);
    }
}

void DualXYControl::switchDragFace (DragState& state, bool altWanted, float width, float height)
{
    const auto& side = sides[(size_t) shownSide()];
    // A request for the alt face on a single-faced side falls back to the main face.
    const int face = altWanted && !side.singleFace ? 1 : 0;
    if (face == state.face)
        return;
    state.face = face;
    // The ring flag must be settled before reanchor, which chooses by it whether to renew the
    // origin or the grab offset. The old axis lock is dropped because the new face's axes may mean
    // something else.
    state.ring = faceOf (side, face).isRing();
    state.axisLock = -1;
    reanchor (state, width, height);
}

//==================================================================================================
// Resets

void DualXYControl::resetHandle (int face)
{
    const int side = shownSide();
    const auto& shown = faceOf (sides[(size_t) side], face);
    float x = shown.defaultPos.x;
    float y = shown.defaultPos.y;
    // The hook receives the face's own default to start from, with the faces numbered 0 and 1 on
    // side A and 2 and 3 on side B.
    if (calls.defaultPosition)
        calls.defaultPosition (side * 2 + face, x, y);
    if (face == 1 || shown.isRing())
        writeAlt (x, y);
    else
        writeMain (x, y);
}

void DualXYControl::resetFace (bool altWanted)
{
    const int face = altWanted && !sides[(size_t) shownSide()].singleFace ? 1 : 0;
    // resetHandle only writes; the gesture is opened and closed here, so that resetAll can put
    // several handles into one.
    if (calls.onGestureBegin)
        calls.onGestureBegin();
    resetHandle (face);
    if (calls.onGestureEnd)
        calls.onGestureEnd();
}

void DualXYControl::resetAll()
{
    if (calls.onGestureBegin)
        calls.onGestureBegin();

    // resetHandle follows shownSide(), so each side is latched while its handles are reset, and
    // the caller's latch is put back afterwards. Side B takes part only for the faces it has.
    const bool wasLatched = sideLatched;
    const int wasSide = latchedSide;
    sideLatched = true;

    latchedSide = 0;
    resetHandle (0);
    if (!sides[0].singleFace)
        resetHandle (1);

    if (hasCtrlMain || hasCtrlAlt)
    {
        latchedSide = 1;
        if (hasCtrlMain)
            resetHandle (0);
        if (!sides[1].singleFace && hasCtrlAlt)
            resetHandle (1);
    }

    sideLatched = wasLatched;
    latchedSide = wasSide;

    if (calls.onGestureEnd)
        calls.onGestureEnd();
}

//==================================================================================================
// Mouse and keys

void DualXYControl::pressTarget (const juce::ModifierKeys& modifiers, int& side, int& face) const
{
    const bool altWanted = modifiers.isAltDown();
    // Command picks side B if it has the wanted face. With Alt held and side A single-faced, a
    // main face on side B is enough. If side A has two faces and side B has no alt face, Command
    // and Alt together stay on side A's alt face.
    const bool sideBHasIt = altWanted ? (sides[0].singleFace ? hasCtrlMain : hasCtrlAlt) : hasCtrlMain;
    side = modifiers.isCommandDown() && sideBHasIt ? 1 : 0;
    face = altWanted && !sides[(size_t) side].singleFace && (side == 0 || hasCtrlAlt) ? 1 : 0;
}

void DualXYControl::mouseDown (const juce::MouseEvent& event)
{
    if (calls.onPress && calls.onPress (event))
        return;
    const auto screen = event.getScreenPosition();

    // The button is live only while the pop-up is visible, so it must be tested before the branch
    // below, in which a press closes the pop-up.
    if (isOnPopupButton (event.position))
    {
        if (event.mods.isRightButtonDown())
        {
            if (calls.onOpenAt)
                calls.onOpenAt (screen);
        }
        else if (calls.onButtonPress)
        {
            buttonPressed = true;
            buttonMoved = false;
            calls.onButtonPress (event);
            repaint();
        }
        else if (calls.onOpenAt)
            calls.onOpenAt (screen);
        return;
    }

    // The press that closes the pop-up is used up by it and starts no drag.
    if (popupVisible())
    {
        closePopup();
        return;
    }

    const bool altWanted = event.mods.isAltDown();
    if (event.mods.isRightButtonDown())
    {
        if (!interactive)
            return;
        if (!(calls.onContextClick && calls.onContextClick (screen, altWanted)))
            openPopup (screen, altWanted, nullptr, {});
        return;
    }

    if (!event.mods.isLeftButtonDown())
        return;

    // A control that is not interactive opens its pop-up on a left press and passes the event
    // along; a right press on an interactive one passes none.
    if (!interactive)
    {
        openPopup (screen, altWanted, &event, {});
        return;
    }

    // The gesture opens before startDrag because a face with jumpOnPress writes its value there.
    // The side is latched before it as well, so the start values come from the pressed side and
    // letting go of Command does not change sides in mid-drag.
    if (calls.onGestureBegin)
        calls.onGestureBegin();
    int side = 0, face = 0;
    pressTarget (event.mods, side, face);
    sideLatched = true;
    latchedSide = side;
    polledCtrl = event.mods.isCommandDown();
    startDrag (drag, event.position, face, (float) getWidth(), (float) getHeight());
    setWantsTicks (true);
    repaint();
}

void DualXYControl::mouseDrag (const juce::MouseEvent& event)
{
    const int distance = roundedDistance (event.position, event.mouseDownPosition);

    if (buttonPressed)
    {
        if (!buttonMoved)
        {
            // Motion under 3 pixels is withheld from the drag handler, so mouseUp can still treat
            // the press as a tap.
            if (distance < 3)
                return;
            buttonMoved = true;
        }
        if (calls.onButtonDrag)
            calls.onButtonDrag (event);
        return;
    }

    if (interactive && drag.active)
    {
        dragTo (drag, event.position, (float) getWidth(), (float) getHeight(), event.mods.isShiftDown(), true);
        // The pointer is locked for rings only, whose drag counts relative travel, and after 3
        // pixels so that a plain click leaves it alone.
        if (drag.ring && distance >= 3)
            lockPointer (event);
        return;
    }

    // The drag is forwarded on every move during a hand-over; the distance matters only for
    // locking the pointer.
    if (popupRunningHandOver() && forwardDragToPopup (event) && distance >= 3)
        lockPointer (event);
}

void DualXYControl::mouseUp (const juce::MouseEvent& event)
{
    if (buttonPressed)
    {
        buttonPressed = false;
        const bool tap = !buttonMoved && roundedDistance (event.position, event.mouseDownPosition) < 3;
        buttonMoved = false;
        if (tap)
        {
            // A tap reports its release at the press position, so the owner sees no motion, and
            // then opens at the actual screen position.
            if (calls.onButtonRelease)
                calls.onButtonRelease (event.withNewPosition (event.mouseDownPosition));
            if (calls.onOpenAt)
                calls.onOpenAt (event.getScreenPosition());
        }
        else if (calls.onButtonRelease)
            calls.onButtonRelease (event);
        repaint();
        return;
    }

    releasePointer();

    if (interactive && drag.active)
    {
        // The drag and the latch are cleared before the callbacks run. The click is reported
        // before the gesture closes, and only if the threshold was never passed.
        drag.active = false;
        drag.axisLock = -1;
        sideLatched = false;
        if (calls.onClick && !drag.moved)
            calls.onClick();
        if (calls.onGestureEnd)
            calls.onGestureEnd();
        repaint();
        return;
    }

    if (popupRunningHandOver())
        endPopupDrag();
}

void DualXYControl::mouseDoubleClick (const juce::MouseEvent& event)
{
    if (calls.onDoubleClick && calls.onDoubleClick())
        return;

    if (event.mods.isShiftDown())
    {
        resetAll();
        return;
    }

    int side = 0, face = 0;
    pressTarget (event.mods, side, face);
    // The double-clicked side is latched just for the reset, since resetFace works on the shown
    // side, and the former latch is restored after it.
    const bool wasLatched = sideLatched;
    const int wasSide = latchedSide;
    sideLatched = true;
    latchedSide = side;
    resetFace (event.mods.isAltDown());
    sideLatched = wasLatched;
    latchedSide = wasSide;
}

void DualXYControl::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (calls.onWheel && calls.onWheel (wheel))
        return;

    const auto& side = sides[(size_t) shownSide()];
    // The wheel changes a count, so a side without a ring on a reachable face ignores it.
    if (!side.main.isRing() && (side.singleFace || !side.alt.isRing()))
        return;

    const float sign = wheel.deltaY > 0.0f ? 1.0f : (wheel.deltaY < 0.0f ? -1.0f : 0.0f);
    // One wheel event moves the count by one whatever its size: rolling up takes 3 to 2. At a
    // limit, or without vertical motion, the count is unchanged and no gesture is opened.
    const float count = juce::jlimit (0.0f, side.ringMax, side.altPos.y - sign);
    if (count == side.altPos.y)
        return;

    if (calls.onGestureBegin)
        calls.onGestureBegin();
    writeAlt (side.altPos.x, count);
    if (calls.onGestureEnd)
        calls.onGestureEnd();
}

void DualXYControl::mouseMove (const juce::MouseEvent& event)
{
    const bool over = isOnPopupButton (event.position);
    // Cursor and repaint are touched only when the pointer crosses the button's edge, not on every
    // move.
    if (over == buttonHover)
        return;
    buttonHover = over;
    setMouseCursor (over ? draggingHandCursor() : juce::MouseCursor::NormalCursor);
    repaint();
}

void DualXYControl::mouseExit (const juce::MouseEvent&)
{
    if (!buttonHover)
        return;
    buttonHover = false;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    repaint();
}

bool DualXYControl::nudge (int dx, int dy, bool fine)
{
    const auto& side = sides[(size_t) shownSide()];
    const int face = side.singleFace ? 0 : activeFace();
    const auto& target = faceOf (side, face);
    const float step = fine ? 0.001f : 0.01f;

    const auto before = target.isRing() ? side.altPos : pairOf (side, face);
    juce::Point<float> after;
    if (target.isRing())
    {
        // A step is a hundredth of the range, or a thousandth when fine. On a ring of 4 items one
        // step turns the angle by 0.04 items, and on a bipolar pad, whose range is 2, it moves the
        // handle by 0.02.
        after.x = before.x + (float) dx * step * (float) std::max (side.ringItems.size(), 1);
        after.y = juce::jlimit (0.0f, side.ringMax, before.y + (float) dy * step * side.ringMax);
    }
    else
    {
        const float lo = target.unipolar ? 0.0f : -1.0f;
        after.x = juce::jlimit (lo, 1.0f, before.x + (float) dx * step * (1.0f - lo));
        after.y = juce::jlimit (lo, 1.0f, before.y + (float) dy * step * (1.0f - lo));
    }
    // At an edge nothing is written and no gesture is opened; false tells the caller that the
    // nudge had no effect.
    if (after == before)
        return false;

    if (calls.onGestureBegin)
        calls.onGestureBegin();
    if (face == 1 || target.isRing())
        writeAlt (after.x, after.y);
    else
        writeMain (after.x, after.y);
    if (calls.onGestureEnd)
        calls.onGestureEnd();
    return true;
}

} // namespace zemra
