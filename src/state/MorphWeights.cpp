/*
 * Turns a point on a grid four columns wide into blend weights for the nearest filled cells.
 * Distances are gathered in cell order, sorted, and inverted into weights that sum to 1. The
 * return value says how many entries of the two output arrays are set; the rest keep their old
 * contents.
 */
#include "state/MorphWeights.h"

#include <algorithm>
#include <cmath>

namespace shaper::morph
{

int cellWeights (const std::array<bool, gridCells>& filled, float x, float y, std::array<int, maxBlendCells>& cells,
                 std::array<float, maxBlendCells>& weights) noexcept
{
    constexpr float gridMax = 3.0f;
    constexpr int gridColumns = 4;

    const int filledCount = (int) std::count (filled.begin(), filled.end(), true);
    if (filledCount < 2)
        return 0;

    // NaN would pass through std::clamp unchanged, so a value that is not finite becomes 0 first.
    x = std::clamp (std::isfinite (x) ? x : 0.0f, 0.0f, gridMax);
    y = std::clamp (std::isfinite (y) ? y : 0.0f, 0.0f, gridMax);

    struct Near
    {
        float distance;
        int cell;
    };
    std::array<Near, gridCells> nearest{};
    int count = 0;
    for (int cell = 0; cell < gridCells; ++cell)
    {
        if (!filled[(size_t) cell])
            continue;
        // Cell 6 lies at column 2, row 1.
        const float dx = x - (float) (cell % gridColumns);
        const float dy = y - (float) (cell / gridColumns);
        const float distance = std::sqrt (dx * dx + dy * dy);
        // A point exactly on a filled cell takes that cell alone, which also keeps a zero distance
        // out of the divisions below.
        if (distance == 0.0f)
        {
            cells[0] = cell;
            weights[0] = 1.0f;
            return 1;
        }
        nearest[(size_t) count++] = { distance, cell };
    }

    // An insertion sort: stable (cells arrive in index order, so equal distances stay in index
    // order) and, unlike std::stable_sort, it never asks for a buffer.
    for (int i = 1; i < count; ++i)
    {
        const auto item = nearest[(size_t) i];
        int j = i;
        for (; j > 0 && item.distance < nearest[(size_t) (j - 1)].distance; --j)
            nearest[(size_t) j] = nearest[(size_t) (j - 1)];
        nearest[(size_t) j] = item;
    }

    const int n = std::min (maxBlendCells, count);
    // Subtracting the inverse distance of the nearest cell left out lets a weight fall to 0 as its
    // cell drops out of the blend, so the change makes no jump. A cell at distance 0.5 with the
    // left-out one at 2 gets 2 - 0.5 = 1.5 before scaling.
    const float fifth = count > maxBlendCells ? 1.0f / nearest[(size_t) maxBlendCells].distance : 0.0f;
    float sum = 0.0f;
    for (int k = 0; k < n; ++k)
    {
        cells[(size_t) k] = nearest[(size_t) k].cell;
        weights[(size_t) k] = std::max (1.0f / nearest[(size_t) k].distance - fifth, 0.0f);
        sum += weights[(size_t) k];
    }
    // The sum is 0 when the chosen cells are all as far away as the left-out one; they then share
    // equally instead of dividing by zero.
    for (int k = 0; k < n; ++k)
        weights[(size_t) k] = sum > 0.0f ? weights[(size_t) k] / sum : 1.0f / (float) n;
    return n;
}

} // namespace shaper::morph
