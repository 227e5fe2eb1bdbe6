#pragma once

#include <cmath>
#include <cstdint>

namespace shaper::algo
{

// Lookup of curve algorithm descriptors by id, as far as the curve model needs it. Minimal form:
// until the algorithm registry is registered it knows no algorithm, so every lookup fails and
// callers take their "unknown algorithm" path. Read-only and safe from any thread.

struct AlgoParam
{
    float minimum = 0.0f;
    float maximum = 1.0f;
    float defaultValue = 0.0f;
    bool stepped = false; // whole-number control (stepped or toggle)

    /** Snaps an in-range value to the control's kind. */
    float snap (float value) const noexcept { return stepped ? std::round (value) : value; }
};

struct AlgoDesc
{
    static constexpr std::uint8_t placementSegmentTable = 5; // a table-wide processor placed on a segment

    const char* id = "";
    int controlCount = 0;
    AlgoParam params[8]{};
    std::uint8_t placement = 0;
};

/** [any thread] The descriptor of an algorithm id, or null when the id is unknown. */
inline const AlgoDesc* find (const char* /*id*/) noexcept
{
    return nullptr;
}

/** [any thread] Fills the algorithm's 8 default control values; false when the id is unknown. */
inline bool defaultControlValues (const char* id, float* out) noexcept
{
    const auto* desc = find (id);
    if (desc == nullptr)
        return false;
    for (int i = 0; i < 8; ++i)
        out[i] = i < desc->controlCount ? desc->params[i].defaultValue : 0.0f;
    return true;
}

} // namespace shaper::algo
