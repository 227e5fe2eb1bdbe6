#pragma once

#include <cstdint>

namespace shaper::algo
{

// One control of a curve algorithm: range, default, kind and display hints. The records live inside
// the algorithm descriptors of the registry, which lives for the whole process, so pointers to them
// stay valid. The conversions below are pure and allocation-free; safe on any thread.
struct AlgoParam
{
    enum Kind : std::int32_t
    {
        continuous = 0,
        stepped = 1,
        toggle = 2
    };

    const char* name = nullptr;
    float min = 0.0f;
    float max = 1.0f;
    float def = 0.0f;
    std::uint8_t bipolar = 0;
    std::int32_t kind = continuous;
    std::int32_t steps = 0;
    const char* laneKey = nullptr;
    const char* unit = nullptr;
    float displayScale = 1.0f;
    std::uint8_t hasNeutral = 0;
    float neutral = 0.0f;
    std::uint8_t reseed = 0;

    /** The value snapped to the control's kind (toggle: the nearer end, the midpoint going to max;
        stepped: the nearest of the steps, ties to even); not clamped. */
    float snap (float value) const noexcept;

    /** The plain value at a normalised position (non-finite or below 0 counts as 0, above 1 as 1),
        clamped and snapped. */
    float fromNormalised (float x) const noexcept;

    /** Whether the position denotes the plain value, within 1e-6 of the range (at least 1). */
    bool matchesNormalised (float x, float plainValue) const noexcept;

    /** Where the plain value lies in the range, 0..1; 0 for an empty range. */
    float rangeFraction (float plainValue) const noexcept;

    /** The plain value made legal: toggles to 0 or 1, others snapped through the range twice. */
    float legalise (float plainValue) const noexcept;

    /** The plain value at a pad axis position inside the axis window [w0, w1] of the range, with
        the curve mode (0 linear, 1 squared, 2 square root). */
    float fromPadAxis (float position, float w0, float w1, int curveMode) const noexcept;

    /** The pad axis position of a plain value; the inverse of fromPadAxis. */
    float toPadAxis (float plainValue, float w0, float w1, int curveMode) const noexcept;
};

} // namespace shaper::algo
