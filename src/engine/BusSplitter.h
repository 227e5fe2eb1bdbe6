#pragma once

#include "engine/BusFilterPair.h"

#include <array>

namespace shaper
{

// Splits the bus rows of split columns: each bus row that is in use runs through its own filter
// pair, and only the row's own band of the bus signal is added to the row's band, with a running
// peak of what it adds. Borrows the columns' pairs for the block; audio thread, no allocation.
struct BusSplitter
{
    static constexpr int columns = 4;
    static constexpr int rows = 3;
    static constexpr int cells = columns * rows;
    using Frame = std::array<float, 2>;

    // Per column: the pairs of the two-band layout (rows 2 and 1) and of the three-band layout
    // (rows 2, 1, 0); pair n serves row 2 - n.
    std::array<std::array<BusFilterPair, 2>*, columns> pairs2{};
    std::array<std::array<BusFilterPair, 3>*, columns> pairs3{};
    int busSplitCount = 0;

    /** The pair of a row in a layout of `bands` bands, or null (no pairs, or a row that is no band). */
    BusFilterPair* pairOf (int column, int bands, int row) const noexcept;

    /** [audio thread] One channel's band n of one bus sample through one pair: n = 0 low, 1 high
        (two bands) or mid (three bands), 2 high. */
    static float busBandOfRow (BusFilterPair& pair, int bands, int n, int channel, float x) noexcept;

    /** [audio thread] For each band row of column c whose split flag is raised, adds the row's band
        of its bus frame into its band frame and raises its peak; counts the rows split. */
    void addBusBands (int column, int bands, const std::array<bool, cells>& splitFlags, const Frame* bus,
                      Frame* bandFrames, std::array<float, cells>& peaks, bool stereo) noexcept;
};

} // namespace shaper
