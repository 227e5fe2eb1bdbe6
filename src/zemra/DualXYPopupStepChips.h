#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zemra
{

struct DualXYConfig;

// The axis step chips of an XY control's pop-up: for each axis of the shown face a steps chip
// (smooth or how many steps) and a Shift-role chip, editing the control's drag-feel record. On a
// pad face the axes are pad x and pad y, on a ring face the ring angle and the ring count.
// Message thread.
namespace stepChips
{
    /** One chip: where it lies, its axis (0 or 1) and whether it is the Shift-role chip. */
    struct AxisChip
    {
        juce::Rectangle<float> area;
        int axis = 0;
        bool shift = false;
    };

    /** How the steps of an axis move: by step, within minimum..maximum. */
    struct StepRange
    {
        int step = 1, minimum = 0, maximum = 24;
    };

    /** The three step fields of one axis of a drag-feel record. */
    struct AxisFields
    {
        bool& snap;
        int& steps;
        int& role;
    };

    /** Pixels of vertical drag per step. */
    inline constexpr float pixelsPerStep = 12.0f;

    /** Axis 0 or 1 of a pad face (pad x, pad y) or a ring face (ring angle, ring count). */
    AxisFields fieldsOf (DualXYConfig& config, bool ring, int axis);
    /** Pad axes (1, 0, 24); the ring count (1, 0, 32); the ring angle (n, n, 5n) for n items, n >= 1. */
    StepRange rangeOf (bool ring, int axis, int ringItems);
    /** "SMOOTH" when not snapping or no steps, "BINARY" for one step, else "STEPS: " and the count. */
    juce::String stepText (bool snap, int steps);
} // namespace stepChips

} // namespace zemra
