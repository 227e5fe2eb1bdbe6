/*
 * Turns pointer movement over a segment into new bend, fold, or height and taper values.
 * switchSegmentDragKind picks the kind from the modifiers and, when it has changed,
 * beginSegmentDrag stores the pointer and the segment's two current values as the anchor.
 * applySegmentDrag works out both values from that anchor and the whole travel since, writes them
 * to the model and publishes the segment. The methods share segmentDrag, whose segment has to be
 * set before beginSegmentDrag runs.
 */
#include "ui/CurveEditor.h"

#include "curve/CurveModel.h"

#include <algorithm>
#include <cmath>

// The drag on a segment of the curve: a plain drag bends it, Alt folds it, Ctrl with Alt sets its
// fold height and taper. The two axes snap and lock by the segment pad's drag feel, so a segment
// answers the same on the curve as on the pad.

namespace shaper::ui
{

namespace
{

    // Kinds as held in segmentDrag.kind, one above the number segmentDragKindFor returns and
    // beginSegmentDrag takes. A stored 0 matches none of them, and applySegmentDrag then returns
    // without writing.
    constexpr int kindBend = 1;
    constexpr int kindFold = 2;
    constexpr int kindHeightTaper = 3;

    constexpr float bendTravel = 160.0f;     // pixels per unit of bend, either axis
    constexpr float foldShapeTravel = 80.0f; // pixels per fold bank position
    constexpr float foldCountTravel = 26.0f; // pixels per unit of fold count
    constexpr float heightTaperTravel = 160.0f;
    constexpr float axisLockDistance = 4.0f;
    // Divided by the step count to give the snap step of the fold count: 8 steps snap to multiples
    // of 2.
    constexpr float foldCountRange = 16.0f;

    // How one axis of the drag snaps: the config's snap flag, step count and Shift behaviour for it.
    struct AxisFeel
    {
        bool snap = false;
        int steps = 0;
        int shift = zemra::DualXYConfig::shiftDoesNothing;

        // Shift inverts the flag when it is set to toggle, so it also turns snapping on for an
        // axis that is normally free.
        bool snapsWith (bool shiftHeld) const noexcept
        {
            return snap != (shift == zemra::DualXYConfig::shiftTogglesSnap && shiftHeld);
        }
        bool locks() const noexcept { return shift == zemra::DualXYConfig::shiftLocksAxis; }
    };

    float roundAway (float v) noexcept
    {
        return std::round (v); // halves away from zero
    }

    // The grid covers -1 to 1 with both ends on it. With 4 steps, 0.3 becomes 0.65 * 4 = 2.6,
    // rounds to 3 and comes back as 0.5. An odd step count leaves 0 off the grid. steps must not
    // be 0.
    float snapBend (float v, int steps) noexcept
    {
        return roundAway ((v + 1.0f) * 0.5f * (float) steps) / (float) steps * 2.0f - 1.0f;
    }

