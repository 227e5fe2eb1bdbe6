#pragma once

#include "eqkit/VowelDesign.h"

#include <array>

namespace eqkit
{

// The formant gain solve of a VowelBell design: sets the three formant bells' gains so that each
// formant reaches its target level despite the valleys, shelves and neighbouring bells, and moves
// merged pairs together until their joint peak meets the pair's aim. Pure functions with bounded
// work (four relaxation passes, two sweeps of at most nine peak searches per merged pair).
// [audio thread; allocates nothing]

/** The solved formant gains of design at amount (0 < amount <= 1), each within -30..30 dB. */
VowelSolve solveVowelGains (const VowelDesign& design, double amount) noexcept;

/** Solves merged pair (0 = formants 0 and 1, 1 = formants 1 and 2) with merge amount: pulls its
    working gains together, then finds the common offset in dB whose joint peak meets the aim,
    starting from previousOffset when usePrevious is set. Writes the pair's gains into
    workingGains and solve and returns the offset. */
double solveFormantPair (const VowelDesign& design, double amount, int pair, double merge,
                         std::array<double, 3>& workingGains, bool usePrevious, double previousOffset,
                         VowelSolve& solve) noexcept;

} // namespace eqkit
