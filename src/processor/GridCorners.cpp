/*
 * Finds the cells around a position in a 4 by 4 grid and blends their curve points. at clamps the
 * position and fills cells, weights and count; blend then expects its sources in that same cell
 * order and reads only the first count of them. mixIn and ghostWeight stand apart from this state:
 * one crossfades a further source over points already written, the other yields a weight from the
 * distance between two positions.
 */
#include "processor/GridCorners.h"

#include <algorithm>
#include <cmath>

namespace shaper
{

namespace
{
    constexpr float highestCell = 3.0f;
    constexpr int side = 4;

    float clampCell (float value) noexcept
    {
        // A NaN or an infinity becomes 0, because converting it to int in at would be undefined.
        return std::isfinite (value) ? std::clamp (value, 0.0f, highestCell) : 0.0f;
    }
} // namespace

GridCorners GridCorners::at (float x, float y) noexcept
{
    x = clampCell (x);
    y = clampCell (y);
    // Capping at 2 keeps the right and lower neighbours inside the grid. At x = 3 the column is 2
    // and fx is 1, so the whole-cell cases must test for 1 as well as 0.
    const int column = std::min ((int) x, side - 2);
    const int row = std::min ((int) y, side - 2);
    const float fx = x - (float) column;
    const float fy = y - (float) row;
    const bool wholeX = fx == 0.0f || fx == 1.0f;
    const bool wholeY = fy == 0.0f || fy == 1.0f;
    const int base = row * side + column;

    GridCorners corners;
    if (wholeX && wholeY)
    {
        // For x = 3, y = 3 the base is 10, and adding 1 and 4 gives cell 15, the last one.
        corners.cells[0] = base + (fx == 1.0f ? 1 : 0) + (fy == 1.0f ? side : 0);
        corners.weights[0] = 1.0f;
        corners.count = 1;
    }
    else if (wholeX)
    {
        const int first = base + (fx == 1.0f ? 1 : 0);
        corners.cells = { first, first + side, 0, 0 };
        corners.weights = { 1.0f - fy, fy, 0.0f, 0.0f };
        corners.count = 2;
    }
    else if (wholeY)
    {
        const int first = base + (fy == 1.0f ? side : 0);
        corners.cells = { first, first + 1, 0, 0 };
        corners.weights = { 1.0f - fx, fx, 0.0f, 0.0f };
        corners.count = 2;
    }
    else
    {
        // For x = 1.25, y = 2.5 the base is 9, the cells are 9, 10, 13 and 14, and the weights are
        // 0.375, 0.125, 0.375 and 0.125, which sum to 1.
        corners.cells = { base, base + 1, base + side, base + side + 1 };
        corners.weights = { (1.0f - fx) * (1.0f - fy), fx * (1.0f - fy), (1.0f - fx) * fy, fx * fy };
        corners.count = 4;
    }
    return corners;
}

void GridCorners::blend (const std::array<Points, 4>& sources, float* coarseOut, float* fineOut) const noexcept
{
    if (count == 1)
    {
        std::copy (sources[0].coarse, sources[0].coarse + CurveTable::coarsePointCount, coarseOut);
        std::copy (sources[0].fine, sources[0].fine + CurveTable::finePointCount, fineOut);
        return;
    }
    for (int i = 0; i < CurveTable::coarsePointCount; ++i)
    {
        float sum = 0.0f;
        for (int k = 0; k < count; ++k)
            sum += weights[(size_t) k] * sources[(size_t) k].coarse[i];
        coarseOut[i] = sum;
    }
    for (int i = 0; i < CurveTable::finePointCount; ++i)
    {
        float sum = 0.0f;
        for (int k = 0; k < count; ++k)
            sum += weights[(size_t) k] * sources[(size_t) k].fine[i];
        fineOut[i] = sum;
    }
}

void GridCorners::mixIn (Points source, float w, float* coarseOut, float* fineOut) noexcept
{
    // The negated test also turns away a NaN weight, leaving the targets as they were.
    if (!(w > 0.0f))
        return;
    if (w >= 1.0f)
    {
        std::copy (source.coarse, source.coarse + CurveTable::coarsePointCount, coarseOut);
        std::copy (source.fine, source.fine + CurveTable::finePointCount, fineOut);
        return;
    }
    for (int i = 0; i < CurveTable::coarsePointCount; ++i)
        coarseOut[i] = (1.0f - w) * coarseOut[i] + w * source.coarse[i];
    for (int i = 0; i < CurveTable::finePointCount; ++i)
        fineOut[i] = (1.0f - w) * fineOut[i] + w * source.fine[i];
}

float GridCorners::ghostWeight (float x, float y, float ghostX, float ghostY) noexcept
{
    const float dx = std::abs (x - ghostX);
    const float dy = std::abs (y - ghostY);
    const float wx = dx >= 1.0f ? 0.0f : 1.0f - dx;
    const float wy = dy >= 1.0f ? 0.0f : 1.0f - dy;
    return wx * wy;
}

} // namespace shaper
