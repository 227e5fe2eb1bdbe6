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

    constexpr int kindBend = 1;
    constexpr int kindFold = 2;
    constexpr int kindHeightTaper = 3;

    constexpr float bendTravel = 160.0f;     // pixels per unit of bend, either axis
    constexpr float foldShapeTravel = 80.0f; // pixels per fold bank position
    constexpr float foldCountTravel = 26.0f; // pixels per unit of fold count
    constexpr float heightTaperTravel = 160.0f;
    constexpr float axisLockDistance = 4.0f;
    constexpr float foldCountRange = 16.0f;

    // How one axis of the drag snaps: the config's snap flag, step count and Shift behaviour for it.
    struct AxisFeel
    {
        bool snap = false;
        int steps = 0;
        int shift = zemra::DualXYConfig::shiftDoesNothing;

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
    if (modifiers.isAltDown() && modifiers.isCommandDown())
        return kindHeightTaper - 1;
    if (modifiers.isAltDown())
        return kindFold - 1;
    return kindBend - 1;
}

void CurveEditor::beginSegmentDrag (int kind, juce::Point<float> pointer)
{
    const int s = dragSegment;
    if (s < 0)
        return;
    segmentLock = lockFree;
    segmentDragKind = kind + 1;
    segmentAnchorX = pointer.x;
    segmentAnchorY = pointer.y;
    segmentReanchor = true;
    if (model == nullptr || s >= (int) model->nodes.size() - 1)
        return;
    const auto& recipe = model->nodes[(size_t) s];
    switch (segmentDragKind)
    {
    case kindBend:
        segmentAnchorA = recipe.bendS;
        segmentAnchorB = recipe.bendEL;
        break;
    case kindFold:
        segmentAnchorA = recipe.foldShape;
        segmentAnchorB = recipe.foldCount;
        break;
    default:
        segmentAnchorA = recipe.foldTaper;
        segmentAnchorB = recipe.foldHeight;
        break;
    }
}

void CurveEditor::switchSegmentDragKind (juce::ModifierKeys modifiers, juce::Point<float> pointer)
{
    // A new kind starts from the segment's current values at the pointer: no jump.
    const int kind = segmentDragKindFor (modifiers);
    if (kind != segmentDragKind - 1)
        beginSegmentDrag (kind, pointer);
}

void CurveEditor::applySegmentDrag (juce::Point<float> pointer, juce::ModifierKeys modifiers)
{
    const int s = dragSegment;
    if (model == nullptr || s < 0 || s >= (int) model->nodes.size() - 1)
        return;
    const bool alsoRest = !model->morphing;

    if (segmentDragKind == kindHeightTaper)
    {
        const float height = segmentAnchorB - (pointer.y - segmentAnchorY) / heightTaperTravel;
        const float taper = (pointer.x - segmentAnchorX) / heightTaperTravel + segmentAnchorA;
        model->setSegmentFoldHeightTaper (s, height, taper, alsoRest);
    }
    else if (segmentDragKind == kindBend || segmentDragKind == kindFold)
    {
        const bool bend = segmentDragKind == kindBend;
        const auto& feel = *segmentPad.view().config;
        const AxisFeel feelX = bend ? AxisFeel{ feel.snapX, feel.stepsX, feel.shiftX }
                                    : AxisFeel{ feel.snapAngle, feel.angleSteps, feel.shiftAngle };
        const AxisFeel feelY = bend ? AxisFeel{ feel.snapY, feel.stepsY, feel.shiftY }
                                    : AxisFeel{ feel.snapCount, feel.countSteps, feel.shiftCount };
        const float px = bend ? bendTravel : foldShapeTravel;
        const float py = bend ? bendTravel : foldCountTravel;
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
            if (segmentLock != lockFree)
            {
                // The lock was let go: go on freely from the pointer and the current values.
                segmentAnchorX = pointer.x;
                segmentAnchorY = pointer.y;
                segmentAnchorA = currentX;
                segmentAnchorB = currentY;
                segmentLock = lockFree;
            }
            x = snapX (segmentAnchorA + (pointer.x - segmentAnchorX) / px);
            y = snapY (segmentAnchorB - (pointer.y - segmentAnchorY) / py);
        }
        else
        {
            if (segmentLock == lockFree)
            {
                segmentLock = feelX.locks() && feelY.locks() ? lockWaiting
                              : feelX.locks()                ? lockHorizontal
                                                             : lockVertical;
                segmentLockX = segmentReanchor ? segmentAnchorX : pointer.x;
                segmentLockY = segmentReanchor ? segmentAnchorY : pointer.y;
                segmentLockA = currentX;
                segmentLockB = currentY;
            }
            const float dx = pointer.x - segmentLockX;
            const float dy = pointer.y - segmentLockY;
            if (segmentLock == lockWaiting)
            {
                if (dx * dx + dy * dy > axisLockDistance * axisLockDistance)
                    segmentLock = std::abs (dx) >= std::abs (dy) ? lockHorizontal : lockVertical;
                else
                    moves = false;
            }
            if (segmentLock == lockHorizontal)
            {
                x = snapX (segmentLockA + dx / px);
                y = segmentLockB;
            }
            else if (segmentLock == lockVertical)
            {
                x = segmentLockA;
                y = snapY (segmentLockB - dy / py);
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

    segmentReanchor = false;
    publishSegment (s);
}

} // namespace shaper::ui
