#pragma once

#include <cstdint>

namespace shaper::algo
{

/** How a control's values are spaced. */
enum class ControlKind : std::int32_t
{
    continuous = 0,
    stepped = 1,
    toggle = 2
};

/**
    One control of a curve algorithm: caption, range, default, neutral (identity) value, unit and
    flags. Lives inside an AlgoDesc; built once with the registry and read-only afterwards, so any
    thread may read it. The chained `with...` helpers exist so that the catalogue rows read as
    one line per control.
*/
struct AlgoParam
{
    /** Stored in `neutral` (with `hasNeutral` set) for a control that has no identity value: the
        single-precision value nearest to -3e38. */
    static constexpr float noNeutralMarker = -3.0e38f;

    const char* name = nullptr;
    float min = 0.0f;
    float max = 1.0f;
    float def = 0.0f;
    std::uint8_t bipolar = 0;
    ControlKind kind = ControlKind::continuous;
    std::int32_t steps = 0;
    const char* laneKey = nullptr;
    const char* unit = nullptr;
    float displayScale = 1.0f;
    std::uint8_t hasNeutral = 0;
    float neutral = 0.0f;
    std::uint8_t reseed = 0;
    /** The index of the switch-like control this one acts through (its slider chip reads off
        while that control is at 0), or -1 for none. */
    std::int8_t companionSwitch = -1;
    /** Whether a pad axis runs this control from its maximum down. */
    std::uint8_t invertedOnPad = 0;

    /** [any thread] Whether the control has a neutral value: its own explicit one, else its warp
        lane's. */
    bool hasNeutralValue() const noexcept;

    /** [any thread] The neutral value; `def` for a control that has none. */
    float neutralValue() const noexcept;

    /** [any thread] Writes the neutral into `out` and returns true, or returns false (leaving
        `out` alone) when the control has none. */
    bool neutralIfAny (float& out) const noexcept;

    /** [any thread] The value snapped to the control's kind, without clamping: a toggle takes the
        nearer end (max from the midpoint up), a stepped control the nearest of its steps (ties to
        even), a continuous control the value itself. */
    float snap (float value) const noexcept;

    // Conversions between a control's plain values, the 0..1 values of its host lanes and pad
    // axis positions. Pure; [any thread].

    /** The plain value at a normalised position (non-finite or below 0 counts as 0, above 1 as 1),
        clamped to the range and snapped. */
    float fromNormalised (float x) const noexcept;

    /** Whether the position denotes the plain value: within 1e-6 of the range (at least 1) after
        snapping both; false for a non-finite value. */
    bool matchesNormalised (float x, float plainValue) const noexcept;

    /** Where the plain value lies in the range, clamped to 0..1; 0 for an empty range. */
    float rangeFraction (float plainValue) const noexcept;

    /** The plain value made legal: a toggle gives 0 or 1, any other control is snapped through a
        normalisable range (interval 1 when stepped) and round-tripped through 0..1 twice. */
    float legalise (float plainValue) const noexcept;

    /** The plain value at a pad axis position (-1..1 for a bipolar control, else 0..1) inside the
        axis window [w0, w1] of the range; curve mode 1 squares the travel, 2 takes its root. */
    float fromPadAxis (float position, float w0, float w1, int curveMode) const noexcept;

    /** The pad axis position of a plain value: the inverse of fromPadAxis, clamped to the axis. */
    float toPadAxis (float plainValue, float w0, float w1, int curveMode) const noexcept;

    constexpr AlgoParam withNeutral (float value) const
    {
        auto copy = *this;
        copy.hasNeutral = 1;
        copy.neutral = value;
        return copy;
    }

    constexpr AlgoParam withLane (const char* key, float laneValue) const
    {
        auto copy = *this;
        copy.laneKey = key;
        copy.neutral = laneValue;
        return copy;
    }

    constexpr AlgoParam withUnit (const char* text, float scale = 1.0f) const
    {
        auto copy = *this;
        copy.unit = text;
        copy.displayScale = scale;
        return copy;
    }

    /** Unit "%" shown as value x 100. */
    constexpr AlgoParam percent() const { return withUnit ("%", 100.0f); }

    constexpr AlgoParam asBipolar() const
    {
        auto copy = *this;
        copy.bipolar = 1;
        return copy;
    }

    constexpr AlgoParam asStepped (std::int32_t stepCount) const
    {
        auto copy = *this;
        copy.kind = ControlKind::stepped;
        copy.steps = stepCount;
        return copy;
    }

    constexpr AlgoParam asToggle() const
    {
        auto copy = *this;
        copy.kind = ControlKind::toggle;
        return copy;
    }

    constexpr AlgoParam withCompanionSwitch (std::int8_t control) const
    {
        auto copy = *this;
        copy.companionSwitch = control;
        return copy;
    }

    constexpr AlgoParam asReseed() const
    {
        auto copy = *this;
        copy.reseed = 1;
        return copy;
    }
};

/** A used control slot: caption, range and default; every other field at its unused value. */
constexpr AlgoParam makeControl (const char* name, float min, float max, float def)
{
    AlgoParam param;
    param.name = name;
    param.min = min;
    param.max = max;
    param.def = def;
    return param;
}

} // namespace shaper::algo
