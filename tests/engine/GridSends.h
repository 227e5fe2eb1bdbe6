#pragma once

#include "engine/GridRoute.h"

#include <array>

namespace shaper::test
{

// Send indices and cell arrays of the grid's routing, as the routing tests build them.
using Cells = std::array<bool, GridRoute::cells>;
using Sends = std::array<float, GridRoute::sendCount>;

constexpr int rowSend (int column, int row, int target)
{
    return 9 * column + 3 * row + target;
}
constexpr int busSend (int column, int row)
{
    return GridRoute::firstBusSend + 3 * column + row;
}
constexpr int inputSend (int row)
{
    return GridRoute::firstInputSend + row;
}
constexpr int outputSend (int row)
{
    return GridRoute::firstOutputSend + row;
}

/** The default routing at the given send level: the input into the middle row, each row straight
    on, every output row. */
inline Sends defaultSends (float level)
{
    Sends sends{};
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            sends[(size_t) rowSend (column, row, row)] = level;
    sends[(size_t) inputSend (1)] = level;
    for (int row = 0; row < 3; ++row)
        sends[(size_t) outputSend (row)] = level;
    return sends;
}

} // namespace shaper::test
