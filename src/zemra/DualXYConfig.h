#pragma once

#include "zemra/DragVelocity.h"
#include "zemra/SpeedResponse.h"

#include <cmath>

namespace zemra
{

/** The most steps a snapping axis can have; the grid drawing never loops further. */
inline constexpr int maxDivisions = 256;

/** x snapped to the nearest multiple of span / divisions; x itself when divisions is not above 0
    or the span is 0. */
inline float snapToDivisions (float x, int divisions, float span) noexcept
{
    if (divisions <= 0 || span == 0.0f)
        return x;

    const float step = span / (float) divisions;
    return step * std::round (x / step);
}

// The drag feel of an XY control: for each of pad x, pad y, ring angle and ring count whether it
// snaps, to how many steps, and what Shift does to it (0 nothing, 1 toggles snapping, 2 locks the
// drag to one axis); the pixels of drag per ring item, per unit of count and per full fine value;
// and the drag speed curve. A plain value; several controls may point to one. Message thread.
struct DualXYConfig
{
    static constexpr int shiftDoesNothing = 0;
    static constexpr int shiftTogglesSnap = 1;
    static constexpr int shiftLocksAxis = 2;

    bool snapX = false;
    int stepsX = 8;
    int shiftX = shiftLocksAxis;
    bool snapY = false;
    int stepsY = 8;
    int shiftY = shiftLocksAxis;
    bool snapAngle = false;
    int angleSteps = 5; // the angle snaps to multiples of items / angleSteps
    int shiftAngle = shiftTogglesSnap;
    bool snapCount = false;
    int countSteps = 16; // the count snaps to multiples of ringMax / countSteps
    int shiftCount = shiftTogglesSnap;
    float pxPerItem = 70.0f;  // horizontal drag per ring item (vertical with a count line)
    float pxPerCount = 16.0f; // vertical drag per unit of count (horizontal with a count line)
    float pxPerFine = 200.0f; // drag, as for the count, across the whole fine value 0..1
    SpeedResponse speed = dragVelocityCurve();
};

} // namespace zemra
