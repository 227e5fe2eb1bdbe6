/*
 * Turns pointer, wheel, key and modifier events into edits of the curve model, the selection and
 * the view. A press picks one gesture and records it in the drag, shaping, pan or box state; each
 * drag event runs the first gesture in a fixed order whose state is set; the release reports the
 * end, resets that state and, if the pointer hardly moved, carries out the click. Gestures
 * remember nodes by index, and a move can change indices, so such a move is followed by a remap or
 * a lookup by uid. The selection is kept sorted and free of duplicates throughout, because
 * membership is tested by binary search.
 */
#include "ui/CurveEditor.h"

#include "curve/CurveModel.h"
#include "curve/DisplayMapping.h"
#include "ui/curve/CurveIndices.h"
#include "ui/help/TooltipTable.h"

#include <algorithm>
#include <cmath>

// The input side of the curve editor: press, drag and release, the double-click, the wheel, the keys,
// the modifier changes and the tooltip. Every handler reads and changes the model inside
// `modelScope`.

namespace shaper::ui
{

namespace
{

    // Compared with a strict "greater than" against the squared distance, so a pointer 3 pixels
    // away (9) still counts as a click, while an offset of (3, 1), giving 10, is a drag.
    constexpr float clickSlopSquared = 9.0f;   // a press becomes a drag past 3 pixels
    // A drag of 60 pixels changes the value by 60 / 240 = 0.25.
    constexpr float shapingTravel = 240.0f;    // pixels of drag across a node's whole 0..1 shaping value
    constexpr float axisLockDistance = 4.0f;   // pixels the pointer moves before a Shift lock picks its axis
    constexpr float smoothPerNotch = 0.22f;    // smooth change per unit of wheel delta
    constexpr float smoothFirstStep = 0.05f;   // the first step up from a hard node
    constexpr juce::uint32 glideWindowMs = 40; // a pan released this soon after its last step glides on
    constexpr float glideBoost = 6.0f;         // the glide's distance in pan steps
    constexpr float wheelPanShare = 0.25f;     // a unit of sideways wheel pans by a quarter of the shown width
    // The factor is applied per wheel event whatever the size of the delta. Scrolling down uses
    // its reciprocal, so one step up and one step down cancel out.
    constexpr float wheelZoomStep = 1.1f;

    /** Events at a position that is not finite are dropped: no map, clamp or model setter may see it. */
    bool isFinitePoint (juce::Point<float> p) noexcept
    {
        return std::isfinite (p.x) && std::isfinite (p.y);
    }

    // A linear search, because not every list passed here is sorted: touchedSegments keeps the
    // order in which segments were touched.
    bool listHolds (const std::vector<int>& list, int value)
    {
        return std::find (list.begin(), list.end(), value) != list.end();
    }

    // One two-axis drag of a node's shaping values under an optional Shift lock, shared by gravity
    // (hardness across, smooth up) and skew-squeeze (skew across, squeeze up). The anchor is where the
    // free drag started, the lock what the locked drag measures from.
    struct ShapingDrag
    {
        // The members are references into the editor's shaping state, so the struct lives for one
        // event while the anchors and the lock last for the whole drag. That is also why the const
        // step can rewrite them. The initialiser lists at the callers must follow this order
        // exactly: nearly all fields are floats, so a swapped pair would still compile.
        float& anchorX;
        float& anchorY;
        float& anchorAcross;
        float& anchorUp;
        int& lock;
        float& lockX;
        float& lockY;
        float& lockAcross;
        float& lockUp;

