#pragma once

#include <cstddef>

namespace shaper
{

// The twelve grid stages in their fixed numbering, which is not grid order. Every per-stage array
// of the system is indexed by this number. All functions here are pure and allocation-free, safe on
// any thread.
enum StageId : int
{
    c2r1 = 0,
    c3r1,
    c3r2,
    c3r3,
    c4r1,
    c1r1,
    c1r2,
    c1r3,
    c2r2,
    c2r3,
    c4r2,
    c4r3,
    numStages
};

constexpr int stagePrefixLength = 5;

/** True for the twelve stage numbers, false for anything else (an index read from outside). */
constexpr bool isStageId (int stage) noexcept
{
    return stage >= 0 && stage < numStages;
}

constexpr int numColumns = 4;
constexpr int numRows = 3;

/** The static five-character prefix ("c2r1_") of a stage; the empty string for any other value. */
const char* stagePrefix (int stageId) noexcept;

/** 1-based column and row digits of a stage, read from its prefix; 0 for an unknown stage. */
int stageColumnDigit (int stageId) noexcept;
int stageRowDigit (int stageId) noexcept;

/** 0-based column and row of a stage; -1 for an unknown stage. */
inline int stageColumnIndex (int stageId) noexcept
{
    return stageColumnDigit (stageId) - 1;
}
inline int stageRowIndex (int stageId) noexcept
{
    return stageRowDigit (stageId) - 1;
}

/** The stage whose prefix begins the identifier and is followed by at least one character, or -1. */
int stageFromParamId (const char* id) noexcept;

/** The stage of the 1-based cell (column 1-4, row 1-3), or -1. */
int stageAt (int column, int row) noexcept;

/** Writes the routing-send identifier of source t (0-2 columns, 3 output, 4 input), source row a and
    target b (0-2 rows, 3 bus) into out (at least 12 bytes), NUL-terminated; returns its length. */
int routingParamId (int t, int a, int b, char* out) noexcept;

/** Default gain (0 or 1) of a routing send. */
float routingSendDefault (int t, int a, int b) noexcept;

} // namespace shaper
