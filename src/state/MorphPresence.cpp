/*
 * Works out which stages are active in a cell, from its mask and its columns' band counts.
 */
#include "state/MorphPresence.h"

#include "engine/StageId.h"

#include <cmath>

namespace shaper::morph
{

int bandCountFromPlain (float plainValue) noexcept
{
    constexpr int maxBands = 3;
    if (!std::isfinite (plainValue))
        return 1;
    const auto rounded = std::round (plainValue); // halves away from zero
    // The range is tested on the float, as casting a huge value to int would be undefined. A plain
    // 0.5 rounds to 1 and gives 2 bands.
    if (rounded < 0.0f)
        return 1;
    if (rounded > (float) (maxBands - 1))
        return maxBands;
    return (int) rounded + 1;
}

bool stageActiveInCell (std::uint32_t presence, const std::array<int, 4>& bandCounts, int stage) noexcept
{
    if (stage < 0 || stage >= numStages)
        return false;
    if ((presence & (1u << stage)) != 0)
        return true;
    const int column = stageColumnDigit (stage) - 1;
    const int row = stageRowDigit (stage) - 1;
    const int bands = bandCounts[(size_t) column];
    // With three rows, 2 bands activate row indices 1 and 2, and 3 bands activate all three.
    return bands > 1 && row >= numRows - bands;
}

} // namespace shaper::morph
