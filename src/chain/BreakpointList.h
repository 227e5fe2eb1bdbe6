#pragma once

#include <cstdint>

namespace shaper
{

/*  The breakpoint positions of a baked plain node curve (-1, the interior node positions, 1), with
    a hash of the node identities. Written by the bake next to its table and carried with the table
    into the curve player, which reads it on the audio thread to warp crossfades between two tables
    of the same nodes. A plain record; copying it is safe wherever its table may be copied. */
struct BreakpointList
{
    static constexpr int maxPositions = 67;

    std::int32_t count = 0; // fewer than 2 means there is no list
    std::uint32_t key = 0;  // hash of the node identities
    float x[maxPositions]{};

    /** The number of positions that may be read: count limited to the capacity. */
    int usableCount() const noexcept { return count < 0 ? 0 : (count > maxPositions ? maxPositions : count); }
};

} // namespace shaper
