/*
 * Checks how a point on a 4 by 4 grid is turned into at most four filled cells and their weights.
 * One test compares exact cells and weights for chosen points, the other sweeps across the grid
 * and checks that no weight jumps when the set of nearest cells changes.
 */
#include "state/MorphWeights.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace
{
using shaper::morph::cellWeights;

std::array<bool, 16> filledCells (std::initializer_list<int> cells)
{
    std::array<bool, 16> filled{};
    for (int cell : cells)
        filled[(size_t) cell] = true;
    return filled;
}

TEST (MorphWeights, NearestCellsAndTheirWeights)
{
    struct Case
    {
        const char* name;
        std::vector<int> filled;
        float x, y;
        std::vector<int> cells;
        std::vector<float> weights;
    };
    // A cell's index is y * 4 + x, so cell 3 lies at (3, 0). Weights follow inverse distance:
    // distances 1 and 2 give 1 and 0.5, which divided by 1.5 are 2/3 and 1/3. Equally near cells
    // are taken from the lowest index up.
    const Case cases[] = {
        { "distances 1 and 2", { 0, 3 }, 1.0f, 0.0f, { 0, 3 }, { 2.0f / 3.0f, 1.0f / 3.0f } },
        { "on a filled cell", { 0, 5, 15 }, 1.0f, 1.0f, { 5 }, { 1.0f } },
        { "five or more equally near",
          { 1, 2, 4, 7, 8, 11, 13, 14 },
          1.5f,
          1.5f,
          { 1, 2, 4, 7 },
          { 0.25f, 0.25f, 0.25f, 0.25f } },
        { "one filled cell", { 6 }, 0.0f, 0.0f, {}, {} },
        { "clamped into the grid", { 0, 3 }, -5.0f, 0.0f, { 0 }, { 1.0f } },
        { "nearest first", { 0, 15 }, 2.0f, 2.0f, { 15, 0 }, { 2.0f / 3.0f, 1.0f / 3.0f } },
    };

    for (const auto& c : cases)
    {
        // -1 is no cell, so a slot the function left unwritten cannot pass for cell 0.
        std::array<int, 4> cells{ -1, -1, -1, -1 };
        std::array<float, 4> weights{};
        std::array<bool, 16> filled{};
        for (int cell : c.filled)
            filled[(size_t) cell] = true;
        const int n = cellWeights (filled, c.x, c.y, cells, weights);
        // Must stop the test on a mismatch, because n indexes the expected lists below.
        ASSERT_EQ (n, (int) c.cells.size()) << c.name;
        for (int k = 0; k < n; ++k)
        {
            EXPECT_EQ (cells[(size_t) k], c.cells[(size_t) k]) << c.name << " cell " << k;
            EXPECT_NEAR (weights[(size_t) k], c.weights[(size_t) k], 1e-6f) << c.name << " weight " << k;
        }
    }
}

TEST (MorphWeights, WeightsSumToOneAndChangeContinuouslyAcrossTheFifthCell)
{
    // A filled block of three by three cells, so more than four compete and the nearest four
    // change along the sweep.
    const auto filled = filledCells ({ 0, 1, 2, 4, 5, 6, 8, 9, 10 });
    std::array<float, 16> previous{};
    bool first = true;
    for (float x = 0.01f; x < 3.0f; x += 0.005f)
    {
        std::array<int, 4> cells{};
        std::array<float, 4> weights{};
        const int n = cellWeights (filled, x, 0.7f, cells, weights);
        ASSERT_GE (n, 1);
        // Compared by cell and not by output slot, since a cell may change slots as the order
        // changes. A cell not chosen counts as 0, so it has to enter and leave with almost no
        // weight.
        std::array<float, 16> byCell{};
        float sum = 0.0f;
        for (int k = 0; k < n; ++k)
        {
            byCell[(size_t) cells[(size_t) k]] = weights[(size_t) k];
            sum += weights[(size_t) k];
        }
        EXPECT_NEAR (sum, 1.0f, 1e-5f) << x;
        if (!first)
        {
            for (int cell = 0; cell < 16; ++cell)
                EXPECT_NEAR (byCell[(size_t) cell], previous[(size_t) cell], 0.05f) << "cell " << cell << " at " << x;
        }
        previous = byCell;
        first = false;
    }
}

} // namespace