        /** The new (across, up) values for the pointer, or false when nothing moves on this event. */
        bool step (juce::Point<float> pointer, bool axisLock, float currentAcross, float currentUp, float& across,
                   float& up) const
        {
            // Both results start from the current values, so an axis that the lock holds back is
            // returned unchanged.
            across = currentAcross;
            up = currentUp;
            if (!axisLock)
            {
                if (lock != CurveEditor::lockFree)
                {
                    // The lock was let go: go on freely from here, without a jump.
                    anchorX = pointer.x;
                    anchorY = pointer.y;
                    anchorAcross = currentAcross;
                    anchorUp = currentUp;
                    lock = CurveEditor::lockFree;
                    return false;
                }
                // The value comes from the total travel since the anchor, not from small
                // additions. Starting at 0.9, 48 pixels to the right give 1.1, clamped to 1; the
                // pointer then has to come back 24 pixels before the value starts to fall.
                across = std::clamp ((pointer.x - anchorX) / shapingTravel + anchorAcross, 0.0f, 1.0f);
                // Screen y grows downwards, so the travel is subtracted to make an upward drag
                // raise the value.
                up = std::clamp (anchorUp - (pointer.y - anchorY) / shapingTravel, 0.0f, 1.0f);
                return true;
            }

            if (lock == CurveEditor::lockFree)
            {
                // The lock measures from the free drag's anchor, not from where Shift went down.
                // If the pointer is already more than 4 pixels from it, the axis is picked within
                // this same event, and the chosen value carries on without a jump.
                lock = CurveEditor::lockWaiting;
                lockX = anchorX;
                lockY = anchorY;
                lockAcross = anchorAcross;
                lockUp = anchorUp;
            }
            const float dx = pointer.x - lockX;
            const float dy = pointer.y - lockY;
            if (lock == CurveEditor::lockWaiting)
            {
                if (dx * dx + dy * dy <= axisLockDistance * axisLockDistance)
                    return false;
                // A tie goes to the horizontal axis. Once picked, the axis holds until Shift is
                // let go, even if the pointer later travels further the other way.
                lock = std::abs (dx) >= std::abs (dy) ? CurveEditor::lockHorizontal : CurveEditor::lockVertical;
            }
            if (lock == CurveEditor::lockHorizontal)
                across = std::clamp (dx / shapingTravel + lockAcross, 0.0f, 1.0f);
            else
                up = std::clamp (lockUp - dy / shapingTravel, 0.0f, 1.0f);
            // True does not promise a change: the clamp may give back the old values, so the
            // callers compare before they write.
            return true;
        }
    };

} // namespace

//==================================================================================================
// Selection and node bookkeeping

bool CurveEditor::isSelected (int node) const noexcept
{
    // Needs the selection in ascending order; each place that changes it has to insert in order or
    // sort afterwards.
    return std::binary_search (selection.begin(), selection.end(), node);
}

void CurveEditor::toggleSelected (int node)
{
    // The lower bound is either the node itself or the place where it belongs, so insertion keeps
    // the order and cannot create a duplicate.
    const auto at = std::lower_bound (selection.begin(), selection.end(), node);
    if (at != selection.end() && *at == node)
        selection.erase (at);
    else
        selection.insert (at, node);
}

// Takes the list by value because keyPressed hands in the selection itself, which is cleared
// below. Indices that are not inner nodes are skipped, so a click on an end node removes nothing.
void CurveEditor::removeNodes (std::vector<int> nodes)
{
    if (model == nullptr)
        return;
    // Works from the highest index down, so a removal does not shift the nodes still to come: { 2,
    // 5, 2 } becomes { 5, 2 }, and taking out 5 leaves 2 where it was. Removing duplicates matters
    // too, as a second pass over 2 would hit the node that moved into its place.
    std::sort (nodes.begin(), nodes.end(), std::greater<>());
    nodes.erase (std::unique (nodes.begin(), nodes.end()), nodes.end());
    bool removed = false;
    for (const int node : nodes)
    {
        if (!isInnerNode (model, node))
            continue;
        if (onNodeRemoving)
            onNodeRemoving (node);
        // The callback may have changed the curve; only an inner node is ever removed.
        if (!isInnerNode (model, node))
            continue;
        model->removeNode (node);
        removed = true;
    }
    // When nothing was removed, the selection stays and no listener is called. Otherwise the
    // stored selection and hover indices may name other nodes now, so they are dropped before
    // anyone is notified.
    if (!removed)
        return;
    selection.clear();
    hoveredNode = -1;
    hoveredSegment = -1;
    repaintAndNotify();
    if (onEditFinished)
        onEditFinished();
}

// With keepOrder the node keeps its index and nothing needs remapping. Without it the node may
// pass its neighbours, and the index that moveNode returns has to be carried into the editor's own
// state before the next event uses it.
void CurveEditor::moveDragNode (float x, float y, bool keepOrder)
{
    if (!isNodeIndex (model, nodeDrag.node))
        return;
    if (keepOrder)
    {
        model->setNodePosition (nodeDrag.node, x, y);
        return;
    }
    const int from = nodeDrag.node;
    const int to = model->moveNode (from, x, y);
    if (to >= 0 && to != from)
        nodeIndexMoved (from, to);
}

// Moving 2 to 5 maps 2 to 5, 3 to 2, 4 to 3 and 5 to 4; moving 5 to 2 maps 5 to 2, 2 to 3, 3 to 4
// and 4 to 5. Indices outside that range stay, and negative ones mean "none" and pass through.
void CurveEditor::nodeIndexMoved (int from, int to)
{
    // The moved node keeps its identity; the nodes it passed shift by one towards where it was.
    const auto remap = [from, to] (int index)
    {
        if (index < 0)
            return index;
        if (index == from)
            return to;
        if (from < to && index > from && index <= to)
            return index - 1;
        if (to < from && index >= to && index < from)
            return index + 1;
        return index;
    };
    nodeDrag.node = remap (nodeDrag.node);
    for (auto& node : selection)
        node = remap (node);
    // Remapping can break the order: with 2 moved to 5, the selection { 2, 3 } turns into { 5, 2
    // }, which the binary search in isSelected could not handle.
    std::sort (selection.begin(), selection.end());
    // A segment goes by the index of its left node, so the same remap applies. The current segment
    // is kept at 0 or above, while the pad's segment may remain -1.
    currentSegment = std::max (remap (currentSegment), 0);
    padSegment = remap (padSegment);
}

//==================================================================================================
// Node shaping drags and wheel steps

void CurveEditor::toggleGravityMode (juce::ModifierKeys modifiers, juce::Point<float> pointer)
{
    // A skew-squeeze drag keeps its mode until release, even if Alt is let go on the way.
    if (shaping.skewSqueezeMode)
        return;
    const bool alt = modifiers.isAltDown();
    if (!isInnerNode (model, nodeDrag.node) || nodeDrag.group)
    {
        // Groups and end nodes have no gravity mode; Alt is only recorded here.
        nodeDrag.altHeld = alt;
        return;
    }
    if (alt == nodeDrag.altHeld)
        return;

    nodeDrag.altHeld = alt;
    press.kind = 0; // a modifier change turns the click into a gesture
    const auto& node = model->nodes[(size_t) nodeDrag.node];
    if (alt)
    {
        if (shaping.gravityMode)
            return;
        // The anchors pair the present pointer with the node's present values, so shaping starts
        // at zero travel and the node does not jump.
        shaping.gravityMode = true;
        shaping.gravityAnchorX = pointer.x;
        shaping.gravityAnchorY = pointer.y;
        shaping.gravityAnchorSmooth = node.smooth;
        shaping.gravityAnchorHardness = node.hardness;
        shaping.gravityLock = lockFree;
    }
    else if (shaping.gravityMode)
    {
        shaping.gravityMode = false;
        // During shaping the pointer moved away while the node stood still. Going back to absolute
        // moves would make the node leap to the pointer, so from here on dragNodeTo adds only the
        // travel since this point to the node's position.
        nodeDrag.relativeMove = true;
        nodeDrag.relativeAnchorX = pointer.x;
        nodeDrag.relativeAnchorY = pointer.y;
        nodeDrag.relativeNodeX = node.x;
        nodeDrag.relativeNodeY = node.y;
    }
}

void CurveEditor::dragGravity (juce::Point<float> pointer, bool axisLock)
{
    if (!isInnerNode (model, nodeDrag.node))
        return;
    // Hardness takes the across slots and smooth the up slots; the anchor, lock and current values
    // must all agree on that pairing.
    const ShapingDrag drag{ shaping.gravityAnchorX,      shaping.gravityAnchorY,      shaping.gravityAnchorHardness,
                            shaping.gravityAnchorSmooth, shaping.gravityLock,         shaping.gravityLockX,
                            shaping.gravityLockY,        shaping.gravityLockHardness, shaping.gravityLockSmooth };
    const auto& node = model->nodes[(size_t) nodeDrag.node];
    float hardness = 0.0f, smooth = 0.0f;
    if (!drag.step (pointer, axisLock, node.hardness, node.smooth, hardness, smooth))
        return;
    // Only a value that really changed goes to the model, so a drag locked to one axis or resting
    // at a limit causes no needless writes.
    if (smooth != node.smooth)
        model->setNodeSmooth (nodeDrag.node, smooth);
    // Looked up again by index, so the comparison does not rely on the reference above after the
    // first setter has run.
    if (hardness != model->nodes[(size_t) nodeDrag.node].hardness)
        model->setNodeHardness (nodeDrag.node, hardness);
}

// The counterpart of dragGravity with its own set of anchors: skew takes the across slots and
// squeeze the up slots.
void CurveEditor::dragSkewSqueeze (juce::Point<float> pointer, bool axisLock)
{
    if (!isInnerNode (model, nodeDrag.node))
        return;
    const ShapingDrag drag{ shaping.skewAnchorX,       shaping.skewAnchorY,  shaping.skewAnchorSkew,
                            shaping.skewAnchorSqueeze, shaping.skewLock,     shaping.skewLockX,
                            shaping.skewLockY,         shaping.skewLockSkew, shaping.skewLockSqueeze };
    const auto& node = model->nodes[(size_t) nodeDrag.node];
    float skew = 0.0f, squeeze = 0.0f;
    if (!drag.step (pointer, axisLock, node.skew, node.squeeze, skew, squeeze))
        return;
    if (skew != node.skew)
        model->setNodeSkew (nodeDrag.node, skew);
    if (squeeze != model->nodes[(size_t) nodeDrag.node].squeeze)
        model->setNodeSqueeze (nodeDrag.node, squeeze);
}

void CurveEditor::nudgeGravity (int node, float delta)
{
    if (!isInnerNode (model, node))
        return;
    markNodeChanged (node);
    const float smooth = model->nodes[(size_t) node].smooth;
    const float moved = smooth + delta;
    // With a delta of 0.022, a hard node would reach 0.022 and is lifted to 0.05; the next step
    // gives 0.072. Stepping down from 0.05 gives 0.028, which is below the first step and becomes
    // 0. The upper limit of 1 is applied here, the lower one in the branches below.
    float value = std::min (moved, 1.0f);
    // From a hard node the first step up lands on a small but visible rounding; stepping down
    // below it makes the node hard again.
    if (delta > 0.0f && moved < smoothFirstStep && smooth <= 0.0f)
        value = smoothFirstStep;
    else if ((delta < 0.0f && moved < smoothFirstStep) || moved < 0.0f)
        value = 0.0f;
    model->setNodeSmooth (node, value);
}

void CurveEditor::nudgeFoldSpan (int segment, float delta)
{
    if (!isSegmentIndex (model, segment))
        return;
    const float span = model->nodes[(size_t) segment].foldSpan;
    // A span of 3 with a delta of -5 would give -2 and is held at 0; the next equal step starts
    // from 0 and reaches -5.
    float value = span + delta;
    // The span stops at 0 before it turns the other way.
    if (span != 0.0f && (span > 0.0f) != (value > 0.0f))
        value = 0.0f;
    // A segment is reported when it first enters the list, before its value changes, and further
    // wheel steps stay silent while it is listed. During an open segment drag nothing is reported
    // from here.
    if (!segmentDrag.gestureOpen && !listHolds (touchedSegments, segment))
    {
        touchedSegments.push_back (segment);
        if (onSegmentTouched)
            onSegmentTouched (segment);
    }
    model->commitSegmentFoldSpan (segment, value);
}

// Nodes are tested before segments, in the same order as a press, so the tip describes what a
// click at that point would act on.
juce::String CurveEditor::tooltipIdAt (juce::Point<float> pointer)
{
    if (isDrawMode())
        return "curve.draw.tooltip";
    if (nodeAt (pointer).node >= 0)
        return "curve.node.tooltip";
    if (segmentAt (pointer) < 0)
        return "curve.background.tooltip";
    return "curve.segment.tooltip";
}

//==================================================================================================
// Press

void CurveEditor::mouseDown (const juce::MouseEvent& event)
{
    inModelScope (
        [this, &event]
        {
            // Draw mode gets the event first and may consume it; then none of the press state
            // below is touched.
            if (drawMouseDown (event) || !isFinitePoint (event.position))
                return;

            // A wheel gesture still open is finished before this press can change anything, so the
            // two do not run into each other.
            finishWheelGesture();
            if (isShowing()) // the keys only reach a component on screen
                grabKeyboardFocus();

            const auto p = event.position;
            // Two positions start out equal but serve different ends: press.x and press.y stay
            // fixed to tell a click from a drag, while the last pointer position moves with each
            // drag event to give the step.
            press.lastPointerX = press.x = p.x;
            press.lastPointerY = press.y = p.y;
            press.kind = 0;
            press.node = press.segment = -1;
            press.movedPastThreshold = false;
            press.speed.reset (zemra::dragVelocityCurve());
            // Checked only after the press fields are reset, so without a model the release finds
            // no click left over from an earlier press.
            if (model == nullptr)
                return;

            if (event.mods.isRightButtonDown())
            {
                // A press for a menu leaves press.kind at 0 and starts no drag, so its release
                // triggers no click action.
                pressForMenu (event);
                return;
            }

            // A press that only closes the segment pad's pop-up arms no click.
            const bool closedPopup = segmentPad.isPopupOpen();
            if (closedPopup)
                segmentPad.closePopup();

            // Nodes win over the segment under them; the background gets only what hits neither.
            if (const auto hit = nodeAt (p); hit.node >= 0)
                pressNode (hit, p, event.mods, closedPopup);
            else if (const int s = segmentAt (p); s >= 0)
                pressSegment (s, p, event.mods, closedPopup);
            else
                pressBackground (p, event.mods, closedPopup);
        });
}

// Uses the same order as a left press: node, segment, background. A segment is made current and
// published before its menu opens, so the rest of the editor already refers to it.
void CurveEditor::pressForMenu (const juce::MouseEvent& event)
{
    const auto p = event.position;
    if (const auto hit = nodeAt (p); hit.node >= 0)
    {
        showNodeMenu (hit.node);
        return;
    }
    if (const int s = segmentAt (p); s >= 0)
    {
        currentSegment = padSegment = s;
        publishSegment (s);
        showSegmentMenu (s, event.getScreenPosition(), event.mods.isAltDown());
        return;
    }
    if (onBackgroundMenu)
        onBackgroundMenu (event.getScreenPosition());
}

// The order of the branches decides the gesture: Ctrl+Alt skews, Alt shapes gravity, Shift toggles
// the selection, Ctrl tilts, a node in a selection of two or more drags the group, and the rest is
// a plain move. On an end node Ctrl and Alt have no gesture of their own and fall through to the
// later branches. Only the plain branch arms a click, so a press with a shaping modifier cannot
// remove an inner node.
void CurveEditor::pressNode (NodeHit hit, juce::Point<float> p, juce::ModifierKeys mods, bool closedPopup)
{
    const bool alt = mods.isAltDown(), ctrl = mods.isCommandDown(), shift = mods.isShiftDown();
    const int t = hit.node;
    setActiveNode (t);
    const bool inner = isInnerNode (model, t);
    const auto& node = model->nodes[(size_t) t];
    // An Alt shaping drag holds this node alone, in absolute moves.
    const auto holdForAltShaping = [this, t]
    {
        selection.clear();
        nodeDrag.node = nodeDrag.notifyOnRelease = t;
        nodeDrag.altHeld = true;
        nodeDrag.relativeMove = false;
    };
    if (ctrl && alt && inner)
    {
        holdForAltShaping();
        shaping.skewSqueezeMode = true;
        shaping.skewAnchorX = p.x;
        shaping.skewAnchorY = p.y;
        shaping.skewAnchorSkew = node.skew;
        shaping.skewAnchorSqueeze = node.squeeze;
        shaping.skewLock = lockFree;
    }
    else if (alt && inner)
    {
        holdForAltShaping();
        shaping.gravityMode = true;
        shaping.gravityAnchorX = p.x;
        shaping.gravityAnchorY = p.y;
        shaping.gravityAnchorSmooth = node.smooth;
        shaping.gravityAnchorHardness = node.hardness;
        shaping.gravityLock = lockFree;
    }
    else if (shift)
    {
        // Returns before the gesture callback, and nodeDrag.node stays unset, so moving the
        // pointer after a Shift press drags nothing.
        toggleSelected (t);
        repaint();
        return;
    }
    else if (ctrl && !alt && inner)
    {
        selection.clear();
        nodeDrag.node = nodeDrag.notifyOnRelease = t;
        nodeDrag.altHeld = nodeDrag.relativeMove = false;
        shaping.tiltDrag = true;
        shaping.tiltAnchorX = p.x;
        shaping.tiltAnchorY = p.y;
        shaping.tiltAnchor = node.tilt;
    }
    else if (isSelected (t) && selection.size() >= 2)
    {
        // pressGroup announces each member itself, hence the return before the single-node
        // callback below.
        pressGroup (t);
        return;
    }
    else
    {
        // A press that closed the pop-up can still drag the node, but letting go without moving
        // does not remove it.
        if (!closedPopup)
        {
            press.kind = 1;
            press.node = t;
        }
        selection.clear();
        nodeDrag.group = false;
        nodeDrag.node = nodeDrag.notifyOnRelease = t;
        // Remembers whether the pointer caught the node where it is drawn; if so, dragNodeTo has
        // to convert the pointer back to the node's stored position.
        nodeDrag.viaDisplay = hit.atDisplayedPosition;
        nodeDrag.altHeld = nodeDrag.relativeMove = false;
        // On an end node the sideways travel also drives the tilt, alongside the ordinary move.
        shaping.endTilt = !inner;
        shaping.endTiltAnchorX = p.x;
        shaping.endTiltAnchor = node.tilt;
    }
    // Called once the drag state is set and before the gesture changes the node, so a listener can
    // still read the old values.
    if (onNodeGestureBegin)
        onNodeGestureBegin (t);
    repaint();
}

void CurveEditor::pressGroup (int node)
{
    nodeDrag.group = true;
    nodeDrag.node = node;
    nodeDrag.groupMembers = selection;
    for (const int member : nodeDrag.groupMembers)
        if (onNodeGestureBegin)
            onNodeGestureBegin (member);
    // Anchors are stored under the node's uid because indices can change while the group is
    // dragged. A uid of 0 marks an entry without a node.
    nodeDrag.groupAnchors.clear();
    for (const int member : selection)
    {
        const auto shown = model::nodeDisplayPosition (*model, member);
        const auto uid = isNodeIndex (model, member) ? model->nodes[(size_t) member].uid : 0u;
        nodeDrag.groupAnchors.push_back ({ uid, shown.x, shown.y });
    }
    nodeDrag.groupOffsetX = nodeDrag.groupOffsetY = 0.0f;
}

void CurveEditor::pressSegment (int segment, juce::Point<float> p, juce::ModifierKeys mods, bool closedPopup)
{
    const bool alt = mods.isAltDown(), ctrl = mods.isCommandDown(), shift = mods.isShiftDown();
    segmentDrag.segment = padSegment = currentSegment = segment;
    convertLegacySegment (segment);
    notifySegmentTouched (segment);
    // Two different kinds meet here: press.kind says what a click will do, the local kind says how
    // a drag will act. A plain press arms the click that inserts a node.
    if (!alt && !shift && !closedPopup)
    {
        press.kind = 2;
        press.segment = segment;
    }
    const int kind = segmentDragKindFor (mods);
    // Ctrl, or a drag of kind 2, cancels the insertion click. This has to come before the Shift
    // case below, which may arm its own click again.
    if (kind == 2 || ctrl)
        press.kind = 0;
    if (shift && !ctrl && !closedPopup)
    {
        press.kind = 4;
        press.segment = segment;
    }
    beginSegmentDrag (kind, p);
    publishSegment (segment);
}

void CurveEditor::pressBackground (juce::Point<float> p, juce::ModifierKeys mods, bool closedPopup)
{
    if (!backgroundTouched)
    {
        // Runs on the first background press while the flag is unset. The active node is cleared
        // before its callback, so a listener that asks for it already finds none.
        backgroundTouched = true;
        if (activeNodeUid != 0)
        {
            activeNodeUid = 0;
            if (onActiveNodeChanged)
                onActiveNodeChanged();
        }
        if (onViewChanged)
            onViewChanged();
    }
    // Taking hold of the view also stops a running glide, which would otherwise keep moving the
    // content under the pointer.
    if (mods.isAltDown())
    {
        pan.active = true;
        pan.lastX = p.x;
        pan.lastY = p.y;
        pan.glideX = pan.glideY = 0.0f;
        pan.glideRunning = false;
        pan.velocityX = pan.velocityY = 0.0f;
        return;
    }
    const bool shift = mods.isShiftDown();
    if (!closedPopup && !shift)
        press.kind = 3;
    boxSelect.active = true;
    boxSelect.anchorX = p.x;
    boxSelect.anchorY = p.y;
    boxSelect.rect = { p.x, p.y, 0.0f, 0.0f };
    // With Shift the box adds to what is selected; without it the base is empty, so the press
    // alone already clears the selection.
    boxSelect.base = shift ? selection : std::vector<int>{};
    selection = boxSelect.base;
    repaint();
}

//==================================================================================================
// Drag

void CurveEditor::mouseDrag (const juce::MouseEvent& event)
{
    // The first gesture that applies handles the event and returns: pan, box, group, skew-squeeze,
    // tilt, gravity, plain node move, segment. The shaping modes must be tested before the plain
    // move, because they also have nodeDrag.node set.
    inModelScope (
        [this, &event]
        {
            if (drawMouseDrag (event))
                return;

            const auto p = event.position;
            if (!isFinitePoint (p))
            {
                // Whatever the pointer did, the press is no click any more.
                press.movedPastThreshold = true;
                return;
            }
            const bool shift = event.mods.isShiftDown();
            // Measured from the press point and never taken back during the press: a pointer that
            // returns to where it started still ends a drag, not a click.
            if (!press.movedPastThreshold && p.getDistanceSquaredFrom ({ press.x, press.y }) > clickSlopSquared)
                press.movedPastThreshold = true;
            if (segmentDrag.segment >= 0 && press.movedPastThreshold && !pan.active)
                cursorLock.engage (event);

            // Floored at 0, so in a component of 4 pixels or less the pan and the group drag skip
            // their divisions.
            const float w = (float) std::max (getWidth() - 4, 0);
            const float h = (float) std::max (getHeight() - 4, 0);
            if (pan.active)
            {
                if (w > 0.0f && h > 0.0f)
                {
                    syncDomainView();
                    // The content follows the pointer.
                    pan.velocityX = -(p.x - pan.lastX) / w / zoom;
                    // The sign is opposite to X because screen y grows downwards. With a height of
                    // 400 and a zoom of 2, 40 pixels down raise the centre by 40 / 400 / 2 = 0.05.
                    pan.velocityY = (p.y - pan.lastY) / h / zoom;
                    pan.lastMs = nowMilliseconds();
                    atHome = false;
                    applyView (zoom, centreX + pan.velocityX, centreY + pan.velocityY);
                }
                // Updated even when the area has no size, so the first usable step does not
                // include travel from before.
                pan.lastX = p.x;
                pan.lastY = p.y;
                return;
            }

            const float dx = p.x - press.lastPointerX;
            const float dy = p.y - press.lastPointerY;
            press.lastPointerX = p.x;
            press.lastPointerY = p.y;
            const float scale = press.speed.scaleFor (zemra::dragVelocityCurve(), dx, dy, nowGestureMs());
            if (scale < 1.0f)
            {
                // Slow movement advances the value gestures by only part of the pointer's travel.
                const float lagX = (1.0f - scale) * dx, lagY = (1.0f - scale) * dy;
                // The anchors are moved after the pointer by the share to be ignored. A step of 10
                // pixels at a scale of 0.3 shifts them by 7, so the measured travel grows by 3 and
                // a shaping value by 3 / 240 = 0.0125. The tilt anchors and the plain node move
                // are not in the lists and follow the pointer in full.
                for (auto* anchor : { &segmentDrag.anchorX, &segmentDrag.lockX, &shaping.gravityAnchorX,
                                      &shaping.gravityLockX, &shaping.skewAnchorX, &shaping.skewLockX })
                    *anchor += lagX;
                for (auto* anchor : { &segmentDrag.anchorY, &segmentDrag.lockY, &shaping.gravityAnchorY,
                                      &shaping.gravityLockY, &shaping.skewAnchorY, &shaping.skewLockY })
                    *anchor += lagY;
            }
            if (model == nullptr)
                return;

            if (boxSelect.active)
            {
                // The corner is the smaller coordinate of each pair, so the box works whichever
                // way it is pulled.
                boxSelect.rect = { std::min (boxSelect.anchorX, p.x), std::min (boxSelect.anchorY, p.y),
                                   std::abs (p.x - boxSelect.anchorX), std::abs (p.y - boxSelect.anchorY) };
                // Rebuilt from the base on each event, so a node that the box no longer covers
                // drops out again, while nodes selected before the press stay.
                auto chosen = boxSelect.base;
                for (int i = 0; i < (int) model->nodes.size(); ++i)
                    if (!listHolds (boxSelect.base, i) && boxSelect.rect.contains (nodeDisplayPoint (i)))
                        chosen.push_back (i);
                std::sort (chosen.begin(), chosen.end());
                chosen.erase (std::unique (chosen.begin(), chosen.end()), chosen.end());
                selection = std::move (chosen);
                repaint();
                return;
            }

            if (nodeDrag.group && nodeDrag.node >= 0)
            {
                dragGroup (dx, dy, shift, w, h);
                repaintAndNotify();
                return;
            }

            if (shaping.skewSqueezeMode && nodeDrag.node >= 0)
            {
                dragSkewSqueeze (p, shift);
                repaintAndNotify();
                return;
            }

            if (shaping.tiltDrag && nodeDrag.node >= 0)
            {
                model->setNodeTilt (
                    nodeDrag.node,
                    std::clamp ((p.x - shaping.tiltAnchorX) / shapingTravel + shaping.tiltAnchor, 0.0f, 1.0f));
                repaintAndNotify();
                return;
            }

            // Done before the gravity test below, so the event that first shows the Alt change
            // already acts in the new mode.
            if (nodeDrag.node >= 0 && !nodeDrag.group)
                toggleGravityMode (event.mods, p);

            if (shaping.gravityMode && nodeDrag.node >= 0)
            {
                dragGravity (p, shift);
                repaintAndNotify();
                return;
            }

            if (nodeDrag.node >= 0)
            {
                dragNodeTo (p, shift);
                repaintAndNotify();
                return;
            }

            if (segmentDrag.segment >= 0 && segmentDrag.kind != 0)
            {
                switchSegmentDragKind (event.mods, p);
                applySegmentDrag (p, event.mods);
                // When the dragged segment belongs to the selected ones, the others take over its
                // recipe after each step; dragging an unselected segment leaves them alone.
                const auto together = selectedSegments();
                if (listHolds (together, segmentDrag.segment))
                    for (const int other : together)
                        if (other != segmentDrag.segment && isSegmentIndex (model, other))
                            copySegmentRecipe (segmentDrag.segment, other);
                repaintAndNotify();
            }
        });
}

void CurveEditor::dragNodeTo (juce::Point<float> p, bool keepOrder)
{
    model::CurveModel::Point target;
    if (nodeDrag.relativeMove)
    {
        // Both points pass through the same clamp and only their difference counts. If the anchor
        // maps to 0.2, the pointer to 0.5 and the node stood at -0.1, the target is 0.2.
        const auto now = clampedCurvePoint (p);
        const auto then = clampedCurvePoint ({ nodeDrag.relativeAnchorX, nodeDrag.relativeAnchorY });
        target = { now.x - then.x + nodeDrag.relativeNodeX, now.y - then.y + nodeDrag.relativeNodeY };
    }
    else
    {
        const auto point = clampedCurvePoint (p);
        target = { point.x, point.y };
        if (nodeDrag.viaDisplay && model::hasDisplayMapping (*model))
            target = model::displayToNodeFor (*model, point.x, point.y, nodeDrag.node);
    }
    moveDragNode (target.x, target.y, keepOrder);

    // Read after the move, which may have given the node a new index; the tilt applies only if the
    // node is at an end of the curve now.
    const int last = (int) model->nodes.size() - 1;
    if (!nodeDrag.relativeMove && shaping.endTilt && (nodeDrag.node == 0 || nodeDrag.node == last))
        model->setNodeTilt (
            nodeDrag.node,
            std::clamp ((p.x - shaping.endTiltAnchorX) / shapingTravel + shaping.endTiltAnchor, 0.0f, 1.0f));
}

void CurveEditor::dragGroup (float dx, float dy, bool keepOrder, float w, float h)
{
    if (w <= 0.0f || h <= 0.0f)
        return;
    syncDomainView();
    // At a zoom of 1 the width covers 2 curve units. With a width of 400 and a zoom of 2, a step
    // of 40 pixels is 40 / 400 * 2 / 2 = 0.1. The vertical step is negated because screen y grows
    // downwards.
    const float dxc = dx / w * 2.0f / zoom;
    const float dyc = -dy / h * 2.0f / zoom;
    // The node furthest in the direction of motion moves first, so that it makes room.
    auto moveList = selection;
    if (dxc > 0.0f)
        std::reverse (moveList.begin(), moveList.end());
    const bool mapped = model::hasDisplayMapping (*model);
    nodeDrag.groupOffsetX += dxc;
    nodeDrag.groupOffsetY += dyc;

    const auto targetOf = [&] (int i) -> model::CurveModel::Point
    {
        const auto& node = model->nodes[(size_t) i];
        // Under a display mapping the target is the drawn position at the press plus the whole
        // offset so far, converted afresh each time, so conversion errors do not add up. Without a
        // mapping, or without a matching anchor, the step is simply added to the stored position.
        if (mapped)
            for (const auto& anchor : nodeDrag.groupAnchors)
                if (anchor.uid == node.uid)
                    return model::displayToNodeFor (*model, anchor.x + nodeDrag.groupOffsetX,
                                                    anchor.y + nodeDrag.groupOffsetY, i);
        return { node.x + dxc, node.y + dyc };
    };

    if (keepOrder)
    {
        for (const int i : moveList)
            if (isNodeIndex (model, i))
            {
                const auto target = targetOf (i);
                model->setNodePosition (i, target.x, target.y);
            }
        return;
    }

    // Each move may renumber the nodes, so all uids are collected before the first one and every
    // node is looked up again just before its turn.
    std::vector<std::uint32_t> uids;
    for (const int i : moveList)
        uids.push_back (isNodeIndex (model, i) ? model->nodes[(size_t) i].uid : 0u);
    const auto draggedUid = isNodeIndex (model, nodeDrag.node) ? model->nodes[(size_t) nodeDrag.node].uid : 0u;
    for (const auto uid : uids)
    {
        if (uid == 0)
            continue;
        const int i = model->nodeIndexOfUid (uid);
        if (i < 0)
            continue;
        const auto target = targetOf (i);
        model->moveNode (i, target.x, target.y);
    }
    // The selection is rebuilt from the uids, now with the new indices. A uid that no longer
    // resolves drops out, and sorting restores the order that isSelected needs.
    std::vector<int> moved;
    for (const auto uid : uids)
        if (const int i = uid != 0 ? model->nodeIndexOfUid (uid) : -1; i >= 0)
            moved.push_back (i);
    std::sort (moved.begin(), moved.end());
    selection = std::move (moved);
    // If the dragged node is gone, the index becomes -1 and mouseDrag stops treating further
    // movement as a group drag.
    nodeDrag.node = draggedUid != 0 ? model->nodeIndexOfUid (draggedUid) : -1;
}

//==================================================================================================
// Release

void CurveEditor::mouseUp (const juce::MouseEvent& event)
{
    inModelScope (
        [this, &event]
        {
            if (drawMouseUp (event))
                return;

            cursorLock.release();
            // Copied and cleared at the start, so callbacks run during the release find no click
            // pending.
            const int kind = press.kind;
            press.kind = 0;
            // The second release of a double-click reports 2 clicks and is left out, so it does
            // not insert or remove another node.
            const bool click = !press.movedPastThreshold && event.getNumberOfClicks() == 1;

            if (pan.active)
            {
                pan.active = false;
                // If the last pan step is older than the window, the pointer had come to rest and
                // the view stays put. Otherwise a last step of 0.01 leaves a glide of 0.06.
                if (nowMilliseconds() - pan.lastMs <= glideWindowMs)
                {
                    pan.glideX = glideBoost * pan.velocityX;
                    pan.glideY = glideBoost * pan.velocityY;
                    pan.glideRunning = true;
                    ensureTicking();
                }
                pan.velocityX = pan.velocityY = 0.0f;
                return;
            }

            if (boxSelect.active)
            {
                // No return here: a background press always starts a box, and when it turns out to
                // be a click the insertion still has to run below.
                boxSelect.active = false;
                repaint();
            }
            if (nodeDrag.group)
            {
                for (const int member : nodeDrag.groupMembers)
                    if (onNodeChanged)
                        onNodeChanged (member);
                nodeDrag.groupMembers.clear();
                nodeDrag.group = false;
            }
            if (nodeDrag.notifyOnRelease >= 0)
            {
                if (onNodeChanged)
                    onNodeChanged (nodeDrag.notifyOnRelease);
                nodeDrag.notifyOnRelease = -1;
            }
            flushNodeNotifications();
            if (segmentDrag.gestureOpen)
            {
                // Closed before the callback, so a listener that calls back into the editor does
                // not find the gesture still open.
                segmentDrag.gestureOpen = false;
                if (onSegmentGestureEnd)
                    onSegmentGestureEnd();
            }

            // The drag state is dropped before the click action, which may add or remove nodes and
            // make these indices wrong. The click itself uses press.node and press.segment, which
            // are kept.
            nodeDrag.node = -1;
            nodeDrag.viaDisplay = true;
            segmentDrag.segment = -1;
            shaping.gravityMode = shaping.tiltDrag = shaping.skewSqueezeMode = shaping.endTilt = nodeDrag.relativeMove =
                false;
            shaping.skewLock = lockFree;
            segmentDrag.kind = 0;
            segmentDrag.lock = lockFree;

            if (click && model != nullptr)
                clickAction (kind);

            // Called for each release that gets this far, even when nothing was edited, such as a
            // Shift click that only toggles the selection. A pan has returned earlier and does not
            // call it.
            if (onEditFinished)
                onEditFinished();
        });
}

// The kind set at the press chooses the action: 1 removes the node, 2 inserts one on the segment,
// 3 inserts one on the background, 4 toggles the segment's two nodes. A kind of 0 does nothing.
void CurveEditor::clickAction (int kind)
{
    switch (kind)
    {
    case 1:
        removeNodes ({ press.node });
        break;
    case 4:
    {
        const int s = press.segment;
        // Checked again because the release callbacks ran since the press and may have changed the
        // curve.
        if (!isSegmentIndex (model, s))
            break;
        // With only one of the two nodes selected, the click adds the missing one; both are
        // deselected only when both were selected.
        if (!isSelected (s) || !isSelected (s + 1))
        {
            if (!isSelected (s))
                toggleSelected (s);
            if (!isSelected (s + 1))
                toggleSelected (s + 1);
        }
        else
        {
            toggleSelected (s);
            toggleSelected (s + 1);
        }
        repaint();
        break;
    }
    case 2:
    {
        const int s = press.segment;
        // Uses the press position, not the release position, which can differ by up to the click
        // slop.
        const auto point = clampedCurvePoint ({ press.x, press.y });
        if (model::insertNodeAtDisplayX (*model, point.x) >= 0)
        {
            selection.clear();
            currentSegment = s;
            publishSegment (s);
            repaintAndNotify();
        }
        break;
    }
    case 3:
    {
        const auto point = clampedCurvePoint ({ press.x, press.y });
        // Unlike the segment case, the pointer's height is passed along as well as its x.
        if (model::insertNodeAtDisplay (*model, point.x, point.y) >= 0)
        {
            selection.clear();
            repaintAndNotify();
        }
        break;
    }
    default:
        break;
    }
}

//==================================================================================================
// Double-click, wheel, keys, modifiers, tooltip

void CurveEditor::mouseDoubleClick (const juce::MouseEvent& event)
{
    inModelScope (
        [this, &event]
        {
            if (isDrawMode() || !isFinitePoint (event.position))
                return;
            if (event.mods.isShiftDown() && onResetCurve)
            {
                // Ends a box that the Shift press may have begun, and empties the selection before
                // the callback, since its indices belong to the curve about to be replaced. This
                // path comes before the model check and works without a model.
                boxSelect.active = false;
                selection.clear();
                onResetCurve();
                repaint();
                return;
            }
            if (model == nullptr || !event.mods.isAltDown() || nodeAt (event.position).node >= 0)
                return;
            const int s = segmentAt (event.position);
            if (!isSegmentIndex (model, s))
                return;
            straightenSegment (s);
            currentSegment = s;
            repaintAndNotify();
            publishSegment (s);
            if (onEditFinished)
                onEditFinished();
        });
}

// The caller must have checked the model and the segment index; nothing is checked here.
void CurveEditor::straightenSegment (int s)
{
    // Every value is set together with its glide rest value, also while a morph runs, so the
    // segment is straight at once and stays so.
    const auto& recipe = model->nodes[(size_t) s];
    model->setSegmentFoldShapeRest (s, recipe.foldShape, 0.0f);
    model->commitSegmentFoldSpan (s, 0.0f);
    model->setSegmentFoldHeightTaperRest (s, 1.0f, 0.0f);
    model->setSegmentNodeTaperRest (s, 0.5f);
    model->setSegmentBendRest (s, 0.0f, 0.0f);
    // The two shape fields are written directly instead of through a setter, so the model has to
    // be marked dirty by hand.
    auto& node = model->nodes[(size_t) s];
    node.shapeW0 = 0.0f;
    node.shapeW1 = 1.0f;
    model->dirty = true;
    // Skipped when the segment already has type 0 and no tension; otherwise the node's count is
    // passed on unchanged.
    if (node.type != 0 || node.tension != 0.0f)
        model->setSegmentType (s, 0, 0.0f, node.count);
}

void CurveEditor::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    inModelScope (
        [this, &event, &wheel]
        {
            if (drawMouseWheel (event, wheel) || !isFinitePoint (event.position) || !std::isfinite (wheel.deltaX) ||
                !std::isfinite (wheel.deltaY))
                return;

            const bool sized = getWidth() > 4 && getHeight() > 4;
            if (wheel.deltaX != 0.0f && zoom > 1.0f && sized)
            {
                syncDomainView();
                atHome = false;
                // Added to any glide still running, so quick steps build up. A delta of 0.4 at a
                // zoom of 2 adds 0.4 * 0.25 / 2 = 0.05.
                pan.glideX += wheel.deltaX * wheelPanShare / zoom;
                pan.glideRunning = true;
                ensureTicking();
                // A diagonal movement pans and then goes on to the vertical handling below.
                if (wheel.deltaY == 0.0f)
                    return;
            }
            if (wheel.deltaY == 0.0f || model == nullptr)
                return;

            const auto p = event.position;
            if (event.mods.isAltDown())
            {
                // The fold segment sticks while Alt is held: the pointer may leave the curve and
                // the wheel still turns the same segment, until it reaches another one with folds.
                // modifierKeysChanged clears it when Alt is up.
                const int s = segmentAt (p);
                if (isSegmentIndex (model, s) && s != segmentDrag.wheelFoldSegment &&
                    model->nodes[(size_t) s].foldCount > 0.0f)
                    segmentDrag.wheelFoldSegment = s;
                const int f = segmentDrag.wheelFoldSegment;
                if (!isSegmentIndex (model, f))
                    return;
                if (f != currentSegment)
                {
                    currentSegment = padSegment = f;
                    publishSegment (f);
                }
                // Only the direction of the wheel counts, not its size. With 12 entries in the
                // bank each step is 12 / 60 = 0.2; an empty bank is treated as one entry, so the
                // step is never 0.
                const float bank = (float) std::max ((int) model->foldBank.size(), 1);
                const float delta = std::copysign (bank / 60.0f, wheel.deltaY);
                const auto together = selectedSegments();
                if (listHolds (together, f))
                {
                    for (const int u : together)
                        if (isSegmentIndex (model, u) && model->nodes[(size_t) u].foldCount > 0.0f)
                            nudgeFoldSpan (u, delta);
                }
                else
                {
                    nudgeFoldSpan (f, delta);
                }
                repaintAndNotify();
                wheelCoalescer.restart();
                return;
            }

            const int n = nodeAt (p).node;
            if (n < 0)
            {
                if (!backgroundTouched)
                {
                    backgroundTouched = true;
                    if (onViewChanged)
                        onViewChanged();
                }
                // Both the pointer and the factor are passed on, so the zoom is taken about the
                // point under the pointer.
                zoomAt (p, wheel.deltaY > 0.0f ? wheelZoomStep : 1.0f / wheelZoomStep);
                return;
            }
            // Over an end node the wheel does nothing; it does not fall back to zooming.
            if (!isInnerNode (model, n))
                return;
            const float delta = smoothPerNotch * wheel.deltaY;
            if (isSelected (n))
            {
                // Iterates over a copy, so the loop does not depend on the selection staying the
                // same while the nodes are changed.
                for (const int node : std::vector<int> (selection))
                    if (isInnerNode (model, node))
                        nudgeGravity (node, delta);
            }
            else
            {
                nudgeGravity (n, delta);
            }
            repaintAndNotify();
            wheelCoalescer.restart();
        });
}