    float snapToMultiple (float v, float step) noexcept
    {
        return roundAway (v / step) * step;
    }

} // namespace

int CurveEditor::segmentDragKindFor (juce::ModifierKeys modifiers) noexcept
{
    // The pair has to be tested before Alt alone, or Ctrl with Alt would be taken for a fold.
    if (modifiers.isAltDown() && modifiers.isCommandDown())
        return kindHeightTaper - 1;
    if (modifiers.isAltDown())
        return kindFold - 1;
    return kindBend - 1;
}

void CurveEditor::beginSegmentDrag (int kind, juce::Point<float> pointer)
{
    const int s = segmentDrag.segment;
    if (s < 0)
        return;
    segmentDrag.lock = lockFree;
    segmentDrag.kind = kind + 1;
    segmentDrag.anchorX = pointer.x;
    segmentDrag.anchorY = pointer.y;
    // Marks the pointer anchor as fresh, so a lock that starts on the next move measures from the
    // anchor and keeps that first movement.
    segmentDrag.reanchor = true;
    // Kind and pointer anchor are set even without a valid segment. Only the values need the
    // model, and applySegmentDrag repeats this check before it uses them.
    if (model == nullptr || s >= (int) model->nodes.size() - 1)
        return;
    const auto& recipe = model->nodes[(size_t) s];
    switch (segmentDrag.kind)
    {
    case kindBend:
        segmentDrag.anchorA = recipe.bendS;
        segmentDrag.anchorB = recipe.bendEL;
        break;
    case kindFold:
        segmentDrag.anchorA = recipe.foldShape;
        segmentDrag.anchorB = recipe.foldCount;
        break;
    default:
        // anchorA belongs to the horizontal axis and anchorB to the vertical one, in each kind.
        segmentDrag.anchorA = recipe.foldTaper;
        segmentDrag.anchorB = recipe.foldHeight;
        break;
    }
}

void CurveEditor::switchSegmentDragKind (juce::ModifierKeys modifiers, juce::Point<float> pointer)
{
    // A new kind starts from the segment's current values at the pointer: no jump.
    const int kind = segmentDragKindFor (modifiers);
    // Anchoring again on each move would drop travel smaller than one snap step and release a
    // running axis lock.
    if (kind != segmentDrag.kind - 1)
        beginSegmentDrag (kind, pointer);
}

void CurveEditor::applySegmentDrag (juce::Point<float> pointer, juce::ModifierKeys modifiers)
{
    const int s = segmentDrag.segment;
    if (model == nullptr || s < 0 || s >= (int) model->nodes.size() - 1)
        return;
    const bool alsoRest = !model->morphing;

    if (segmentDrag.kind == kindHeightTaper)
    {
        // Screen y grows downward, so the travel is subtracted: 80 pixels up adds 0.5 to the
        // height. This kind neither snaps nor locks.
        const float height = segmentDrag.anchorB - (pointer.y - segmentDrag.anchorY) / heightTaperTravel;
        const float taper = (pointer.x - segmentDrag.anchorX) / heightTaperTravel + segmentDrag.anchorA;
        model->setSegmentFoldHeightTaper (s, height, taper, alsoRest);
    }
    else if (segmentDrag.kind == kindBend || segmentDrag.kind == kindFold)
    {
        const bool bend = segmentDrag.kind == kindBend;
        const auto& feel = *segmentPad.view().config;
        // A bend uses the pad's X and Y settings; a fold uses its angle settings for the shape and
        // its count settings for the count.
        const AxisFeel feelX = bend ? AxisFeel{ feel.snapX, feel.stepsX, feel.shiftX }
                                    : AxisFeel{ feel.snapAngle, feel.angleSteps, feel.shiftAngle };
        const AxisFeel feelY = bend ? AxisFeel{ feel.snapY, feel.stepsY, feel.shiftY }
                                    : AxisFeel{ feel.snapCount, feel.countSteps, feel.shiftCount };
        const float px = bend ? bendTravel : foldShapeTravel;
        const float py = bend ? bendTravel : foldCountTravel;
        // At least 1, so an empty bank still gives a usable step. A bank of 8 with 16 steps snaps
        // to half positions.
        const float bank = (float) std::max ((int) model->foldBank.size(), 1);
        const bool shift = modifiers.isShiftDown();

        const auto snapX = [&] (float v)
        {
            if (!feelX.snapsWith (shift) || feelX.steps <= 0)
                return v;
            return bend ? snapBend (v, feelX.steps) : snapToMultiple (v, bank / (float) feelX.steps);
        };
        const auto snapY = [&] (float v)
        {
            if (!feelY.snapsWith (shift) || feelY.steps <= 0)
                return v;
            return bend ? snapBend (v, feelY.steps) : snapToMultiple (v, foldCountRange / (float) feelY.steps);
        };

        const auto& recipe = model->nodes[(size_t) s];
        const float currentX = bend ? recipe.bendS : recipe.foldShape;
        const float currentY = bend ? recipe.bendEL : recipe.foldCount;
        float x = currentX, y = currentY;
        bool moves = true;

        if (!shift || (!feelX.locks() && !feelY.locks()))
        {
            if (segmentDrag.lock != lockFree)
            {
                // The lock was let go: go on freely from the pointer and the current values.
                segmentDrag.anchorX = pointer.x;
                segmentDrag.anchorY = pointer.y;
                segmentDrag.anchorA = currentX;
                segmentDrag.anchorB = currentY;
                segmentDrag.lock = lockFree;
            }
            // The snap applies to anchor plus travel, and the anchor itself stays unsnapped, so
            // slow movement adds up until it reaches the next step.
            x = snapX (segmentDrag.anchorA + (pointer.x - segmentDrag.anchorX) / px);
            y = snapY (segmentDrag.anchorB - (pointer.y - segmentDrag.anchorY) / py);
        }
        else
        {
            if (segmentDrag.lock == lockFree)
            {
                // With the lock set on both axes the direction is still open and has to be waited
                // for; with it on one axis, the drag keeps to that axis at once.
                segmentDrag.lock = feelX.locks() && feelY.locks() ? lockWaiting
                                   : feelX.locks()                ? lockHorizontal
                                                                  : lockVertical;
                segmentDrag.lockX = segmentDrag.reanchor ? segmentDrag.anchorX : pointer.x;
                segmentDrag.lockY = segmentDrag.reanchor ? segmentDrag.anchorY : pointer.y;
                segmentDrag.lockA = currentX;
                segmentDrag.lockB = currentY;
            }
            const float dx = pointer.x - segmentDrag.lockX;
            const float dy = pointer.y - segmentDrag.lockY;
            if (segmentDrag.lock == lockWaiting)
            {
                // Squared lengths are compared: a move of (3, 3) gives 18 against 16 and decides
                // the axis, and a tie goes to horizontal. Until then nothing is written to the
                // model.
                if (dx * dx + dy * dy > axisLockDistance * axisLockDistance)
                    segmentDrag.lock = std::abs (dx) >= std::abs (dy) ? lockHorizontal : lockVertical;
                else
                    moves = false;
            }
            // Tested separately from the waiting case, so an axis chosen just above takes effect
            // in the same move, with the pixels spent on choosing it included.
            if (segmentDrag.lock == lockHorizontal)
            {
                x = snapX (segmentDrag.lockA + dx / px);
                // The held axis keeps its value from the start of the lock and is not snapped.
                y = segmentDrag.lockB;
            }
            else if (segmentDrag.lock == lockVertical)
            {
                x = segmentDrag.lockA;
                y = snapY (segmentDrag.lockB - dy / py);
            }
        }

        if (moves)
        {
            if (bend)
                model->setSegmentBend (s, x, y, alsoRest);
            else
                model->setSegmentFoldShape (s, x, y, alsoRest);
        }
    }
    else
    {
        return;
    }

    // Reached while a lock is still waiting too: the segment is published although no value was
    // written.
    segmentDrag.reanchor = false;
    publishSegment (s);
}

} // namespace shaper::ui
