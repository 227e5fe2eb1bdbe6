#pragma once

#include "engine/GridPlan.h"
#include "engine/StereoBasis.h"

#include <array>

namespace shaper
{

// The stereo boundaries between the stages of the grid, from the twelve stage bases of the block:
// the general plan's send, band-row and tap boundaries with the probe matrix, and the split
// variants' path, entry and exit records. Reads the bases and the stage values it is pointed at;
// a plain view in the kernel's block context, audio thread only.
struct GridStereo
{
    static constexpr int stages = 12;
    static constexpr int cells = GridPlan::cells;

    // Borrowed for the block, indexed by StageId: the bases, the current angle and spread of each
    // stage, and whether the stage counts as transparent (absent or neutral).
    const StageBasis* bases = nullptr;
    const float* angles = nullptr;
    const float* spreads = nullptr;
    const bool* transparent = nullptr;

    /** [audio thread] The stage of a cell (0-based column and row), or -1 when either index is
        negative or the stage is transparent. */
    int cellStage (int column, int row) const noexcept;

    /** [audio thread] The boundary from one cell's stage to another's (see stageBoundary). */
    void cellBoundary (int sourceColumn, int sourceRow, int targetColumn, int targetRow,
                       StereoBoundary& out) const noexcept;

    /** [audio thread] The boundary from stage a to stage b, either of which may be -1: identity for
        none; encode of b or decode of a alone, identity at whole position 0; identity for the same
        basis; else encode (b) x decode (a). */
    void stageBoundary (int a, int b, StereoBoundary& out) const noexcept;

    /** [audio thread] Equal angle and spread, or equal whole positions other than -1. */
    bool sameStereoBasis (int a, int b) const noexcept;

    /** [audio thread] The probe matrix: left as it was without a probe stage (outside 0-11),
        identity for a transparent one, else the probe stage's decode; every form of the stereo
        refresh that runs with a probe calls it. */
    void refreshProbeMatrix (int probeStage, std::array<float, 4>& probeMatrix) const noexcept;

    /** [audio thread] The plan's boundaries: sends, band rows of split columns and output taps;
        the probe matrix from the probe stage (left as it was when there is none). */
    void refreshGridStereoMatrices (GridPlan& plan, int probeStage, std::array<float, 4>& probeMatrix) const noexcept;

    /** [audio thread] Whether a row of a column carries signal on a split simple grid with split
        column S (negative for none) of B bands. */
    static bool onSplitPath (int splitColumn, int bands, int column, int row) noexcept;

    /** [audio thread] The split variants' records: a path record per path cell (the last column's
        being exit records) and an entry record per band row of the split column; records off the
        path are left as they were. */
    void refreshSplitStereoMatrices (int splitColumn, int bands, std::array<StereoBoundary, cells>& pathRecords,
                                     std::array<StereoBoundary, cells>& entryRecords) const noexcept;
};

} // namespace shaper
