// The overview's gestures: cell presses, drags and drops, and send drags with their pending list.
#include "zemra/DraggingHandCursor.h"

#include "ui/StageOverview.h"

#include "engine/StageId.h"
#include "ui/StageSendLayer.h"

#include <algorithm>
#include <cmath>

namespace shaper::ui
{
namespace
{
    // Distances rounded to whole pixels, halves to even, as a drag's thresholds count them.
    int wholePixels (float distance)
    {
        // Rounding comes before the threshold test, so a move of 5.4 pixels counts as 5 and starts
        // no drag, while 5.5 goes to 6 and does.
        return (int) std::nearbyint (distance);
    }

    // 120 pixels of upward travel take a send from 0 to full.
    constexpr float pixelsPerFullSend = 120.0f;
    constexpr int dragThreshold = 5;
} // namespace

void StageOverview::mouseMove (const juce::MouseEvent& event)
{
    const auto position = event.position;
    // Starts from the current hover, so a point that hits neither a cell nor the incoming end of a
    // bus send leaves the highlight as it was.
    int hover = hoverStage;
    if (const int stage = stageAt (position); stage >= 0)
    {
        hover = snapshot.cells[(size_t) stage].usable ? stage : -1;
    }
    else if (const auto hit = hitTestSend (position); hit.key.target == 3 && hit.direction < 0)
    {
        // The id is tested before it indexes the cells, so a hit whose column and row name no
        // stage clears the hover.
        const int feeding = ::shaper::stageAt (hit.column, hit.row);
        hover = isStageId (feeding) && snapshot.cells[(size_t) feeding].usable ? feeding : -1;
    }
    if (hover == hoverStage)
        return;
    hoverStage = hover;
    repaintWithSendLayer();
}

void StageOverview::mouseExit (const juce::MouseEvent& event)
{
    // Leaving clears the hover unless the point still hits a send; then the stage that send
    // belongs to is highlighted, if it is usable.
    int hover = -1;
    if (const auto hit = hitTestSend (event.position); hit.key.isValid())
    {
        const int stage = ::shaper::stageAt (hit.column, hit.row);
        hover = isStageId (stage) && snapshot.cells[(size_t) stage].usable ? stage : -1;
    }
    if (hover == hoverStage)
        return;
    hoverStage = hover;
    repaintWithSendLayer();
}

void StageOverview::mouseDown (const juce::MouseEvent& event)
{
    if (isShowing())
        grabKeyboardFocus();
    repaintWithSendLayer();
    pressStage = -1;
    dragStage = -1;

    const auto& mods = event.mods;
    if (mods.isRightButtonDown())
    {
        if (const int stage = stageAt (event.position); stage >= 0 && onStageMenu)
            onStageMenu (stage);
        return;
    }
    if (!mods.isLeftButtonDown())
        return;

    // The two lists run in parallel by index, so they are cleared and filled together. Sends are
    // tested before cells and win where both are hit.
    pendingSends.clear();
    pendingStartValues.clear();
    if (const auto hit = hitTestSend (event.position); hit.key.isValid())
    {
        const auto& key = hit.key;
        // Shift widens the drag to every send at the hit end. An incoming hit at column 3, row 2
        // gives source 1, rows 0 to 2, target 1; an outgoing hit at column 2, row 3 gives source
        // 1, row 2, targets 0 to 2. Bus sends stay single.
        if (!mods.isShiftDown() || key.target == 3)
            pendingSends.push_back (key);
        else if (hit.direction < 0 && hit.column == 1)
            for (int t = 0; t < 3; ++t)
                pendingSends.push_back ({ 4, 0, t });
        else if (hit.direction < 0)
            for (int i = 0; i < 3; ++i)
                pendingSends.push_back ({ hit.column - 2, i, hit.row - 1 });
        else if (hit.column == 4)
            pendingSends.push_back ({ 3, hit.row - 1, 0 });
        else
            for (int i = 0; i < 3; ++i)
                pendingSends.push_back ({ hit.column - 1, hit.row - 1, i });
        for (const auto& pending : pendingSends)
        {
            pendingStartValues.push_back (snapshot.sendValueSlot (pending));
            if (onSendGesture)
                onSendGesture (pending.source, pending.row, pending.target, true);
        }
        return;
    }

    const int stage = stageAt (event.position);
    if (stage < 0)
        return;
    // A reference into the kept snapshot, which pullSnapshot may overwrite, so it is not read
    // after a pull.
    const auto& cell = snapshot.cells[(size_t) stage];
    const bool shift = mods.isShiftDown();
    const bool ctrl = mods.isCtrlDown();
    const bool alt = mods.isAltDown();
    if (ctrl && !shift && !alt && !cell.exists)
    {
        if (onCreateStage)
            onCreateStage (stage);
        return;
    }
    // Linking comes before the usable check, so it also reaches cells that are not in use.
    if (alt && shift && !ctrl)
    {
        if (onLinkStage)
            onLinkStage (stage);
        pullSnapshot();
        return;
    }
    if (!cell.usable)
        return;
    pressStage = stage;
    if (onStageClicked)
        onStageClicked (stage);
    pullSnapshot();
}

void StageOverview::mouseDrag (const juce::MouseEvent& event)
{
    if (pendingSends.empty())
    {
        if (pressStage >= 0 && dragStage < 0 &&
            wholePixels (event.position.getDistanceFrom (event.mouseDownPosition)) > dragThreshold)
        {
            dragStage = pressStage;
            repaintWithSendLayer();
        }
        if (dragStage >= 0)
            setMouseCursor (event.mods.isCtrlDown() || event.mods.isAltDown() ? juce::MouseCursor::CopyingCursor
                                                                              : zemra::draggingHandCursor());
        return;
    }

    const int dy = wholePixels (event.position.y - event.mouseDownPosition.y);
    for (size_t i = 0; i < pendingSends.size(); ++i)
    {
        const auto& key = pendingSends[i];
        // Counts from the value at the press, not from the last one, so dragging back retraces the
        // way out even past a limit. From 0.25, a move of 60 pixels up gives dy -60 and 0.75.
        const float value = std::clamp (pendingStartValues[i] - (float) dy / pixelsPerFullSend, 0.0f, 1.0f);
        // Written into the snapshot at once, so the repaint shows the new value without waiting
        // for a pull.
        snapshot.sendValueSlot (key) = value;
        if (onSendValue)
            onSendValue (key.source, key.row, key.target, value);
    }
    repaintWithSendLayer();
}

void StageOverview::mouseUp (const juce::MouseEvent& event)
{
    repaintWithSendLayer();
    if (pendingSends.empty())
    {
        const int dragged = dragStage;
        pressStage = -1;
        dragStage = -1;
        setMouseCursor (juce::MouseCursor::NormalCursor);
        if (dragged >= 0)
        {
            repaintWithSendLayer();
            if (onStageDropped)
                onStageDropped (dragged, event.position, event.mods.isCtrlDown() || event.mods.isAltDown());
        }
        return;
    }

    // Empties the member list before the callbacks run, so code that re-enters from them finds no
    // gesture left to end twice.
    const auto ended = std::exchange (pendingSends, {});
    pendingStartValues.clear();
    for (const auto& key : ended)
        if (onSendGesture)
            onSendGesture (key.source, key.row, key.target, false);
    pullSnapshot();
}

void StageOverview::mouseDoubleClick (const juce::MouseEvent& event)
{
    const int stage = stageAt (event.position);
    if (stage < 0 || !snapshot.cells[(size_t) stage].usable)
        return;
    // With no delete callback set, a Shift double-click falls through to the ordinary one.
    if (event.mods.isShiftDown() && onDeleteStage)
        onDeleteStage (stage);
    else if (onStageDoubleClicked)
        onStageDoubleClicked (stage);
}

} // namespace shaper::ui
