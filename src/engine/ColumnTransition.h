#pragma once

#include "engine/StereoBoundary.h"

#include <array>
#include <cstdint>

namespace shaper
{

// The previous band layout of a column whose band count is changing: its band count, the routes
// that fed it from the column before, its split source, its band rows' stereo boundaries and, for
// the first column, the rows whose row or bus took the grid input. Filled per block by the
// band-transition kernel from the routing resolved for the old count; audio thread.
struct ColumnTransition
{
    static constexpr int maxRoutes = 12;
    static constexpr int rows = 3;

    std::int32_t oldBandCount = 1;
    std::int32_t oldRouteCount = 0;
    std::array<std::int32_t, 2> oldSplitSource{ -1, -1 };
    std::array<SendRoute, maxRoutes> oldRoutes{};
    std::array<StereoBoundary, rows> oldBandRowBoundary{};
    std::array<bool, rows> oldInputRows{};
    std::array<bool, rows> oldInputBusRows{};
    /** The first column had a present cell in the old layout; without one the input crosses it at
        unity, as in the new layout. */
    bool oldColumnPresent = false;
};

} // namespace shaper
