#pragma once

#include <array>

namespace shaper::morph
{

// The inverse-distance weights of the nearest filled morph cells at a point of the 4 by 4 morph
// grid (cell index = column + 4 x row). Pure and allocation-free; any thread.

constexpr int gridCells = 16;
constexpr int maxBlendCells = 4;

/** Fills cells and weights with the up to four nearest filled cells at (x, y) (clamped to 0-3),
    nearest first (equal distances by cell index), and returns how many: 0 with fewer than two
    filled cells, 1 when the point lies on a filled cell. The fifth-nearest cell's inverse distance
    is subtracted, so a cell's weight reaches 0 just as it leaves the nearest four. */
int cellWeights (const std::array<bool, gridCells>& filled, float x, float y, std::array<int, maxBlendCells>& cells,
                 std::array<float, maxBlendCells>& weights) noexcept;

} // namespace shaper::morph
