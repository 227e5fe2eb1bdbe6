/*
 * Works out the 2x2 stereo matrices that carry a signal from one stage's basis to the next, using
 * borrowed bases, angles, spreads and transparency flags. Cells are first mapped to stages, where
 * -1 stands for no stage, and a pair of stages then gives one boundary. One refresh writes these
 * into a plan's routes, band rows and taps; the other fills path and entry records for a grid with
 * a single split column. The bases, angles and spreads must be set before either runs.
 */
#include "engine/GridStereo.h"

#include "engine/StageId.h"

namespace shaper
{

namespace
{
    constexpr int rows = GridPlan::rows;
    constexpr int lastColumn = GridPlan::columns - 1;

    int cellIndex (int column, int row) noexcept
    {
        return rows * column + row;
    }

    void decodeOf (const StageBasis& basis, StereoBoundary& out) noexcept
    {
        if (basis.wholePosition == 0)
            out.setIdentity();
        else
            out.set (basis.decode.m0, basis.decode.m1, basis.decode.m2, basis.decode.m3);
    }
} // namespace

int GridStereo::cellStage (int column, int row) const noexcept
{
    if (column < 0 || row < 0)
        return -1;
    // stageAt counts from 1, so cell (0, 2) asks for (1, 3). With no transparency table, each
    // stage found is kept.
    const int stage = stageAt (column + 1, row + 1);
    if (stage < 0 || (transparent != nullptr && transparent[stage]))
        return -1;
    return stage;
}

bool GridStereo::sameStereoBasis (int a, int b) const noexcept
{
    const int wholeA = bases[a].wholePosition;
    const int wholeB = bases[b].wholePosition;
    // The comparison is exact, and the -1 test stops two whole positions of -1 from matching each
    // other. Both indices must be valid stages, as nothing here checks them.
    return (angles[a] == angles[b] && spreads[a] == spreads[b]) || (wholeA == wholeB && wholeA != -1);
}

void GridStereo::stageBoundary (int a, int b, StereoBoundary& out) const noexcept
{
    if (a < 0 && b < 0)
    {
        out.setIdentity();
        return;
    }
    if (a < 0)
    {
        const auto& e = bases[b];
        if (e.wholePosition == 0)
            out.setIdentity();
        else
            out.set (e.encode.m0, e.encode.m1, e.encode.m2, e.encode.m3);
        return;
    }
    if (b < 0)
    {
        decodeOf (bases[a], out);
        return;
    }
    if (sameStereoBasis (a, b))
    {
        out.setIdentity();
        return;
    }
    // Leaving basis a and entering basis b are folded into one matrix, so a route applies a single
    // boundary.
    out = StageBasis::compose (bases[a].decode, bases[b].encode);
}

void GridStereo::cellBoundary (int sourceColumn, int sourceRow, int targetColumn, int targetRow,
                               StereoBoundary& out) const noexcept
{
    stageBoundary (cellStage (sourceColumn, sourceRow), cellStage (targetColumn, targetRow), out);
}

void GridStereo::refreshProbeMatrix (int probeStage, std::array<float, 4>& probeMatrix) const noexcept
{
    if (probeStage < 0 || probeStage >= stages)
        return;
    if (transparent != nullptr && transparent[probeStage])
        probeMatrix = { 1.0f, 0.0f, 0.0f, 1.0f };
    else
    {
        const auto& d = bases[probeStage].decode;
        probeMatrix = { d.m0, d.m1, d.m2, d.m3 };
    }
}

void GridStereo::refreshGridStereoMatrices (GridPlan& plan, int probeStage,
                                            std::array<float, 4>& probeMatrix) const noexcept
{
    refreshProbeMatrix (probeStage, probeMatrix);

    for (int source = 0; source < GridRoute::transitions; ++source)
    {
        // The split source belongs to the column the routes arrive in, hence source + 1.
        const auto& split = plan.splitSource[(size_t) (source + 1)];
        for (int i = 0; i < plan.routeCount[(size_t) source]; ++i)
        {
            auto& route = plan.routes[(size_t) source][(size_t) i];
            const int a = cellStage (source, route.sourceRow);
            const auto kind = (GridRoute::Kind) route.kind;
            // Routes into the bands arrive in the split source's basis, which carries the split input.
            const int b = kind == GridRoute::Kind::bandFeed || kind == GridRoute::Kind::bandRowSend
                              ? cellStage (split[0], split[1])
                              : cellStage (source + 1, route.targetRow);
            stageBoundary (a, b, route.boundary);
        }
    }

    for (int column = 0; column < GridPlan::columns; ++column)
    {
        const int bands = plan.bandCount[(size_t) column];
        if (bands < 2 || bands > 3)
            continue;
        const auto& split = plan.splitSource[(size_t) column];
        // This is the second step for split columns: routes arrive in the split source's basis,
        // and these matrices move each band on to its row's stage. Two bands cover rows 1 and 2.
        for (int row = rows - bands; row < rows; ++row)
            stageBoundary (cellStage (split[0], split[1]), cellStage (column, row),
                           plan.bandRowBoundary[(size_t) cellIndex (column, row)]);
    }

    for (int tap = 0; tap < plan.tapCount; ++tap)
    {
        const int a = cellStage (lastColumn, plan.tapRow[(size_t) tap]);
        if (a < 0)
            plan.tapBoundary[(size_t) tap].setIdentity();
        else
            decodeOf (bases[a], plan.tapBoundary[(size_t) tap]);
    }
}

bool GridStereo::onSplitPath (int splitColumn, int bands, int column, int row) noexcept
{
    if (splitColumn < 0 || column < splitColumn)
        return row == 1;
    // With a split at column 1 into two bands, column 0 is on the path at row 1 and the later
    // columns at rows 1 and 2.
    return bands >= 2 && row >= rows - bands && row <= 2;
}

void GridStereo::refreshSplitStereoMatrices (int splitColumn, int bands, std::array<StereoBoundary, cells>& pathRecords,
                                             std::array<StereoBoundary, cells>& entryRecords) const noexcept
{
    for (int column = 0; column < lastColumn; ++column)
        for (int row = 0; row < rows; ++row)
        {
            if (!onSplitPath (splitColumn, bands, column, row))
                continue;
            auto& record = pathRecords[(size_t) cellIndex (column, row)];
            // The step into the split column belongs to the entry records.
            if (column + 1 == splitColumn)
                record.setIdentity();
            else
                cellBoundary (column, row, column + 1, row, record);
        }

    // Entry records start from the middle row of the column before. For a split in column 0 that
    // column is -1, which has no stage, so the record holds at most the target's encode.
    if (splitColumn >= 0 && splitColumn <= lastColumn)
        for (int row = bands <= 1 ? 0 : rows - bands; row < rows; ++row)
            cellBoundary (splitColumn - 1, 1, splitColumn, row, entryRecords[(size_t) cellIndex (splitColumn, row)]);

    const bool splitInGrid = splitColumn >= 0 && splitColumn <= lastColumn;
    for (int row = 0; row < rows; ++row)
    {
        // The last column has no next cell, so its records apply the stage's decode on the way
        // out. With the split column outside the grid, just row 1 is used.
        const bool onPath = splitInGrid ? bands >= 2 && row >= rows - bands : row == 1;
        if (!onPath)
            continue;
        const int s = cellStage (lastColumn, row);
        auto& record = pathRecords[(size_t) cellIndex (lastColumn, row)];
        if (s >= 0)
            decodeOf (bases[s], record);
        else
            record.setIdentity();
    }
}

} // namespace shaper
