#pragma once

#include <array>
#include <cstdint>

namespace shaper::morph
{

// Which stages a morph cell has: its presence mask (bit i for stage i) and its columns' band
// counts, which make the lower rows of a split column active too. Pure; any thread.

/** The presence mask of a cell whose state names none: only the middle stage of column 2. */
constexpr std::uint32_t defaultPresence = 1u << 8;

/** A column's band count from its plain "bands" value u rounded half away from zero: u + 1 for
    0 to 2, 1 below, 3 above (and 1 for a value that is not finite). */
int bandCountFromPlain (float plainValue) noexcept;

/** The stage is in the mask, or it is a band row of its column: the column's band count b is
    above 1 and the stage's row index (0-2) is at least 3 - b. */
bool stageActiveInCell (std::uint32_t presence, const std::array<int, 4>& bandCounts, int stage) noexcept;

} // namespace shaper::morph
