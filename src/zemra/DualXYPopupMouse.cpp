/*
 * Routes the pop-up's mouse input to the part under the pointer. mouseDown() tests the regions in
 * a fixed order and starts at most one gesture, recorded in listScrollDragging, activeRange,
 * controlDragOver, pressedChip, pressedStepChip or the surface drag. mouseDrag() and mouseUp()
 * then go by that record and not by where the pointer is, so a gesture keeps its target when it
 * leaves its region. A new kind of gesture therefore needs a branch in all three handlers.
 * Double-clicks and the wheel are routed by position.
 */
#include "zemra/DualXYPopup.h"

#include <algorithm>
#include <cmath>

namespace zemra
{

namespace
{
    // The strip at the list's right edge where a press drags the scroll position.
    juce::Rectangle<float> scrollStrip (juce::Rectangle<float> row)
    {
        // Reaches 3 pixels past the row's right edge: for a row from 0 to 200 the strip runs from
        // 191 to 203.
        return { row.getRight() - 9.0f, row.getY(), 12.0f, row.getHeight() };
    }
} // namespace

void DualXYControl::Popup::mouseDown (const juce::MouseEvent& event)
{
    // Set before the first early return so that no path through the handler can skip it.
    chipCacheStale = true;
    const auto point = event.position;

    // A right press ends here whether or not the panel takes it, so it cannot start a drag.
    if (event.mods.isRightButtonDown())
    {
        if (large && panel != nullptr && layout().panelInputRect().contains (point))
            panel->rightClick (point, event);
        return;
    }
    if (!event.mods.isLeftButtonDown())
        return;

    if (fullSize && layout().closeButtonRect().contains (point))
    {
        // Return straight after close(), without touching the pop-up's members again.
        close();
        return;
    }

    if (const int button = layout().presetButtonAt (point); button >= 0)
    {
        if (button == 0)
            panel->saveCurrent();
        else
            panel->toggleBrowser();
        repaint();
        return;
    }

    // Tested ahead of the rows, since the strip lies partly over them; without this order a press
    // on it would reach a chip. A list with nothing to scroll has no strip.
    if (fullSize && layout().listScrollLimit() > 0.0f && scrollStrip (layout().toggleRowRect()).contains (point))
    {
        listScrollDragging = true;
        // The press point and the scroll position at that moment are kept so that mouseDrag() can
        // work from the start of the drag, which keeps rounding from adding up.
        listPressY = point.y;
        listScrollAtPress = listScroll;
        return;
    }

    if (const int tab = layout().faceTabAt (point); tab >= 0)
    {
        selectTab (tab);
        return;
    }

    if (const int bar = rangeBarAt (point); bar >= 0)
    {
        pressRangeBar (bar, point);
        return;
    }

    if (hasChips && pressChip (point))
        return;

    const auto actionRects = layout().actionChipRects();
    for (std::size_t i = 0; i < actionRects.size(); ++i)
    {
        if (!actionRects[i].contains (point))
            continue;
        // The action may replace the control's list, so it runs from a copy.
        const auto onClick = owner.setup.actions[i].onClick;
        if (onClick)
            onClick();
        repaint();
        return;
    }

    if (const int chip = axisChipAt (point); chip >= 0)
    {
        pressStepChip (chip, point);
        return;
    }

    if (large)
    {
        if (panel != nullptr && layout().panelInputRect().contains (point))
        {
            // The panel's answer decides whether a drag of a control begins; if it is false, the
            // moves that follow do not go to the panel.
            controlDragOver = panel->mouseDown (point, event);
            dragPoint = point;
            repaint();
            return;
        }
        if (owner.setup.openAlgorithms && layout().launcherRect().contains (point))
        {
            // Copied to a local before close(), so the call afterwards needs no member of the
            // pop-up. Keep this order.
            const auto openAlgorithms = owner.setup.openAlgorithms;
            close();
            openAlgorithms();
            return;
        }
        // The large forms have bare space around the surface, and a press there must not move the
        // pad. In the compact form whatever is left over counts as the surface.
        if (!layout().surfaceRect().contains (point))
            return;
    }

    // Reached by surface presses alone, and called before the drag begins so that it comes ahead
    // of any value the drag changes.
    if (owner.calls.onGestureBegin)
        owner.calls.onGestureBegin();
    // The Alt state is followed first, so the drag starts with the face already chosen.
    followAlt (event.mods.isAltDown());
    beginSurfaceDrag (point);
}

void DualXYControl::Popup::mouseDrag (const juce::MouseEvent& event)
{
    chipCacheStale = true;
    const auto point = event.position;

    if (activeRange >= 0)
    {
        dragRangeBar (point, event.mods.isShiftDown());
        owner.repaint();
        return;
    }

    if (listScrollDragging)
    {
        const auto row = layout().toggleRowRect();
        const float limit = layout().listScrollLimit();
        // Moves the list in proportion to its whole length, taken as limit plus visible height.
        // With a height of 200 and a limit of 300 the factor is 500 / 200 = 2.5, so dragging 40
        // pixels scrolls by 100.
        listScroll = std::clamp (listScrollAtPress + (point.y - listPressY) * (limit + row.getHeight()) /
                                                         std::max (row.getHeight(), 1.0f),
                                 0.0f, limit);
        repaint();
        return;
    }

    if (controlDragOver)
    {
        if (panel != nullptr)
            panel->mouseDrag (point, event);
        // Kept up to date for the paint code, which previews the drop at the pointer.
        dragPoint = point;
        repaint();
        return;
    }

    if (pressedChip >= 0)
    {
        dragChip (point.x);
        return;
    }

    if (pressedStepChip >= 0)
    {
        dragStepChip (point);
        return;
    }

    dragSurfaceTo (point, event.mods);
    // The pointer is locked for a ring drag alone, and after at least 3 pixels of travel, so a
    // click with a slight wobble leaves it free.
    if (surfaceDrag.active && surfaceDrag.ring && juce::roundToInt (event.getDistanceFromDragStart()) > 2)
        owner.lockPointer (event);
}

void DualXYControl::Popup::mouseUp (const juce::MouseEvent& event)
{
    chipCacheStale = true;

    if (listScrollDragging)
    {
        listScrollDragging = false;
        return;
    }

    if (activeRange >= 0)
    {
        releaseRangeBar (event.position, event.mods.isShiftDown());
        return;
    }

    if (controlDragOver)
    {
        releasePanelGesture (event);
        return;
    }

    if (pressedChip >= 0)
    {
        releaseChip();
        return;
    }

    if (pressedStepChip >= 0)
    {
        releaseStepChip();
        return;
    }

    // Presses that record no gesture, such as one on a face tab, also end here, so both calls have
    // to accept that no surface drag is running.
    owner.releasePointer();
    endSurfaceDrag();
}

void DualXYControl::Popup::releasePanelGesture (const juce::MouseEvent& event)
{
    // Cleared before the drop is handed on, so the gesture is already over if the drop leads back
    // into the pop-up.
    controlDragOver = false;
    const auto point = event.position;
    const auto surface = layout().surfaceRect();
    if (panel != nullptr && surface.contains (point))
    {
        if (surfaceDrag.ring)
        {
            const auto offset = point - surface.getCentre();
            // Within one pixel of the centre the angle means nothing, so the drop is ignored.
            if (offset.getDistanceFromOrigin() > 1.0f)
            {
                // atan2 gives 0 to the right with y pointing down; the quarter turn added moves 0
                // to the top, clockwise. Right gives 0.25 and left 0.75. Up and to the left gives
                // -0.125, which subtracting the floor wraps to 0.875.
                const float turn = (std::atan2 (offset.y, offset.x) + juce::MathConstants<float>::halfPi) /
                                   juce::MathConstants<float>::twoPi;
                panel->dropOnRing (turn - std::floor (turn));
            }
        }
        else
        {
            // Both are shares of the surface. On a 200 square, the point (50, 60) gives 0.3 <
            // 0.75, the upper-left half and so true; (150, 150) gives 0.75 < 0.25, so false. The
            // divisor is at least 1 to avoid dividing by zero.
            const float down = (point.y - surface.getY()) / std::max (surface.getHeight(), 1.0f);
            const float across = (point.x - surface.getX()) / std::max (surface.getWidth(), 1.0f);
            const bool ctrlSide = popupModifiers().isCommandDown() || owner.forcedSide == 1;
            panel->dropOnPadAxis (down < 1.0f - across, ctrlSide, owner);
        }
    }
    // A drop may have closed the pop-up and so deleted the panel.
    if (panel != nullptr)
        panel->mouseUp (point, event);
    repaint();
    owner.repaint();
}

// JUCE calls this on top of the usual press and release calls of both clicks, so those handlers
// have run too.
void DualXYControl::Popup::mouseDoubleClick (const juce::MouseEvent& event)
{
    chipCacheStale = true;
    const auto point = event.position;

    // A double-click on a step chip is two clicks on it, never a reset of the pad.
    if (axisChipAt (point) >= 0)
        return;

    if (const int bar = rangeBarAt (point); bar >= 0)
    {
        resetRangeBar (bar);
        return;
    }

    if (hasChips && layout().toggleRowRect().contains (point))
    {
        // The index is looked up against the size of this same list, which keeps it valid for the
        // access below.
        auto chips = freshChips();
        const int index = layout().chipAt (point, static_cast<int> (chips.size()));
        if (index >= 0)
        {
            auto& chip = chips[static_cast<std::size_t> (index)];
            if (chip.getValue && chip.resetValue)
            {
                chip.resetValue();
                repaint();
                owner.repaint();
            }
        }
        // Also returns when the point is between chips or the chip cannot be reset, so a
        // double-click in the row never resets the pad.
        return;
    }

    if (large)
    {
        if (panel != nullptr && layout().panelInputRect().contains (point))
        {
            panel->mouseDoubleClick (point, event);
            repaint();
            owner.repaint();
            return;
        }
        if (!layout().surfaceRect().contains (point))
            return;
    }

    // The surface: Shift resets every face, else the face Alt picks on the shown side.
    owner.mouseDoubleClick (event);
    repaint();
}

void DualXYControl::Popup::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    chipCacheStale = true;
    const auto point = event.position;

