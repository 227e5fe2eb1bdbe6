#pragma once

#include <cstdint>
#include <vector>

namespace shaper::wt
{

// Which frames of a wavetable file go into a stage's frame grid, and the order in which chosen
// frames fill the grid. Pure functions; any thread.

/** A selection request. Modes: 0 EVEN, 1 EVERY, 2 HAND, 3 RANDOM; any other value selects nothing. */
struct FrameSelection
{
    std::int32_t mode = 0;
    std::int32_t from = 0;      // first frame of the range for EVEN and RANDOM
    std::int32_t to = -1;       // last frame for all modes but HAND; negative means the file's last frame
    std::int32_t step = 2;      // distance between frames for EVERY; below 2 means 1
    std::int32_t start = 0;     // first frame for EVERY
    std::uint32_t seed = 1;     // seed of RANDOM
    std::vector<int> hand;      // frame indices for HAND, in the user's order
    std::int32_t maxCount = 16; // most frames to select; clamped to 1..16
};

/** Frame indices of a source with count frames; never outside 0..count-1, empty for a count below
    1 or an unknown mode. The same request always gives the same frames. */
std::vector<int> selectFrames (int count, const FrameSelection& selection);

/** The order in which n items fill a grid of the given columns row by row: even rows left to
    right, odd rows right to left; indices of n and above are skipped. */
std::vector<int> serpentineOrder (int n, int columns);

/** serpentineOrder (16, 4): the order in which frames fill the 4 by 4 grid. */
std::vector<int> snakeCells();

} // namespace shaper::wt
