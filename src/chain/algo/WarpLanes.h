#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace shaper
{

// The 28 warp lanes: the named values that the built-in warps and transforms read their controls
// from. Each lane's neutral value is also its default. Constant data, read from any thread.

constexpr int warpLaneCount = 28;

// clang-format off
constexpr std::array<const char*, warpLaneCount> warpLaneKeys {
    "wSync",    "wSyncFold", "wWigRate", "wWigAmt",   "wQuant",   "wSlew",    "wXfX",
    "wXfY",     "wXfR",      "wXfSkX",   "wXfSkY",    "wGamma",   "wRipRate", "wRipAmt",
    "wCombRate", "wCombAmt", "wHarm3",   "wHarm5",    "wXCrush",  "wBounce",  "wLp",
    "wSyncAnc", "wSyncSkw",  "wGammaAnc", "wXfAnc",   "wXfSkAnc", "wXfRAnc",  "wTSlew"
};

/** Neutral (and default) value of each lane, in key order: the rate-like lanes rest at 1, the
    amount-like ones at 0. */
constexpr std::array<float, warpLaneCount> warpLaneNeutral {
    1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
    0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f,
    1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
    0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f
};
// clang-format on

namespace detail
{
    constexpr bool textEquals (const char* a, const char* b)
    {
        for (;; ++a, ++b)
        {
            if (*a != *b)
                return false;

            if (*a == '\0')
                return true;
        }
    }
} // namespace detail

/** [any thread] Index 0..27 of a warp-lane key (exact, case-sensitive compare), or -1 when the key
    is null or unknown. */
constexpr int warpLaneIndex (const char* key)
{
    if (key == nullptr)
        return -1;

    for (int i = 0; i < warpLaneCount; ++i)
        if (detail::textEquals (key, warpLaneKeys[(std::size_t) i]))
            return i;

    return -1;
}

} // namespace shaper