    // The panel may decline the wheel by returning false; the event then goes on to the tests
    // below.
    if (large && panel != nullptr && layout().panelInputRect().contains (point) && panel->mouseWheelMove (point, wheel))
    {
        repaint();
        return;
    }

    if (fullSize && hasChips && layout().toggleRowRect().contains (point))
    {
        // The sign turns an upward roll into a move towards the top: a deltaY of 0.25 scrolls by
        // -30.
        scrollListBy (-120.0f * wheel.deltaY);
        return;
    }

    if (const int chip = axisChipAt (point); chip >= 0)
    {
        wheelStepChip (chip, wheel);
        return;
    }

    owner.mouseWheelMove (event, wheel);
}

// Uses the same proportions as ringGeometry(). For a 100 by 100 surface with a count line, the
// strip is 20 high, the ring height 80 and the radius 40 - 10.4 = 29.6, so presses count up to
// about 37.3 from (50, 40). The strip itself takes presses across its full width.
bool DualXYControl::Popup::hitTest (int x, int y)
{
    if (large || y >= getWidth())
        return true;
    const auto& face = shownFace();
    if (!face.isRing())
        return true;

    // A compact ring lets presses outside its disc through to what lies under the pop-up.
    const auto surface = layout().surfaceRect();
    const float sw = surface.getWidth(), sh = surface.getHeight();
    float ringHeight = sh;
    if (face.countLine)
    {
        const float strip = std::max (10.0f, 0.2f * sh);
        ringHeight = sh - strip;
        if (static_cast<float> (y) >= ringHeight && static_cast<float> (y) <= sh)
            return true;
    }
    const float m = std::min (ringHeight, sw);
    const float radius = m * 0.5f - m * 0.13f;
    const juce::Point<float> centre (sw / 2.0f, ringHeight / 2.0f);
    return centre.getDistanceFrom (juce::Point<float> (static_cast<float> (x), static_cast<float> (y))) <=
           1.26f * radius;
}

// One size serves as both width and height because the surface is square.
void DualXYControl::Popup::refreshGrab()
{
    const float size = surfaceSize();
    owner.reanchor (surfaceDrag, size, size);
}

void DualXYControl::Popup::visibilityChanged()
{
    chipCacheStale = true;
}

void DualXYControl::Popup::resized()
{
    chipCacheStale = true;
}

} // namespace zemra
