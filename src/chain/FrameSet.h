#pragma once

#include "chain/CurveTable.h"

#include <array>

namespace shaper
{

/*  The sixteen frame tables of a stage layer back to back: frame k sits at row k / 4 and column
    k % 4 of the 4 by 4 frame grid. Owned by whoever allocates it (a curve player's staging and
    work sets); filled off the audio thread or by the player on the audio thread, never while read. */
constexpr int frameGridSide = 4;
constexpr int framesPerSet = frameGridSide * frameGridSide;

using FrameSet = std::array<CurveTable, framesPerSet>;

/** Resets the sixteen tables to the identity (zero-filled, identity set, identity points). */
void resetFrameTables (CurveTable* tables) noexcept;

inline void resetFrameTables (FrameSet& frames) noexcept
{
    resetFrameTables (frames.data());
}

} // namespace shaper
