#pragma once

#include "chain/CurveTable.h"

#include <array>

namespace shaper
{

/*  The frame-grid cells around a position and their weights: one cell copied when the position
    sits on a whole cell, two interpolated along one axis when only the other is whole, otherwise
    the four around it, bilinearly. Both threads use it; it allocates nothing. */
struct GridCorners
{
    /** Where a table's points lie: the coarse run and the fine run. */
    struct Points
    {
        const float* coarse = nullptr;
        const float* fine = nullptr;

        static Points of (const CurveTable& table) noexcept { return { table.coarse, table.fine }; }
        /** A run of 4102 values in table order: coarse points, then fine points. */
        static Points ofRun (const float* values) noexcept { return { values, values + CurveTable::coarsePointCount }; }
    };

    std::array<int, 4> cells{};
    std::array<float, 4> weights{};
    int count = 0;

    /** x the column, y the row (0 at the top), each clamped to 0..3. */
    static GridCorners at (float x, float y) noexcept;

    /** The weighted sum of the sources (one per cell, in cell order) into the target runs; a single
        cell is copied as it is. */
    void blend (const std::array<Points, 4>& sources, float* coarseOut, float* fineOut) const noexcept;

    /** Mixes the source into the target runs with weight w (w of 1 or more copies it). */
    static void mixIn (Points source, float w, float* coarseOut, float* fineOut) noexcept;

    /** The ghost's weight: the product over both axes of 1 - distance, 0 from a distance of 1. */
    static float ghostWeight (float x, float y, float ghostX, float ghostY) noexcept;
};

} // namespace shaper