// Returns whether the key was used. Draw mode is asked first, and only Delete and Backspace are
// handled after that.
bool CurveEditor::keyPressed (const juce::KeyPress& key)
{
    if (drawKeyPressed (key))
        return true;
    if (peek.active)
        return false;
    if (!key.isKeyCode (juce::KeyPress::deleteKey) && !key.isKeyCode (juce::KeyPress::backspaceKey))
        return false;

    bool handled = false;
    inModelScope (
        [this, &handled]
        {
            finishWheelGesture();
            // The selection takes precedence and the hovered node is only the fallback. With a
            // selection the key counts as handled even if it held nothing removable.
            if (!selection.empty())
            {
                removeNodes (selection);
                handled = true;
            }
            else if (isInnerNode (model, hoveredNode))
            {
                removeNodes ({ hoveredNode });
                handled = true;
            }
        });
    return handled;
}

void CurveEditor::modifierKeysChanged (const juce::ModifierKeys& modifiers)
{
    inModelScope (
        [this, &modifiers]
        {
            if (!modifiers.isAltDown())
                segmentDrag.wheelFoldSegment = -1;
            // A modifier change brings no pointer position, so the last one seen by a press or
            // drag is used.
            const juce::Point<float> pointer{ press.lastPointerX, press.lastPointerY };
            // Only the step into gravity is taken here. Once the mode is on, this branch is
            // skipped, and letting go of Alt takes effect with the next drag event.
            if (nodeDrag.node >= 0 && !shaping.gravityMode && !nodeDrag.group)
            {
                toggleGravityMode (modifiers, pointer);
                if (shaping.gravityMode)
                    repaintAndNotify();
            }
            else if (segmentDrag.segment >= 0 && segmentDrag.kind != 0)
            {
                // Applied at once with the pointer where it is, so the segment shows the new kind
                // of drag without waiting for a movement.
                switchSegmentDragKind (modifiers, pointer);
                applySegmentDrag (pointer, modifiers);
                repaintAndNotify();
            }
        });
}

juce::String CurveEditor::getTooltip()
{
    juce::String id;
    // Only the hit test needs the model scope; the text is looked up after it has closed.
    inModelScope ([this, &id] { id = tooltipIdAt (getMouseXYRelative().toFloat()); });
    return tooltipText (id.toRawUTF8());
}

} // namespace shaper::ui
