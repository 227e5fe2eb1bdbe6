#pragma once

#include <cstdint>

namespace shaper::model
{

// The inputs at which a curve's transfer may have a kink, for curves whose kinks can only sit at
// their nodes, with a key that changes whenever the set of nodes behind them changes. Filled on
// the audio thread right after a bake of the same curve and handed on with the table; a plain value.
struct Breakpoints
{
    static constexpr int capacity = 67;

    std::int32_t count = 0; // valid entries of points (2..67), 0 when the curve does not qualify
    std::uint32_t key = 0;  // 0 when count is 0
    float points[capacity]{};
};

} // namespace shaper::model
